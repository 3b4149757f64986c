#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AchievementInfo.h"
#include "core/EventName.h"
#include "core/IceCreamInfo.h"
#include "core/Singleton.h"
#include "platform/LocalDateTime.h"

namespace pelvora {

// Everything the player owns or has reached. Every change goes through an update operation,
// which writes the value to the store at once and raises the refresh events.
class MyPlayerManager : public Singleton<MyPlayerManager> {
 public:
  // Read-only: every change goes through one of the operations below.
  const IceCreamInfo& iceCream() const { return iceCream_; }
  const AchievementInfo& achievement() const { return achievement_; }
  const std::vector<int>& CommodityLevel() const { return CommodityLevel_; }  // per kind: -1 locked, 0 unlocked, up to 5
  const std::vector<int>& WorkbenchLevel() const { return WorkbenchLevel_; }  // per counter: 0 locked, 1 and more open
  int TreasuryLevel() const { return TreasuryLevel_; }
  int FlyingCarLevel() const { return FlyingCarLevel_; }
  int SecurityLevel() const { return SecurityLevel_; }
  int FlyCatNum() const { return FlyCatNum_; }
  float coinFloat() const { return coinFloat_; }
  float Gold() const { return Gold_; }
  float avgCoin() const { return avgCoin_; }
  int shopLevel() const { return shopLevel_; }
  float shopExp() const { return shopExp_; }
  float shopMaxExp() const { return shopMaxExp_; }
  bool CommodityIsUpgrade() const { return CommodityIsUpgrade_; }
  bool isDouble() const { return isDouble_; }
  const std::string& endDoubleTime() const { return endDoubleTime_; }
  int UnclockWorkbenchNum() const { return UnclockWorkbenchNum_; }
  const std::string& lastTimeGetReward() const { return lastTimeGetReward_; }

  float A_allCoin() const { return A_allCoin_; }
  int A_UnclockWork() const { return A_UnclockWork_; }
  int A_UnclockIce() const { return A_UnclockIce_; }
  int A_BossLevel() const { return A_BossLevel_; }
  int A_WorkLevel() const { return A_WorkLevel_; }
  int A_FlyCatLevel() const { return A_FlyCatLevel_; }
  int A_GuestNum() const { return A_GuestNum_; }
  int A_ClickDoor() const { return A_ClickDoor_; }
  int A_Accelerate() const { return A_Accelerate_; }
  int A_WatchTime() const { return A_WatchTime_; }

  // Set by the heads-up display: refreshes the achievement bar.
  static inline std::function<void()> onAchievementRefresh;
  // Replaces the balance tables' experience curve (tests).
  static inline std::function<float(int)> costShopExp;
  // Development shortcuts ("B" adds 100000 coins) are off unless the run asks for them.
  static inline bool devShortcuts = false;

  void UpdateCoin(float addCoin);
  void UpdateGold(float addNum);
  void UpdateExp(float add);
  void UpdateShop(int addLevel);
  void UpdateTreasuryLevel(int addLevel);
  void UpdateFlyingCarLevel(int addLevel);
  void UpdateSecurityLevel(int addLevel);
  // False (nothing changed) when the stored levels have no entry for the counter.
  bool UpdateWorkbenchLevel(int id, int addLevel);
  // False (nothing changed) when the stored levels have no entry for the kind.
  bool UpdateCommodityLevel(int id, int addLevel);
  void UpdateGuestNum(int addNum);
  void UpdateClickDoor(int addNum);
  void UpdateAccelerate(int addNum);
  void UpdateWatchTime(int addNum);
  void UpdateFlyCatNum(int addNum);
  // Buys something for `price` coins: false, and nothing charged, when the coins do not reach
  // or `give` gives nothing (a damaged save); otherwise the thing and its price are one commit.
  bool Purchase(float price, const std::function<bool()>& give);
  // The shop's income per second as its staff make it; nothing made reads as 1. Stored, and the
  // coin display refreshed, when it changes.
  void UpdateAvgCoin(float perSecond);
  // Ends the double income once its stored end has passed.
  void RefreshDouble();
  // Starts upgrading a kind until `end`; false (nothing changed) while another upgrade runs or
  // when the kind is not unlocked.
  bool StartKindUpgrade(int id, const LocalDateTime& end);
  // Completes the running upgrade of the kind: it gains a level. False when it is not the one running.
  bool FinishKindUpgrade(int id);
  // Seconds since the moment of leaving; a moment in the future (a clock set back, or a fast
  // run ahead of the wall clock) counts as no time away and is logged once.
  double SecondsAway();
  // Income earned while away: avgCoin x seconds since leaving / the balance divisor.
  float OfflineRewardGold();
  void LoadAchievement();
  // Starts the five-minute double income from now.
  void StartDouble(double seconds = 300);
  // Writes the moment of leaving.
  void SaveLeaveTime();
  // Replaces the balance tables' offline divisor (tests).
  static inline std::function<float()> offlineRewardDivisor;

  int ExecutionOrder() const override { return -100; }
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  bool started() const { return started_; }
  // Set when a designer data file (kind or achievement list) could not be read.
  const std::string& designerDataError() const { return designerDataError_; }

 private:
  float ShopExpAt(int level) const;
  // A facility level with its highest-reached achievement counter and its two refresh events.
  void UpdateFacilityLevel(int addLevel, int& level, std::string_view levelKey, int& best, std::string_view bestKey,
                           EventName setEvent, EventName infoEvent);
  // One of the achievement counts: add, store under its field's name, refresh the bar.
  void AddToCounter(int& counter, std::string_view key, int addNum);
  void AchievementRefresh() {
    if (onAchievementRefresh) onAchievementRefresh();
  }
  bool started_ = false;
  std::string designerDataError_;
  IceCreamInfo iceCream_;
  AchievementInfo achievement_;
  std::vector<int> CommodityLevel_;
  std::vector<int> WorkbenchLevel_;
  int TreasuryLevel_ = 0;
  int FlyingCarLevel_ = 0;
  int SecurityLevel_ = 0;
  int FlyCatNum_ = 0;
  float coinFloat_ = 0;
  float Gold_ = 0;
  float avgCoin_ = 0;
  int shopLevel_ = 0;
  float shopExp_ = 0;
  float shopMaxExp_ = 1;
  bool CommodityIsUpgrade_ = false;
  bool isDouble_ = false;
  std::string endDoubleTime_;
  int UnclockWorkbenchNum_ = 0;
  std::string lastTimeGetReward_;

  float A_allCoin_ = 0;
  int A_UnclockWork_ = 0;
  int A_UnclockIce_ = 0;
  int A_BossLevel_ = 0;
  int A_WorkLevel_ = 0;
  int A_FlyCatLevel_ = 0;
  int A_GuestNum_ = 0;
  int A_ClickDoor_ = 0;
  int A_Accelerate_ = 0;
  int A_WatchTime_ = 0;
  // The future moment of leaving already reported, so it is logged once.
  std::string futureLeaveLogged_;
};

}  // namespace pelvora
