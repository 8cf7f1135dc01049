/*
 * Sets its object's rotation each frame from the main camera, one component taking the viewing
 * direction and the other aiming at the camera's position; without a main camera both leave the
 * rotation alone.
 */
#include "world/fx/CameraFacingBillboard.h"

#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/render/Camera.h"

namespace hop {

HOP_COMPONENT(CameraFacingBillboard)
HOP_COMPONENT(LookCamera)

void CameraFacingBillboard::Reflect(TypeBuilder<CameraFacingBillboard>& t) {
  t.Field("UseY", &CameraFacingBillboard::UseY);
}

void CameraFacingBillboard::Update() {
  const Camera* cam = Camera::main();
  if (cam == nullptr) return;
  vec3 direction = cam->transform().forward();
  // A direction of (0.6, -0.8, 0) becomes (0.6, 0, 0), keeping the heading and dropping the tilt.
  if (!UseY) direction.y = 0.0f;
  // Straight down with UseY off leaves no direction: the rotation is kept.
  transform().SetRotation(LookRotation(direction, vec3(0, 1, 0), transform().rotation()));
}

void LookCamera::Update() {
  if (const Camera* cam = Camera::main()) transform().LookAt(cam->transform().position());
}

}  // namespace hop
