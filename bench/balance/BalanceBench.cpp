// The growth curve kept per coefficient against walking it from level 1 on every call.
#include <benchmark/benchmark.h>

#include "core/NumberManager.h"

namespace pelvora {
namespace {

using Curve = std::optional<CoffeeSeller> (*)(int, int);

template <Curve curve>
void AtLevel749(benchmark::State& state) {
  for (auto _ : state) {
    auto seller = curve(749, 60);
    benchmark::DoNotOptimize(seller);
  }
}

// The look-ahead of the upgrade hints and panels: the next ten levels summed.
template <Curve curve>
void TenLevelSum(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0;
    for (int i = 1; i <= 10; ++i) sum += curve(level + i, 60)->price;
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(AtLevel749<NumberManager::ResultCoffee2>)->Name("ResultCoffee2/kept/749");
BENCHMARK(AtLevel749<NumberManager::ResultCoffee2Walk>)->Name("ResultCoffee2/walk/749");
BENCHMARK(TenLevelSum<NumberManager::ResultCoffee2>)->Name("TenLevelSum/kept")->Arg(1)->Arg(739)->Arg(1190);
BENCHMARK(TenLevelSum<NumberManager::ResultCoffee2Walk>)->Name("TenLevelSum/walk")->Arg(1)->Arg(739)->Arg(1190);

}  // namespace
}  // namespace pelvora
