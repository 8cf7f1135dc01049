#pragma once
// A solo-run map with a small stand-in character on real physics, stepped one physics step per
// frame. The stand-in is what the run controller reads of a character, and no more:
//   Character  the character body (70 kg capsule, rotation frozen, layer 9) with the animator
//              and its drop-test point 0.8 m ahead and 1 m up;
//   Puppet     a puppet without muscles (it only holds the pin weight) over a free pelvis box
//              with its ParteCorpo and a right hand with a grabber, floating without gravity
//              beside the body;
//   Behaviours the balance and fall behaviours.
// The animator plays a tiny controller with the game's parameter and state names, clips of
// whole seconds and no cross-fades, so normalized times are known to the step.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SoloFixture.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/Puppet.h"
#include "solo/ParteCorpo.h"
#include "solo/PlayerRagdoll1.h"

namespace hop::test {

using nlohmann::json;

constexpr int kChao = 10;  // the ground layer

// ---- the world ----

// A static box on the ground layer (top at centre.y + size.y / 2), without friction.
inline json Caixa(const std::string& nome, vec3 centro, vec3 tamanho,
                  const std::string& tag = "Untagged") {
  return {
      {"name", nome},
      {"tag", tag},
      {"layer", kChao},
      {"position", {centro.x, centro.y, centro.z}},
      {"components",
       {{{"type", "BoxCollider"}, {"size", {tamanho.x, tamanho.y, tamanho.z}}, {"friction", 0}}}}};
}
// Ground with its top at y = 0, from x = -20 to x = 20.
inline json Chao() {
  return Caixa("Chao", {0, -0.5f, 0}, {40, 1, 6});
}
// Ground with its top at y = 0 that ends 0.5 m from the origin toward `lado` (1 right, -1 left).
inline json Borda(int lado) {
  return Caixa("Borda", {-10.25f * static_cast<float>(lado), -0.5f, 0}, {21.5f, 1, 6});
}
// Lower ground with its top at `topo`, from 0.5 m off the origin on toward `lado`.
inline json Fundo(int lado, float topo) {
  return Caixa("Fundo", {10.25f * static_cast<float>(lado), topo - 0.5f, 0}, {19.5f, 1, 6});
}
// A trigger volume, far away until moved onto a body part.
inline json Volume(const std::string& nome, const std::string& tag, json extra = json::array()) {
  json v = {
      {"name", nome},
      {"tag", tag},
      {"position", {0, -50, 0}},
      {"components", {{{"type", "BoxCollider"}, {"size", {0.6, 0.6, 0.6}}, {"isTrigger", true}}}}};
  for (auto& c : extra) v["components"].push_back(c);
  return v;
}

struct CorpoFixture : SoloFixture {
  static constexpr float kDt = Time::kFixedDeltaTime;      // one physics step per frame
  static constexpr float kDireita = 600, kEsquerda = 200;  // tap columns on an 800 px screen

  Controle* ctl = nullptr;
  std::string modelo = "templates/Boneco.json";  // the character template of the scenes

  // The shipped character (its template, the game's animation controller and clips) instead of
  // the stand-in, for what needs the whole ragdoll.
  void UsaPersonagemReal() {
    namespace fs = std::filesystem;
    const fs::path real = fs::path(HOP_SOURCE_DIR) / "assets";
    const auto opcoes = fs::copy_options::recursive | fs::copy_options::skip_existing;
    fs::copy(real / "anim", root / "anim", opcoes);
    fs::copy(real / "templates/characters", root / "templates/characters", opcoes);
    modelo = "templates/characters/Bolota.json";
  }

  void SetUp() override {
    namespace fs = std::filesystem;
    for (const char* d : {"anim/clips", "anim/controllers", "templates", "settings"})
      fs::create_directories(root / d);
    fs::copy(fs::path(HOP_SOURCE_DIR) / "assets/settings/physics.json",
             root / "settings/physics.json");
    Escreve("anim/clips/t_laco.json", {{"name", "Laco"}, {"length", 1}, {"loop", true}});
    Escreve("anim/clips/t_um.json", {{"name", "Um"}, {"length", 1}, {"loop", false}});
    Escreve("anim/clips/t_curto.json", {{"name", "Curto"}, {"length", 0.2}, {"loop", false}});
    Escreve("anim/controllers/Teste.json", Controlador(true));
    Escreve("anim/controllers/SemPulo.json", Controlador(false));
    Escreve("templates/Boneco.json", Boneco());
    Escreve("templates/Respingo.json", {{"name", "Respingo"}});
    SoloFixture::SetUp();
    Input::SetScreenSize(800, 600);
    Random::Seed(7);
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    SoloFixture::TearDown();
  }

  void Escreve(const std::string& path, const json& j) const { Write(path, j.dump(1)); }

  // Loads map `mapa` with the controller, the character standing at `onde` and `extra`, lets
  // `antes` set the controller's fields before it starts, and runs until the character stands
  // ready facing right (the controller's facing target is set to 90 before it starts).
  Controle& Cena(const std::vector<json>& extra, vec3 onde = vec3(0), int mapa = 3,
                 const std::function<void(Controle&)>& antes = {}) {
    json objetos = json::array();
    objetos.push_back({{"name", "Controle"},
                       {"components",
                        {{{"type", "Controle"},
                          {"modelos", json::array({modelo, modelo})},
                          {"layerChao", 1 << kChao}},
                         {{"type", "InfoSave"}}}}});
    objetos.push_back({{"template", modelo}, {"position", {onde.x, onde.y, onde.z}}});
    objetos.push_back(
        {{"name", "Pools"},
         {"components", {{{"type", "PoolingCentral"}, {"EfeitoSplashWater", "Pools/Splash"}}}},
         {"children",
          {{{"name", "Splash"},
            {"components",
             {{{"type", "PoolObjs"}, {"quem", "templates/Respingo.json"}, {"quantos", 2}}}}}}}});
    for (const json& o : extra) objetos.push_back(o);
    Escreve("scenes/m" + std::to_string(mapa) + ".json", {{"objects", objetos}});
    EXPECT_TRUE(engine->LoadSceneNow(mapa)) << engine->lastError();
    ctl = engine->FindObjectOfType<Controle>();
    EXPECT_NE(ctl, nullptr);
    ctl->anguloOlhar = 90;
    if (antes) antes(*ctl);
    Passo(25);
    EXPECT_EQ(ctl->estado, Controle::Estado::pronto);
    EXPECT_TRUE(ctl->alinhado);
    EXPECT_TRUE(ctl->grounded);
    return *ctl;
  }

  // ---- time and taps ----

  void Passo(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) {
      Input::BeginFrame(dt);
      engine->Frame(dt);
    }
  }
  // One frame with a tap (down and up) at screen column x.
  void Toque(float x, float dt = kDt) {
    Input::BeginFrame(dt);
    Input::InjectPointerDown(x, 300);
    Input::InjectPointerUp(x, 300);
    engine->Frame(dt);
  }
  // Runs frames until `pronto` holds, at most `limite`; the frames run.
  template <class Pred>
  int Ate(Pred pronto, int limite = 200) {
    int n = 0;
    while (!pronto() && n < limite) Passo(), ++n;
    return n;
  }

  // ---- the character ----

  [[nodiscard]] Rigidbody& Corpo() const { return *ctl->corpo; }
  [[nodiscard]] Rigidbody& Pelvis() const { return *ctl->pelvis; }
  [[nodiscard]] Animator& Anim() const { return *ctl->animator; }
  [[nodiscard]] PlayerRagdoll1& Ragdoll() const { return *ctl->playerRagdoll; }
  [[nodiscard]] Pegador& Mao() const { return *ctl->pegadorDireito; }
  [[nodiscard]] GameObject& Objeto(const char* path) const {
    GameObject* o = engine->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Places a scene object's transform (static colliders follow at the next step).
  void Coloca(const char* path, vec3 onde) const { Objeto(path).transform().SetPosition(onde); }

 private:
  static json Controlador(bool comPulo) {
    auto hook = [](const char* campo) {
      return json::array({{{"type", "SetarIdle"}, {"fields", {{campo, true}}}}});
    };
    auto estado = [&](const char* nome, const char* clip, const char* campo) {
      return json{{"name", nome},
                  {"clip", std::string("anim/clips/") + clip + ".json"},
                  {"hooks", hook(campo)},
                  {"transitions", json::array()}};
    };
    // One condition each: [parameter, mode] or [parameter, mode, threshold].
    auto vai = [](const char* para, json condicao) {
      return json{{"to", para}, {"conditions", json::array({condicao})}, {"duration", 0}};
    };
    auto saida = [](const char* para, float quando) {
      return json{{"to", para}, {"exitTime", quando}, {"duration", 0}};
    };
    json p = json::array({{{"name", "Idle"}, {"type", "bool"}},
                          {{"name", "Random"}, {"type", "int"}},
                          {{"name", "Velocidade"}, {"type", "float"}},
                          {{"name", "VelocidadeQueda"}, {"type", "float"}}});
    for (const char* t :
         {"JumpRight", "Ground", "Reset", "SubirDegrau", "Pendurado", "Climb", "Festa", "Morre"})
      p.push_back({{"name", t}, {"type", "trigger"}});

    json idle = estado("Idle", "t_laco", "setaIdleEntrar");
    idle["transitions"].push_back(vai("Run", json::array({"Velocidade", "Greater", 0.1})));
    json run = estado("Run", "t_laco", "sairIdleEntrar");
    run["transitions"].push_back(vai("Idle", json::array({"Velocidade", "Less", 0.1})));
    json jump = estado("Jump", "t_um", "sairIdleEntrar");
    jump["transitions"].push_back(saida("Fall", 0.95f));
    json fall = estado("Fall", "t_laco", "sairIdleEntrar");
    fall["transitions"].push_back(vai("Land", json::array({"Ground", "If"})));
    json land = estado("Land", "t_curto", "sairIdleEntrar");
    land["transitions"].push_back(saida("Idle", 1));
    json degrau = estado("Degrau", "t_um", "sairIdleEntrar");
    degrau["transitions"].push_back(saida("Idle", 1));
    json estados = {idle,
                    run,
                    fall,
                    land,
                    degrau,
                    estado("Pendurado", "t_laco", "sairIdleEntrar"),
                    estado("Morre", "t_laco", "sairIdleEntrar"),
                    estado("Festa", "t_laco", "sairIdleEntrar")};
    json qualquer = {vai("Idle", json::array({"Reset", "If"})),
                     vai("Morre", json::array({"Morre", "If"})),
                     vai("Festa", json::array({"Festa", "If"})),
                     vai("Pendurado", json::array({"Pendurado", "If"})),
                     vai("Degrau", json::array({"SubirDegrau", "If"}))};
    if (comPulo) {
      estados.push_back(jump);
      qualquer.push_back(vai("Jump", json::array({"JumpRight", "If"})));
    }
    return {{"name", comPulo ? "Teste" : "SemPulo"},
            {"parameters", p},
            {"defaultState", "Idle"},
            {"states", estados},
            {"anyState", qualquer}};
  }

  static json Boneco() {
    json corpo = {{"name", "Character"},
                  {"layer", 9},
                  {"components",
                   {{{"type", "Animator"}, {"controller", "anim/controllers/Teste.json"}},
                    {{"type", "Rigidbody"},
                     {"mass", 70},
                     {"constraints", {"FreezeRotation"}},
                     {"canSleep", false}},
                    {{"type", "CapsuleCollider"},
                     {"radius", 0.25},
                     {"height", 1.7},
                     {"center", {0, 0.85, 0}},
                     {"friction", 0}},
                    {{"type", "CharacterAnim"}}}},
                  {"children",
                   {{{"name", "TesteFrente"}, {"position", {0, 1, 0.8}}},
                    {{"name", "LookAtHelper"}, {"position", {0, 1, 0}}}}}};
    json pelvis = {{"name", "Pelvis"},
                   {"layer", 8},
                   {"position", {0, 0.09, 0}},
                   {"components",
                    {{{"type", "Rigidbody"}, {"mass", 10}, {"canSleep", false}},
                     {{"type", "BoxCollider"}, {"size", {0.28, 0.16, 0.2}}, {"friction", 0}},
                     {{"type", "ParteCorpo"}}}}};
    json mao = {{"name", "MaoD"},
                {"layer", 8},
                {"position", {0, 1.2, 0.6}},  // out of the pelvis's way
                {"components",
                 {{{"type", "Rigidbody"}, {"mass", 1}, {"useGravity", false}, {"canSleep", false}},
                  {{"type", "SphereCollider"}, {"radius", 0.05}}}},
                {"children",
                 {{{"name", "Pegador"},
                   {"layer", 8},
                   {"components",
                    {{{"type", "SphereCollider"}, {"radius", 0.1}, {"isTrigger", true}},
                     {{"type", "Pegador"}, {"minhaParte", "Puppet/MaoD"}}}}}}}};
    json puppet = {{"name", "Puppet"},
                   {"components", json::array({{{"type", "Puppet"}}})},
                   {"children", {pelvis, mao}}};
    json comportamentos = {
        {"name", "Behaviours"},
        {"children",
         {{{"name", "Balance"}, {"components", json::array({{{"type", "BehaviourPuppet"}}})}},
          {{"name", "Fall"}, {"components", json::array({{{"type", "BehaviourFall"}}})}}}}};
    json ragdoll = {{"type", "PlayerRagdoll1"},
                    {"iniciarCaindo", false},
                    {"puppet", "Puppet"},
                    {"pelvis", "Puppet/Pelvis"},
                    {"maoDireita", "Puppet/MaoD"},
                    {"posicaoTesteFrente", "Character/TesteFrente"},
                    {"lookAtHelper", "Character/LookAtHelper"}};
    return {{"name", "Boneco"},
            {"tag", "Player"},
            {"components", json::array({ragdoll})},
            {"children", {corpo, puppet, comportamentos}}};
  }
};

}  // namespace hop::test
