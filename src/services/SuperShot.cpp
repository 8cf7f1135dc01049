/*
 * Saves numbered development pictures on a key press, by two ways that share only the folder and
 * the numbering scheme. The plain shot waits in a routine until the frame is drawn, while the
 * large one renders the camera at once into its own image. Both advance their stored counter
 * before capturing, so a number is used up even when no picture results.
 */
#include "services/SuperShot.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/ServiceFolders.h"

namespace hop {

HOP_COMPONENT(SuperShot)

void SuperShot::Reflect(TypeBuilder<SuperShot>& t) {
  t.Field("fileName", &SuperShot::fileName)
      .Field("super_shot_num", &SuperShot::super_shot_num)
      .Field("shot_num", &SuperShot::shot_num)
      .Field("resWidth", &SuperShot::resWidth)
      .Field("resHeight", &SuperShot::resHeight)
      .Field("cam", &SuperShot::cam)
      .Method("Screenshot", &SuperShot::Screenshot)
      .Method("Supershot", &SuperShot::Supershot);
}

std::filesystem::path SuperShot::Pasta() {
  const std::filesystem::path pasta = services::DataFolder() / "screenshots";
  // With an error code the call does not throw, and an existing folder is no error. After a
  // failure the path is still returned, and writing to it is left to fail by itself.
  std::error_code erro;
  std::filesystem::create_directories(pasta, erro);
  if (erro) LogError("SCREENSHOT :: cannot make {}: {}", pasta.string(), erro.message());
  return pasta;
}

void SuperShot::Start() {
  if (cam) return;
  // A tagged object without a Camera leaves cam empty, and the search then takes any camera in the
  // scene.
  if (GameObject* o = Engine::Get().FindWithTag("MainCamera")) cam = o->GetComponent<Camera>();
  if (!cam) cam = Engine::Get().FindObjectOfType<Camera>();
}

void SuperShot::Update() {
  if (Input::GetDevKeyDown(Key::f12)) Screenshot();
  if (Input::GetDevKeyDown(Key::k)) Supershot();
}

void SuperShot::Screenshot() {
  // With nothing stored the first number is 2, so the first file is "Shot2.png" and the next
  // "Shot3.png".
  shot_num = PlayerPrefs::GetInt("ShootNum", 1) + 1;
  PlayerPrefs::SetInt("ShootNum", shot_num);
  const std::filesystem::path arquivo = Pasta() / (fileName + std::to_string(shot_num) + ".png");
  StartRoutine(CapturaFimDoQuadro(arquivo));
  Log("SCREENSHOT :: screenshot to: {}", arquivo.string());
}

// The path is taken by value, because the routine goes on after Screenshot and its local path have
// ended.
Routine SuperShot::CapturaFimDoQuadro(std::filesystem::path arquivo) {
  co_await EndOfFrame();
  RenderSystem* render = RenderSystem::Get();
  if (!render || !render->drawsPixels()) {
    LogWarning("SCREENSHOT :: no picture written to {}: nothing is drawn in a headless run",
               arquivo.string());
    co_return;
  }
  (void)render->CaptureScreenshot(arquivo);
}

void SuperShot::Supershot() {
  super_shot_num = PlayerPrefs::GetInt("SuperShootNum", 1) + 1;
  PlayerPrefs::SetInt("SuperShootNum", super_shot_num);
  const std::filesystem::path arquivo =
      Pasta() / ("Supershot" + std::to_string(super_shot_num) + ".png");
  RenderSystem* render = RenderSystem::Get();
  // A missing renderer, a missing camera and a headless run all give an empty image, which the
  // test below reports.
  const Image foto = render && cam && render->drawsPixels()
                         ? render->RenderCameraToImage(*cam, {resWidth, resHeight})
                         : Image{};
  if (foto.empty())
    LogWarning("SUPERSHOT :: no picture written to {}: {}", arquivo.string(),
               cam ? "nothing is drawn in a headless run" : "no camera");
  else
    (void)WritePng(arquivo, foto, false);
  Log("SUPERSHOT :: Took screenshot to: {}", arquivo.string());
}

}  // namespace hop
