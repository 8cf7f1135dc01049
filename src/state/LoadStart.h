#pragma once
// The start scene's only behaviour: reopens the last map entered ("UltimoMapa").
#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace hop {

class LoadStart : public Behaviour {
 public:
  int lastMap = 0;  // the build index read from "UltimoMapa"

  // Reads "UltimoMapa" (default 1) and asks for that scene at the end of the frame. A value
  // that names no map of the build (the start scene itself, or past the end after the build
  // shrank) opens map 1 instead of leaving the player on the empty start scene.
  void Start() override;

  static void Reflect(TypeBuilder<LoadStart>& t);
};

}  // namespace hop
