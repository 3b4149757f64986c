/*
 * Turns what is visible in each frame into PageBegin and PageEnd calls. A frame whose scene,
 * interface and active panels are the same objects as in the last frame ends early; otherwise the
 * names are gathered and compared with those already begun, which `scene_` and `panels_` hold.
 */
#include "app/PageTracker.h"

#include <algorithm>

#include "core/Analytics.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "screens/UIManager.h"

namespace pelvora {

void PageTracker::LateUpdate() {
  // Most frames open and close nothing: compare what is shown by object before any text.
  Scene* active = engine().activeScene();
  seen_.clear();
  if (UIManager* hud = UIManager::manager) {
    GameObject& canvas = hud->gameObject();
    for (size_t i = 1; i < canvas.childCount(); ++i) {
      if (GameObject* panel = canvas.child(i); panel->activeSelf()) seen_.push_back(panel);
    }
  }
  if (active == lastScene_ && UIManager::manager == lastHud_ && seen_ == lastSeen_) return;
  lastScene_ = active;
  lastHud_ = UIManager::manager;
  // Swapping keeps both buffers' memory for the next frames.
  lastSeen_.swap(seen_);
  Analytics& analytics = Analytics::Current();
  std::string scene = active ? active->name() : std::string();
  std::vector<std::string> shown;
  if (UIManager* hud = UIManager::manager; hud && scene == hud->gameObject().scene()->name()) {
    // The display is the canvas's first child; the panels follow.
    GameObject& canvas = hud->gameObject();
    for (size_t i = 1; i < canvas.childCount(); ++i) {
      if (GameObject* panel = canvas.child(i); panel->activeSelf()) shown.push_back(panel->name());
    }
  }
  // Panels end before their scene does, and a change of scene ends them all, even one whose name
  // is shown again.
  for (const std::string& p : panels_) {
    if (std::find(shown.begin(), shown.end(), p) == shown.end() || scene != scene_) analytics.PageEnd(p);
  }
  if (scene != scene_) {
    if (!scene_.empty()) analytics.PageEnd(scene_);
    if (!scene.empty()) analytics.PageBegin(scene);
    // Emptied so that the loop below begins each shown panel anew in the new scene.
    panels_.clear();
    scene_ = scene;
  }
  for (const std::string& p : shown) {
    if (std::find(panels_.begin(), panels_.end(), p) == panels_.end()) analytics.PageBegin(p);
  }
  panels_ = std::move(shown);
}

}  // namespace pelvora
