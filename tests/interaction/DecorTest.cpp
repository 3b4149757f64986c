/*
 * Checks the moving and talking scenery of the shop, and the parsing of the layout that describes
 * it. The fixture tests let frames pass and measure how far the bird, balloon and sign travel, or
 * switch the language and read the sign. The layout test needs no game: it changes one field of a
 * layout at a time and expects the parser to refuse it with a message naming that field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TouchFixture.h"
#include "app/SceneLayout.h"
#include "core/XLocalization.h"
#include "data/DataTestSupport.h"
#include "floor/MoveUpDown.h"
#include "floor/MovingAlongPath.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

using testing::TouchFixture;

class DecorTest : public TouchFixture {
 protected:
  void SetUp() override { StartAt(1280, 720); }
  // Both lookups are dereferenced unchecked, so the name must be that of an object under "Decor".
  GameObject& Decor(const std::string& name) { return *engine->Find("Decor")->Find(name); }
};

TEST_F(DecorTest, TheBirdFliesToAndFroTurningAtEachEndAndTheSignsBob) {
  GameObject& bird = Decor("Bird");
  auto* path = bird.GetComponent<MovingAlongPath>();
  ASSERT_NE(path, nullptr);
  // Points 0 and 1 are the left and right ends of the flight; the third leads back.
  ASSERT_EQ(path->myPoints().size(), 3u) << "there and back";
  Vec3 start = bird.transform().position();
  float facing = bird.transform().localScale().x;
  bool turned = false, moved = false;
  // Both flags latch, since the bird may be back at its start or facing its first way again when
  // the 480 frames end.
  for (int i = 0; i < 60 * 8; ++i) {
    Frame();
    moved = moved || !(bird.transform().position() == start);
    // Exact equality works here because mirroring changes just the sign of the scale.
    turned = turned || bird.transform().localScale().x == -facing;
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(turned) << "the U-turn mirrors the bird";
  EXPECT_GE(bird.transform().position().x, path->myPoints()[0].x - 1e-3f);
  EXPECT_LE(bird.transform().position().x, path->myPoints()[1].x + 1e-3f);

  // The bobbing ones go to and fro within one interval's drift.
  for (const char* name : {"Balloon", "DoorSign"}) {
    GameObject& bob = Decor(name);
    auto* m = bob.GetComponent<MoveUpDown>();
    ASSERT_NE(m, nullptr) << name;
    // The lowest and highest y seen give the whole travel, whichever way the object sets out and
    // wherever in its swing it is now.
    float low = bob.transform().position().y, high = low;
    for (int i = 0; i < 60 * 6; ++i) {
      Frame();
      low = std::min(low, bob.transform().position().y);
      high = std::max(high, bob.transform().position().y);
    }
    // One interval's drift is speed times interval. At a speed of 0.2 and an interval of 2 that is
    // 0.4, so the travel must be above 0.2 and at most 0.42. The lower bound proves real movement;
    // the 0.02 allows for a turn that comes slightly late because time advances in whole frames.
    EXPECT_GT(high - low, 0.5f * std::fabs(m->velocity.y) * m->interval) << name;
    EXPECT_LE(high - low, std::fabs(m->velocity.y) * m->interval + 0.02f) << name;
  }
}

TEST_F(DecorTest, TheDoorSignReadsInThePlayersLanguage) {
  // The label is fetched once, so the language switch has to rewrite this same Text rather than
  // replace it.
  Text* label = Decor("DoorSign").Find("label")->GetComponent<Text>();
  XLocalization::language("English");
  EXPECT_EQ(label->text, "Open for Business");
  XLocalization::language("Chinese");
  EXPECT_EQ(label->text, "开门迎客");
}

TEST(DecorLayout, BrokenMoversOrPicturesAreRefusedNamingTheField) {
  const std::string file = "resources/scenes/Game.json: ";
  // Each case is a layout with one value replaced at a JSON path, and the full message expected
  // for it. The discarded JSON value in the "no tall start" case stands for a field left out,
  // hence "missing".
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  } cases[] = {
      {"zero speed", test::LayoutWith("/decor/0/move/path/speed", 0),
       file + "decor[0].move: Bird.path.speed must be above 0"},
      {"a point as text", test::LayoutWith("/decor/0/move/path/points/1", "up"),
       file + "decor[0].move: Bird.path.points[1] must be [x, y] or [x, y, z]"},
      {"bob every 0 seconds", test::LayoutWith("/decor/1/move/bob/interval", 0),
       file + "decor[1].move: Balloon.bob.interval must be above 0"},
      {"missing picture", test::LayoutWith("/decor/2/sprite", "decor/sgin"),
       file + "decor[2].sprite: \"decor/sgin\" has no picture resources/art/decor/sgin.svg"},
      {"a name twice", test::LayoutWith("/decor/1/name", "Bird"), file + "decor[1].name: \"Bird\" is used twice"},
      {"an unknown field", test::LayoutWith("/decor/1/speed", 3), file + "decor[1].speed: unknown field"},
      {"a camera view shown backwards", test::LayoutWith("/camera/show/to", {-30, 0}),
       file + "camera.show.to: must lie to the right of and above \"from\""},
      {"a drag bound of no size", test::LayoutWith("/camera/drag/tall", {0, 12}),
       file + "camera.drag.tall: sizes must be above 0"},
      {"no tall start", test::LayoutWith("/camera/positions/tall", nlohmann::json(nlohmann::json::value_t::discarded)),
       file + "camera.positions.tall: missing"},
      {"a close control of no size", test::LayoutWith("/notice/close/radius", 0),
       file + "notice.close.radius: must be above 0"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The error is compared whole, so a layout refused for some other reason than the changed
    // field fails the test.
    EXPECT_FALSE(SceneLayout::Parse(c.text, SceneLayout::kFileName, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

}  // namespace
}  // namespace pelvora
