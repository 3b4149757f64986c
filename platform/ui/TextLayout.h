#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/Text.h"

namespace pelvora {

// One line of a laid-out text: the bytes it shows (trailing spaces left out), its width, and
// its horizontal offset inside the block of lines.
struct TextLine {
  size_t begin = 0, end = 0;
  float width = 0;
  float x = 0;
};

struct TextBlock {
  std::vector<TextLine> lines;
  // The widest line, and the number of lines times the line height.
  Vec2 size;
};

// Line breaking and alignment, given each character's advance. Lines break at "\n"; with a
// width limit they also wrap: between words, and between any two characters when either is
// Chinese, Japanese or Korean, except before closing punctuation ("，", "。", "）"...) and after
// opening punctuation ("（", "“"...). A word longer than the limit is cut where it overflows.
class TextLayout {
 public:
  enum class HorizontalAlign { Left, Center, Right };
  using Advance = std::function<float(char32_t)>;

  // `maxWidth` 0 or less: no wrapping.
  static TextBlock Layout(std::string_view utf8, float maxWidth, float lineHeight, HorizontalAlign align,
                          const Advance& advance);
  // The lower-left corner of a block of `size` placed in `box` (y up) by `anchor`.
  static Vec2 PlaceBlock(const Rect& box, Vec2 size, TextAnchor anchor);
  static HorizontalAlign HorizontalOf(TextAnchor anchor);

  // Decodes one character at `pos` and moves past it; malformed bytes read as U+FFFD.
  static char32_t DecodeUtf8(std::string_view s, size_t& pos);
  // Whether a line may break between two adjacent characters with no space between them.
  static bool CanBreakBetween(char32_t before, char32_t after);
  static bool IsCjk(char32_t c);
};

}  // namespace pelvora
