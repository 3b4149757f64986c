/*
 * Checks that a data folder has one lock holder at a time, between processes and within one, and
 * that a refusal says who holds it or why locking failed. Acquire gives a false result and fills
 * error when it refuses; otherwise the lock lasts as long as the returned object or its process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/DataFolderLock.h"
#include "platform/Log.h"
#include "store/StoreFixture.h"

namespace pelvora {
namespace {

using namespace store_test;

TEST(DataFolderLockTest, ASecondProcessIsRefusedUntilTheFirstEnds) {
  TempDir dir;
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipefd[0]);
    Log::SetStderr(false);
    std::string error;
    auto lock = DataFolderLock::Acquire(dir.path.string(), "Pelvora", error);
    // The result is sent even when it is 0, so the parent fails at its check instead of waiting.
    char held = lock ? 1 : 0;
    if (write(pipefd[1], &held, 1) != 1) _exit(4);
    pause();  // holds the lock until killed
    _exit(0);
  }
  // With this end still open in the parent, read would block forever if the child died before
  // writing.
  close(pipefd[1]);
  char held = 0;
  ASSERT_EQ(read(pipefd[0], &held, 1), 1);
  close(pipefd[0]);
  ASSERT_EQ(held, 1);

  LogCapture log;
  std::string error;
  EXPECT_FALSE(DataFolderLock::Acquire(dir.path.string(), "Pelvora", error));
  EXPECT_EQ(error, "Pelvora is already running with this data folder (process " + std::to_string(pid) + ").");
  EXPECT_TRUE(log.Contains(LogLevel::Error, error));

  // SIGKILL runs no destructors, so the lock has to go with the process itself. waitpid makes sure
  // the process has ended before the next try.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  auto lock = DataFolderLock::Acquire(dir.path.string(), "Pelvora", error);
  ASSERT_TRUE(lock) << "a killed holder's lock is gone: " << error;
  EXPECT_EQ(ReadBytes(lock->Path()), std::to_string(getpid()) + "\n");
}

TEST(DataFolderLockTest, OneHolderWithinAProcessToo) {
  TempDir dir;
  std::string error;
  LogCapture log;
  auto first = DataFolderLock::Acquire(dir.path.string(), "Pelvora", error);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(DataFolderLock::Acquire(dir.path.string(), "Pelvora", error));
  EXPECT_NE(error.find("(process " + std::to_string(getpid()) + ")"), std::string::npos) << error;
  // The holder must be gone before the last try, which would otherwise be refused like the one
  // above.
  first.reset();
  EXPECT_TRUE(DataFolderLock::Acquire(dir.path.string(), "Pelvora", error)) << "released with its holder";
}

TEST(DataFolderLockTest, AFolderThatCannotHoldTheLockIsNamed) {
  TempDir dir;
  std::string error;
  LogCapture log;
  std::string missing = dir.File("no-such-folder");
  EXPECT_FALSE(DataFolderLock::Acquire(missing, "Pelvora", error));
  EXPECT_EQ(error, "The data folder " + missing + " cannot be locked: No such file or directory.");
}

}  // namespace
}  // namespace pelvora
