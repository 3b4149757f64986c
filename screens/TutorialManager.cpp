/*
 * Runs one highlight at a time over a reusable overlay. HightLightShowObject records the lifted
 * object and its button, hooks the button's tap, raises the object above the dimming and freezes a
 * list around it; LateUpdate then calls Place to keep the frame on the button. The tap, or a newer
 * highlight, leads to EndTutorialHandler, which uses the saved state to put everything back. That
 * state has room for a single element, so one highlight must be released before the next is set
 * up.
 */
#include "screens/TutorialManager.h"

#include <algorithm>

#include "core/XLocalization.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "screens/ButtonManager.h"
#include "screens/CurrentCanvas.h"
#include "screens/UiLayout.h"

namespace pelvora {

TutorialManager* TutorialManager::Build(Engine& engine, std::string& error) {
  // An overlay kept by CurrentCanvas from an earlier call is returned as it is, so the layout is
  // not read again and no second overlay is stacked on the first.
  if (CurrentCanvas* holder = CurrentCanvas::instance) {
    if (GameObject* kept = holder->tutorial.Get()) {
      if (auto* existing = kept->GetComponent<TutorialManager>()) return existing;
    }
  }
  const UiLayout* layout = UiLayout::Get("Tutorial", error);
  if (!layout) return nullptr;
  GameObject* root = engine.CreateObject("TutorialOverlay", nullptr, false);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = kOverlayOrder;
  root->AddComponent<RectTransform>();
  root->AddComponent<GraphicRaycaster>();
  engine.DontDestroyOnLoad(root);
  GameObject* overlay = layout->Build(engine, root, "highlight", error);
  if (!overlay) return nullptr;
  GameObject* frame = overlay->Find("hightLightArea");
  GameObject* hint = overlay->Find("info");
  // Checked before the component is added, so that the fields filled below start out pointing at
  // real elements.
  if (!frame || !hint || !hint->GetComponent<Text>() || !frame->GetComponent<Image>() || !overlay->GetComponent<Image>()) {
    error = layout->fileName() + ": nodes.highlight needs a picture, and elements hightLightArea (a picture) and info (a text)";
    return nullptr;
  }
  auto* m = root->AddComponent<TutorialManager>();
  m->background = overlay->GetComponent<Image>();
  m->hightLightArea = frame;
  m->info = hint->GetComponent<Text>();
  m->cubeSprite = layout->Picture("cubeSprite");
  m->cubesSprite = layout->Picture("cubesSprite");
  frame->SetActive(false);
  hint->SetActive(false);
  if (CurrentCanvas* holder = CurrentCanvas::instance) holder->tutorial = root;
  // Woken once, then hidden until a highlight shows.
  root->SetActive(true);
  root->SetActive(false);
  return m;
}

Vec2 TutorialManager::GetHightLightScaleSize(const RectTransform& rect) const {
  Rect r = rect.rect();
  Vec2 size{r.width, r.height};
  // The loop stops at the object without a parent, so the root's own scale is not multiplied in. A
  // 100 by 50 element at scale 2 under an unscaled parent gives 200 by 100; on a screen 1080 high
  // the margin is 1080 / 25 = 43, so the result is 243 by 143.
  for (const GameObject* o = &rect.gameObject(); o && o->parent(); o = o->parent()) {
    Vec3 s = o->transform().localScale();
    size = {size.x * s.x, size.y * s.y};
  }
  int margin = engine().screenHeight() / 25;
  return {size.x + static_cast<float>(margin), size.y + static_cast<float>(margin)};
}

void TutorialManager::HightLightShowObject(GameObject* obj, GameObject* button, int spriteId,
                                           const std::string& description) {
  if (!obj || !button) {
    Log::Warning(!obj ? "TutorialManager: no object to highlight" : "TutorialManager: no button ends the highlight");
    return;
  }
  // A highlight still showing lets go of its element first.
  if (isTutorial) EndTutorialHandler(obj_.Get(), button_.Get());
  // Raised after the release above, which clears it. The hide which that release scheduled then
  // finds the flag up and leaves the overlay showing.
  isTutorial = true;
  obj_ = obj;
  button_ = button;
  gameObject().SetActive(true);
  GameObject* frame = hightLightArea.Get();
  if (frame) {
    frame->SetActive(true);
    if (auto* img = frame->GetComponent<Image>()) img->sprite = spriteId == 1 ? cubeSprite : cubesSprite;
  }
  if (Text* t = info.Get()) {
    t->gameObject().SetActive(!description.empty());
    if (!description.empty()) t->text = XLocalization::Get(description);
  }
  // The listener keeps Refs and resolves them at the tap, which may come long after this call;
  // EndTutorialHandler accepts null for either.
  Ref<GameObject> o(obj), b(button);
  auto end = [this, o, b] { EndTutorialHandler(o.Get(), b.Get()); };
  worldButton_ = false;
  if (auto* screenButton = button->GetComponent<Button>()) {
    handler_ = screenButton->AddListener(end);
  } else if (auto* worldButton = button->GetComponent<ButtonManager>()) {
    handler_ = worldButton->AddListener(end);
    worldButton_ = true;
  } else {
    handler_ = 0;
    Log::Warning("TutorialManager: " + button->name() + " is no button; the highlight stays until another replaces it");
  }
  // The floor lies under every layer: over a world button the dimming must let the tap through.
  if (Image* bg = background.Get()) bg->raycastTarget = !worldButton_;
  if (auto* rt = obj->GetComponent<RectTransform>()) {
    // An existing canvas is borrowed and its sorting saved; otherwise one is added for the
    // highlight and destroyed at the end. Only one of ownCanvas_ and addedCanvas_ is set, which is
    // how the end knows whether to restore or destroy.
    if (Canvas* own = obj->GetComponent<Canvas>()) {
      ownCanvas_ = own;
      ownOverride_ = own->overrideSorting;
      ownOrder_ = own->sortingOrder;
    } else {
      addedCanvas_ = obj->AddComponent<Canvas>();
    }
    Canvas* layer = ownCanvas_.Get() ? ownCanvas_.Get() : addedCanvas_.Get();
    layer->overrideSorting = true;
    layer->sortingOrder = kLiftedOrder;
    // Remembered only when added here, so a raycaster the element already had survives the end.
    if (!obj->GetComponent<GraphicRaycaster>()) addedRaycaster_ = obj->AddComponent<GraphicRaycaster>();
    (void)rt;
  }
  // The search starts at the parent, so a list that is itself the lifted object is not picked by
  // its own ScrollRect. Its earlier frozen state is saved because the list may have been frozen
  // already.
  if (obj->parent()) {
    if (auto* scroll = obj->parent()->GetComponentInParent<ScrollRect>()) {
      frozen_ = scroll;
      wasFrozen_ = scroll->frozen;
      scroll->frozen = true;
      scroll->StopMovement();
    }
  }
  // Placed at once, without waiting for the next LateUpdate.
  Place();
}

void TutorialManager::EndTutorialHandler(GameObject* obj, GameObject* button) {
  // A handler of 0 means no listener was attached. The lookup follows the same order as the
  // attaching code, Button before ButtonManager, so the id goes back to the component that issued
  // it.
  if (button && handler_) {
    if (auto* screenButton = button->GetComponent<Button>()) {
      screenButton->RemoveListener(handler_);
    } else if (auto* worldButton = button->GetComponent<ButtonManager>()) {
      worldButton->RemoveListener(handler_);
    }
  }
  handler_ = 0;
  if (GameObject* frame = hightLightArea.Get()) frame->SetActive(false);
  if (obj) {
    if (Canvas* c = addedCanvas_.Get()) engine().Destroy(c);
    if (GraphicRaycaster* r = addedRaycaster_.Get()) engine().Destroy(r);
    if (Canvas* c = ownCanvas_.Get()) {
      c->overrideSorting = ownOverride_;
      c->sortingOrder = ownOrder_;
    }
  }
  // Cleared even when `obj` is null, so the next highlight cannot restore or destroy something
  // belonging to this one.
  addedCanvas_ = nullptr;
  addedRaycaster_ = nullptr;
  ownCanvas_ = nullptr;
  if (ScrollRect* s = frozen_.Get()) s->frozen = wasFrozen_;
  frozen_ = nullptr;
  if (Text* t = info.Get()) t->gameObject().SetActive(false);
  isTutorial = false;
  obj_ = nullptr;
  button_ = nullptr;
  // The flag is read when the delay ends, not now: a highlight begun within the half second keeps
  // the overlay active.
  Invoke("SetObjActive", 0.5, [this] {
    if (!isTutorial) gameObject().SetActive(false);
  });
}

void TutorialManager::LateUpdate() {
  if (isTutorial) Place();
}

// Finds the button's centre in screen pixels and the frame's size in layer units, by separate
// routes for screen and world buttons. If a needed piece is missing, it returns early and the
// frame stays as last placed.
void TutorialManager::Place() {
  GameObject* frame = hightLightArea.Get();
  GameObject* button = button_.Get();
  auto* frameRect = frame ? frame->GetComponent<RectTransform>() : nullptr;
  auto* layer = gameObject().GetComponent<RectTransform>();
  auto* canvas = gameObject().GetComponent<Canvas>();
  if (!frameRect || !button || !layer || !canvas) return;
  Vec2 centre;
  Vec2 size;
  if (auto* rt = button->GetComponent<RectTransform>()) {
    Rect r = rt->ScreenRect();
    centre = {r.x + r.width / 2, r.y + r.height / 2};
    size = GetHightLightScaleSize(*rt);
  } else {
    Camera* cam = Camera::main();
    if (!cam) return;
    centre = cam->WorldToScreenPoint(button->transform().position());
    // A world button: its tap area as it shows on the screen, in this layer's units.
    Vec2 extent{1, 1};
    if (auto* box = button->GetComponent<BoxCollider2D>()) {
      Vec2 s = button->transform().lossyScale();
      extent = {box->size.x * s.x, box->size.y * s.y};
    }
    Vec3 at = button->transform().position();
    // Projecting two opposite corners turns world units into pixels at the camera's current view.
    // Dividing by the canvas scale gives layer units: corners 300 pixels apart at scale 2 make
    // 150, plus a margin of 40 on a screen 1000 high, so 190.
    Vec2 a = cam->WorldToScreenPoint({at.x - extent.x / 2, at.y - extent.y / 2, at.z});
    Vec2 b = cam->WorldToScreenPoint({at.x + extent.x / 2, at.y + extent.y / 2, at.z});
    float k = canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1;
    int margin = engine().screenHeight() / 25;
    size = {std::abs(b.x - a.x) / k + static_cast<float>(margin), std::abs(b.y - a.y) / k + static_cast<float>(margin)};
  }
  // When the point has no local position the frame keeps its old place, but the size is still
  // updated.
  if (auto local = layer->ScreenToLocal(centre)) frameRect->anchoredPosition = *local;
  frameRect->sizeDelta = size;
}

}  // namespace pelvora
