#include <gtest/gtest.h>

#include "core/MathUtil.h"

namespace pelvora {
namespace {

struct ShortCase {
  float number;
  const char* text;
};

TEST(ReadLongNumber, ShortForms) {
  const ShortCase cases[] = {
      {0, "0"},
      {999, "999"},
      {999.4f, "999"},
      {999.6f, "1,000"},  // rounded after the scale test: no scale applies below 1000
      {-5000, "-5,000"},  // negative amounts are never shortened
      {-1234, "-1,234"},
      {-1234567, "-1,234,567"},
      {-0.4f, "0"},
      {1000, "1.00K"},
      {999999, "1000.00K"},  // the two decimals are taken after the scale is chosen
      {1234567, "1.23M"},
      {1e9f, "1.00B"},
      {2.5e9f, "2.50B"},
      {1.5e12f, "1.50T"},
      {1e15f, "1.00aa"},
      {4.2e20f, "420.00bb"},
      {7e23f, "700.00cc"},
      {1e33f, "1.00gg"},
      {3.4e38f, "340.00hh"},  // the largest float stays within "hh"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MathUtil::ReadLongNumber(c.number), c.text) << c.number;
  }
}

struct AngleCase {
  Vec3 from, to;
  float degrees;
};

TEST(CalculateAngleBetweenTwoVectors, SignedSmallestAngleInThePlane) {
  const AngleCase cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 90},
      {{0, 1, 0}, {1, 0, 0}, -90},
      {{1, 0, 0}, {-1, 0, 0}, 180},
      {{1, 0, 0}, {2, 0, 5}, 0},        // depth and length do not count
      {{-1, 0.1f, 0}, {-1, -0.1f, 0}, 11.42118f},  // across the ±180 seam the short way
      {{-1, -0.1f, 0}, {-1, 0.1f, 0}, -11.42118f},
      {{1, 1, 0}, {-1, 1, 0}, 90},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(MathUtil::CalculateAngleBetweenTwoVectors(c.from, c.to), c.degrees, 1e-3f)
        << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
  }
}

}  // namespace
}  // namespace pelvora
