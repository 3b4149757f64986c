/*
 * Starts the shop floor from a changed layout file and checks that guests and money texts follow
 * it. Each test writes its layout before StartGame, because the floor is built from the layout at
 * that point.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DataTestSupport.h"
#include "floor/FloorFixture.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

// The floor as a changed layout draws it.
class LayoutFloorTest : public testing::FloorFixture {
 protected:
  // A private copy, so the changed layout never touches the shipped one.
  test::ShippedCopy resources;
};

TEST_F(LayoutFloorTest, GuestsAreDrawnFromTheLooksTheLayoutLists) {
  nlohmann::json looks = nlohmann::json::parse(R"([
    {"name": "Tall", "skin": [1, 0.9, 0.8], "hair": [0.2, 0.1, 0.1], "shirt": [1, 0, 0], "body": [0.3, 0.3, 0.3], "height": 1.2},
    {"name": "Short", "skin": [0.6, 0.4, 0.3], "hair": [0.9, 0.9, 0.2], "shirt": [0, 0, 1], "body": [0.5, 0.5, 0.5],
     "height": 0.8, "art": {"cloth": "guest/body_back"}}
  ])");
  // Replaces the whole list of looks, so the shipped guests cannot appear among those seen.
  resources.Write("scenes/Game.json", test::LayoutWith("/looks", looks));
  StartGame();
  StopSpawner();
  EXPECT_EQ(spawner().looks, (std::vector<std::string>{"Tall", "Short"}));
  std::set<std::string> seen;
  // Twenty guests give both looks room to turn up; the set keeps each name one time.
  for (int i = 0; i < 20; ++i) {
    Guest* g = NewGuest({-30, -8, 0});
    ASSERT_NE(g, nullptr);
    seen.insert(g->gameObject().name());
    if (g->gameObject().name() == "Short") {
      EXPECT_EQ(g->sr_cloth->sprite, "guest/body_back") << "a look's own picture replaces the guest's";
      // The look's height becomes the vertical scale of the guest's animated part.
      EXPECT_FLOAT_EQ(g->ani->transform().localScale().y, 0.8f);
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Tall", "Short"}));
}

TEST_F(LayoutFloorTest, TextColoursComeFromThePalette) {
  resources.Write("scenes/Game.json", test::LayoutWith("/colors/money", {0.1, 0.2, 0.3}));
  StartGame();
  Color money = counter(0).txt_CurrentMoney->color;
  // The palette entry has three numbers, so the colour gets full opacity.
  EXPECT_EQ(money, (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(treasury().txt_CurrentMoney->color, money) << "every money text shares the colour";
}

}  // namespace
}  // namespace pelvora
