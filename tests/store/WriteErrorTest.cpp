/*
 * Exercises SqliteStore when the disk or the file system refuses to write. The first two tests
 * starve an open store with SetPageLimit, check that changes stay readable in memory and pending,
 * then lift the limit and let the next change or Retry write them. The others call OpenChecked on
 * places that cannot be written and expect no store, a notice in plain words and a folder left as
 * it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SqliteStore.h"
#include "store/StoreFixture.h"

namespace pelvora {
namespace {

using namespace store_test;
using Outcome = SqliteStore::OpenOutcome;

// A full disk while playing: nothing already stored is harmed, everything changed meanwhile is
// kept in memory, the reason is told once, and all of it is written when space returns.
TEST(StoreWriteErrorTest, AFullDiskKeepsChangesUntilSpaceReturns) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  ASSERT_TRUE(s);
  s->SetInt("coins", 100);
  s->SetString("name", "shop");
  std::vector<std::string> reported;
  s->SetWriteErrorHandler([&](const std::string& reason) { reported.push_back(reason); });

  LogCapture log;
  ASSERT_TRUE(s->SetPageLimit(1));  // no more pages than the file has now
  const std::string big(20000, 'b');
  s->SetString("big", big);
  // Small enough to overwrite in place, yet it stays off the disk too, because big is still
  // pending and what is pending is written together.
  s->SetInt("coins", 150);
  s->SetString("more", big + "m");
  EXPECT_EQ(s->WriteError(), "disk full");
  EXPECT_EQ(reported, (std::vector<std::string>{"disk full"})) << "told once per run of failures";
  EXPECT_EQ(s->GetInt("coins"), 150) << "memory keeps what was played";
  EXPECT_EQ(s->GetString("big"), big);
  // The three are big, coins and more; the failed Retry below does not drop them.
  EXPECT_EQ(s->PendingWrites(), 3u);
  EXPECT_EQ(DiskValue(path, "coins"), "100") << "what was stored is unharmed";
  EXPECT_EQ(DiskValue(path, "big"), "");
  EXPECT_FALSE(s->Retry());
  EXPECT_FALSE(log.Lines().empty());

  ASSERT_TRUE(s->SetPageLimit(0));
  s->SetInt("level", 2);  // the next change writes everything pending with it
  EXPECT_EQ(s->WriteError(), "");
  EXPECT_EQ(s->PendingWrites(), 0u);
  s.reset();
  // A fresh store has to read from the file, so these checks prove that the values were written
  // and not just remembered.
  auto again = SqliteStore::Open(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetInt("coins"), 150);
  EXPECT_EQ(again->GetString("big"), big);
  EXPECT_EQ(again->GetString("more"), big + "m");
  EXPECT_EQ(again->GetInt("level"), 2);
  EXPECT_EQ(again->GetString("name"), "shop");
}

TEST(StoreWriteErrorTest, AnExplicitRetryWritesWhatIsPending) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  s->SetInt("coins", 1);
  s->SetPageLimit(1);
  LogCapture log;
  s->SetString("big", std::string(20000, 'x'));
  // Made while big cannot be written, so the erase has to wait with it. Otherwise the disk would
  // lose coins before the retry.
  s->DeleteKey("coins");
  ASSERT_EQ(s->WriteError(), "disk full");
  s->SetPageLimit(0);
  EXPECT_TRUE(s->Retry());
  EXPECT_EQ(s->WriteError(), "");
  EXPECT_EQ(DiskValue(path, "coins"), "") << "a pending erase is written too";
  EXPECT_EQ(DiskValue(path, "big"), std::string(20000, 'x'));
}

// Creating a store that cannot be written is refused in plain words, and leaves no files behind.
TEST(StoreWriteErrorTest, AStoreThatCannotBeCreatedIsRefusedWithoutStrayFiles) {
  struct Case {
    const char* name;
    const char* file;
    // Page cap handed to OpenChecked. A cap of 1 is too small for a new store and yields the full
    // disk; the missing folder case passes 0, since there the path itself causes the refusal.
    int64_t maxPages;
    const char* words;
  };
  const Case cases[] = {
      {"full disk", "progress.db", 1, "cannot be written: disk full."},
      {"missing folder", "gone/progress.db", 0, "cannot be written: the save folder does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LogCapture log;
    auto opened = SqliteStore::OpenChecked(dir.File(c.file), {.maxPages = c.maxPages, .now = std::nullopt});
    EXPECT_FALSE(opened.store);
    EXPECT_EQ(opened.outcome, Outcome::Refused);
    EXPECT_NE(opened.notice.find(c.words), std::string::npos) << opened.notice;
    EXPECT_TRUE(log.Contains(LogLevel::Error, opened.notice));
    // Checked after the refusal, so a database or journal file begun during the attempt must have
    // been removed again.
    EXPECT_TRUE(dir.Names().empty());
  }
}

struct ReadOnlyFolderCase {
  const char* name;
  // When true, a store holding coins is written before the folder is locked, and its bytes must
  // survive the refusal.
  bool storeExists;
};

TEST(StoreWriteErrorTest, AReadOnlyFolderIsRefusedInPlainWords) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  for (const ReadOnlyFolderCase& c :
       {ReadOnlyFolderCase{"new store", false}, ReadOnlyFolderCase{"existing store", true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("progress.db");
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // its name and bytes are recorded.
    if (c.storeExists) SqliteStore::Open(path)->SetInt("coins", 5);
    std::vector<std::string> before = dir.Names();
    std::string bytes = c.storeExists ? ReadBytes(path) : "";
    // Read and execute let the folder be listed and its files opened, but nothing can be created
    // in it. SQLite needs to create a journal beside the database, so even an existing file with
    // its own write permission cannot be changed.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    auto opened = SqliteStore::OpenChecked(path);
    // Given back before any check runs, so the folder can be read and removed whatever the checks
    // find.
    fs::permissions(dir.path, fs::perms::owner_all);
    EXPECT_FALSE(opened.store);
    EXPECT_NE(opened.notice.find("cannot be written: the save folder is read-only"), std::string::npos)
        << opened.notice;
    EXPECT_EQ(dir.Names(), before);
    if (c.storeExists) {
      EXPECT_EQ(ReadBytes(path), bytes);
    }
  }
}

TEST(StoreWriteErrorTest, AReadOnlyFileIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes any file";
  TempDir dir;
  std::string path = dir.File("progress.db");
  SqliteStore::Open(path)->SetInt("coins", 5);
  // The folder stays writable, which sets this apart from the test above: the notice must blame
  // the file. The permission need not be restored, since removing a file takes write permission on
  // its folder, not on the file.
  fs::permissions(path, fs::perms::owner_read);
  LogCapture log;
  auto opened = SqliteStore::OpenChecked(path);
  EXPECT_FALSE(opened.store);
  EXPECT_NE(opened.notice.find("cannot be written: the save file is read-only"), std::string::npos) << opened.notice;
}

}  // namespace
}  // namespace pelvora
