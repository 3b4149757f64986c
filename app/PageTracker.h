#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

namespace pelvora {

class GameObject;
class Scene;
class UIManager;

// Tells the analytics which page the player is on: the scene, and over it every panel of the
// interface canvas while it is shown (by its object's name), however it was opened or closed.
// Lives for the whole run.
class PageTracker : public Component {
 public:
  // After the frame's taps have opened or closed their panels.
  int ExecutionOrder() const override { return 1000; }
  void LateUpdate() override;

 private:
  std::string scene_;
  std::vector<std::string> panels_;
  // What the last frame showed, by object, to skip the frames that change nothing.
  const Scene* lastScene_ = nullptr;
  const UIManager* lastHud_ = nullptr;
  std::vector<const GameObject*> lastSeen_, seen_;
};

}  // namespace pelvora
