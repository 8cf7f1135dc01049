// The preference store's calls as the game's thread pays for them: a setter on a file store
// (the row written into the file; the sync is the store thread's), a getter, and a completed
// map (the store thread's checkpoint and copy asked for), with the wait for that work apart.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/prefs/PrefStore.h"

namespace {

std::filesystem::path Folder() {
  const auto p = std::filesystem::temp_directory_path() / "hop-bench-prefs";
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

void BM_SetInt(benchmark::State& state) {
  hop::PrefStore store = hop::PrefStore::Open(Folder());
  int stars = 0;
  for (auto _ : state) store.SetInt("Estrelas", ++stars);
}
BENCHMARK(BM_SetInt);

void BM_GetInt(benchmark::State& state) {
  hop::PrefStore store = hop::PrefStore::Open(Folder());
  store.SetInt("Estrelas", 5);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("Estrelas"));
}
BENCHMARK(BM_GetInt);

// The call alone, then (timed apart) the wait for the thread's checkpoint and copy.
void BM_MapCompleted(benchmark::State& state) {
  hop::PrefStore store = hop::PrefStore::Open(Folder());
  int stars = 0;
  for (auto _ : state) {
    store.SetInt("Estrelas", ++stars);
    benchmark::DoNotOptimize(store.MapCompleted());
    state.PauseTiming();
    store.Flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MapCompleted);

void BM_MapCompletedAndWait(benchmark::State& state) {
  hop::PrefStore store = hop::PrefStore::Open(Folder());
  int stars = 0;
  for (auto _ : state) {
    store.SetInt("Estrelas", ++stars);
    store.MapCompleted();
    store.Flush();
  }
}
BENCHMARK(BM_MapCompletedAndWait);

}  // namespace

BENCHMARK_MAIN();
