#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AchievementInfo.h"
#include "core/IceCreamInfo.h"
#include "core/Singleton.h"

namespace pelvora {

// Everything the player owns or has reached. Every change goes through an update operation,
// which writes the value to the store at once and raises the refresh events.
class MyPlayerManager : public Singleton<MyPlayerManager> {
 public:
  IceCreamInfo iceCream;
  AchievementInfo achievement;
  std::vector<int> CommodityLevel;  // per kind: -1 locked, 0 unlocked, up to 5
  std::vector<int> WorkbenchLevel;  // per counter: 0 locked, 1 and more open
  int TreasuryLevel = 0;
  int FlyingCarLevel = 0;
  int SecurityLevel = 0;
  int FlyCatNum = 0;
  float coinFloat = 0;
  float Gold = 0;
  float avgCoin = 0;
  int shopLevel = 0;
  float shopExp = 0;
  float shopMaxExp = 1;
  bool CommodityIsUpgrade = false;
  bool isDouble = false;
  std::string endDoubleTime;
  int UnclockWorkbenchNum = 0;
  std::string lastTimeGetReward;

  float A_allCoin = 0;
  int A_UnclockWork = 0;
  int A_UnclockIce = 0;
  int A_BossLevel = 0;
  int A_WorkLevel = 0;
  int A_FlyCatLevel = 0;
  int A_GuestNum = 0;
  int A_ClickDoor = 0;
  int A_Accelerate = 0;
  int A_WatchTime = 0;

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
  std::string designerDataError;

 private:
  float ShopExpAt(int level) const;
  // A facility level with its highest-reached achievement counter and its two refresh events.
  void UpdateFacilityLevel(int addLevel, int& level, std::string_view levelKey, int& best, std::string_view bestKey,
                           const char* setEvent, const char* infoEvent);
  // One of the achievement counts: add, store under its field's name, refresh the bar.
  void AddToCounter(int& counter, std::string_view key, int addNum);
  void AchievementRefresh() {
    if (onAchievementRefresh) onAchievementRefresh();
  }
  bool started_ = false;
};

}  // namespace pelvora
