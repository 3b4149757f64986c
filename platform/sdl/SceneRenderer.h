#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sdl/FontLocator.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SpriteCache.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/MeshEffect.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pelvora {

class Engine;

// Draws a frame's draw list with an SDL renderer: textured quads (rotated and mirrored as their
// maps say), plain rectangles, filled images, text labels with outline and shadow, and
// triangles changed by effects; items inside a mask are clipped to it.
class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, std::optional<FontChoice> font);

  // Clears to the camera's background and draws every item on an output `height` pixels high.
  void Draw(const DrawList& list, int height);
  const RenderStats& stats() const { return stats_; }
  // Rasterises a picture now as it will be drawn upright at `pixels` (nothing: its own size); with
  // no picture, warms the font at the text size pixels.x.
  bool PreparePicture(const std::string& picture, Vec2 pixels);
  SpriteCache& sprites() { return sprites_; }
  TextRenderer& text() { return text_; }

 private:
  void DrawPicture(const DrawItem& item);
  void DrawText(const DrawItem& item);
  void DrawLayeredText(const DrawItem& item, LabelStyle style, int outline);
  // Draws `local` (in the item's units) with the whole texture, or with `color` alone when
  // there is none.
  void DrawQuad(SDL_Texture* texture, const Affine2D& toScreen, Rect local, bool flipX, bool flipY, Color color,
                bool tint);
  // Draws triangles given in the item's units; picture coordinates have (0,0) at the lower left.
  void DrawTriangles(SDL_Texture* texture, const Affine2D& toScreen, const std::vector<UIVertex>& tris, bool tint);
  Affine2D ToPixels(const Affine2D& toScreen) const;

  SDL_Renderer* renderer_;
  SpriteCache sprites_;
  TextRenderer text_;
  bool software_ = false;
  int height_ = 0;
  uint64_t frame_ = 0;
  RenderStats stats_;
  size_t copies_ = 0, transformed_ = 0;
};

}  // namespace pelvora
