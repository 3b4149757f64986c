/*
 * Checks the JSON progress line reported while the loading scene is up, first for a new player and
 * then for a save with real progress. The second test plays, reports and quits, then starts a new
 * engine and expects the same progress fields from storage alone. Field order matters as well as
 * values, hence the ordered JSON type.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Report.h"
#include "core/MyPlayerManager.h"
#include "support/GameFixture.h"

namespace pelvora {
namespace {

using nlohmann::ordered_json;

// Tools read the line by these names, in this order.
const std::vector<std::string> kProgressFields = {
    "coins",         "gold",         "shopLevel",     "shopExp",  "shopMaxExp",    "avgCoin",
    "treasuryLevel", "courierLevel", "securityLevel", "couriers", "counterLevels", "kindLevels",
    "isDouble",      "achievements"};

// An ordered_json iterates in insertion order, so this gives the order in the line; plain json
// would sort the names.
std::vector<std::string> Keys(const ordered_json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The progress part only: the floor, the time played, the writes, the offline payouts and the guide belong
// to the run.
ordered_json ProgressPart(ordered_json j) {
  // Erasing an absent name does nothing, which lets one list serve both lines: the loading line
  // has no "floor".
  for (const char* k : {"floor", "gameSeconds", "storeWrites", "offlineRewardPaid", "tutorialDone", "tutorialStep"}) {
    j.erase(k);
  }
  return j;
}

class ReportTest : public testing::GameFixture {
 protected:
  // A run that ends while the loading scene is still up. Reporting reads the store only.
  ordered_json ReportDuringLoading() {
    NewEngine();
    EXPECT_TRUE(engine->LoadScene("Loading"));
    // One frame is short enough to leave the loading scene active, which the scene name below
    // confirms.
    engine->Step(1.0 / 60);
    engine->Quit();
    EXPECT_EQ(engine->activeScene()->name(), "Loading");
    // The counts taken around the report show that making it writes nothing to the store.
    uint64_t writes = store->WriteCount();
    std::string line = Report::ProgressLine(*engine);
    EXPECT_EQ(store->WriteCount(), writes);
    return ordered_json::parse(line);
  }
};

TEST_F(ReportTest, AFirstStartStillLoadingReportsTheStartingProgress) {
  ordered_json line = ReportDuringLoading();
  std::vector<std::string> expected = kProgressFields;
  expected.insert(expected.end(), {"gameSeconds", "storeWrites", "offlineRewardPaid", "tutorialDone", "tutorialStep"});
  EXPECT_EQ(Keys(line), expected) << line.dump();
  EXPECT_EQ(line["coins"], 100.0);
  EXPECT_EQ(line["gold"], 1.0);
  EXPECT_EQ(line["shopLevel"], 1);
  EXPECT_GT(line["shopMaxExp"].get<double>(), 0);
  EXPECT_EQ(line["counterLevels"], ordered_json({1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(line["kindLevels"], ordered_json({0, -1, -1, -1, -1, -1}));
  EXPECT_EQ(line["isDouble"], false);
  EXPECT_EQ(line["achievements"]["A_UnclockWork"], 1);
}

TEST_F(ReportTest, WhileLoadingTheStoredProgressReadsAsThePlayedGameReportedIt) {
  StartGame();
  MyPlayerManager& p = progress();
  p.UpdateCoin(5000);
  p.UpdateGold(4);
  p.UpdateExp(30);
  p.UpdateShop(1);
  p.UpdateTreasuryLevel(2);
  p.UpdateFlyingCarLevel(1);
  p.UpdateSecurityLevel(3);
  // Asserted because a refused upgrade would leave less progress to compare.
  ASSERT_TRUE(p.UpdateWorkbenchLevel(1, 1));
  ASSERT_TRUE(p.UpdateCommodityLevel(1, 1));
  p.UpdateClickDoor(2);
  p.StartDouble();
  engine->Advance(20);
  engine->Quit();
  ordered_json played = ordered_json::parse(Report::ProgressLine(*engine));
  // An error line would make the comparison below meaningless, so the test stops here.
  ASSERT_FALSE(played.contains("error")) << played.dump();

  ordered_json loading = ReportDuringLoading();
  // Comparing the dumped text covers field order and number formatting along with the values.
  EXPECT_EQ(ProgressPart(loading).dump(), ProgressPart(played).dump());
  EXPECT_EQ(Keys(ProgressPart(loading)), kProgressFields);
  // Not the defaults: the comparison above saw real progress.
  EXPECT_GT(loading["coins"].get<double>(), 100);
  EXPECT_EQ(loading["isDouble"], true);
  // Counter 1 is at 0 on a first start, so a 1 here comes from the upgrade made in play.
  EXPECT_EQ(loading["counterLevels"][1], 1);
}

}  // namespace
}  // namespace pelvora
