// Writes the character templates (assets/templates/characters/*.json) from the ragdoll layout,
// so that every template's muscles, shapes and masses agree with the puppet's:
//
//   hop_character_templates [--out assets/templates/characters] [--solo] [--competitor] [--crowd]
//
// Each character is the same ragdoll dressed differently: colours, build (its size and how
// stout its parts are drawn), a face and a hat. The flags add the game's own components (the
// solo run's body, parts and grabbers; the competitor's and the crowd runner's controllers)
// with the puppet's events bound to them; without them the templates need only the platform.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/Pose.h"
#include "platform/puppet/RagdollLayout.h"

namespace {

using hop::Bone;
using hop::Muscle;
using Json = nlohmann::ordered_json;
using glm::vec3;
using glm::vec4;

constexpr int kRagdollLayer = 8;              // "Ragdoll"
constexpr int kCharacterLayer = 9;            // "Personagem"; the two never collide
constexpr float kSoloCarrierMass = 15000.0f;  // kg, see SoloCharacter
// The carrier's capsule is thinner than the body, so that what flies at the character meets
// the body parts first.
constexpr float kCarrierRadius = 0.05f;

// Numbers as written: four decimals, no float noise.
double R(float x) {
  return std::round(static_cast<double>(x) * 10000.0) / 10000.0;
}
Json V(vec3 v) {
  return Json::array({R(v.x), R(v.y), R(v.z)});
}
Json C(vec4 c) {
  return Json::array({R(c.r), R(c.g), R(c.b), R(c.a)});
}

// Indented objects, lists of plain values on one line.
void Print(const Json& j, std::string& out, int depth) {
  const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
  const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
  if (j.is_object()) {
    if (j.empty()) return void(out += "{}");
    out += "{\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      out += inner + Json(it.key()).dump() + ": ";
      Print(it.value(), out, depth + 1);
    }
    out += "\n" + pad + "}";
  } else if (j.is_array()) {
    const bool flat =
        std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_primitive(); });
    if (flat) {
      std::string line = j.dump();
      for (std::size_t at = line.find(','); at != std::string::npos; at = line.find(',', at + 2))
        line.insert(at + 1, " ");
      out += line;
      return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < j.size(); ++i) {
      out += inner;
      Print(j[i], out, depth + 1);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "]";
  } else {
    out += j.dump();
  }
}

struct Look {
  std::string name;
  vec4 skin, shirt, sleeves, pants, shoes, accent;
  float size = 1.0f;   // master scale of the whole body
  float girth = 1.0f;  // how stout the trunk is drawn
  float limbs = 1.0f;  // how thick arms and legs are drawn
  std::string hat;     // beanie, popcorn, spikes, cap, topHat, headband, helmet, ""
  std::string face;    // eyes, sleepy, glasses, shades
};

vec4 Rgb(int hex) {
  return {static_cast<float>((hex >> 16) & 255) / 255.0f,
          static_cast<float>((hex >> 8) & 255) / 255.0f, static_cast<float>(hex & 255) / 255.0f,
          1.0f};
}

Json Material(vec4 color) {
  return {{"look", "outline"}, {"color", C(color)}};
}

Json MeshObject(const std::string& name, vec3 position, vec3 euler, const std::string& mesh,
                vec3 size, vec4 color, vec3 scale = vec3(1.0f)) {
  Json o = {{"name", name}, {"position", V(position)}};
  if (euler != vec3(0.0f)) o["rotation"] = V(euler);
  if (scale != vec3(1.0f)) o["scale"] = V(scale);
  o["components"] = Json::array({{{"type", "MeshRenderer"},
                                  {"mesh", mesh},
                                  {"size", V(size)},
                                  {"material", Material(color)}}});
  return o;
}

const hop::MuscleDef& Def(Muscle m) {
  return hop::kRagdollLayout[static_cast<std::size_t>(hop::MuscleIndex(m))];
}

Json Collider(const hop::MuscleDef& d) {
  switch (d.shape) {
    case hop::MuscleShape::box:
      return {{"type", "BoxCollider"},
              {"size", V(2.0f * d.size)},
              {"center", V(d.center)},
              {"friction", 0.8}};
    case hop::MuscleShape::sphere:
      return {{"type", "SphereCollider"},
              {"radius", R(d.size.x)},
              {"center", V(d.center)},
              {"friction", 0.8}};
    case hop::MuscleShape::capsule:
      break;
  }
  return {{"type", "CapsuleCollider"},
          {"radius", R(d.size.x)},
          {"height", R(2.0f * (d.size.y + d.size.x))},
          {"center", V(d.center)},
          {"friction", 0.8}};
}

// The head is drawn rounder and larger than its collider: a little person's head.
constexpr float kHeadRadius = 0.145f;
vec3 HeadCentre() {
  return Def(Muscle::head).center + vec3(0.0f, 0.025f, 0.0f);
}

// What a part looks like: meshes in the muscle object's (its bone's) frame. Trunk parts are
// flattened front to back; round meshes overlap so that the body reads as one.
std::vector<Json> Dress(Muscle m, const Look& k) {
  const hop::MuscleDef& d = Def(m);
  const vec3 c = d.center;
  const float g = k.girth, l = k.limbs;
  const vec3 flat(1.0f, 1.0f, 0.72f);
  switch (m) {
    case Muscle::pelvis:
      return {MeshObject("Mesh", c + vec3(0, 0.005f, 0), {0, 0, 90}, "capsule",
                         {0.2f, 0.31f * g, 0.2f}, k.pants, {1.0f, 1.0f, 0.85f})};
    case Muscle::spine:
      return {MeshObject("Mesh", c, {}, "capsule", {0.27f * g, 0.3f, 0.27f * g}, k.shirt, flat)};
    case Muscle::chest:
      return {MeshObject("Mesh", c + vec3(0, 0.01f, 0), {}, "capsule", {0.32f * g, 0.4f, 0.32f * g},
                         k.shirt, flat)};
    case Muscle::head:
      return {MeshObject("Mesh", HeadCentre(), {}, "sphere", vec3(2.0f * kHeadRadius), k.skin,
                         {1.0f, 1.02f, 0.96f})};
    case Muscle::upperArmL:
    case Muscle::upperArmR:
      return {MeshObject("Mesh", c + vec3(0, 0.01f, 0), {}, "capsule",
                         {0.11f * l, 0.32f, 0.11f * l}, k.sleeves)};
    case Muscle::lowerArmL:
    case Muscle::lowerArmR:
      return {MeshObject("Mesh", c + vec3(0, 0.03f, 0), {}, "capsule",
                         {0.095f * l, 0.28f, 0.095f * l}, k.skin),
              MeshObject("Hand", {0, -0.3f, 0.005f}, {}, "sphere", vec3(0.115f * l), k.skin)};
    case Muscle::thighL:
    case Muscle::thighR:
      return {MeshObject("Mesh", c, {}, "capsule", {0.17f * l, 0.47f, 0.17f * l}, k.pants)};
    case Muscle::shinL:
    case Muscle::shinR:
      return {MeshObject("Mesh", c, {}, "capsule", {0.13f * l, 0.45f, 0.13f * l}, k.pants)};
    case Muscle::footL:
    case Muscle::footR:
      return {MeshObject("Mesh", c + vec3(0, 0.005f, 0.015f), {90, 0, 0}, "capsule",
                         {0.12f, 0.25f, 0.12f}, k.shoes, {1.0f, 1.0f, 0.68f})};
  }
  return {};
}

// The face and the hat, on the head (the head bone sits at the top of the neck; its front
// faces +z).
std::vector<Json> Head(const Look& k) {
  const vec3 h = HeadCentre();
  const float r = kHeadRadius;
  const vec4 white(0.97f, 0.97f, 0.95f, 1), dark(0.08f, 0.07f, 0.1f, 1);
  std::vector<Json> out;
  const bool covered = k.face == "shades" || k.face == "glasses";
  for (float side : {1.0f, -1.0f}) {
    const vec3 eye = h + vec3(0.052f * side, 0.025f, 0.86f * r);
    if (k.face == "shades") {
      out.push_back(MeshObject(side > 0 ? "LensL" : "LensR", eye + vec3(0, 0, 0.03f), {}, "box",
                               {0.075f, 0.04f, 0.02f}, dark));
      continue;
    }
    const float size = k.face == "sleepy" ? 0.055f : 0.068f;
    out.push_back(MeshObject(side > 0 ? "EyeL" : "EyeR", eye, {}, "sphere", vec3(size), white,
                             {1.0f, 1.15f, 0.7f}));
    out.push_back(MeshObject(side > 0 ? "PupilL" : "PupilR", eye + vec3(0, -0.004f, 0.024f), {},
                             "sphere", vec3(0.032f), dark, {1.0f, 1.15f, 0.6f}));
    if (k.face == "glasses")
      out.push_back(MeshObject(side > 0 ? "RimL" : "RimR", eye + vec3(0, 0, 0.032f), {90, 0, 0},
                               "cylinder", {0.085f, 0.008f, 0.085f}, k.accent));
  }
  if (k.face == "sleepy")
    out.push_back(MeshObject("Lids", h + vec3(0, 0.05f, 0.82f * r), {-10, 0, 0}, "box",
                             {0.16f, 0.025f, 0.05f}, k.skin * vec4(0.85f, 0.78f, 0.78f, 1)));
  if (covered)
    out.push_back(MeshObject("Bridge", h + vec3(0, 0.03f, 0.97f * r), {}, "box",
                             {0.04f, 0.012f, 0.012f}, k.face == "shades" ? dark : k.accent));
  out.push_back(MeshObject("Mouth", h + vec3(0, -0.062f, 0.86f * r), {-20, 0, 0}, "sphere",
                           vec3(0.06f), vec4(0.5f, 0.14f, 0.16f, 1), {1.0f, 0.35f, 0.45f}));
  out.push_back(MeshObject("Nose", h + vec3(0, -0.012f, 0.98f * r), {}, "sphere", vec3(0.036f),
                           k.skin * vec4(0.95f, 0.82f, 0.8f, 1)));

  const vec3 top = h + vec3(0, r, 0);
  if (k.hat == "beanie") {
    out.push_back(MeshObject("Beanie", h + vec3(0, 0.07f, -0.01f), {-12, 0, 0}, "sphere",
                             vec3(2.0f * r + 0.02f), k.accent, {1.0f, 0.72f, 1.0f}));
    out.push_back(
        MeshObject("Pom", top + vec3(0, 0.04f, -0.02f), {}, "sphere", vec3(0.085f), white));
  } else if (k.hat == "popcorn") {
    const vec3 puffs[] = {{0, 0.0f, 0},
                          {0.07f, -0.025f, 0.03f},
                          {-0.07f, -0.025f, 0.03f},
                          {0.04f, -0.02f, -0.07f},
                          {-0.05f, -0.015f, -0.06f},
                          {0, 0.035f, -0.03f},
                          {0.0f, -0.03f, 0.08f}};
    int i = 0;
    for (vec3 p : puffs) {
      out.push_back(MeshObject("Puff" + std::to_string(i), top + p, {}, "sphere", vec3(0.1f),
                               i % 2 ? k.accent : white));
      ++i;
    }
  } else if (k.hat == "spikes") {
    const float angles[] = {-40, -14, 14, 40};
    int i = 0;
    for (float a : angles) {
      const float x = std::sin(glm::radians(a));
      out.push_back(MeshObject("Spike" + std::to_string(i), top + vec3(0.09f * x, -0.02f, -0.02f),
                               {-25, 0, -a}, "wedge", {0.07f, 0.16f, 0.13f}, k.accent));
      ++i;
    }
  } else if (k.hat == "cap") {
    out.push_back(MeshObject("Cap", h + vec3(0, 0.05f, 0), {}, "sphere", vec3(2.0f * r + 0.016f),
                             k.accent, {1.0f, 0.72f, 1.0f}));
    out.push_back(MeshObject("Visor", h + vec3(0, 0.06f, r + 0.03f), {-10, 0, 0}, "box",
                             {0.22f, 0.018f, 0.13f}, k.accent * vec4(0.8f, 0.8f, 0.8f, 1)));
  } else if (k.hat == "topHat") {
    out.push_back(
        MeshObject("Brim", top + vec3(0, -0.02f, 0), {}, "cylinder", {0.34f, 0.018f, 0.34f}, dark));
    out.push_back(
        MeshObject("Crown", top + vec3(0, 0.09f, 0), {}, "cylinder", {0.21f, 0.2f, 0.21f}, dark));
    out.push_back(MeshObject("Band", top + vec3(0, 0.02f, 0), {}, "cylinder",
                             {0.215f, 0.04f, 0.215f}, k.accent));
  } else if (k.hat == "headband") {
    out.push_back(MeshObject("Band", h + vec3(0, 0.07f, 0), {-8, 0, 0}, "cylinder",
                             {2.0f * r + 0.015f, 0.04f, 2.0f * r + 0.015f}, k.accent));
    out.push_back(MeshObject("Knot", h + vec3(0, 0.06f, -r - 0.01f), {0, 0, 30}, "box",
                             {0.035f, 0.1f, 0.02f}, k.accent));
  } else if (k.hat == "helmet") {
    out.push_back(MeshObject("Helmet", h + vec3(0, 0.04f, -0.005f), {}, "sphere",
                             vec3(2.0f * r + 0.03f), k.accent, {1.0f, 0.85f, 1.0f}));
    out.push_back(MeshObject("Stripe", top + vec3(0, -0.005f, -0.005f), {}, "box",
                             {0.035f, 0.05f, 2.0f * r + 0.02f}, white));
  }
  return out;
}

// Which of the game's own components go in (each needs its part of the game to load).
struct Options {
  bool solo = false;        // the solo run's body, parts and grabbers
  bool competitor = false;  // the competitor's controller
  bool crowd = false;       // the crowd runner's controller
};

// An event binding to a method of a component on the template's root, which the root's own
// name reaches (a target of "." would be the event's own object).
Json Events(const std::string& root, const char* call) {
  return Json::array({{{"target", root}, {"call", call}}});
}

// The puppet with its muscles; `extra(m)` adds components to muscle m.
Json PuppetTree(const Look& k, const std::function<void(Muscle, Json&)>& extra) {
  const hop::JointPose rest = hop::Skeleton().Solve(hop::Pose());
  Json muscles = Json::array();
  for (std::size_t i = 0; i < hop::kMuscleCount; ++i) {
    const auto m = static_cast<Muscle>(i);
    const hop::MuscleDef& d = hop::kRagdollLayout[i];
    Json o = {{"name", std::string(d.name)},
              {"layer", kRagdollLayer},
              {"position", V(rest[static_cast<std::size_t>(hop::BoneIndex(d.bone))].position)}};
    Json comps = Json::array({{{"type", "PuppetMuscle"}, {"part", std::string(d.name)}},
                              {{"type", "Rigidbody"}, {"mass", R(d.mass)}, {"canSleep", false}},
                              Collider(d)});
    o["components"] = comps;
    Json children = Json::array();
    for (Json& j : Dress(m, k)) children.push_back(std::move(j));
    if (m == Muscle::head)
      for (Json& j : Head(k)) children.push_back(std::move(j));
    o["children"] = children;
    extra(m, o);
    muscles.push_back(std::move(o));
  }
  Json puppet = {
      {"name", "Puppet"},
      {"components",
       Json::array({{{"type", "Puppet"}}, {{"type", "PuppetScale"}, {"masterScale", R(k.size)}}})},
      {"children", muscles}};
  return puppet;
}

Json Behaviours(const std::string& root, bool withFall, bool game, const char* loseBalance,
                const char* regain, const char* getUp, const char* endFall) {
  Json balance = {{"type", "BehaviourPuppet"}};
  Json fall = {{"type", "BehaviourFall"}};
  if (game) {
    if (loseBalance) balance["onLoseBalance"] = Events(root, loseBalance);
    if (getUp) balance["onGetUp"] = Events(root, getUp);
    if (regain) balance["onRegainBalance"] = Events(root, regain);
    if (endFall) fall["onEndFall"] = Events(root, endFall);
  }
  Json children = Json::array({{{"name", "Balance"}, {"components", Json::array({balance})}}});
  if (withFall) children.push_back({{"name", "Fall"}, {"components", Json::array({fall})}});
  return {{"name", "Behaviours"}, {"children", children}};
}

// The solo run's character (and the competitor's, with `competitor`).
Json SoloCharacter(const Look& k, const Options& o, bool competitor) {
  Json root = {{"name", k.name}, {"tag", competitor ? "Untagged" : "Player"}};
  Json comps = Json::array();
  if (o.solo) {
    Json body = {{"type", "PlayerRagdoll1"},
                 {"iniciarCaindo", false},
                 {"puppet", "Puppet"},
                 {"pelvis", "Puppet/pelvis"},
                 {"cabeca", "Puppet/head"},
                 {"maoDireita", "Puppet/lowerArmR"},
                 {"maoEsquerda", "Puppet/lowerArmL"},
                 {"posicaoTesteFrente", "Character/TesteFrente"},
                 {"lookAtHelper", "Character/LookAtHelper"},
                 // The body's sounds, on its own source and two more so that they overlap.
                 {"som1", "Som1"},
                 {"som2", "Som2"},
                 {"somPular", Json::array({"jump_1", "jump_2"})},
                 {"somAterrissar", Json::array({"land_1", "land_2"})},
                 {"somBatida", Json::array({"impact_soft", "impact_hard"})},
                 {"somBorracha", Json::array({"boing"})},
                 {"somAgua", Json::array({"splash"})},
                 {"somMorte", Json::array({"fail"})}};
    if (competitor && o.competitor) comps.push_back({{"type", "CompetidorIA"}});
    comps.push_back({{"type", "AudioSource"}, {"playOnAwake", false}});
    comps.push_back(body);
  }
  if (!comps.empty()) root["components"] = comps;
  // The run's root motion carries the character to the edge ahead, through its body's
  // velocity (RootMotionBody). The character body is a
  // carrier on a layer of its own, not the person's weight: heavy
  // enough that the run controller's jump impulse (by default 10000, 15000 N*s in each step
  // of the "Jump" state's window 0.3 to 0.45, about seven steps) launches it at about 4.5 m/s
  // forward and 7 m/s up.
  Json character = {
      {"name", "Character"},
      {"layer", kCharacterLayer},
      {"components",
       Json::array({{{"type", "Animator"}, {"controller", "anim/controllers/Solo.json"}},
                    {{"type", "RootMotionBody"}},
                    {{"type", "Rigidbody"},
                     {"mass", kSoloCarrierMass},
                     {"constraints", Json::array({"FreezeRotation"})},
                     {"canSleep", false}},
                    {{"type", "CapsuleCollider"},
                     {"radius", kCarrierRadius},
                     {"height", 1.7},
                     {"center", V({0, 0.85f, 0})},
                     {"friction", 0.4}}})},
      {"children", Json::array({{{"name", "TesteFrente"}, {"position", V({0, 1, 0.8f})}},
                                {{"name", "LookAtHelper"}, {"position", V({0, 1, 0})}}})}};
  if (o.solo) {
    character["components"].push_back({{"type", "CharacterAnim"}});
    // The running clips' "SomPasso" events reach the footsteps on the animator's object.
    character["components"].push_back(
        {{"type", "AudioSource"}, {"volume", 0.55}, {"playOnAwake", false}});
    character["components"].push_back(
        {{"type", "SomPassos"},
         {"somPassos", Json::array({"step_1", "step_2", "step_3", "step_4"})}});
  }
  Json puppet = PuppetTree(k, [&](Muscle m, Json& muscle) {
    if (!o.solo) return;
    muscle["components"].push_back({{"type", "ParteCorpo"}});
    if (m == Muscle::lowerArmL || m == Muscle::lowerArmR) {
      muscle["children"].push_back(
          {{"name", "Pegador"},
           {"layer", kRagdollLayer},
           {"position", V({0, -0.3f, 0})},
           {"components",
            Json::array(
                {{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.09}},
                 // A new touch (or a click) lets go of what the hand holds.
                 {{"type", "Pegador"},
                  {"minhaParte", "Puppet/" + std::string(Def(m).name)},
                  {"autoSoltarToque", true}}})}});
    }
  });
  Json extras = Json::array();
  if (o.solo)
    for (const char* fonte : {"Som1", "Som2"})
      extras.push_back({{"name", fonte},
                        {"components", Json::array({{{"type", "AudioSource"}, {"playOnAwake", false}}})}});
  root["children"] =
      Json::array({character, puppet,
                   Behaviours(k.name, true, o.solo, "PlayerRagdoll1.EventoLoseBalance",
                              "PlayerRagdoll1.EventoRecuperaBalance",
                              "PlayerRagdoll1.EventoLevantar", "PlayerRagdoll1.EventoFimQueda")});
  for (Json& e : extras) root["children"].push_back(e);
  return root;
}

// A crowd runner: the character body carries the motor (and the game's runner), the puppet
// follows it; lost balance is the runner's loss.
Json CrowdRunner(const Look& k, const Options& o) {
  Json character = {
      {"name", "Character"},
      {"tag", "Player"},
      {"layer", kCharacterLayer},
      {"components",
       Json::array(
           {{{"type", "Animator"}, {"controller", "anim/controllers/Crowd.json"}},
            {{"type", "Rigidbody"},
             {"mass", 70},
             {"constraints", Json::array({"FreezeRotation"})},
             {"canSleep", false}},
            {{"type", "CapsuleCollider"},
             {"radius", kCarrierRadius},
             {"height", 1.7},
             {"center", V({0, 0.85f, 0})},
             {"friction", 0.4}},
            {{"type", "CharacterMotor"}, {"moveSpeed", 4.5}, {"jumpPower", 6}, {"airSpeed", 6}}})}};
  if (o.crowd) character["components"].push_back({{"type", "UserControlThirdPerson"}});
  Json puppet = PuppetTree(k, [](Muscle, Json&) {});
  return {{"name", k.name},
          {"children",
           Json::array({character, puppet,
                        Behaviours(k.name, false, o.crowd, "UserControlThirdPerson.LoseBalance",
                                   nullptr, nullptr, nullptr)})}};
}

bool Write(const std::filesystem::path& path, const Json& j) {
  std::string text;
  Print(j, text, 0);
  std::ofstream f(path);
  f << text << "\n";
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = std::string(HOP_SOURCE_DIR) + "/assets/templates/characters";
  Options options;
  CLI::App cli{"Writes the character templates"};
  cli.add_option("--out", out, "folder for the templates");
  cli.add_flag("--solo", options.solo, "add the solo run's components and event bindings");
  cli.add_flag("--competitor", options.competitor, "add the competitor's controller");
  cli.add_flag("--crowd", options.crowd, "add the crowd runner's controller and event binding");
  CLI11_PARSE(cli, argc, argv);
  std::filesystem::create_directories(out);

  const std::vector<Look> looks = {
      {"Bolota", Rgb(0xF2C29B), Rgb(0xF08A24), Rgb(0xF08A24), Rgb(0x6B4A2F), Rgb(0x3A2A20),
       Rgb(0xE0463C), 0.95f, 1.3f, 1.1f, "beanie", "eyes"},
      {"Pipoca", Rgb(0xFFD9B8), Rgb(0xFFF3C4), Rgb(0xE84D4D), Rgb(0xE84D4D), Rgb(0xFFFFFF),
       Rgb(0xFFE27A), 0.88f, 1.0f, 0.95f, "popcorn", "eyes"},
      {"Faisca", Rgb(0xE8B08A), Rgb(0xE63B2E), Rgb(0xE63B2E), Rgb(0x2B2B3A), Rgb(0xFFC21A),
       Rgb(0xFFC21A), 1.0f, 0.9f, 0.9f, "spikes", "sleepy"},
      {"Trovao", Rgb(0xB97E57), Rgb(0x24407A), Rgb(0xF5D547), Rgb(0x5A5F6B), Rgb(0x1C1C22),
       Rgb(0xF5D547), 1.1f, 1.15f, 1.15f, "cap", "eyes"},
      {"Cometa", Rgb(0xF7D1C1), Rgb(0x8A4FD8), Rgb(0x8A4FD8), Rgb(0xF27BB8), Rgb(0x3B2457),
       Rgb(0x5DE0E6), 1.0f, 1.0f, 1.0f, "topHat", "glasses"},
      {"Tornado", Rgb(0x9C6B4A), Rgb(0x1FB5A6), Rgb(0xFFFFFF), Rgb(0xF2F2F2), Rgb(0xE0463C),
       Rgb(0xE0463C), 1.05f, 0.95f, 1.0f, "headband", "shades"},
      // Template 0 of the solo run, reached only by cycling past the last character.
      {"Novato", Rgb(0xD9A07A), Rgb(0x7BC043), Rgb(0x7BC043), Rgb(0x3D5A80), Rgb(0x2B2B2B),
       Rgb(0xFFFFFF), 0.92f, 1.05f, 1.0f, "", "sleepy"},
  };
  bool ok = true;
  for (const Look& k : looks)
    ok = Write(std::filesystem::path(out) / (k.name + ".json"), SoloCharacter(k, options, false)) &&
         ok;
  Look rival = {"Competidor",  Rgb(0xE9B48F), Rgb(0x4C4C58), Rgb(0x4C4C58),
                Rgb(0x1E1E24), Rgb(0xD62828), Rgb(0xD62828), 1.0f,
                1.05f,         1.05f,         "helmet",      "eyes"};
  ok = Write(std::filesystem::path(out) / "Competidor.json", SoloCharacter(rival, options, true)) &&
       ok;
  Look runner = {"Corredor",
                 Rgb(0xF2C29B),
                 Rgb(0x2FD3E8),
                 Rgb(0x2FD3E8),
                 Rgb(0x2A6FDB),
                 Rgb(0xFFFFFF),
                 Rgb(0xFFFFFF),
                 1.0f,
                 1.0f,
                 1.0f,
                 "",
                 "eyes"};
  ok = Write(std::filesystem::path(out) / "Corredor.json", CrowdRunner(runner, options)) && ok;
  return ok ? 0 : 1;
}
