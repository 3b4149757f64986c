#pragma once

// What the look tests share: the screen shapes they write frames at, where the frames go, an
// offscreen window of a shape, and labels measured with the window's own font.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/XLocalization.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SystemInfo.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Text.h"

namespace pelvora::testing {

struct Shape {
  int width, height;
  const char* lang;
};

inline std::string Name(const Shape& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" + s.lang;
}

// Where the frames go: PELVORA_LOOK_DIR, else a folder in the temporary directory.
inline std::filesystem::path OutDir() {
  if (const char* dir = std::getenv("PELVORA_LOOK_DIR"); dir && *dir) return dir;
  return std::filesystem::temp_directory_path() / "pelvora-looks";
}

// The shape's language made the player's and an offscreen window of its size.
inline std::unique_ptr<SdlBackend> OffscreenWindow(const Shape& s) {
  SystemInfo::SetLanguageOverride(s.lang);
  XLocalization::Reset();
  WindowOptions w;
  w.width = s.width;
  w.height = s.height;
  w.offscreen = true;
  w.audio = false;
  return SdlBackend::Create(w);
}

inline std::string PathOf(const GameObject& o) {
  std::string p = o.name();
  for (const GameObject* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
}

// Measures labels with the font the window draws with.
class LabelMeasure {
 public:
  // Which of a frame's labels to judge, by its draw item and the path of its object.
  using Judged = std::function<bool(const DrawItem&, const std::string& path)>;

  LabelMeasure() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    text_ = std::make_unique<TextRenderer>(renderer_, FontLocator::Find(""));
  }
  ~LabelMeasure() {
    text_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  LabelMeasure(const LabelMeasure&) = delete;
  LabelMeasure& operator=(const LabelMeasure&) = delete;

  bool ready() const { return text_ && text_->hasFont(); }

  // The faults of the frame's judged labels: a label whose text is wider or taller than its box.
  std::vector<std::string> Overflows(const Engine& engine, const Judged& judged) {
    std::vector<std::string> faults;
    for (const DrawItem& item : DrawList::Build(engine).items) {
      if (item.kind != DrawItem::Kind::Text || !item.text || item.text->text.empty() || !item.source) continue;
      std::string path = PathOf(*item.source);
      if (!judged(item, path)) continue;
      const Text& t = *item.text;
      Vec2 axis = item.toScreen.AxisScale();
      LabelStyle style;
      style.pixels = std::max(1, static_cast<int>(std::lround(item.fontPixels)));
      style.bold = t.bold;
      style.lineSpacing = t.lineSpacing;
      if (t.wrap && item.rect.width > 0) style.wrapWidth = std::max(1, static_cast<int>(std::floor(item.rect.width * axis.x)));
      TextBlock block = text_->Layout(t.text, style);
      float outline = t.outline.a > 0 ? 2 * std::max(1.0f, std::round(t.outlineWidth * static_cast<float>(style.pixels))) : 0;
      float w = block.size.x + outline, h = block.size.y + outline;
      float boxW = item.rect.width * axis.x, boxH = item.rect.height * axis.y;
      // A pixel or two of rounding, and a line's descent room, are not a cut.
      if (w > boxW + 2 || h > boxH * 1.25f + 2) {
        faults.push_back(path + " \"" + t.text + "\": " + std::to_string(int(w)) + "x" + std::to_string(int(h)) +
                         " px in a box of " + std::to_string(int(boxW)) + "x" + std::to_string(int(boxH)));
      }
    }
    return faults;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TextRenderer> text_;
};

}  // namespace pelvora::testing
