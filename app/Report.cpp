#include "app/Report.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/StoreKeys.h"
#include "floor/Boss.h"
#include "floor/FlyingCat.h"
#include "floor/MapManager.h"
#include "floor/Workbench.h"
#include "platform/ArrayPrefs.h"
#include "platform/Engine.h"
#include "screens/OfflineRewardPanel.h"
#include "screens/Tutorial.h"

namespace pelvora {
namespace {

namespace K = StoreKeys;

// The whole-number achievement counters, in the line's order: the line's field, the store key
// and the player's default for a key never written.
struct Counter {
  const char* field;
  std::string_view key;
  int fallback;
};
constexpr std::array<Counter, 9> kCounters = {{{"A_UnclockWork", K::kUnclockWork, 1},
                                               {"A_UnclockIce", K::kUnclockIce, 1},
                                               {"A_BossLevel", K::kBossLevel, 1},
                                               {"A_WorkLevel", K::kWorkLevel, 1},
                                               {"A_FlyCatLevel", K::kFlyCatLevel, 1},
                                               {"A_GuestNum", K::kGuestNum, 0},
                                               {"A_ClickDoor", K::kClickDoor, 0},
                                               {"A_Accelerate", K::kAccelerate, 0},
                                               {"A_WatchTime", K::kWatchTime, 0}}};

// The progress part of the line, from whichever side it is read; written in one place so that
// both sides give the same fields in the same order.
struct Progress {
  float coins = 0;
  float gold = 0;
  int shopLevel = 0;
  float shopExp = 0;
  std::optional<float> shopMaxExp;  // nothing when the balance tables cannot say
  float avgCoin = 0;
  int treasuryLevel = 0;
  int courierLevel = 0;
  int securityLevel = 0;
  int couriers = 0;
  std::vector<int> counterLevels;
  std::vector<int> kindLevels;
  bool isDouble = false;
  float allCoin = 0;
  std::array<int, kCounters.size()> counters{};  // as kCounters
};

Progress FromPlayer(const MyPlayerManager& p) {
  Progress r;
  r.coins = p.coinFloat();
  r.gold = p.Gold();
  r.shopLevel = p.shopLevel();
  r.shopExp = p.shopExp();
  r.shopMaxExp = p.shopMaxExp();
  r.avgCoin = p.avgCoin();
  r.treasuryLevel = p.TreasuryLevel();
  r.courierLevel = p.FlyingCarLevel();
  r.securityLevel = p.SecurityLevel();
  r.couriers = p.FlyCatNum();
  r.counterLevels = p.WorkbenchLevel();
  r.kindLevels = p.CommodityLevel();
  r.isDouble = p.isDouble();
  r.allCoin = p.A_allCoin();
  r.counters = {p.A_UnclockWork(), p.A_UnclockIce(), p.A_BossLevel(),  p.A_WorkLevel(), p.A_FlyCatLevel(),
                p.A_GuestNum(),    p.A_ClickDoor(),  p.A_Accelerate(), p.A_WatchTime()};
  return r;
}

// The experience the shop level needs, from the balance tables (read now if no game scene has).
std::optional<float> ShopExpAt(int level) {
  if (MyPlayerManager::costShopExp) return MyPlayerManager::costShopExp(level);
  NumberManager* balance = NumberManager::Instance();
  if (!balance || !balance->loaded()) return std::nullopt;
  return balance->costShopExp(level);
}

// What MyPlayerManager::Start would load from the store, without writing its fix-ups back.
Progress FromStore(const KeyValueStore& s, LocalDateTime now) {
  Progress r;
  r.kindLevels = ArrayPrefs::GetIntArray(s, K::kCommodityLevel, -1, 6);
  if (!r.kindLevels.empty() && r.kindLevels[0] < 0) r.kindLevels[0] = 0;
  r.counterLevels = ArrayPrefs::GetIntArray(s, K::kWorkbenchLevel, 0, 6);
  if (!r.counterLevels.empty() && r.counterLevels[0] <= 0) r.counterLevels[0] = 1;

  r.allCoin = s.GetFloat(K::kAllCoin, 0);
  for (size_t i = 0; i < kCounters.size(); ++i) r.counters[i] = s.GetInt(kCounters[i].key, kCounters[i].fallback);
  auto isOpen = [](int lv) { return lv >= 1; };
  int open = static_cast<int>(std::count_if(r.counterLevels.begin(), r.counterLevels.end(), isOpen));
  r.counters[0] = std::max(r.counters[0], open);  // A_UnclockWork counts at least the open counters

  r.shopLevel = s.GetInt(K::kShopLevel, 1);
  r.shopExp = s.GetFloat(K::kShopExp, 0);
  r.shopMaxExp = ShopExpAt(r.shopLevel);
  r.avgCoin = s.GetFloat(K::kAvgCoin, 1);
  r.treasuryLevel = s.GetInt(K::kTreasuryLevel, 1);
  r.courierLevel = s.GetInt(K::kFlyingCarLevel, 1);
  r.securityLevel = s.GetInt(K::kSecurityLevel, 1);
  r.couriers = s.GetInt(K::kFlyCatNum, 1);
  r.coins = s.GetFloat(K::kCoinFloat, 100);
  r.gold = s.GetFloat(K::kGold, 1);
  // A double income runs until its stored end; no stored end (or an unreadable one) is none.
  auto end = LocalDateTime::Parse(s.GetString(K::kEndDoubleTime));
  r.isDouble = s.HasKey(K::kEndDoubleTime) && end && !(now > *end);
  return r;
}

void Write(const Progress& p, nlohmann::ordered_json& j) {
  j["coins"] = p.coins;
  j["gold"] = p.gold;
  j["shopLevel"] = p.shopLevel;
  j["shopExp"] = p.shopExp;
  j["shopMaxExp"] = p.shopMaxExp ? nlohmann::ordered_json(*p.shopMaxExp) : nlohmann::ordered_json();
  j["avgCoin"] = p.avgCoin;
  j["treasuryLevel"] = p.treasuryLevel;
  j["courierLevel"] = p.courierLevel;
  j["securityLevel"] = p.securityLevel;
  j["couriers"] = p.couriers;
  j["counterLevels"] = p.counterLevels;
  j["kindLevels"] = p.kindLevels;
  j["isDouble"] = p.isDouble;
  nlohmann::ordered_json achievements;
  achievements["A_allCoin"] = p.allCoin;
  for (size_t i = 0; i < kCounters.size(); ++i) achievements[kCounters[i].field] = p.counters[i];
  j["achievements"] = achievements;
}

}  // namespace

std::string Report::ProgressLine(Engine& engine) {
  nlohmann::ordered_json j;
  MyPlayerManager* p = engine.FindObjectOfType<MyPlayerManager>();
  Write(p && p->started() ? FromPlayer(*p) : FromStore(engine.store(), engine.Now()), j);
  if (MapManager* map = MapManager::instance) {
    nlohmann::ordered_json floor;
    std::vector<float> piles, loads;
    for (Workbench* w : map->workBench) piles.push_back(w->currentCoin);
    for (auto& c : map->starff_FlyingCat) {
      if (FlyingCat* cat = c.Get()) loads.push_back(cat->currentMoney);
    }
    floor["counterPiles"] = piles;
    floor["managerLoad"] = map->starff_boss ? map->starff_boss->money : 0.0f;
    floor["treasury"] = map->starff_Treasury ? map->starff_Treasury->money : 0.0f;
    floor["courierLoads"] = loads;
    j["floor"] = floor;
  }
  j["gameSeconds"] = engine.time().time();
  j["storeWrites"] = engine.store().WriteCount();
  j["offlineRewardPaid"] = OfflineRewardPanel::paidThisRun;
  // The first-run guide: whether its second part has ended in this run, and the step it waits on.
  j["tutorialDone"] = Tutorial::done;
  j["tutorialStep"] = Tutorial::step;
  return j.dump();
}

}  // namespace pelvora
