// Renders the puppet in a real GL window (hidden; SDL_VIDEODRIVER=offscreen needs no X server)
// and writes one picture per situation:
//
//   hop_puppet_shots --out shots [--only idle,run,...]
//
// idle: a character standing; run: a crowd runner at full speed; jump: the runner at the top
// of a jump; down: a character knocked over by a box, lying unpinned; getup: the same getting
// up; row: the six characters side by side. Prints each picture's path.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/BehaviourPuppet.h"
#include "platform/puppet/CharacterMotor.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetCore.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace {

using hop::vec3;
using Json = nlohmann::json;

// Each shot is data plus callbacks: a scene as JSON, an optional function that steers it before
// every frame, and an optional test for the moment to shoot. Shots() builds the list, and main
// plays the shots one after another in a single engine and window, at a fixed step of 1/50 s,
// until the test holds or the time runs out. The callbacks find their objects by name in the
// running scene, so the names they use must match those in the templates. Each scene is torn down
// before the next one loads.
const char* const kSix[] = {"Bolota", "Pipoca", "Faisca", "Trovao", "Cometa", "Tornado"};

// Turns a camera position and a target into the pitch and yaw the scene format takes, with yaw 0
// looking along +z and positive pitch looking down. From (0, 1.2, 4) to (0, 1, 0) the direction is
// about (0, -0.05, -1), which gives yaw 180 and pitch 2.9. The two points must differ, or the
// normalized direction is not a number.
Json Stage(vec3 camera, vec3 lookAt, float fov) {
  const vec3 d = glm::normalize(lookAt - camera);
  const float yaw = glm::degrees(std::atan2(d.x, d.z));
  const float pitch = glm::degrees(-std::asin(d.y));
  Json objects = Json::array();
  objects.push_back({{"name", "Main Camera"},
                     {"tag", "MainCamera"},
                     {"position", {camera.x, camera.y, camera.z}},
                     {"rotation", {pitch, yaw, 0}},
                     {"components",
                      {{{"type", "Camera"},
                        {"fieldOfView", fov},
                        {"nearClipPlane", 0.1},
                        {"farClipPlane", 200},
                        {"backgroundColor", {0.56, 0.79, 0.98, 1}}}}}});
  objects.push_back({{"name", "Sun"},
                     {"position", {0, 10, 0}},
                     {"rotation", {45, 150, 0}},
                     {"components",
                      {{{"type", "Light"},
                        {"color", {1.0, 0.96, 0.88}},
                        {"intensity", 1.2},
                        {"shadows", true},
                        {"shadowStrength", 0.7},
                        {"shadowDistance", 25},
                        {"ambientSky", {0.5, 0.55, 0.68}},
                        {"ambientGround", {0.34, 0.31, 0.27}},
                        {"fogColor", {0.56, 0.79, 0.98, 1}},
                        {"fogStart", 40},
                        {"fogEnd", 160}}}}});
  // The slab is 1 thick and centred at -0.5, so its top lies at y = 0, the height at which the
  // shots place their characters.
  objects.push_back({{"name", "Chao"},
                     {"layer", 10},
                     {"position", {0, -0.5, 0}},
                     {"components",
                      {{{"type", "BoxCollider"}, {"size", {200, 1, 200}}},
                       {{"type", "MeshRenderer"},
                        {"mesh", "box"},
                        {"size", {200, 1, 200}},
                        {"material",
                         {{"look", "lit"},
                          {"color", {0.55, 0.78, 0.45, 1}},
                          {"texture", "checker"},
                          {"textureScale", {0.5, 0.5}}}}}}}});
  return objects;
}

Json Character(const std::string& name, vec3 at, float yaw) {
  return {{"template", "templates/characters/" + name + ".json"},
          {"position", {at.x, at.y, at.z}},
          {"rotation", {0, yaw, 0}}};
}

// A null drive leaves the scene to run by itself, and a null ready means the picture is taken
// after the full seconds.
struct Shot {
  std::string name;
  Json objects;
  std::function<void(hop::Engine&, float t)> drive;  // each frame, t in seconds
  float seconds = 2.0f;
  std::function<bool(hop::Engine&)> ready;  // shoot at the first frame this holds, or at the end
  glm::ivec2 size{720, 960};
};

// Gives null both when no object has that name and when the object has no puppet at or below it.
hop::Puppet* PuppetOf(hop::Engine& e, const std::string& root) {
  hop::GameObject* o = e.Find(root);
  return o ? o->GetComponentInChildren<hop::Puppet>() : nullptr;
}

// The offset is in world axes, so the camera keeps its side of the target however the character
// turns. It must not be zero, because the camera then looks at the point it stands on.
void Follow(hop::Engine& e, vec3 target, vec3 offset) {
  if (hop::Camera* c = hop::Camera::main()) {
    c->transform().SetPosition(target + offset);
    c->transform().LookAt(target);
  }
  (void)e;
}

// Aims in a straight line from one point to the other, which must differ. The collider and the
// mesh share the 0.4 size, so the box hits where it is drawn.
void ThrowBox(hop::Engine& e, vec3 from, vec3 at, float speed) {
  hop::GameObject& box = e.CreateObject("Caixa");
  box.transform().SetPosition(from);
  auto& rb = box.AddComponent<hop::Rigidbody>();
  rb.mass = 50.0f;
  box.AddComponent<hop::BoxCollider>().size = vec3(0.4f);
  auto& look = box.AddComponent<hop::MeshRenderer>();
  look.size = vec3(0.4f);
  hop::Material wood;
  wood.look = hop::Look::outline;
  wood.color = {0.72f, 0.5f, 0.3f, 1.0f};
  look.SetMaterial(wood);
  rb.SetVelocity(speed * glm::normalize(at - from));
}

std::vector<Shot> Shots() {
  std::vector<Shot> shots;
  {
    Json o = Stage({0.9f, 1.3f, 3.2f}, {0, 0.95f, 0}, 38);
    o.push_back(Character("Bolota", {0, 0, 0}, 0));
    shots.push_back({"idle", o, nullptr, 2.5f, nullptr});
  }
  {
    Json o = Stage({0, 1.2f, 4}, {0, 1, 0}, 40);
    // Yaw 90 turns the character from +z to +x, the direction it is driven in. At the template's
    // moveSpeed of 4.5, four seconds cover at most about 18, so it starts well to the left.
    o.push_back(Character("Corredor", {-20, 0, 0}, 90));
    shots.push_back({"run", o,
                     [](hop::Engine& e, float) {
                       auto* m = e.Find("Corredor")->GetComponentInChildren<hop::CharacterMotor>();
                       m->input.move = {1, 0, 0};
                       // Set again each frame relative to the current position, so the point to
                       // look at stays 100 ahead and is never reached.
                       m->input.lookPos = m->transform().position() + vec3(100, 0, 0);
                       Follow(e, m->transform().position() + vec3(0, 0.9f, 0), {1.2f, 0.5f, 3.6f});
                     },
                     4.0f, nullptr});
  }
  {
    Json o = Stage({0, 1.2f, 4}, {0, 1, 0}, 44);
    o.push_back(Character("Corredor", {-12, 0, 0}, 90));
    auto jumped = std::make_shared<bool>(false);
    shots.push_back(
        {"jump", o,
         [jumped](hop::Engine& e, float t) {
           auto* m = e.Find("Corredor")->GetComponentInChildren<hop::CharacterMotor>();
           m->input.move = {1, 0, 0};
           m->input.lookPos = m->transform().position() + vec3(100, 0, 0);
           // The request is held from two seconds on until the motor counts a jump, then drops, so
           // the runner jumps once.
           m->input.jump = t > 2.0f && m->jumps() == 0;
           hop::Puppet* p = PuppetOf(e, "Corredor");
           // Follows the pelvis itself, height included, so the body stays in the middle of the
           // picture while in the air. The negative height offset makes the camera look slightly
           // up at it.
           Follow(e, p->muscleBody(hop::Muscle::pelvis)->worldCenterOfMass(), {1.2f, -0.4f, 5.5f});
         },
         5.0f,
         [](hop::Engine& e) {
           auto* m = e.Find("Corredor")->GetComponentInChildren<hop::CharacterMotor>();
           auto* rb = m->gameObject().GetComponent<hop::Rigidbody>();
           // Vertical speed is also near zero while running on the ground, so the jump count has
           // to be tested as well. Below 0.3 upwards, the runner is close to the top of its arc.
           return m->jumps() > 0 && rb->velocity().y < 0.3f;
         }});
  }
  // Both shots play the same scene and the same throw; just the test for the moment to shoot
  // differs.
  for (const char* phase : {"down", "getup"}) {
    Json o = Stage({2.6f, 1.4f, 2.6f}, {0, 0.5f, 0}, 42);
    o.push_back(Character("Trovao", {0, 0, 0}, 0));
    const std::string name = phase;
    shots.push_back({name, o,
                     [](hop::Engine& e, float t) {
                       static bool thrown = false;
                       // The flag is static and shared by both shots, so it is cleared on the
                       // first frame of each, where t is 0. The next frame is already at 0.02.
                       // Without this the second shot would throw no box.
                       if (t < 0.02f) thrown = false;
                       hop::Puppet* p = PuppetOf(e, "Trovao");
                       if (!thrown && t > 1.0f) {
                         thrown = true;
                         const vec3 chest = p->muscleBody(hop::Muscle::chest)->worldCenterOfMass();
                         // The box starts 1.3 in front of the chest and slightly above it, so at
                         // speed 8 it flies almost straight back along -z. The chest is read at
                         // the moment of the throw, so idle sway does not spoil the aim.
                         ThrowBox(e, chest + vec3(0, 0.1f, 1.3f), chest, 8.0f);
                       }
                       const vec3 pelvis = p->muscleBody(hop::Muscle::pelvis)->worldCenterOfMass();
                       // Drops the pelvis height and uses a fixed 0.5 instead, so the camera
                       // follows sideways movement but does not sink with the falling body.
                       Follow(e, pelvis * vec3(1, 0, 1) + vec3(0, 0.5f, 0), {2.4f, 1.2f, 2.4f});
                     },
                     8.0f,
                     [name](hop::Engine& e) {
                       hop::Puppet* p = PuppetOf(e, "Trovao");
                       if (!p || !p->core()) return false;
                       const hop::PuppetCore& c = *p->core();
                       // Losing balance comes before reaching the ground, so the pelvis must also
                       // have slowed below 0.3 for the body to count as lying.
                       if (name == "down")
                         return c.balancePhase() == hop::BalancePhase::unpinned &&
                                glm::length(p->muscleBody(hop::Muscle::pelvis)->velocity()) < 0.3f;
                       auto* a = p->animator();
                       // Waits until the current animation state is past its halfway point, so the
                       // picture shows the body partly risen.
                       return c.balancePhase() == hop::BalancePhase::gettingUp && a &&
                              a->GetCurrentAnimatorStateInfo(0).normalizedTime > 0.5f;
                     }});
  }
  {
    Json o = Stage({0, 1.3f, 6.0f}, {0, 0.85f, 0}, 40);
    // Spaces the characters 1.2 apart from x = -3 to x = 3, which centres the row on the camera's
    // axis.
    for (int i = 0; i < 6; ++i)
      o.push_back(Character(kSix[i], {-3.0f + 1.2f * static_cast<float>(i), 0, 0}, 0));
    shots.push_back({"row", o, nullptr, 2.0f, nullptr, {1280, 720}});
  }
  // The desktop icon at the usual sizes: Bolota's head and shoulders, each size rendered
  // itself rather than scaled down, so small icons stay sharp.
  for (int px : {16, 24, 32, 48, 64, 128, 256, 512}) {
    Json o = Stage({0.3f, 1.58f, 1.2f}, {0, 1.47f, 0}, 30);
    o.push_back(Character("Bolota", {0, 0, 0}, 10));
    // The size is part of the name, so --only has to list each icon by itself, for example
    // icon-16,icon-32.
    shots.push_back({"icon-" + std::to_string(px), o, nullptr, 1.5f, nullptr, {px, px}});
  }
  return shots;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "shots";
  std::string only;
  CLI::App cli{"Renders the puppet's pictures"};
  cli.add_option("--out", out, "folder for the pictures");
  cli.add_option("--only", only, "comma-separated shot names");
  CLI11_PARSE(cli, argc, argv);

  auto window = hop::Window::Create({.size = {720, 960}, .vsync = false, .hidden = true});
  if (!window) return 1;
  int status = 0;
  {
    hop::Engine engine({.headless = false});
    hop::RenderSystem* render = engine.System<hop::RenderSystem>();
    if (render == nullptr || !render->AttachWindow(*window, {.samples = 4})) return 1;
    std::filesystem::create_directories(out);
    constexpr float kFrame = 1.0f / 50.0f;
    for (Shot& shot : Shots()) {
      // Commas around both the list and the name make only whole names match: "idle,row" becomes
      // ",idle,row,", which contains ",row," but not ",run,". Spaces in the list would prevent a
      // match.
      if (!only.empty() && ("," + only + ",").find("," + shot.name + ",") == std::string::npos)
        continue;
      window->SetSize(shot.size);
      const Json scene = {{"objects", shot.objects}};
      // A scene that fails to load sets the exit code to 1, and the remaining shots are still
      // taken.
      if (!engine.LoadSceneJson(scene.dump(), shot.name)) {
        std::cerr << shot.name << ": " << engine.lastError() << "\n";
        status = 1;
        continue;
      }
      const int frames = static_cast<int>(shot.seconds / kFrame);
      for (int i = 0; i < frames; ++i) {
        // Runs before the frame is stepped, so the input and camera set here apply to that same
        // frame.
        if (shot.drive) shot.drive(engine, static_cast<float>(i) * kFrame);
        engine.Frame(kFrame);
        // Leaving before Present keeps the chosen frame available for the screenshot. The last
        // frame leaves the same way, so a test that never holds still gives a picture.
        if (i + 1 == frames || (shot.ready && shot.ready(engine))) break;
        render->Present();  // the picture is taken of a frame not yet presented
      }
      const auto path = std::filesystem::path(out) / ("puppet-" + shot.name + ".png");
      if (!render->CaptureScreenshot(path)) status = 1;
      render->Present();
      std::cout << std::filesystem::absolute(path).lexically_normal().string() << "\n";
      // Only objects without a parent are destroyed directly, and one more frame runs before the
      // next scene is loaded.
      for (hop::GameObject* o : engine.Objects())
        if (!o->transform().parent()) engine.Destroy(*o);
      engine.Frame(kFrame);
    }
    render->DetachWindow();
  }
  return status;
}
