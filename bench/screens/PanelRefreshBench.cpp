// What a coin change costs the level upgrade panels. Every coin change raises eleven events;
// three of them refresh the treasury, courier and counter panels (open or hidden), which on the
// max tab look for the most levels the coins pay for. Measured at low, middle and top levels,
// on the +1 tab and on the max tab, alone and as part of the whole coin change.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameScenes.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/MyPlayerManager.h"
#include "platform/ArrayPrefs.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "screens/UpgradeCashTruck.h"
#include "screens/UpgradeTreasury.h"
#include "screens/UpgradeWorkbench.h"

namespace pelvora {
namespace {

// A game whose treasury and courier stand at `level` and whose first counter stands as near
// it as its cap allows, with every panel on `tab` and coins to spare.
struct Shop {
  std::unique_ptr<Engine> engine;

  Shop(int level, int tab, float coins = 1e30f) {
    Log::SetStderr(false);
    auto store = std::make_shared<MemoryStore>();
    store->SetInt("TreasuryLevel", level);
    store->SetInt("FlyingCarLevel", level);
    ArrayPrefs::SetIntArray(*store, "WorkbenchLevel", {std::min(level, 599), 0, 0, 0, 0, 0});
    store->SetFloat("CoinFloat", coins);
    EngineServices s;
    s.store = store;
    s.clock = std::make_shared<VirtualClock>(LocalDateTime::FromParts(2026, 12, 23, 10, 0, 0));
    engine = std::make_unique<Engine>(s);
    GameScenes::Register(*engine);
    GameScenes::CreatePersistent(*engine);
    engine->LoadScene("Game");
    engine->Step(1.0 / 60);
    for (UpgradePanel* p : Panels()) p->SelectUpgradeKind(tab);
  }
  std::vector<UpgradePanel*> Panels() {
    std::vector<UpgradePanel*> out;
    GameObject* canvas = engine->Find("Canvas");
    for (const char* name : {"panel_UpgradeTreasury", "panel_CashTruckUpgrade", "panel_WorkbenchUpgrade"}) {
      out.push_back(canvas->Find(name)->GetComponent<UpgradePanel>());
    }
    return out;
  }
};

void Args(benchmark::internal::Benchmark* b) {
  for (int level : {1, 600, 1199}) {
    for (int tab : {0, UpgradePanel::kMaxTab}) b->Args({level, tab});
  }
  b->ArgNames({"level", "tab"});
}

// The three panel refreshes of one coin change.
void BM_PanelRefreshAfterCoinChange(benchmark::State& state) {
  Shop shop(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    EventManager::TriggerEvent(Events::kUpdateFlyingCatinfo);
    EventManager::TriggerEvent(Events::kUpdateTreasuryinfo);
    EventManager::TriggerEvent(Events::kUpdateWorkbenchinfo);
  }
  state.counters["amount"] = shop.Panels()[0]->upgradeNumber;
}
BENCHMARK(BM_PanelRefreshAfterCoinChange)->Apply(Args);

// The whole coin change: its eleven events, the display, the counters, the map's hints.
void BM_CoinChange(benchmark::State& state) {
  Shop shop(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  MyPlayerManager* p = MyPlayerManager::Instance();
  float sign = 1;
  for (auto _ : state) {
    p->UpdateCoin(sign);
    sign = -sign;
  }
}
BENCHMARK(BM_CoinChange)->Apply(Args);

// The worst case for the panels: every coin change moves what the max tab offers (100 levels,
// then 101, then 100 ...), so every text of the three panels is drawn anew.
void BM_CoinChangeMovingTheMaxAmount(benchmark::State& state) {
  int level = static_cast<int>(state.range(0));
  Shop shop(level, UpgradePanel::kMaxTab, 0);
  MyPlayerManager* p = MyPlayerManager::Instance();
  UpgradePanel* treasury = shop.Panels()[0];
  p->UpdateCoin(treasury->PriceSum(level, 100));
  float step = treasury->PriceSum(level, 101) - treasury->PriceSum(level, 100);
  float sign = 1;
  for (auto _ : state) {
    p->UpdateCoin(sign * step);
    sign = -sign;
  }
  state.counters["amount"] = treasury->upgradeNumber;
}
BENCHMARK(BM_CoinChangeMovingTheMaxAmount)->Arg(1)->Arg(600)->Arg(1000)->ArgName("level");

}  // namespace
}  // namespace pelvora
