#include "platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Log.h"

namespace pelvora {
namespace {

// The process id written by the holder; empty when it cannot be read.
std::string HolderPid(int fd) {
  char buf[32] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  std::string text(buf, n > 0 ? static_cast<size_t>(n) : 0);
  size_t end = text.find_first_not_of("0123456789");
  return text.substr(0, end);
}

}  // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::string& folder, const std::string& appName,
                                                        std::string& error) {
  std::string path = (std::filesystem::path(folder) / kFileName).string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "The data folder " + folder + " cannot be locked: " + std::strerror(errno) + ".";
    Log::Error(error);
    return nullptr;
  }
  // flock belongs to this open file: a second Acquire in the same process is refused as well,
  // and the lock is gone when the last descriptor closes.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      std::string pid = HolderPid(fd);
      error = appName + " is already running with this data folder (process " + (pid.empty() ? "unknown" : pid) + ").";
    } else {
      error = "The data folder " + folder + " cannot be locked: " + std::strerror(errno) + ".";
    }
    ::close(fd);
    Log::Error(error);
    return nullptr;
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The lock holds regardless; only a refusal elsewhere will lack the number.
    Log::Warning("The process id cannot be written to " + path + ": " + std::strerror(errno) + ".");
  }
  error.clear();
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd, std::move(path)));
}

DataFolderLock::~DataFolderLock() {
  // The file stays: removing it would let a waiting and a new process lock two different files.
  if (::ftruncate(fd_, 0) != 0) Log::Warning("The lock file " + path_ + " cannot be emptied.");
  ::close(fd_);
}

}  // namespace pelvora
