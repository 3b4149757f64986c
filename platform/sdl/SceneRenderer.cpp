/*
 * Turns a draw list into SDL calls, and can make the costly parts, picture rasters and label
 * textures, before the frame that shows them. Preparing and drawing work out their requests
 * through the same helpers, ExactQuad for pictures and LooksOf for labels, so that what was made
 * ahead is what the drawing asks for. Draw walks the items in list order and sends each to
 * DrawText or DrawPicture, which end in a plain copy, DrawQuad or DrawTriangles. All pixel
 * positions depend on `height_`, which PrepareFrame and Draw set, so both need the same height for
 * one frame.
 */
#include "platform/sdl/SceneRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/ImageFill.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

// Clamping comes first so that a colour beyond the range saturates instead of wrapping: 1.2 gives
// 255, and 0.5 gives 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color Bytes(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// DrawQuad reads a quad's edges with these two: Dot is near zero for square corners, and Cross is
// negative for a mirrored picture, as y runs down there.
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// `local` shrunk to the picture's aspect ratio, centred.
Rect Fit(const Rect& local, Vec2 picture) {
  // A picture or rectangle without area has no aspect to keep, and an empty picture would divide
  // by zero below.
  if (picture.x <= 0 || picture.y <= 0 || local.width <= 0 || local.height <= 0) return local;
  // The smaller ratio makes both sides fit: a 200x100 picture in a 100x100 rectangle gets k = 0.5,
  // so it is 100x50 with 25 free above and below.
  float k = std::min(local.width / picture.x, local.height / picture.y);
  float w = picture.x * k, h = picture.y * k;
  return {local.x + (local.width - w) / 2, local.y + (local.height - h) / 2, w, h};
}

std::vector<UIVertex> QuadVertices(const Rect& r, Color color) {
  std::vector<UIVertex> v;
  // Each point serves as picture coordinate and as fraction of the rectangle, so (0,0) lands on
  // r.x, r.y.
  for (Vec2 uv : ImageFill::FullQuad()) v.push_back({{r.x + uv.x * r.width, r.y + uv.y * r.height}, uv, color});
  return v;
}

// Item units have y up, so the picture's top is y1. A flip only swaps which corner counts as the
// start: a 10x20 rectangle at the origin on a 100 pixel high output gives corner (0,80) with edges
// (10,0) and (0,20), and with flipX corner (10,80) with edges (-10,0) and (0,20).
PictureQuad QuadOf(const Affine2D& toPixels, const Rect& r, bool flipX, bool flipY) {
  float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  // The corners where the picture's top left, top right and bottom left land.
  Vec2 tl = toPixels.Apply({flipX ? x1 : x0, flipY ? y0 : y1});
  Vec2 tr = toPixels.Apply({flipX ? x0 : x1, flipY ? y0 : y1});
  Vec2 bl = toPixels.Apply({flipX ? x1 : x0, flipY ? y1 : y0});
  return {tl, tr - tl, bl - tl};
}

// Pictures that are filled or changed by effects are drawn scaled from a raster near this size.
Vec2 ScaledPixels(const DrawItem& item) {
  Vec2 px = item.toScreen.AxisScale();
  return {px.x * item.rect.width, px.y * item.rect.height};
}

}  // namespace

// The renderer is borrowed: it is kept as a bare pointer and shared with both caches, so it has to
// outlive them.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::optional<FontChoice> font)
    : renderer_(renderer), sprites_(renderer), text_(renderer, std::move(font)) {
  SDL_RendererInfo info;
  // `info` is read only if the query succeeded; otherwise the renderer counts as not being
  // software.
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

std::optional<PictureQuad> SceneRenderer::ExactQuad(const DrawItem& item, Rect& local) {
  // Set before the early return, since DrawPicture goes on with `local` when there is no exact
  // quad.
  local = item.rect;
  const bool filled = item.kind == DrawItem::Kind::Image && item.type == Image::Type::Filled;
  if (item.kind == DrawItem::Kind::Text || item.sprite.empty() || filled || !item.effects.empty()) return std::nullopt;
  if (item.preserveAspect) {
    // While the picture's size is unknown the whole rectangle is kept.
    if (auto size = sprites_.SizeOf(item.sprite)) local = Fit(local, *size);
  }
  return QuadOf(ToPixels(item.toScreen), local, item.flipX, item.flipY);
}

// Follows the same choices as DrawText and DrawPicture. An item that draws nothing, or a plain
// rectangle, counts as ready.
bool SceneRenderer::Prepare(const DrawItem& item) {
  if (item.kind == DrawItem::Kind::Text) {
    LabelLooks looks = LooksOf(item);
    if (!looks.drawn) return true;
    LabelLooks::Textures textures = looks.All(*item.text);
    for (int i = 0; i < textures.count; ++i) {
      const LabelStyle& s = textures.styles[i];
      if (!item.text->text.empty()) {
        text_.Get(item.text->text, s);
      } else {
        // Without a text only fonts can be made ready: the plain one for each style, and the
        // outlined one as well where the style has an outline.
        text_.Warm(s.pixels, s.bold, 0);
        if (s.outline > 0) text_.Warm(s.pixels, s.bold, s.outline);
      }
    }
    return true;
  }
  if (item.sprite.empty()) return true;
  Rect local;
  if (auto quad = ExactQuad(item, local)) return sprites_.PrepareAhead(item.sprite, *quad);
  // Filled pictures and those with effects have no exact quad, so they are fetched at the size
  // DrawPicture will ask for.
  return !sprites_.Get(item.sprite, ScaledPixels(item)).placeholder;
}

void SceneRenderer::StartLabelsAhead(const DrawList& list) {
  for (const DrawItem& item : list.items) {
    if (item.kind != DrawItem::Kind::Text) continue;
    LabelLooks looks = LooksOf(item);
    if (!looks.drawn) continue;
    LabelLooks::Textures textures = looks.All(*item.text);
    // A layered label with an outline needs two textures, any other drawn label one.
    for (int i = 0; i < textures.count; ++i) text_.Ahead(item.text->text, textures.styles[i]);
  }
  text_.StartAhead();
}

void SceneRenderer::PrepareFrame(const DrawList& list, int height, double wait) {
  // Has to come before the first Prepare: exact quads are measured from the top of the output, and
  // an old height would ask for quads that Draw does not use.
  height_ = height;
  const size_t rasterisedBefore = sprites_.rasterisedThisFrame();
  const size_t labelsBefore = text_.renderedThisFrame();
  StartLabelsAhead(list);
  for (const DrawItem& item : list.items) {
    // Pictures go first, while the text worker is busy with the labels started above; the labels
    // are collected afterwards.
    if (item.kind != DrawItem::Kind::Text) Prepare(item);
  }
  // Labels too few to wake the worker for are made here.
  text_.FinishAhead();
  for (const DrawItem& item : list.items) {
    if (item.kind == DrawItem::Kind::Text) Prepare(item);
  }
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 began = SDL_GetPerformanceCounter();
  // The time is counted from here, not from the start of the method. Even a `wait` of 0 makes one
  // pass, which takes rasters with no time to spare and then leaves.
  for (;;) {
    const double left = wait - static_cast<double>(SDL_GetPerformanceCounter() - began) / freq;
    sprites_.TakePrepared(std::max(left, 0.0));
    if (sprites_.preparing() == 0 || left <= 0) break;
    SDL_Delay(1);
  }
  // Added up rather than assigned, so several calls before one Draw all count; Draw sets the sums
  // back to zero.
  preparedRasters_ += sprites_.rasterisedThisFrame() - rasterisedBefore;
  preparedLabels_ += text_.renderedThisFrame() - labelsBefore;
}

bool SceneRenderer::PreparePicture(const std::string& picture, Vec2 pixels) {
  if (pixels.x <= 0 || pixels.y <= 0) {
    auto own = sprites_.SizeOf(picture);
    if (!own) return false;
    pixels = *own;
  }
  // The quad of an upright picture at the origin: 64x32 pixels give the edges (64,0) and (0,32).
  // It needs no output height.
  return sprites_.PrepareAhead(picture, {{0, 0}, {pixels.x, 0}, {0, pixels.y}});
}

bool SceneRenderer::TakePrepared(double seconds) {
  sprites_.TakePrepared(seconds);
  // Counted after the taking, so the call that takes the last raster already answers false.
  return sprites_.preparing() > 0;
}

void SceneRenderer::HoldPrepared(bool on) {
  sprites_.Hold(on);
  text_.Hold(on);
}

// The flip is applied after `m`: on an output 720 high, a point that `m` puts at y = 700 lands at
// 20.
Affine2D SceneRenderer::ToPixels(const Affine2D& m) const {
  // The renderer's pixels run downwards from the top.
  return Affine2D{1, 0, 0, -1, 0, static_cast<float>(height_)} * m;
}

void SceneRenderer::Draw(const DrawList& list, int height) {
  height_ = height;
  // Work done ahead between frames (PreparePicture) is no part of this frame's cost.
  const size_t rasterisedBefore = sprites_.rasterisedThisFrame();
  const size_t labelsBefore = text_.renderedThisFrame();
  SDL_Color bg = Bytes(list.background);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderClear(renderer_);
  // Plain rectangles are drawn with the renderer's own blend mode, and without this a half
  // transparent one would replace what lies under it.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Labels not made yet are rendered on the text worker while the pictures before them draw.
  StartLabelsAhead(list);
  // Remembers that SDL still holds a clip, so that it is lifted once when a run of clipped items
  // ends.
  bool clipping = false;
  for (const DrawItem& item : list.items) {
    if (item.clipped) {
      // Pixels from the top: the clip's upper edge gives its row.
      int x0 = static_cast<int>(std::floor(item.clip.x)), x1 = static_cast<int>(std::ceil(item.clip.x + item.clip.width));
      // Edges are rounded outwards so that partly covered pixels stay visible: with height 100, a
      // clip from y = 10.5 to 30.5 gives rows 69 up to, but not including, 90.
      int y0 = height - static_cast<int>(std::ceil(item.clip.y + item.clip.height));
      int y1 = height - static_cast<int>(std::floor(item.clip.y));
      // An empty rectangle would switch SDL's clipping off rather than hide everything.
      if (x1 <= x0 || y1 <= y0) continue;
      SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
      SDL_RenderSetClipRect(renderer_, &r);
      clipping = true;
    } else if (clipping) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      clipping = false;
    }
    if (item.kind == DrawItem::Kind::Text) {
      DrawText(item);
    } else {
      DrawPicture(item);
    }
  }
  // The clip belongs to the renderer and would also cut what is drawn after this call.
  if (clipping) SDL_RenderSetClipRect(renderer_, nullptr);
  stats_.items = list.items.size();
  // Both counters cover only pictures with an exact quad: those copied from their raster, and
  // those drawn from a fallback. Labels, plain rectangles and filled pictures are in neither.
  stats_.plainCopies = copies_;
  stats_.transformed = transformed_;
  copies_ = transformed_ = 0;
  // What PrepareFrame made for this frame counts as its own.
  stats_.picturesRasterised = sprites_.rasterisedThisFrame() - rasterisedBefore + std::exchange(preparedRasters_, 0);
  stats_.labelsRendered = text_.renderedThisFrame() - labelsBefore + std::exchange(preparedLabels_, 0);
  // Raised first, so both caches get the same number and the first frame ends as 1. PrepareFrame
  // does not advance it.
  ++frame_;
  sprites_.EndFrame(frame_);
  text_.EndFrame(frame_);
}

void SceneRenderer::DrawPicture(const DrawItem& item) {
  SDL_Texture* texture = nullptr;
  bool tint = true;
  Rect local = item.rect;
  const bool filled = item.kind == DrawItem::Kind::Image && item.type == Image::Type::Filled;
  if (auto quad = ExactQuad(item, local)) {
    // A picture as it lands on the screen: one plain copy of a raster of exactly that look.
    SpriteCache::Placed placed = sprites_.Place(item.sprite, *quad);
    if (placed.texture) {
      SDL_Color c = Bytes(item.color);
      // SDL keeps these values on the texture, so they are set before each copy; otherwise the
      // last tint would show again.
      SDL_SetTextureColorMod(placed.texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(placed.texture, c.a);
      SDL_Rect dst{placed.x, placed.y, placed.width, placed.height};
      SDL_RenderCopy(renderer_, placed.texture, nullptr, &dst);
      ++copies_;
      return;
    }
    // A placeholder shows as it is, so that it cannot pass for art.
    DrawQuad(placed.fallback.texture, item.toScreen, local, item.flipX, item.flipY, item.color, !placed.fallback.placeholder);
    ++transformed_;
    return;
  }
  if (!item.sprite.empty()) {
    SpriteCache::Picture pic = sprites_.Get(item.sprite, ScaledPixels(item));
    texture = pic.texture;
    // A placeholder shows as it is, so that it cannot pass for art.
    tint = !pic.placeholder;
    // A placeholder's size says nothing about the picture's aspect, so it fills the whole
    // rectangle.
    if (item.preserveAspect && !pic.placeholder) local = Fit(local, pic.size);
  }
  // Only items without a picture get here, as ExactQuad takes every other unfilled one without
  // effects; `texture` is null and DrawQuad paints the bare colour.
  if (!filled && item.effects.empty()) {
    DrawQuad(texture, item.toScreen, local, item.flipX, item.flipY, item.color, tint);
    return;
  }
  std::vector<UIVertex> tris;
  if (filled) {
    // Position and picture coordinate come from the same point, so a partial fill cuts the picture
    // off instead of squeezing it.
    for (Vec2 uv : ImageFill::Triangles(item.fillMethod, item.fillAmount, item.fillReverse)) {
      tris.push_back({{local.x + uv.x * local.width, local.y + uv.y * local.height}, uv, item.color});
    }
  } else {
    tris = QuadVertices(local, item.color);
  }
  // Effects run in list order, each on the triangles the one before it left.
  for (MeshEffect* fx : item.effects) fx->ModifyMesh(tris);
  DrawTriangles(texture, item.toScreen, tris, tint);
}

SceneRenderer::LabelLooks SceneRenderer::LooksOf(const DrawItem& item) {
  LabelLooks looks;
  const Text& t = *item.text;
  Vec2 axis = item.toScreen.AxisScale();
  // The callers divide by both scales, so a label squashed to nothing has to stop here.
  if (axis.x <= 0 || axis.y <= 0) return looks;
  LabelStyle& style = looks.letters;
  style.pixels = std::max(1, static_cast<int>(std::lround(item.fontPixels)));
  // `drawn` is still false here, so tiny labels are skipped: 1.4 font pixels round to 1 and are
  // dropped, 1.5 round to 2 and are drawn.
  if (style.pixels < 2) return looks;
  looks.drawn = true;
  style.bold = t.bold;
  style.align = TextLayout::HorizontalOf(t.alignment);
  style.lineSpacing = t.lineSpacing;
  // Wrapping is done in texture pixels, rounded down so that lines do not outgrow the rectangle:
  // 100 units at scale 1.5 wrap at 150.
  if (t.wrap && item.rect.width > 0) style.wrapWidth = std::max(1, static_cast<int>(std::floor(item.rect.width * axis.x)));
  if (t.outline.a > 0) {
    // The width is a share of the letter size, but at least one pixel, so a thin outline does not
    // vanish: 0.1 of 30 gives 3, and 0.05 of 8 still gives 1.
    looks.outline = std::max(1, static_cast<int>(std::lround(t.outlineWidth * static_cast<float>(style.pixels))));
  }
  looks.layered = t.shadow.a > 0 || !item.effects.empty();
  return looks;
}

LabelStyle SceneRenderer::LabelLooks::Whole(const Text& t) const {
  LabelStyle whole = letters;
  if (outline > 0) {
    whole.outline = outline;
    // One tint cannot colour letters and outline apart, so both colours are baked in. The letters
    // are baked opaque, as the item's alpha is applied when the label is drawn.
    whole.color = {t.color.r, t.color.g, t.color.b, 1};
    whole.outlineColor = t.outline;
  }
  return whole;
}

SceneRenderer::LabelLooks::Textures SceneRenderer::LabelLooks::All(const Text& t) const {
  Textures all;
  if (layered) {
    // These have to be the very styles DrawText and DrawLayeredText ask for, or the work done
    // ahead would not be found. At most two are added, which is what `styles` holds.
    all.styles[all.count++] = letters;
    if (outline > 0) all.styles[all.count++] = Rim();
  } else {
    all.styles[all.count++] = Whole(t);
  }
  return all;
}

LabelStyle SceneRenderer::LabelLooks::Rim() const {
  LabelStyle rim = letters;
  rim.outline = outline;
  // White inside and out makes one solid shape, which can be tinted as the outline and again as
  // the shadow.
  rim.color = Color::White();
  rim.outlineColor = Color::White();
  return rim;
}

void SceneRenderer::DrawText(const DrawItem& item) {
  const Text& t = *item.text;
  LabelLooks looks = LooksOf(item);
  if (!looks.drawn) return;
  if (looks.layered) {
    DrawLayeredText(item, looks);
    return;
  }
  Vec2 axis = item.toScreen.AxisScale();
  TextRenderer::Label label = text_.Get(t.text, looks.Whole(t));
  if (!label.texture) return;
  // One texture pixel per screen pixel when the label is upright and unscaled.
  Vec2 size{static_cast<float>(label.width) / axis.x, static_cast<float>(label.height) / axis.y};
  Vec2 at = TextLayout::PlaceBlock(item.rect, size, t.alignment);
  Rect block{at.x, at.y, size.x, size.y};
  // A baked label already has its colours, so only the item's alpha is applied; the others get the
  // item's full colour.
  Color color = label.baked ? Color{1, 1, 1, item.color.a} : item.color;
  if (item.effects.empty()) {
    DrawQuad(label.texture, item.toScreen, block, false, false, color, true);
    return;
  }
  std::vector<UIVertex> tris = QuadVertices(block, color);
  for (MeshEffect* fx : item.effects) fx->ModifyMesh(tris);
  DrawTriangles(label.texture, item.toScreen, tris, true);
}

void SceneRenderer::DrawLayeredText(const DrawItem& item, const LabelLooks& looks) {
  // Letters, outline and shadow as separate white layers tinted apart: an effect then colours
  // the letters alone, and the outline keeps its colour around them.
  const Text& t = *item.text;
  const LabelStyle& style = looks.letters;
  Vec2 axis = item.toScreen.AxisScale();
  TextRenderer::Label letters = text_.Get(t.text, style);
  if (!letters.texture) return;
  TextRenderer::Label rim;
  if (looks.outline > 0) rim = text_.Get(t.text, looks.Rim());
  // Without an outline texture the inset is 0 and the letters are placed by their own size.
  int o = rim.texture ? looks.outline : 0;
  // The block is placed as a baked outlined label would be; the letters sit `o` pixels in.
  int outerW = rim.texture ? rim.width : letters.width, outerH = rim.texture ? rim.height : letters.height;
  Vec2 outerSize{static_cast<float>(outerW) / axis.x, static_cast<float>(outerH) / axis.y};
  Vec2 at = TextLayout::PlaceBlock(item.rect, outerSize, t.alignment);
  Rect outer{at.x, at.y, outerSize.x, outerSize.y};
  float inX = static_cast<float>(o) / axis.x, inY = static_cast<float>(o) / axis.y;
  Vec2 lettersSize{static_cast<float>(letters.width) / axis.x, static_cast<float>(letters.height) / axis.y};
  // Measured down from the top edge, as y runs up: with an outer height of 41, an inset of 3 and
  // letters 34 high, they start at 4 and end 3 below the top.
  Rect inner{outer.x + inX, outer.y + outer.height - inY - lettersSize.y, lettersSize.x, lettersSize.y};
  float alpha = item.color.a;
  // Multiplying by the item's alpha fades shadow and outline together with the letters.
  auto tinted = [alpha](Color c) { return Color{c.r, c.g, c.b, c.a * alpha}; };
  if (t.shadow.a > 0) {
    // The offset is a share of the letter size: 0.1 at 30 pixels moves the shadow by 3 screen
    // pixels, turned into item units here.
    Vec2 shift{t.shadowOffset.x * static_cast<float>(style.pixels) / axis.x,
               t.shadowOffset.y * static_cast<float>(style.pixels) / axis.y};
    // An outlined label casts the shadow of its outline shape. Shadow, outline and letters are
    // drawn in this order so that each covers the one before.
    const TextRenderer::Label& shape = rim.texture ? rim : letters;
    Rect r = rim.texture ? outer : inner;
    r.x += shift.x;
    r.y += shift.y;
    DrawQuad(shape.texture, item.toScreen, r, false, false, tinted(t.shadow), true);
  }
  if (rim.texture) DrawQuad(rim.texture, item.toScreen, outer, false, false, tinted(t.outline), true);
  if (item.effects.empty()) {
    DrawQuad(letters.texture, item.toScreen, inner, false, false, item.color, true);
    return;
  }
  std::vector<UIVertex> tris = QuadVertices(inner, item.color);
  for (MeshEffect* fx : item.effects) fx->ModifyMesh(tris);
  DrawTriangles(letters.texture, item.toScreen, tris, true);
}

void SceneRenderer::DrawQuad(SDL_Texture* texture, const Affine2D& toScreen, Rect r, bool flipX, bool flipY,
                             Color color, bool tint) {
  Affine2D m = ToPixels(toScreen);
  float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
  // The corners where the picture's top left, top right and bottom left land.
  Vec2 tl = m.Apply({flipX ? x1 : x0, flipY ? y0 : y1});
  Vec2 tr = m.Apply({flipX ? x0 : x1, flipY ? y0 : y1});
  Vec2 bl = m.Apply({flipX ? x1 : x0, flipY ? y1 : y0});
  Vec2 ex = tr - tl, ey = bl - tl;
  float w = ex.Length(), h = ey.Length();
  // An edge this short has no usable direction, and nothing of the quad would be seen.
  if (w < 1e-3f || h < 1e-3f) return;
  SDL_Color c = tint ? Bytes(color) : SDL_Color{255, 255, 255, Byte(color.a)};
  // Compared with w * h, the limit is on the cosine between the edges and so does not depend on
  // the quad's size.
  if (std::fabs(Dot(ex, ey)) > 1e-3f * w * h) {
    // Skewed by a rotated parent with unequal scale: only triangles can draw it.
    std::vector<UIVertex> quad = QuadVertices(r, color);
    // QuadVertices knows nothing of flips, so they are carried over to the picture coordinates.
    for (UIVertex& v : quad) v.uv = {flipX ? 1 - v.uv.x : v.uv.x, flipY ? 1 - v.uv.y : v.uv.y};
    DrawTriangles(texture, toScreen, quad, tint);
    return;
  }
  float angle = std::atan2(ex.y, ex.x) * 180.0f / 3.14159265358979f;
  bool mirrored = Cross(ex, ey) < 0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  if (mirrored) {
    // A vertical flip turned by a half turn is a horizontal flip: keep the turn small.
    flip = SDL_FLIP_VERTICAL;
    // A picture with only flipX has its top edge pointing left, an angle of 180; it becomes a
    // horizontal flip with angle 0.
    if (std::fabs(angle) > 90) {
      flip = SDL_FLIP_HORIZONTAL;
      angle += angle > 0 ? -180 : 180;
    }
  }
  Vec2 centre = tl + (ex + ey) * 0.5f;
  // The rectangle before turning, around the quad's centre, because SDL turns about the middle of
  // `dst` when given no other point.
  SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
  bool upright = std::fabs(angle) < 0.01f && !mirrored;
  if (!texture) {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    if (upright) {
      SDL_RenderFillRectF(renderer_, &dst);
    } else {
      // SDL's rectangle fill cannot turn, so a tilted plain rectangle is made of triangles.
      DrawTriangles(nullptr, toScreen, QuadVertices(r, color), tint);
    }
    return;
  }
  if (software_ && std::fabs(angle) >= 0.01f) {
    // SDL's software renderer turns pictures with jagged edges; its triangles are smoother.
    std::vector<UIVertex> quad = QuadVertices(r, color);
    for (UIVertex& v : quad) v.uv = {flipX ? 1 - v.uv.x : v.uv.x, flipY ? 1 - v.uv.y : v.uv.y};
    DrawTriangles(texture, toScreen, quad, tint);
    return;
  }
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  if (upright) {
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
  } else {
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, std::fabs(angle) < 0.01f ? 0 : angle, nullptr, flip);
  }
}

void SceneRenderer::DrawTriangles(SDL_Texture* texture, const Affine2D& toScreen, const std::vector<UIVertex>& tris,
                                  bool tint) {
  if (tris.empty()) return;
  Affine2D m = ToPixels(toScreen);
  std::vector<SDL_Vertex> v;
  v.reserve(tris.size());
  for (const UIVertex& t : tris) {
    Vec2 p = m.Apply(t.position);
    SDL_Color c = tint ? Bytes(t.color) : SDL_Color{255, 255, 255, Byte(t.color.a)};
    // Picture coordinates start at the bottom and SDL's at the top, hence 1 - y.
    v.push_back({{p.x, p.y}, c, {t.uv.x, 1 - t.uv.y}});
  }
  if (texture) {
    // The colours travel with the vertices, so a tint left on the texture by an earlier copy is
    // cleared.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  // Without an index list each three vertices in a row form a triangle, so effects have to leave a
  // multiple of three.
  SDL_RenderGeometry(renderer_, texture, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

}  // namespace pelvora
