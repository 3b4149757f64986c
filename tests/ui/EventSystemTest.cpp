/*
 * Feeds simulated pointer and touch input to an engine and checks which controls react. A test
 * builds a scene with an EventSystem, calls engine.input(), runs a frame or advances time so the
 * input is handled, and only then reads click counters or control state. Buttons and Slider are
 * the shared scenes, and their listeners write into members of the scene object itself. Points are
 * screen pixels with y pointing up, and the screen centre is (640, 360).
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/UiScene.h"

namespace pelvora::test {
namespace {

// Two buttons side by side, a cover over part of the first, and a label inside the second.
struct Buttons : UiScene {
  GameObject* canvas;
  Button* a;
  Button* b;
  int clicksA = 0, clicksB = 0;
  // Button a spans x 300 to 500 and b spans 780 to 980, both y 310 to 410. The cover spans x 325
  // to 375, so kCovered is inside both it and a, while kA at 400 touches a alone. kLabel equals kB
  // because the label sits at b's centre.
  static constexpr Vec2 kA{400, 360}, kB{880, 360}, kEmpty{640, 100}, kCovered{350, 360}, kLabel{880, 360};

  // The listeners capture this, so a Buttons object must stay where it was built: a copy would
  // still count into the original.
  Buttons() {
    engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
    canvas = &MakeCanvas("canvas")->gameObject();
    a = MakeElement(canvas, "a", {0.5f, 0.5f}, {-240, 0}, {200, 100})->AddComponent<Button>();
    b = MakeElement(canvas, "b", {0.5f, 0.5f}, {240, 0}, {200, 100})->AddComponent<Button>();
    a->AddListener([this] { ++clicksA; });
    b->AddListener([this] { ++clicksB; });
    // Created after a, the cover is the later sibling and lies on top. It has no listener, so a
    // tap on it must reach nobody.
    MakeElement(canvas, "cover", {0.5f, 0.5f}, {-290, 0}, {50, 50});
    GameObject* label = MakeElement(&b->gameObject(), "label", {0.5f, 0.5f}, {0, 0}, {100, 40}, {0.5f, 0.5f}, false);
    auto* t = label->AddComponent<Text>();
    t->text = "OK";
    // Makes the label itself the topmost hit over b, so the click has to find its way from the
    // label to the button above it in the hierarchy.
    t->raycastTarget = true;
    Frame();
  }
  // Down, Move and Up each run a frame of their own, so the press, the slide and the release are
  // seen separately. The Tap steps below are the opposite case.
  void Down(Vec2 p) {
    engine.input().PointerDown(p);
    Frame();
  }
  void Move(Vec2 p) {
    engine.input().PointerMove(p);
    Frame();
  }
  void Up(Vec2 p) {
    engine.input().PointerUp(p);
    Frame();
  }
};

TEST(EventSystem, ClickNeedsPressAndReleaseOverTheSameButton) {
  enum class Act { Down, Move, Up, Tap };
  struct Step {
    Act act;
    Vec2 at;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    // Expected click totals for a and b after all steps.
    int a, b;
  } cases[] = {
      {"tap in one frame", {{Act::Tap, Buttons::kA}}, 1, 0},
      {"press and release over the button", {{Act::Down, Buttons::kA}, {Act::Up, Buttons::kA}}, 1, 0},
      {"slide to another button", {{Act::Down, Buttons::kA}, {Act::Move, Buttons::kB}, {Act::Up, Buttons::kB}}, 0, 0},
      {"slide off and back",
       {{Act::Down, Buttons::kA}, {Act::Move, Buttons::kEmpty}, {Act::Move, Buttons::kA}, {Act::Up, Buttons::kA}},
       1,
       0},
      {"slide off and release", {{Act::Down, Buttons::kA}, {Act::Move, Buttons::kEmpty}, {Act::Up, Buttons::kEmpty}}, 0, 0},
      {"press beside, release over", {{Act::Down, Buttons::kEmpty}, {Act::Move, Buttons::kA}, {Act::Up, Buttons::kA}}, 0, 0},
      {"covered part of a button", {{Act::Tap, Buttons::kCovered}}, 0, 0},
      {"label inside a button", {{Act::Tap, Buttons::kLabel}}, 0, 1},
      {"two taps", {{Act::Tap, Buttons::kB}, {Act::Tap, Buttons::kB}}, 0, 2},
  };
  for (const Case& c : cases) {
    // A fresh scene for each case starts the counters at zero and carries over no held press.
    Buttons s;
    for (const Step& st : c.steps) {
      switch (st.act) {
        case Act::Down: s.Down(st.at); break;
        case Act::Move: s.Move(st.at); break;
        case Act::Up: s.Up(st.at); break;
        // Press and release reach the same frame here, so the click must not depend on a frame
        // passing between them.
        case Act::Tap:
          s.engine.input().Tap(st.at);
          s.Frame();
          break;
      }
    }
    EXPECT_EQ(s.clicksA, c.a) << c.what;
    EXPECT_EQ(s.clicksB, c.b) << c.what;
  }
}

TEST(EventSystem, AControlShownByTheReleaseDoesNotTakeThatPress) {
  // The game's Update opens a full-screen panel when a release lands outside the interface (a
  // world button); the panel closes on a tap. However short the press, it is not that tap.
  struct Opener : Component {
    // Set by the test after AddComponent and before the first frame, since Update uses it without
    // a check.
    GameObject* panel = nullptr;
    void Update() override {
      // ControlAt gives null where no control lies under the pointer, which limits the opener to
      // releases outside the interface.
      if (engine().input().GetMouseButtonUp(0) && !EventSystem::ControlAt(engine().input().mousePosition())) {
        panel->SetActive(true);
      }
    }
  };
  struct Case {
    const char* what;
    double held;  // seconds between press and release; 0: both in one frame
  };
  for (Case c : {Case{"press and release in one frame", 0}, Case{"an 80 ms press", 0.08}}) {
    SCOPED_TRACE(c.what);
    Buttons s;
    // At 1280 by 720 and created after the buttons, the panel covers the whole screen and lies on
    // top, so while shown it owns kEmpty too.
    GameObject* panel = s.MakeElement(s.canvas, "panel", {0.5f, 0.5f}, {0, 0}, {1280, 720});
    int closes = 0;
    panel->AddComponent<Button>()->AddListener([&] {
      ++closes;
      panel->SetActive(false);
    });
    // Hidden before the first frame, so the opener alone can bring it up.
    panel->SetActive(false);
    s.engine.CreateObject("opener")->AddComponent<Opener>()->panel = panel;
    s.Frame();
    s.engine.input().PointerDown(Buttons::kEmpty);
    // With held at 0 no time passes, and the press and release are both waiting when the next
    // frame runs.
    if (c.held > 0) s.engine.Advance(c.held);
    s.engine.input().PointerUp(Buttons::kEmpty);
    s.engine.Advance(0.1);
    // Proves that the opener did run. Without this check, a panel that never appeared would also
    // give zero closes.
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(closes, 0);
    // The same point now belongs to the panel. The tap must close it, and the opener must not show
    // it again in that frame.
    s.engine.input().Tap(Buttons::kEmpty);
    s.Frame();
    EXPECT_FALSE(panel->activeSelf()) << "a tap on the shown panel is its own";
    EXPECT_EQ(closes, 1);
  }
}

TEST(EventSystem, TouchesClickLikeThePointer) {
  Buttons s;
  // The touch id links the end to its beginning, so both calls must pass the same one. Using 3
  // shows that the id need not be zero.
  s.engine.input().TouchBegin(3, Buttons::kB);
  s.Frame();
  s.engine.input().TouchEnd(3, Buttons::kB);
  s.Frame();
  EXPECT_EQ(s.clicksB, 1);
}

TEST(EventSystem, PressedLookFollowsThePointerWhileHeld) {
  Buttons s;
  s.Down(Buttons::kA);
  EXPECT_TRUE(s.a->pressed());
  EXPECT_EQ(s.a->CurrentLook().tint, s.a->pressedColor);
  // The pointer is still held here. Leaving the button drops only the pressed look, and coming
  // back restores it, which matches the click that sliding off and back still earns.
  s.Move(Buttons::kEmpty);
  EXPECT_FALSE(s.a->pressed());
  s.Move(Buttons::kA);
  EXPECT_TRUE(s.a->pressed());
  s.Up(Buttons::kA);
  EXPECT_FALSE(s.a->pressed());
  EXPECT_EQ(s.a->CurrentLook().tint, s.a->normalColor);
}

// Four separate scenes: disabled before the tap, then disabled, hidden or destroyed between press
// and release. The last three check that a press already begun does not turn into a click.
TEST(EventSystem, DisabledOrHiddenButtonsDoNotClick) {
  {
    Buttons s;
    s.a->interactable = false;
    s.engine.input().Tap(Buttons::kA);
    s.Frame();
    EXPECT_EQ(s.clicksA, 0);
    EXPECT_EQ(s.a->CurrentLook().tint, s.a->disabledColor);
  }
  {
    Buttons s;
    s.Down(Buttons::kA);
    s.a->interactable = false;
    s.Up(Buttons::kA);
    EXPECT_EQ(s.clicksA, 0);
  }
  {
    Buttons s;
    s.Down(Buttons::kA);
    s.a->gameObject().SetActive(false);
    s.Up(Buttons::kA);
    // Shown again after the release, the button must not come back looking pressed.
    s.a->gameObject().SetActive(true);
    EXPECT_EQ(s.clicksA, 0);
    EXPECT_FALSE(s.a->pressed());
  }
  {
    Buttons s;
    s.Down(Buttons::kA);
    // From here on s.a must not be used. The counter lives in the scene, so it can still be read.
    s.engine.Destroy(&s.a->gameObject());
    s.Frame();
    s.Up(Buttons::kA);
    EXPECT_EQ(s.clicksA, 0);
  }
}

// If both systems handled the tap, the counter would read 2.
TEST(EventSystem, OnlyOneEventSystemActs) {
  Buttons s;
  s.engine.CreateObject("second")->AddComponent<EventSystem>();
  s.Frame();
  s.engine.input().Tap(Buttons::kA);
  s.Frame();
  EXPECT_EQ(s.clicksA, 1);
}

TEST(EventSystem, TogglesFlipAndShowTheirMark) {
  UiScene scene;
  scene.engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
  GameObject* canvas = &scene.MakeCanvas("canvas")->gameObject();
  GameObject* box = scene.MakeElement(canvas, "box", {0.5f, 0.5f}, {0, 0}, {60, 60});
  auto* mark = scene.MakeElement(box, "mark", {0.5f, 0.5f}, {0, 0}, {40, 40})->GetComponent<Image>();
  auto* toggle = box->AddComponent<Toggle>();
  toggle->graphic = mark;
  // The graphic was assigned after the toggle was added, so it has to be matched by hand to the
  // off state; the image starts out enabled.
  toggle->SyncGraphic();
  std::vector<bool> seen;
  toggle->AddListener([&](bool on) { seen.push_back(on); });
  EXPECT_FALSE(mark->enabled());

  for (int i = 0; i < 2; ++i) {
    // The mark lies over the middle of the box, yet the toggle on the box must flip both while the
    // mark is hidden and while it is shown.
    scene.engine.input().Tap({640, 360});
    scene.Frame();
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(mark->enabled());
  toggle->interactable = false;
  scene.engine.input().Tap({640, 360});
  scene.Frame();
  EXPECT_FALSE(toggle->isOn());
  // Setting from code works even when the toggle is not interactable. The false argument keeps the
  // listeners quiet, so seen stays at two entries while the mark still changes.
  toggle->SetIsOn(true, false);
  EXPECT_TRUE(mark->enabled());
  EXPECT_EQ(seen.size(), 2u);
}

// A scene with one scrollbar 400 long, centred on the screen. Its listener captures this, so the
// object must not be copied.
struct Slider : UiScene {
  Scrollbar* bar;
  RectTransform* handle;
  std::vector<float> values;

  explicit Slider(Scrollbar::Direction d, float size) {
    engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = &MakeCanvas("canvas")->gameObject();
    // A bar from x = 440 to 840 (or y = 160 to 560 when upright).
    bool across = d == Scrollbar::Direction::LeftToRight || d == Scrollbar::Direction::RightToLeft;
    GameObject* o = MakeElement(canvas, "bar", {0.5f, 0.5f}, {0, 0}, across ? Vec2{400, 40} : Vec2{40, 400});
    // The area stretches over the whole bar and gives the handle its travel space. The handle
    // starts with zero size because the scrollbar lays it out.
    GameObject* area = MakeElement(o, "area", {0, 0}, {0, 0}, {0, 0}, {0.5f, 0.5f}, false);
    area->GetComponent<RectTransform>()->Stretch();
    handle = MakeElement(area, "handle", {0, 0}, {0, 0}, {0, 0})->GetComponent<RectTransform>();
    bar = o->AddComponent<Scrollbar>();
    bar->direction = d;
    bar->size = size;
    bar->handleRect = handle;
    bar->AddListener([this](float v) { values.push_back(v); });
    Frame();
  }
};

TEST(EventSystem, ScrollbarsFollowTheDragFromPressToRelease) {
  // With size 0 the value is the share of the bar: (540 - 440) / 400 = 0.25, and 0.75 from right
  // to left. With size 0.5 the handle is 200 long and its centre travels from 540 to 740, so 690
  // gives (690 - 540) / 200 = 0.75. Points beyond the ends clamp to 0 or 1, and a drag drifting to
  // y = 370 changes nothing on a horizontal bar.
  struct Case {
    Scrollbar::Direction dir;
    float size;
    Vec2 press, drag, beyond;
    float atPress, atDrag, atBeyond;
  } cases[] = {
      {Scrollbar::Direction::LeftToRight, 0, {540, 360}, {760, 370}, {2000, 360}, 0.25f, 0.8f, 1},
      {Scrollbar::Direction::RightToLeft, 0, {540, 360}, {760, 370}, {2000, 360}, 0.75f, 0.2f, 0},
      {Scrollbar::Direction::BottomToTop, 0, {640, 260}, {640, 480}, {640, -50}, 0.25f, 0.8f, 0},
      // The handle's centre follows the pointer: its half-size at each end is dead travel.
      {Scrollbar::Direction::LeftToRight, 0.5f, {540, 360}, {740, 360}, {300, 360}, 0, 1, 0},
      {Scrollbar::Direction::LeftToRight, 0.5f, {640, 360}, {690, 360}, {300, 360}, 0.5f, 0.75f, 0},
  };
  for (const Case& c : cases) {
    Slider s(c.dir, c.size);
    s.engine.input().PointerDown(c.press);
    s.Frame();
    EXPECT_NEAR(s.bar->value(), c.atPress, 1e-4);
    s.engine.input().PointerMove(c.drag);
    s.Frame();
    EXPECT_NEAR(s.bar->value(), c.atDrag, 1e-4);
    s.engine.input().PointerMove(c.beyond);
    s.Frame();
    EXPECT_NEAR(s.bar->value(), c.atBeyond, 1e-4);
    s.engine.input().PointerUp(c.beyond);
    s.Frame();
    s.engine.input().PointerMove(c.press);
    s.Frame();
    EXPECT_NEAR(s.bar->value(), c.atBeyond, 1e-4) << "moves after the release do nothing";
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(s.values.empty());
    EXPECT_NEAR(s.values.back(), c.atBeyond, 1e-4);
  }
}

// A size of 0.2 makes the handle 80 of the 400 units and leaves 320 of travel, so value 0.5 puts
// its left edge at 440 + 160 = 600. SetValue moves the handle at once, with no frame in between,
// and clamps 3 to 1.
TEST(EventSystem, ScrollbarHandleCoversItsShareAtTheValue) {
  Slider s(Scrollbar::Direction::LeftToRight, 0.2f);
  s.bar->SetValue(0.5f);
  Rect h = s.handle->ScreenRect();
  EXPECT_NEAR(h.width, 80, 1e-3);
  EXPECT_NEAR(h.x, 440 + 0.5f * 320, 1e-3);
  s.bar->SetValue(3);
  EXPECT_FLOAT_EQ(s.bar->value(), 1);
  EXPECT_NEAR(s.handle->ScreenRect().x + 80, 840, 1e-3);
}

}  // namespace
}  // namespace pelvora::test
