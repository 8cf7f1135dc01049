/*
 * Derives view and projection matrices from the camera's transform and lens fields, and converts
 * between world points and drawable pixels with them. Both directions take their size and aspect
 * from pixelSize, so a pixel from WorldToScreenPoint leads ScreenPointToRay back through the same
 * point. The static main() searches the scene at most once a frame while its answer stays usable.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"
#include "platform/render/RenderFields.h"
#include "platform/render/RenderSystem.h"

namespace hop {

HOP_COMPONENT(Camera)

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("enabled", &Camera::enabled);
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("depth", &Camera::depth);
  t.Field("cullingMask", &Camera::cullingMask);
}

Camera* Camera::main() {
  if (!Engine::Exists()) return nullptr;
  // Billboards ask every frame: the answer is kept for the frame while it stays usable.
  static Ref<Camera> found;
  static std::int64_t foundInFrame = -1;
  // A camera that was switched off or destroyed during the frame fails this test and starts a new
  // search; so does an earlier search that found none.
  if (foundInFrame == Time::frameCount() && found && found->isActiveAndEnabled())
    return found.Get();
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  for (Camera* c : Engine::Get().FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) {
      tagged = c;
      break;
    }
    if (first == nullptr) first = c;
  }
  found = tagged ? tagged : first;
  foundInFrame = Time::frameCount();
  return found.Get();
}

vec2 Camera::pixelSize() const {
  const RenderSystem* system = RenderSystem::Get();
  return system ? vec2(system->screenSize()) : vec2(540.0f, 960.0f);
}

float Camera::aspect() const {
  const vec2 size = pixelSize();
  return size.y > 0.0f ? size.x / size.y : 1.0f;
}

mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  const vec3 eye = t.position();
  return glm::lookAt(eye, eye + t.forward(), t.up());
}

mat4 Camera::ProjectionMatrix(float aspectRatio) const {
  const float nearClip = std::max(nearClipPlane, 1e-4f);
  // Keeps far beyond near even when the fields are equal or swapped, since the projection divides
  // by their difference.
  const float farClip = std::max(farClipPlane, nearClip * 1.001f);
  return glm::perspective(glm::radians(glm::clamp(fieldOfView, 0.01f, 179.0f)), aspectRatio,
                          nearClip, farClip);
}

vec3 Camera::WorldToScreenPoint(vec3 world) const {
  const vec2 size = pixelSize();
  const vec4 clip = ProjectionMatrix(aspect()) * ViewMatrix() * vec4(world, 1.0f);
  // Avoids dividing by zero for points in the camera's own plane.
  const float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
  const vec2 ndc = vec2(clip) / w;
  // Negative for points behind the camera, whose x and y come out mirrored, so callers should look
  // at z first.
  const float distance = glm::dot(world - transform().position(), transform().forward());
  return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, distance};
}

CameraRay Camera::ScreenPointToRay(vec2 screen) const {
  const vec2 size = pixelSize();
  const vec2 ndc = screen / size * 2.0f - 1.0f;
  const mat4 inverse = glm::inverse(ProjectionMatrix(aspect()) * ViewMatrix());
  vec4 nearPoint = inverse * vec4(ndc, -1.0f, 1.0f);
  vec4 farPoint = inverse * vec4(ndc, 1.0f, 1.0f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  return {transform().position(), glm::normalize(vec3(farPoint) - vec3(nearPoint))};
}

vec3 Camera::ScreenToWorldPoint(vec3 screen) const {
  const CameraRay ray = ScreenPointToRay(vec2(screen));
  const float along = glm::dot(ray.direction, transform().forward());
  // screen.z is measured along forward, not along the ray: at z = 10 and along = 0.8 the ray has
  // to run 12.5 m.
  return ray.origin + ray.direction * (screen.z / std::max(along, 1e-6f));
}

}  // namespace hop
