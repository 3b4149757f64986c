#include "platform/sdl/SpriteCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdlib>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

constexpr int kMaxRaster = 4096;

// The number in an attribute value such as "64", "64px" or "12.5".
std::optional<float> Attribute(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    bool wordStart = at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t';
    size_t eq = at + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (wordStart && eq < tag.size() && tag[eq] == '=') {
      size_t q = tag.find_first_of("\"'", eq);
      if (q == std::string_view::npos) return std::nullopt;
      std::string value(tag.substr(q + 1, tag.find(tag[q], q + 1) - q - 1));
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
  for (auto& [name, e] : entries_) {
    for (auto& [step, r] : e.rasters) SDL_DestroyTexture(r.texture);
  }
  if (placeholder_) SDL_DestroyTexture(placeholder_);
}

std::optional<Vec2> SpriteCache::DeclaredSize(std::string_view svg) {
  size_t open = svg.find("<svg");
  if (open == std::string_view::npos) return std::nullopt;
  size_t close = svg.find('>', open);
  std::string_view tag = svg.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open);
  auto w = Attribute(tag, "width"), h = Attribute(tag, "height");
  if (w && h) return Vec2{*w, *h};
  size_t vb = tag.find("viewBox");
  if (vb == std::string_view::npos) return std::nullopt;
  size_t q = tag.find_first_of("\"'", vb);
  if (q == std::string_view::npos) return std::nullopt;
  std::string box(tag.substr(q + 1, tag.find(tag[q], q + 1) - q - 1));
  float v[4];
  const char* p = box.c_str();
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

int SpriteCache::StepFor(float scale) {
  return static_cast<int>(std::ceil(4 * std::log2(std::max(scale, 1e-4f)) - 1e-3f));
}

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
  e.svg = std::move(*text);
  if (auto size = DeclaredSize(e.svg)) {
    e.size = *size;
    return e;
  }
  // No declared size: the rasteriser's own reading decides.
  SDL_Surface* s = IMG_LoadSVG_RW(SDL_RWFromConstMem(e.svg.data(), static_cast<int>(e.svg.size())));
  if (s) {
    e.size = {static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
  }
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
    for (int x = 0; x < 8; ++x) px[y * (s->pitch / 4) + x] = ((x / 2 + y / 2) % 2) ? 0xFFFF00FFu : 0xFF000000u;
  }
  placeholder_ = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (placeholder_) SDL_SetTextureScaleMode(placeholder_, SDL_ScaleModeNearest);
  return placeholder_;
}

SpriteCache::Picture SpriteCache::Get(std::string_view name, Vec2 pixels) {
  Entry& e = Load(name);
  if (e.missing) return {Placeholder(), {1, 1}, true};
  float scale = std::max(pixels.x / e.size.x, pixels.y / e.size.y);
  int step = StepFor(scale);
  // Never beyond the largest raster the renderer is asked for.
  while (step > -40 && std::max(e.size.x, e.size.y) * std::exp2(step / 4.0f) > kMaxRaster) --step;
  auto it = e.rasters.find(step);
  if (it == e.rasters.end()) {
    int width = std::max(1, static_cast<int>(std::ceil(e.size.x * std::exp2(step / 4.0f))));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(SDL_RWFromConstMem(e.svg.data(), static_cast<int>(e.svg.size())), width, 0);
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer_, s) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!t) {
      e.missing = true;
      Log::Warning("Picture '" + std::string(name) + "' cannot be rasterised (" + SDL_GetError() + "); drawing a placeholder.");
      return {Placeholder(), {1, 1}, true};
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    ++rasterisedThisFrame_;
    it = e.rasters.emplace(step, Raster{t, frame_}).first;
  }
  it->second.lastUsed = frame_;
  return {it->second.texture, e.size, false};
}

void SpriteCache::EndFrame(uint64_t frame, uint64_t frames) {
  frame_ = frame;
  rasterisedThisFrame_ = 0;
  if (frame % 60 != 0) return;
  for (auto& [name, e] : entries_) {
    for (auto it = e.rasters.begin(); it != e.rasters.end();) {
      if (frame - it->second.lastUsed > frames) {
        SDL_DestroyTexture(it->second.texture);
        it = e.rasters.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace pelvora
