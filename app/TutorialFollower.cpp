#include "app/TutorialFollower.h"

#include "core/MyPlayerManager.h"
#include "floor/CommodityItem.h"
#include "floor/MapManager.h"
#include "floor/Workbench.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "screens/NoticeBox.h"
#include "screens/Tutorial.h"
#include "screens/UpgradePanel.h"

namespace pelvora {
namespace {

constexpr uint32_t kWorldButtons = 256;  // layer 8, as the controller's tap routing

// Whether the tap on the shown entry's target can do what the step waits for now.
bool Ready(Engine& e, int entry) {
  MyPlayerManager* p = MyPlayerManager::Instance();
  MapManager* map = MapManager::instance;
  switch (entry) {
    case 2:  // the second counter's unlock
      if (map) {
        for (Workbench* w : map->workBench) {
          if (w && w->id == 1) return w->needCoin <= p->coinFloat();
        }
      }
      return false;
    case 5:  // the second kind's unlock
      if (GameObject* board = map ? map->CommodityBoard.Get() : nullptr) {
        for (size_t i = 0; i < board->childCount(); ++i) {
          auto* item = board->child(i)->GetComponent<CommodityItem>();
          if (item && item->CommodityId == 1) return item->needCoin <= p->coinFloat();
        }
      }
      return false;
    case 7:  // the treasury's and the courier's purchase
    case 8:
      for (UpgradePanel* panel : e.FindObjectsOfType<UpgradePanel>()) {
        if (panel->gameObject().activeInHierarchy()) return panel->canPurchase();
      }
      return false;
    default: return true;
  }
}

// The close control of a notice left on screen (a step's closing words): read, then closed, as
// it covers part of the floor.
std::optional<TutorialFollower::Tap> CloseNotice() {
  NoticeBox* n = NoticeBox::instance;
  if (!n || !n->shown()) return std::nullopt;
  GameObject* box = n->promat.Get();
  GameObject* close = box ? box->Find("close") : nullptr;
  auto* rect = close ? close->GetComponent<RectTransform>() : nullptr;
  auto* button = close ? close->GetComponent<Button>() : nullptr;
  if (!rect || !button || !close->activeInHierarchy()) return std::nullopt;
  Rect r = rect->ScreenRect();
  Vec2 point{r.x + r.width / 2, r.y + r.height / 2};
  if (EventSystem::ControlAt(point) != button) return std::nullopt;
  return TutorialFollower::Tap{point, "close the notice"};
}

}  // namespace

std::optional<TutorialFollower::Tap> TutorialFollower::Next(Engine& e) {
  Tutorial* t = Tutorial::tutorial;
  if (!t || !t->shown()) return CloseNotice();
  GameObject* target = t->target();
  if (!target || !target->activeInHierarchy() || !Ready(e, t->shownEntry())) return std::nullopt;
  auto point = t->targetScreenPoint();
  if (!point) return std::nullopt;
  std::string what = "follow the guide (" + target->name() + ")";
  if (target->GetComponent<RectTransform>()) {
    auto* button = target->GetComponent<Button>();
    if (!button || !button->interactable || EventSystem::ControlAt(*point) != button) return std::nullopt;
    return Tap{*point, what};
  }
  // A world button: in view, not under the interface, and the tap lands on this very button.
  Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  constexpr float kMargin = 3;
  if (point->x < kMargin || point->y < kMargin || point->x > static_cast<float>(e.screenWidth()) - kMargin ||
      point->y > static_cast<float>(e.screenHeight()) - kMargin) {
    return std::nullopt;
  }
  if (UIHitTest::IsPointerOverUI(*point)) return std::nullopt;
  RaycastHit2D hit = e.physics().Raycast(cam->ScreenToWorldPoint(*point).xy(), {0, 0}, 100, kWorldButtons);
  if (!hit || &hit.collider->gameObject() != target) return std::nullopt;
  return Tap{*point, what};
}

}  // namespace pelvora
