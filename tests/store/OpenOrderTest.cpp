/*
 * Checks how OpenChecked judges what it finds at the store's path. Foreign databases are refused,
 * files without tables become new stores, the older table layout is taken over, and rows the store
 * would not write count as damage. Most files are prepared with RunSql, a plain SQLite connection
 * that bypasses the store, and no store is open on the path meanwhile. The last test is the
 * counterpart: odd but valid values must not be mistaken for damage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/Log.h"
#include "platform/SqliteStore.h"
#include "store/StoreFixture.h"

namespace pelvora {
namespace {

using namespace store_test;
using Outcome = SqliteStore::OpenOutcome;

// sql builds the whole foreign database in a new file.
struct ForeignCase {
  const char* name;
  const char* sql;
};

// Other databases at the store's path, in rollback-journal mode (byte 18 of the header is 1; the
// store would make it 2 for write-ahead logging) and in write-ahead-log mode.
const ForeignCase kForeign[] = {
    {"another table", "CREATE TABLE scores (who TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);"},
    {"prefs with other columns", "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('k', x'00');"},
    {"prefs and another table",
     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
     "CREATE TABLE extra (x);"},
    {"prefs and a view",
     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
     "CREATE VIEW everything AS SELECT * FROM prefs;"},
    {"write-ahead-log mode",
     "PRAGMA journal_mode=WAL; CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x');"},
};

// The kind of database must be settled before anything is written, since switching to write-ahead
// logging alone would change the header. Two of the cases hold the very prefs table that the
// take-over test accepts, plus one more table or view, so a matching table is not enough.
TEST(StoreOpenOrderTest, AForeignDatabaseIsRefusedAndLeftByteIdentical) {
  for (const ForeignCase& c : kForeign) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("progress.db");
    ASSERT_EQ(RunSql(path, c.sql), "");
    // Taken after RunSql has closed its connection, so SQLite's own side files are already gone
    // and any new name comes from the store.
    std::string bytes = ReadBytes(path);
    std::vector<std::string> names = dir.Names();
    LogCapture log;
    auto opened = SqliteStore::OpenChecked(path);
    EXPECT_FALSE(opened.store);
    EXPECT_EQ(opened.outcome, Outcome::Refused);
    EXPECT_NE(opened.notice.find("database of another kind"), std::string::npos) << opened.notice;
    EXPECT_TRUE(log.Contains(LogLevel::Error, opened.notice));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(dir.Names(), names) << "no log, shared memory or journal file is left beside it";
    EXPECT_EQ(SqliteStore::Open(path), nullptr) << "the plain Open refuses it too";
  }
}

// A store written before rows carried check values, in rollback-journal mode: accepted, given
// check values and write-ahead logging, and then checked like any other.
TEST(StoreOpenOrderTest, AStoreFromBeforeCheckValuesIsTakenOver) {
  // The kinds in the rows are 0 for an integer, 1 for a float and 2 for text, as the three getters
  // below show.
  TempDir dir;
  std::string path = dir.File("progress.db");
  ASSERT_EQ(RunSql(path,
                   "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                   "INSERT INTO prefs VALUES ('level', 0, 7), ('coins', 1, 2.5), ('name', 2, 'shop');"),
            "");
  {
    auto opened = SqliteStore::OpenChecked(path);
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(opened.outcome, Outcome::Opened);
    EXPECT_EQ(opened.store->GetInt("level"), 7);
    EXPECT_EQ(opened.store->GetFloat("coins"), 2.5f);
    EXPECT_EQ(opened.store->GetString("name"), "shop");
  }
  // The block above has closed the store, so the header is read from a finished file.
  EXPECT_EQ(ReadBytes(path)[18], 2) << "now in write-ahead-log mode";
  // The taken-over rows are checked now: a changed value is damage.
  ASSERT_EQ(RunSql(path, "UPDATE prefs SET value = 8 WHERE key = 'level';"), "");
  // The UPDATE changed the value from 7 to 8 but not the check value beside it, so the two no
  // longer agree. The test makes no backup, so the outcome is a new store.
  auto opened = SqliteStore::OpenChecked(path);
  ASSERT_TRUE(opened.store);
  EXPECT_EQ(opened.outcome, Outcome::StartedNew);
}

// sql adds one row to a store that already holds a good one.
struct StoredRowCase {
  const char* name;
  const char* sql;
};

// Rows the store never writes are damage even where SQLite's own check sees nothing wrong.
TEST(StoreOpenOrderTest, RowsTheStoreNeverWritesAreDamage) {
  // The columns are key, kind, value and check value. 4294967296 is 2 to the 32nd and would become
  // 0 if cut to 32 bits. 0.1 as a double changes when it passes through a float, while a number
  // such as 2.5 does not, so it cannot have come from SetFloat.
  const StoredRowCase cases[] = {
      {"unknown kind", "INSERT INTO prefs VALUES ('k', 7, 1, NULL);"},
      {"integer kind with text", "INSERT INTO prefs VALUES ('k', 0, 'one', NULL);"},
      {"integer beyond 32 bits", "INSERT INTO prefs VALUES ('k', 0, 4294967296, NULL);"},
      {"float that is no float", "INSERT INTO prefs VALUES ('k', 1, 0.1, NULL);"},
      {"key that is no text", "INSERT INTO prefs VALUES (x'6b', 2, 'v', NULL);"},
      {"wrong check value", "INSERT INTO prefs VALUES ('k', 2, 'v', 12345);"},
  };
  for (const StoredRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("progress.db");
    // The temporary store closes at the end of this statement, before RunSql opens the file. Its
    // good row does not save the file: one bad row is enough for a new start.
    SqliteStore::Open(path)->SetInt("level", 3);
    ASSERT_EQ(RunSql(path, c.sql), "");
    LogCapture log;
    auto opened = SqliteStore::OpenChecked(path);
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(opened.outcome, Outcome::StartedNew) << opened.notice;
  }
}

TEST(StoreOpenOrderTest, EmptyFilesAreNewStores) {
  for (const char* sql : {"", "PRAGMA user_version = 3;"}) {
    SCOPED_TRACE(sql);
    TempDir dir;
    std::string path = dir.File("progress.db");
    if (*sql) {
      ASSERT_EQ(RunSql(path, sql), "");
    } else {
      WriteBytes(path, "");
    }
    auto opened = SqliteStore::OpenChecked(path);
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(opened.outcome, Outcome::Created);
    EXPECT_TRUE(opened.notice.empty());
  }
}

TEST(StoreOpenOrderTest, UnusualValuesRoundTripAndPassTheCheck) {
  TempDir dir;
  std::string path = dir.File("progress.db");
  // The length is given because a plain C string would end at the NUL and leave only "a".
  const std::string withNul("a\0b", 3);
  {
    auto s = SqliteStore::Open(path);
    // SQLite turns a bound NaN into NULL, so this value comes back only if the store handles it
    // specially.
    s->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s->SetFloat("inf", -std::numeric_limits<float>::infinity());
    s->SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    s->SetInt("min", std::numeric_limits<int32_t>::min());
    s->SetString("empty", "");
    s->SetString("nul", withNul);
    s->SetString("", "empty key");
  }
  auto opened = SqliteStore::OpenChecked(path);
  ASSERT_TRUE(opened.store);
  EXPECT_EQ(opened.outcome, Outcome::Opened) << opened.notice;
  auto& s = *opened.store;
  EXPECT_TRUE(std::isnan(s.GetFloat("nan")));
  EXPECT_EQ(s.GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(s.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(s.GetInt("min"), std::numeric_limits<int32_t>::min());
  // The fallback "x" would show up if the key were missing.
  EXPECT_EQ(s.GetString("empty", "x"), "");
  EXPECT_EQ(s.GetString("nul"), withNul);
  EXPECT_EQ(s.GetString(""), "empty key");
}

}  // namespace
}  // namespace pelvora
