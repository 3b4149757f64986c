/*
 * Breaks UTF-8 text into lines in one pass and places the resulting block in a box. Layout decodes
 * a character at a time, remembers the latest allowed break as a candidate, and goes back to it
 * when a visible character would overflow the width. Lines are kept as byte ranges into the
 * caller's string, so they are meaningful only together with that string. Horizontal offsets are
 * relative to the widest line; PlaceBlock then positions the whole block.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

namespace pelvora {
namespace {

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Characters that must not start a line.
bool IsClosing(char32_t c) {
  switch (c) {
    case ',': case '.': case ';': case ':': case '?': case '!': case ')': case ']': case '}': case '%':
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F:
    case 0xFF01: case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x300B: case 0x3009:
    case 0x3015: case 0x201D: case 0x2019: case 0x2026: case 0x00B7: case 0x30FC: case 0xFF05:
    case 0xFF5E: case 0x3005:
      return true;
    default:
      return false;
  }
}

// Characters that must not end a line.
bool IsOpening(char32_t c) {
  switch (c) {
    case '(': case '[': case '{': case 0xFF08: case 0x300C: case 0x300E: case 0x3010: case 0x300A:
    case 0x3008: case 0x3014: case 0x201C: case 0x2018:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TextLayout::IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// The bans come first because the punctuation they list also falls partly inside the IsCjk ranges
// and would otherwise allow a break.
bool TextLayout::CanBreakBetween(char32_t before, char32_t after) {
  if (IsClosing(after) || IsOpening(before)) return false;
  return IsCjk(before) || IsCjk(after);
}

// Needs pos below s.size(). Each call advances pos by at least one byte, even on bad input, so a
// decoding loop ends.
char32_t TextLayout::DecodeUtf8(std::string_view s, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
  // A sequence cut off by the end of the string gives U+FFFD and skips one byte.
  if (extra < 0 || pos + static_cast<size_t>(extra) >= s.size()) {
    ++pos;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. The
  // bytes E4 BD A0 give 4, 0x3D and 0x20, which join to 0x4F60.
  char32_t c = extra == 0 ? b0 : b0 & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char b = byte(pos + static_cast<size_t>(i));
    // Only the lead byte is skipped, so a valid character right after it is still decoded.
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  pos += static_cast<size_t>(extra) + 1;
  return c;
}

TextBlock TextLayout::Layout(std::string_view s, float maxWidth, float lineHeight, HorizontalAlign align,
                             const Advance& advance) {
  TextBlock block;
  if (s.empty()) return block;
  bool wrap = maxWidth > 0;

  // The current line: where it starts, its width so far, and where its visible part ends.
  size_t start = 0, contentEnd = 0;
  float width = 0, contentWidth = 0;
  // The last place the line may break: its visible end and where the next line would start.
  struct Candidate {
    size_t end = 0, next = 0;
    float endWidth = 0, nextWidth = 0;
    bool set = false;
  } cand;
  char32_t prev = 0;
  bool prevSpace = false;

  auto emit = [&](size_t begin, size_t end, float w) { block.lines.push_back({begin, end, w, 0}); };

  size_t pos = 0;
  while (pos < s.size()) {
    size_t at = pos;
    char32_t c = DecodeUtf8(s, pos);
    if (c == '\n') {
      emit(start, contentEnd, contentWidth);
      start = contentEnd = pos;
      width = contentWidth = 0;
      cand.set = false;
      prev = 0;
      prevSpace = false;
      continue;
    }
    // Takes no width, so "\r\n" breaks exactly as "\n" does.
    if (c == '\r') continue;
    float adv = advance(c);
    if (IsSpace(c)) {
      // The first space of a run ends the visible line before it. Further spaces only move the
      // start of the next line, so a wrap drops the whole run.
      if (!prevSpace && at > start) cand = {contentEnd, pos, contentWidth, width + adv, true};
      if (prevSpace && cand.set) {
        cand.next = pos;
        cand.nextWidth = width + adv;
      }
      width += adv;
      prevSpace = true;
      prev = c;
      continue;
    }
    if (!prevSpace && prev != 0 && CanBreakBetween(prev, c)) cand = {at, at, width, width, true};
    // Only visible characters can trigger a wrap, so trailing spaces may pass the limit. Requiring
    // content on the line lets a single character wider than the limit stand alone instead of
    // producing empty lines.
    if (wrap && width + adv > maxWidth && contentEnd > start) {
      if (cand.set && cand.end > start) {
        emit(start, cand.end, cand.endWidth);
        start = cand.next;
        // With advance 1 and limit 7, "abc defgh" overflows at "g": "abc" is emitted with width 3,
        // and "def" carries over with width 7 - 4 = 3.
        width -= cand.nextWidth;
        // What moved to the new line is visible up to here.
        contentEnd = at;
        contentWidth = width;
      } else {
        emit(start, contentEnd, contentWidth);
        start = contentEnd = at;
        width = contentWidth = 0;
      }
      cand.set = false;
    }
    width += adv;
    contentEnd = pos;
    contentWidth = width;
    prev = c;
    prevSpace = false;
  }
  // The last line is added even when empty, so "a\n" has two lines.
  emit(start, contentEnd, contentWidth);

  float blockWidth = 0;
  for (const TextLine& l : block.lines) blockWidth = std::max(blockWidth, l.width);
  // Widths 10 and 6 centred give the shorter line x = 2.
  for (TextLine& l : block.lines) {
    if (align == HorizontalAlign::Center) l.x = (blockWidth - l.width) / 2;
    if (align == HorizontalAlign::Right) l.x = blockWidth - l.width;
  }
  block.size = {blockWidth, lineHeight * static_cast<float>(block.lines.size())};
  return block;
}

TextLayout::HorizontalAlign TextLayout::HorizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::MiddleLeft: case TextAnchor::LowerLeft: return HorizontalAlign::Left;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return HorizontalAlign::Right;
    default: return HorizontalAlign::Center;
  }
}

Vec2 TextLayout::PlaceBlock(const Rect& box, Vec2 size, TextAnchor a) {
  // Relies on the order of TextAnchor, three per row: MiddleRight is 5, so column 2 and row 1.
  int col = static_cast<int>(a) % 3;  // left, centre, right
  int row = static_cast<int>(a) / 3;  // upper, middle, lower
  float x = col == 0 ? box.x : col == 1 ? box.x + (box.width - size.x) / 2 : box.x + box.width - size.x;
  // With y up, an upper block taller than its box keeps its top edge and overflows below.
  float y = row == 0 ? box.y + box.height - size.y : row == 1 ? box.y + (box.height - size.y) / 2 : box.y;
  return {x, y};
}

}  // namespace pelvora
