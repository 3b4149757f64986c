#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Log.h"
#include "platform/SqliteStore.h"
#include "store/StoreFixture.h"

namespace pelvora {
namespace {

using namespace store_test;
using Outcome = SqliteStore::OpenOutcome;

// The level each backup file holds, read through the store's own checked open.
int32_t BackupLevel(const std::string& path, int slot) {
  TempDir copy;
  std::string file = copy.File("copy.db");
  fs::copy_file(SqliteStore::BackupPath(path, slot), file);
  auto s = SqliteStore::OpenChecked(file);
  return s.outcome == Outcome::Opened ? s.store->GetInt("level") : -1;
}

// Backups take turns in two files, so the one before the last survives a failure while writing.
TEST(StoreBackupTest, BackupsReplaceTheOlderOfTwoFiles) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  LogCapture log;
  const int expected[][2] = {{1, -1}, {1, 2}, {3, 2}, {3, 4}};
  for (int32_t level = 1; level <= 4; ++level) {
    s->SetInt("level", level);
    ASSERT_TRUE(s->Backup());
    const int* want = expected[level - 1];
    EXPECT_EQ(BackupLevel(path, 1), want[0]) << "after backup " << level;
    if (want[1] > 0) {
      EXPECT_EQ(BackupLevel(path, 2), want[1]) << "after backup " << level;
    }
    // mtime order must tell the two apart
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"progress.backup-1.db", "progress.backup-2.db", "progress.db",
                                                   "progress.db-shm", "progress.db-wal"}))
      << "no temporary file is left";
  EXPECT_EQ(ReadBytes(SqliteStore::BackupPath(path, 1))[18], 1) << "a backup is one file without a log";
}

// A backup that fails its check is replaced first and never restored.
TEST(StoreBackupTest, ABadBackupIsReplacedFirstAndSkippedOnRestore) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  LogCapture log;
  s->SetInt("level", 1);
  ASSERT_TRUE(s->Backup());
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  s->SetInt("level", 2);
  ASSERT_TRUE(s->Backup());
  // The newer backup is damaged; the next backup goes into its place, keeping level 1.
  WriteBytes(SqliteStore::BackupPath(path, 2), "garbage");
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  s->SetInt("level", 3);
  ASSERT_TRUE(s->Backup());
  EXPECT_EQ(BackupLevel(path, 1), 1);
  EXPECT_EQ(BackupLevel(path, 2), 3);

  // Now the newest (level 3) goes bad: the restore takes level 1.
  std::string newest = ReadBytes(SqliteStore::BackupPath(path, 2));
  newest.resize(5000);
  WriteBytes(SqliteStore::BackupPath(path, 2), newest);
  s.reset();
  WriteBytes(path, "damaged");
  auto opened = SqliteStore::OpenChecked(path);
  ASSERT_TRUE(opened.store);
  EXPECT_EQ(opened.outcome, Outcome::Restored);
  EXPECT_EQ(opened.store->GetInt("level"), 1);
}

TEST(StoreBackupTest, ABackupIsDueAfterTheInterval) {
  TempDir dir;
  auto s = SqliteStore::Open(dir.File("progress.db"));
  s->SetBackupInterval(120);
  auto now = std::chrono::steady_clock::now();
  EXPECT_FALSE(s->BackupDue(now));
  EXPECT_TRUE(s->BackupDue(now + std::chrono::seconds(121)));
  LogCapture log;
  ASSERT_TRUE(s->Backup());
  EXPECT_FALSE(s->BackupDue(now + std::chrono::seconds(100))) << "counted from the last backup";
}

// When a backup cannot be made, the existing ones are left as they were.
TEST(StoreBackupTest, AFailedBackupLeavesTheOldOnes) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  auto s = SqliteStore::Open(path);
  LogCapture log;
  s->SetInt("level", 1);
  ASSERT_TRUE(s->Backup());
  std::string before = ReadBytes(SqliteStore::BackupPath(path, 1));
  // The temporary file cannot be made where a folder with something in it stands.
  fs::create_directory(dir.File("progress.backup-new.db"));
  WriteBytes(dir.File("progress.backup-new.db/x"), "x");
  EXPECT_FALSE(s->Backup());
  EXPECT_EQ(ReadBytes(SqliteStore::BackupPath(path, 1)), before);
  EXPECT_FALSE(fs::exists(SqliteStore::BackupPath(path, 2)));
}

}  // namespace
}  // namespace pelvora
