#pragma once
// A character template in a headless engine on a ground, stepped one physics step per frame,
// with its puppet's events recorded by name.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/BehaviourFall.h"
#include "platform/puppet/BehaviourPuppet.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetCore.h"

namespace hop::test {

// Gets the puppet's events through bindings written in the scene.
class EventosPuppet : public Behaviour {
 public:
  std::vector<std::string> calls;
  void Perdeu() { calls.push_back("lose"); }
  void Levantou() { calls.push_back("getUp"); }
  void Recuperou() { calls.push_back("regain"); }
  void FimQueda() { calls.push_back("endFall"); }
  static void Reflect(TypeBuilder<EventosPuppet>& t) {
    t.Method("Perdeu", &EventosPuppet::Perdeu)
        .Method("Levantou", &EventosPuppet::Levantou)
        .Method("Recuperou", &EventosPuppet::Recuperou)
        .Method("FimQueda", &EventosPuppet::FimQueda);
  }
};

// Counts collisions and triggers reaching a muscle's object.
class ToqueParte : public Behaviour {
 public:
  std::vector<std::string> hits;
  void OnCollisionEnter(const Collision& c) override;
};

inline constexpr const char* kGround =
    R"({"name": "Chao", "layer": 10, "position": [0, -0.5, 0],
        "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]})";

// The templates carry game components too (the solo run's body and parts); the puppet's tests
// run without the game, so those are left out.
inline void DropUnknownComponents(nlohmann::json& object) {
  if (object.contains("components")) {
    auto& list = object["components"];
    for (auto it = list.begin(); it != list.end();)
      it = Reflection::Find((*it)["type"].get<std::string>()) ? it + 1 : list.erase(it);
  }
  if (object.contains("children"))
    for (auto& child : object["children"]) DropUnknownComponents(child);
}

class CharacterScene : public ::testing::Test {
 protected:
  // Loads `character` (a template under assets/) at `position` with its events bound to an
  // EventosPuppet on its root; `edit` may change the template's JSON first.
  void Load(const std::string& character, glm::vec3 position = glm::vec3(0.0f),
            const std::function<void(nlohmann::json&)>& edit = {}, const std::string& extra = "") {
    auto doc = Assets::LoadJson(character);
    ASSERT_TRUE(doc) << character;
    nlohmann::json c = *doc;
    DropUnknownComponents(c);
    c["position"] = {position.x, position.y, position.z};
    c["components"].push_back({{"type", "EventosPuppet"}});
    for (auto& group : c["children"]) {
      if (group["name"] != "Behaviours") continue;
      for (auto& b : group["children"]) {
        auto& comp = b["components"][0];
        auto bind = [&](const char* event, const char* method) {
          comp[event] = nlohmann::json::array(
              {{{"target", c["name"]}, {"call", std::string("EventosPuppet.") + method}}});
        };
        if (comp["type"] == "BehaviourPuppet") {
          bind("onLoseBalance", "Perdeu");
          bind("onGetUp", "Levantou");
          bind("onRegainBalance", "Recuperou");
        } else {
          bind("onEndFall", "FimQueda");
        }
      }
    }
    if (edit) edit(c);
    const std::string scene = "{\"objects\": [" + std::string(kGround) + ", " + c.dump() +
                              (extra.empty() ? "" : ", " + extra) + "]}";
    ASSERT_TRUE(engine.LoadSceneJson(scene, character)) << engine.lastError();
    root = engine.Find(c["name"].get<std::string>());
    ASSERT_NE(root, nullptr);
    puppet = root->GetComponentInChildren<Puppet>();
    ASSERT_NE(puppet, nullptr);
    Steps(1);
    ASSERT_NE(puppet->core(), nullptr) << "the puppet did not build";
  }

  void Steps(int n) {
    const int64_t target = Time::fixedStepCount() + n;
    while (Time::fixedStepCount() < target) {
      engine.Frame(Time::kFixedDeltaTime);
      if (each) each();
    }
  }
  void Seconds(float s) { Steps(static_cast<int>(s / Time::kFixedDeltaTime + 0.5f)); }

  [[nodiscard]] const std::vector<std::string>& events() const {
    return root->GetComponent<EventosPuppet>()->calls;
  }
  [[nodiscard]] Rigidbody& Part(Muscle m) const { return *puppet->muscleBody(m); }
  [[nodiscard]] glm::vec3 At(Muscle m) const { return Part(m).worldCenterOfMass(); }
  [[nodiscard]] float MaxSpeed() const {
    float v = 0.0f;
    for (Rigidbody* r : puppet->muscleBodies()) v = std::max(v, glm::length(r->velocity()));
    return v;
  }
  [[nodiscard]] BehaviourPuppet& Balance() const {
    return *root->GetComponentInChildren<BehaviourPuppet>();
  }
  [[nodiscard]] BehaviourFall& Fall() const {
    return *root->GetComponentInChildren<BehaviourFall>();
  }

  // A dynamic box thrown from `from` at `speed` toward `at`.
  void Throw(glm::vec3 from, glm::vec3 at, float speed, float mass = 50.0f) {
    GameObject& box = engine.CreateObject("Caixa");
    box.transform().SetPosition(from);
    auto& rb = box.AddComponent<Rigidbody>();
    rb.mass = mass;
    auto& shape = box.AddComponent<BoxCollider>();
    shape.size = glm::vec3(0.4f);
    rb.SetVelocity(speed * glm::normalize(at - from));
  }

  Engine engine;
  GameObject* root = nullptr;
  Puppet* puppet = nullptr;
  std::function<void()> each;  // after every frame
};

}  // namespace hop::test
