/*
 * Checks that the writes of one scope reach the database file together or not at all, whether the
 * scope is killed, nested, refused by a full disk or ended normally. The tests change a store on a
 * path in a TempDir and compare what the open store answers from memory with what DiskValue finds
 * at that path, where an empty string means the key is absent. The two kill tests run the writer
 * in a forked child through RunAndKill and reopen the path once the child is gone. ReplaceAll and
 * grouped commits are held to the same kind of check at the end.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Log.h"
#include "platform/SqliteStore.h"
#include "store/StoreFixture.h"

namespace pelvora {
namespace {

using namespace store_test;

// Forks a child that runs `body` on the store at `path`, reads ints the child writes to the
// pipe until `enough` says stop, then kills it. Returns the last int read.
template <typename Body, typename Enough>
int32_t RunAndKill(const std::string& path, Body body, Enough enough) {
  int pipefd[2];
  EXPECT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  EXPECT_GE(pid, 0);
  if (pid == 0) {
    close(pipefd[0]);
    Log::SetStderr(false);
    auto s = SqliteStore::Open(path);
    // _exit skips the exit handlers and buffered output the child inherited from the test process.
    // A child that leaves here closes its pipe, so the parent's read ends, and the WIFSIGNALED
    // check below fails because the child exited by itself.
    if (!s) _exit(3);
    body(*s, [&](int32_t i) {
      // An int is far below PIPE_BUF, so the write is atomic and the parent does not see half a
      // number.
      if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(4);
    });
    _exit(0);
  }
  // The parent must drop its copy of the write end. While it is open, read would not report end of
  // file after the child dies, and the draining loop below would hang.
  close(pipefd[1]);
  int32_t last = 0, got = 0;
  while (!enough(last) && read(pipefd[0], &got, sizeof got) == sizeof got) last = got;
  // Reports can still sit in the pipe when the kill lands. Reading on to end of file makes last
  // the final number the child managed to send, not merely the one that satisfied enough.
  kill(pid, SIGKILL);
  while (read(pipefd[0], &got, sizeof got) == sizeof got) last = got;
  close(pipefd[0]);
  int status = 0;
  // Waiting reaps the child and ensures it is gone before the caller opens the same path.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the child was killed, not finished";
  return last;
}

// Money moves as one unit: crediting the coins and clearing the load the coins came from. A kill
// between the two writes must not leave the coins credited and the load still there.
TEST(StoreTransactionTest, AKillInsideAScopeKeepsNoneOfItsWrites) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  {
    // The block closes this store before the fork, because an SQLite connection must not be
    // carried into a child process.
    auto s = SqliteStore::Open(path);
    s->SetInt("coins", 100);
    s->SetInt("load", 50);
  }
  RunAndKill(
      path,
      [](KeyValueStore& s, auto report) {
        KeyValueStore::Transaction scope(s);
        s.SetInt("coins", 150);
        // The parent kills once it reads this 1, so the kill cannot come before the first write.
        report(1);
        pause();  // killed here, between the two writes
        s.SetInt("load", 0);
      },
      [](int32_t last) { return last == 1; });
  auto s = SqliteStore::Open(path);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetInt("coins"), 100);
  EXPECT_EQ(s->GetInt("load"), 50);
}

// All three values derive from the same i, so a mix of two rounds would show. Round 300 writes
// coins 300, a note of 300 % 40 = 20 letters and load -300.
TEST(StoreTransactionTest, AKillAtAnyMomentLeavesAllOrNoneOfEachScope) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  int32_t last = RunAndKill(
      path,
      [](KeyValueStore& s, auto report) {
        for (int32_t i = 1;; ++i) {
          {
            KeyValueStore::Transaction scope(s);
            s.SetInt("coins", i);
            s.SetString("note", std::string(static_cast<size_t>(i % 40), 'n'));
            s.SetInt("load", -i);
          }
          // Sent after the block has ended the scope, so a number the parent reads stands for a
          // finished commit.
          report(i);
        }
      },
      [](int32_t last) { return last >= 300; });
  ASSERT_GE(last, 300);
  auto s = SqliteStore::Open(path);
  ASSERT_TRUE(s);
  int32_t coins = s->GetInt("coins");
  // The kill may fall between a commit and its report: with last at 312, coins may be 312 or 313.
  EXPECT_GE(coins, last) << "every finished scope is kept";
  EXPECT_EQ(s->GetInt("load"), -coins);
  EXPECT_EQ(s->GetString("note"), std::string(static_cast<size_t>(coins % 40), 'n'));
}

TEST(StoreTransactionTest, OnlyTheOutermostScopeCommits) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  s->SetInt("a", 1);
  {
    KeyValueStore::Transaction outer(*s);
    s->SetInt("a", 2);
    {
      KeyValueStore::Transaction inner(*s);
      s->SetInt("b", 3);
      s->DeleteKey("a");
      EXPECT_FALSE(s->HasKey("a")) << "reads inside a scope see its writes";
    }
    EXPECT_EQ(DiskValue(path, "a"), "1") << "an inner scope commits nothing";
    EXPECT_EQ(DiskValue(path, "b"), "");
    EXPECT_FALSE(s->Retry()) << "nothing is written before the scope ends";
    // The inner scope has ended but the outer one is still open, so this write joins the same
    // commit as b and the erase of a.
    s->SetInt("c", 4);
    EXPECT_TRUE(outer.Commit());
    EXPECT_TRUE(outer.Commit()) << "a second end does nothing";
  }
  EXPECT_EQ(DiskValue(path, "a"), "");
  EXPECT_EQ(DiskValue(path, "b"), "3");
  EXPECT_EQ(DiskValue(path, "c"), "4");
}

// A failed commit keeps none of the scope on disk and all of it in memory, pending as one unit.
TEST(StoreTransactionTest, AFailedCommitIsRetriedWhole) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  s->SetInt("coins", 100);
  s->SetInt("load", 50);
  s->SetPageLimit(1);
  LogCapture log;
  {
    KeyValueStore::Transaction scope(*s);
    s->SetInt("coins", 150);
    s->SetInt("load", 0);
    // The long value needs pages the limit denies, and its failure must hold back the two small
    // writes of the same scope as well.
    s->SetString("history", std::string(20000, 'h'));
    EXPECT_FALSE(scope.Commit());
  }
  EXPECT_EQ(s->WriteError(), "disk full");
  EXPECT_EQ(DiskValue(path, "coins"), "100");
  EXPECT_EQ(DiskValue(path, "load"), "50");
  EXPECT_EQ(s->GetInt("coins"), 150);
  s->SetPageLimit(0);
  EXPECT_TRUE(s->Retry());
  EXPECT_EQ(DiskValue(path, "coins"), "150");
  EXPECT_EQ(DiskValue(path, "load"), "0");
}

TEST(StoreTransactionTest, MemoryStoreScopesAndReplaceAllRules) {
  MemoryStore s;
  {
    KeyValueStore::Transaction scope(s);
    s.SetInt("a", 1);
    EXPECT_EQ(s.GetInt("a"), 1);
    LogCapture log;
    EXPECT_FALSE(s.ReplaceAll({{"b", StoredValue(2)}})) << "ReplaceAll would break the scope's all-or-none";
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_TRUE(scope.Commit());
  }
  EXPECT_EQ(s.PendingWrites(), 0u);
  EXPECT_TRUE(s.ReplaceAll({{"b", StoredValue(2)}}));
  EXPECT_FALSE(s.HasKey("a"));
}

// Unlike a failed commit, a refused ReplaceAll is dropped from memory too and leaves nothing
// pending for a retry.
TEST(StoreTransactionTest, AFailedReplaceAllChangesNothing) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  s->SetInt("old", 1);
  s->SetPageLimit(1);
  LogCapture log;
  EXPECT_FALSE(s->ReplaceAll({{"new", StoredValue(std::string(20000, 'n'))}}));
  EXPECT_EQ(s->GetInt("old"), 1);
  EXPECT_FALSE(s->HasKey("new"));
  EXPECT_EQ(s->PendingWrites(), 0u);
  EXPECT_EQ(DiskValue(path, "old"), "1");
}

TEST(StoreTransactionTest, GroupedCommitsWaitForTheCountOrTheTime) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  // Commits wait for 3 changes or 3600 seconds. The time is out of reach here, so the third
  // change, c, is what brings a to disk.
  s->SetGroupCommits(3, 3600);
  s->SetInt("a", 1);
  s->SetInt("b", 2);
  EXPECT_EQ(DiskValue(path, "a"), "");
  s->SetInt("c", 3);
  EXPECT_EQ(DiskValue(path, "a"), "1");
  EXPECT_EQ(DiskValue(path, "c"), "3");

  // Now the count is out of reach and the time is 0.01 seconds. The 30 ms sleep outlasts it, and d
  // is looked for after one more change.
  s->SetGroupCommits(100, 0.01);
  s->SetInt("d", 4);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  s->SetInt("e", 5);
  EXPECT_EQ(DiskValue(path, "d"), "4") << "the oldest pending change waited long enough";

  s->SetGroupCommits(100, 3600);
  s->SetInt("f", 6);
  s.reset();
  EXPECT_EQ(DiskValue(path, "f"), "6") << "closing writes the rest";
}

}  // namespace
}  // namespace pelvora
