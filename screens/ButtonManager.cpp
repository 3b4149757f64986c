/*
 * Turns presses and clicks on a floor object into feedback and listener calls. A press or click
 * first passes Locked; OnClick then restarts the feedback routine and runs the listeners after it.
 * The press, the punch and OnDisable all set the visual's size from restScale_, so Awake has to
 * store that before any of them runs.
 */
#include "screens/ButtonManager.h"

#include "core/GameManager.h"
#include "core/MyPlayerManager.h"
#include "core/SourceBase.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Text.h"
#include "screens/VibrationController.h"

namespace pelvora {
namespace {

constexpr double kFeedbackSeconds = 0.5;
constexpr float kPunchSeconds = 0.2f;

}  // namespace

void ButtonManager::Awake() {
  if (GameObject* v = Visual()) restScale_ = v->transform().localScale();
}

void ButtonManager::OnDisable() {
  // A button hidden in the middle of its feedback leaves nothing half shown.
  if (GameObject* c = Click.Get()) c->SetActive(false);
  if (Tween* t = punch_.Get()) t->Pause();
  SetVisualScale(1);
}

GameObject* ButtonManager::Visual() const {
  GameObject* v = visual.Get();
  return v ? v : &gameObject();
}

void ButtonManager::SetVisualScale(float factor) {
  if (GameObject* v = Visual()) v->transform().SetLocalScale(restScale_ * factor);
}

bool ButtonManager::Locked() {
  if (floorNum < 0) return false;
  const std::vector<int>& levels = MyPlayerManager::Instance()->WorkbenchLevel();
  // Negative numbers have returned above, so the cast cannot wrap. With three counters, floorNum 3
  // lands here: it counts as locked and is logged once with the range 0 to 2.
  if (static_cast<size_t>(floorNum) >= levels.size()) {
    if (!reportedFloor_) {
      reportedFloor_ = true;
      Log::Error("ButtonManager " + gameObject().name() + ": floorNum " + std::to_string(floorNum) +
                 " names no counter (0 to " + std::to_string(static_cast<int>(levels.size()) - 1) +
                 "); the button does nothing");
    }
    return true;
  }
  return levels[static_cast<size_t>(floorNum)] < 1;
}

void ButtonManager::OnPress(bool pressed) {
  // Only the press is refused. A release goes through even when locked, so the visual cannot stay
  // sunk.
  if (pressed && Locked()) return;
  if (pressed) {
    // A running punch would go on writing the same scale and undo the sink.
    if (Tween* t = punch_.Get()) t->Pause();
    SetVisualScale(pressScale);
  } else {
    SetVisualScale(1);
  }
}

void ButtonManager::OnClick() {
  if (Locked()) return;
  // With a Click look and no open panel the tap counts without a pointer test. Otherwise a tap
  // that lies over the interface is dropped.
  if (Click && !UIIsShow()) {
    RestartFeedback();
    Invoke();
    return;
  }
  if (IsTouchedUI()) return;
  RestartFeedback();
  Invoke();
}

void ButtonManager::Invoke() {
  // A listener may hide or remove this button.
  auto listeners = onEvent;
  // The loop walks the copy, so listeners may add or remove others meanwhile; one removed during
  // the loop still runs this time.
  for (auto& [id, l] : listeners) l();
}

bool ButtonManager::RemoveListener(int id) {
  for (auto it = onEvent.begin(); it != onEvent.end(); ++it) {
    if (it->first != id) continue;
    onEvent.erase(it);
    return true;
  }
  return false;
}

void ButtonManager::RestartFeedback() {
  // An earlier tap's wait would otherwise hide the new look too soon: after taps at 0 and 0.3
  // seconds, at 0.5 instead of 0.8.
  StopRoutine("IE_DelayClick");
  if (IsActiveAndEnabled()) StartRoutine("IE_DelayClick", IE_DelayClick());
}

void ButtonManager::Punch() {
  GameObject* v = Visual();
  if (!v) return;
  Tween* t = punch_.Get();
  if (!t) {
    t = Tween::Scale(*v, restScale_ * punchScale, restScale_, kPunchSeconds);
    t->ease = Ease::OutQuad;
    t->playOnStart = false;
    punch_ = t;
  }
  // The tween is kept between taps, so the range is set each time to follow a changed punchScale.
  t->SetRange(restScale_ * punchScale, restScale_);
  t->Play();
}

Routine ButtonManager::IE_DelayClick() {
  if (GameObject* c = Click.Get()) {
    // Shown anew, so its appear animation starts over.
    c->SetActive(false);
    c->SetActive(true);
    for (Tween* t : c->GetComponents<Tween>()) t->Play();
  } else {
    Punch();
  }
  VibrationController::ImpactIfAny();
  if (!sound.empty()) SourceBase::Play(sound);
  co_await WaitSeconds(kFeedbackSeconds);
  // Fetched again, as the object may have gone during the wait.
  if (GameObject* c = Click.Get()) c->SetActive(false);
}

bool ButtonManager::IsTouchedUI() const {
  const Input& input = engine().input();
  Vec2 p = input.touchCount() > 0 ? input.GetTouch(0).position : input.mousePosition();
  return UIHitTest::IsPointerOverUI(p);
}

bool ButtonManager::UIIsShow() {
  Engine* e = Engine::Current();
  GameManager* gm = e ? e->FindObjectOfType<GameManager>() : nullptr;
  return gm && gm->AnyPanelOpen();
}

Text* ButtonManager::text() {
  if (!text_) {
    if (GameObject* first = gameObject().child(0)) text_ = first->GetComponent<Text>();
  }
  return text_.Get();
}

}  // namespace pelvora
