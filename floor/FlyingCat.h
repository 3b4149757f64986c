#pragma once

#include <vector>

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Animator;
class Collider2D;
class Delay;
class GameObject;
class Text;

// A courier: flies to the treasury, waits for the conveyor's loading show, takes up to its
// capacity and credits the load to the player's coins at the exit.
class FlyingCat : public Component {
 public:
  float Capacity = 0;
  float moveSpeed = 2;
  // Set with the courier level; the loading show itself runs on fixed times.
  float loadingMoneyTime = 2;
  float currentMoney = 0;
  std::vector<Vec3> wayPoints;
  int index = 0;
  std::vector<Delay*> TrackMoney;
  bool isCanMoving = true;
  bool isWaiting = false;
  bool MoneyIsMoving = false;
  // The courier whose body this one's front sensor touches and stops for.
  FlyingCat* blockedBy = nullptr;
  Ref<Animator> ani;
  Ref<GameObject> CarMoney;
  Ref<Text> txt_CurrentMoney;

  void StartLoadingMoney();
  void LoadingMoney(bool isBegin);
  // Sets the load and stores it at once, so a load in flight survives a quit.
  void SetLoad(float load);

  void Start() override;
  void Update() override;

 private:
  // Starts the trip anew, from where the courier stands.
  void StartMoving();
  Routine MoveToPoint();
  Routine Loading();
  Routine ShowPiece(Delay* piece, float delay);
  int Slot() const;
  // Fast forward: the physics steps it may sleep through on its way from `from` to `target`:
  // until it arrives or one of its areas would start or stop touching another.
  int StepsAhead(Vec3 from, Vec3 target);
  static constexpr int kStepsWhileOthersFly = 5;
  bool contactAhead_ = false;
};

// One conveyor piece of the courier's loading show; its animation ends each pass with "EndMove".
class Delay : public Component, public AnimationEventReceiver {
 public:
  float delayTime = 1;
  FlyingCat* cat = nullptr;
  void EndMove();
  void OnAnimationEvent(const std::string& function) override;
};

// A courier's front sensor: it stops behind another courier.
class FlyCatForward : public Component {
 public:
  FlyingCat* flycat = nullptr;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;
};

}  // namespace pelvora
