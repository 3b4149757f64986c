/*
 * Keeps the player's progress, such as coins, levels and achievement counters, in memory and in
 * the key-value store. Start reads and repairs the stored values; after that a typical update
 * changes a field, stores it and then raises the events that refresh the views, since listeners
 * run inside the raise and should find the new state. Purchase joins a caller's grant and its
 * charge in one transaction. The moment of leaving, written on pause and quit, is what the offline
 * reward is measured from.
 */
#include "core/MyPlayerManager.h"

#include <cmath>

#include "core/EventManager.h"
#include "core/IceCreamType.h"
#include "core/Events.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "core/StoredValueRules.h"
#include "platform/ArrayPrefs.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

namespace K = StoreKeys;

// Events raised through this helper carry no record, so their listeners receive null.
void Raise(EventName name) { EventManager::TriggerEvent(name); }


// A stored moment that does not parse reads as `fallback` with an error, rather than failing the
// whole start: the player keeps everything else.
LocalDateTime ParseMoment(const std::string& text, std::string_view key, LocalDateTime fallback) {
  if (auto t = LocalDateTime::Parse(text)) return *t;
  Log::Error("The stored moment " + std::string(key) + " (\"" + text + "\") is not a date and time; using now.");
  return fallback;
}

}  // namespace

// An override set in costShopExp takes precedence over the balance data.
float MyPlayerManager::ShopExpAt(int level) const {
  if (costShopExp) return costShopExp(level);
  return NumberManager::Instance()->costShopExp(level);
}

void MyPlayerManager::LoadAchievement() {
  KeyValueStore& s = engine().store();
  // Counts near the integer limit would overflow at the next increment: clamped on reading.
  const StoredValueRules& rules = StoredValueRules::Game();
  // The defaults are 1 for what a new player starts with, such as the first counter and kind, and
  // 0 for plain tallies.
  A_allCoin_ = s.GetFloat(K::kAllCoin, 0);
  A_UnclockWork_ = rules.ReadInt(s, K::kUnclockWork, 1);
  A_UnclockIce_ = rules.ReadInt(s, K::kUnclockIce, 1);
  A_BossLevel_ = rules.ReadInt(s, K::kBossLevel, 1);
  A_WorkLevel_ = rules.ReadInt(s, K::kWorkLevel, 1);
  A_FlyCatLevel_ = rules.ReadInt(s, K::kFlyCatLevel, 1);
  A_GuestNum_ = rules.ReadInt(s, K::kGuestNum, 0);
  A_ClickDoor_ = rules.ReadInt(s, K::kClickDoor, 0);
  A_Accelerate_ = rules.ReadInt(s, K::kAccelerate, 0);
  A_WatchTime_ = rules.ReadInt(s, K::kWatchTime, 0);
}

void MyPlayerManager::Start() {
  KeyValueStore& s = engine().store();
  std::string error;
  if (auto kinds = IceCreamInfo::Load(error)) {
    iceCream_ = std::move(*kinds);
  } else {
    // A failed list does not stop the start: the member stays as it was, and the message is kept
    // besides being logged. If both lists fail, the second message replaces the first.
    designerDataError_ = error;
    Log::Error(error);
  }
  if (auto list = AchievementInfo::Load(error)) {
    achievement_ = std::move(*list);
  } else {
    designerDataError_ = error;
    Log::Error(error);
  }
  // Has to run before the counter repair below, which compares A_UnclockWork_ with the counters
  // found.
  LoadAchievement();

  // Every level is clamped into its range (logged) and the fix stored, so a damaged save plays
  // instead of indexing past the balance lists on every start.
  const StoredValueRules& rules = StoredValueRules::Game();
  // For kinds, -1 means locked and 0 means unlocked without upgrades. Kind 0 is raised to 0 if it
  // is locked, so the player has a kind to sell.
  CommodityLevel_ = ArrayPrefs::GetIntArray(s, K::kCommodityLevel, -1, 6);
  bool fixed = rules.ClampArray(K::kCommodityLevel, CommodityLevel_);
  if (!CommodityLevel_.empty() && CommodityLevel_[0] < 0) {
    CommodityLevel_[0] = 0;
    fixed = true;
  }
  if (fixed) ArrayPrefs::SetIntArray(s, K::kCommodityLevel, CommodityLevel_);
  WorkbenchLevel_ = ArrayPrefs::GetIntArray(s, K::kWorkbenchLevel, 0, 6);
  fixed = rules.ClampArray(K::kWorkbenchLevel, WorkbenchLevel_);
  // For counters, 0 means not bought, and the first one is always at least level 1.
  if (!WorkbenchLevel_.empty() && WorkbenchLevel_[0] <= 0) {
    WorkbenchLevel_[0] = 1;
    fixed = true;
  }
  if (fixed) ArrayPrefs::SetIntArray(s, K::kWorkbenchLevel, WorkbenchLevel_);
  UnclockWorkbenchNum_ = 0;
  // Adds one for each bought counter: levels 3, 1, 0, 0, 0, 0 give 2.
  for (int lv : WorkbenchLevel_) UnclockWorkbenchNum_ += lv >= 1;
  // The achievement figure is only ever raised here, to catch up with the counters actually owned.
  if (A_UnclockWork_ < UnclockWorkbenchNum_) {
    A_UnclockWork_ = UnclockWorkbenchNum_;
    s.SetInt(K::kUnclockWork, A_UnclockWork_);
  }

  shopLevel_ = rules.ReadInt(s, K::kShopLevel, 1);
  shopExp_ = s.GetFloat(K::kShopExp, 0);
  // The experience limit is not stored but derived, so it has to follow the level read above.
  shopMaxExp_ = ShopExpAt(shopLevel_);

  avgCoin_ = s.GetFloat(K::kAvgCoin, 1);
  TreasuryLevel_ = rules.ReadInt(s, K::kTreasuryLevel, 1);
  FlyingCarLevel_ = rules.ReadInt(s, K::kFlyingCarLevel, 1);
  SecurityLevel_ = rules.ReadInt(s, K::kSecurityLevel, 1);
  FlyCatNum_ = rules.ReadInt(s, K::kFlyCatNum, 1);
  coinFloat_ = s.GetFloat(K::kCoinFloat, 100);

  LocalDateTime now = engine().Now();
  endDoubleTime_ = s.GetString(K::kEndDoubleTime, now.ToText());
  Gold_ = s.GetFloat(K::kGold, 1);
  lastTimeGetReward_ = s.GetString(K::kLastTimeGetReward, now.ToText());

  if (auto end = LocalDateTime::Parse(endDoubleTime_)) {
    // The end moment itself still counts as doubled; only a later now ends it.
    isDouble_ = !(now > *end);
  } else {
    Log::Error("The stored moment endDoubleTime (\"" + endDoubleTime_ + "\") is not a date and time; no double income.");
    isDouble_ = false;
  }
  // A fresh start has no stored end: "now" is not later than itself, which would start a
  // double income nobody bought; the moment of loading is the end, already reached.
  if (!s.HasKey(K::kEndDoubleTime)) isDouble_ = false;
  if (!LocalDateTime::Parse(lastTimeGetReward_)) {
    Log::Error("The stored moment lastTimeGetReward (\"" + lastTimeGetReward_ +
               "\") is not a date and time; using now, no time away.");
    lastTimeGetReward_ = now.ToText();
  }

  // A running upgrade names a kind; any other number means none runs (clamping would start an
  // upgrade of the last kind nobody bought).
  int upgrading = s.GetInt(K::kCommodityIsUpgrade, -1);
  if (upgrading < -1 || upgrading >= kIceCreamKindCount) {
    Log::Error("The stored CommodityIsUpgrade (" + std::to_string(upgrading) + ") is out of range -1.." +
               std::to_string(kIceCreamKindCount - 1) + "; no kind upgrade runs.");
    upgrading = -1;
    s.SetInt(K::kCommodityIsUpgrade, upgrading);
  }
  // The flag mirrors the store: a kind number of 0 or more means an upgrade is running.
  CommodityIsUpgrade_ = upgrading >= 0;
  started_ = true;
}

void MyPlayerManager::Update() {
  if (devShortcuts && engine().input().GetKeyDown("B")) UpdateCoin(100000);
}

void MyPlayerManager::SaveLeaveTime() {
  lastTimeGetReward_ = engine().Now().ToText();
  engine().store().SetString(K::kLastTimeGetReward, lastTimeGetReward_);
  // Flushed at once, since the system may end a paused app without another call.
  engine().store().Flush();
}

void MyPlayerManager::OnApplicationPause(bool paused) {
  if (paused) SaveLeaveTime();
}

void MyPlayerManager::OnApplicationQuit() { SaveLeaveTime(); }

// Takes gains and costs alike, but only gains enter the lifetime total: -50 lowers the balance and
// leaves A_allCoin_ alone.
void MyPlayerManager::UpdateCoin(float addCoin) {
  KeyValueStore& s = engine().store();
  {
    // The balance and the total gained are one commit.
    KeyValueStore::Transaction change(s);
    coinFloat_ += addCoin;
    if (addCoin > 0) {
      A_allCoin_ += addCoin;
      s.SetFloat(K::kAllCoin, A_allCoin_);
    }
    s.SetFloat(K::kCoinFloat, coinFloat_);
  }
  // The transaction's scope has closed by now, so the refreshes below come after both values are
  // written.
  if (addCoin > 0) AchievementRefresh();
  for (EventName e : {Events::kSetCoinFloat, Events::kUpdateCommodity, Events::kSetWorkbench, Events::kUpdateUICoin,
                      Events::kUpdateFlyingCatinfo, Events::kUpdateTreasuryinfo, Events::kUpdateWorkbenchinfo,
                      Events::kSetFlyingCarLevel, Events::kSetTreasuryLevel, Events::kSetSecurityLevel,
                      Events::kSetShopItemInfo}) {
    // A new balance changes what the player can afford, so the views that show prices or upgrade
    // hints are refreshed with the coin display.
    Raise(e);
  }
}

// A negative amount spends. The balance is not compared here, so a caller that spends has to check
// it first.
void MyPlayerManager::UpdateGold(float addNum) {
  Gold_ += addNum;
  engine().store().SetFloat(K::kGold, Gold_);
  Raise(Events::kUpdateUICoin);
  Raise(Events::kSetShopItemInfo);
}

void MyPlayerManager::UpdateExp(float add) {
  // Written as a negation so that NaN is turned away along with zero and negative amounts.
  if (!(add > 0)) return;
  // Experience stops at the limit instead of raising the level: with 90 of 100, a gain of 25 gives
  // 100. The level moves only in UpdateShop.
  shopExp_ = std::min(shopMaxExp_, shopExp_ + add);
  engine().store().SetFloat(K::kShopExp, shopExp_);
  Raise(Events::kUpdateUILevel);
}

void MyPlayerManager::UpdateShop(int addLevel) {
  KeyValueStore& s = engine().store();
  shopLevel_ += addLevel;
  shopExp_ = 0;
  s.SetInt(K::kShopLevel, shopLevel_);
  // The reset is stored with the level, so a restart cannot bring back spent experience.
  s.SetFloat(K::kShopExp, shopExp_);
  // Computed after the level has changed, so the limit belongs to the new level.
  shopMaxExp_ = ShopExpAt(shopLevel_);
  Raise(Events::kUpdateUILevel);
}

// Shared by the treasury and the flying car: `level` and `best` refer to the caller's members, so
// both are changed in place. `best` is the highest level reached, kept for achievements, and never
// falls: at level 4 with best 4, one upgrade makes both 5.
void MyPlayerManager::UpdateFacilityLevel(int addLevel, int& level, std::string_view levelKey, int& best,
                                          std::string_view bestKey, EventName setEvent, EventName infoEvent) {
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
  UpdateFacilityLevel(addLevel, TreasuryLevel_, K::kTreasuryLevel, A_BossLevel_, K::kBossLevel,
                      Events::kSetTreasuryLevel, Events::kUpdateTreasuryinfo);
}

void MyPlayerManager::UpdateFlyingCarLevel(int addLevel) {
  UpdateFacilityLevel(addLevel, FlyingCarLevel_, K::kFlyingCarLevel, A_FlyCatLevel_, K::kFlyCatLevel,
                      Events::kSetFlyingCarLevel, Events::kUpdateFlyingCatinfo);
}

// Unlike the other two facilities, security has no highest level to keep, so it does not use
// UpdateFacilityLevel.
void MyPlayerManager::UpdateSecurityLevel(int addLevel) {
  if (addLevel > 0) SourceBase::Play("Upgrade");
  SecurityLevel_ += addLevel;
  engine().store().SetInt(K::kSecurityLevel, SecurityLevel_);
  Raise(Events::kSetSecurityLevel);
  Raise(Events::kUpdateSecurityinfo);
}

bool MyPlayerManager::UpdateWorkbenchLevel(int id, int addLevel) {
  KeyValueStore& s = engine().store();
  // Works on a copy read from the store, which replaces the member only once the id has proved
  // valid.
  std::vector<int> levels = ArrayPrefs::GetIntArray(s, K::kWorkbenchLevel, 0, 6);
  // A stored array too short for this counter is a damaged save: change nothing, so a caller
  // that pays afterwards can see the purchase failed.
  if (id < 0 || static_cast<size_t>(id) >= levels.size()) {
    Log::Error("UpdateWorkbenchLevel: no counter " + std::to_string(id) + " in the stored levels.");
    return false;
  }
  if (addLevel > 0) {
    A_WorkLevel_ += addLevel;
    s.SetInt(K::kWorkLevel, A_WorkLevel_);
    SourceBase::Play("Upgrade");
  }
  WorkbenchLevel_ = std::move(levels);
  int& entry = WorkbenchLevel_[static_cast<size_t>(id)];
  // Tested before the level is added, so only the step from not bought to bought counts as a new
  // counter.
  if (entry < 1 && addLevel > 0) ++UnclockWorkbenchNum_;
  entry += addLevel;
  ArrayPrefs::SetIntArray(s, K::kWorkbenchLevel, WorkbenchLevel_);
  // The new level tells the cases apart: 0 + 1 = 1 is a purchase and adds to the unlock figure,
  // while 1 + 1 = 2 is an upgrade and refreshes the counter panel.
  if (entry < 2) {
    ++A_UnclockWork_;
    s.SetInt(K::kUnclockWork, A_UnclockWork_);
  } else {
    Raise(Events::kUpdateWorkbenchinfo);
  }
  Raise(Events::kSetWorkbench);
  Raise(Events::kSetTreasuryLevel);
  Raise(Events::kUpdateStarffInfo);
  return true;
}

// Buying a kind and upgrading it take the same path: -1 + 1 = 0 unlocks it, and higher results are
// upgrades. False means the id has no stored level and nothing was changed.
bool MyPlayerManager::UpdateCommodityLevel(int id, int addLevel) {
  KeyValueStore& s = engine().store();
  std::vector<int> levels = ArrayPrefs::GetIntArray(s, K::kCommodityLevel, -1, 6);
  if (id < 0 || static_cast<size_t>(id) >= levels.size()) {
    Log::Error("UpdateCommodityLevel: no kind " + std::to_string(id) + " in the stored levels.");
    return false;
  }
  if (addLevel > 0) SourceBase::Play("Upgrade");
  CommodityLevel_ = std::move(levels);
  int& entry = CommodityLevel_[static_cast<size_t>(id)];
  // Level 5 is the top, so a further upgrade leaves it at 5.
  entry = std::min(entry + addLevel, 5);
  ArrayPrefs::SetIntArray(s, K::kCommodityLevel, CommodityLevel_);
  if (entry < 1) {
    ++A_UnclockIce_;
    s.SetInt(K::kUnclockIce, A_UnclockIce_);
    AchievementRefresh();
  } else {
    Raise(Events::kShowCommodity);
  }
  Raise(Events::kUpdateCommodity);
  Raise(Events::kSetTreasuryLevel);
  return true;
}

// `counter` refers to the caller's member; the key passed with it must be the one LoadAchievement
// reads that member from.
void MyPlayerManager::AddToCounter(int& counter, std::string_view key, int addNum) {
  counter += addNum;
  engine().store().SetInt(key, counter);
  AchievementRefresh();
}

void MyPlayerManager::UpdateGuestNum(int addNum) { AddToCounter(A_GuestNum_, K::kGuestNum, addNum); }
void MyPlayerManager::UpdateClickDoor(int addNum) { AddToCounter(A_ClickDoor_, K::kClickDoor, addNum); }
void MyPlayerManager::UpdateAccelerate(int addNum) { AddToCounter(A_Accelerate_, K::kAccelerate, addNum); }
void MyPlayerManager::UpdateWatchTime(int addNum) { AddToCounter(A_WatchTime_, K::kWatchTime, addNum); }

// Only measures: the stored moment is not moved, so repeated calls keep counting from the same
// departure.
double MyPlayerManager::SecondsAway() {
  // The moment of leaving is kept in whole seconds; measuring from a fractional now would pay
  // up to a second of income for no time away.
  LocalDateTime now = *LocalDateTime::Parse(engine().Now().ToText());
  LocalDateTime left = ParseMoment(lastTimeGetReward_, K::kLastTimeGetReward, now);
  double seconds = now.SecondsSince(left);
  // A negative result means the device clock was set back since the player left; it counts as no
  // time away. The warning is written once per stored moment, however often this is asked.
  if (seconds >= 0) return seconds;
  if (futureLeaveLogged_ != lastTimeGetReward_) {
    futureLeaveLogged_ = lastTimeGetReward_;
    Log::Warning("The stored moment of leaving (" + lastTimeGetReward_ + ") is later than now (" + now.ToText() +
                 "); counting no time away.");
  }
  return 0;
}

float MyPlayerManager::OfflineRewardGold() {
  double seconds = SecondsAway();
  float divisor = offlineRewardDivisor ? offlineRewardDivisor() : NumberManager::Instance()->NumberData.offlineReward;
  // Income per second times seconds away, scaled down by the divisor: 2 coins a second over 600
  // seconds with a divisor of 10 gives 120.
  return static_cast<float>(avgCoin_ * seconds / divisor);
}

// `give` hands over the goods and returns false if it could not, in which case nothing is charged.
// A price equal to the balance is accepted; NaN, infinite and negative prices are refused before
// `give` runs.
bool MyPlayerManager::Purchase(float price, const std::function<bool()>& give) {
  if (!std::isfinite(price) || price < 0 || price > coinFloat_) return false;
  // Checked first, charged only for what was given, and both in one commit.
  KeyValueStore::Transaction purchase(engine().store());
  if (!give()) return false;
  UpdateCoin(-price);
  return true;
}

void MyPlayerManager::UpdateFlyCatNum(int addNum) {
  FlyCatNum_ += addNum;
  engine().store().SetInt(K::kFlyCatNum, FlyCatNum_);
}

void MyPlayerManager::UpdateAvgCoin(float perSecond) {
  // Keeping the last good income matters because the offline reward multiplies by it, and NaN
  // would spread into the reward.
  if (!std::isfinite(perSecond)) {
    Log::Error("UpdateAvgCoin: the income per second is not a number; kept " + std::to_string(avgCoin_) + ".");
    return;
  }
  if (perSecond == avgCoin_) return;
  // Income of zero or less is stored as 1, so time away still earns something.
  avgCoin_ = perSecond <= 0 ? 1 : perSecond;
  engine().store().SetFloat(K::kAvgCoin, avgCoin_);
  Raise(Events::kUpdateUICoin);
}

// Nothing in this class ends the bonus on a timer, so the flag is current only after this call. An
// end that does not parse also ends the bonus.
void MyPlayerManager::RefreshDouble() {
  if (!isDouble_) return;
  auto end = LocalDateTime::Parse(endDoubleTime_);
  if (end && !(engine().Now() > *end)) return;
  isDouble_ = false;
  Log::Info("The double income has ended.");
}

bool MyPlayerManager::StartKindUpgrade(int id, const LocalDateTime& end) {
  KeyValueStore& s = engine().store();
  // The store, not the flag, decides whether an upgrade is running, and only one kind can upgrade
  // at a time.
  int running = s.GetInt(K::kCommodityIsUpgrade, -1);
  if (running >= 0) {
    Log::Error("StartKindUpgrade: kind " + std::to_string(running) + " is upgrading already.");
    return false;
  }
  // Level -1 means locked, so a kind has to be unlocked before it can be upgraded.
  if (id < 0 || static_cast<size_t>(id) >= CommodityLevel_.size() || CommodityLevel_[static_cast<size_t>(id)] < 0) {
    Log::Error("StartKindUpgrade: kind " + std::to_string(id) + " is not unlocked.");
    return false;
  }
  // The end first: a kill between the two writes leaves no upgrade running without an end.
  s.SetString(K::CommodityEndUpgradeTime(id), end.ToText());
  s.SetInt(K::kCommodityIsUpgrade, id);
  CommodityIsUpgrade_ = true;
  Raise(Events::kUpdateUpgradeInfo);
  return true;
}

bool MyPlayerManager::FinishKindUpgrade(int id) {
  KeyValueStore& s = engine().store();
  // Makes finishing happen once: after the first call the store holds -1, so a second call for the
  // same kind returns false and adds no level.
  if (s.GetInt(K::kCommodityIsUpgrade, -1) != id) return false;
  // Cleared before the level is raised, so listeners of the events from UpdateCommodityLevel
  // already see that no upgrade is running.
  CommodityIsUpgrade_ = false;
  s.SetInt(K::kCommodityIsUpgrade, -1);
  UpdateCommodityLevel(id, 1);
  Log::Info("The upgrade of kind " + std::to_string(id) + " is complete.");
  Raise(Events::kUpdateUpgradeInfo);
  return true;
}

void MyPlayerManager::StartDouble(double seconds) {
  isDouble_ = true;
  // Counted from now and written over the old end, so time left from an earlier bonus is not
  // added.
  endDoubleTime_ = engine().Now().AddSeconds(seconds).ToText();
  engine().store().SetString(K::kEndDoubleTime, endDoubleTime_);
}

}  // namespace pelvora
