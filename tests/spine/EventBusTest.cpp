#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

class EventBusTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.CreateObject("bus")->AddComponent<EventManager>(); }
  Engine engine;
  std::vector<std::string> order;
};

TEST_F(EventBusTest, ListenersRunInRegistrationOrderInsideTheRaise) {
  for (int i = 0; i < 3; ++i) {
    EventManager::StartListening("GetCoinToBoss", [this, i](EventInfo* info) {
      if (EventInfo::GetInt(info, "bossId", -1) == i) order.push_back("counter" + std::to_string(i));
      order.push_back("seen" + std::to_string(i));
    });
  }
  EventInfo info;
  info.eventInteger["bossId"] = 1;
  EventManager::TriggerEvent("GetCoinToBoss", &info);
  EXPECT_EQ(order, (std::vector<std::string>{"seen0", "counter1", "seen1", "seen2"}));
}

TEST_F(EventBusTest, NestedRaisesCompleteBeforeTheOuterGoesOn) {
  EventManager::StartListening("outer", [this](EventInfo*) {
    order.push_back("outer1");
    EventManager::TriggerEvent("inner");
    order.push_back("outer1-after");
  });
  EventManager::StartListening("outer", [this](EventInfo*) { order.push_back("outer2"); });
  EventManager::StartListening("inner", [this](EventInfo*) { order.push_back("inner"); });
  EventManager::TriggerEvent("outer");
  EXPECT_EQ(order, (std::vector<std::string>{"outer1", "inner", "outer1-after", "outer2"}));
}

TEST_F(EventBusTest, MissingRecordsAndKeysGiveTheListenersDefaults) {
  int id = 0;
  EventManager::StartListening("ChooseKind", [&](EventInfo* info) { id = EventInfo::GetInt(info, "workeId", -1); });
  EventManager::TriggerEvent("ChooseKind");
  EXPECT_EQ(id, -1);
  EventInfo other;
  other.eventFloat["workeId"] = 3;
  EventManager::TriggerEvent("ChooseKind", &other);
  EXPECT_EQ(id, -1) << "a value of another kind is not the int";
}

TEST_F(EventBusTest, UnheardNamesDoNothingAndStoppedListenersStayQuiet) {
  EventManager::TriggerEvent("SetCoinFloat");
  auto id = EventManager::StartListening("x", [this](EventInfo*) { order.push_back("x"); });
  EventManager::StopListening("x", id);
  EventManager::TriggerEvent("x");
  EXPECT_TRUE(order.empty());
}

TEST_F(EventBusTest, ListenersAddedDuringARaiseWaitForTheNext) {
  EventManager::StartListening("e", [this](EventInfo*) {
    order.push_back("first");
    EventManager::StartListening("e", [this](EventInfo*) { order.push_back("late"); });
  });
  EventManager::TriggerEvent("e");
  EXPECT_EQ(order, (std::vector<std::string>{"first"}));
}

TEST_F(EventBusTest, AListenerEndsWithItsOwner) {
  struct Owner : Component {};
  GameObject* o = engine.CreateObject("owner");
  auto* owner = o->AddComponent<Owner>();
  EventManager::StartListening("e", [this](EventInfo*) { order.push_back("owned"); }, owner);
  engine.DestroyImmediate(o);
  EventManager::TriggerEvent("e");
  EXPECT_TRUE(order.empty());
}

TEST(EventBusWithoutSceneTest, MissingBusIsAnErrorOnEveryAccess) {
  Engine engine;
  LogCapture log;
  EXPECT_EQ(EventManager::Instance(), nullptr);
  EventManager::TriggerEvent("anything");
  EXPECT_EQ(log.Count("There needs to be one active EventManager on an object in the scene."), 2);
  engine.CreateObject("bus")->AddComponent<EventManager>();
  EXPECT_NE(EventManager::Instance(), nullptr) << "found once the scene has one";
}

}  // namespace
}  // namespace pelvora
