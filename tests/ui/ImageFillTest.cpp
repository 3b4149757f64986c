/*
 * Checks the triangles that ImageFill makes for a partly filled picture in the unit square. Area
 * and Bounds reduce a triangle list to its size and its place, so the tests do not depend on how
 * the shape is cut up or wound.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ImageFill.h"

namespace pelvora {
namespace {

// Adds half the absolute cross product of each group of three points. Winding does not matter, but
// overlapping triangles would count twice and show up as too much area.
float Area(const std::vector<Vec2>& t) {
  float a = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    a += std::fabs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) - (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) / 2;
  }
  return a;
}

Rect Bounds(const std::vector<Vec2>& t) {
  // Starts inside out, which works only because the points lie between 0 and 1. An empty list
  // would give a negative width and height.
  float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
  for (Vec2 p : t) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

using M = Image::FillMethod;

// By symmetry a radial fill's area equals its amount at multiples of an eighth, but not in
// between: at 1/12 the triangle has legs 0.5 and about 0.289, so its area is about 0.072 and not
// 0.083.
TEST(ImageFill, ShowsTheAskedShareFromTheRightSide) {
  const float kPi = 3.14159265f;
  struct Case {
    M method;
    float amount;
    bool reverse;
    float area;
    Rect bounds;
  } cases[] = {
      {M::Horizontal, 0.3f, false, 0.3f, {0, 0, 0.3f, 1}},
      {M::Horizontal, 0.3f, true, 0.3f, {0.7f, 0, 0.3f, 1}},
      {M::Vertical, 0.4f, false, 0.4f, {0, 0, 1, 0.4f}},
      {M::Vertical, 0.4f, true, 0.4f, {0, 0.6f, 1, 0.4f}},
      // Clockwise from the top: an eighth reaches the top-right corner, a quarter the right edge.
      {M::Radial360, 0.125f, false, 0.125f, {0.5f, 0.5f, 0.5f, 0.5f}},
      {M::Radial360, 0.25f, false, 0.25f, {0.5f, 0.5f, 0.5f, 0.5f}},
      {M::Radial360, 0.25f, true, 0.25f, {0, 0.5f, 0.5f, 0.5f}},
      {M::Radial360, 0.5f, false, 0.5f, {0.5f, 0, 0.5f, 1}},
      {M::Radial360, 0.75f, false, 0.75f, {0, 0, 1, 1}},
      // 30 degrees: a right triangle with legs 0.5 and 0.5·tan 30°.
      {M::Radial360, 1 / 12.0f, false, 0.125f * std::tan(kPi / 6), {0.5f, 0.5f, 0.5f * std::tan(kPi / 6), 0.5f}},
  };
  for (const Case& c : cases) {
    auto tris = ImageFill::Triangles(c.method, c.amount, c.reverse);
    ASSERT_EQ(tris.size() % 3, 0u);
    EXPECT_NEAR(Area(tris), c.area, 1e-4) << static_cast<int>(c.method) << " " << c.amount << " " << c.reverse;
    Rect b = Bounds(tris);
    EXPECT_NEAR(b.x, c.bounds.x, 1e-4) << c.amount;
    EXPECT_NEAR(b.y, c.bounds.y, 1e-4) << c.amount;
    EXPECT_NEAR(b.width, c.bounds.width, 1e-4) << c.amount;
    EXPECT_NEAR(b.height, c.bounds.height, 1e-4) << c.amount;
  }
}

TEST(ImageFill, EmptyAndFullAtTheEndsAndOutOfRangeAmountsClamp) {
  for (M m : {M::Horizontal, M::Vertical, M::Radial360}) {
    // NaN counts as empty. It fails every ordinary comparison, so a plain range check could let it
    // through.
    for (float a : {0.0f, -0.5f, std::nanf("")}) EXPECT_TRUE(ImageFill::Triangles(m, a, false).empty());
    for (float a : {1.0f, 1.5f}) EXPECT_NEAR(Area(ImageFill::Triangles(m, a, true)), 1, 1e-6);
  }
}

TEST(ImageFill, RadialAreaGrowsWithTheAmountAndStaysInsideThePicture) {
  float last = 0;
  for (int i = 1; i < 100; ++i) {
    // Even steps run in reverse. A mirrored fill has the same area, so the growth must hold across
    // both directions. The ends 0 and 100 are left out because they are tested above.
    auto tris = ImageFill::Triangles(M::Radial360, i / 100.0f, i % 2 == 0);
    for (Vec2 p : tris) {
      EXPECT_GE(p.x, -1e-6);
      EXPECT_LE(p.x, 1 + 1e-6);
      EXPECT_GE(p.y, -1e-6);
      EXPECT_LE(p.y, 1 + 1e-6);
    }
    float a = Area(tris);
    EXPECT_GT(a, last);
    last = a;
  }
}

}  // namespace
}  // namespace pelvora
