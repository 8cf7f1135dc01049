#pragma once
// Development screenshots (with --dev only): F12 saves the screen as `fileName` + n + ".png",
// K renders the camera at resWidth × resHeight into "Supershot" + n + ".png". The numbers come
// from the stored counters "ShootNum" and "SuperShootNum" (each read with default 1, plus one);
// the files go to "screenshots" in the data folder. A headless run writes no picture and says so.
#include <filesystem>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace hop {

class Camera;
template <class T>
class TypeBuilder;

class SuperShot : public Behaviour {
 public:
  std::string fileName = "Shot";
  int super_shot_num = 0;  // the last high-resolution shot
  int shot_num = 0;        // the last plain shot
  int resWidth = 4096;     // pixels
  int resHeight = 2048;
  Ref<Camera> cam;  // the main camera when the scene leaves it empty

  void Start() override;
  void Update() override;

  // F12: the screen, at the end of this frame.
  void Screenshot();
  // K: the camera, now.
  void Supershot();

  // The folder the shots go to, made when missing.
  [[nodiscard]] static std::filesystem::path Pasta();

  static void Reflect(TypeBuilder<SuperShot>& t);

 private:
  Routine CapturaFimDoQuadro(std::filesystem::path arquivo);
};

}  // namespace hop
