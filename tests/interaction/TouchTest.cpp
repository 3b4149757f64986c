/*
 * Plays mouse and touch input into the running game scene and checks the two things a finger on
 * the floor can do: move the camera or call a guest at the door. The pointer is moved in small
 * steps with a frame after each, so the game sees a gesture as it would from a player. Movement is
 * given in screen pixels, while the results are read as world positions, view rectangles and the
 * count of spawned guests. Further tests start the game at other screen shapes and compare the
 * view with the floor and the shop's parts from the layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TouchFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelvora {
namespace {

using testing::TouchFixture;

// The pixel positions written into these tests assume this size: {640, 360} is the middle of the
// screen.
class TouchTest : public TouchFixture {
 protected:
  void SetUp() override { StartAt(1280, 720); }
};

// A press on the door that moves by `d` before it ends. Only a press that never moved a pixel
// calls a guest; a drag in any direction (the downward one included) calls none.
TEST_F(TouchTest, OnlyAPressThatDidNotMoveIsATap) {
  struct Case {
    const char* what;
    Vec2 d;  // screen pixels, y up
    bool touch;
    int guests;
  } cases[] = {
      {"still mouse", {0, 0}, false, 1},   {"right", {24, 0}, false, 0},  {"left", {-24, 0}, false, 0},
      {"up", {0, 24}, false, 0},           {"down", {0, -24}, false, 0},  {"just a pixel down", {0, -1}, false, 0},
      {"half a pixel", {0.5f, -0.5f}, false, 1},
      {"still touch", {0, 0}, true, 1},    {"touch down", {0, -24}, true, 0},
      {"touch right", {24, 0}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count keeps growing over the cases, so each case is judged by the difference.
    int before = spawner().spawned;
    Vec3 camBefore = cameraAt();
    Vec2 p = DoorOnScreen();
    Input& in = engine->input();
    if (c.touch) {
      in.TouchBegin(0, p);
      Frame();
      for (int i = 1; i <= 4; ++i) {
        // The distance is split over four frames. The one-pixel case therefore moves just a
        // quarter pixel a frame, and must still count as a drag by its total.
        in.TouchMove(0, p + c.d * (i / 4.0f));
        Frame();
      }
      in.TouchEnd(0, p + c.d);
      Frame();
    } else {
      Press(p);
      Vec2 end = MoveBy(p, c.d, 4);
      Release(end);
    }
    EXPECT_EQ(spawner().spawned - before, c.guests);
    // The half-pixel case is the subtle one: it is about 0.7 pixels long, so it still calls a
    // guest, and yet the view must have moved.
    EXPECT_EQ(cameraAt() == camBefore, c.d == Vec2{}) << "the view follows any movement";
    // Back to the start view for the next case.
    camera().transform().SetPosition(camBefore);
  }
}

TEST_F(TouchTest, TheViewFollowsTheFingerFasterWhenZoomedOut) {
  Vec3 start = cameraAt();
  // The view moves 0.0015 * size world units for a pixel, so a larger orthographic size means a
  // faster view. At size s, 100 pixels give 0.15 * s.
  float s = camera().orthographicSize;
  Press({640, 360});
  MoveBy({640, 360}, {-100, 40}, 5);
  Vec3 moved = cameraAt();
  EXPECT_NEAR(moved.x - start.x, 0.0015f * 100 * s, 1e-3) << "finger left: the view goes right";
  EXPECT_NEAR(moved.y - start.y, -0.0015f * 40 * s, 1e-3) << "finger up: the view goes down";
  Release({540, 400});
}

TEST_F(TouchTest, TwoFingersTheTutorialAndTheInterfaceLeaveTheCameraAlone) {
  Vec3 start = cameraAt();
  Input& in = engine->input();
  // Two fingers.
  in.TouchBegin(0, {600, 300});
  in.TouchBegin(1, {700, 300});
  Frame();
  // The fingers spread by 100 pixels in opposite directions. Following either one would move the
  // view.
  in.TouchMove(0, {500, 300});
  in.TouchMove(1, {800, 300});
  Frame();
  in.TouchEnd(0, {500, 300});
  in.TouchEnd(1, {800, 300});
  Frame();
  EXPECT_EQ(cameraAt(), start) << "two fingers";

  // The flag is static, so it is cleared again below before the next part. The check between is an
  // EXPECT, which lets the test go on to that line even when it fails.
  TutorialFlags::isTutorial = true;
  Press({640, 360});
  Release(MoveBy({640, 360}, {-80, 0}, 4));
  EXPECT_EQ(cameraAt(), start) << "a tutorial step waits on the floor";
  TutorialFlags::isTutorial = false;

  GameObject* bar = engine->CreateObject("bar", engine->Find("Canvas"), false);
  // Stretched over its parent, the image lies under the finger wherever the drag goes.
  bar->AddComponent<RectTransform>()->Stretch();
  bar->AddComponent<Image>();
  bar->SetActive(true);
  Press({640, 360});
  Release(MoveBy({640, 360}, {-80, 0}, 4));
  EXPECT_EQ(cameraAt(), start) << "the finger is over the interface";
}

// The drag bounds keep the view on the floor art at the shapes they were set for, and let it
// reach every edge of the floor.
class CameraBoundsTest : public TouchFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(CameraBoundsTest, DragsReachEveryEdgeOfTheFloorAndNoFurther) {
  auto [w, h] = GetParam();
  StartAt(w, h);
  // The layout gives the floor by its centre and size, while a Rect starts at its lower left
  // corner, hence the half sizes.
  Rect floor{layout.floor.offset.x - layout.floor.size.x / 2, layout.floor.offset.y - layout.floor.size.y / 2,
             layout.floor.size.x, layout.floor.size.y};
  constexpr float kSlack = 0.02f;
  enum Edge { kLeft, kRight, kTop, kBottom };
  auto edgeOf = [](Rect r, Edge e) {
    switch (e) {
      case kLeft: return r.x;
      case kRight: return r.x + r.width;
      case kTop: return r.y + r.height;
      case kBottom: return r.y;
    }
    return 0.0f;
  };
  struct Way {
    const char* what;
    // The finger's direction, opposite to the view's: pulling right brings the left edge into
    // sight.
    Vec2 finger;
    Edge edge;
  } ways[] = {{"to the left edge", {60, 0}, kLeft},
              {"to the right edge", {-60, 0}, kRight},
              {"to the top", {0, -60}, kTop},
              {"to the bottom", {0, 60}, kBottom}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // Swipe after swipe the same way, well past the bound.
    Vec2 p{static_cast<float>(w) / 2, static_cast<float>(h) / 2};
    // A swipe is 240 pixels, so forty make 9600, or 14.4 times the orthographic size in world
    // units. Starting again from the middle keeps the pointer on the screen.
    for (int i = 0; i < 40; ++i) {
      Press(p);
      Release(MoveBy(p, way.finger * 4, 4));
    }
    Rect view = camera().ViewRect();
    EXPECT_GE(view.x, floor.x - kSlack);
    EXPECT_LE(view.x + view.width, floor.x + floor.width + kSlack);
    EXPECT_GE(view.y, floor.y - kSlack);
    EXPECT_LE(view.y + view.height, floor.y + floor.height + kSlack);
    // The checks above would also pass for a view that hardly moved. This one makes sure that the
    // bound is not too tight.
    EXPECT_NEAR(edgeOf(view, way.edge), edgeOf(floor, way.edge), 0.05f) << "the drag reaches the edge";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CameraBoundsTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{2436, 1125}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // sizes are joined with an x.
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST_F(TouchTest, AFastFlickStopsAtTheBoundInsteadOfPassingIt) {
  Rect bounds = drag().PositionBounds();
  Press({640, 360});
  // All 4000 pixels come in one frame, so the step itself has to be cut at the bound. Left and up
  // for the finger means right and down for the view, hence the right and lower bounds. These
  // limit the camera's position, not the edges of its view.
  engine->input().PointerMove({640 - 4000, 360 + 4000});
  Frame();
  Release({640 - 4000, 360 + 4000});
  Vec3 p = cameraAt();
  EXPECT_FLOAT_EQ(p.x, bounds.x + bounds.width);
  EXPECT_FLOAT_EQ(p.y, bounds.y);
}

// Every shape shows the open counter with its queue, the door, the guard, the treasury and the
// courier's stop in its first view; the tall shape's view lies on the floor art.
class FirstViewTest : public TouchFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(FirstViewTest, ShowsTheShopsWorkingParts) {
  auto [w, h] = GetParam();
  StartAt(w, h);
  Rect view = camera().ViewRect();
  // True when the whole box around p fits in the view, not just its centre.
  auto inView = [&](Vec3 p, Vec2 half) {
    return p.x - half.x >= view.x && p.x + half.x <= view.x + view.width && p.y - half.y >= view.y &&
           p.y + half.y <= view.y + view.height;
  };
  Vec3 counter = layout.counters[0].position;
  // The part's offset is relative to its counter, so the counter's position is added. The guard's
  // and the treasury's offsets below are used as world positions directly.
  EXPECT_TRUE(inView(counter + layout.counterParts.back.offset, layout.counterParts.back.size * 0.5f)) << "counter";
  // The queue runs from the route's first point up to the counter.
  EXPECT_TRUE(inView(layout.routes[0].points[0], {0.4f, 0.4f})) << "queue's end";
  EXPECT_TRUE(inView(layout.routes[0].points[1], {0.4f, 0.4f})) << "queue's front";
  EXPECT_TRUE(inView(layout.door, layout.doorSize * 0.5f)) << "door";
  EXPECT_TRUE(inView(layout.security.body.offset, layout.security.body.size * 0.5f)) << "guard";
  EXPECT_TRUE(inView(layout.treasury.body.offset, layout.treasury.body.size * 0.5f)) << "treasury";
  EXPECT_TRUE(inView(layout.courier.points[1], layout.courier.truck.size * 0.5f)) << "courier's stop";
  Rect drag = engine->FindObjectOfType<FingerTouch>()->PositionBounds();
  Vec3 p = cameraAt();
  EXPECT_TRUE(p.x >= drag.x - 1e-4f && p.x <= drag.x + drag.width + 1e-4f && p.y >= drag.y - 1e-4f &&
              p.y <= drag.y + drag.height + 1e-4f)
      << "the first view lies within the drag bounds, so the first drag does not jump";
}

INSTANTIATE_TEST_SUITE_P(Shapes, FirstViewTest,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1280, 720}, std::pair{2436, 1125}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST_F(TouchTest, TheTallShapeMovesTheCameraAndItsViewStaysOnTheFloor) {
  // SetUp has already started a game at 1280x720; this replaces it with a new engine on the tall
  // screen.
  StartAt(2436, 1125);
  EXPECT_EQ(cameraAt(), layout.camera.positions[2]);
  Rect view = camera().ViewRect();
  Rect floor{layout.floor.offset.x - layout.floor.size.x / 2, layout.floor.offset.y - layout.floor.size.y / 2,
             layout.floor.size.x, layout.floor.size.y};
  EXPECT_GE(view.x, floor.x - 0.01f);
  EXPECT_LE(view.x + view.width, floor.x + floor.width + 0.01f);
  EXPECT_GE(view.y, floor.y);
  EXPECT_LE(view.y + view.height, floor.y + floor.height);
}

TEST_F(TouchTest, AResizedWindowIsFramedAgainAndKeptInBounds) {
  Press({640, 360});
  Release(MoveBy({640, 360}, {-300, 0}, 10));
  engine->SetScreenSize(1024, 768);
  Frame();
  Frame();
  float aspect = 1024.0f / 768.0f;
  Rect view = camera().ViewRect();
  EXPECT_NEAR(view.width / view.height, aspect, 1e-4);
  // The bounds are read after the resize, so the position is held against those of the new shape.
  Rect bounds = drag().PositionBounds();
  Vec3 p = cameraAt();
  EXPECT_GE(p.x, bounds.x - 1e-4f);
  EXPECT_LE(p.x, bounds.x + bounds.width + 1e-4f);
  EXPECT_GE(camera().orthographicSize, layout.camera.minSize);
}

}  // namespace
}  // namespace pelvora

namespace pelvora {
namespace {

TEST_F(TouchTest, ADragHeldAtABoundIsStillADrag) {
  Rect bounds = drag().PositionBounds();
  // At the left bound, the finger pulls the view further left.
  camera().transform().SetPosition({bounds.x, cameraAt().y, cameraAt().z});
  int before = spawner().spawned;
  // The door's pixel depends on the camera, so it is taken after the camera was moved to the
  // bound.
  Vec2 p = DoorOnScreen();
  ASSERT_GT(p.x, 0);
  Press(p);
  Release(MoveBy(p, {20, 0}, 4));
  EXPECT_FLOAT_EQ(cameraAt().x, bounds.x) << "the bound holds the view";
  // The view cannot tell a drag from a tap here because it stands still. The decision has to come
  // from the finger's own 20 pixels.
  EXPECT_EQ(spawner().spawned, before) << "the finger moved: no guest";
}

}  // namespace
}  // namespace pelvora
