#include "core/MyPlayerManager.h"

#include "core/EventManager.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "platform/ArrayPrefs.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

namespace K = StoreKeys;

void Raise(const char* name) { EventManager::TriggerEvent(name); }


// A stored moment that does not parse reads as `fallback` with an error, rather than failing the
// whole start: the player keeps everything else.
LocalDateTime ParseMoment(const std::string& text, std::string_view key, LocalDateTime fallback) {
  if (auto t = LocalDateTime::Parse(text)) return *t;
  Log::Error("The stored moment " + std::string(key) + " (\"" + text + "\") is not a date and time; using now.");
  return fallback;
}

}  // namespace

float MyPlayerManager::ShopExpAt(int level) const {
  if (costShopExp) return costShopExp(level);
  return NumberManager::Instance()->costShopExp(level);
}

void MyPlayerManager::LoadAchievement() {
  KeyValueStore& s = engine().store();
  A_allCoin = s.GetFloat(K::kAllCoin, 0);
  A_UnclockWork = s.GetInt(K::kUnclockWork, 1);
  A_UnclockIce = s.GetInt(K::kUnclockIce, 1);
  A_BossLevel = s.GetInt(K::kBossLevel, 1);
  A_WorkLevel = s.GetInt(K::kWorkLevel, 1);
  A_FlyCatLevel = s.GetInt(K::kFlyCatLevel, 1);
  A_GuestNum = s.GetInt(K::kGuestNum, 0);
  A_ClickDoor = s.GetInt(K::kClickDoor, 0);
  A_Accelerate = s.GetInt(K::kAccelerate, 0);
  A_WatchTime = s.GetInt(K::kWatchTime, 0);
}

void MyPlayerManager::Start() {
  KeyValueStore& s = engine().store();
  std::string error;
  if (auto kinds = IceCreamInfo::Load(error)) {
    iceCream = std::move(*kinds);
  } else {
    designerDataError = error;
    Log::Error(error);
  }
  if (auto list = AchievementInfo::Load(error)) {
    achievement = std::move(*list);
  } else {
    designerDataError = error;
    Log::Error(error);
  }
  LoadAchievement();

  CommodityLevel = ArrayPrefs::GetIntArray(s, K::kCommodityLevel, -1, 6);
  if (!CommodityLevel.empty() && CommodityLevel[0] < 0) {
    CommodityLevel[0] = 0;
    ArrayPrefs::SetIntArray(s, K::kCommodityLevel, CommodityLevel);
  }
  WorkbenchLevel = ArrayPrefs::GetIntArray(s, K::kWorkbenchLevel, 0, 6);
  if (!WorkbenchLevel.empty() && WorkbenchLevel[0] <= 0) {
    WorkbenchLevel[0] = 1;
    ArrayPrefs::SetIntArray(s, K::kWorkbenchLevel, WorkbenchLevel);
  }
  UnclockWorkbenchNum = 0;
  for (int lv : WorkbenchLevel) UnclockWorkbenchNum += lv >= 1;
  if (A_UnclockWork < UnclockWorkbenchNum) {
    A_UnclockWork = UnclockWorkbenchNum;
    s.SetInt(K::kUnclockWork, A_UnclockWork);
  }

  shopLevel = s.GetInt(K::kShopLevel, 1);
  shopExp = s.GetFloat(K::kShopExp, 0);
  shopMaxExp = ShopExpAt(shopLevel);

  avgCoin = s.GetFloat(K::kAvgCoin, 1);
  TreasuryLevel = s.GetInt(K::kTreasuryLevel, 1);
  FlyingCarLevel = s.GetInt(K::kFlyingCarLevel, 1);
  SecurityLevel = s.GetInt(K::kSecurityLevel, 1);
  FlyCatNum = s.GetInt(K::kFlyCatNum, 1);
  coinFloat = s.GetFloat(K::kCoinFloat, 100);

  LocalDateTime now = engine().Now();
  endDoubleTime = s.GetString(K::kEndDoubleTime, now.ToText());
  Gold = s.GetFloat(K::kGold, 1);
  lastTimeGetReward = s.GetString(K::kLastTimeGetReward, now.ToText());

  if (auto end = LocalDateTime::Parse(endDoubleTime)) {
    isDouble = !(now > *end);
  } else {
    Log::Error("The stored moment endDoubleTime (\"" + endDoubleTime + "\") is not a date and time; no double income.");
    isDouble = false;
  }
  // A fresh start has no stored end: "now" is not later than itself, which would start a
  // double income nobody bought; the moment of loading is the end, already reached.
  if (!s.HasKey(K::kEndDoubleTime)) isDouble = false;
  if (!LocalDateTime::Parse(lastTimeGetReward)) lastTimeGetReward = now.ToText();

  CommodityIsUpgrade = s.GetInt(K::kCommodityIsUpgrade, -1) >= 0;
  started_ = true;
}

void MyPlayerManager::Update() {
  if (devShortcuts && engine().input().GetKeyDown("B")) UpdateCoin(100000);
}

void MyPlayerManager::SaveLeaveTime() {
  lastTimeGetReward = engine().Now().ToText();
  engine().store().SetString(K::kLastTimeGetReward, lastTimeGetReward);
  engine().store().Flush();
}

void MyPlayerManager::OnApplicationPause(bool paused) {
  if (paused) SaveLeaveTime();
}

void MyPlayerManager::OnApplicationQuit() { SaveLeaveTime(); }

void MyPlayerManager::UpdateCoin(float addCoin) {
  KeyValueStore& s = engine().store();
  coinFloat += addCoin;
  if (addCoin > 0) {
    A_allCoin += addCoin;
    s.SetFloat(K::kAllCoin, A_allCoin);
    AchievementRefresh();
  }
  s.SetFloat(K::kCoinFloat, coinFloat);
  for (const char* e : {"SetCoinFloat", "UpdateCommodity", "SetWorkbench", "UpdateUICoin", "UpdateFlyingCatinfo",
                        "UpdateTreasuryinfo", "UpdateWorkbenchinfo", "SetFlyingCarLevel", "SetTreasuryLevel",
                        "SetSecurityLevel", "SetShopItemInfo"}) {
    Raise(e);
  }
}

void MyPlayerManager::UpdateGold(float addNum) {
  Gold += addNum;
  engine().store().SetFloat(K::kGold, Gold);
  Raise("UpdateUICoin");
  Raise("SetShopItemInfo");
}

void MyPlayerManager::UpdateExp(float add) {
  if (!(add > 0)) return;
  shopExp = std::min(shopMaxExp, shopExp + add);
  engine().store().SetFloat(K::kShopExp, shopExp);
  Raise("UpdateUILevel");
}

void MyPlayerManager::UpdateShop(int addLevel) {
  KeyValueStore& s = engine().store();
  shopLevel += addLevel;
  shopExp = 0;
  s.SetInt(K::kShopLevel, shopLevel);
  // The reset is stored with the level, so a restart cannot bring back spent experience.
  s.SetFloat(K::kShopExp, shopExp);
  shopMaxExp = ShopExpAt(shopLevel);
  Raise("UpdateUILevel");
}

void MyPlayerManager::UpdateFacilityLevel(int addLevel, int& level, std::string_view levelKey, int& best,
                                          std::string_view bestKey, const char* setEvent, const char* infoEvent) {
  KeyValueStore& s = engine().store();
  if (addLevel > 0) SourceBase::Play("Upgrade");
  level += addLevel;
  if (best < level) {
    best = level;
    s.SetInt(bestKey, best);
    AchievementRefresh();
  }
  s.SetInt(levelKey, level);
  Raise(setEvent);
  Raise(infoEvent);
}

void MyPlayerManager::UpdateTreasuryLevel(int addLevel) {
  UpdateFacilityLevel(addLevel, TreasuryLevel, K::kTreasuryLevel, A_BossLevel, K::kBossLevel, "SetTreasuryLevel",
                      "UpdateTreasuryinfo");
}

void MyPlayerManager::UpdateFlyingCarLevel(int addLevel) {
  UpdateFacilityLevel(addLevel, FlyingCarLevel, K::kFlyingCarLevel, A_FlyCatLevel, K::kFlyCatLevel,
                      "SetFlyingCarLevel", "UpdateFlyingCatinfo");
}

void MyPlayerManager::UpdateSecurityLevel(int addLevel) {
  if (addLevel > 0) SourceBase::Play("Upgrade");
  SecurityLevel += addLevel;
  engine().store().SetInt(K::kSecurityLevel, SecurityLevel);
  Raise("SetSecurityLevel");
  Raise("UpdateSecurityinfo");
}

bool MyPlayerManager::UpdateWorkbenchLevel(int id, int addLevel) {
  KeyValueStore& s = engine().store();
  std::vector<int> levels = ArrayPrefs::GetIntArray(s, K::kWorkbenchLevel, 0, 6);
  // A stored array too short for this counter is a damaged save: change nothing, so a caller
  // that pays afterwards can see the purchase failed.
  if (id < 0 || static_cast<size_t>(id) >= levels.size()) {
    Log::Error("UpdateWorkbenchLevel: no counter " + std::to_string(id) + " in the stored levels.");
    return false;
  }
  if (addLevel > 0) {
    A_WorkLevel += addLevel;
    s.SetInt(K::kWorkLevel, A_WorkLevel);
    SourceBase::Play("Upgrade");
  }
  WorkbenchLevel = std::move(levels);
  int& entry = WorkbenchLevel[static_cast<size_t>(id)];
  if (entry < 1 && addLevel > 0) ++UnclockWorkbenchNum;
  entry += addLevel;
  ArrayPrefs::SetIntArray(s, K::kWorkbenchLevel, WorkbenchLevel);
  if (entry < 2) {
    ++A_UnclockWork;
    s.SetInt(K::kUnclockWork, A_UnclockWork);
  } else {
    Raise("UpdateWorkbenchinfo");
  }
  Raise("SetWorkbench");
  Raise("SetTreasuryLevel");
  Raise("UpdateStarffInfo");
  return true;
}

bool MyPlayerManager::UpdateCommodityLevel(int id, int addLevel) {
  KeyValueStore& s = engine().store();
  std::vector<int> levels = ArrayPrefs::GetIntArray(s, K::kCommodityLevel, -1, 6);
  if (id < 0 || static_cast<size_t>(id) >= levels.size()) {
    Log::Error("UpdateCommodityLevel: no kind " + std::to_string(id) + " in the stored levels.");
    return false;
  }
  if (addLevel > 0) SourceBase::Play("Upgrade");
  CommodityLevel = std::move(levels);
  int& entry = CommodityLevel[static_cast<size_t>(id)];
  entry = std::min(entry + addLevel, 5);
  ArrayPrefs::SetIntArray(s, K::kCommodityLevel, CommodityLevel);
  if (entry < 1) {
    ++A_UnclockIce;
    s.SetInt(K::kUnclockIce, A_UnclockIce);
    AchievementRefresh();
  } else {
    Raise("ShowCommodity");
  }
  Raise("UpdateCommodity");
  Raise("SetTreasuryLevel");
  return true;
}

void MyPlayerManager::AddToCounter(int& counter, std::string_view key, int addNum) {
  counter += addNum;
  engine().store().SetInt(key, counter);
  AchievementRefresh();
}

void MyPlayerManager::UpdateGuestNum(int addNum) { AddToCounter(A_GuestNum, K::kGuestNum, addNum); }
void MyPlayerManager::UpdateClickDoor(int addNum) { AddToCounter(A_ClickDoor, K::kClickDoor, addNum); }
void MyPlayerManager::UpdateAccelerate(int addNum) { AddToCounter(A_Accelerate, K::kAccelerate, addNum); }
void MyPlayerManager::UpdateWatchTime(int addNum) { AddToCounter(A_WatchTime, K::kWatchTime, addNum); }

float MyPlayerManager::OfflineRewardGold() {
  // The moment of leaving is kept in whole seconds; measuring from a fractional now would pay
  // up to a second of income for no time away.
  LocalDateTime now = *LocalDateTime::Parse(engine().Now().ToText());
  LocalDateTime left = ParseMoment(lastTimeGetReward, K::kLastTimeGetReward, now);
  double seconds = now.SecondsSince(left);
  float divisor = offlineRewardDivisor ? offlineRewardDivisor() : NumberManager::Instance()->NumberData.offlineReward;
  return static_cast<float>(avgCoin * seconds / divisor);
}

void MyPlayerManager::StartDouble(double seconds) {
  isDouble = true;
  endDoubleTime = engine().Now().AddSeconds(seconds).ToText();
  engine().store().SetString(K::kEndDoubleTime, endDoubleTime);
}

}  // namespace pelvora
