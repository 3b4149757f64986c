#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/sdl/FontLocator.h"
#include "platform/ui/TextLayout.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace pelvora {

// What a label looks like, apart from where it goes: the key of its cached picture.
struct LabelStyle {
  int pixels = 16;
  bool bold = false;
  // 0: no wrapping.
  int wrapWidth = 0;
  TextLayout::HorizontalAlign align = TextLayout::HorizontalAlign::Center;
  float lineSpacing = 1;
  int outline = 0;
  // Outlined labels bake both colours in; plain ones are drawn white and tinted.
  Color color = Color::White();
  Color outlineColor = Color::Clear();
  bool operator==(const LabelStyle&) const = default;
};

// Text labels drawn with SDL_ttf in one font. A label is laid out and rendered into a texture
// once; while its text and style stay the same, drawing it again costs a cache look-up. Unused
// label textures are freed after a while. The new labels of a frame can be rendered on a thread
// of their own while the frame draws its pictures (Ahead).
class TextRenderer {
 public:
  struct Label {
    SDL_Texture* texture = nullptr;
    // Texture size in pixels; the block of lines fills it.
    int width = 0, height = 0;
    // Whether the texture carries its colours (tint it with alpha only).
    bool baked = false;
  };

  TextRenderer(SDL_Renderer* renderer, std::optional<FontChoice> font);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool hasFont() const { return !fontData_.empty(); }
  // Nothing to draw (no font, or no visible characters) gives an empty label.
  Label Get(std::string_view text, const LabelStyle& style);
  // The layout of a text in this font (the block in pixels).
  TextBlock Layout(std::string_view text, const LabelStyle& style);
  // Opens the font at a size and renders the characters of numbers and short words once, so a
  // label first drawn at that size later costs only its own composing.
  void Warm(int pixels, bool bold, int outline);
  // The labels a frame will draw that are not made yet are named with Ahead before StartAhead
  // sets a worker rendering them; Get takes each as it is drawn (waiting for it if need be), and
  // FinishAhead waits for the rest (EndFrame does). Meanwhile only the worker uses the fonts:
  // everything else here that needs them waits for it first.
  void Ahead(std::string_view text, const LabelStyle& style);
  void StartAhead();
  void FinishAhead();
  // Frees labels not drawn in the last `frames` frames; call once per frame.
  void EndFrame(uint64_t frame, uint64_t frames = 120);
  // While held nothing is freed (labels made ahead for a scene that has not drawn yet); on
  // release they all count as drawn in the current frame.
  void Hold(bool on);

  size_t renderedThisFrame() const { return renderedThisFrame_; }

 private:
  struct Font {
    TTF_Font* font = nullptr;
    std::unordered_map<char32_t, int> advances;
    int lineSkip = 0;
    uint64_t lastUsed = 0;
  };
  struct Key {
    std::string text;
    LabelStyle style;
  };
  struct KeyView {
    std::string_view text;
    const LabelStyle* style;
  };
  // Looks labels up by a view of their text: drawing a cached label copies nothing.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(const Key& k) const { return Of(k.text, k.style); }
    size_t operator()(const KeyView& k) const { return Of(k.text, *k.style); }
    static size_t Of(std::string_view text, const LabelStyle& style);
  };
  struct KeyEqual {
    using is_transparent = void;
    bool operator()(const Key& a, const Key& b) const { return a.text == b.text && a.style == b.style; }
    bool operator()(const KeyView& a, const Key& b) const { return a.text == b.text && *a.style == b.style; }
    bool operator()(const Key& a, const KeyView& b) const { return a.text == b.text && a.style == *b.style; }
  };
  struct Cached {
    Label label;
    uint64_t lastUsed = 0;
  };
  // A label's pixels before they become a texture (which only the drawing thread makes).
  struct Pixels {
    SDL_Surface* surface = nullptr;
    int width = 0, height = 0;
    bool baked = false;
  };
  struct Job {
    Key key;
    Font* font;
    Font* outlined;
    Pixels out;
  };
  static LabelStyle KeyOf(const LabelStyle& style);
  Font* FontFor(int pixels, bool bold, int outline);
  // These two touch nothing but the fonts they are given, so the worker runs them too.
  static TextBlock LayoutIn(Font& font, std::string_view text, const LabelStyle& style);
  static Pixels RenderPixels(std::string_view text, const LabelStyle& style, Font* font, Font* outlined);
  Label ToTexture(Pixels pixels);
  void Work();

  SDL_Renderer* renderer_;
  std::string fontData_;
  int fontIndex_ = 0;
  std::map<std::tuple<int, bool, int>, Font> fonts_;
  std::unordered_map<Key, Cached, KeyHash, KeyEqual> labels_;
  uint64_t frame_ = 0;
  size_t renderedThisFrame_ = 0;
  // Held, or the frame the hold ended: nothing counts as unused since before it.
  bool held_ = false;
  uint64_t heldUntil_ = 0;

  // Labels rendered ahead: the jobs in drawing order and their places by label. jobs_ changes
  // only while the worker is not running; done_ and running_ are guarded by mutex_.
  std::vector<Job> jobs_;
  std::unordered_map<Key, size_t, KeyHash, KeyEqual> pending_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  size_t done_ = 0;
  bool running_ = false, stopping_ = false;
};

}  // namespace pelvora
