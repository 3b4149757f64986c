/*
 * Checks how settings are stored and read back: a key-value store in memory and in SQLite, integer
 * arrays kept as Base64 text, and the text form of local dates. The SQLite tests work in a
 * temporary directory and reopen the database to prove that data reached the file. Harder cases
 * cover a damaged file and a writer process killed in mid-run. Array and date tests concentrate on
 * malformed input, where the result must be empty and, for arrays, an error must be logged.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ArrayPrefs.h"
#include "platform/Base64.h"
#include "platform/LocalDateTime.h"
#include "platform/Log.h"
#include "platform/SqliteStore.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;

// Owns a fresh directory and deletes it with its contents at the end. Declare it before the stores
// in a test: locals are destroyed in reverse order, so the databases close before their files go.
struct TempDir {
  fs::path path;
  TempDir() {
    // A writable array is needed because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/pelvora-store-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string File(const char* name) const { return (path / name).string(); }
};

TEST(StoreTest, ValuesByKindWithDefaultsInBothBackends) {
  TempDir dir;
  // Both backends go through the same interface and the same checks, so a difference in behaviour
  // between them shows up here.
  std::shared_ptr<KeyValueStore> stores[] = {std::make_shared<MemoryStore>(),
                                             std::shared_ptr<KeyValueStore>(SqliteStore::Open(dir.File("a.db")))};
  for (auto& s : stores) {
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetInt("n", 7), 7);
    s->SetInt("n", -3);
    s->SetFloat("f", 1.5f);
    s->SetString("s", "冰淇淋");
    EXPECT_EQ(s->GetInt("n", 7), -3);
    EXPECT_EQ(s->GetFloat("n", 9), 9) << "an int read as a float reads as the default";
    EXPECT_EQ(s->GetFloat("f"), 1.5f);
    EXPECT_EQ(s->GetString("s"), "冰淇淋");
    EXPECT_TRUE(s->HasKey("s"));
    s->DeleteKey("s");
    EXPECT_FALSE(s->HasKey("s"));
  }
}

TEST(StoreTest, SqliteKeepsEveryWriteAcrossReopen) {
  TempDir dir;
  {
    // The inner scope closes this store, so the values checked afterwards come from a second
    // opening of the file.
    auto s = SqliteStore::Open(dir.File("p.db"));
    ASSERT_TRUE(s);
    s->SetInt("level", 12);
    s->SetFloat("coins", 123.25f);
    s->SetString("when", "2026-12-23 10:00:00");
    s->SetInt("gone", 1);
    s->DeleteKey("gone");
  }
  auto s = SqliteStore::Open(dir.File("p.db"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetInt("level"), 12);
  EXPECT_EQ(s->GetFloat("coins"), 123.25f);
  EXPECT_EQ(s->GetString("when"), "2026-12-23 10:00:00");
  EXPECT_FALSE(s->HasKey("gone"));
}

TEST(StoreTest, UnchangedValuesAreNotWrittenAgain) {
  MemoryStore s;
  s.SetInt("a", 1);
  s.SetInt("a", 1);
  s.SetInt("a", 2);
  // Three calls count as two writes, because the second one sets the value already held.
  EXPECT_EQ(s.WriteCount(), 2u);
}

// Text where the store should be is damage: it is moved aside unchanged, never written.
TEST(StoreTest, AFileThatIsNotADatabaseIsMovedAsideUnchanged) {
  TempDir dir;
  std::string path = dir.File("bad.db");
  const std::string text = "this is not a database file at all, just some text that is long enough";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // The capture has to exist before the store is opened, as the error is logged during opening.
  LogCapture log;
  // A fixed time makes the new file name predictable: 10:00:00 on 2026-12-23 becomes the suffix
  // 2026-12-23T10-00-00, with hyphens in place of colons.
  auto opened =
      SqliteStore::OpenChecked(path, {.maxPages = 0, .now = LocalDateTime::FromParts(2026, 12, 23, 10, 0, 0)});
  ASSERT_TRUE(opened.store);
  EXPECT_TRUE(opened.store->Entries().empty());
  EXPECT_EQ(opened.movedTo, "bad.damaged-2026-12-23T10-00-00.db");
  EXPECT_NE(opened.notice.find("damaged"), std::string::npos) << opened.notice;
  EXPECT_TRUE(log.Contains(LogLevel::Error, opened.notice));
  FILE* f = std::fopen(dir.File("bad.damaged-2026-12-23T10-00-00.db").c_str(), "rb");
  ASSERT_TRUE(f);
  // The buffer is larger than the text, so bytes added at the end would be noticed as well.
  char buf[200] = {};
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), text);
}

// A child process writes as fast as it can and reports each completed write; it is killed
// mid-run. The store must open again and hold at least every reported write.
TEST(StoreTest, AKillDuringWritesLeavesAReadableStoreWithEveryCompletedWrite) {
  TempDir dir;
  std::string path = dir.File("kill.db");
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipefd[0]);
    Log::SetStderr(false);
    auto s = SqliteStore::Open(path);
    // _exit ends the child at once, without running the destructors and exit handlers copied from
    // the parent, so it does not delete the directory the parent still uses.
    if (!s) _exit(3);
    for (int32_t i = 1;; ++i) {
      s->SetInt("counter", i);
      // Seven keys are rewritten in turn with lengths 0..49, so rows keep changing size. For i =
      // 123 the key is text4 and the value has 23 characters.
      s->SetString("text" + std::to_string(i % 7), std::string(static_cast<size_t>(i % 50), 'x'));
      // The number is sent after both writes have returned, so whatever the parent reads stands
      // for finished work.
      if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(4);
    }
  }
  // The parent must give up its own write end. Otherwise the pipe would stay open after the
  // child's death and the last read loop would wait for ever.
  close(pipefd[1]);
  int32_t last = 0, got = 0;
  while (last < 300 && read(pipefd[0], &got, sizeof got) == sizeof got) last = got;
  kill(pid, SIGKILL);
  // Writes completed before the kill may still be reported in the pipe.
  while (read(pipefd[0], &got, sizeof got) == sizeof got) last = got;
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // If the child had left through _exit(3) or _exit(4), it would have ended without a signal and
  // the test would stop here.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was killed, not finished";
  ASSERT_GE(last, 300);
  auto s = SqliteStore::Open(path);
  ASSERT_TRUE(s) << "the store opens after a kill";
  // The stored counter may be ahead of the last report, since the kill can fall between a write
  // and its message.
  EXPECT_GE(s->GetInt("counter"), last);
}

TEST(StoreTest, ImportReplacesEverythingAtOnce) {
  TempDir dir;
  auto s = SqliteStore::Open(dir.File("r.db"));
  s->SetInt("old", 1);
  std::map<std::string, StoredValue, std::less<>> fresh{{"new", StoredValue(2)}, {"f", StoredValue(0.5f)}};
  ASSERT_TRUE(s->ReplaceAll(fresh));
  // Closing comes first on purpose: a plain assignment would open the file a second time while the
  // old store still held it.
  s.reset();
  s = SqliteStore::Open(dir.File("r.db"));
  EXPECT_FALSE(s->HasKey("old"));
  EXPECT_EQ(s->GetInt("new"), 2);
  EXPECT_EQ(s->GetFloat("f"), 0.5f);
}

// The exact text is pinned instead of a round trip, because a change made to encoder and decoder
// alike would pass a round trip and still make stored data unreadable.
TEST(ArrayPrefsTest, StoredLayoutMatchesTheFirstStartValues) {
  EXPECT_EQ(ArrayPrefs::EncodeIntArray({1, 0, 0, 0, 0, 0}), "AQEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==");
  EXPECT_EQ(ArrayPrefs::EncodeIntArray({0, -1, -1, -1, -1, -1}), "AQAAAAD//////////////////////////w==");
}

TEST(ArrayPrefsTest, ReadingCases) {
  struct Case {
    const char* stored;  // nullptr: key missing
    std::vector<int32_t> expected;
    // A null pointer means that nothing at all may be logged.
    const char* error;
  };
  const Case cases[] = {
      {nullptr, {5, 5, 5}, nullptr},
      {"AQIAAAA=", {2}, nullptr},                                    // the stored length wins
      {"AQEAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", {}, "Corrupt preference file for K"},  // 24 bytes
      {"AAAAgD8=", {}, "K is not a Int32 array"},                    // a float array
      {"not base64!", {}, "Corrupt preference file for K"},
      {"", {}, "Corrupt preference file for K"},
  };
  for (const Case& c : cases) {
    MemoryStore s;
    if (c.stored) s.SetString("K", c.stored);
    LogCapture log;
    // The default 5 and the length 3 apply to a missing key, giving {5, 5, 5}. A key that is
    // present but unreadable gives an empty array, not the defaults.
    EXPECT_EQ(ArrayPrefs::GetIntArray(s, "K", 5, 3), c.expected) << (c.stored ? c.stored : "(missing)");
    if (c.error) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.stored;
    } else {
      EXPECT_TRUE(log.Lines().empty());
    }
    if (!c.stored) {
      EXPECT_FALSE(s.HasKey("K")) << "a default read stores nothing";
    }
  }
}

TEST(ArrayPrefsTest, RoundTripOfExtremeValues) {
  MemoryStore s;
  std::vector<int32_t> v{INT32_MIN, -1, 0, 1, INT32_MAX};
  ASSERT_TRUE(ArrayPrefs::SetIntArray(s, "a", v));
  // With default 0 and length 0 a lost key would read as an empty array, so equality proves that
  // the values were really stored.
  EXPECT_EQ(ArrayPrefs::GetIntArray(s, "a", 0, 0), v);
}

TEST(Base64Test, RejectsMalformedText) {
  // In order: a length that is no multiple of four, padding before data, too much padding, data
  // after padding, and a character outside the alphabet.
  for (const char* bad : {"A", "AB=C", "A===", "AB==AB==", "ab!d"}) {
    EXPECT_FALSE(Base64::Decode(bad)) << bad;
  }
  EXPECT_EQ(*Base64::Decode("aGk="), (std::vector<uint8_t>{'h', 'i'}));
}

TEST(LocalDateTimeTest, TextFormRoundTripsAndRejectsOtherForms) {
  LocalDateTime t = LocalDateTime::FromParts(2024, 2, 29, 23, 59, 58);
  EXPECT_EQ(t.ToText(), "2024-02-29 23:59:58");
  EXPECT_EQ(*LocalDateTime::Parse(t.ToText()), t);
  // From 23:59:58 two whole seconds reach midnight, and in the leap year 2024 the day after 29
  // February is 1 March.
  EXPECT_EQ(t.AddSeconds(2.7).ToText(), "2024-03-01 00:00:00") << "whole seconds, fractions dropped";
  // Besides foreign layouts, this covers dates that fit the layout but do not exist: 30 February,
  // 29 February outside a leap year, month 13 and hour 24.
  for (const char* bad : {"", "2024-02-30 00:00:00", "2023-02-29 10:00:00", "12/23/2026 10:00:00 AM",
                          "2024-01-01T00:00:00", "2024-13-01 00:00:00", "2024-01-01 24:00:00"}) {
    EXPECT_FALSE(LocalDateTime::Parse(bad)) << bad;
  }
  EXPECT_DOUBLE_EQ(LocalDateTime::FromParts(2026, 1, 1, 0, 1, 0).SecondsSince(LocalDateTime::FromParts(2025, 12, 31, 23, 59, 0)), 120);
}

}  // namespace
}  // namespace pelvora
