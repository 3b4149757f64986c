#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/EventInfo.h"
#include "floor/WayPoint.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class Animator;
class Boss;
class Delay;
class FlyingCat;
class GameObject;
class Image;
class Security;
class Starff;
class Text;
class Treasury;
class Workbench;

// The registry of the shop floor and the place where facility levels become behaviour:
// capacities, speeds and pauses, the upgrade hints, the income per second, the double-income
// countdown, the kind board, the couriers and the flying reward coins.
class MapManager : public Component {
 public:
  static inline MapManager* instance = nullptr;

  Ref<GameObject> CommodityBoard;
  std::string CommodityItem;  // template of a kind board item
  std::vector<Vec3> commodityBoardSlots;  // where board item i stands, local to the board
  Ref<GameObject> starffParent;
  std::string FlyCatItem;  // template of a courier
  Vec3 flyCatCreatePosition{22, 11.266f, 0};
  Ref<Animator> chuansongdaiAni;
  std::vector<Workbench*> workBench;
  std::vector<Starff*> starffs;
  std::vector<WayPoint> GuestTarget;
  std::vector<Vec3> bossMoveTarget;
  std::vector<Vec3> FlyingMoveTarget;
  Boss* starff_boss = nullptr;
  Treasury* starff_Treasury = nullptr;
  Security* starff_Security = nullptr;
  std::vector<Ref<FlyingCat>> starff_FlyingCat;
  std::vector<Delay*> TrackMoney;
  Ref<GameObject> DoubleCoinEffect;
  std::string MoneyItem, GoldItem;  // templates of the reward bursts
  Ref<Text> TreasuryLevelText, FlyingCatLevelText, SecurityLevelText;
  Ref<Text> _time;           // the double-income countdown; its parent is the countdown group
  Ref<Image> _timeFill;      // the group's radial fill
  std::array<Ref<GameObject>, 2> TreasuryUp, FlyingCatUp, SecurityUp;
  // Queue spacing: place k of a queue stops at height GuestNum1 - k x GuestNUm2.
  float GuestNum1 = 1.4f;
  float GuestNUm2 = 0.7f;
  // Where reward coins fly (the display's coin or gold icon, in world units); set by the display.
  static inline std::function<Vec3(bool isMoney)> rewardTarget;
  static constexpr double kSecondCourierDelay = 6;

  void generateCoin(bool isMoney, float goldNum, float reward);
  void SetTreasuryLevel(EventInfo* info);
  void SetFlyingCarLevel(EventInfo* info);
  void SetSecurityLevel(EventInfo* info);
  void GetAvgCoin(EventInfo* info);
  void UpdateCommodity(EventInfo* info);
  void SetDouble();
  void generateFlyCat();
  void ShowCommodity();
  void InitializeMap();
  // Where reward coins fly now.
  Vec3 RewardTarget(bool isMoney) const;
  // The courier's slot in the list (its stored load's key), or -1.
  int CourierSlot(const FlyingCat* cat) const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The level label and the two hints of a facility; false at its top level.
  bool LevelRefresh(Ref<Text>& label, int level, int cap, std::array<Ref<GameObject>, 2>& hints,
                    const std::function<float(int)>& price);
};

}  // namespace pelvora
