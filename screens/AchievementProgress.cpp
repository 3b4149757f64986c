/*
 * Connects an achievement to its live counter and its stored tier, and pays the rewards. The tier
 * doubles as an index: it is the number of thresholds already claimed and the position of the next
 * one in Num and reward. Claim reads both values through Level and Counter, raises the stored tier
 * by one, pays, and then logs and reports the claim.
 */
#include "screens/AchievementProgress.h"

#include <string_view>

#include "core/Analytics.h"
#include "core/MyPlayerManager.h"
#include "core/StoreKeys.h"
#include "floor/MapManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

struct Watch {
  std::string_view name;
  float (*counter)(const MyPlayerManager&);
};

// The one mapping of achievement names to the progress counters.
constexpr Watch kWatches[] = {
    {"百万富翁", [](const MyPlayerManager& p) { return p.A_allCoin(); }},
    {"惬意小店", [](const MyPlayerManager& p) { return static_cast<float>(p.A_UnclockWork()); }},
    {"雪糕专家", [](const MyPlayerManager& p) { return static_cast<float>(p.A_UnclockIce()); }},
    {"超能经理", [](const MyPlayerManager& p) { return static_cast<float>(p.A_BossLevel()); }},
    {"升级柜台", [](const MyPlayerManager& p) { return static_cast<float>(p.A_WorkLevel()); }},
    {"疯狂小猫", [](const MyPlayerManager& p) { return static_cast<float>(p.A_FlyCatLevel()); }},
    {"优质服务", [](const MyPlayerManager& p) { return static_cast<float>(p.A_GuestNum()); }},
    {"开门迎客", [](const MyPlayerManager& p) { return static_cast<float>(p.A_ClickDoor()); }},
    {"快速服务", [](const MyPlayerManager& p) { return static_cast<float>(p.A_Accelerate()); }},
    {"视频达人", [](const MyPlayerManager& p) { return static_cast<float>(p.A_WatchTime()); }},
};

}  // namespace

std::optional<float> AchievementProgress::Counter(const Achievement& a) {
  for (const Watch& w : kWatches) {
    // The name has to match the table exactly. A renamed achievement has no counter, and Claim
    // then refuses it.
    if (w.name == a.Name) return w.counter(*MyPlayerManager::Instance());
  }
  return std::nullopt;
}

int AchievementProgress::Level(const Achievement& a) {
  Engine* e = Engine::Current();
  if (!e) return 0;
  int level = e->store().GetInt(StoreKeys::AchievementLevel(a.Name), 0);
  // A negative stored value becomes 0, so callers need to check only the upper bound before
  // indexing.
  return level < 0 ? 0 : level;
}

bool AchievementProgress::Claim(const Achievement& a) {
  int level = Level(a);
  // The tier needs both a threshold and a reward, so the shorter list sets the limit.
  if (level >= static_cast<int>(a.Num.size()) || level >= static_cast<int>(a.reward.size())) return false;
  auto value = Counter(a);
  if (!value || *value < a.Num[static_cast<size_t>(level)]) return false;
  float r = a.reward[static_cast<size_t>(level)];
  // The tier first: whatever the payout does next, this threshold is paid once.
  Engine::Current()->store().SetInt(StoreKeys::AchievementLevel(a.Name), level + 1);
  if (MapManager* map = MapManager::instance) {
    // A reward of 12 is sent as 5 pieces and one of 3.7 as 3, with the full amount passed
    // alongside. Without a map the gold is added directly.
    map->generateCoin(false, static_cast<float>(Pieces(r)), r);
  } else {
    MyPlayerManager::Instance()->UpdateGold(r);
  }
  Log::Info("Achievement " + a.Name + " tier " + std::to_string(level + 1) + " claimed.");
  Analytics::Current().AchievementClaimed(a.Name, level + 1, r);
  return true;
}

}  // namespace pelvora
