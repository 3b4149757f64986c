#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "ui/UiScene.h"

namespace pelvora::test {
namespace {

// A 200 x 200 view in the middle of a 1280 x 720 screen (one canvas unit per pixel) over a list
// 1000 long: along y by default, along x for the horizontal cases.
struct ScrollScene : ::testing::Test {
  UiScene s;
  GameObject* canvas = &s.MakeCanvas("canvas")->gameObject();
  GameObject* view = s.MakeElement(canvas, "view", {0.5f, 0.5f}, {0, 0}, {200, 200});
  ScrollRect* scroll = view->AddComponent<ScrollRect>();
  RectTransform* content = nullptr;
  const Vec2 centre{640, 360};

  ScrollScene() {
    s.engine.CreateObject("events")->AddComponent<EventSystem>();
    Layout(false);
  }

  void Layout(bool horizontal) {
    if (content) s.engine.DestroyImmediate(&content->gameObject());
    // The list starts at the top (vertical) or at the left (horizontal).
    Vec2 anchor = horizontal ? Vec2{0, 0.5f} : Vec2{0.5f, 1};
    GameObject* list = s.MakeElement(view, "list", anchor, {0, 0}, horizontal ? Vec2{1000, 200} : Vec2{200, 1000}, anchor);
    content = list->GetComponent<RectTransform>();
    scroll->content = content;
    scroll->horizontal = horizontal;
    scroll->vertical = !horizontal;
  }

  float Along(Vec2 v) const { return scroll->horizontal ? v.x : v.y; }
  Vec2 Dir(float d) const { return scroll->horizontal ? Vec2{d, 0} : Vec2{0, d}; }
  float Position() const { return Along(content->anchoredPosition); }

  void Frame(double dt = 1.0 / 60) { s.engine.Step(dt); }
  void Press(Vec2 p) {
    s.engine.input().PointerDown(p);
    Frame();
  }
  void MoveTo(Vec2 p) {
    s.engine.input().PointerMove(p);
    Frame();
  }
  void Release(Vec2 p) {
    s.engine.input().PointerUp(p);
    Frame();
  }
  // Presses at the centre, passes the drag threshold, then drags `distance` more in `steps`.
  Vec2 Drag(float distance, int steps = 4) {
    Press(centre);
    Vec2 p = centre + Dir(distance > 0 ? 20.0f : -20.0f);
    MoveTo(p);
    for (int i = 1; i <= steps; ++i) MoveTo(p + Dir(distance * static_cast<float>(i) / static_cast<float>(steps)));
    return p + Dir(distance);
  }
};

TEST_F(ScrollScene, DraggingMovesTheListWithThePointerAlongItsOwnAxisOnly) {
  for (bool horizontal : {false, true}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    Layout(horizontal);
    scroll->inertia = false;
    Frame();
    // Start: the top (normalized 1) of a vertical list, the left (0) of a horizontal one.
    float start = horizontal ? 0.0f : 1.0f;
    EXPECT_NEAR(Along(scroll->normalizedPosition()), start, 1e-5);
    // Up for a vertical list shows what is below; left for a horizontal one what is right.
    float d = horizontal ? -100.0f : 100.0f;
    Vec2 end = Drag(d);
    EXPECT_TRUE(scroll->dragging());
    EXPECT_NEAR(Position(), d, 1e-3);
    EXPECT_NEAR(horizontal ? content->anchoredPosition.y : content->anchoredPosition.x, 0, 1e-5);
    EXPECT_NEAR(Along(scroll->normalizedPosition()), horizontal ? 0.125f : 0.875f, 1e-4);
    // Moving the pointer across the list's other axis does nothing.
    MoveTo(end + (horizontal ? Vec2{0, 50} : Vec2{50, 0}));
    EXPECT_NEAR(Position(), d, 1e-3);
    Release(end);
    EXPECT_FALSE(scroll->dragging());
    float held = Position();
    s.engine.Advance(1);
    EXPECT_FLOAT_EQ(Position(), held);
    content->anchoredPosition = {0, 0};
  }
}

TEST_F(ScrollScene, AShortMoveIsNoDragAndAPressOutsideTheViewIsNotTaken) {
  Press(centre);
  MoveTo(centre + Vec2{0, 6});
  Release(centre + Vec2{0, 6});
  EXPECT_FLOAT_EQ(Position(), 0);
  Press({100, 100});
  MoveTo({100, 300});
  EXPECT_FALSE(scroll->dragging());
  Release({100, 300});
  EXPECT_FLOAT_EQ(Position(), 0);
}

TEST_F(ScrollScene, AFlingGoesOnAfterTheReleaseSlowingDownUntilItStops) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  Vec2 end = Drag(120, 4);
  float atRelease = Position();
  Release(end);
  float speed = scroll->velocity().y;
  EXPECT_GT(speed, 500);
  float last = Position(), lastSpeed = speed;
  for (int i = 0; i < 30; ++i) {
    Frame();
    EXPECT_GE(Position(), last);
    EXPECT_LE(scroll->velocity().y, lastSpeed);
    last = Position();
    lastSpeed = scroll->velocity().y;
  }
  EXPECT_GT(Position(), atRelease + 100);
  s.engine.Advance(10);
  EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
  float rest = Position();
  s.engine.Advance(1);
  EXPECT_FLOAT_EQ(Position(), rest);
  EXPECT_LE(rest, 800 + 1e-3);

  // Without inertia the list stops where it is let go.
  scroll->inertia = false;
  content->anchoredPosition = {0, 0};
  end = Drag(120, 4);
  Release(end);
  float stopped = Position();
  s.engine.Advance(1);
  EXPECT_FLOAT_EQ(Position(), stopped);
}

TEST_F(ScrollScene, ClampedEndsHoldAndElasticEndsGiveThenSpringBack) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  // Pulling the top of the list down: nothing above it to show.
  Vec2 end = Drag(-150);
  EXPECT_NEAR(Position(), 0, 1e-3);
  Release(end);
  // Flung hard toward the bottom: it stops at the last row.
  content->anchoredPosition = {0, 780};
  end = Drag(300, 2);
  EXPECT_NEAR(Position(), 800, 1e-3);
  Release(end);
  s.engine.Advance(2);
  EXPECT_NEAR(Position(), 800, 1e-3);

  scroll->movementType = ScrollRect::MovementType::Elastic;
  content->anchoredPosition = {0, 0};
  end = Drag(-150);
  float pulled = Position();
  // It gives, but less than the pointer went.
  EXPECT_LT(pulled, -10);
  EXPECT_GT(pulled, -150);
  Release(end);
  s.engine.Advance(1);
  EXPECT_NEAR(Position(), 0, 0.5f);
  EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
}

TEST_F(ScrollScene, AFrozenViewIgnoresThePointerAndItsBar) {
  GameObject* barObj = s.MakeElement(canvas, "bar", {0.5f, 0.5f}, {120, 0}, {20, 200});
  auto* bar = barObj->AddComponent<Scrollbar>();
  bar->direction = Scrollbar::Direction::BottomToTop;
  scroll->verticalScrollbar = bar;
  Frame();
  scroll->frozen = true;
  Vec2 end = Drag(100);
  EXPECT_FALSE(scroll->dragging());
  Release(end);
  bar->SetValue(0);
  Frame();
  EXPECT_FLOAT_EQ(Position(), 0);
  EXPECT_FLOAT_EQ(bar->value(), 1);
  // Thawed, both work again; a drag begun while frozen does not carry over.
  scroll->frozen = false;
  bar->SetValue(0.5f);
  EXPECT_NEAR(Position(), 400, 1e-3);
  scroll->inertia = false;
  end = Drag(100);
  EXPECT_NEAR(Position(), 500, 1e-3);
  Release(end);
}

TEST_F(ScrollScene, TheBarShowsTheShareInViewAndWhereAndMovesTheList) {
  GameObject* barObj = s.MakeElement(canvas, "bar", {0.5f, 0.5f}, {120, 0}, {20, 200});
  auto* bar = barObj->AddComponent<Scrollbar>();
  bar->direction = Scrollbar::Direction::BottomToTop;
  scroll->verticalScrollbar = bar;
  scroll->inertia = false;
  Frame();
  EXPECT_NEAR(bar->size, 0.2f, 1e-5);
  EXPECT_FLOAT_EQ(bar->value(), 1);
  Vec2 end = Drag(200);
  EXPECT_NEAR(bar->value(), 0.75f, 1e-4);
  Release(end);
  bar->SetValue(0);
  EXPECT_NEAR(Position(), 800, 1e-3);
  EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-5);
  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(Position(), 0, 1e-3);
  EXPECT_FLOAT_EQ(bar->value(), 1);
  // A list that fits shows a full bar and does not move.
  content->sizeDelta = {200, 150};
  Frame();
  EXPECT_FLOAT_EQ(bar->size, 1);
  scroll->SetVerticalNormalizedPosition(0.3f);
  EXPECT_FLOAT_EQ(Position(), 0);
}

TEST_F(ScrollScene, ADragThatStartsOnAButtonDoesNotClickItButATapDoes) {
  GameObject* row = s.MakeElement(&content->gameObject(), "row", {0.5f, 1}, {0, -100}, {200, 80});
  auto* button = row->AddComponent<Button>();
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  scroll->inertia = false;
  Vec2 end = Drag(60);
  Release(end);
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(Position(), 60, 1e-3);
  // The row now sits 60 higher: at the centre of the screen + 20.
  s.engine.input().Tap(centre + Vec2{0, 20});
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollScene, TheViewClipsTheListInDrawingAndInTaps) {
  s.MakeElement(&content->gameObject(), "inside", {0.5f, 1}, {0, -50}, {100, 60});
  s.MakeElement(&content->gameObject(), "across", {0.5f, 1}, {0, -200}, {100, 60});
  GameObject* below = s.MakeElement(&content->gameObject(), "below", {0.5f, 1}, {0, -600}, {100, 60});
  auto* tap = below->AddComponent<Button>();
  Frame();
  EXPECT_TRUE(view->GetComponent<RectMask>());
  DrawList list = DrawList::Build(s.engine);
  bool sawInside = false, sawAcross = false;
  for (const DrawItem& i : list.items) {
    std::string name = i.source->name();
    EXPECT_NE(name, "below");
    if (name == "inside" || name == "across" || name == "list" || name == "view") {
      ASSERT_TRUE(i.clipped) << name;
      EXPECT_EQ(i.clip, (Rect{540, 260, 200, 200}));
    }
    sawInside |= name == "inside";
    sawAcross |= name == "across";
  }
  EXPECT_TRUE(sawInside);
  EXPECT_TRUE(sawAcross);
  // "below" is at y 360 + 100 - 600 = -140 on the screen: out of view, and not to be tapped
  // even where nothing else covers it.
  EXPECT_EQ(EventSystem::ControlAt({640, 360 + 100 - 600 + 1}), nullptr);
  // Scrolled into view it can be.
  content->anchoredPosition = {0, 520};
  EXPECT_EQ(EventSystem::ControlAt({640, 380}), tap);
  // Switched off, the mask clips nothing.
  view->GetComponent<RectMask>()->SetEnabled(false);
  for (const DrawItem& i : DrawList::Build(s.engine).items) {
    EXPECT_FALSE(i.clipped);
  }
}

}  // namespace
}  // namespace pelvora::test
