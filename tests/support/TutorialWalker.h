#pragma once

#include <functional>
#include <optional>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/MyPlayerManager.h"
#include "platform/Engine.h"
#include "screens/Tutorial.h"

namespace pelvora::testing {

// A player who does what the first-run guide shows: taps its pointer's target, a little more
// than a second apart, until the guide ends or `limit` seconds of game time have passed. Each
// newly shown entry is handed to `shown` before the tap.
inline void WalkTutorial(Engine& engine, double limit, const std::function<void(int entry)>& shown) {
  int last = -1;
  while (!Tutorial::done && engine.time().time() < limit) {
    Tutorial* t = Tutorial::tutorial;
    if (!t) return;
    if (!t->shown()) {
      last = -1;
      engine.Advance(0.25);
      continue;
    }
    if (t->shownEntry() != last) {
      last = t->shownEntry();
      if (shown) shown(last);
    }
    // A panel left open over a step on the floor is closed, as a player would.
    if (t->targetOnFloor()) EventManager::TriggerEvent(Events::kCloseMenu);
    if (std::optional<Vec2> at = t->targetScreenPoint()) {
      engine.input().Tap(*at);
      engine.Step(1.0 / 60);
    }
    engine.Advance(0.6);
  }
}

}  // namespace pelvora::testing
