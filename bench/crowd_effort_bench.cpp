// The physics effort a crowd needs: 50 shipped crowd runners run 6 s on flat ground and jump
// twice, at each substep count and solver iteration count below, in a headless engine. For each
// setting: milliseconds per 0.02 s frame, how closely the ragdolls track the animated pose (RMS
// over every body part of every runner, while running), the worst torso offset, and how many
// runners lost their balance. The cheapest setting with no loss and tracking close to the best
// one's is the crowd maps' (their ScenePhysics).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Space.h"
#include "platform/puppet/CharacterMotor.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetCore.h"

namespace {

using namespace hop;

constexpr float kStep = 0.02f;
constexpr int kRunners = 50;

// The crowd's runner template without the game's own components: the motors are driven here.
void SemJogo(nlohmann::json& o) {
  if (o.contains("components")) {
    auto& list = o["components"];
    for (auto it = list.begin(); it != list.end();)
      it = Reflection::Find((*it)["type"].get<std::string>()) ? it + 1 : list.erase(it);
  }
  if (o.contains("children"))
    for (auto& c : o["children"]) SemJogo(c);
}

nlohmann::json Corredor() {
  static const nlohmann::json t = [] {
    nlohmann::json j = *Assets::LoadJson("templates/crowd/Jogador.json");
    SemJogo(j);
    return j;
  }();
  return t;
}

struct Resultado {
  double ms = 0, rms = 0, pior = 0;
  int caidos = 0;
};

Resultado Mede(int substeps, int iteracoes) {
  Engine engine;
  nlohmann::json objects = nlohmann::json::array();
  objects.push_back({{"name", "Fisica"},
                     {"components",
                      {{{"type", "ScenePhysics"},
                        {"substeps", substeps},
                        {"solverIterations", iteracoes}}}}});
  objects.push_back({{"name", "Chao"},
                     {"layer", 10},
                     {"position", {0, -0.5, 100}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}}}});
  for (int i = 0; i < kRunners; ++i) {
    nlohmann::json r = Corredor();
    r["name"] = "Corredor" + std::to_string(i);
    r["position"] = {(i % 10) * 1.3 - 6, 0, -(i / 10) * 1.3};
    objects.push_back(r);
  }
  if (!engine.LoadSceneJson(nlohmann::json{{"objects", objects}}.dump(), "effort")) {
    std::fprintf(stderr, "%s\n", engine.lastError().c_str());
    return {};
  }
  const std::vector<CharacterMotor*> motors = engine.FindObjectsOfType<CharacterMotor>();
  const std::vector<Puppet*> puppets = engine.FindObjectsOfType<Puppet>();
  Resultado r;
  std::set<Puppet*> caidos;
  double soma = 0;
  long amostras = 0;
  std::chrono::steady_clock::duration gasto{};
  const int total = 25 + 300;
  for (int s = 0; s < total; ++s) {
    for (CharacterMotor* m : motors) {
      m->input.move = s >= 25 ? glm::vec3(0, 0, 1) : glm::vec3(0);
      m->input.lookPos = m->transform().position() + glm::vec3(0, 0, 100);
      m->input.jump = s == 125 || s == 225;
    }
    const auto a = std::chrono::steady_clock::now();
    engine.Frame(kStep);
    if (s >= 25) gasto += std::chrono::steady_clock::now() - a;
    for (Puppet* p : puppets) {
      PuppetCore* c = p->core();
      if (!c) continue;
      if (c->balancePhase() != BalancePhase::balanced) caidos.insert(p);
      if (s < 50 || caidos.count(p)) continue;
      for (int m = 0; m < static_cast<int>(kMuscleCount); ++m) {
        const float d = glm::distance(c->rig().BodyTransform(m).position,
                                      c->rig().TargetTransform(m).position);
        soma += d * d;
        ++amostras;
        if (m <= 3) r.pior = std::max(r.pior, static_cast<double>(d));
      }
    }
  }
  r.ms = std::chrono::duration<double, std::milli>(gasto).count() / 300;
  r.rms = amostras ? std::sqrt(soma / static_cast<double>(amostras)) : 0;
  r.caidos = static_cast<int>(caidos.size());
  return r;
}

}  // namespace

int main() {
  SetLogLevel(LogLevel::warning);
  std::printf("# %d crowd runners, 6 s running with two jumps, per setting\n", kRunners);
  std::printf("%-9s %-10s %9s %9s %10s %7s\n", "substeps", "iterations", "ms_frame", "rms_cm",
              "torso_cm", "fell");
  const std::pair<int, int> settings[] = {{4, 10}, {3, 10}, {2, 10}, {2, 8}, {2, 6},
                                          {2, 4},  {1, 10}, {1, 8},  {1, 6}, {1, 4}};
  std::vector<Resultado> todos;
  for (auto [n, it] : settings) {
    todos.push_back(Mede(n, it));
    const Resultado& r = todos.back();
    std::printf("%-9d %-10d %9.3f %9.2f %10.2f %7d\n", n, it, r.ms, 100 * r.rms, 100 * r.pior,
                r.caidos);
  }
  // Tracks: no runner lost its balance and the RMS is within a quarter of the best setting's.
  // The settings are listed from dearest to cheapest; the last that tracks is the crowd's.
  double melhor = 1e9;
  for (const Resultado& r : todos) melhor = std::min(melhor, r.rms);
  for (size_t i = std::size(settings); i-- > 0;) {
    if (todos[i].caidos == 0 && todos[i].rms <= 1.25 * melhor) {
      std::printf("crowd_effort=%dx%d\n", settings[i].first, settings[i].second);
      break;
    }
  }
  return 0;
}
