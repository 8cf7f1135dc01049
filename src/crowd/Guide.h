#pragma once
// The path guide (the object tagged "Guia" with a path walker on the level's spline): each frame
// it puts the walker back at the path's point nearest to the crowd marker, so that the walker,
// while enabled, carries the guide on from the crowd's place and turns it along the path there.
// Runners steer by its heading, the marker takes its rotation and the camera widens from it.
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace hop {

class ControleJumper;
class SplineWalker;

class Guide : public Behaviour {
 public:
  Ref<ControleJumper> controle;
  Ref<SplineWalker> walker;
  Ref<GameObject> marcador;
  float distanciaMarcador = 0;  // horizontal distance to the marker, for inspection
  float velocidadeAtual = 0;    // the walker's speed at start, for inspection
  float marcadorT = 0;
  float walkerT = 0;

  static void Reflect(TypeBuilder<Guide>& t);
  void Start() override;
  void Update() override;
};

}  // namespace hop
