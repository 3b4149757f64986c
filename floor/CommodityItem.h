#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/CommodityInfo.h"
#include "core/EventInfo.h"
#include "core/IceCreamType.h"
#include "core/PanelLoader.h"
#include "platform/Component.h"
#include "platform/LocalDateTime.h"
#include "platform/Ref.h"

namespace pelvora {

class GameObject;
class Image;
class KeyValueStore;
class SpriteRenderer;
class Text;

// One kind on the kind board: its state, unlock, and the countdown of a running upgrade.
class CommodityItem : public Component {
 public:
  int CommodityId = 0;
  int level = -1;
  std::optional<CommodityInfo> com;
  float needCoin = 0, nowProfit = 0, nextProfit = 0, madeTime = 0, UpgradeTime = 0;
  bool isUpgrade = false;
  LocalDateTime UpgradeEndTime;

  Ref<GameObject> Unclock, Upgrade;
  std::vector<Ref<GameObject>> levelObj;
  Ref<SpriteRenderer> icon;
  Ref<Text> txt_name, txt_BuyCoin, txt_UnclockCoin, txt_UpgradeTime;
  Ref<SpriteRenderer> buyBtn, unclockBtn;
  Ref<GameObject> TimeBtn;
  std::string canUnclockSprite, cantUnclockBuy, canBuySprite, cantBuy;

  bool isUnclock();
  void SetIsUnclock(bool unlocked);
  void Initialize();
  void UpdateUpgradeInfo(EventInfo* info);
  void UnclockCommodity();
  void UpgradeCommodity();
  // The countdown text of a remaining time: 01h:05m:09s or 04m:30s.
  static std::string RemainingText(double seconds);
  // The stored end of kind `id`'s running upgrade. A missing or unreadable end would complete
  // the upgrade at once for nothing: it is logged, and the upgrade runs its `minutes` again
  // from `now`, stored as its new end. Both watchers of the upgrade read it here.
  static LocalDateTime RunningEnd(KeyValueStore& store, int id, LocalDateTime now, float minutes);
  // Minutes of the upgrade that takes kind `id` from `level` to the next (the last level's
  // entry at the top).
  static float UpgradeMinutes(int id, int level);
  bool unclockEnabled() const { return unclockEnabled_; }

  void Start() override;
  void Update() override;

 private:
  void ShowBuyButton(bool can);
  bool unclockEnabled_ = false;
};

class IceItem;

// The kind chooser: the player picks what a counter sells.
class SelectIceCreamKind : public PanelLoader {
 public:
  std::string Pre_IceCream;  // entry template
  Ref<GameObject> ground;    // parent of the entries

  void Loading() override;
  void UpdateIceCreamItem(EventInfo* info);
  void OnClose();
};

// One entry of the chooser.
class IceItem : public Component {
 public:
  int workeId = 0;
  IceCreamType type = IceCreamType::韭菜火炬冰淇淋;
  int level = -1;
  Ref<Text> txt_Name;
  Ref<Image> image_s;
  std::vector<Ref<GameObject>> Level;
  Ref<GameObject> Unclock, Click;

  void SetIceItem(IceCreamType kind, bool isClick);
  void SelectIceItem();
};

}  // namespace pelvora
