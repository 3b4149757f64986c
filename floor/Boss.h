#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Animator;
class GameObject;
class Text;

// The manager: walks treasury -> open counters -> treasury, collecting takings up to his
// capacity and banking them in the treasury.
class Boss : public Component {
 public:
  float money = 0;
  float maxMoney = 0;
  float speed = 5;
  float time = 1;
  std::vector<Vec3> wayPoints;
  int index = 1;
  std::vector<Ref<GameObject>> moneyObj;
  Ref<Text> txt_CurrentMoney;
  Ref<Animator> ani;

  void GetMoney(float amount);
  void ToTreasury();

  void Start() override;

 private:
  // The coins shown in the bag, the label and the stored load.
  void ShowLoad();
  Routine Circuit();
  void Face(bool towardCounters);
  // The stop after counter stop `stop`: the next open counter's stop, or 0 after the last.
  int NextStop(int stop) const;
  int LastOpenStop() const;
};

// Money waiting on the floor for the courier.
class Treasury : public Component {
 public:
  float money = 0;
  Ref<Animator> ani;
  Ref<Text> txt_CurrentMoney;
  Ref<GameObject> TresuryNullEffect;

  void AddMoney(float amount);
  void Awake() override;
};

// The security guard: shows whether double income runs.
class Security : public Component {
 public:
  Ref<Animator> ani;
  void ShowAni();
  void Start() override { ShowAni(); }
};

}  // namespace pelvora
