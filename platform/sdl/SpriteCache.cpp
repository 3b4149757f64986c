/*
 * Turns named SVG files into textures and keeps them until they go unused. Load reads a file on
 * its first request into an Entry, and Place then draws from a raster of the exact look, makes one
 * if the frame's time allows, or falls back to a scaled one, at last through Get. PrepareAhead
 * sends looks to worker threads, which produce surfaces only; TakePrepared or Place turns those
 * into textures on the calling side, where renderer_ is used. The mutex guards just the two queues
 * and stopping_, so all public methods belong on one thread. EndFrame sets the frame number by
 * which use is stamped and disuse is judged.
 */
#include "platform/sdl/SpriteCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

// Longest side of a raster that Get makes, and longest quad edge that ExactPixels takes. Get steps
// down until the picture fits: a 64-pixel one may reach step 24, since 64 * 2^6 is exactly 4096.
// ExactPixels gives no pixels instead, and Place then draws scaled.
constexpr int kMaxRaster = 4096;

// The number in an attribute value such as "64", "64px" or "12.5".
std::optional<float> Attribute(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    // Only a whole attribute name counts: in "stroke-width" the "width" follows a hyphen, so the
    // search goes on behind it.
    bool wordStart = at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t';
    size_t eq = at + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (wordStart && eq < tag.size() && tag[eq] == '=') {
      size_t q = tag.find_first_of("\"'", eq);
      if (q == std::string_view::npos) return std::nullopt;
      std::string value(tag.substr(q + 1, tag.find(tag[q], q + 1) - q - 1));
      // A percentage says nothing about pixels, so it counts as no value, and DeclaredSize goes on
      // to the viewBox.
      if (value.empty() || value.back() == '%') return std::nullopt;
      char* end = nullptr;
      float v = std::strtof(value.c_str(), &end);
      return end != value.c_str() && v > 0 ? std::optional<float>(v) : std::nullopt;
    }
    at = eq;
  }
  return std::nullopt;
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {}

SpriteCache::~SpriteCache() {
  {
    // Set under the lock, so that a worker between testing its condition and falling asleep cannot
    // miss the wake-up.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined before anything is freed, because a worker in the middle of a job still adds its
  // surface to done_. Jobs not begun are dropped.
  for (std::thread& w : workers_) w.join();
  for (Done& d : done_) SDL_FreeSurface(d.pixels);
  // The textures belong to renderer_, which therefore has to outlive this cache.
  for (auto& [name, e] : entries_) {
    for (auto& [step, r] : e.rasters) SDL_DestroyTexture(r.texture);
    for (auto& [look, x] : e.looks) {
      if (x.texture) SDL_DestroyTexture(x.texture);
      SDL_FreeSurface(x.pixels);
    }
  }
  if (placeholder_) SDL_DestroyTexture(placeholder_);
}

std::optional<Vec2> SpriteCache::DeclaredSize(std::string_view svg) {
  size_t open = svg.find("<svg");
  if (open == std::string_view::npos) return std::nullopt;
  size_t close = svg.find('>', open);
  std::string_view tag = svg.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open);
  // Both attributes are needed; with one alone the size comes from the viewBox.
  auto w = Attribute(tag, "width"), h = Attribute(tag, "height");
  if (w && h) return Vec2{*w, *h};
  size_t vb = tag.find("viewBox");
  if (vb == std::string_view::npos) return std::nullopt;
  size_t q = tag.find_first_of("\"'", vb);
  if (q == std::string_view::npos) return std::nullopt;
  std::string box(tag.substr(q + 1, tag.find(tag[q], q + 1) - q - 1));
  float v[4];
  const char* p = box.c_str();
  // Reads four numbers parted by spaces or commas: "0 0 64 32" gives a size of 64 by 32, the first
  // two being the origin. Fewer than four numbers give no size.
  for (float& x : v) {
    char* end = nullptr;
    x = std::strtof(p, &end);
    if (end == p) return std::nullopt;
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
  return Vec2{v[2], v[3]};
}

// Rounds up, so that a raster is shrunk rather than enlarged when drawn: scale 1.5 gives 2.34,
// hence step 3, a raster 1.68 times the picture's size. The small subtraction keeps rounding noise
// at an exact step, such as scale 2 (step 4), from lifting it to the next. The lower bound keeps
// the logarithm finite for a scale of zero.
int SpriteCache::StepFor(float scale) {
  return static_cast<int>(std::ceil(4 * std::log2(std::max(scale, 1e-4f)) - 1e-3f));
}

// The entry is added before the file is read and stays when reading fails, so a missing picture
// costs one file access and one warning. Entries are not erased while the cache lives, so the
// reference stays good as others are added.
SpriteCache::Entry& SpriteCache::Load(std::string_view name) {
  if (auto it = entries_.find(name); it != entries_.end()) return it->second;
  Entry& e = entries_[std::string(name)];
  std::string resource = "art/" + std::string(name);
  auto path = Resources::PathOf(resource + ".svg");
  auto text = path ? Resources::ReadFile(*path) : std::nullopt;
  if (!text) {
    e.missing = true;
    Log::Warning("Missing picture '" + std::string(name) + "' (resources/" + resource + ".svg); drawing a placeholder.");
    return e;
  }
  // Shared with the jobs, so that a worker can read the text without touching the entry.
  e.svg = std::make_shared<const std::string>(std::move(*text));
  if (auto size = DeclaredSize(*e.svg)) {
    e.size = *size;
    return e;
  }
  // No declared size: the rasteriser's own reading decides.
  SDL_Surface* s = IMG_LoadSVG_RW(SDL_RWFromConstMem(e.svg->data(), static_cast<int>(e.svg->size())));
  if (s) {
    e.size = {static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
  }
  // A size of zero is refused here because Get and ExactPixels divide by it.
  if (!s || e.size.x <= 0 || e.size.y <= 0) {
    e.missing = true;
    Log::Warning("Picture '" + std::string(name) + "' cannot be read as SVG (" + SDL_GetError() + "); drawing a placeholder.");
  }
  return e;
}

std::optional<Vec2> SpriteCache::SizeOf(std::string_view name) {
  Entry& e = Load(name);
  if (e.missing) return std::nullopt;
  return e.size;
}

SDL_Texture* SpriteCache::Placeholder() {
  if (placeholder_) return placeholder_;
  // A magenta and black checkerboard: impossible to mistake for art.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  auto* px = static_cast<Uint32*>(s->pixels);
  for (int y = 0; y < 8; ++y) {
    // The pitch is in bytes and a pixel takes four. Squares are two pixels wide: (2, 0) gives 1,
    // magenta, and (2, 2) gives 2, black.
    for (int x = 0; x < 8; ++x) px[y * (s->pitch / 4) + x] = ((x / 2 + y / 2) % 2) ? 0xFFFF00FFu : 0xFF000000u;
  }
  placeholder_ = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (placeholder_) SDL_SetTextureScaleMode(placeholder_, SDL_ScaleModeNearest);
  return placeholder_;
}

SDL_Surface* SpriteCache::RasterOf(const std::string& svg, int width, std::string& error) {
  // The sized loader leaves its source open: it is closed here.
  SDL_RWops* src = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  // A height of 0 lets the loader derive it from the width, which keeps the aspect.
  SDL_Surface* s = src ? IMG_LoadSizedSVG_RW(src, width, 0) : nullptr;
  if (src) SDL_RWclose(src);
  // ExactPixels and Sampler read the pixels as 32-bit ARGB values, so other formats are converted
  // first.
  SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  // SDL keeps its error text per thread, so it is copied on the thread that failed and handed back
  // with the result.
  if (!argb) error = SDL_GetError();
  return argb;
}

SDL_Surface* SpriteCache::Rasterise(Entry& e, std::string_view name, int width) {
  Uint64 began = SDL_GetPerformanceCounter();
  std::string error;
  SDL_Surface* argb = RasterOf(*e.svg, width, error);
  // Counted on failure too. Get rasterises whatever the budget says, but its time leaves less for
  // the new looks that Place would make in the same frame.
  spentThisFrame_ += static_cast<double>(SDL_GetPerformanceCounter() - began) / static_cast<double>(SDL_GetPerformanceFrequency());
  if (!argb) {
    e.missing = true;
    Log::Warning("Picture '" + std::string(name) + "' cannot be rasterised (" + error + "); drawing a placeholder.");
    return nullptr;
  }
  ++rasterisedThisFrame_;
  return argb;
}

SpriteCache::Picture SpriteCache::Get(std::string_view name, Vec2 pixels) {
  Entry& e = Load(name);
  if (e.missing) return {Placeholder(), {1, 1}, true};
  // The larger ratio wins, so neither side is enlarged. A 64 by 64 picture drawn at 100 by 50 has
  // scale 1.5625 and step 3, which makes a raster 108 pixels wide.
  float scale = std::max(pixels.x / e.size.x, pixels.y / e.size.y);
  int step = StepFor(scale);
  // Never beyond the largest raster the renderer is asked for.
  while (step > -40 && std::max(e.size.x, e.size.y) * std::exp2(step / 4.0f) > kMaxRaster) --step;
  auto it = e.rasters.find(step);
  if (it == e.rasters.end()) {
    int width = std::max(1, static_cast<int>(std::ceil(e.size.x * std::exp2(step / 4.0f))));
    SDL_Surface* s = Rasterise(e, name, width);
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer_, s) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!t) {
      // Nothing resets this flag, so one failure means the placeholder from then on instead of a
      // new attempt each frame.
      e.missing = true;
      return {Placeholder(), {1, 1}, true};
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    it = e.rasters.emplace(step, Raster{t, frame_}).first;
  }
  it->second.lastUsed = frame_;
  // The texture stays the cache's own and may be destroyed by a later EndFrame, so callers should
  // ask again each frame instead of keeping it.
  return {it->second.texture, e.size, false};
}

namespace {

// Twice the signed area of the triangle between two vectors: zero when they are parallel, negative
// for the edges of a mirrored quad.
float Cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// The source sampled between pixels, colours weighted by their alpha (so edges do not darken);
// outside the picture is clear.
struct Sampler {
  // The pitch here counts pixels, not bytes.
  const Uint32* px;
  int w, h, pitch;
  void At(int x, int y, float weight, float acc[4]) const {
    if (x < 0 || y < 0 || x >= w || y >= h || weight <= 0) return;
    Uint32 c = px[y * pitch + x];
    // Slot 0 sums the weighted alpha and slots 1 to 3 the colours times that alpha, which Bilinear
    // divides out again. Opaque red halfway to a clear pixel thus gives alpha 128 with red still
    // at 255.
    float a = static_cast<float>(c >> 24) * weight;
    acc[0] += a;
    acc[1] += static_cast<float>((c >> 16) & 0xFF) * a;
    acc[2] += static_cast<float>((c >> 8) & 0xFF) * a;
    acc[3] += static_cast<float>(c & 0xFF) * a;
  }
  Uint32 Bilinear(float u, float v) const {
    // Pixel centres lie at halves: u = 0.5 is wholly pixel 0, while u = 1.25 takes a quarter of
    // pixel 0 and three quarters of pixel 1.
    float x = u - 0.5f, y = v - 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    float acc[4] = {0, 0, 0, 0};
    At(x0, y0, (1 - fx) * (1 - fy), acc);
    At(x0 + 1, y0, fx * (1 - fy), acc);
    At(x0, y0 + 1, (1 - fx) * fy, acc);
    At(x0 + 1, y0 + 1, fx * fy, acc);
    // An alpha this small comes out clear, which also keeps the divisions below from dividing by
    // zero.
    if (acc[0] <= 0.5f) return 0;
    auto byte = [](float v) { return static_cast<Uint32>(std::clamp(std::lround(v), 0L, 255L)); };
    return byte(acc[0]) << 24 | byte(acc[1] / acc[0]) << 16 | byte(acc[2] / acc[0]) << 8 | byte(acc[3] / acc[0]);
  }
};

}  // namespace

// Returns a surface the caller must free. It works from its arguments alone, without the renderer
// or any entry, which is what lets Work call it without the lock.
SDL_Surface* SpriteCache::ExactPixels(const std::string& svg, Vec2 size, const PictureQuad& q, std::string& error) {
  Vec2 ex = q.acrossTop, ey = q.downLeft;
  float w = ex.Length(), h = ey.Length();
  // No error is set here: the quad is unsuitable, not the picture, and callers mark a picture
  // missing only when there is an error text.
  if (w < 0.5f || h < 0.5f || w > kMaxRaster || h > kMaxRaster) return nullptr;
  const bool upright = std::fabs(ex.y) < 1e-3f && std::fabs(ey.x) < 1e-3f && ex.x > 0 && ey.y > 0;
  // Rasterised with its aspect at the larger of the two scales, so the copy never enlarges it.
  float scale = std::max(w / size.x, h / size.y);
  // For a 64 by 32 picture on a 100 by 60 quad the scales are 1.5625 and 1.875, so the source is
  // 120 by 60 and is then squeezed to 100 across.
  int rw = std::max(1, static_cast<int>(std::lround(size.x * scale)));
  SDL_Surface* src = RasterOf(svg, rw, error);
  if (!src) return nullptr;
  int W = std::max(1, static_cast<int>(std::lround(w))), H = std::max(1, static_cast<int>(std::lround(h)));
  // Neither turned, mirrored nor stretched: the source already is the result and passes to the
  // caller without resampling.
  if (upright && src->w == W && src->h == H) return src;
  // Its pixels as they land on the screen: every pixel of the covered box maps back into the
  // picture through the quad.
  float minX = std::min({0.0f, ex.x, ey.x, ex.x + ey.x}), maxX = std::max({0.0f, ex.x, ey.x, ex.x + ey.x});
  float minY = std::min({0.0f, ex.y, ey.y, ex.y + ey.y}), maxY = std::max({0.0f, ex.y, ey.y, ex.y + ey.y});
  // A turned quad needs its bounding box: 100 by 50 turned a quarter has edges (0, 100) and (-50,
  // 0), so the box is 50 wide and 100 high.
  if (!upright) {
    W = std::max(1, static_cast<int>(std::ceil(maxX - minX)));
    H = std::max(1, static_cast<int>(std::ceil(maxY - minY)));
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  float det = Cross2(ex, ey);
  // With edges nearly parallel there is no way back from screen to picture, so the surface stays
  // clear.
  if (out && std::fabs(det) > 1e-6f) {
    Sampler sample{static_cast<const Uint32*>(src->pixels), src->w, src->h, src->pitch / 4};
    auto* dst = static_cast<Uint32*>(out->pixels);
    int pitch = out->pitch / 4;
    for (int j = 0; j < H; ++j) {
      for (int i = 0; i < W; ++i) {
        // From the box's centre, which is the quad's.
        Vec2 p{static_cast<float>(i) + 0.5f - static_cast<float>(W) / 2, static_cast<float>(j) + 0.5f - static_cast<float>(H) / 2};
        // Solves p = (u - 0.5) * ex + (v - 0.5) * ey by cross products. Mirrored, with ex (-100,
        // 0) and ey (0, 50), det is -5000 and p (49.5, 0) gives u = 0.005: the right edge of the
        // screen box shows the left edge of the picture.
        float u = Cross2(p, ey) / det + 0.5f, v = Cross2(ex, p) / det + 0.5f;
        dst[j * pitch + i] = sample.Bilinear(u * static_cast<float>(src->w), v * static_cast<float>(src->h));
      }
    }
  }
  SDL_FreeSurface(src);
  return out;
}

// Takes ownership of the surface and frees it on success and failure alike, so a caller has to
// clear its own pointer first. It uses the renderer, so the workers leave this step to the calling
// thread.
bool SpriteCache::Install(Exact& x, SDL_Surface* pixels) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, pixels);
  int W = pixels->w, H = pixels->h;
  SDL_FreeSurface(pixels);
  if (!t) return false;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  x.texture = t;
  x.width = W;
  x.height = H;
  // Whole numbers, so that the copy lands on whole pixels: a width of 5 gives -2 and covers two
  // pixels on either side of the centre one.
  x.offsetX = -W / 2;
  x.offsetY = -H / 2;
  x.lastUsed = frame_;
  return true;
}

bool SpriteCache::MakeExact(Entry& e, std::string_view name, const PictureQuad& q, Exact& x) {
  Uint64 began = SDL_GetPerformanceCounter();
  std::string error;
  SDL_Surface* out = ExactPixels(*e.svg, e.size, q, error);
  spentThisFrame_ += static_cast<double>(SDL_GetPerformanceCounter() - began) / static_cast<double>(SDL_GetPerformanceFrequency());
  if (!out) {
    // An empty error means that this quad gave no pixels; the picture stays usable and Place draws
    // it scaled.
    if (!error.empty()) {
      e.missing = true;
      Log::Warning("Picture '" + std::string(name) + "' cannot be rasterised (" + error + "); drawing a placeholder.");
    }
    return false;
  }
  ++rasterisedThisFrame_;
  return Install(x, out);
}

// Tested before a raster is begun, not during it, so a single large one can overrun the budget;
// the looks after it then wait.
bool SpriteCache::BudgetLeft() const { return spentThisFrame_ < budget_; }

// The position is left out, so a moving picture keeps its look. Widths 64.0 and 64.05 both round
// to 512 eighths and share a raster, while 64.1 gives 513 and another one.
SpriteCache::Look SpriteCache::KeyOf(const PictureQuad& quad) {
  return {static_cast<int32_t>(std::lround(quad.acrossTop.x * 8)), static_cast<int32_t>(std::lround(quad.acrossTop.y * 8)),
          static_cast<int32_t>(std::lround(quad.downLeft.x * 8)), static_cast<int32_t>(std::lround(quad.downLeft.y * 8))};
}

SpriteCache::Placed SpriteCache::Place(std::string_view name, const PictureQuad& quad) {
  Entry& e = Load(name);
  Placed placed;
  if (e.missing) {
    placed.fallback = {Placeholder(), {1, 1}, true};
    return placed;
  }
  Exact& x = e.looks[KeyOf(quad)];
  // Pixels from a worker become a texture at their first drawing, whatever the budget. The
  // exchange clears the pointer because Install frees the surface.
  if (!x.texture && x.pixels) Install(x, std::exchange(x.pixels, nullptr));
  // A look seen in the frame before stays: it earns its own raster, as does the first look of a
  // picture that has none yet (something must be rasterised anyway). Looks that change every
  // frame (an animated scale or turn) are drawn from the nearest raster.
  // (lastAsked counts frames from one, so that none is zero.)
  // A look the worker is making is not made twice, unless nothing else can be drawn.
  bool steady = x.lastAsked == frame_ && frame_ > 0 && !x.queued;
  bool none = e.rasters.empty() && std::none_of(e.looks.begin(), e.looks.end(), [](auto& l) { return l.second.texture; });
  // Asked in frame 7, this holds 8, so the look is steady if it is asked for again once frame_ is
  // 8. A second request within frame 7 does not count.
  x.lastAsked = frame_ + 1;
  if (!x.texture && (none || (steady && BudgetLeft()))) MakeExact(e, name, quad, x);
  // Tested again, since MakeExact may just have found the picture unreadable.
  if (e.missing) {
    placed.fallback = {Placeholder(), {1, 1}, true};
    return placed;
  }
  if (x.texture) {
    x.lastUsed = frame_;
    Vec2 centre = quad.topLeft + (quad.acrossTop + quad.downLeft) * 0.5f;
    placed.texture = x.texture;
    placed.x = static_cast<int>(std::lround(centre.x)) + x.offsetX;
    placed.y = static_cast<int>(std::lround(centre.y)) + x.offsetY;
    placed.width = x.width;
    placed.height = x.height;
    return placed;
  }
  // Drawn scaled this time: from an upright raster of the picture that is not much smaller, or
  // one of the quarter-octave steps.
  Vec2 need{quad.acrossTop.Length(), quad.downLeft.Length()};
  Exact* best = nullptr;
  for (auto& [look, other] : e.looks) {
    // Turned and mirrored looks are skipped: their pixels are already laid out for the screen, and
    // drawing them through the quad would turn them twice.
    if (!other.texture || look.ay != 0 || look.dx != 0 || look.ax <= 0 || look.dy <= 0) continue;
    // For a need of 100 pixels a raster from 84 up will do, enlarged at most about 1.19 times. The
    // narrowest one that passes is taken.
    bool bigEnough = static_cast<float>(other.width) >= need.x * 0.84f && static_cast<float>(other.height) >= need.y * 0.84f;
    if (bigEnough && (!best || other.width < best->width)) best = &other;
  }
  if (best) {
    // Stamped so that a raster standing in for other looks is not freed as unused.
    best->lastUsed = frame_;
    placed.fallback = {best->texture, e.size, false};
    return placed;
  }
  placed.fallback = Get(name, need);
  return placed;
}

bool SpriteCache::Prepare(std::string_view name, const PictureQuad& quad) {
  Entry& e = Load(name);
  if (e.missing) return false;
  Exact& x = e.looks[KeyOf(quad)];
  // Stamped at once, since a new look starts at zero and EndFrame would otherwise count its disuse
  // from there.
  x.lastAsked = frame_ + 1;
  x.lastUsed = frame_;
  return x.texture || MakeExact(e, name, quad, x);
}

bool SpriteCache::PrepareAhead(std::string_view name, const PictureQuad& quad) {
  Entry& e = Load(name);
  if (e.missing) return false;
  Look key = KeyOf(quad);
  Exact& x = e.looks[key];
  x.lastAsked = frame_ + 1;
  x.lastUsed = frame_;
  // One job for each look: a texture, pixels waiting or a job under way are all enough.
  if (x.texture || x.pixels || x.queued) return true;
  x.queued = true;
  ++inFlight_;
  {
    std::lock_guard lock(mutex_);
    // The job carries copies and a share of the SVG text, so the worker reads no entry while this
    // thread changes them.
    jobs_.push_back({std::string(name), e.svg, e.size, key, quad});
  }
  // Threads start with the first job, so a cache that prepares nothing ahead runs none.
  if (workers_.empty()) {
    for (size_t i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { Work(); });
  }
  wake_.notify_one();
  return true;
}

void SpriteCache::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Stopping wins over jobs still queued, so shutdown waits for at most the job each worker is
    // on.
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Rasterising runs unlocked; otherwise the other worker and the drawing thread would wait for
    // it.
    lock.unlock();
    Done done{std::move(job.name), job.key, nullptr, {}};
    done.pixels = ExactPixels(*job.svg, job.size, job.quad, done.error);
    lock.lock();
    done_.push_back(std::move(done));
  }
}

void SpriteCache::TakePrepared(double seconds) {
  std::deque<Done> done;
  {
    std::lock_guard lock(mutex_);
    // Swapped out in one step, so the workers are held up only for a moment and the results are
    // handled without the lock.
    done.swap(done_);
  }
  for (Done& d : done) {
    --inFlight_;
    Entry& e = Load(d.name);
    // EndFrame may have freed the look while it was with a worker; it is then made anew here.
    Exact& x = e.looks[d.key];
    x.queued = false;
    // No pixels and no error means an unsuitable quad, which is passed over. The missing flag
    // keeps several failed looks of one picture to a single warning.
    if (!d.pixels) {
      if (!d.error.empty() && !e.missing) {
        e.missing = true;
        Log::Warning("Picture '" + d.name + "' cannot be rasterised (" + d.error + "); drawing a placeholder.");
      }
    } else if (x.texture || x.pixels) {
      // Made meanwhile by a frame that could not wait.
      SDL_FreeSurface(d.pixels);
    } else {
      x.pixels = d.pixels;
      taken_.emplace_back(std::move(d.name), d.key);
    }
  }
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 began = SDL_GetPerformanceCounter();
  // Looks are found again by name and key, because EndFrame may have erased them since they were
  // queued and a stored pointer would dangle.
  auto waiting = [this](const std::pair<std::string, Look>& taken) -> Exact* {
    auto entry = entries_.find(taken.first);
    if (entry == entries_.end()) return nullptr;
    auto look = entry->second.looks.find(taken.second);
    return look != entry->second.looks.end() && look->second.pixels ? &look->second : nullptr;
  };
  while (!taken_.empty()) {
    // Drawn or freed since, a look has nothing left to do.
    if (Exact* x = waiting(taken_.front())) {
      // The time is tested before each texture, so 0 seconds makes none. The look stays at the
      // front for the next call.
      if (static_cast<double>(SDL_GetPerformanceCounter() - began) / freq >= seconds) return;
      Install(*x, std::exchange(x->pixels, nullptr));
    }
    taken_.pop_front();
  }
}

// A look that Place has already made into a texture still counts until TakePrepared drops it from
// taken_.
size_t SpriteCache::preparing() const { return inFlight_ + taken_.size(); }

void SpriteCache::Hold(bool on) {
  // Only the change from held to released sets the mark; releasing twice does not extend any
  // lifetime.
  if (held_ && !on) heldUntil_ = frame_;
  held_ = on;
}

void SpriteCache::EndFrame(uint64_t frame, uint64_t frames) {
  frame_ = frame;
  rasterisedThisFrame_ = 0;
  spentThisFrame_ = 0;
  // Disuse is checked every 60th frame, so freeing comes late: with a limit of 300, a raster last
  // used in frame 10 survives the check at 300 and goes at 360.
  if (frame % 60 != 0 || held_) return;
  for (auto& [name, e] : entries_) {
    for (auto it = e.rasters.begin(); it != e.rasters.end();) {
      if (frame - std::max(it->second.lastUsed, heldUntil_) > frames) {
        SDL_DestroyTexture(it->second.texture);
        it = e.rasters.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = e.looks.begin(); it != e.looks.end();) {
      uint64_t last = std::max({it->second.lastUsed, it->second.lastAsked, heldUntil_});
      // lastAsked runs one ahead of the frame it was set in. Without the minimum, 60 - 61 would
      // wrap round to a huge unsigned number and free a look just asked for.
      if (frame - std::min(last, frame) > frames) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        SDL_FreeSurface(it->second.pixels);
        it = e.looks.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace pelvora
