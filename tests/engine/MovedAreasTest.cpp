/*
 * Runs a small scene in which a trigger area named queue waits at the origin and a solid area
 * named body hangs below a walker object. The tests change the walker, the body or a parent
 * further up, step the engine, and compare the enter and exit events gathered on the queue.
 * Several run both in exact and in fast-forward mode. The transform tests need no physics: they
 * check that world positions and version numbers follow changes made higher in the parent chain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Collider2D.h"
#include "platform/Engine.h"

namespace pelvora {
namespace {

struct Contacts : Component {
  std::vector<std::string> events;
  void OnTriggerEnter2D(Collider2D& other) override { events.push_back("enter:" + other.gameObject().name()); }
  void OnTriggerExit2D(Collider2D& other) override { events.push_back("exit:" + other.gameObject().name()); }
};

// The physics tests only areas that moved or changed again; these are the ways an area changes
// without its own transform being set, which it must still notice.
struct Floor {
  // The object is created inactive, so position, size and trigger flag are in place before
  // SetActive(true) brings the area into the scene with its final values.
  BoxCollider2D* Area(const char* name, GameObject* parent, Vec3 pos, Vec2 size, bool trigger) {
    GameObject* o = engine.CreateObject(name, parent, false);
    o->transform().SetLocalPosition(pos);
    auto* b = o->AddComponent<BoxCollider2D>();
    b->size = size;
    b->isTrigger = trigger;
    o->SetActive(true);
    return b;
  }
  // At the start nothing touches: the queue covers x -1..1, while the body, 1 wide at the walker's
  // x of 10, covers 9.5..10.5. The log sits on the queue's object, so its events name the body.
  Floor() {
    queue = Area("queue", nullptr, {0, 0, 0}, {2, 2}, true);
    log = queue->gameObject().AddComponent<Contacts>();
    walker = engine.CreateObject("walker");
    walker->transform().SetLocalPosition({10, 0, 0});
    body = Area("body", walker, {0, 0, 0}, {1, 1}, false);
  }
  void Steps(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(0.02);
  }

  Engine engine;
  BoxCollider2D* queue = nullptr;
  Contacts* log = nullptr;
  GameObject* walker = nullptr;
  BoxCollider2D* body = nullptr;
};

class MovedAreasTest : public ::testing::Test, public Floor {};

TEST_F(MovedAreasTest, AParentsMoveMovesTheAreasBelowIt) {
  Steps();
  // The body's own transform stays as it was. With the walker at 0.5 the body covers 0..1 and
  // overlaps the queue.
  walker->transform().SetLocalPosition({0.5f, 0, 0});
  Steps();
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:body"}));
  EXPECT_FLOAT_EQ(body->Bounds().x, 0.0f) << "the child's world place follows the parent";
  // Scaled to 0.1 and placed at 2.2, the body covers x 2.15..2.25, clear of the queue's right edge
  // at 1, so the contact ends.
  walker->transform().SetLocalScale({0.1f, 0.1f, 1});
  walker->transform().SetLocalPosition({2.2f, 0, 0});
  Steps();
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:body", "exit:body"}));
}

TEST_F(MovedAreasTest, ChangesBesideMovesAreSeen) {
  struct Case {
    const char* what;
    void (*change)(Floor&);
  };
  // Each change brings the body over the queue by another route. Size 30 at x 10 covers -5..25;
  // offset -9.5 puts the centre at 0.5; a holder at -10 plus the walker's local 10 gives world 0.
  // The last case relies on SetParent keeping the local position.
  const Case cases[] = {
      {"a grown area", [](Floor& f) { f.body->size = {30, 1}; }},
      {"a shifted area", [](Floor& f) { f.body->offset = {-9.5f, 0}; }},
      {"a new parent", [](Floor& f) {
         GameObject* holder = f.engine.CreateObject("holder");
         holder->transform().SetLocalPosition({-10, 0, 0});
         f.walker->SetParent(holder);
       }},
  };
  for (const Case& c : cases) {
    Floor f;
    // This step lets the physics handle the untouched body first. Without it the change would be
    // part of the first test of a new area, and a missed change would go unnoticed.
    f.Steps();
    c.change(f);
    f.Steps();
    EXPECT_EQ(f.log->events, (std::vector<std::string>{"enter:body"})) << c.what;
  }
}

TEST_F(MovedAreasTest, FastForwardSeesShapeChangesWithinItsCheckInterval) {
  engine.SetFastForward(true);
  Steps();
  body->size = {30, 1};
  // Fast forward may notice a shape change some steps late, so the test allows sixteen steps
  // instead of one.
  Steps(16);
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:body"}));
}

TEST(MovedAreasLayerTest, AnAreaChangedWhileOnALayerWithoutContactsIsSeenOnceItsLayerMakesThem) {
  constexpr int kQuiet = 5;
  for (bool fast : {false, true}) {
    Floor f;
    if (fast) f.engine.SetFastForward(true);
    f.engine.physics().SetLayerContacts(kQuiet, false);
    f.body->gameObject().SetLayer(kQuiet);
    f.Steps();
    // Grown over the queue while nothing on its layer makes contacts: no contact yet.
    f.body->size = {30, 1};
    f.Steps(16);
    EXPECT_TRUE(f.log->events.empty()) << (fast ? "fast" : "exact");
    // The size is not set again here. The contact has to come from the growth made earlier, now
    // that the body's layer makes contacts.
    f.body->gameObject().SetLayer(0);
    f.Steps(16);
    EXPECT_EQ(f.log->events, (std::vector<std::string>{"enter:body"})) << (fast ? "fast" : "exact");
  }
}

// The body rests on the queue at x 0..1 while another area slides from x 10 to 0.5 at height 5,
// above the queue's top edge at 1. A single enter event shows that the resting contact is neither
// ended nor begun again.
TEST_F(MovedAreasTest, AStandingAreaKeepsItsContactWhileOthersMove) {
  walker->transform().SetLocalPosition({0.5f, 0, 0});
  BoxCollider2D* other = Area("other", nullptr, {10, 5, 0}, {1, 1}, false);
  Steps();
  for (int i = 0; i < 20; ++i) {
    other->transform().SetLocalPosition({10.0f - static_cast<float>(i) * 0.5f, 5, 0});
    Steps();
  }
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:body"}));
}

TEST_F(MovedAreasTest, StepsUntilAContactChangesAlongAStraightMove) {
  struct Case {
    const char* what;
    Vec3 at;
    Vec2 perStep;
    // The first step at which the contact differs, or the limit of 40 if none does. Touching edges
    // count as contact: from 10 the left edge at 9.5 reaches 1 after 8.5 / 0.5 = 17 steps. Moving
    // away from 0.5, the left edge is at 1 after two steps, still touching, and at 1.5 after
    // three.
    int expected;
  };
  // The queue spans x 0..2 (centred at the origin: -1..1); the body is 1 wide.
  const Case cases[] = {
      {"toward it, touching after 17 steps", {10, 0, 0}, {-0.5f, 0}, 17},
      {"away while touching, apart after 3", {0.5f, 0, 0}, {0.5f, 0}, 3},
      {"alongside, never", {10, 5, 0}, {-0.5f, 0}, 40},
      {"away while apart, never", {10, 0, 0}, {0.5f, 0}, 40},
  };
  for (const Case& c : cases) {
    walker->transform().SetLocalPosition(c.at);
    // Stepping brings the contacts up to date with the new place before the question is asked; the
    // straight move itself is predicted, not played.
    Steps();
    EXPECT_EQ(engine.physics().StepsUntilContactChange(*walker, c.perStep, 40), c.expected) << c.what;
  }
}

TEST(TransformCacheTest, WorldPlacesFollowEveryChangeAbove) {
  Engine engine;
  GameObject* root = engine.CreateObject("root");
  GameObject* mid = engine.CreateObject("mid", root);
  GameObject* leaf = engine.CreateObject("leaf", mid);
  leaf->transform().SetLocalPosition({1, 0, 0});
  EXPECT_EQ(leaf->transform().position(), (Vec3{1, 0, 0}));
  uint64_t before = leaf->transform().version();
  root->transform().SetLocalPosition({0, 2, 0});
  EXPECT_GT(leaf->transform().version(), before);
  EXPECT_EQ(leaf->transform().position(), (Vec3{1, 2, 0}));
  // Turning mid mirrors its children in x, so leaf's local 1 becomes world -1 while root's y of 2
  // stays.
  mid->transform().SetTurnedY(true);
  EXPECT_EQ(leaf->transform().position(), (Vec3{-1, 2, 0}));
  mid->transform().SetLocalScale({3, 3, 1});
  EXPECT_EQ(leaf->transform().lossyScale(), (Vec2{3, 3}));
  before = leaf->transform().version();
  root->transform().SetLocalPosition({0, 2, 0});
  EXPECT_EQ(leaf->transform().version(), before) << "setting the same value is no change";
  // With true the world position is kept: leaf stays at x -3, which came from its local 1,
  // mirrored and scaled by 3. The scale is not carried over and falls back to leaf's own 1.
  leaf->SetParent(nullptr, true);
  EXPECT_EQ(leaf->transform().position(), (Vec3{-3, 2, 0}));
  EXPECT_EQ(leaf->transform().lossyScale(), (Vec2{1, 1}));
}

TEST(TransformCacheTest, ANewParentWithFewerChangesStillRenewsTheCache) {
  // The version is a sum up the chain: under a parent that changed less often the sum could
  // come back to a value a cache was computed at.
  Engine engine;
  GameObject* busy = engine.CreateObject("busy");
  GameObject* calm = engine.CreateObject("calm");
  calm->transform().SetLocalPosition({100, 0, 0});
  GameObject* leaf = engine.CreateObject("leaf", busy);
  GameObject* below = engine.CreateObject("below", leaf);
  // Fifty changes give busy a far higher count than calm, which was moved once.
  for (int i = 1; i <= 50; ++i) busy->transform().SetLocalPosition({0, static_cast<float>(i), 0});
  EXPECT_EQ(below->transform().position(), (Vec3{0, 50, 0}));
  // The position was read just above, so below holds a value computed under busy when its parent
  // is moved away.
  const uint64_t before = below->transform().version();
  leaf->SetParent(calm);
  // Below itself keeps its parent; the change happens one level up and must still raise its
  // version.
  EXPECT_GT(below->transform().version(), before);
  EXPECT_EQ(below->transform().position(), (Vec3{100, 0, 0}));
  EXPECT_EQ(leaf->transform().position(), (Vec3{100, 0, 0}));
}

TEST(MovedAreasParentTest, AnAreaMovedToAnotherParentFollowsItsNewParent) {
  for (bool fast : {false, true}) {
    Floor f;
    if (fast) f.engine.SetFastForward(true);
    GameObject* holder = f.engine.CreateObject("holder");
    GameObject* group = f.engine.CreateObject("group", holder);
    holder->transform().SetLocalPosition({0, 20, 0});
    f.Steps();
    // The walker keeps its local x of 10 and takes on the holder's height of 20, so the body is
    // still far from the queue.
    f.walker->SetParent(group);
    f.Steps();
    EXPECT_TRUE(f.log->events.empty()) << (fast ? "fast" : "exact");
    // Moved by its new grandparent only.
    holder->transform().SetLocalPosition({-10, 0, 0});
    f.Steps();
    EXPECT_EQ(f.log->events, (std::vector<std::string>{"enter:body"})) << (fast ? "fast" : "exact");
    // Raising the holder again lifts the body to y 19.5..20.5, which ends the contact without
    // touching the walker.
    holder->transform().SetLocalPosition({-10, 20, 0});
    f.Steps();
    EXPECT_EQ(f.log->events, (std::vector<std::string>{"enter:body", "exit:body"})) << (fast ? "fast" : "exact");
  }
}

}  // namespace
}  // namespace pelvora
