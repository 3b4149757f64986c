#pragma once

#include <memory>
#include <string>

namespace pelvora {

// Makes one process at a time the owner of a data folder: an exclusive lock on a file in it,
// held while the object lives (and dropped by the system when the process dies, however it ends).
// The lock file holds the owner's process id so that a refusal can name it.
class DataFolderLock {
 public:
  static constexpr const char* kFileName = "progress.lock";

  // Takes the lock; nothing when another process holds it or the file cannot be made, with
  // `error` saying so in a sentence naming `appName` (logged too).
  static std::unique_ptr<DataFolderLock> Acquire(const std::string& folder, const std::string& appName,
                                                 std::string& error);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  const std::string& Path() const { return path_; }

 private:
  DataFolderLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace pelvora
