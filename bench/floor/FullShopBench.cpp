// One hour of game time of a full shop on the SQLite store: six counters at level 500, kinds
// at level 5, treasury and courier at level 1000, two couriers, about seventy guests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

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

// A full shop as the window plays it: every 60 Hz frame and 50 Hz step, animations posed, one
// commit per change of the SQLite store. The logic of each frame (drawing aside), by percentile.
void BM_FullShopWindowFrames(benchmark::State& state) {
  Log::SetStderr(false);
  namespace fs = std::filesystem;
  std::vector<double> frames;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path dir = fs::temp_directory_path() / "pelvora-bench-window";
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
    state.ResumeTiming();
    for (int i = 0; i < 60 * 120; ++i) {
      auto start = std::chrono::steady_clock::now();
      engine.Step(1.0 / 60);
      frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  std::sort(frames.begin(), frames.end());
  auto at = [&](double q) { return frames[std::min(frames.size() - 1, static_cast<size_t>(q * static_cast<double>(frames.size())))] * 1e6; };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["p999_us"] = at(0.999);
  state.counters["max_us"] = frames.back() * 1e6;
}
BENCHMARK(BM_FullShopWindowFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pelvora
