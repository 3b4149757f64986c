#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "floor/FloorFixture.h"
#include "render/LogSearch.h"

namespace pelvora {
namespace {

using Entries = std::map<std::string, StoredValue, std::less<>>;

std::string Describe(const StoredValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&v)) return std::to_string(*f) + "f";
  return "\"" + std::get<std::string>(v) + "\"";
}

// A save damaged in one place starts and plays: the damage is reported, nothing crashes, and
// what could be read is kept.
class CorruptSaveTest : public testing::FloorFixture {
 protected:
  // The store of a shop some way in, left by quitting: three counters, a second kind, raised
  // facilities, coins and gold.
  Entries HealthySave() {
    StartGame();
    Open(1);
    Open(2);
    progress().UpdateCommodityLevel(1, 2);
    progress().UpdateTreasuryLevel(3);
    progress().UpdateFlyingCarLevel(2);
    progress().UpdateSecurityLevel(4);
    progress().UpdateShop(1);
    progress().UpdateGold(40);
    SetCoins(12345);
    engine->Advance(3);
    engine->Quit();
    return store->Entries();
  }

  // The entries of `before` that the store no longer holds as they were, but for `except`.
  std::vector<std::string> Changed(const Entries& before, const std::set<std::string>& except) {
    std::vector<std::string> out;
    for (const auto& [key, value] : before) {
      if (except.count(key)) continue;
      auto it = store->Entries().find(key);
      if (it == store->Entries().end()) out.push_back(key + " (gone)");
      else if (!(it->second == value)) out.push_back(key + ": " + Describe(value) + " -> " + Describe(it->second));
    }
    return out;
  }
};

TEST_F(CorruptSaveTest, EachDamagedValueIsReportedAndTheRestIsKept) {
  const Entries healthy = HealthySave();
  // A start from an undamaged save rewrites nothing, so every difference below is the damage's.
  ASSERT_TRUE(store->ReplaceAll(healthy));
  NewEngine();
  StartGame();
  ASSERT_EQ(Changed(healthy, {}), std::vector<std::string>{});

  // The shop's income per second is worked out again from the counters and kinds at each start;
  // a kind's unlock flag mirrors its stored level.
  const std::set<std::string> fromLevels{"avgCoin"};
  const std::set<std::string> fromKinds{"avgCoin", "0CommodityIsUnclock", "1CommodityIsUnclock"};
  struct Case {
    const char* key;
    StoredValue value;
    // Part of the error line that names it; nothing: the value is taken as it is, without a word.
    const char* report;
    std::set<std::string> derived;
  };
  const Case cases[] = {
      {"WorkbenchLevel", std::string("AQIAAAA="), nullptr, fromLevels},  // one entry instead of six
      {"WorkbenchLevel", std::string("garbage!"), "Corrupt preference file for WorkbenchLevel", fromLevels},
      {"CommodityLevel", std::string("AQUAAAAFAAAA"), nullptr, fromKinds},  // two entries, one above 5
      {"CommodityLevel", StoredValue(int32_t{3}), "Corrupt preference file for CommodityLevel", fromKinds},
      {"Workbench0Type", StoredValue(int32_t{99}), nullptr, fromLevels},  // a kind that does not exist
      {"Workbench0Type", StoredValue(int32_t{-4}), nullptr, fromLevels},
      {"TreasuryLevel", StoredValue(int32_t{-50}), "The stored TreasuryLevel (-50) is out of range", {}},
      {"FlyingCarLevel", StoredValue(int32_t{100000}), "The stored FlyingCarLevel (100000) is out of range", {}},
      {"FlyCatNum", StoredValue(int32_t{7}), nullptr, {}},  // more than the two couriers the floor sends
      {"CoinFloat", StoredValue(std::numeric_limits<float>::quiet_NaN()), nullptr, {}},
      {"lastTimeGetReward", std::string("31/12/2026 25:61"), "The stored moment lastTimeGetReward", {}},
      {"endDoubleTime", std::string(""), "The stored moment endDoubleTime (\"\") is not a date and time", {}},
      {"CommodityIsUpgrade", StoredValue(int32_t{42}), "The stored CommodityIsUpgrade (42) is out of range", {}},
      {"Commodity0EndUpgradeTime", std::string("soon"), nullptr, {}},
      {"shopLevel", StoredValue(int32_t{0}), "The stored shopLevel (0) is out of range", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + Describe(c.value));
    Entries damaged = healthy;
    damaged[c.key] = c.value;
    ASSERT_TRUE(store->ReplaceAll(damaged));
    LogCapture log;
    NewEngine();
    StartGame();
    ASSERT_TRUE(progress().started());
    if (c.report) {
      EXPECT_TRUE(test::Mentions(log, LogLevel::Error, c.report)) << "the damage is reported";
    }
    std::set<std::string> except = c.derived;
    except.insert(c.key);
    EXPECT_EQ(Changed(healthy, except), std::vector<std::string>{}) << "what could be read is kept";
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
