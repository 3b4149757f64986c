// One hour of game time of a full shop on the SQLite store: six counters at level 500, kinds
// at level 5, treasury and courier at level 1000, two couriers, about seventy guests.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/GameScenes.h"
#include "core/MyPlayerManager.h"
#include "floor/Guest.h"
#include "platform/ArrayPrefs.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SqliteStore.h"

namespace pelvora {
namespace {

void SeedFullShop(KeyValueStore& s) {
  ArrayPrefs::SetIntArray(s, "WorkbenchLevel", {500, 500, 500, 500, 500, 500});
  ArrayPrefs::SetIntArray(s, "CommodityLevel", {5, 5, 5, 5, 5, 5});
  for (int i = 0; i < 6; ++i) s.SetInt("Workbench" + std::to_string(i) + "Type", i);
  s.SetInt("TreasuryLevel", 1000);
  s.SetInt("FlyingCarLevel", 1000);
  s.SetInt("SecurityLevel", 600);
  s.SetInt("FlyCatNum", 2);
  s.SetFloat("CoinFloat", 1e12f);
}

void BM_FullShopHour(benchmark::State& state) {
  Log::SetStderr(false);
  namespace fs = std::filesystem;
  double gameSeconds = 0, wallSeconds = 0;
  uint64_t writes = 0;
  size_t guests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path dir = fs::temp_directory_path() / "pelvora-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::shared_ptr<SqliteStore> store(SqliteStore::Open((dir / "progress.db").string()));
    SeedFullShop(*store);
    EngineServices services;
    services.store = store;
    services.clock = std::make_shared<VirtualClock>(LocalDateTime::FromParts(2026, 12, 23, 10, 0, 0));
    services.seed = 11;
    Engine engine(services);
    GameScenes::Register(engine);
    GameScenes::CreatePersistent(engine);
    engine.LoadScene("Game");
    engine.Advance(60);  // the floor fills up
    uint64_t writesBefore = store->WriteCount();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    engine.Advance(3600);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    gameSeconds += 3600;
    writes += store->WriteCount() - writesBefore;
    guests = engine.FindObjectsOfType<Guest>().size();
    state.ResumeTiming();
  }
  state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
  state.counters["store_writes_per_game_s"] = static_cast<double>(writes) / gameSeconds;
  state.counters["guests_on_floor"] = static_cast<double>(guests);
}
BENCHMARK(BM_FullShopHour)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pelvora
