/*
 * Turns text into label textures and caches them by text and style. Get returns a cached label, or
 * lays the text out, renders its lines with SDL_ttf, merges them into one surface and uploads it.
 * To spread the work, Ahead collects labels and StartAhead hands them to one worker, which makes
 * surfaces only; Get or FinishAhead turns them into textures on the calling thread. StartAhead has
 * to come between Ahead and Get, since Get waits for a collected label. Fonts are used by both
 * threads, so the other methods that use them end the batch first. EndFrame ends it too, then
 * frees what has gone unused.
 */
#include "platform/sdl/TextRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

SDL_Color Bytes(Color c) {
  // Values outside 0 to 1 are clamped, as the cast to a byte would otherwise wrap; 0.5 becomes
  // 128.
  auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Larger labels are cut off at this many pixels: RenderPixels limits its canvas and the copies are
// clipped to it.
constexpr int kMaxTexture = 8192;

}  // namespace

// Labels that differ only in colour or line spacing hash alike, so telling them apart is left to
// the comparison of keys.
size_t TextRenderer::KeyHash::Of(std::string_view text, const LabelStyle& s) {
  size_t h = std::hash<std::string_view>{}(text);
  auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<size_t>(s.pixels));
  mix(static_cast<size_t>(s.wrapWidth));
  mix(static_cast<size_t>(s.outline) * 4 + static_cast<size_t>(s.align) * 2 + (s.bold ? 1 : 0));
  return h;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::optional<FontChoice> font) : renderer_(renderer) {
  // Without a font fontData_ stays empty, which the other methods take as a sign to return
  // nothing, and no thread is started.
  if (!font) return;
  if (auto data = Resources::ReadFile(font->path)) {
    fontData_ = std::move(*data);
    fontIndex_ = font->index;
    // Started now, so that no frame waits for a thread to start.
    worker_ = std::thread([this] { Work(); });
  } else {
    Log::Error("The font " + font->path + " cannot be read; text will not be drawn.");
  }
}

TextRenderer::~TextRenderer() {
  // The batch ends first, because the worker may still be using the fonts closed below.
  FinishAhead();
  if (worker_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  for (auto& [key, c] : labels_) SDL_DestroyTexture(c.label.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f.font);
}

TextRenderer::Font* TextRenderer::FontFor(int pixels, bool bold, int outline) {
  if (fontData_.empty()) return nullptr;
  // Clamped before the key is made, so sizes 0 and 1 share one font.
  pixels = std::clamp(pixels, 1, 1024);
  auto key = std::make_tuple(pixels, bold, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    it->second.lastUsed = frame_;
    // A size that failed to open stays in the map without a font, so the error is logged once and
    // not for each label, until EndFrame drops it.
    return it->second.font ? &it->second : nullptr;
  }
  Font& f = fonts_[key];
  f.lastUsed = frame_;
  // The bytes are not copied and SDL_ttf goes on reading them, so fontData_ must stay unchanged
  // while any font is open.
  SDL_RWops* rw = SDL_RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size()));
  // The 1 gives the stream to SDL_ttf, which closes it along with the font.
  f.font = TTF_OpenFontIndexRW(rw, 1, pixels, fontIndex_);
  if (!f.font) {
    Log::Error(std::string("The font cannot be opened at ") + std::to_string(pixels) + " pixels: " + TTF_GetError());
    return nullptr;
  }
  if (bold) TTF_SetFontStyle(f.font, TTF_STYLE_BOLD);
  if (outline > 0) TTF_SetFontOutline(f.font, outline);
  f.lineSkip = TTF_FontLineSkip(f.font);
  return &f;
}

void TextRenderer::Warm(int pixels, bool bold, int outline) {
  FinishAhead();
  Font* f = FontFor(pixels, bold, outline);
  if (!f) return;
  static const char kCharacters[] = "0123456789.,:+-/%x KMBTLv ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz";
  // The picture is thrown away; what counts is that the font has rendered these glyphs once and
  // keeps them for the labels to come.
  if (SDL_Surface* s = TTF_RenderUTF8_Blended(f->font, kCharacters, SDL_Color{255, 255, 255, 255})) SDL_FreeSurface(s);
  // Their advances too, which laying a label out reads.
  if (outline == 0) {
    LabelStyle style;
    style.pixels = pixels;
    style.bold = bold;
    Layout(kCharacters, style);
  }
}

TextBlock TextRenderer::Layout(std::string_view text, const LabelStyle& style) {
  // Laying out adds to the font's table of advances, which the worker may be using too.
  FinishAhead();
  Font* f = FontFor(style.pixels, style.bold, 0);
  if (!f) return {};
  return LayoutIn(*f, text, style);
}

TextBlock TextRenderer::LayoutIn(Font& f, std::string_view text, const LabelStyle& style) {
  auto advance = [&f](char32_t c) -> float {
    auto it = f.advances.find(c);
    if (it != f.advances.end()) return static_cast<float>(it->second);
    int minx, maxx, miny, maxy, adv = 0;
    // A glyph that cannot be measured counts as zero wide, and this is remembered like any other
    // advance.
    if (TTF_GlyphMetrics32(f.font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    f.advances.emplace(c, adv);
    return static_cast<float>(adv);
  };
  // Rounded so that lines fall on whole pixels: a skip of 20 at spacing 1.2 gives 24. The lower
  // bound keeps lines moving down when the spacing is zero or negative.
  float lineStep = std::round(static_cast<float>(f.lineSkip) * std::max(style.lineSpacing, 0.1f));
  return TextLayout::Layout(text, static_cast<float>(style.wrapWidth), lineStep, style.align, advance);
}

// Runs on the worker or on the calling thread, so it stays away from the renderer and the caches.
// The caller opens both fonts beforehand and owns the returned surface.
TextRenderer::Pixels TextRenderer::RenderPixels(std::string_view text, const LabelStyle& style, Font* f, Font* of) {
  if (!f) return {};
  TextBlock block = LayoutIn(*f, text, style);
  if (block.lines.empty()) return {};
  int o = of ? style.outline : 0;
  // The same sum as in LayoutIn. The two have to change together, or lines are drawn at another
  // spacing than the layout was given.
  int lineStep = static_cast<int>(std::round(static_cast<float>(f->lineSkip) * std::max(style.lineSpacing, 0.1f)));
  SDL_Color fill = of ? Bytes(style.color) : SDL_Color{255, 255, 255, 255};

  struct Line {
    SDL_Surface* main = nullptr;
    SDL_Surface* outline = nullptr;
    int x = 0, y = 0;
  };
  std::vector<Line> lines;
  int width = 0, height = 0;
  for (size_t i = 0; i < block.lines.size(); ++i) {
    const TextLine& l = block.lines[i];
    Line line;
    line.x = static_cast<int>(std::round(l.x));
    line.y = static_cast<int>(i) * lineStep;
    // An empty line gets no surface but still takes up a line's height below.
    if (l.end > l.begin) {
      std::string s(text.substr(l.begin, l.end - l.begin));
      line.main = TTF_RenderUTF8_Blended(f->font, s.c_str(), fill);
      if (of) line.outline = TTF_RenderUTF8_Blended(of->font, s.c_str(), Bytes(style.outlineColor));
    }
    int w = line.main ? line.main->w : 0;
    // An outline adds o pixels on each side: with o = 2, text 40 wide and its outline 44 wide both
    // give 40, and the label becomes 44.
    if (line.outline) w = std::max(w, line.outline->w - 2 * o);
    width = std::max(width, line.x + w + 2 * o);
    height = std::max(height, line.y + (line.main ? line.main->h : f->lineSkip) + 2 * o);
    lines.push_back(line);
  }
  Pixels out;
  width = std::min(width, kMaxTexture);
  height = std::min(height, kMaxTexture);
  // One line whose first layer fills the label: that layer is the canvas (a copy of it onto an
  // empty one would be the same pixels).
  if (lines.size() == 1 && lines[0].x == 0) {
    Line& l = lines[0];
    SDL_Surface*& first = l.outline ? l.outline : l.main;
    if (first && first->w == width && first->h == height && first->format->format == SDL_PIXELFORMAT_ARGB8888) {
      if (l.outline && l.main) {
        SDL_Rect at{o, o, 0, 0};
        SDL_SetSurfaceBlendMode(l.main, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(l.main, nullptr, l.outline, &at);
      }
      out.surface = first;
      // The canvas now belongs to the result; clearing the line's pointer keeps the loop below
      // from freeing it.
      first = nullptr;
    }
  }
  if (!out.surface && width > 0 && height > 0) {
    // New surfaces start clear.
    out.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out.surface) {
      for (Line& l : lines) {
        // Copy the first layer: blending onto the empty canvas would darken the glyph edges.
        if (l.outline) {
          SDL_Rect at{l.x, l.y, 0, 0};
          SDL_SetSurfaceBlendMode(l.outline, SDL_BLENDMODE_NONE);
          SDL_BlitSurface(l.outline, nullptr, out.surface, &at);
        }
        if (l.main) {
          // Shifted by the outline's thickness, so that the text sits in the middle of its
          // outline.
          SDL_Rect at{l.x + o, l.y + o, 0, 0};
          SDL_SetSurfaceBlendMode(l.main, l.outline ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
          SDL_BlitSurface(l.main, nullptr, out.surface, &at);
        }
      }
    }
  }
  for (Line& l : lines) {
    SDL_FreeSurface(l.main);
    SDL_FreeSurface(l.outline);
  }
  out.width = width;
  out.height = height;
  // Says that the colours are in the pixels. If the outline font could not be opened, the text is
  // white and this is false, as for a plain label.
  out.baked = of != nullptr;
  return out;
}

// Takes the surface and frees it even when no texture can be made. It needs the renderer, so the
// worker leaves it to the calling thread.
TextRenderer::Label TextRenderer::ToTexture(Pixels p) {
  if (!p.surface) return {};
  Label label;
  label.texture = SDL_CreateTextureFromSurface(renderer_, p.surface);
  SDL_FreeSurface(p.surface);
  if (!label.texture) return {};
  SDL_SetTextureBlendMode(label.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(label.texture, SDL_ScaleModeLinear);
  label.width = p.width;
  label.height = p.height;
  label.baked = p.baked;
  return label;
}

LabelStyle TextRenderer::KeyOf(const LabelStyle& style) {
  LabelStyle key = style;
  // Plain labels are tinted when drawn, so their colour is no part of the picture.
  if (key.outline <= 0) {
    key.outline = 0;
    key.color = Color::White();
    key.outlineColor = Color::Clear();
  }
  return key;
}

TextRenderer::Label TextRenderer::Get(std::string_view text, const LabelStyle& style) {
  if (fontData_.empty() || text.empty()) return {};
  LabelStyle key = KeyOf(style);
  auto it = labels_.find(KeyView{text, &key});
  if (it == labels_.end()) {
    ++renderedThisFrame_;
    Label label;
    if (auto ahead = pending_.find(KeyView{text, &key}); ahead != pending_.end()) {
      size_t i = ahead->second;
      {
        std::unique_lock lock(mutex_);
        // Jobs finish in order, so job 2 is ready once done_ reaches 3, even while later ones are
        // still being rendered.
        finished_.wait(lock, [&] { return done_ > i; });
      }
      // Only the pixels are taken out. The job stays in jobs_, because the worker is still going
      // through it by index.
      label = ToTexture(std::exchange(jobs_[i].out, Pixels{}));
      // Removed so that FinishAhead does not make this label a second time.
      pending_.erase(ahead);
    } else {
      // The fonts are used by one thread at a time.
      FinishAhead();
      Font* f = FontFor(key.pixels, key.bold, 0);
      Font* of = f && key.outline > 0 ? FontFor(key.pixels, key.bold, key.outline) : nullptr;
      label = ToTexture(RenderPixels(text, key, f, of));
    }
    // An empty label is kept as well, so text that cannot be rendered is not tried again each
    // frame.
    it = labels_.emplace(Key{std::string(text), key}, Cached{label, frame_}).first;
  }
  it->second.lastUsed = frame_;
  return it->second.label;
}

void TextRenderer::Ahead(std::string_view text, const LabelStyle& style) {
  // Nothing is added during a batch, since the worker reads jobs_ without the lock and growing it
  // could move the jobs.
  if (fontData_.empty() || text.empty() || running_) return;
  LabelStyle key = KeyOf(style);
  if (labels_.find(KeyView{text, &key}) != labels_.end() || pending_.find(KeyView{text, &key}) != pending_.end()) return;
  // Fonts are opened here, on the calling thread; the worker only receives the pointers.
  Font* f = FontFor(key.pixels, key.bold, 0);
  if (!f) return;
  Font* of = key.outline > 0 ? FontFor(key.pixels, key.bold, key.outline) : nullptr;
  // The size before the push is the index the new job will have, so this line has to come first.
  pending_.emplace(Key{std::string(text), key}, jobs_.size());
  jobs_.push_back({Key{std::string(text), key}, f, of, {}});
}

void TextRenderer::StartAhead() {
  if (running_) return;
  // A label or two is rendered as it is drawn: waking the worker would cost as much.
  if (jobs_.size() < 3 || !worker_.joinable()) {
    jobs_.clear();
    pending_.clear();
    return;
  }
  {
    // The worker tests both values under this lock, so it sees a new batch with its count back at
    // zero.
    std::lock_guard lock(mutex_);
    running_ = true;
    done_ = 0;
  }
  wake_.notify_one();
}

void TextRenderer::FinishAhead() {
  if (!running_) return;
  {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_ == jobs_.size(); });
    // With running_ false the worker's test stops before it looks at jobs_, so the batch can be
    // cleared without the lock.
    running_ = false;
  }
  // Rendered ahead but not drawn yet: kept for when they are.
  for (auto& [key, i] : pending_) {
    ++renderedThisFrame_;
    // Stamped with the current frame, so a label made ahead gets a full term before it counts as
    // unused.
    labels_.emplace(key, Cached{ToTexture(std::exchange(jobs_[i].out, Pixels{})), frame_});
  }
  jobs_.clear();
  pending_.clear();
}

void TextRenderer::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || (running_ && done_ < jobs_.size()); });
    if (stopping_) return;
    size_t i = done_;
    // Unlocked while rendering, so that Get can pick up finished labels meanwhile.
    lock.unlock();
    Job& job = jobs_[i];
    job.out = RenderPixels(job.key.text, job.key.style, job.font, job.outlined);
    lock.lock();
    // Raised only after the pixels are stored, and under the lock, so whoever sees the new count
    // also sees the complete result.
    done_ = i + 1;
    finished_.notify_all();
  }
}

void TextRenderer::EndFrame(uint64_t frame, uint64_t frames) {
  // The batch has to end before the sweep, which may close fonts its jobs point to.
  FinishAhead();
  frame_ = frame;
  renderedThisFrame_ = 0;
  if (frame % 30 != 0 || held_) return;
  for (auto it = labels_.begin(); it != labels_.end();) {
    // Disuse counts from the end of a hold if that is later than the last use.
    if (frame - std::max(it->second.lastUsed, heldUntil_) > frames) {
      SDL_DestroyTexture(it->second.label.texture);
      it = labels_.erase(it);
    } else {
      ++it;
    }
  }
  // Sizes a label passed through while it grew or shrank are not kept open.
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    // Fonts are kept five times as long as labels: with a limit of 300 frames, a font goes after
    // more than 1500. Drawing a cached label does not renew its font, and opening one again costs
    // more than keeping it.
    if (frame - std::max(it->second.lastUsed, heldUntil_) > frames * 5) {
      if (it->second.font) TTF_CloseFont(it->second.font);
      it = fonts_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextRenderer::Hold(bool on) {
  // Marks the release only if a hold was on, so a repeated release does not prolong the life of
  // unused labels and fonts.
  if (held_ && !on) heldUntil_ = frame_;
  held_ = on;
}

}  // namespace pelvora
