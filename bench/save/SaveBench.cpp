// The save file's export and import of a large store: every kind of value, keys in the
// store's order.
#include <benchmark/benchmark.h>

#include <string>

#include "app/SaveFile.h"
#include "platform/KeyValueStore.h"

namespace pelvora {
namespace {

// The keys all differ, so this adds exactly `entries` values, about a third of each kind. Entry 3
// is the int 3, entry 4 the float 1.0, entry 5 a text.
void Fill(KeyValueStore& store, int entries) {
  for (int i = 0; i < entries; ++i) {
    std::string key = "Entry" + std::to_string(i);
    switch (i % 3) {
      case 0: store.SetInt(key, i); break;
      case 1: store.SetFloat(key, static_cast<float>(i) * 0.25f); break;
      default: store.SetString(key, "text of entry " + std::to_string(i)); break;
    }
  }
}

void BM_Export(benchmark::State& state) {
  MemoryStore store;
  Fill(store, static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string json = SaveFile::Export(store);
    bytes = json.size();
    benchmark::DoNotOptimize(json);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Import(benchmark::State& state) {
  MemoryStore source;
  Fill(source, static_cast<int>(state.range(0)));
  // The text is made once, ahead of the timed loop, so the export's cost stays out of the import's
  // figure.
  const std::string json = SaveFile::Export(source);
  for (auto _ : state) {
    // Each pass imports into a new store, so none meets keys left by the pass before; making and
    // destroying the store is timed too.
    MemoryStore target;
    std::string error;
    bool ok = SaveFile::Import(target, json, error);
    if (!ok) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(ok);
  }
}

BENCHMARK(BM_Export)->Name("SaveFile/Export")->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Name("SaveFile/Import")->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelvora
