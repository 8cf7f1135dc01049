// Physics costs: steps per second for a pile of 1,000 boxes (the Bullet world alone, and the
// same pile as scene objects with components), and queries per second against a level of
// 500 static boxes.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Space.h"

namespace {

using hop::vec3;
constexpr float kDt = hop::Time::kFixedDeltaTime;
constexpr int kSide = 10;  // 10 × 10 columns, 10 boxes high
constexpr int kWarmup = 30;

// Where box i of the pile starts: columns with a little gap, slightly staggered so that they
// topple into each other.
vec3 PileSlot(int i) {
  const int x = i % kSide, z = (i / kSide) % kSide, y = i / (kSide * kSide);
  return {static_cast<float>(x) * 0.52f + static_cast<float>(y % 2) * 0.1f,
          0.26f + static_cast<float>(y) * 0.52f, static_cast<float>(z) * 0.52f};
}

std::unique_ptr<hop::physics::Space> BuildPileSpace() {
  auto s = std::make_unique<hop::physics::Space>();
  hop::physics::ColliderDesc ground;
  ground.shape.halfExtents = {50, 0.5f, 50};
  s->AddCollider(ground, {{0, -0.5f, 0}, {1, 0, 0, 0}});
  hop::physics::ColliderDesc box;
  box.shape.halfExtents = vec3(0.25f);
  for (int i = 0; i < kSide * kSide * kSide; ++i) {
    hop::physics::BodyDesc d;
    d.pose.position = PileSlot(i);
    d.canSleep = false;  // the pile keeps working for the whole measurement
    s->AddCollider(box, {}, s->AddBody(d));
  }
  return s;
}

void BM_PileOf1000Boxes_World(benchmark::State& state) {
  auto space = BuildPileSpace();
  for (int i = 0; i < kWarmup; ++i) space->Step(kDt);
  for (auto _ : state) space->Step(kDt);
  state.counters["steps_per_second"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PileOf1000Boxes_World)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_PileOf1000Boxes_Scene(benchmark::State& state) {
  hop::Engine engine;
  hop::GameObject& ground = engine.CreateObject("Chao");
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<hop::BoxCollider>().size = {100, 1, 100};
  for (int i = 0; i < kSide * kSide * kSide; ++i) {
    hop::GameObject& o = engine.CreateObject("Caixa");
    o.transform().SetPosition(PileSlot(i));
    o.AddComponent<hop::Rigidbody>().canSleep = false;
    o.AddComponent<hop::BoxCollider>().size = vec3(0.5f);
  }
  for (int i = 0; i < kWarmup; ++i) engine.Frame(kDt);
  for (auto _ : state) engine.Frame(kDt);  // one fixed step per frame
  state.counters["steps_per_second"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PileOf1000Boxes_Scene)->Unit(benchmark::kMillisecond)->MinTime(3);

// A level of 500 boxes of mixed sizes on a 100 m × 100 m area, with a few layers.
void BuildLevel(hop::Engine& engine) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
  };
  for (int i = 0; i < 500; ++i) {
    hop::GameObject& o = engine.CreateObject("Bloco");
    o.layer = i % 3 == 0 ? 10 : 0;
    o.transform().SetPosition({next() * 100 - 50, next() * 10, next() * 100 - 50});
    o.transform().SetEulerAngles({0, next() * 90, 0});
    o.AddComponent<hop::BoxCollider>().size = {0.5f + next() * 4, 0.2f + next() * 2,
                                               0.5f + next() * 4};
  }
  engine.Frame(kDt);
}

void BM_Raycast_LevelOf500Boxes(benchmark::State& state) {
  hop::Engine engine;
  BuildLevel(engine);
  int64_t hits = 0;
  int i = 0;
  for (auto _ : state) {
    // Alternately straight down (the ground rays) and level across the area (the wall rays).
    const float a = static_cast<float>(i % 97) - 48, b = static_cast<float>(i % 89) - 44;
    hop::RaycastHit hit;
    const bool down = i % 2 == 0;
    hits += hop::Physics::Raycast(
        down ? vec3(a, 20, b) : vec3(-60, 1 + static_cast<float>(i % 7), a),
        down ? vec3(0, -1, 0) : vec3(1, 0, 0), hit, down ? hop::Physics::kInfinity : 120);
    ++i;
  }
  state.counters["rays_per_second"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["hit_fraction"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_Raycast_LevelOf500Boxes)->MinTime(2);

void BM_SphereCastAll_LevelOf500Boxes(benchmark::State& state) {
  hop::Engine engine;
  BuildLevel(engine);
  int i = 0;
  size_t hits = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(i % 97) - 48, b = static_cast<float>(i % 89) - 44;
    hits += hop::Physics::SphereCastAll({a, 20, b}, 2, {0, -1, 0}, 30).size();
    ++i;
  }
  state.counters["sweeps_per_second"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["hits_per_sweep"] = static_cast<double>(hits) / static_cast<double>(i);
}
BENCHMARK(BM_SphereCastAll_LevelOf500Boxes)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
