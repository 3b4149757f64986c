// A full shop on the SQLite store (six counters at level 500, kinds at level 5, treasury and
// courier at level 1000, security at 600, two couriers, about fifty guests) and a first start.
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

// One hour of game time after the floor has filled (60 s), on the SQLite store: fast forward
// with group commits as a headless run plays it, or every frame of exact play with one commit per
// change. The counters: game seconds per wall second, guests served and coins earned in the hour.
void BM_Hour(benchmark::State& state, bool fullShop, bool fast) {
  Log::SetStderr(false);
  namespace fs = std::filesystem;
  double gameSeconds = 0, wallSeconds = 0;
  uint64_t writes = 0, frames = 0;
  size_t guests = 0;
  int served = 0;
  double coins = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path dir = fs::temp_directory_path() / "pelvora-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::shared_ptr<SqliteStore> store(SqliteStore::Open((dir / "progress.db").string()));
    if (fullShop) SeedFullShop(*store);
    EngineServices services;
    services.store = store;
    services.clock = std::make_shared<VirtualClock>(LocalDateTime::FromParts(2026, 12, 23, 10, 0, 0));
    services.seed = 11;
    Engine engine(services);
    if (fast) {
      engine.SetFastForward(true);
      engine.SetSampleVisuals(false);
      store->SetGroupCommits(500, 0.01);
    }
    GameScenes::Register(engine);
    GameScenes::CreatePersistent(engine);
    engine.LoadScene("Game");
    engine.Advance(60);  // the floor fills up
    uint64_t writesBefore = store->WriteCount(), framesBefore = engine.time().frameCount();
    int servedBefore = MyPlayerManager::Instance()->A_GuestNum();
    double coinsBefore = MyPlayerManager::Instance()->A_allCoin();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    engine.Advance(3600);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    gameSeconds += 3600;
    writes += store->WriteCount() - writesBefore;
    frames += engine.time().frameCount() - framesBefore;
    guests = engine.FindObjectsOfType<Guest>().size();
    served += MyPlayerManager::Instance()->A_GuestNum() - servedBefore;
    coins += MyPlayerManager::Instance()->A_allCoin() - coinsBefore;
    state.ResumeTiming();
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
  state.counters["store_writes_per_game_s"] = static_cast<double>(writes) / gameSeconds;
  state.counters["frames_per_game_s"] = static_cast<double>(frames) / gameSeconds;
  state.counters["guests_on_floor"] = static_cast<double>(guests);
  state.counters["served_per_hour"] = served / n;
  state.counters["coins_per_hour"] = coins / n;
}
BENCHMARK_CAPTURE(BM_Hour, fullShopFast, true, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Hour, firstStartFast, false, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Hour, fullShopExact, true, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Hour, firstStartExact, false, false)->Unit(benchmark::kMillisecond)->Iterations(1);

// A full shop as the window plays it: every 60 Hz frame and 50 Hz step, animations posed, one
// commit per change of the SQLite store. The logic of each frame (drawing aside), by percentile;
// and apart, the frames that wrote the store (a sale, a hand-over), which make the slowest ones.
void BM_FullShopWindowFrames(benchmark::State& state) {
  Log::SetStderr(false);
  namespace fs = std::filesystem;
  std::vector<double> frames, writing, quiet;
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
      const uint64_t writes = store->WriteCount();
      auto start = std::chrono::steady_clock::now();
      engine.Step(1.0 / 60);
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      frames.push_back(took);
      (store->WriteCount() != writes ? writing : quiet).push_back(took);
    }
  }
  auto at = [](std::vector<double>& v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))] * 1e6;
  };
  state.counters["p50_us"] = at(frames, 0.5);
  state.counters["p99_us"] = at(frames, 0.99);
  state.counters["p999_us"] = at(frames, 0.999);
  state.counters["max_us"] = frames.back() * 1e6;
  state.counters["writing_pct"] = 100.0 * static_cast<double>(writing.size()) / static_cast<double>(frames.size());
  state.counters["writing_p50_us"] = at(writing, 0.5);
  state.counters["quiet_p50_us"] = at(quiet, 0.5);
}
BENCHMARK(BM_FullShopWindowFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pelvora
