// Per-frame dispatch cost of the engine for many behaviours: one frame with one fixed step
// calls FixedUpdate, Update and LateUpdate on each.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"

namespace {

class Spinner : public hop::Behaviour {
 public:
  float angle = 0;
  void FixedUpdate() override { angle += 0.1f; }
  void Update() override { angle += 0.2f; }
  void LateUpdate() override { angle -= 0.3f; }
};

void BM_FrameDispatch(benchmark::State& state) {
  hop::Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine.CreateObject("o").AddComponent<Spinner>();
  engine.Frame(0.02f);  // starts them
  for (auto _ : state) engine.Frame(0.02f);
  state.counters["behaviours"] = count;
  state.counters["ns_per_behaviour"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
