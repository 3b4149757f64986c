#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/MyPlayerManager.h"
#include "core/TutorialFlags.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora::testing {

// A game on virtual time with an in-memory store: loads the game scene and plays it.
class GameFixture : public ::testing::Test {
 protected:
  static LocalDateTime StartMoment() { return LocalDateTime::FromParts(2026, 12, 23, 10, 0, 0); }

  GameFixture() : store(std::make_shared<MemoryStore>()), clock(std::make_shared<VirtualClock>(StartMoment())) {}

  void NewEngine() {
    engine.reset();
    EngineServices s;
    s.store = store;
    s.clock = clock;
    s.seed = 7;
    engine = std::make_unique<Engine>(s);
    GameScenes::Register(*engine);
    TutorialFlags::Reset();
    GameManager::ScreenIsMove = false;
  }

  // Loads "Game" directly and runs its first frame.
  void StartGame() {
    if (!engine) NewEngine();
    GameScenes::CreatePersistent(*engine);
    ASSERT_TRUE(engine->LoadScene("Game"));
    engine->Step(1.0 / 60);
  }

  // Quits and builds a new engine over the same store, as a restart does.
  void Restart() {
    engine->Quit();
    NewEngine();
    StartGame();
  }

  MyPlayerManager& progress() { return *MyPlayerManager::Instance(); }
  GameManager& controller() { return *engine->FindObjectOfType<GameManager>(); }

  std::shared_ptr<MemoryStore> store;
  std::shared_ptr<VirtualClock> clock;
  std::unique_ptr<Engine> engine;
};

// Records the order in which named events are raised by the code under test itself (not the
// raises its listeners make in turn).
class EventRecorder {
 public:
  explicit EventRecorder(const std::vector<EventName>& names) {
    for (EventName n : names) {
      EventManager::StartListening(n, [this, n](EventInfo*) {
        if (EventManager::Instance()->raiseDepth() == 1) raised.emplace_back(n.text());
      });
    }
  }
  std::vector<std::string> raised;
};

}  // namespace pelvora::testing
