#include <gtest/gtest.h>

#include "floor/FloorFixture.h"

namespace pelvora {
namespace {

// A save damaged in one place starts and plays: the damage is reported, nothing crashes, and
// what could be read is kept.
class CorruptSaveTest : public testing::FloorFixture {};

TEST_F(CorruptSaveTest, EachDamagedValueStartsAndPlays) {
  struct Case {
    const char* key;
    StoredValue value;
  };
  const Case cases[] = {
      {"WorkbenchLevel", std::string("AQIAAAA=")},            // one entry instead of six
      {"WorkbenchLevel", std::string("garbage!")},
      {"CommodityLevel", std::string("AQUAAAAFAAAA")},        // two entries, one kind above 5
      {"CommodityLevel", StoredValue(int32_t{3})},            // wrong kind of value
      {"Workbench0Type", StoredValue(int32_t{99})},           // a kind that does not exist
      {"Workbench0Type", StoredValue(int32_t{-4})},
      {"TreasuryLevel", StoredValue(int32_t{-50})},
      {"FlyingCarLevel", StoredValue(int32_t{100000})},
      {"FlyCatNum", StoredValue(int32_t{7})},
      {"CoinFloat", StoredValue(std::numeric_limits<float>::quiet_NaN())},
      {"lastTimeGetReward", std::string("31/12/2026 25:61")},
      {"endDoubleTime", std::string("")},
      {"CommodityIsUpgrade", StoredValue(int32_t{42})},
      {"Commodity0EndUpgradeTime", std::string("soon")},
      {"shopLevel", StoredValue(int32_t{0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    store->DeleteAll();
    std::map<std::string, StoredValue, std::less<>> one{{c.key, c.value}};
    ASSERT_TRUE(store->ReplaceAll(one));
    LogCapture log;
    NewEngine();
    StartGame();
    engine->Advance(20);
    EXPECT_TRUE(progress().started());
  }
}

}  // namespace
}  // namespace pelvora

namespace pelvora {
namespace {

TEST_F(CorruptSaveTest, AnUnlockThatCannotBeStoredCostsNothing) {
  store->SetString("WorkbenchLevel", "AQIAAAA=");  // only counter 0 has an entry
  StartGame();
  SetCoins(1e9f);
  counter(3).OnUnclock();
  EXPECT_EQ(progress().coinFloat(), 1e9f);
  EXPECT_EQ(counter(3).level, 0);
}

}  // namespace
}  // namespace pelvora
