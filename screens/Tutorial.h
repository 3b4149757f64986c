#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "screens/TutorialData.h"

namespace pelvora {

class Canvas;
class Engine;
class GameManager;
class GameObject;
class Image;
class NoticeBox;
class RectTransform;
class Text;

// The first-run guide: a pointer and a description box lead the player through the shop's first
// goals, one real action at a time. Part one (call guests, speed up orders, a second counter, the
// treasury, the courier) runs once; part two (a kind upgraded, a second kind put on a counter)
// runs at every start until a kind has been upgraded. It lives on the tutorial layer beside the
// notice box, whose drawing order it sets: 40 over the floor and the display, 60 over the panels.
class Tutorial : public Component {
 public:
  static constexpr int kOverFloorOrder = 40;
  static constexpr int kOverPanelsOrder = 60;

  static inline Tutorial* tutorial = nullptr;
  // The step the routine waits on (1 to 17; 0 while it waits on none or has ended), and whether
  // part two has ended in this run.
  static inline int step = 0;
  static inline bool done = false;
  // Told "tutorial_step_N" as each step's wait is met and "tutorial_done" when part two ends
  // (the run's milestones listen).
  static inline std::function<void(const std::string&)> reached;

  TutorialData data;
  Ref<GameObject> desGround;
  Ref<Text> des;
  // The pointer: `anchor` follows the shown step's target on screen, `ClickParent` sits at the
  // placement's ClickPos from it, the picture `Click` at its imagePos inside.
  Ref<RectTransform> anchor;
  Ref<RectTransform> ClickParent;
  Ref<Image> Click;
  std::string ChineseClickSprite, EnghlishClickSprite;
  Ref<NoticeBox> notice;
  Ref<Canvas> canvas;
  // The controller, whose panels the steps wait on.
  Ref<GameManager> manager;
  // Where the recentring takes the camera (tall phones have their own).
  Vec3 cameraTarget{-4.74f, 2, -10};
  Vec3 tallPhoneCameraTarget{-6, 2, -10};
  // How far the pointer taps up and down, canvas units.
  float bob = 10;

  // Builds the guide on the notice box's layer from resources/ui/Tutorial.json and its placements
  // from resources/designer/Tutorial.json; nothing, with `error` set, when either is broken.
  static Tutorial* Build(Engine& engine, GameManager& manager, std::string& error);

  void showPromat(const std::string& info);
  // Places the box for the screen's shape, the pointer, and shows both with the entry's text.
  void ShowTutorial(const TutorialVectorPos& p);
  // Hides the box and the pointer; a step with a closing notice shows it.
  void HideTutorial();
  // Glides the camera back to the shop's middle; a second call replaces a running one.
  void MoveToTarget();

  // The entry shown now (-1: none), and the element its pointer points at.
  int shownEntry() const { return shown_; }
  bool shown() const;
  GameObject* target() const;
  // Whether that target is on the shop floor (a world button) rather than on the screen.
  bool targetOnFloor() const;
  // Where the target shows on the screen (pixels, origin lower left); nothing when there is none.
  std::optional<Vec2> targetScreenPoint() const;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  Routine Steps();
  Routine IEMoveToTarget();
  // Shows entry `entry` at drawing order `order` (none: left as it is); `running` sets isTutorial.
  void Show(int entry, std::optional<int> order, bool running);
  // The objects the steps wait on are gone (the scene is changing).
  bool Gone() const;
  GameObject* TargetOf(int entry) const;
  // The pointer picture of the player's language.
  void PickPointer();

  int shown_ = -1;
  mutable Ref<GameObject> keptTarget_;
  mutable int keptFor_ = -1;
  int order_ = kOverFloorOrder;
  std::string closingNotice_;
};

}  // namespace pelvora
