#include <benchmark/benchmark.h>

#include <string>

#include "app/GameDataCheck.h"
#include "app/SceneLayout.h"
#include "platform/AnimationClip.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

// The whole start-up check, as every start runs it.
void BM_StartCheck(benchmark::State& state) {
  Log::SetStderr(false);
  std::string error;
  for (auto _ : state) {
    if (!GameDataCheck::Run(error)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_StartCheck)->Unit(benchmark::kMillisecond);

// Its largest single file: the scene layout, with its pictures looked up.
void BM_SceneLayout(benchmark::State& state) {
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(SceneLayout::Load(error));
}
BENCHMARK(BM_SceneLayout)->Unit(benchmark::kMicrosecond);

void BM_AnimationController(benchmark::State& state) {
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(AnimationLibrary::Load("Guest", error));
}
BENCHMARK(BM_AnimationController)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelvora
