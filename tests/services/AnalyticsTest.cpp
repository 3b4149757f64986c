/*
 * Writes analytics calls into a temporary folder and reads the resulting JSON lines back. The
 * first group drives LocalAnalytics directly: line contents, the timed flush, rotation by size and
 * the writing done on stop. The second goes through UmengSDKManager, which takes its folder and
 * limits from the shared SDKData settings, so its fixture swaps those in and puts the former ones
 * back. Lines may wait in a buffer, so a test reads the file only after something has caused a
 * write, or polls until it has.
 */
#include <nlohmann/json.hpp>

#include "ServicesFixture.h"
#include "services/ads/LocalAnalytics.h"
#include "services/ads/UmengSDKManager.h"

namespace pelvora {
namespace {

using testing::TempFolder;

// A file that can't be opened gives an empty list. A line that is not whole JSON makes parse
// throw, so a half-written line fails the test.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

std::vector<std::string> Types(const std::vector<nlohmann::json>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l["type"]);
  return out;
}

TEST(LocalAnalyticsWriter, WritesEveryCallAsOneJsonLine) {
  TempFolder dir;
  LocalAnalytics a;
  // Before Start there is no file to write to; the list of types below begins with "start", so
  // this event leaves no trace.
  a.Event("dropped before start");
  ASSERT_TRUE(a.Start("secretkey123456789012345", "Taptap", dir.str(), {}));
  a.PageBegin("Shop");
  a.Event("open", "menu \"main\"");
  a.Pay(6.0, 3, 60);
  a.Pay(6.0, 3, "pelvora.goldbars.6", 1, 6.0);
  a.Buy("coins", 2, 12);
  a.Use("coins", 1, 12);
  a.Bonus(40, 7);
  a.SetUserLevel(5);
  a.StartLevel("L1");
  a.FinishLevel("L1");
  a.FailLevel("L2");
  a.PageEnd("Shop");
  // The writer is still running, so waiting lines have to be pushed out before the file is read.
  a.Flush();
  auto lines = ReadLines(dir / "analytics/events.jsonl");
  EXPECT_EQ(Types(lines), (std::vector<std::string>{"start", "pageBegin", "event", "pay", "pay", "buy", "use", "bonus",
                                                    "userLevel", "startLevel", "finishLevel", "failLevel", "pageEnd"}));
  EXPECT_EQ(lines[0]["channel"], "Taptap");
  // The quotes inside the label must survive being written and parsed again.
  EXPECT_EQ(lines[2]["label"], "menu \"main\"");
  EXPECT_EQ(lines[4]["item"], "pelvora.goldbars.6");
  EXPECT_EQ(lines[7]["source"], 7);
  // Numbering starts at 1 with the "start" line and has no gaps, so it is the index plus one.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seq"], i + 1);
  std::ifstream raw(dir / "analytics/events.jsonl");
  // The raw text is searched instead of parsed fields, so the key would be found under whatever
  // name it was written.
  std::string all((std::istreambuf_iterator<char>(raw)), {});
  EXPECT_EQ(all.find("secretkey"), std::string::npos) << "the app key is never written";
}

TEST(LocalAnalyticsWriter, BufferedLinesReachTheDiskWithinTheirInterval) {
  TempFolder dir;
  LocalAnalytics a;
  LocalAnalytics::Limits limits;
  // Far more than the two lines written here, so only the time limit can bring them to disk.
  limits.flushLines = 1000;
  limits.flushSeconds = 0.05;
  a.Start("k", "c", dir.str(), limits);
  a.Event("e");
  bool written = false;
  // Looks every 5 ms, at most 400 times, which gives the writer about two seconds. Calling Flush()
  // here would hide whether the interval works.
  for (int i = 0; i < 400 && !written; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Two lines are the "start" line and the event.
    written = ReadLines(dir / "analytics/events.jsonl").size() == 2;
  }
  EXPECT_TRUE(written);
}

TEST(LocalAnalyticsWriter, RotatesBySizeKeepingTheNewestFiles) {
  TempFolder dir;
  LocalAnalytics a;
  LocalAnalytics::Limits limits;
  // Forty events overflow 300 bytes many times over, so more files are filled than the two that
  // may be kept.
  limits.maxFileBytes = 300;
  limits.keepFiles = 2;
  limits.flushLines = 1;
  a.Start("k", "c", dir.str(), limits);
  for (int i = 0; i < 40; ++i) {
    a.Event("event number " + std::to_string(i));
    a.Flush();
  }
  a.Stop();
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::exists(dir / "analytics/events.1.jsonl"));
  EXPECT_TRUE(fs::exists(dir / "analytics/events.2.jsonl"));
  EXPECT_FALSE(fs::exists(dir / "analytics/events.3.jsonl"));
  auto newest = ReadLines(dir / "analytics/events.jsonl");
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(newest.back()["id"], "event number 39");
  auto older = ReadLines(dir / "analytics/events.1.jsonl");
  ASSERT_FALSE(older.empty());
  // The last number in events.1 is followed directly by the first in the current file, which also
  // shows that events.1 is the newest of the older files.
  EXPECT_EQ(older.back()["seq"].get<int>() + 1, newest.front()["seq"].get<int>()) << "no line lost in rotation";
  // A file may run over the limit by part of a line; the 80 bytes leave room for that.
  EXPECT_LE(fs::file_size(dir / "analytics/events.1.jsonl"), 300u + 80u);
}

TEST(LocalAnalyticsWriter, StopWritesWhatWaitsAndEndsTheThread) {
  TempFolder dir;
  {
    LocalAnalytics a;
    LocalAnalytics::Limits limits;
    // Neither 1000 lines nor 100 seconds are reached, so only the destructor can write the lines:
    // "start" and five events make six.
    limits.flushLines = 1000;
    limits.flushSeconds = 100;
    a.Start("k", "c", dir.str(), limits);
    for (int i = 0; i < 5; ++i) a.Event("e");
  }  // the destructor stops the writer
  EXPECT_EQ(ReadLines(dir / "analytics/events.jsonl").size(), 6u);
}

class UmengAdapter : public ::testing::Test {
 protected:
  // The former settings are taken before new ones are applied; the shared pointer keeps them alive
  // until the destructor restores them.
  UmengAdapter() : saved(SDKData::Settings()) {
    ServicesSettings s = testing::TestSettings(dir.str());
    // Each line is due for writing as soon as it is recorded.
    s.localAnalytics.flushLines = 1;
    SDKData::Apply(s);
  }
  ~UmengAdapter() override { SDKData::Apply(*saved); }
  std::vector<nlohmann::json> Lines() { return ReadLines(dir / "analytics/events.jsonl"); }

  TempFolder dir;
  std::shared_ptr<const ServicesSettings> saved;
  Engine engine;
};

TEST_F(UmengAdapter, PagesKeepExactlyOneOpen) {
  auto* umeng = engine.CreateObject("UmengSDKManager")->AddComponent<UmengSDKManager>();
  umeng->Initial({"9"});
  LogCapture log;
  umeng->OpenPage("a");
  umeng->OpenPage("a");
  umeng->OpenPage("b");
  umeng->analytics().Flush();
  auto lines = Lines();
  // One line for the start, then begin a, end a and begin b. Opening "a" a second time adds
  // nothing.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["channel"], "Taptap");
  EXPECT_EQ(lines[1]["type"], "pageBegin");
  EXPECT_EQ(lines[1]["page"], "a");
  EXPECT_EQ(lines[2]["type"], "pageEnd");
  EXPECT_EQ(lines[2]["page"], "a");
  EXPECT_EQ(lines[3]["type"], "pageBegin");
  EXPECT_EQ(lines[3]["page"], "b");
  // No page was open before "a", so the name of the ended page is empty.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "结束：  开始:a"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "结束：a  开始:b"));
  EXPECT_EQ(umeng->curActivePage, "b");
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("abcdefabcdef"), std::string::npos);
}

TEST_F(UmengAdapter, QuitFlushesWhatWasRecorded) {
  ServicesSettings s = *SDKData::Settings();
  // With these limits nothing is due for writing during the test, so the lines can reach the file
  // only through Quit.
  s.localAnalytics.flushLines = 1000;
  s.localAnalytics.flushSeconds = 100;
  // Applied before Initial, so that the adapter starts with these limits.
  SDKData::Apply(s);
  auto* umeng = engine.CreateObject("UmengSDKManager")->AddComponent<UmengSDKManager>();
  umeng->Initial({});
  umeng->Payment(6.0, 60.0, 2);
  umeng->BonusCount(40, 1);
  engine.Quit();
  EXPECT_EQ(Types(Lines()), (std::vector<std::string>{"start", "pay", "bonus"}));
}

}  // namespace
}  // namespace pelvora
