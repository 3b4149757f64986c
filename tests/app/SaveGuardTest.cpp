/*
 * Runs the game's import and start paths against a real SQLite save in a temporary folder. One
 * test holds the folder's lock during an import; the other damages the save and expects its backup
 * to return. The stored coins tell which save is in place: 250 is the fixture's and 9 the imported
 * one.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameRun.h"
#include "app/Options.h"
#include "core/PlayerNotices.h"
#include "platform/DataFolderLock.h"
#include "platform/Log.h"
#include "platform/SqliteStore.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;

// A data folder of its own for each test, with a save in it.
class SaveGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so it needs a writable string that ends in them.
    std::string tmpl = (fs::temp_directory_path() / "pelvora-guard-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    options.dataDir = dir.string();
    auto store = SqliteStore::Open(GameRun::StorePath(options));
    ASSERT_TRUE(store);
    store->SetFloat("CoinFloat", 250);
    store->Flush();
    PlayerNotices::Reset();
  }
  void TearDown() override {
    PlayerNotices::Reset();
    // With an error code remove_all reports failure without throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  float StoredCoins() {
    auto store = SqliteStore::Open(GameRun::StorePath(options));
    // A result of -1 means that the store did not open or has no such entry; neither can pass for
    // 250 or 9.
    return store ? store->GetFloat("CoinFloat", -1) : -1;
  }
  void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  fs::path dir;
  Options options;
};

TEST_F(SaveGuardTest, AnImportWhileAnotherProcessHoldsTheFolderIsRefusedAndChangesNothing) {
  std::string error;
  // This same process plays the other one, so the lock has to refuse a second holder even within a
  // process.
  auto held = DataFolderLock::Acquire(dir.string(), "Pelvora", error);
  ASSERT_TRUE(held) << error;
  WriteFile(dir / "other.json", R"({"format":"pelvora-save","version":1,"entries":{"CoinFloat":{"float":9}}})");
  options.saveFile = (dir / "other.json").string();
  LogCapture log;
  testing::internal::CaptureStderr();
  EXPECT_EQ(GameRun::ImportSave(options), 1);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("already running with this data folder"), std::string::npos) << said;
  // Frees the folder. The options stay the same, so the success below shows that the lock alone
  // stood in the way.
  held.reset();
  EXPECT_EQ(StoredCoins(), 250) << "the held folder's save is untouched";
  EXPECT_EQ(GameRun::ImportSave(options), 0) << "once the folder is free the import goes ahead";
  EXPECT_EQ(StoredCoins(), 9);
}

TEST_F(SaveGuardTest, ADamagedSaveFoundAtStartIsToldToThePlayerWithTheNameItWasMovedTo) {
  // Backed up while sound, then damaged: the backup comes back and the player is told.
  {
    auto store = SqliteStore::Open(GameRun::StorePath(options));
    ASSERT_TRUE(store->Backup());
  }
  // The block above has closed the store, so no open connection sees the file change size.
  fs::resize_file(GameRun::StorePath(options), 4097);
  options.headless = true;
  options.seconds = 0.1;
  LogCapture log;
  testing::internal::CaptureStderr();
  EXPECT_EQ(GameRun::Play(options, nullptr), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("damaged"), std::string::npos) << said;
  auto notices = PlayerNotices::Take();
  // Asserted, since the lines below index the first notice.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].key, PlayerNotices::kSaveRestored);
  EXPECT_TRUE(fs::exists(dir / notices[0].argument)) << notices[0].argument << " is beside the save";
  EXPECT_NE(said.find(notices[0].argument), std::string::npos) << "the log names the file too";
  EXPECT_EQ(StoredCoins(), 250) << "the backup's progress is back";
}

}  // namespace
}  // namespace pelvora
