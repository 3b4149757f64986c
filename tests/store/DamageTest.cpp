/*
 * Damages closed store files byte by byte and checks what OpenChecked makes of them. MakeStore
 * builds a known file, a test changes its bytes while no store is open on it, and the next open
 * has to notice. A damaged file is expected under a new name with its bytes untouched, and the
 * path then holds either the newest good backup or an empty store. A file that merely lacks read
 * permission takes another way: it is refused and stays where it is.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Log.h"
#include "platform/SqliteStore.h"
#include "store/StoreFixture.h"

namespace pelvora {
namespace {

using namespace store_test;
using Outcome = SqliteStore::OpenOutcome;

// Passed to OpenChecked as the current time, so the name of the moved file is known in advance.
// kMovedName spells out the same moment and has to change with it.
const LocalDateTime kMoment = LocalDateTime::FromParts(2026, 12, 23, 10, 0, 0);
constexpr const char* kMovedName = "progress.damaged-2026-12-23T10-00-00.db";

// A closed store of 17 entries, as a player's progress file looks between runs.
std::string MakeStore(const TempDir& dir, int32_t level) {
  std::string path = dir.File("progress.db");
  // The store closes when this function returns. SQLite then writes its log back into the main
  // file, so the bytes read from that one file are the whole store.
  auto s = SqliteStore::Open(path);
  EXPECT_TRUE(s);
  s->SetInt("level", level);
  s->SetFloat("coins", 1234.5f);
  // Keys run from entry-10 to entry-24 and values from number 0 to 14. The bit damages below
  // search for some of these texts, so both must change together.
  for (int i = 0; i < 15; ++i) {
    s->SetString("entry-" + std::to_string(10 + i), "value number " + std::to_string(i) + " of the progress");
  }
  // Two single entries and 15 from the loop make 17. EXPECT is used here because the ASSERT macros
  // work only in functions that return void.
  EXPECT_EQ(s->Entries().size(), 17u);
  return path;
}

// One way to spoil a file: apply edits a copy of its bytes in memory, and name shows up in the
// trace of a failed check.
struct Damage {
  const char* name;
  std::function<void(std::string&)> apply;
};

// Flips one bit in the last character of the first match of text. For "entry-17" and bit 0, '7'
// (0x37) becomes '6' (0x36), so the key reads entry-16, which another row already has. A failed
// ASSERT leaves only this helper, with the bytes unchanged.
void FlipBitIn(std::string& bytes, const std::string& text, int bit) {
  size_t at = bytes.find(text);
  ASSERT_NE(at, std::string::npos) << text;
  bytes[at + text.size() - 1] = static_cast<char>(bytes[at + text.size() - 1] ^ (1 << bit));
}

// The cuts leave between 4097 and 8000 bytes, each less than the 8192 the test requires. The two
// text cases keep the length and still give readable text, so only a check of the content can find
// them.
const Damage kDamages[] = {
    {"cut at 4097", [](std::string& b) { b.resize(4097); }},
    {"cut at 5000", [](std::string& b) { b.resize(5000); }},
    {"cut at 6500", [](std::string& b) { b.resize(6500); }},
    {"cut at 8000", [](std::string& b) { b.resize(8000); }},
    {"a bit of a key", [](std::string& b) { FlipBitIn(b, "entry-17", 0); }},
    {"a bit of a text value", [](std::string& b) { FlipBitIn(b, "value number 3 ", 1); }},
    {"a bit of the header", [](std::string& b) { b[3] = static_cast<char>(b[3] ^ 4); }},
    {"a page of zeros", [](std::string& b) { std::fill(b.begin() + 4096, b.begin() + 8192, '\0'); }},
};

// Every damage is found at open: the file is moved aside exactly as it was, nothing of it is
// loaded, and the player is told.
TEST(DamagedStoreTest, DamageIsFoundMovedAsideAndANewStoreStarts) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    TempDir dir;
    std::string path = MakeStore(dir, 12);
    std::string bytes = ReadBytes(path);
    // Without this size a cut could lengthen the file instead, and the page of zeros would be
    // written past the end of the string.
    ASSERT_GE(bytes.size(), 8192u);
    d.apply(bytes);
    WriteBytes(path, bytes);

    LogCapture log;
    auto opened = SqliteStore::OpenChecked(path, {.maxPages = 0, .now = kMoment});
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(opened.outcome, Outcome::StartedNew);
    EXPECT_TRUE(opened.store->Entries().empty()) << "nothing of a damaged file is loaded";
    EXPECT_EQ(opened.movedTo, kMovedName);
    EXPECT_NE(opened.notice.find("damaged"), std::string::npos) << opened.notice;
    EXPECT_NE(opened.notice.find(kMovedName), std::string::npos) << opened.notice;
    EXPECT_NE(opened.notice.find("no good backup"), std::string::npos) << opened.notice;
    EXPECT_TRUE(log.Contains(LogLevel::Error, opened.notice));
    EXPECT_EQ(ReadBytes(dir.File(kMovedName)), bytes) << "the damaged file is kept as it was";

    // The replacement must be an ordinary store: after a write and a close it opens as Opened,
    // with its value and without a notice.
    opened.store->SetInt("level", 1);
    opened.store.reset();
    auto again = SqliteStore::OpenChecked(path);
    ASSERT_TRUE(again.store);
    EXPECT_EQ(again.outcome, Outcome::Opened);
    EXPECT_EQ(again.store->GetInt("level"), 1);
    EXPECT_TRUE(again.notice.empty());
  }
}

// Three states exist before the damage: one backup with level 12, a later one with 13, and the
// file itself with 14. Level 13 must come back, which shows that the newer backup was chosen and
// that nothing was taken from the damaged file.
TEST(DamagedStoreTest, TheNewestGoodBackupReplacesADamagedFile) {
  TempDir dir;
  std::string path = MakeStore(dir, 12);
  {
    auto s = SqliteStore::Open(path);
    ASSERT_TRUE(s->Backup());
    s->SetInt("level", 13);
    ASSERT_TRUE(s->Backup());
    s->SetInt("level", 14);  // after the last backup: lost with the damage
  }
  std::string bytes = ReadBytes(path);
  bytes.resize(5000);
  WriteBytes(path, bytes);

  auto opened = SqliteStore::OpenChecked(path, {.maxPages = 0, .now = kMoment});
  ASSERT_TRUE(opened.store);
  EXPECT_EQ(opened.outcome, Outcome::Restored);
  EXPECT_EQ(opened.store->GetInt("level"), 13);
  EXPECT_EQ(opened.store->Entries().size(), 17u);
  EXPECT_NE(opened.notice.find("damaged"), std::string::npos) << opened.notice;
  EXPECT_NE(opened.notice.find(kMovedName), std::string::npos) << opened.notice;
  EXPECT_NE(opened.notice.find("the backup of 20"), std::string::npos) << opened.notice;
  EXPECT_NE(opened.notice.find("was restored"), std::string::npos) << opened.notice;
  EXPECT_EQ(ReadBytes(dir.File(kMovedName)), bytes);
  EXPECT_TRUE(fs::exists(SqliteStore::BackupPath(path, 1)) && fs::exists(SqliteStore::BackupPath(path, 2)))
      << "restoring copies a backup, it does not use it up";
}

// The log of a store killed before its first checkpoint goes aside with the file: left behind,
// it would be replayed into the new one.
TEST(DamagedStoreTest, TheLogMovesAsideWithTheFile) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  {
    auto s = SqliteStore::Open(path);
    s->SetInt("level", 3);
  }
  // The first 100 bytes are SQLite's file header, so the file still begins like a database but has
  // no content. The log is written by hand because a store that closes normally leaves none.
  WriteBytes(path, ReadBytes(path).substr(0, 100));
  WriteBytes(path + "-wal", std::string(5000, 'w'));
  auto opened = SqliteStore::OpenChecked(path, {.maxPages = 0, .now = kMoment});
  ASSERT_TRUE(opened.store);
  EXPECT_EQ(opened.outcome, Outcome::StartedNew);
  EXPECT_EQ(ReadBytes(dir.File(std::string(kMovedName) + "-wal")), std::string(5000, 'w'));
}

// Both rounds pass the same time, so the second file finds its name taken and gets "-2" before the
// extension. The differing texts show that the first file was not overwritten. Each round's store
// closes at the end of the loop body, before the next round writes over its file.
TEST(DamagedStoreTest, ASecondDamageInTheSameSecondGetsItsOwnName) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  for (int i = 0; i < 2; ++i) {
    WriteBytes(path, "not a database, attempt " + std::to_string(i));
    auto opened = SqliteStore::OpenChecked(path, {.maxPages = 0, .now = kMoment});
    ASSERT_TRUE(opened.store);
  }
  EXPECT_EQ(ReadBytes(dir.File(kMovedName)), "not a database, attempt 0");
  EXPECT_EQ(ReadBytes(dir.File("progress.damaged-2026-12-23T10-00-00-2.db")), "not a database, attempt 1");
}

// A file that cannot be read for lack of permission is not damaged: it is refused and left.
TEST(DamagedStoreTest, AnUnreadableFileIsRefusedNotMoved) {
  // Permission bits do not stop root, so the file would open normally and the refusal could not be
  // seen.
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDir dir;
  std::string path = MakeStore(dir, 12);
  fs::permissions(path, fs::perms::none);
  auto opened = SqliteStore::OpenChecked(path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(opened.store);
  EXPECT_EQ(opened.outcome, Outcome::Refused);
  EXPECT_NE(opened.notice.find("cannot be read: permission denied"), std::string::npos) << opened.notice;
  // Nothing was moved, and no log or new store was made beside the file.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"progress.db"}));
}

}  // namespace
}  // namespace pelvora
