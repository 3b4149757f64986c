#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Log.h"
#include "platform/SqliteStore.h"
#include "store/StoreFixture.h"

namespace pelvora {
namespace {

using namespace store_test;

// With group commits (fast headless runs) a scope's end does not commit by itself: the scope joins
// the pending group, which is written as one unit, so the file still holds all of a scope or none.
TEST(StoreGroupCommitTest, AScopeJoinsThePendingGroupWhole) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  s->SetGroupCommits(3, 3600);
  {
    KeyValueStore::Transaction transfer(*s);
    s->SetFloat("pile", 0);
    s->SetFloat("load", 10);
  }
  EXPECT_EQ(DiskValue(path, "load"), "") << "the group waits for its count";
  s->SetInt("guests", 1);
  EXPECT_EQ(DiskValue(path, "pile"), "0.0");
  EXPECT_EQ(DiskValue(path, "load"), "10.0");
  EXPECT_EQ(DiskValue(path, "guests"), "1");
  {
    // More changes than a group holds: nothing is written before the scope ends.
    KeyValueStore::Transaction purchase(*s);
    for (int i = 0; i < 5; ++i) s->SetInt("level" + std::to_string(i), i);
    EXPECT_EQ(DiskValue(path, "level0"), "");
  }
  EXPECT_EQ(DiskValue(path, "level4"), "4");
}

// A kill at any moment of a fast run keeps every scope whole: the two halves of a transfer always
// add up to what was there.
TEST(StoreGroupCommitTest, AKillKeepsEveryScopeWhole) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  for (int trial = 0; trial < 4; ++trial) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      Log::SetStderr(false);
      auto s = SqliteStore::Open(path);
      if (!s) _exit(3);
      s->SetGroupCommits(7, 0.002);
      char go = 1;
      if (write(ready[1], &go, 1) != 1) _exit(4);
      for (int i = s->GetInt("moved");; ++i) {
        KeyValueStore::Transaction transfer(*s);
        s->SetInt("here", 1000 - i);
        s->SetInt("there", i);
        s->SetInt("moved", i + 1);
      }
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1) << "the store opened";
    close(ready[0]);
    usleep(static_cast<useconds_t>(5000 + trial * 7000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto reopened = SqliteStore::OpenChecked(path);
    ASSERT_TRUE(reopened.store) << reopened.notice;
    EXPECT_EQ(reopened.outcome, SqliteStore::OpenOutcome::Opened) << "never a damaged store";
    const KeyValueStore& s = *reopened.store;
    if (!s.HasKey("moved")) continue;
    EXPECT_EQ(s.GetInt("here") + s.GetInt("there"), 1000) << "trial " << trial;
    EXPECT_EQ(s.GetInt("there") + 1, s.GetInt("moved")) << "trial " << trial;
  }
}

}  // namespace
}  // namespace pelvora
