#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/TapTarget.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class GameObject;

// A burst of reward coins (or gold bars) that fly to the display and credit on arrival.
class burstCoinMove : public Component, public AnimationEventReceiver {
 public:
  bool isMoney = true;
  std::vector<Ref<GameObject>> child;
  Vec3 target;
  std::string MoneyEndEffect;  // template of the arrival spark
  float _reward = 0;
  float _num = 0;

  void ShowNumer(int num, float reward);
  void MoveToTarget();
  // What the burst still owes: the shares of coins that have not arrived.
  float Unpaid() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  void OnAnimationEvent(const std::string& function) override;

 private:
  Routine Fly(Ref<GameObject> coin);
  float Share() const;
  void Credit(float amount);
  void PayRest();
  int flying_ = 0;
  int paid_ = 0;
  int used_ = 0;
  bool settled_ = false;
};

// The flying pig: a tap on it gives a bonus.
class FeiZhu : public TapTarget, public AnimationEventReceiver {
 public:
  // Opens the reward panel for the pig's coin (true) or gold (false) outcome; set by the panel.
  static inline std::function<void(bool isMoney)> openRewardPanel;
  void OnClick() override;
  void OnAnimationEvent(const std::string& function) override;
};

// Hides its object a while after being shown (0 or less: never).
class EffectCurrentScript : public Component, public AnimationEventReceiver {
 public:
  float time = 0;
  void HideThisObj();
  void HideParentObj();
  void OnEnable() override;
  void OnAnimationEvent(const std::string& function) override;
};

// Lets its object's animation run on real time.
class SetAniUpdate : public Component {
 public:
  void Awake() override;
};

// Advances its object's effects on real time; Parse reads "(x, y, z)" texts.
class ParticaleAnimator : public Component {
 public:
  double lastTime = 0;
  static Vec3 Parse(const std::string& name);
  void Awake() override;
  void Update() override;
};

}  // namespace pelvora
