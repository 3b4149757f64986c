/*
 * Checks text layout with a fixed advance per character in place of a font, so expected breaks,
 * widths and offsets can be added up by hand. The breaking cases go through Lines, which cuts the
 * source text by the ranges Layout returns, while the alignment cases read the TextBlock itself.
 * Placement and UTF-8 decoding are called directly. Each test walks its own table of cases.
 */
#include <gtest/gtest.h>

#include "platform/ui/TextLayout.h"

namespace pelvora {
namespace {

// Letters 10 wide, spaces 5, Chinese characters and full-width punctuation 20.
float Advance(char32_t c) {
  if (c == ' ') return 5;
  return TextLayout::IsCjk(c) ? 20 : 10;
}

// The ranges are byte offsets into the UTF-8 text, not character counts.
std::vector<std::string> Lines(std::string_view text, float maxWidth) {
  TextBlock b = TextLayout::Layout(text, maxWidth, 10, TextLayout::HorizontalAlign::Left, Advance);
  std::vector<std::string> out;
  for (const TextLine& l : b.lines) out.emplace_back(text.substr(l.begin, l.end - l.begin));
  return out;
}

using V = std::vector<std::string>;

// A maxWidth of 0 sets no limit. A line may fill the width exactly: "hello world" is 50 + 5 + 50 =
// 105 and stays whole at 105. At 50, "中文，" would need 60, so the break falls before 文 and leaves
// "中" alone.
TEST(TextLayout, BreaksLinesAtNewlinesWordsAndBetweenChineseCharacters) {
  struct Case {
    const char* text;
    float maxWidth;
    V lines;
  } cases[] = {
      {"", 0, {}},
      {"hello world", 0, {"hello world"}},
      {"hello world", 60, {"hello", "world"}},
      {"hello world", 105, {"hello world"}},
      {"a\nb", 0, {"a", "b"}},
      {"a\n", 0, {"a", ""}},
      {"a\n  b", 0, {"a", "  b"}},
      {"a\r\nb", 0, {"a", "b"}},
      {"ab   cd", 35, {"ab", "cd"}},
      {"abcdefghij", 35, {"abc", "def", "ghi", "j"}},
      {"go abcdefghij", 35, {"go", "abc", "def", "ghi", "j"}},
      {"中文字符测试", 50, {"中文", "字符", "测试"}},
      {"Hello 世界", 70, {"Hello", "世界"}},
      {"Go世界", 50, {"Go世", "界"}},
      // Closing punctuation never starts a line: the character before it moves along.
      {"中文，字符", 50, {"中", "文，", "字符"}},
      {"升级后。", 80, {"升级后。"}},
      {"升级后。", 70, {"升级", "后。"}},
      // Opening punctuation never ends a line.
      {"字（中文", 50, {"字", "（中", "文"}},
      {"视频加载失败。\n再试", 70, {"视频加", "载失", "败。", "再试"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.maxWidth), c.lines) << c.text << " @" << c.maxWidth;
}

TEST(TextLayout, WidthsLeaveOutTrailingSpacesAndAlignmentOffsetsLines) {
  struct Case {
    TextLayout::HorizontalAlign align;
    float shortLineX;
  } cases[] = {{TextLayout::HorizontalAlign::Left, 0},
               {TextLayout::HorizontalAlign::Center, 15},
               {TextLayout::HorizontalAlign::Right, 30}};
  for (const Case& c : cases) {
    TextBlock b = TextLayout::Layout("abcde   \nab", 0, 12, c.align, Advance);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_FLOAT_EQ(b.lines[0].width, 50);
    EXPECT_FLOAT_EQ(b.lines[1].width, 20);
    EXPECT_FLOAT_EQ(b.lines[0].x, 0);
    EXPECT_FLOAT_EQ(b.lines[1].x, c.shortLineX);
    EXPECT_FLOAT_EQ(b.size.x, 50);
    EXPECT_FLOAT_EQ(b.size.y, 24);
  }
}

// y grows upward and the result is the block's lower left corner: upper gives 200 + 100 - 20 =
// 280, middle 200 + (100 - 20) / 2 = 240.
TEST(TextLayout, BlocksArePlacedInTheirBoxByTheAnchor) {
  Rect box{100, 200, 300, 100};
  Vec2 size{50, 20};
  struct Case {
    TextAnchor anchor;
    Vec2 lowerLeft;
  } cases[] = {
      {TextAnchor::UpperLeft, {100, 280}},  {TextAnchor::UpperCenter, {225, 280}}, {TextAnchor::UpperRight, {350, 280}},
      {TextAnchor::MiddleLeft, {100, 240}}, {TextAnchor::MiddleCenter, {225, 240}}, {TextAnchor::MiddleRight, {350, 240}},
      {TextAnchor::LowerLeft, {100, 200}},  {TextAnchor::LowerCenter, {225, 200}}, {TextAnchor::LowerRight, {350, 200}},
  };
  for (const Case& c : cases) {
    Vec2 p = TextLayout::PlaceBlock(box, size, c.anchor);
    EXPECT_FLOAT_EQ(p.x, c.lowerLeft.x) << static_cast<int>(c.anchor);
    EXPECT_FLOAT_EQ(p.y, c.lowerLeft.y) << static_cast<int>(c.anchor);
  }
  // A box of no size: the block sits around the point.
  Vec2 p = TextLayout::PlaceBlock({5, 5, 0, 0}, size, TextAnchor::MiddleCenter);
  EXPECT_FLOAT_EQ(p.x, -20);
  EXPECT_FLOAT_EQ(p.y, -5);
}

TEST(TextLayout, DecodesUtf8AndSurvivesBrokenBytes) {
  struct Case {
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"aé中😀", U"aé中😀"},
      {"a\xFF" "b", U"a\uFFFDb"},
      {"\xE4\xB8", U"\uFFFD\uFFFD"},
      {"\xE4(b", U"\uFFFD(b"},
  };
  for (const Case& c : cases) {
    std::u32string got;
    // DecodeUtf8 moves pos itself, and must do so on a bad byte too, or this loop would not end.
    for (size_t pos = 0; pos < c.bytes.size();) got += TextLayout::DecodeUtf8(c.bytes, pos);
    EXPECT_EQ(got, c.chars);
  }
  // Broken text still lays out.
  EXPECT_EQ(Lines("ab\xC3", 0).size(), 1u);
}

}  // namespace
}  // namespace pelvora
