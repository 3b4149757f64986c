/*
 * Tests the movers that carry objects about: along a list of points, up and down in place, or
 * towards a held pointer through a navigation agent, and the reader that sets them up from JSON.
 * The path tests build an inactive object, fill in its fields, then activate it and step the
 * engine with a fixed frame time, so distances and pauses turn into frame counts. Where several
 * settings are compared, a case gets an engine of its own and nothing carries over. Captured log
 * output shows that impossible settings are reported instead of followed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "core/MathUtil.h"
#include "floor/Move.h"
#include "floor/MoveUpDown.h"
#include "floor/MovingAlongPath.h"
#include "floor/PathMoverData.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/NavAgent.h"
#include "platform/NavArea.h"
#include "render/LogSearch.h"

namespace pelvora {
namespace {

// Twenty frames make a second, so an object at speed 1 covers 0.05 a frame and a pause of 0.5 s
// lasts ten frames.
constexpr double kDt = 0.05;

// A decorative object with a path, woken on the first frame.
struct PathScene : ::testing::Test {
  Engine engine;
  // Created inactive, so that a test can set the fields before the component wakes and reads them.
  GameObject* bird = engine.CreateObject("bird", nullptr, false);
  MovingAlongPath* path = bird->AddComponent<MovingAlongPath>();
  int ends = 0;

  // This counter is first in the list, so an end is counted before a handler that a test adds
  // later gets to run.
  PathScene() { path->eventAtEnd.push_back([this] { ++ends; }); }

  void Go(std::vector<Vec3> points) {
    path->points = std::move(points);
    path->moveWhenStart = true;
    // Activation comes last: the points and the start flag have to be in place when the component
    // wakes.
    bird->SetActive(true);
  }
  Vec3 At() const { return bird->transform().position(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  // Frames until the object stands at `p` (at most `limit`); answers how many it took.
  int FramesUntilAt(Vec3 p, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      engine.Step(kDt);
      if ((At() - p).Length() < 1e-4f) return i;
    }
    // No frame count can be -1, so callers check for a result above 0 before they rely on the
    // object having arrived.
    return -1;
  }
};

TEST_F(PathScene, TheTravelledPathGoesBackReturnsToTheStartOrStaysOpen) {
  const Vec3 a{0, 0}, b{1, 0}, c{1, 1};
  struct Case {
    std::vector<Vec3> points;
    bool reverse, closure;
    std::vector<Vec3> travelled;
  };
  // Going back repeats the points without doubling the last: a, b, c becomes a, b, c, b, a, which
  // already ends at the start, so closure adds nothing. A single point is the exception: closure
  // turns it into a, a, even with reverse set. An empty list stays empty.
  const Case cases[] = {
      {{a, b, c}, true, false, {a, b, c, b, a}},
      {{a, b, c}, true, true, {a, b, c, b, a}},
      {{a, b, c}, false, true, {a, b, c, a}},
      {{a, b, c}, false, false, {a, b, c}},
      {{a}, true, false, {a}},
      {{a}, true, true, {a, a}},
      {{}, false, true, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.points.size()) + (k.reverse ? " reverse" : "") + (k.closure ? " closure" : ""));
    Engine e;
    GameObject* o = e.CreateObject("o", nullptr, false);
    auto* m = o->AddComponent<MovingAlongPath>();
    m->points = k.points;
    m->reverse = k.reverse;
    m->closure = k.closure;
    o->SetActive(true);
    // One frame is enough to work out the travelled points. The start flag was not set, so the
    // object must not be moving afterwards.
    e.Step(kDt);
    EXPECT_EQ(m->myPoints(), k.travelled);
    EXPECT_FALSE(m->moving());
  }
}

TEST_F(PathScene, GoingBackAndForthStartsOverWithoutAJumpButAnOpenLoopJumpsBack) {
  path->reverse = true;
  path->speed = 2;
  Go({{0, 0}, {2, 0}, {4, 0}});
  float biggest = 0, far = 0;
  int returns = 0;
  Vec3 last = {0, 0};
  bool away = false;
  // 400 frames are 20 s, or 40 units at speed 2. A round there and back is 8 long, so about five
  // fit in, and asking for three leaves room for frames lost at the points.
  for (int i = 0; i < 400; ++i) {
    engine.Step(kDt);
    biggest = std::max(biggest, (At() - last).Length());
    far = std::max(far, At().x);
    if (At().x > 3) away = true;
    // The flag lets a return count once, even if the object stands at 0 for several frames; it
    // must first have been beyond 3 again.
    if (away && At().x == 0) {
      ++returns;
      away = false;
    }
    last = At();
  }
  // No frame may move it further than its speed allows, 2 * 0.05 = 0.1, which rules out a jump
  // between rounds.
  EXPECT_LE(biggest, 2 * kDt + 1e-4);
  EXPECT_FLOAT_EQ(far, 4);
  EXPECT_GE(returns, 3);
  EXPECT_EQ(ends, 0);

  Engine e;
  GameObject* o = e.CreateObject("open", nullptr, false);
  auto* open = o->AddComponent<MovingAlongPath>();
  open->points = {{0, 0}, {2, 0}, {4, 0}};
  open->closure = false;
  open->speed = 2;
  open->moveWhenStart = true;
  o->SetActive(true);
  float jump = 0;
  last = {};
  for (int i = 0; i < 100; ++i) {
    e.Step(kDt);
    jump = std::max(jump, (o->transform().position() - last).Length());
    last = o->transform().position();
  }
  // The open path is 4 long and starts over at 0, so one frame carries the object back by nearly
  // 4; an ordinary frame moves it by 0.1.
  EXPECT_GT(jump, 3.5f);
}

TEST_F(PathScene, AClosedPathThatDoesNotLoopComesBackAndTellsItsEndOnce) {
  path->loop = false;
  path->speed = 4;
  // The closed square is 4 long and takes 1 s at speed 4, or 20 frames: after 10 it is still under
  // way, after 110 it ended long ago.
  Go({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  Frames(10);
  EXPECT_EQ(ends, 0);
  Frames(100);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(At(), (Vec3{0, 0}));
  EXPECT_FALSE(path->moving());
}

TEST_F(PathScene, OnePointNeverMovesAndWithoutLoopOrClosureEndsAtOnce) {
  // The object is put away from its only point, so being moved onto (1, 1) would show.
  bird->transform().SetPosition({5, 5});
  path->loop = false;
  path->closure = false;
  Go({{1, 1}});
  engine.Step(kDt);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(At(), (Vec3{5, 5}));

  struct Case {
    bool closure;
    bool stillMoving;
  };
  // Looping one point: open, there is nothing to repeat; closed, a path of no length.
  for (Case c : {Case{false, false}, Case{true, true}}) {
    Engine e;
    GameObject* o = e.CreateObject("o", nullptr, false);
    o->transform().SetPosition({5, 5});
    auto* m = o->AddComponent<MovingAlongPath>();
    m->points = {{5, 5}};
    m->closure = c.closure;
    m->moveWhenStart = true;
    o->SetActive(true);
    e.Advance(2, kDt);
    EXPECT_EQ(o->transform().position(), (Vec3{5, 5}));
    // The closed case goes on for ever over a path of no length, so the flag stays true although
    // the position does not change.
    EXPECT_EQ(m->moving(), c.stillMoving);
  }
}

TEST_F(PathScene, AUTurnMirrorsTheObjectEvenWhenTheAngleMissesAHalfTurnByARoundingError) {
  const Vec3 a{0.1f, 0.2f}, b{0.7f, 0.5f};
  float angle = MathUtil::CalculateAngleBetweenTwoVectors(b - a, a - b);
  // Guards the premise: these points were picked because their angle is not exactly 180 in floats.
  // With an exact half turn the test would not show that the comparison has a tolerance.
  ASSERT_NE(std::fabs(angle), 180.0f);
  ASSERT_NEAR(std::fabs(angle), 180.0f, 1e-3);
  bird->transform().SetLocalScale({2, 3, 1});
  path->rotateAtCorner = true;
  path->closure = false;
  path->loop = false;
  Go({a, b, a});
  Frames(100);
  EXPECT_EQ(ends, 1);
  // The turn flips the sign of the x scale and keeps its size, 2 to -2, and no rotation is added
  // on top.
  EXPECT_EQ(bird->transform().localScale(), (Vec3{-2, 3, 1}));
  EXPECT_FLOAT_EQ(bird->transform().localRotationZ(), 0);
}

TEST_F(PathScene, CornersTurnOverTheTurnTimeAndAtOnceWithoutOne) {
  struct Case {
    float rotationTime;
    float rotationAfterCorner;  // one frame after the first segment ended
    bool movedOn;
  };
  // A quarter turn in 0.3 s takes six frames, so 90 / 6 = 15 degrees show after the first. With a
  // time of 0 or less the whole 90 come at once and the next segment starts in the same frame.
  for (Case c : {Case{0.3f, 15, false}, Case{0, 90, true}, Case{-1, 90, true}}) {
    SCOPED_TRACE(c.rotationTime);
    Engine e;
    GameObject* o = e.CreateObject("o", nullptr, false);
    auto* m = o->AddComponent<MovingAlongPath>();
    m->points = {{0, 0}, {1, 0}, {1, 1}};
    m->closure = false;
    m->loop = false;
    m->speed = 1;
    m->rotateAtCorner = true;
    m->rotationTime = c.rotationTime;
    m->moveWhenStart = true;
    o->SetActive(true);
    int frames = 0;
    // The frame limit ends the loop if the object never reaches the corner; the checks below then
    // fail instead of the test hanging.
    while (o->transform().position().x < 1 && frames < 100) {
      e.Step(kDt);
      ++frames;
    }
    e.Step(kDt);  // the segment ends, the turn begins
    EXPECT_NEAR(o->transform().localRotationZ(), c.rotationAfterCorner, 1e-3);
    EXPECT_EQ(o->transform().position().y > 0, c.movedOn);
    e.Advance(3, kDt);
    EXPECT_NEAR(o->transform().localRotationZ(), 90, 1e-3);
    EXPECT_EQ(o->transform().position(), (Vec3{1, 1}));
  }
}

TEST(MovingAlongPathFast, UndrawnFastForwardSkipsTheJourneysFramesAndArrivesOnTime) {
  // The same journey played frame by frame and in a fast run that draws nothing.
  struct Run {
    uint64_t frames;
    int ends;
    Vec3 at;
    float turned;
  };
  auto play = [](bool fast) {
    Engine e;
    if (fast) {
      // Fast forward alone is not the whole setting: sampling of visuals is switched off too, so
      // nothing asks for the frames in between.
      e.SetFastForward(true, kDt);
      e.SetSampleVisuals(false);
    }
    GameObject* o = e.CreateObject("o", nullptr, false);
    auto* m = o->AddComponent<MovingAlongPath>();
    m->points = {{0, 0}, {4, 0}, {4, 3}};
    m->closure = false;
    m->loop = false;
    m->speed = 2;
    m->rotateAtCorner = true;
    m->rotationTime = 0.5f;
    m->delayAtCorner = 0.25f;
    m->moveWhenStart = true;
    int ends = 0;
    m->eventAtEnd.push_back([&ends] { ++ends; });
    o->SetActive(true);
    // In full: 2 s, a pause of 0.25, a turn of 0.5, 1.5 s and the pause after the last point make
    // 4.5 s, which leaves half a second to spare.
    e.Advance(5, kDt);  // 2 s, a pause, the turn and 1.5 s: ended
    return Run{e.time().frameCount(), ends, o->transform().position(), o->transform().localRotationZ()};
  };
  Run exact = play(false), fast = play(true);
  EXPECT_EQ(fast.ends, 1);
  EXPECT_EQ(exact.ends, 1);
  EXPECT_EQ(fast.at, exact.at);
  EXPECT_NEAR(fast.turned, exact.turned, 1e-3);
  // Frame by frame, 5 s are about 100 frames, so the fast run must do with fewer than a quarter of
  // them and still end at the same place.
  EXPECT_LT(fast.frames * 4, exact.frames);
}

TEST_F(PathScene, ALoopThatTurnsRestoresOrTurnsBackAtTheEnd) {
  // Open: the scale and rotation it started with come back for the new round.
  bird->transform().SetLocalRotationZ(10);
  path->rotateAtCorner = true;
  path->rotationTime = 0;
  path->closure = false;
  Go({{0, 0}, {1, 0}, {1, 1}});
  EXPECT_GT(FramesUntilAt({1, 1}), 0);
  // The start rotation of 10 plus the quarter turn at the corner. The next two frames end the
  // round and begin a new one, which puts 10 back.
  EXPECT_NEAR(bird->transform().localRotationZ(), 100, 1e-3);
  engine.Step(kDt);
  engine.Step(kDt);
  EXPECT_NEAR(bird->transform().localRotationZ(), 10, 1e-3);

  // Closed: from the last leg's heading to the first's, a further quarter turn here.
  Engine e;
  GameObject* o = e.CreateObject("o", nullptr, false);
  auto* m = o->AddComponent<MovingAlongPath>();
  m->points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m->rotateAtCorner = true;
  m->rotationTime = 0;
  m->speed = 2;
  m->moveWhenStart = true;
  o->SetActive(true);
  e.Advance(2.5, kDt);  // one round takes 2 s and a frame per leg
  // Three corners give 270 and the turn from the last leg to the first adds 90. The angle adds up
  // without wrapping, so a full round reads 360, not 0.
  EXPECT_NEAR(o->transform().localRotationZ(), 360, 1e-3);
}

TEST_F(PathScene, AZeroLengthSegmentEndsAtTheNextFrame) {
  path->closure = false;
  path->loop = false;
  path->speed = 1;
  // The first two points are the same, so the first segment has no length and uses up one frame
  // before the real movement begins.
  Go({{0, 0}, {0, 0}, {1, 0}});
  engine.Step(kDt);
  EXPECT_EQ(At(), (Vec3{0, 0}));
  engine.Step(kDt);
  EXPECT_NEAR(At().x, kDt, 1e-5);
  // A share of a length of zero would be 0 / 0, and a position computed from it would be lost for
  // good.
  EXPECT_FALSE(std::isnan(path->tPos()));
  Frames(30);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(At(), (Vec3{1, 0}));
}

TEST_F(PathScene, ASpeedOfZeroOrLessStopsTheMovementForGood) {
  for (float speed : {0.0f, -2.0f}) {
    SCOPED_TRACE(speed);
    LogCapture log;
    Engine e;
    GameObject* o = e.CreateObject("stuck", nullptr, false);
    o->transform().SetPosition({7, 7});
    auto* m = o->AddComponent<MovingAlongPath>();
    int told = 0;
    m->eventAtEnd.push_back([&] { ++told; });
    // A closed one-point path is all zero-length segments: nothing may spin within a frame.
    for (auto points : {std::vector<Vec3>{{0, 0}, {3, 0}}, std::vector<Vec3>{{7, 7}}}) {
      // In the second round the object is already active, so the call to StartMove below is what
      // asks for movement again.
      m->points = points;
      m->speed = speed;
      m->moveWhenStart = true;
      o->SetActive(true);
      m->StartMove();
      e.Advance(1, kDt);
      EXPECT_EQ(o->transform().position(), (Vec3{7, 7}));
      EXPECT_FALSE(m->moving());
    }
    // A movement that never began has no end, so the end handlers must stay silent.
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(test::Mentions(log, LogLevel::Warning, "'stuck'"));
  }

  // Slowed to a stop on the way: it stays where it was.
  path->speed = 1;
  Go({{0, 0}, {4, 0}});
  Frames(10);
  // After ten frames the object is between the two points; the speed is changed directly, without
  // telling the component.
  path->speed = 0;
  float x = At().x;
  Frames(40);
  EXPECT_FLOAT_EQ(At().x, x);
  EXPECT_FALSE(path->moving());
}

TEST_F(PathScene, EachPointIsFollowedByThePauseAtCorners) {
  path->delayAtCorner = 0.5f;
  path->closure = false;
  path->loop = false;
  path->speed = 10;
  Go({{0, 0}, {1, 0}, {1, 1}});
  int first = FramesUntilAt({1, 0});
  ASSERT_GT(first, 0);
  // The pause lasts 0.5 s, or ten frames: nine later the object still stands at the corner, and
  // four more are enough to see it climbing.
  Frames(9);
  EXPECT_EQ(At(), (Vec3{1, 0}));
  Frames(4);
  EXPECT_GT(At().y, 0);
  ASSERT_GT(FramesUntilAt({1, 1}), 0);
  Frames(5);
  EXPECT_EQ(ends, 0);  // the pause after the last point comes before the end
  Frames(10);
  EXPECT_EQ(ends, 1);
}

TEST_F(PathScene, LocalPointsFollowTheParentAndAStartOverBeginsAgain) {
  GameObject* cart = engine.CreateObject("cart");
  // The parent stands at x = 10, so local points that were taken as world points would leave the
  // object at x = 0.
  cart->transform().SetPosition({10, 0});
  bird->SetParent(cart);
  path->localMovement = true;
  path->closure = false;
  path->loop = false;
  path->speed = 1;
  Go({{0, 0}, {0, 2}});
  Frames(20);
  EXPECT_NEAR(At().x, 10, 1e-5);
  EXPECT_NEAR(At().y, 1, 1e-4);
  // Called halfway up, at a height of 1. One step later the object is at 2 * 0.05 = 0.1, near the
  // first point again, and not at the 1.05 that carrying on would give.
  path->StartMove();
  engine.Step(kDt);
  EXPECT_NEAR(bird->transform().localPosition().y, 2 * kDt, 1e-4);
  Frames(60);
  EXPECT_EQ(ends, 1);
}

TEST_F(PathScene, TheEndMayRemoveTheObject) {
  path->loop = false;
  path->closure = false;
  // The object goes while its own end handlers are being run, so the component must not touch
  // itself after such a call.
  path->eventAtEnd.push_back([this] { path->Destroy(); });
  Ref<GameObject> ref(bird);
  Go({{0, 0}, {0.5f, 0}});
  Frames(30);
  EXPECT_FALSE(ref);
}

TEST(MoveUpDown, DriftsAndTurnsBackEveryIntervalAndAnEmptyIntervalHoldsStill) {
  Engine e;
  GameObject* sign = e.CreateObject("sign");
  sign->transform().SetLocalPosition({2, 0});
  auto* bob = sign->AddComponent<MoveUpDown>();
  bob->velocity = {0, 0.4f};
  e.Advance(1.5, kDt);
  // 1.5 s at 0.4 a second make 0.6; the tolerance allows for one frame's drift of 0.02.
  EXPECT_NEAR(sign->transform().localPosition().y, 0.6f, 0.4f * kDt + 1e-4);
  // The turns come an interval after the bob's first frame.
  e.Advance(1.5 + kDt, kDt);
  EXPECT_NEAR(sign->transform().localPosition().y, 0, 2 * 0.4f * kDt);
  // It has turned twice by now, so the velocity has its first sign back and the height is near 0
  // again.
  EXPECT_NEAR(bob->velocity.y, 0.4f, 1e-6);
  EXPECT_FLOAT_EQ(sign->transform().localPosition().x, 2);

  LogCapture log;
  GameObject* other = e.CreateObject("shiver");
  auto* still = other->AddComponent<MoveUpDown>();
  // With no interval there is no moment to turn back at, so the object is held in place and a
  // warning names it.
  still->interval = 0;
  e.Advance(1, kDt);
  EXPECT_EQ(other->transform().localPosition(), (Vec3{0, 0}));
  EXPECT_TRUE(test::Mentions(log, LogLevel::Warning, "'shiver'"));
}

TEST(Move, AHeldPointerSendsTheAgentToThePointUnderIt) {
  EngineServices services;
  services.screenWidth = 800;
  services.screenHeight = 600;
  Engine e(services);
  GameObject* cam = e.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->orthographicSize = 5;  // 60 pixels per unit, origin at the centre
  // The block spans x from 1 to 2 and y from -1 to 1, right across the straight way along y = 0.
  e.CreateObject("floor")->AddComponent<NavArea>()->SetBlocked({{1, -1, 1, 2}});
  GameObject* walker = e.CreateObject("walker", nullptr, false);
  auto* agent = walker->AddComponent<NavAgent>();
  agent->speed = 4;
  walker->AddComponent<Move>();
  walker->SetActive(true);
  e.Step(kDt);
  // (3, 0) in the world, behind the block.
  e.input().PointerDown({400 + 180, 300});
  // The press is 180 pixels right of the centre, and 180 / 60 = 3 units. A path of more than one
  // point then shows the detour round the block.
  e.Step(kDt);
  EXPECT_NEAR(agent->destination().x, 3, 1e-4);
  EXPECT_NEAR(agent->destination().y, 0, 1e-4);
  EXPECT_GT(agent->path().size(), 1u);
  // Three seconds at speed 4 allow 12 units, plenty for the way round.
  e.Advance(3, kDt);
  EXPECT_NEAR(walker->transform().position().x, 3, 1e-4);
  EXPECT_NEAR(walker->transform().position().y, 0, 1e-4);
  // Let go, the pointer no longer steers.
  e.input().PointerUp({400 + 180, 300});
  e.Step(kDt);
  e.input().PointerMove({400 - 180, 300});
  // The released pointer now lies over x = -3; a destination that followed it would change sign.
  e.Advance(1, kDt);
  EXPECT_NEAR(agent->destination().x, 3, 1e-4);

  LogCapture log;
  GameObject* lost = e.CreateObject("lost");
  // No agent was added to this object, so there is nothing to steer, and the held pointer must
  // lead to a warning with its name.
  lost->AddComponent<Move>();
  e.input().PointerDown({0, 0});
  e.Step(kDt);
  EXPECT_TRUE(test::Mentions(log, LogLevel::Warning, "'lost'"));
}

TEST(PathMoverData, DesignerFieldsReachTheComponents) {
  Engine e;
  GameObject* balloon = e.CreateObject("balloon");
  std::string error;
  // The first point has two numbers and gets z = 0. Closure and the start flag are left out on
  // purpose, to show which values the component keeps by itself.
  auto def = nlohmann::json::parse(R"({
    "path": {"points": [[0, 0], [1, 2, 3]], "speed": 1.5, "reverse": true, "loop": false,
             "rotateAtCorner": true, "rotationTime": 0.5, "delayAtCorner": 0.25,
             "localMovement": true, "destroyAtEnd": true},
    "bob": {"velocity": [0.5, 0], "interval": 2},
    "follow": {"speed": 6, "radius": 0.3}
  })");
  ASSERT_TRUE(PathMoverData::Apply(*balloon, def, error)) << error;
  auto* m = balloon->GetComponent<MovingAlongPath>();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->points, (std::vector<Vec3>{{0, 0, 0}, {1, 2, 3}}));
  EXPECT_FLOAT_EQ(m->speed, 1.5f);
  EXPECT_TRUE(m->reverse);
  EXPECT_TRUE(m->closure);
  EXPECT_FALSE(m->loop);
  EXPECT_FALSE(m->moveWhenStart);
  EXPECT_TRUE(m->rotateAtCorner && m->localMovement);
  EXPECT_FLOAT_EQ(m->rotationTime, 0.5f);
  EXPECT_FLOAT_EQ(m->delayAtCorner, 0.25f);
  // The destroyAtEnd field has no member to compare; it shows up as one handler in the end list.
  EXPECT_EQ(m->eventAtEnd.size(), 1u);
  auto* b = balloon->GetComponent<MoveUpDown>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->velocity, (Vec2{0.5f, 0}));
  EXPECT_FLOAT_EQ(b->interval, 2);
  auto* a = balloon->GetComponent<NavAgent>();
  ASSERT_TRUE(a);
  EXPECT_FLOAT_EQ(a->speed, 6);
  EXPECT_FLOAT_EQ(a->radius, 0.3f);
  ASSERT_TRUE(balloon->GetComponent<Move>());
  // The follow block adds both an agent and a pointer follower, and the follower must be tied to
  // that very agent.
  EXPECT_EQ(balloon->GetComponent<Move>()->agent.Get(), a);

  auto* area = e.CreateObject("floor")->AddComponent<NavArea>();
  ASSERT_TRUE(PathMoverData::ReadBlocked(*area, nlohmann::json::parse("[[0, 0, 2, 1], [-3, 4, 1, 1]]"), error));
  EXPECT_EQ(area->blocked(), (std::vector<Rect>{{0, 0, 2, 1}, {-3, 4, 1, 1}}));
}

TEST(PathMoverData, WrongFieldsAreNamedAndAddNothing) {
  struct Case {
    const char* json;
    const char* says;
  };
  // A message gives the full way to the field, starting with the object's name and including the
  // index in a list, so the faulty entry can be found in the data.
  const Case cases[] = {
      {R"([1, 2])", "sign must be an object"},
      {R"({"path": 3})", "sign.path must be an object"},
      {R"({"path": {}})", "sign.path.points must be a list"},
      {R"({"path": {"points": [[0, 0], [1]]}})", "sign.path.points[1] must be [x, y]"},
      {R"({"path": {"points": [[0, "a"]]}})", "sign.path.points[0] must be [x, y]"},
      {R"({"path": {"points": [], "speed": "fast"}})", "sign.path.speed must be a number"},
      {R"({"path": {"points": [], "speed": 0}})", "sign.path.speed must be above 0"},
      {R"({"path": {"points": [], "loop": 1}})", "sign.path.loop must be true or false"},
      {R"({"path": {"points": [], "delayAtCorner": -1}})", "sign.path.delayAtCorner must not be below 0"},
      {R"({"path": {"points": [[0, 0]]}, "bob": {"interval": 0}})", "sign.bob.interval must be above 0"},
      {R"({"bob": {"velocity": [1]}})", "sign.bob.velocity must be [x, y]"},
      {R"({"follow": {"speed": -1}})", "sign.follow.speed must be above 0"},
      {R"({"follow": {"radius": -1}})", "sign.follow.radius must not be below 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Engine e;
    GameObject* sign = e.CreateObject("sign");
    std::string error;
    EXPECT_FALSE(PathMoverData::Apply(*sign, nlohmann::json::parse(c.json), error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // One row has a valid path followed by a wrong bob, so this holds only if everything is
    // checked before the first component is added.
    EXPECT_TRUE(sign->components().empty());
  }
  Engine e;
  auto* area = e.CreateObject("floor")->AddComponent<NavArea>();
  std::string error;
  // In turn: not a list, a number missing, a width of zero, and a text in place of a number.
  for (const char* bad : {"{}", "[[0, 0, 1]]", "[[0, 0, 0, 1]]", "[[0, 0, 1, \"x\"]]"}) {
    EXPECT_FALSE(PathMoverData::ReadBlocked(*area, nlohmann::json::parse(bad), error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(area->blocked().empty());
}

}  // namespace
}  // namespace pelvora
