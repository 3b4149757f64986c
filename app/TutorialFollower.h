#pragma once

#include <optional>
#include <string>

#include "platform/Math.h"

namespace pelvora {

class Engine;

// How the headless player follows the first-run guide: while a step shows, it taps what the
// pointer points at, when that tap can do what the step asks (a purchase it can pay for, a button
// it can reach). Otherwise it plays on as it would without the guide.
class TutorialFollower {
 public:
  struct Tap {
    Vec2 point;
    std::string what;
  };
  static std::optional<Tap> Next(Engine& engine);
};

}  // namespace pelvora
