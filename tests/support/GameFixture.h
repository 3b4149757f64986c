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
#include "core/PlayerNotices.h"
#include "core/TutorialFlags.h"
#include "floor/MapManager.h"
#include "floor/RewardEffects.h"
#include "floor/Workbench.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "screens/Tutorial.h"

namespace pelvora::testing {

// A game on virtual time with an in-memory store: loads the game scene and plays it.
class GameFixture : public ::testing::Test {
 protected:
  static LocalDateTime StartMoment() { return LocalDateTime::FromParts(2026, 12, 23, 10, 0, 0); }

  GameFixture() : store(std::make_shared<MemoryStore>()), clock(std::make_shared<VirtualClock>(StartMoment())) {
    ResetHooks();
  }
  // Before the engine goes, so no hook a test set (and may have left set by failing early) is
  // called while the game is torn down or in the next test.
  ~GameFixture() override { ResetHooks(); }

  // The static hooks and tallies the game offers tests, back to what the game uses by itself.
  static void ResetHooks() {
    PlayerNotices::Reset();
    MyPlayerManager::onAchievementRefresh = nullptr;
    MyPlayerManager::costShopExp = nullptr;
    MyPlayerManager::devShortcuts = false;
    MyPlayerManager::offlineRewardDivisor = nullptr;
    GameManager::devShortcuts = false;
    GameManager::tutorialHighlight = nullptr;
    GameManager::ScreenIsMove = false;
    FeiZhu::openRewardPanel = nullptr;
    MapManager::rewardTarget = nullptr;
    Workbench::totalPaid = 0;
    TutorialFlags::Reset();
    // The first-run guide holds drags and shows over frames; its own tests turn it on.
    GameScenes::withTutorial = false;
    Tutorial::done = false;
    Tutorial::step = 0;
    Tutorial::reached = nullptr;
  }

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
