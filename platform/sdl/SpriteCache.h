#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace pelvora {

// Pictures by name (resources/art/<name>.svg), rasterised at the size they are drawn on screen
// so that they stay sharp. Sizes are rounded up to steps of a quarter octave: a picture drawn
// at a new size within the step reuses its raster, a bigger change rasterises it again. Rasters
// unused for a while are freed. A missing or unreadable picture gives a placeholder and one
// warning naming it.
class SpriteCache {
 public:
  struct Picture {
    SDL_Texture* texture = nullptr;
    // The picture's own size (its SVG width and height).
    Vec2 size;
    bool placeholder = false;
  };

  explicit SpriteCache(SDL_Renderer* renderer);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The picture for drawing at `pixels` (width and height on screen).
  Picture Get(std::string_view name, Vec2 pixels);
  // The picture's own size, read without rasterising; nothing when it is missing.
  std::optional<Vec2> SizeOf(std::string_view name);
  // Frees rasters not used in the last `frames` frames; call once per frame.
  void EndFrame(uint64_t frame, uint64_t frames = 300);

  size_t rasterisedThisFrame() const { return rasterisedThisFrame_; }

  // The width and height an SVG declares (width/height, else its viewBox); nothing when neither.
  static std::optional<Vec2> DeclaredSize(std::string_view svg);
  // The raster step for a scale: rasters are 2^(step/4) times the picture's own size.
  static int StepFor(float scale);

 private:
  struct Raster {
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
  };
  struct Entry {
    std::string svg;
    Vec2 size;
    bool missing = false;
    std::map<int, Raster> rasters;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  Entry& Load(std::string_view name);
  SDL_Texture* Placeholder();

  SDL_Renderer* renderer_;
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
  SDL_Texture* placeholder_ = nullptr;
  uint64_t frame_ = 0;
  size_t rasterisedThisFrame_ = 0;
};

}  // namespace pelvora
