#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/NavArea.h"

namespace pelvora {
namespace {

float Length(Vec2 from, const std::vector<Vec2>& path) {
  float d = 0;
  for (Vec2 p : path) {
    d += (p - from).Length();
    from = p;
  }
  return d;
}

bool Crosses(Vec2 from, const std::vector<Vec2>& path, const std::vector<Rect>& rects) {
  for (Vec2 p : path) {
    for (const Rect& r : rects) {
      if (NavArea::SegmentCrosses(from, p, r)) return true;
    }
    from = p;
  }
  return false;
}

TEST(NavArea, SegmentsCrossOnlyTheInsideOfARectangle) {
  const Rect r{0, 0, 2, 2};
  struct Case {
    Vec2 a, b;
    bool crosses;
  };
  const Case cases[] = {
      {{-1, 1}, {3, 1}, true},     // straight through
      {{-1, -1}, {3, 3}, true},    // corner to corner through the middle
      {{1, 1}, {1, 1}, true},      // a point inside
      {{1, 0.5f}, {5, 5}, true},   // starting inside
      {{-1, 0}, {3, 0}, false},    // along the bottom edge
      {{2, -1}, {2, 3}, false},    // along the right edge
      {{-1, 1}, {1, 3}, false},    // touching the top left corner
      {{-1, -1}, {-1, 5}, false},  // beside it
      {{3, 3}, {3, 3}, false},     // a point outside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NavArea::SegmentCrosses(c.a, c.b, r), c.crosses) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
    EXPECT_EQ(NavArea::SegmentCrosses(c.b, c.a, r), c.crosses);
  }
}

TEST(NavArea, AClearWayIsOneLegAndABlockIsWalkedAroundByItsNearCorners) {
  std::vector<Rect> block{{-1, -1, 2, 2}};
  auto clear = NavArea::FindPath({-5, 3}, {5, 3}, 0, block);
  ASSERT_EQ(clear.points.size(), 1u);
  EXPECT_EQ(clear.points[0], (Vec2{5, 3}));
  EXPECT_FALSE(clear.partial);

  auto around = NavArea::FindPath({-5, 0}, {5, 0}, 0, block);
  ASSERT_EQ(around.points.size(), 3u);
  EXPECT_FALSE(around.partial);
  EXPECT_FALSE(Crosses({-5, 0}, around.points, block));
  EXPECT_EQ(around.points.back(), (Vec2{5, 0}));
  // Over the two corners on one side: 2 x |(-5,0) to (-1,1)| + 2, plus the corner margin.
  EXPECT_NEAR(Length({-5, 0}, around.points), 2 * std::sqrt(17.0f) + 2, 0.05f);

  // An agent with a radius keeps that far off the rectangle.
  auto wide = NavArea::FindPath({-5, 0}, {5, 0}, 0.5f, block);
  EXPECT_FALSE(Crosses({-5, 0}, wide.points, {{-1.5f, -1.5f, 3, 3}}));
  EXPECT_GT(Length({-5, 0}, wide.points), Length({-5, 0}, around.points));
}

TEST(NavArea, TheShortestWayThreadsBetweenSeveralBlocks) {
  // Two walls with gaps at opposite ends: the way zigzags through both.
  std::vector<Rect> walls{{-2, -30, 1, 35}, {1, -5, 1, 35}};
  auto plan = NavArea::FindPath({-6, 0}, {6, 0}, 0, walls);
  EXPECT_FALSE(plan.partial);
  EXPECT_FALSE(Crosses({-6, 0}, plan.points, walls));
  EXPECT_EQ(plan.points.back(), (Vec2{6, 0}));
  bool overFirst = false, underSecond = false;
  for (Vec2 p : plan.points) {
    overFirst |= p.y > 5;
    underSecond |= p.y < -5;
  }
  EXPECT_TRUE(overFirst);
  EXPECT_TRUE(underSecond);
}

TEST(NavArea, UnreachableEndsGiveAPartialWayToTheNearestFreePoint) {
  std::vector<Rect> block{{-1, -1, 2, 2}};
  // An end inside the block: the nearest point outside it instead.
  auto inside = NavArea::FindPath({-5, 0.5f}, {-0.8f, 0.5f}, 0, block);
  EXPECT_TRUE(inside.partial);
  ASSERT_FALSE(inside.points.empty());
  EXPECT_NEAR(inside.points.back().x, -1.01f, 1e-3);
  EXPECT_NEAR(inside.points.back().y, 0.5f, 1e-3);

  // A pen of four walls: as near as the outside lets the agent come.
  std::vector<Rect> pen{{-3, -3, 6, 1}, {-3, 2, 6, 1}, {-3, -2, 1, 4}, {2, -2, 1, 4}};
  auto penned = NavArea::FindPath({-8, 0}, {0, 0}, 0, pen);
  EXPECT_TRUE(penned.partial);
  ASSERT_FALSE(penned.points.empty());
  EXPECT_FALSE(Crosses({-8, 0}, penned.points, pen));
  EXPECT_LT((penned.points.back() - Vec2{0, 0}).Length(), 4.3f);

  // Standing inside a block: first step out at the nearest edge, then on.
  auto out = NavArea::FindPath({0.8f, 0}, {5, 0}, 0, block);
  ASSERT_EQ(out.points.size(), 2u);
  EXPECT_NEAR(out.points[0].x, 1.01f, 1e-3);
  EXPECT_EQ(out.points[1], (Vec2{5, 0}));
}

struct AgentScene : ::testing::Test {
  Engine engine;
  GameObject* floor = engine.CreateObject("floor");
  NavArea* area = floor->AddComponent<NavArea>();
  GameObject* walker = engine.CreateObject("walker");
  NavAgent* agent = walker->AddComponent<NavAgent>();
};

TEST_F(AgentScene, TheAgentWalksAroundTheBlockAtItsSpeedAndStopsAtTheEnd) {
  area->SetBlocked({{-1, -1, 2, 2}});
  walker->transform().SetPosition({-5, 0, 3});
  agent->speed = 2;
  EXPECT_TRUE(agent->SetDestination({5, 0}));
  float planned = agent->remainingDistance();
  const Rect block{-1, -1, 2, 2};
  Vec2 last{-5, 0};
  int frames = 0;
  while (agent->hasPath() && frames < 1000) {
    engine.Step(0.05);
    Vec2 at = walker->transform().position().xy();
    EXPECT_FALSE(NavArea::SegmentCrosses(last, at, block)) << at.x << "," << at.y;
    EXPECT_LE((at - last).Length(), 2 * 0.05f + 1e-4f);
    last = at;
    ++frames;
  }
  EXPECT_EQ(walker->transform().position(), (Vec3{5, 0, 3}));
  // Corners do not cost frames: the time is the length over the speed.
  EXPECT_NEAR(frames * 0.05f, planned / 2, 0.06f);
  engine.Step(0.05);
  EXPECT_EQ(agent->velocity(), (Vec2{0, 0}));
}

TEST_F(AgentScene, ABlockAddedUnderWayIsPlannedAroundAndTheSameAskKeepsThePlan) {
  walker->transform().SetPosition({-5, 0, 0});
  agent->speed = 1;
  agent->SetDestination({5, 0});
  EXPECT_EQ(agent->path().size(), 1u);
  engine.Step(0.5);
  area->AddBlocked({-1, -1, 2, 2});
  engine.Step(0.1);
  EXPECT_EQ(agent->path().size(), 3u);
  auto before = agent->path();
  agent->SetDestination({5, 0});
  EXPECT_EQ(agent->path(), before);
  agent->ResetPath();
  EXPECT_FALSE(agent->hasPath());
  engine.Step(0.1);
  Vec3 held = walker->transform().position();
  engine.Step(0.1);
  EXPECT_EQ(walker->transform().position(), held);
}

TEST_F(AgentScene, ABrokenDestinationStopsTheAgentWhereItIs) {
  walker->transform().SetPosition({1, 2, 0});
  agent->SetDestination({5, 5});
  EXPECT_FALSE(agent->SetDestination({std::nanf(""), 0}));
  EXPECT_FALSE(agent->hasPath());
  engine.Step(0.1);
  EXPECT_EQ(walker->transform().position(), (Vec3{1, 2, 0}));
}

TEST_F(AgentScene, WithoutAnAreaTheAgentGoesStraight) {
  engine.DestroyImmediate(floor);
  walker->transform().SetPosition({0, 0, 0});
  agent->speed = 10;
  agent->SetDestination({3, 4});
  EXPECT_EQ(agent->path().size(), 1u);
  engine.Advance(1, 0.05);
  EXPECT_EQ(walker->transform().position(), (Vec3{3, 4, 0}));
}

}  // namespace
}  // namespace pelvora
