/*
 * Checks the geometry under the interface: canvas scaling, RectTransform placement and camera
 * conversion. UiScene is given a screen size, canvases and elements are added to it, and
 * rectangles are read back in canvas units (CanvasRect) or screen pixels (ScreenRect) without
 * running a frame. The scaling and camera tests repeat over a list of screen shapes, including
 * upright ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/UiScene.h"

namespace pelvora::test {
namespace {

struct Shape {
  int w, h;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Shape. It makes a failure name the screen size instead of raw bytes.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class CanvasScaling : public ::testing::TestWithParam<Shape> {};

// The last argument of MakeCanvas chooses the axis: 0 keeps the reference width, 1 the height, and
// 0.5 blends them. For 1024 by 768 the ratios are 0.8 and about 1.067, so the blended scale is the
// square root of 0.853, about 0.924, and the canvas is about 1108 units wide.
TEST_P(CanvasScaling, MatchKeepsTheChosenAxisOfTheReference) {
  Shape s = GetParam();
  UiScene scene(s.w, s.h);
  Canvas* byWidth = scene.MakeCanvas("w", 0, {1280, 720}, 0);
  Canvas* byHeight = scene.MakeCanvas("h", 0, {1280, 720}, 1);
  Canvas* blended = scene.MakeCanvas("b", 0, {1280, 720}, 0.5f);
  EXPECT_NEAR(byWidth->CanvasSize().x, 1280, 1e-2);
  EXPECT_NEAR(byHeight->CanvasSize().y, 720, 1e-2);
  // Half way between width and height is their geometric mean.
  float rw = s.w / 1280.0f, rh = s.h / 720.0f;
  EXPECT_NEAR(blended->ScaleFactor() * blended->ScaleFactor(), rw * rh, 1e-3 * rw * rh);
  // The canvas always covers the screen exactly.
  Vec2 size = blended->CanvasSize();
  EXPECT_NEAR(size.x * blended->ScaleFactor(), s.w, 1e-2);
  EXPECT_NEAR(size.y * blended->ScaleFactor(), s.h, 1e-2);
}

TEST_P(CanvasScaling, AnchoredElementsFollowTheirCornerOnEveryShape) {
  Shape s = GetParam();
  UiScene scene(s.w, s.h);
  Canvas* c = scene.MakeCanvas("c");
  float k = c->ScaleFactor();
  GameObject* root = &c->gameObject();
  struct Case {
    Vec2 anchor;
    Vec2 expectedCorner;  // the element's pivot corner on the screen
  } cases[] = {
      {{0, 0}, {0, 0}},
      {{1, 1}, {float(s.w), float(s.h)}},
      {{1, 0}, {float(s.w), 0}},
      {{0, 1}, {0, float(s.h)}},
      {{0.5f, 0.5f}, {s.w / 2.0f, s.h / 2.0f}},
  };
  for (const Case& cs : cases) {
    // The pivot equals the anchor and the offset is zero, so the pivot must land exactly on the
    // anchor's screen point, whatever the scale. Only the size is multiplied by k.
    GameObject* e = scene.MakeElement(root, "e", cs.anchor, {0, 0}, {100, 50}, cs.anchor);
    auto* rt = e->GetComponent<RectTransform>();
    Rect r = rt->ScreenRect();
    EXPECT_NEAR(r.width, 100 * k, 1e-2);
    EXPECT_NEAR(r.height, 50 * k, 1e-2);
    Vec2 pivot = rt->ScreenPosition();
    EXPECT_NEAR(pivot.x, cs.expectedCorner.x, 1e-2) << cs.anchor.x << "," << cs.anchor.y;
    EXPECT_NEAR(pivot.y, cs.expectedCorner.y, 1e-2) << cs.anchor.x << "," << cs.anchor.y;
  }
  GameObject* full = scene.MakeElement(root, "full", {0, 0}, {0, 0}, {0, 0});
  // A stretched element with no margins must fill the whole screen on every shape.
  full->GetComponent<RectTransform>()->Stretch();
  Rect r = full->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_NEAR(r.x, 0, 1e-2);
  EXPECT_NEAR(r.y, 0, 1e-2);
  EXPECT_NEAR(r.width, s.w, 1e-2);
  EXPECT_NEAR(r.height, s.h, 1e-2);
}

// Covers the reference size, its double and its half, a wider and a narrower screen, and two
// upright ones, so both axes get to be the tighter one.
INSTANTIATE_TEST_SUITE_P(ScreenShapes, CanvasScaling,
                         ::testing::Values(Shape{1280, 720}, Shape{2560, 1440}, Shape{2436, 1125}, Shape{1024, 768},
                                           Shape{720, 1280}, Shape{1125, 2436}, Shape{640, 360}));

TEST(RectTransform, AnchorsPivotsAndOffsetsPlaceTheRectangle) {
  UiScene scene(1280, 720);
  GameObject* root = &scene.MakeCanvas("c")->gameObject();
  // Covers x 440 to 840 and y 260 to 460, the frame from which the expected rectangles below are
  // worked out.
  GameObject* panel = scene.MakeElement(root, "panel", {0.5f, 0.5f}, {0, 0}, {400, 200});
  struct Case {
    const char* what;
    // The size is added to the span between the anchors. With equal anchors it is the size itself;
    // stretched, -20 leaves 400 - 20 = 380 by 180. In the top-right case the right edge is at 840
    // - 5 = 835, so x is 835 - 50 = 785.
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;  // canvas units
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {590, 340, 100, 40}},
      {"pivot at the lower left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {100, 40}, {650, 380, 100, 40}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {785, 405, 50, 50}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {450, 270, 380, 180}},
      {"stretched across, fixed height", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {440, 430, 400, 30}},
  };
  for (const Case& c : cases) {
    GameObject* e = scene.MakeElement(panel, c.what, {0, 0}, {0, 0}, {0, 0});
    auto* rt = e->GetComponent<RectTransform>();
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.position;
    rt->sizeDelta = c.size;
    Rect r = rt->CanvasRect();
    EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.what;
    EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.what;
    EXPECT_NEAR(r.width, c.expected.width, 1e-3) << c.what;
    EXPECT_NEAR(r.height, c.expected.height, 1e-3) << c.what;
  }
}

TEST(RectTransform, ScaleAndRotationApplyAboutThePivotAndCarryToChildren) {
  UiScene scene(1280, 720);
  GameObject* root = &scene.MakeCanvas("c")->gameObject();
  GameObject* panel = scene.MakeElement(root, "panel", {0.5f, 0.5f}, {0, 0}, {200, 100});
  GameObject* child = scene.MakeElement(panel, "child", {1, 1}, {0, 0}, {20, 20}, {1, 1});
  auto* panelRt = panel->GetComponent<RectTransform>();
  auto* childRt = child->GetComponent<RectTransform>();

  // The panel spans x 540 to 740 and y 310 to 410 at first. Doubling about its centre gives 440 to
  // 840 and 260 to 460, so the child's top-right corner moves to (840, 460) and its width doubles
  // to 40.
  panel->transform().SetLocalScale({2, 2, 1});
  Rect p = panelRt->CanvasRect();
  EXPECT_NEAR(p.width, 400, 1e-3);
  EXPECT_NEAR(p.x, 440, 1e-3);
  // The child's corner moves out with the scaled parent's corner.
  Rect c = childRt->CanvasRect();
  EXPECT_NEAR(c.x + c.width, 840, 1e-3);
  EXPECT_NEAR(c.y + c.height, 460, 1e-3);
  EXPECT_NEAR(c.width, 40, 1e-3);

  // The scale is put back first so that the turn is tested alone.
  panel->transform().SetLocalScale({1, 1, 1});
  panel->transform().SetLocalRotationZ(90);
  // ScreenRect gives the upright box around the turned shape, so the sides 200 and 100 change
  // places.
  Rect rotated = panelRt->ScreenRect();
  EXPECT_NEAR(rotated.width, 100, 1e-2);
  EXPECT_NEAR(rotated.height, 200, 1e-2);
  // A point inside the upright rectangle but outside the turned one.
  EXPECT_TRUE(panelRt->ContainsScreenPoint({640 + 90, 360}) == false);
  EXPECT_TRUE(panelRt->ContainsScreenPoint({640, 360 + 90}));
}

TEST(RectTransform, NestedCanvasesShareTheRootScale) {
  UiScene scene(2560, 1440);
  Canvas* root = scene.MakeCanvas("root");
  // The nested canvas's own reference of 100 by 100 must be ignored. It takes the root's scale,
  // which is 2 on this screen, so the element of 10 units measures 20 pixels, even after the
  // canvas has become its own layer.
  Canvas* nested = scene.MakeCanvas("nested", 5, {100, 100}, 0, &root->gameObject());
  EXPECT_FLOAT_EQ(nested->ScaleFactor(), root->ScaleFactor());
  EXPECT_FALSE(nested->isLayer());
  nested->overrideSorting = true;
  EXPECT_TRUE(nested->isLayer());
  GameObject* e = scene.MakeElement(&nested->gameObject(), "e", {0.5f, 0.5f}, {0, 0}, {10, 10});
  EXPECT_NEAR(e->GetComponent<RectTransform>()->ScreenRect().width, 20, 1e-3);
}

TEST(RectTransform, WorldCanvasesAreSeenThroughTheCamera) {
  UiScene scene(1280, 720);
  Camera* cam = scene.MakeCamera({1, 0}, 5);
  Canvas* c = scene.MakeCanvas("world");
  c->renderMode = Canvas::RenderMode::WorldSpace;
  // Turns canvas units into world units: 200 by 100 becomes 2 by 1, which the camera then shows at
  // its pixels per unit.
  c->worldUnitsPerUnit = 0.01f;
  c->GetComponent<RectTransform>()->sizeDelta = {200, 100};
  // Away from the camera's own position, so a conversion that ignored either one would miss the
  // expected centre.
  c->transform().SetLocalPosition({3, 2, 0});
  Rect r = c->GetComponent<RectTransform>()->ScreenRect();
  Vec2 centre = cam->WorldToScreenPoint({3, 2, 0});
  float ppu = cam->PixelsPerUnit();
  EXPECT_NEAR(r.x + r.width / 2, centre.x, 1e-2);
  EXPECT_NEAR(r.y + r.height / 2, centre.y, 1e-2);
  EXPECT_NEAR(r.width, 2 * ppu, 1e-2);
  EXPECT_NEAR(r.height, 1 * ppu, 1e-2);
}

// The size is half the height of the camera's view in world units, and the width follows from the
// screen's shape.
struct CameraCase {
  int w, h;
  float size;
  Vec2 position;
};

// Must stay in CameraCase's namespace for GoogleTest to find it.
void PrintTo(const CameraCase& c, std::ostream* os) {
  *os << c.w << "x" << c.h << "_size" << c.size << "_at" << c.position.x << "_" << c.position.y;
}

class CameraConversion : public ::testing::TestWithParam<CameraCase> {};

// At 1280 by 720 with size 8 and the camera at the origin, the top right corner is at y = 8 and x
// = 8 * 16 / 9, about 14.22, so the view is 16 high and about 28.44 wide.
TEST_P(CameraConversion, ScreenEdgesAndRoundTrips) {
  CameraCase c = GetParam();
  UiScene scene(c.w, c.h);
  Camera* cam = scene.MakeCamera(c.position, c.size);
  float aspect = float(c.w) / float(c.h);
  Vec3 centre = cam->ScreenToWorldPoint({c.w / 2.0f, c.h / 2.0f});
  EXPECT_NEAR(centre.x, c.position.x, 1e-4);
  EXPECT_NEAR(centre.y, c.position.y, 1e-4);
  Vec3 topRight = cam->ScreenToWorldPoint({float(c.w), float(c.h)});
  EXPECT_NEAR(topRight.y, c.position.y + c.size, 1e-4);
  EXPECT_NEAR(topRight.x, c.position.x + c.size * aspect, 1e-4);
  Vec3 lowerLeft = cam->ScreenToWorldPoint({0, 0});
  EXPECT_NEAR(lowerLeft.y, c.position.y - c.size, 1e-4);
  // Some of these points lie off the screen in some cases, such as (10, -7) with the camera at
  // (-6, 2) and size 5. The round trip must still return them, so neither conversion may clamp to
  // the screen.
  for (Vec3 w : {Vec3{0, 0, 0}, Vec3{-3.5f, 2.25f, 0}, Vec3{10, -7, 0}}) {
    Vec3 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(w));
    EXPECT_NEAR(back.x, w.x, 1e-3);
    EXPECT_NEAR(back.y, w.y, 1e-3);
  }
  Rect view = cam->ViewRect();
  EXPECT_NEAR(view.height, 2 * c.size, 1e-4);
  EXPECT_NEAR(view.width, 2 * c.size * aspect, 1e-3);
}

// The camera sits off the origin in three of the cases, so leaving its position out of either
// conversion would show.
INSTANTIATE_TEST_SUITE_P(Shapes, CameraConversion,
                         ::testing::Values(CameraCase{1280, 720, 8, {0, 0}}, CameraCase{2436, 1125, 5, {-6, 2}},
                                           CameraCase{1024, 768, 8, {3, -1}}, CameraCase{720, 1280, 10, {0, 4}}));

}  // namespace
}  // namespace pelvora::test
