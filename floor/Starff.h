#pragma once

#include <string>

#include "core/EventInfo.h"
#include "platform/Animator.h"
#include "platform/Component.h"

namespace pelvora {

class Workbench;

// A counter's staff member: makes one ice-cream at a time for the front guest, in a cycle
// driven by its animation clips' events, and credits the price to the counter.
class Starff : public Component, public AnimationEventReceiver {
 public:
  Workbench* _workbench = nullptr;
  int StarffId = 0;
  Animator* ani = nullptr;
  float MadeTime = 5;
  float Profit = 0;
  bool isMading = false;

  void UpdateStarffInfo(EventInfo* info);
  void BeginMading(EventInfo* info);
  void PlayMading();
  void PlayEndMading();
  void ShowIceCream();
  void EndMading();
  void DelaySetGuest();
  void PlayClip(const std::string& clip);

  void Awake() override;
  void Start() override;
  void OnAnimationEvent(const std::string& function) override;

 private:
  Animator* TableAnimator();
};

}  // namespace pelvora
