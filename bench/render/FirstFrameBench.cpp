// The first frame of the game scene against the ordinary frames after it, at 1280x720: with the
// loading screen shown first (its frames prepare what the game draws), and cold (the game scene
// loaded straight away, so its first frame rasterises its pictures). With the loading screen, its
// own frames are timed too: the first (which rasterises the splash) and the worst after it. The
// game scene's first frames after the loading screen are drawn but held back (the loading screen
// stays up); they are timed on their own, and the first game frame is the first one shown. The
// ratio is the median over the runs of each run's first frame against its ordinary ones, as the
// machine's speed may change between runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/GameScenes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/sdl/SdlBackend.h"

namespace pelvora {
namespace {

void BM_FirstGameFrame(benchmark::State& state, bool throughLoading) {
  LogCapture quiet;
  using Clock = std::chrono::steady_clock;
  double first = 0, ordinary = 0, firstStep = 0, loadingFirst = 0, loadingWorst = 0, loadingMedian = 0, held = 0;
  size_t heldFrames = 0;
  std::vector<double> ratios;
  size_t rasterised = 0, labels = 0, scaled = 0, copies = 0;
  for (auto _ : state) {
    WindowOptions o;
    o.offscreen = true;
    auto backend = SdlBackend::Create(o);
    if (!backend) {
      state.SkipWithError("no offscreen renderer");
      return;
    }
    Engine engine;
    GameScenes::Register(engine);
    if (throughLoading) {
      engine.LoadScene("Loading");
    } else {
      GameScenes::CreatePersistent(engine);
      engine.LoadScene("Game");
    }
    // The frames of the loading screen, until it asks for the game scene (which comes in with
    // the next frame).
    std::vector<double> loading;
    for (int i = 0; i < 600 && throughLoading && !engine.IsLoading(); ++i) {
      engine.Step(1.0 / 60);
      auto a = Clock::now();
      backend->Render(engine);
      loading.push_back(std::chrono::duration<double>(Clock::now() - a).count());
    }
    if (loading.size() > 1) {
      loadingFirst += loading.front();
      std::vector<double> rest(loading.begin() + 1, loading.end());
      std::sort(rest.begin(), rest.end());
      loadingWorst = std::max(loadingWorst, rest.back());
      loadingMedian += rest[rest.size() / 2];
    }
    auto t0 = Clock::now();
    engine.Step(1.0 / 60);
    auto t1 = Clock::now();
    const auto stepped = t1;
    backend->Render(engine);
    for (int i = 0; i < 10 && !backend->lastFrame().shown; ++i) {
      held += std::chrono::duration<double>(Clock::now() - t1).count();
      ++heldFrames;
      engine.Step(1.0 / 60);
      t1 = Clock::now();
      backend->Render(engine);
    }
    auto t2 = Clock::now();
    rasterised += backend->lastFrame().picturesRasterised;
    labels += backend->lastFrame().labelsRendered;
    scaled += backend->lastFrame().transformed;
    copies += backend->lastFrame().plainCopies;
    std::vector<double> frames;
    for (int i = 0; i < 120; ++i) {
      engine.Step(1.0 / 60);
      auto a = Clock::now();
      backend->Render(engine);
      frames.push_back(std::chrono::duration<double>(Clock::now() - a).count());
    }
    std::sort(frames.begin(), frames.end());
    firstStep += std::chrono::duration<double>(stepped - t0).count();
    first += std::chrono::duration<double>(t2 - t1).count();
    ordinary += frames[frames.size() / 2];
    ratios.push_back(std::chrono::duration<double>(t2 - t1).count() / frames[frames.size() / 2]);
  }
  std::sort(ratios.begin(), ratios.end());
  auto n = static_cast<double>(state.iterations());
  state.counters["first_frame_ms"] = first / n * 1000;
  state.counters["ordinary_frame_ms"] = ordinary / n * 1000;
  state.counters["first_vs_ordinary"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["first_rasterised"] = static_cast<double>(rasterised) / n;
  state.counters["first_step_ms"] = firstStep / n * 1000;
  state.counters["first_labels"] = static_cast<double>(labels) / n;
  state.counters["first_copies"] = static_cast<double>(copies) / n;
  state.counters["first_scaled"] = static_cast<double>(scaled) / n;
  if (throughLoading) {
    state.counters["loading_first_ms"] = loadingFirst / n * 1000;
    state.counters["loading_median_ms"] = loadingMedian / n * 1000;
    // The worst of all runs.
    state.counters["loading_worst_ms"] = loadingWorst * 1000;
    state.counters["held_frames"] = static_cast<double>(heldFrames) / n;
    state.counters["held_frame_ms"] = heldFrames > 0 ? held / static_cast<double>(heldFrames) * 1000 : 0;
  }
}
BENCHMARK_CAPTURE(BM_FirstGameFrame, afterLoading, true)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK_CAPTURE(BM_FirstGameFrame, cold, false)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pelvora
