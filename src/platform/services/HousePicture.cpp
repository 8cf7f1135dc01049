/*
 * Draws the still pictures for house adverts from a map's scene or a single template, straight
 * from their JSON. Collect walks an object tree and adds its meshes, in world space, to a
 * SceneDraw. The scene version then looks through the map's own camera, while the template version
 * measures the meshes and places a camera to fit them. Both render offscreen, and return an empty
 * image when pixels are not drawn or there is nothing to show.
 */
#include "platform/services/HousePicture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderFields.h"

namespace hop::ads {
namespace {

using json = nlohmann::json;

// A missing key or wrong length gives the whole fallback, but a single bad element only its own
// part: [1, "x", 3] with fallback 0 reads as (1, 0, 3).
vec3 Vec(const json& node, const char* key, vec3 fallback) {
  const auto it = node.find(key);
  if (it == node.end() || !it->is_array() || it->size() != 3) return fallback;
  vec3 v;
  for (int i = 0; i < 3; ++i) v[i] = (*it)[i].is_number() ? (*it)[i].get<float>() : fallback[i];
  return v;
}

std::optional<MeshKind> Kind(const json& c) {
  const std::string name = c.value("mesh", std::string("box"));
  const auto& names = EnumTraits<MeshKind>::Names();
  // The index is cast to the enum, so Names() must list the kinds in the order of their values,
  // from 0.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<MeshKind>(i);
  return std::nullopt;
}

// Adds the meshes of one object tree, as its file places them, to the scene. An object made
// from a template is the template's tree placed where the object says.
void Collect(const json& node, const mat4& parent, SceneDraw& scene, int depth) {
  // The depth limit ends a template that names itself, directly or through others. An inactive
  // object takes its children with it.
  if (!node.is_object() || depth > 32 || !node.value("active", true)) return;
  if (const auto t = node.find("template"); t != node.end() && t->is_string()) {
    std::string why;
    const auto tree = Assets::LoadJson(t->get<std::string>(), &why);
    if (!tree || !tree->is_object()) return;
    json placed = *tree;
    // The object's placing replaces the template's key by key. A template with scale 2, placed
    // with only a position of (3, 0, 0), keeps its scale 2. Nothing else is read from the object.
    for (const char* key : {"position", "rotation", "scale", "active"})
      if (node.contains(key)) placed[key] = node[key];
    return Collect(placed, parent, scene, depth + 1);
  }
  // Applied right to left: scale, then rotation, then translation. A child at x = 1 under an
  // unrotated parent at x = 5 with scale 2 lands at x = 7.
  const mat4 local = glm::translate(mat4(1.0f), Vec(node, "position", vec3(0))) *
                     glm::mat4_cast(EulerDegrees(Vec(node, "rotation", vec3(0)))) *
                     glm::scale(mat4(1.0f), Vec(node, "scale", vec3(1)));
  const mat4 world = parent * local;
  if (const auto it = node.find("components"); it != node.end() && it->is_array())
    for (const json& c : *it) {
      if (!c.is_object() || c.value("type", "") != "MeshRenderer" || !c.value("enabled", true))
        continue;
      const auto kind = Kind(c);
      if (!kind) continue;
      Material material;
      if (const auto m = c.find("material"); m != c.end()) {
        std::string why;
        // The material is either a path or an inline object. One that cannot be read drops this
        // mesh only; with no material key the default Material is used.
        auto read = m->is_string() ? Material::Load(m->get<std::string>(), why)
                                   : Material::FromJson(*m, why);
        if (!read) continue;
        material = std::move(*read);
      }
      scene.meshes.push_back({Mesh::Primitive(*kind, Vec(c, "size", vec3(1))), world, material});
    }
  if (const auto it = node.find("children"); it != node.end() && it->is_array())
    for (const json& child : *it) Collect(child, world, scene, depth + 1);
}

}  // namespace

Image DrawScenePicture(Graphics& graphics, const std::string& scenePath, glm::ivec2 size) {
  if (!graphics.drawsPixels()) return {};
  std::string why;
  const auto doc = Assets::LoadJson(scenePath, &why);
  if (!doc || !doc->is_object() || !(*doc)["objects"].is_array()) {
    LogWarning("<ADS> no picture for the advert: {}", why.empty() ? scenePath : why);
    return {};
  }
  SceneDraw scene;
  // Points into doc, which must therefore outlive it. The first top-level object tagged MainCamera
  // wins; children are not searched.
  const json* camera = nullptr;
  for (const json& o : (*doc)["objects"]) {
    Collect(o, mat4(1.0f), scene, 0);
    if (!camera && o.is_object() && o.value("tag", "") == "MainCamera") camera = &o;
  }
  if (scene.meshes.empty() || !camera) return {};

  // The map as its camera sees it when the map starts.
  ViewSetup& v = scene.view;
  const quat turn = EulerDegrees(Vec(*camera, "rotation", vec3(0)));
  // A top-level object has no parent, so its position is already in world space.
  v.eye = Vec(*camera, "position", vec3(0));
  v.forward = turn * vec3(0, 0, 1);
  // The up vector is turned as well, so a camera rolled to one side keeps its roll.
  v.view = glm::lookAt(v.eye, v.eye + v.forward, turn * vec3(0, 1, 0));
  v.fieldOfView = 60;
  if (const auto cs = camera->find("components"); cs != camera->end() && cs->is_array())
    for (const json& c : *cs)
      if (c.is_object() && c.value("type", "") == "Camera") {
        v.fieldOfView = c.value("fieldOfView", 60.0f);
        if (const auto bg = c.find("backgroundColor"); bg != c.end() && bg->is_array() &&
                                                       bg->size() == 4)
          for (int i = 0; i < 4; ++i) v.clearColor[i] = (*bg)[i].get<float>();
      }
  v.aspect = float(size.x) / float(size.y);
  v.nearClip = 0.3f;
  v.farClip = 500;
  v.projection = glm::perspective(glm::radians(v.fieldOfView), v.aspect, v.nearClip, v.farClip);
  return graphics.RenderOffscreen(scene, size);
}

Image DrawTemplatePicture(Graphics& graphics, const std::string& templatePath, glm::ivec2 size,
                          glm::vec4 background) {
  if (!graphics.drawsPixels()) return {};
  std::string why;
  const auto doc = Assets::LoadJson(templatePath, &why);
  if (!doc) {
    LogWarning("<ADS> no picture for the advert: {}", why);
    return {};
  }
  SceneDraw scene;
  Collect(*doc, mat4(1.0f), scene, 0);
  // Must come before the measuring below, which would leave lo and hi at their starting values
  // with no mesh.
  if (scene.meshes.empty()) return {};

  // Starts inside out, so the first corner replaces both.
  vec3 lo(1e9f), hi(-1e9f);
  for (const MeshDraw& m : scene.meshes) {
    const MeshData& d = m.mesh->data();
    // The three bits of corner choose the max or min of x, y and z: 5 is binary 101, so max x, min
    // y, max z. All eight are transformed because rotation can make any of them the outermost.
    for (int corner = 0; corner < 8; ++corner) {
      const vec3 p((corner & 1) ? d.boundsMax.x : d.boundsMin.x,
                   (corner & 2) ? d.boundsMax.y : d.boundsMin.y,
                   (corner & 4) ? d.boundsMax.z : d.boundsMin.z);
      const vec3 w = vec3(m.model * vec4(p, 1));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  }
  // A round stage under the feet.
  const vec3 centre = (lo + hi) * 0.5f;
  const float height = hi.y - lo.y;
  Material stage;
  stage.look = Look::simple;
  // Moves the background 55% of the way to white: a channel of 0.2 becomes 0.64.
  stage.color = glm::mix(background, vec4(1), 0.55f);
  stage.castShadows = false;
  // Added after the measuring, so the stage does not affect the framing. The 0.03 is half its
  // thickness, which puts the top of a centred cylinder level with the lowest point.
  scene.meshes.push_back({Mesh::Primitive(MeshKind::cylinder, vec3(height * 0.7f, 0.06f, height * 0.7f)),
                          glm::translate(mat4(1.0f), vec3(centre.x, lo.y - 0.03f, centre.z)),
                          stage});

  ViewSetup& v = scene.view;
  v.fieldOfView = 30;
  v.aspect = float(size.x) / float(size.y);
  // Half the visible height at the centre is distance * tan(15 degrees), set here to 0.56 of the
  // model's height. The view is thus 1.12 heights tall, a small margin above and below. A height
  // of 2 gives a distance of about 4.18.
  const float distance = height * 0.56f / std::tan(glm::radians(v.fieldOfView * 0.5f));
  // From the +z side, a little to +x and above; normalising keeps the distance exact.
  v.eye = centre + glm::normalize(vec3(0.45f, 0.22f, 1.0f)) * distance;
  v.forward = glm::normalize(centre - v.eye);
  v.view = glm::lookAt(v.eye, centre, vec3(0, 1, 0));
  v.nearClip = 0.05f;
  // Scales with the distance, so large models are not cut off behind.
  v.farClip = distance * 4;
  v.projection = glm::perspective(glm::radians(v.fieldOfView), v.aspect, v.nearClip, v.farClip);
  v.clearColor = background;
  scene.environment.shadowDistance = distance * 2;
  return graphics.RenderOffscreen(scene, size);
}

}  // namespace hop::ads
