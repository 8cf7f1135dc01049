#pragma once
// The timed switch-off on every pooled effect copy: each activation gets a full lifetime of
// `timer_desligar` seconds of scaled time, after which the copy switches itself off and is idle
// in its pool again. Switching the copy off early cancels the pending switch-off, so a reused
// copy always runs its whole lifetime. Optionally each activation gets a random size, the
// copy's sprite fades while it is on, and the copy goes idle as soon as its particles stop.
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace hop {

class SpriteRenderer;

class PoolDesliga : public Behaviour {
 public:
  bool transparente = false;       // fade the first sprite by 0.3 alpha per second while on
  bool espera_particulas = false;  // switch off once a particle system of the copy stops
  bool variar_escala = false;      // a random uniform size for each activation
  float escala_min = 1;
  float escala_max = 1;
  float timer_desligar = 2;  // s of scaled time

  static void Reflect(TypeBuilder<PoolDesliga>& t);
  bool Validate(std::string& why) const override;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Switches the copy off: it is idle in its pool from now on.
  void Desligar();

 private:
  Routine DesligarTempo();
  void Desbotar();
  [[nodiscard]] bool ParticulasPararam() const;

  // Each activation starts from the sprite's alpha as first seen, so a reused copy that
  // faded out last time is visible again.
  float alphaInicial_ = -1;
};

}  // namespace hop
