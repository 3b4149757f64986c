#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameDataCheck.h"
#include "app/SceneLayout.h"
#include "platform/AnimationClip.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "screens/UiLayout.h"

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

// The screens' layouts (resources/ui), each parsed from its text: what the start reads on its
// second thread.
void BM_ScreenLayouts(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Resources::Root()) / "ui")) {
    if (entry.path().extension() != ".json") continue;
    files.emplace_back(entry.path().filename().string(), *Resources::ReadFile(entry.path().string()));
  }
  std::string error;
  size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& [name, text] : files) {
      if (!UiLayout::Parse(text, name, error)) state.SkipWithError(error.c_str());
      bytes += text.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ScreenLayouts)->Unit(benchmark::kMillisecond);

void BM_AnimationController(benchmark::State& state) {
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(AnimationLibrary::Load("Guest", error));
}
BENCHMARK(BM_AnimationController)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelvora
