#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Canvas;
class Engine;
class GameObject;
class GraphicRaycaster;
class Image;
class RectTransform;
class ScrollRect;
class Text;

// The highlight overlay: dims the screen, frames one element and shows a hint until that element
// is tapped. The framed screen element is lifted above the dimming (a layer of its own at order
// 60 that takes taps); a world button on the shop floor is framed where it shows, and the dimming
// then lets taps through to the floor. A scrolling list holding the element stands still meanwhile.
class TutorialManager : public Component {
 public:
  static constexpr int kOverlayOrder = 50;
  static constexpr int kLiftedOrder = 60;

  Ref<Image> background;
  Ref<GameObject> hightLightArea;
  Ref<Text> info;
  std::string cubeSprite, cubesSprite;
  // A highlight is showing (not the tutorial's shared flag).
  bool isTutorial = false;

  // Builds the overlay (kept for the whole run) from resources/ui/Tutorial.json's "highlight".
  static TutorialManager* Build(Engine& engine, std::string& error);

  // Frames `button` and lifts `obj` until `button` is tapped; `spriteId` 1 picks the round frame,
  // any other the square one; a description is a text-table key. Without an object or a button
  // nothing happens.
  void HightLightShowObject(GameObject* obj, GameObject* button, int spriteId, const std::string& description);
  // The element's size scaled by its own and its ancestors' scales (the topmost left out), plus a
  // margin of a 25th of the screen height in whole pixels.
  Vec2 GetHightLightScaleSize(const RectTransform& rect) const;
  // The tap that ends the highlight: everything lifted or frozen goes back, the overlay hides
  // half a second later unless a new highlight has begun.
  void EndTutorialHandler(GameObject* obj, GameObject* button);

  GameObject* framedButton() const { return button_.Get(); }
  GameObject* liftedObject() const { return obj_.Get(); }

  void LateUpdate() override;

 private:
  void Place();
  Ref<GameObject> obj_, button_;
  int handler_ = 0;
  bool worldButton_ = false;
  Ref<Canvas> addedCanvas_;
  Ref<GraphicRaycaster> addedRaycaster_;
  // A layer the element had already: its order and override, given back at the end.
  Ref<Canvas> ownCanvas_;
  bool ownOverride_ = false;
  int ownOrder_ = 0;
  Ref<ScrollRect> frozen_;
  bool wasFrozen_ = false;
};

}  // namespace pelvora
