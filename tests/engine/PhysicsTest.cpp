/*
 * Checks point queries and trigger contacts between 2D areas. Objects are placed in an engine,
 * which is then stepped by 0.02 seconds where contacts matter, since overlaps are picked up during
 * a step. A log component on one of two areas records the enter and exit events with the other's
 * name. Layers come in twice: as a bit mask for rays and as rules for which pairs make contacts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Collider2D.h"
#include "platform/Engine.h"

namespace pelvora {
namespace {

struct ContactLog : Component {
  std::vector<std::string> events;
  void OnTriggerEnter2D(Collider2D& other) override { events.push_back("enter:" + other.gameObject().name()); }
  void OnTriggerExit2D(Collider2D& other) override { events.push_back("exit:" + other.gameObject().name()); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  GameObject* Box(const char* name, Vec3 pos, Vec2 size, int layer = 0, bool trigger = false) {
    GameObject* o = engine.CreateObject(name, nullptr, false);
    o->transform().SetLocalPosition(pos);
    o->SetLayer(layer);
    auto* b = o->AddComponent<BoxCollider2D>();
    b->size = size;
    b->isTrigger = trigger;
    o->SetActive(true);
    return o;
  }
  Engine engine;
};

TEST_F(PhysicsTest, ZeroDirectionRayFindsTheAreaUnderThePointOnMaskedLayers) {
  Box("floor", {0, 0, 0}, {10, 10}, 0);
  Box("button", {2, 2, 0}, {1, 1}, 8);
  struct Case {
    Vec2 point;
    uint32_t mask;
    const char* expected;
  };
  // Bit n of the mask stands for layer n: 256 is 1 << 8, the button's layer, and 1 is layer 0, the
  // floor's. The button covers 1.5..2.5 on both axes, so 2.4 hits it, while at 4 there is just the
  // floor.
  for (Case c : {Case{{2, 2}, 256, "button"}, Case{{2.4f, 2.4f}, 256, "button"}, Case{{4, 4}, 256, nullptr},
                 Case{{4, 4}, 0xFFFFFFFF, "floor"}, Case{{2, 2}, 1, "floor"}}) {
    RaycastHit2D hit = engine.physics().Raycast(c.point, {0, 0}, 100, c.mask);
    if (!c.expected) {
      EXPECT_FALSE(hit) << c.point.x;
    } else {
      // ASSERT leaves the test on a miss, so the collider pointer is not followed without a hit.
      ASSERT_TRUE(hit) << c.point.x;
      EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    }
  }
}

TEST_F(PhysicsTest, CircleAreasTestByDistance) {
  GameObject* o = engine.CreateObject("c");
  o->AddComponent<CircleCollider2D>()->radius = 1;
  // At 0.7 the squared distance is 0.98, inside radius 1; at 0.8 it is 1.28, outside. A bounding
  // box test would accept both points.
  EXPECT_TRUE(engine.physics().Raycast({0.7f, 0.7f}, {0, 0}, 1));
  EXPECT_FALSE(engine.physics().Raycast({0.8f, 0.8f}, {0, 0}, 1));
}

TEST_F(PhysicsTest, TriggerContactsBeginAndEndOncePerStep) {
  GameObject* counter = Box("counter", {0, 0, 0}, {2, 2}, 0, true);
  auto* log = counter->AddComponent<ContactLog>();
  GameObject* guest = Box("guest", {5, 0, 0}, {1, 1});
  engine.Step(0.02);
  EXPECT_TRUE(log->events.empty());
  // The guest now covers x 0.5..1.5 and overlaps the counter's -1..1. The second step below finds
  // the same overlap and must add no event.
  guest->transform().SetLocalPosition({1, 0, 0});
  engine.Step(0.02);
  engine.Step(0.02);
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:guest"})) << "a lasting overlap begins once";
  guest->transform().SetLocalPosition({5, 0, 0});
  engine.Step(0.02);
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:guest", "exit:guest"}));
}

TEST_F(PhysicsTest, HidingAnAreaEndsItsContacts) {
  GameObject* counter = Box("counter", {0, 0, 0}, {2, 2}, 0, true);
  auto* log = counter->AddComponent<ContactLog>();
  GameObject* guest = Box("guest", {0.5f, 0, 0}, {1, 1});
  engine.Step(0.02);
  // No step follows: hiding the area has to report the exit at once.
  guest->SetActive(false);
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:guest", "exit:guest"}));
}

TEST_F(PhysicsTest, LayerPairsAndLayersCanBeKeptOutOfContacts) {
  struct Case {
    int layerA, layerB;
    bool contact;
  };
  for (Case c : {Case{9, 9, false}, Case{9, 0, true}, Case{8, 0, false}, Case{0, 0, true}}) {
    // A new engine for each case keeps areas and events of earlier cases out of the result.
    Engine e;
    e.physics().SetLayerPairContacts(9, 9, false);
    e.physics().SetLayerContacts(8, false);
    auto make = [&](const char* name, int layer) {
      GameObject* o = e.CreateObject(name, nullptr, false);
      o->SetLayer(layer);
      auto* b = o->AddComponent<BoxCollider2D>();
      b->isTrigger = true;
      o->SetActive(true);
      return o;
    };
    auto* log = make("a", c.layerA)->AddComponent<ContactLog>();
    // Both areas sit at the origin with the same default size and are triggers, so the layer rules
    // alone decide whether they make contact.
    make("b", c.layerB);
    e.Step(0.02);
    EXPECT_EQ(!log->events.empty(), c.contact) << c.layerA << "/" << c.layerB;
  }
}

// The areas overlap, a covering x -1..1 and b -0.5..1.5, but neither is a trigger, so no trigger
// event may arrive.
TEST_F(PhysicsTest, TwoSolidAreasDoNotMakeContacts) {
  GameObject* a = Box("a", {0, 0, 0}, {2, 2});
  auto* log = a->AddComponent<ContactLog>();
  Box("b", {0.5f, 0, 0}, {2, 2});
  engine.Step(0.02);
  EXPECT_TRUE(log->events.empty());
}

}  // namespace
}  // namespace pelvora
