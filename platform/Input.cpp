/*
 * Turns fed events into the state one frame reads. Press and release flags last until EndFrame,
 * while held state lasts until the release. The touch at the front of the list also drives the
 * primary pointer, so code that reads only the pointer works with a finger.
 */
#include "platform/Input.h"

#include <algorithm>

namespace pelvora {

void Input::PointerDown(Vec2 p) {
  pointer_ = p;
  primaryDown_ = true;
  primaryHeld_ = true;
}

void Input::PointerMove(Vec2 p) { pointer_ = p; }

void Input::PointerUp(Vec2 p) {
  pointer_ = p;
  primaryUp_ = true;
  primaryHeld_ = false;
}

void Input::KeyDown(const std::string& key) {
  keysDown_.insert(key);
  keysHeld_.insert(key);
}

void Input::KeyUp(const std::string& key) { keysHeld_.erase(key); }

Touch* Input::FindTouch(int fingerId) {
  for (auto& t : touches_) {
    if (t.fingerId == fingerId) return &t;
  }
  return nullptr;
}

void Input::TouchBegin(int fingerId, Vec2 p) {
  if (FindTouch(fingerId)) return;
  touches_.push_back({fingerId, p, {}, TouchPhase::Began});
  if (touches_.size() == 1) PointerDown(p);
}

void Input::TouchMove(int fingerId, Vec2 p) {
  Touch* t = FindTouch(fingerId);
  if (!t) return;
  // Several moves in one frame add up: x from 10 to 13 to 18 gives 3 + 5 = 8.
  t->deltaPosition = t->deltaPosition + (p - t->position);
  t->position = p;
  // A touch begun this frame stays Began, or a reader that polls once per frame would miss its
  // start.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  if (t == &touches_.front()) PointerMove(p);
}

void Input::TouchEnd(int fingerId, Vec2 p, bool canceled) {
  Touch* t = FindTouch(fingerId);
  if (!t) return;
  t->deltaPosition = t->deltaPosition + (p - t->position);
  t->position = p;
  t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  if (t != &touches_.front()) return;
  if (canceled) {
    // A touch the system took away is no release: nothing under it is clicked.
    pointer_ = p;
    primaryHeld_ = false;
  } else {
    PointerUp(p);
  }
}

// Leaves both the press and the release flag set with nothing held, so one frame sees the whole
// click.
void Input::Tap(Vec2 p) {
  PointerDown(p);
  PointerUp(p);
}

void Input::EndFrame() {
  primaryDown_ = primaryUp_ = false;
  keysDown_.clear();
  // Ended touches go before the loop below, which would turn their phase into Stationary and keep
  // them listed.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (auto& t : touches_) {
    t.deltaPosition = {};
    t.phase = TouchPhase::Stationary;
  }
}

}  // namespace pelvora
