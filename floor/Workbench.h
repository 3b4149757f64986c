#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/EventInfo.h"
#include "core/IceCreamType.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class Animator;
class Collider2D;
class GameObject;
class Guest;
class SpriteRenderer;
class Starff;
class Text;

// One serving counter: locked until bought, then sells one kind, queues up to ten guests,
// piles up its takings for the manager, and offers the speed-up tap.
class Workbench : public Component {
 public:
  int id = 0;
  int level = 0;
  IceCreamType type = IceCreamType::韭菜火炬冰淇淋;
  int commodityId = 0;
  std::vector<Guest*> guests;
  float currentCoin = 0;
  float needCoin = 0;
  float upgrade1LCoin = 0;
  float upgrade10Coin = 0;
  Starff* starff = nullptr;
  std::vector<Ref<GameObject>> MoneyObj;

  // Scene configuration.
  std::vector<Ref<GameObject>> qiantai, houtai, moneyParent, moveToBossEffect;
  Ref<GameObject> moneyPos;
  std::string obj_Money;  // template of the income popup
  Ref<Text> txt_CurrentMoney;
  std::vector<Ref<Animator>> makeTableAni;
  Ref<GameObject> iceCreamObj;
  Ref<GameObject> doubleEffect;
  std::array<Ref<GameObject>, 2> UpPromat;
  Ref<SpriteRenderer> upgradeRender;
  std::string CanUpgrade, CantUpgrade, canClick, cantClick;
  Ref<Text> text;
  Ref<SpriteRenderer> spriteRenderer;
  Ref<GameObject> dontUnclockObj;
  Ref<GameObject> UnclockObj;
  Ref<SpriteRenderer> unclockBtn;
  Ref<Text> unclockText;

  static constexpr int kQueueLimit = 10;

  int Level();
  void SetLevel(int stage);
  void SetWorkbench(EventInfo* info);
  void SetWorkbenchLevel();
  void UpdateMoneyObj();
  void UpdateCurrentCoin(float coin);
  void OnUnclock();
  void ChooseKind(EventInfo* info);
  void OnUpgrade();
  void GetCoinToBoss(EventInfo* info);
  void ClickWorkbenchSprite();
  void quickenEnd();
  // Renumbers the queue and sets each guest's drawing order (front at layer 8).
  void RenumberQueue();
  // The whole of what counters were ever paid for sales, this run (conservation checks).
  static inline double totalPaid = 0;

  void Start() override;
  void OnTriggerEnter2D(Collider2D& other) override;

 private:
  Routine Quicken();
  Animator* TableAnimator();
  void ShowKindSign();
  int _level = 0;
};

}  // namespace pelvora
