/*
 * Exercises the event bus through its static calls: a test registers listeners under a name,
 * raises that name, and compares what the listeners recorded with an expected result, mostly a
 * list of strings. The fixture puts one EventManager into an engine object before the test body
 * runs, because the static calls find their bus through the scene. A raise runs its listeners
 * before it returns, so results are checked right after it with no engine step. The last test
 * skips the fixture to begin with no bus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/Events.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

// Names of the bus tests' own, made once like the game's constants.
constexpr EventName kAnything{"anything"};
constexpr EventName kE{"e"};
constexpr EventName kInner{"inner"};
constexpr EventName kOuter{"outer"};
constexpr EventName kX{"x"};

class EventBusTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.CreateObject("bus")->AddComponent<EventManager>(); }
  Engine engine;
  // The listeners capture this and append here. gtest builds a new fixture object per test, so the
  // list starts empty.
  std::vector<std::string> order;
};

TEST_F(EventBusTest, ListenersRunInRegistrationOrderInsideTheRaise) {
  for (int i = 0; i < 3; ++i) {
    EventManager::StartListening(Events::kGetCoinToBoss, [this, i](EventInfo* info) {
      // With bossId 1 the test i == 1 holds for the second listener alone, so counter1 lands just
      // before seen1.
      if (EventInfo::GetInt(info, "bossId", -1) == i) order.push_back("counter" + std::to_string(i));
      order.push_back("seen" + std::to_string(i));
    });
  }
  EventInfo info;
  info.eventInteger["bossId"] = 1;
  EventManager::TriggerEvent(Events::kGetCoinToBoss, &info);
  EXPECT_EQ(order, (std::vector<std::string>{"seen0", "counter1", "seen1", "seen2"}));
}

TEST_F(EventBusTest, NestedRaisesCompleteBeforeTheOuterGoesOn) {
  EventManager::StartListening(kOuter, [this](EventInfo*) {
    order.push_back("outer1");
    EventManager::TriggerEvent(kInner);
    order.push_back("outer1-after");
  });
  EventManager::StartListening(kOuter, [this](EventInfo*) { order.push_back("outer2"); });
  EventManager::StartListening(kInner, [this](EventInfo*) { order.push_back("inner"); });
  EventManager::TriggerEvent(kOuter);
  EXPECT_EQ(order, (std::vector<std::string>{"outer1", "inner", "outer1-after", "outer2"}));
}

TEST_F(EventBusTest, MissingRecordsAndKeysGiveTheListenersDefaults) {
  int id = 0;
  EventManager::StartListening(Events::kChooseKind, [&](EventInfo* info) { id = EventInfo::GetInt(info, "workeId", -1); });
  EventManager::TriggerEvent(Events::kChooseKind);
  EXPECT_EQ(id, -1);
  EventInfo other;
  // The same key is filled in the float map, so a lookup that ignored the kind would give 3
  // instead of -1.
  other.eventFloat["workeId"] = 3;
  EventManager::TriggerEvent(Events::kChooseKind, &other);
  EXPECT_EQ(id, -1) << "a value of another kind is not the int";
}

TEST_F(EventBusTest, UnheardNamesDoNothingAndStoppedListenersStayQuiet) {
  EventManager::TriggerEvent(Events::kSetCoinFloat);
  auto id = EventManager::StartListening(kX, [this](EventInfo*) { order.push_back("x"); });
  EventManager::StopListening(kX, id);
  EventManager::TriggerEvent(kX);
  EXPECT_TRUE(order.empty());
}

TEST_F(EventBusTest, ListenersAddedDuringARaiseWaitForTheNext) {
  EventManager::StartListening(kE, [this](EventInfo*) {
    order.push_back("first");
    // Registers under the very name being raised; a raise that walked the growing list would also
    // record "late".
    EventManager::StartListening(kE, [this](EventInfo*) { order.push_back("late"); });
  });
  EventManager::TriggerEvent(kE);
  EXPECT_EQ(order, (std::vector<std::string>{"first"}));
}

TEST_F(EventBusTest, AListenerEndsWithItsOwner) {
  struct Owner : Component {};
  GameObject* o = engine.CreateObject("owner");
  auto* owner = o->AddComponent<Owner>();
  // Passing owner ties the registration to that component, so destroying its object ends it
  // without a StopListening call.
  EventManager::StartListening(kE, [this](EventInfo*) { order.push_back("owned"); }, owner);
  engine.DestroyImmediate(o);
  EventManager::TriggerEvent(kE);
  EXPECT_TRUE(order.empty());
}

TEST(EventBusWithoutSceneTest, MissingBusIsAnErrorOnEveryAccess) {
  Engine engine;
  LogCapture log;
  EXPECT_EQ(EventManager::Instance(), nullptr);
  EventManager::TriggerEvent(kAnything);
  // Instance() logs once and TriggerEvent logs once, which makes 2: a failed lookup is reported
  // again on the next access.
  EXPECT_EQ(log.Count("There needs to be one active EventManager on an object in the scene."), 2);
  engine.CreateObject("bus")->AddComponent<EventManager>();
  EXPECT_NE(EventManager::Instance(), nullptr) << "found once the scene has one";
}

}  // namespace
}  // namespace pelvora
