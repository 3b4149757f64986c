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
  // Gets what drawing `item` will need ready ahead of its first frame: its picture's raster of
  // exactly the look it will be drawn with (made on the worker; see SpriteCache::PrepareAhead),
  // or its label's textures. A label without text (the code fills it in later) warms the fonts
  // it will be drawn in. False when its picture is missing.
  bool Prepare(const DrawItem& item);
  // Makes everything the list's items need without drawing (labels on the text worker
  // meanwhile) and waits up to `wait` seconds for the rasters it asked the workers for; what it
  // made counts in the stats of the next Draw.
  void PrepareFrame(const DrawList& list, int height, double wait);
  // Rasterises a picture ahead as it will be drawn upright at `pixels` (nothing: its own size).
  bool PreparePicture(const std::string& picture, Vec2 pixels);
  // Takes the rasters made ahead, turning them into textures for up to `seconds` (the rest as
  // they are first drawn); false once none is left.
  bool TakePrepared(double seconds);
  // Keeps everything made so far while the scene it was made for has not drawn yet.
  void HoldPrepared(bool on);
  SpriteCache& sprites() { return sprites_; }
  TextRenderer& text() { return text_; }

  // The styles of a label's textures: the letters alone, and for labels drawn in layers
  // (shadow, effects) the outline as a layer of its own.
  struct LabelLooks {
    bool drawn = false;
    bool layered = false;
    LabelStyle letters;
    int outline = 0;
    // The one texture of a label drawn in one piece: the letters with their outline baked in.
    LabelStyle Whole(const Text& text) const;
    // The outline layer of a label drawn in layers.
    LabelStyle Rim() const;
    // Every texture the label is drawn with.
    struct Textures {
      LabelStyle styles[2];
      int count = 0;
    };
    Textures All(const Text& text) const;
  };
  static LabelLooks LooksOf(const DrawItem& item);
  // The quad through which an item's picture is drawn as one plain copy of a raster of exactly
  // its look, in screen pixels (y down); nothing when it is drawn otherwise (filled, with
  // effects, no picture). `local` becomes the rectangle drawn (its picture's aspect kept).
  std::optional<PictureQuad> ExactQuad(const DrawItem& item, Rect& local);

 private:
  void DrawPicture(const DrawItem& item);
  void DrawText(const DrawItem& item);
  void DrawLayeredText(const DrawItem& item, const LabelLooks& looks);
  // Draws `local` (in the item's units) with the whole texture, or with `color` alone when
  // there is none.
  void DrawQuad(SDL_Texture* texture, const Affine2D& toScreen, Rect local, bool flipX, bool flipY, Color color,
                bool tint);
  // Draws triangles given in the item's units; picture coordinates have (0,0) at the lower left.
  void DrawTriangles(SDL_Texture* texture, const Affine2D& toScreen, const std::vector<UIVertex>& tris, bool tint);
  // Sets the text worker rendering the labels of the list not made yet.
  void StartLabelsAhead(const DrawList& list);
  Affine2D ToPixels(const Affine2D& toScreen) const;

  SDL_Renderer* renderer_;
  SpriteCache sprites_;
  TextRenderer text_;
  bool software_ = false;
  int height_ = 0;
  uint64_t frame_ = 0;
  RenderStats stats_;
  // Made by PrepareFrame for the frame drawn next.
  size_t preparedRasters_ = 0, preparedLabels_ = 0;
  size_t copies_ = 0, transformed_ = 0;
};

}  // namespace pelvora
