#pragma once

#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace pelvora {

// The two floating hints over a facility: hint 0 when the next level is affordable, both when
// the next ten are. Reaching ten re-shows hint 0 so its appear animation plays again.
class UpgradeHint {
 public:
  // Returns whether a hint is shown.
  static bool Apply(Ref<GameObject>& hint0, Ref<GameObject>& hint1, float coins, float next, float ten) {
    GameObject* h0 = hint0.Get();
    GameObject* h1 = hint1.Get();
    if (ten <= coins) {
      bool s0 = h0 && h0->activeSelf();
      bool s1 = h1 && h1->activeSelf();
      if (s0 && !s1) {
        h0->SetActive(false);
        h0->SetActive(true);
        if (h1) h1->SetActive(true);
      } else if (!s0 && !s1) {
        if (h0) h0->SetActive(true);
        if (h1) h1->SetActive(true);
      }
      return true;
    }
    if (h1) h1->SetActive(false);
    bool one = next <= coins;
    if (h0) h0->SetActive(one);
    return one;
  }
  static void Hide(Ref<GameObject>& hint0, Ref<GameObject>& hint1) {
    if (GameObject* h = hint0.Get()) h->SetActive(false);
    if (GameObject* h = hint1.Get()) h->SetActive(false);
  }
};

}  // namespace pelvora
