/*
 * Copies the camera's x to its object each frame and records the resulting step.
 */
#include "world/fx/BackGround.h"

#include "platform/core/ReflectCodecs.h"
#include "platform/render/Camera.h"

namespace hop {

HOP_COMPONENT(BackGround)

void BackGround::Reflect(TypeBuilder<BackGround>& t) {
  t.Field("cam", &BackGround::cam);
  t.Field("myPos", &BackGround::myPos);
  t.Field("movimento", &BackGround::movimento);
  t.Field("ultimaPosicao", &BackGround::ultimaPosicao);
}

void BackGround::Start() {
  if (Camera* main = Camera::main()) cam = &main->gameObject();
  myPos = ultimaPosicao = transform().position();
}

void BackGround::Update() {
  if (!cam) return;
  const vec3 novo(cam->transform().position().x, myPos.y, myPos.z);
  transform().SetPosition(novo);
  // The difference has to be taken before ultimaPosicao is overwritten, or it would be zero.
  movimento = novo - ultimaPosicao;
  ultimaPosicao = novo;
}

}  // namespace hop
