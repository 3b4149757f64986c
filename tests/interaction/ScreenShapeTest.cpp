/*
 * Checks how a screen's width and height become a device class and an interpolated layout value.
 * Both work on the longer side divided by the shorter one, so turning the screen changes nothing.
 * The class is remembered between calls, which matters once a size is unusable. The last test goes
 * through the services, which take the size from the running engine.
 */
#include <gtest/gtest.h>

#include "core/ScreenShape.h"
#include "platform/Engine.h"
#include "services/util/UFLumenTools.h"

namespace pelvora {
namespace {

using T = IPhoneDeviceType;

TEST(ScreenShape, ClassesComeFromTheAspectRatioAloneInEitherOrientation) {
  struct Case {
    int w, h;
    T type;
  } cases[] = {
      {1920, 1080, T::IPhone},  // 1.78
      {2436, 1125, T::IPhoneX}, // 2.17
      {2048, 1536, T::IPad},    // 1.33
      {1024, 768, T::IPad},
      {1280, 720, T::IPhone},
      {134, 100, T::IPhone},    // exactly 1.34 is a phone
      {210, 100, T::IPhoneX},   // exactly 2.1 is a tall phone
      {133, 100, T::IPad},
      {209, 100, T::IPhone},
      {500, 500, T::IPad},
  };
  // Each size is asked twice with its sides swapped, and both answers must agree.
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenShape::DeviceType(c.w, c.h), c.type) << c.w << "x" << c.h;
    EXPECT_EQ(ScreenShape::DeviceType(c.h, c.w), c.type) << c.h << "x" << c.w << " (portrait)";
  }
}

TEST(ScreenShape, TheCorrectionSpansRatiosOneTwoToTwoOneUnclamped) {
  // The span is 2.1f - 1.2f in float arithmetic, which is not quite 0.9f.
  EXPECT_EQ(ScreenShape::kPhoneSpan, 0.89999986f);
  EXPECT_FLOAT_EQ(ScreenShape::CorrectValue(120, 100, 0, 10), 0);
  EXPECT_NEAR(ScreenShape::CorrectValue(210, 100, 0, 10), 10, 1e-5);
  EXPECT_LT(ScreenShape::CorrectValue(100, 100, 0, 10), 0) << "below 1.2: below the minimum";
  EXPECT_GT(ScreenShape::CorrectValue(2436, 1125, 0, 10), 10) << "above 2.1: above the maximum";
  // Ratio 1.5 is halfway from 1 to 2, so the result is 2 + 0.5 * (4 - 2) = 3.
  EXPECT_FLOAT_EQ(ScreenShape::CorrectValue(150, 100, 2, 4, 1, 2), 3);
  EXPECT_FLOAT_EQ(ScreenShape::CorrectValue(100, 150, 2, 4, 1, 2), 3) << "portrait reads the same";
}

TEST(ScreenShape, ADegenerateSpanOrAMinimisedWindowGivesTheMinimumAndKeepsTheLastShape) {
  EXPECT_FLOAT_EQ(ScreenShape::CorrectValue(1280, 720, 3, 9, 1.5f, 1.5f), 3) << "end equal to start";
  for (auto [w, h] : {std::pair{0, 0}, std::pair{1280, 0}, std::pair{0, 720}, std::pair{-5, 720}}) {
    EXPECT_FLOAT_EQ(ScreenShape::CorrectValue(w, h, 3, 9), 3) << w << "x" << h;
    EXPECT_FLOAT_EQ(ScreenShape::CorrectValue(w, h, 3, 9, 1, 2), 3) << w << "x" << h;
  }
  // A valid size comes first to set the remembered class; the unusable size after it must repeat
  // that class.
  ASSERT_EQ(ScreenShape::DeviceType(2436, 1125), T::IPhoneX);
  EXPECT_EQ(ScreenShape::DeviceType(0, 0), T::IPhoneX) << "minimised: still the tall shape";
  ASSERT_EQ(ScreenShape::DeviceType(1024, 768), T::IPad);
  EXPECT_EQ(ScreenShape::DeviceType(1024, 0), T::IPad);
}

TEST(ScreenShape, TheServicesReadTheRunningScreenAnewEachCall) {
  EngineServices s;
  s.screenWidth = 1024;
  s.screenHeight = 768;
  Engine engine(s);
  EXPECT_EQ(UFLumenTools::GetDeviceType(), T::IPad);
  engine.SetScreenSize(2436, 1125);
  EXPECT_EQ(UFLumenTools::GetDeviceType(), T::IPhoneX);
  EXPECT_GT(UFLumenTools::GetScreenCorrectValue(0, 10), 10);
  // With values 0 to 1 over ratios 1 to 2 the result is simply the ratio minus 1, about 1.165
  // here, so it also shows that nothing is clamped.
  EXPECT_FLOAT_EQ(UFLumenTools::GetScreenCorrectValue(0, 1, 1, 2), ScreenShape::AspectRatio(2436, 1125) - 1);
}

}  // namespace
}  // namespace pelvora
