#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace pelvora {

// Where a picture lands on the screen, in pixels (y down): the screen points of its top-left
// corner and of its top edge and left edge as vectors. Mirrored and turned pictures have edges
// that are not (w, 0) and (0, h).
struct PictureQuad {
  Vec2 topLeft, acrossTop, downLeft;
};

// Pictures by name (resources/art/<name>.svg), rasterised at the size they are drawn on screen so
// that they stay sharp and draw as plain copies. A picture drawn the same way (size, mirroring,
// turn) in two frames running gets a raster of exactly that look, its pixels laid out as they
// land on the screen; a look seen once, or while the frame's rasterising time is spent, is drawn
// from the nearest raster of the picture, scaled and turned on the way. Rasters unused for a while
// are freed. A missing or unreadable picture gives a placeholder and one warning naming it.
// Looks known before they are drawn can be rasterised ahead on a worker thread (PrepareAhead).
class SpriteCache {
 public:
  struct Picture {
    SDL_Texture* texture = nullptr;
    // The picture's own size (its SVG width and height).
    Vec2 size;
    bool placeholder = false;
  };
  // A picture ready for one plain copy to `x`, `y` (its size is the texture's), or nothing ready
  // (draw `fallback` through the quad).
  struct Placed {
    SDL_Texture* texture = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    Picture fallback;
  };

  explicit SpriteCache(SDL_Renderer* renderer);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The picture drawn through `quad`: a raster of exactly that look when there is (or may be
  // made) one, else the nearest raster to draw scaled.
  Placed Place(std::string_view name, const PictureQuad& quad);
  // A raster for drawing at `pixels` (width and height on screen), drawn scaled and turned.
  Picture Get(std::string_view name, Vec2 pixels);
  // Makes the raster of exactly this look now, whatever this frame has spent (for pictures known
  // to be needed before they are first drawn); false when the picture is missing.
  bool Prepare(std::string_view name, const PictureQuad& quad);
  // The same made on a worker thread, so that a large picture holds up no frame; TakePrepared
  // puts it to use. False when the picture is missing.
  bool PrepareAhead(std::string_view name, const PictureQuad& quad);
  // Takes the rasters the worker has finished, and turns them into textures for up to `seconds`;
  // the rest become textures when first drawn.
  void TakePrepared(double seconds);
  // Looks asked for ahead that are not textures yet.
  size_t preparing() const;
  // While held nothing is freed for disuse (the scene the rasters are made for has not drawn
  // yet); on release they all count as used in the current frame.
  void Hold(bool on);
  // The picture's own size, read without rasterising; nothing when it is missing.
  std::optional<Vec2> SizeOf(std::string_view name);
  // Frees rasters not used in the last `frames` frames; call once per frame.
  void EndFrame(uint64_t frame, uint64_t frames = 300);
  // Time a frame may spend making rasters of new looks before it draws the rest scaled.
  void SetFrameBudget(double seconds) { budget_ = seconds; }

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
  // A look: the quad's edges rounded to eighths of a pixel.
  struct Look {
    int32_t ax, ay, dx, dy;
    bool operator<(const Look& o) const {
      return ax != o.ax ? ax < o.ax : ay != o.ay ? ay < o.ay : dx != o.dx ? dx < o.dx : dy < o.dy;
    }
  };
  struct Exact {
    SDL_Texture* texture = nullptr;  // none until made
    int offsetX = 0, offsetY = 0, width = 0, height = 0;  // from the quad's centre, rounded
    uint64_t lastAsked = 0, lastUsed = 0;
    bool queued = false;  // with the worker
    SDL_Surface* pixels = nullptr;  // made by the worker, not a texture yet
  };
  struct Entry {
    std::shared_ptr<const std::string> svg;
    Vec2 size;
    bool missing = false;
    std::map<int, Raster> rasters;  // by step
    std::map<Look, Exact> looks;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // A look for the worker, and what it made of it (no pixels: it failed, `error` says why
  // when the picture cannot be read).
  struct Job {
    std::string name;
    std::shared_ptr<const std::string> svg;
    Vec2 size;
    Look key;
    PictureQuad quad;
  };
  struct Done {
    std::string name;
    Look key;
    SDL_Surface* pixels = nullptr;
    std::string error;
  };
  static Look KeyOf(const PictureQuad& quad);
  Entry& Load(std::string_view name);
  SDL_Texture* Placeholder();
  // The SVG rasterised with its aspect kept, `width` pixels wide; none (logged) on failure.
  SDL_Surface* Rasterise(Entry& e, std::string_view name, int width);
  // The two steps below touch nothing shared, so the worker runs them too: the SVG rasterised
  // `width` pixels wide, and the pixels of the picture as they land through the quad. None on
  // failure, with `error` set when the SVG cannot be rasterised (not for a degenerate quad).
  static SDL_Surface* RasterOf(const std::string& svg, int width, std::string& error);
  static SDL_Surface* ExactPixels(const std::string& svg, Vec2 size, const PictureQuad& quad, std::string& error);
  bool MakeExact(Entry& e, std::string_view name, const PictureQuad& quad, Exact& x);
  // Gives the look a texture of the pixels (taken); false when none can be made.
  bool Install(Exact& x, SDL_Surface* pixels);
  bool BudgetLeft() const;
  void Work();

  SDL_Renderer* renderer_;
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
  SDL_Texture* placeholder_ = nullptr;
  uint64_t frame_ = 0;
  size_t rasterisedThisFrame_ = 0;
  double budget_ = 0.004;
  double spentThisFrame_ = 0;
  // Held, or the frame the hold ended: nothing counts as unused since before it.
  bool held_ = false;
  uint64_t heldUntil_ = 0;

  // The workers and their queues, guarded by mutex_.
  static constexpr size_t kWorkers = 2;
  std::vector<std::thread> workers_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::deque<Done> done_;
  bool stopping_ = false;
  // Looks handed to the workers and not taken back yet (main thread), and those taken back whose
  // pixels are to become textures, oldest first.
  size_t inFlight_ = 0;
  std::deque<std::pair<std::string, Look>> taken_;
};

}  // namespace pelvora
