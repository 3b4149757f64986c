/*
 * Flattens the scene into one ordered list of draw items. Build first adds the world sprites and
 * the texts outside canvases, then has a Builder walk each canvas layer, handing layouts and clip
 * rectangles down from parent to child. Later items cover earlier ones, so the order of these
 * passes matters. Items hold pointers to live components and views of their picture names, so a
 * list must be used before those change or go away.
 */
#include "platform/ui/DrawList.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MeshEffect.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Touching edges count as overlap, so a rectangle of zero size can still pass; that is why Element
// tests for an empty clip separately.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Rectangles that don't meet give zero size, not a negative one: spans 0 to 10 and 20 to 30 give
// x0 = 20, x1 = 10 and width 0. The result is still a clip, one that lets nothing through.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Tests the box around the mapped rectangle, so a rotated item near a screen corner can be kept
// though none of it shows.
bool OnScreen(const Affine2D& m, const Rect& r, const Engine& e) {
  Rect b = BoundsOf(m, r);
  return b.x <= static_cast<float>(e.screenWidth()) && b.y <= static_cast<float>(e.screenHeight()) &&
         b.x + b.width >= 0 && b.y + b.height >= 0;
}

void AddEffects(const GameObject& o, DrawItem& item) {
  for (auto& c : o.components()) {
    auto* fx = dynamic_cast<MeshEffect*>(c.get());
    if (fx && !fx->IsDestroyed() && fx->enabled()) item.effects.push_back(fx);
  }
}

// The font size follows the area scale: size 20 under a scale of 1.5 gives 30 pixels, while
// stretching by 2 and 0.5 leaves it at 20.
DrawItem TextItem(const Text& t, const Rect& rect, const Affine2D& toScreen) {
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.rect = rect;
  item.toScreen = toScreen;
  item.color = t.color;
  item.text = &t;
  item.fontPixels = t.fontSize * toScreen.UniformScale();
  item.source = &t.gameObject();
  AddEffects(t.gameObject(), item);
  return item;
}

class Builder {
 public:
  // Indexes the buttons that name a target graphic once per build, so ButtonFor needs a look-up
  // instead of a search for each image. If two buttons name the same graphic, the one found later
  // wins.
  Builder(const Engine& e, DrawList& out) : engine_(e), out_(out) {
    for (Button* b : e.FindObjectsOfType<Button>()) {
      if (Graphic* g = b->targetGraphic.Get()) buttonOf_[g] = b;
    }
  }

  void Layer(const Canvas& canvas) {
    UILayout layout = RectTransform::LayoutOf(canvas.gameObject());
    if (layout.visible) Visit(canvas.gameObject(), layout, std::nullopt);
  }

 private:
  // The clip is passed by value: a mask narrows it for its own graphic and everything beneath,
  // while its siblings keep the parent's. A rotated mask clips to the upright box around it.
  void Visit(const GameObject& o, const UILayout& layout, std::optional<Rect> clip) {
    bool element = o.GetComponent<RectTransform>() != nullptr;
    if (auto* m = o.GetComponent<RectMask>(); m && m->enabled() && element) {
      Rect r = BoundsOf(layout.toScreen, layout.rect);
      clip = clip ? Intersect(*clip, r) : r;
    }
    if (element) Element(o, layout, clip);
    for (size_t i = 0; i < o.childCount(); ++i) {
      const GameObject& ch = *o.child(i);
      if (!ch.activeInHierarchy() || ch.IsDestroyed()) continue;
      // A disabled canvas hides its whole subtree. One that is a layer is skipped because Build
      // visits it through Layers; going into it here would draw it twice.
      if (auto* c = ch.GetComponent<Canvas>(); c && (!c->enabled() || c->isLayer())) continue;
      auto* rt = ch.GetComponent<RectTransform>();
      // A child without a RectTransform draws nothing itself but passes the layout on, so elements
      // below it are still placed.
      Visit(ch, rt ? rt->ChildLayout(layout) : layout, clip);
    }
  }

  static void Clip(DrawItem& item, const std::optional<Rect>& clip) {
    if (!clip) return;
    item.clipped = true;
    item.clip = *clip;
  }

  void Element(const GameObject& o, const UILayout& layout, const std::optional<Rect>& clip) {
    auto* g = o.GetComponent<Graphic>();
    // Only this object's item is dropped; Visit still goes on to its children.
    if (!g || !g->enabled() || g->color.a <= 0) return;
    // Texts leave before the screen and mask tests below, so a label outside them still gets an
    // item, with its clip attached.
    if (auto* t = dynamic_cast<const Text*>(g)) {
      if (t->text.empty()) return;
      out_.items.push_back(TextItem(*t, layout.rect, layout.toScreen));
      Clip(out_.items.back(), clip);
      return;
    }
    auto* img = dynamic_cast<const Image*>(g);
    if (!img || !OnScreen(layout.toScreen, layout.rect, engine_)) return;
    // Scrolled out of its mask: nothing of it would show.
    if (clip && (clip->width <= 0 || clip->height <= 0 || !Overlap(*clip, BoundsOf(layout.toScreen, layout.rect)))) {
      return;
    }
    DrawItem item;
    item.kind = DrawItem::Kind::Image;
    item.rect = layout.rect;
    item.toScreen = layout.toScreen;
    item.color = img->color;
    item.sprite = img->sprite;
    item.type = img->type;
    item.fillMethod = img->fillMethod;
    item.fillAmount = img->fillAmount;
    item.fillReverse = img->fillReverse;
    item.preserveAspect = img->preserveAspect;
    item.source = &o;
    if (const Button* b = ButtonFor(*img)) {
      Button::Look look = b->CurrentLook();
      item.color = Multiply(item.color, look.tint);
      if (look.sprite) item.sprite = *look.sprite;
    }
    AddEffects(o, item);
    Clip(item, clip);
    out_.items.push_back(std::move(item));
  }

  // A button found on the image's own object counts only if it names no other target; otherwise
  // its look belongs to that graphic.
  const Button* ButtonFor(const Image& img) const {
    if (auto it = buttonOf_.find(&img); it != buttonOf_.end()) return it->second;
    const Button* b = img.GetComponent<Button>();
    if (b && b->enabled() && !b->targetGraphic.Get()) return b;
    return nullptr;
  }

  const Engine& engine_;
  DrawList& out_;
  std::unordered_map<const Graphic*, const Button*> buttonOf_;
};

}  // namespace

DrawList DrawList::Build(const Engine& engine) {
  DrawList list;
  Camera* cam = Camera::main();
  // Without a main camera the world sprites, world texts and world-space canvases are all left
  // out, but overlay canvases are still listed.
  if (cam) {
    list.hasCamera = true;
    list.background = cam->backgroundColor;
    Affine2D view = cam->WorldToScreenMatrix();

    std::vector<SpriteRenderer*> sprites;
    for (SpriteRenderer* r : engine.FindObjectsOfType<SpriteRenderer>()) {
      if (r->enabled() && !r->sprite.empty() && r->color.a > 0) sprites.push_back(r);
    }
    // std::sort may reorder equal elements, so the instance id settles ties and overlapping
    // sprites keep the same order from frame to frame.
    std::sort(sprites.begin(), sprites.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
      if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
      if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
      return a->InstanceId() < b->InstanceId();
    });
    for (const SpriteRenderer* r : sprites) {
      DrawItem item;
      // Places the pivot at the object's origin: a 2 by 1 sprite with pivot 0.5, 0.5 starts at -1,
      // -0.5.
      item.rect = {-r->pivot.x * r->size.x, -r->pivot.y * r->size.y, r->size.x, r->size.y};
      item.toScreen = view * WorldMatrixOf(r->transform());
      if (!OnScreen(item.toScreen, item.rect, engine)) continue;
      item.color = r->color;
      item.sprite = r->sprite;
      item.flipX = r->flipX;
      item.flipY = r->flipY;
      item.source = &r->gameObject();
      list.items.push_back(std::move(item));
    }

    std::vector<Text*> texts;
    for (Text* t : engine.FindObjectsOfType<Text>()) {
      // Texts under a canvas are left to the Builder, which would otherwise list them a second
      // time.
      if (t->enabled() && !t->text.empty() && t->color.a > 0 && !t->GetComponentInParent<Canvas>()) texts.push_back(t);
    }
    std::sort(texts.begin(), texts.end(), [](const Text* a, const Text* b) { return a->InstanceId() < b->InstanceId(); });
    for (const Text* t : texts) {
      Rect box;
      if (auto* rt = t->GetComponent<RectTransform>()) {
        box = {-rt->sizeDelta.x * rt->pivot.x, -rt->sizeDelta.y * rt->pivot.y, rt->sizeDelta.x, rt->sizeDelta.y};
      }
      list.items.push_back(TextItem(*t, box, view * WorldMatrixOf(t->transform())));
    }
  }

  Builder builder(engine, list);
  for (auto mode : {Canvas::RenderMode::WorldSpace, Canvas::RenderMode::ScreenSpaceOverlay}) {
    if (mode == Canvas::RenderMode::WorldSpace && !cam) continue;
    for (const Canvas* c : Canvas::Layers(engine, mode)) builder.Layer(*c);
  }
  return list;
}

}  // namespace pelvora
