#pragma once
// The one music player of the running application: it survives scene loads, moves to the next
// track of its playlist one second of game time after every scene load, and plays the click
// sound of the menus. The master sound switch is not here: the menus set the listener's master
// volume, which silences music and effects alike.
//
// A copy placed in a later scene finds the surviving player when it starts and removes itself.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/ui/ClickSound.h"

namespace hop {

class AudioSource;

class Musica : public Behaviour, public ui::ClickSound {
 public:
  Ref<AudioSource> som;               // music channel: the source on this object (taken at start)
  Ref<AudioSource> somFx;             // effects channel for the click
  int musicaAtual = 0;                // index into musicas of the track last started
  std::vector<std::string> musicas;   // the playlist, in order
  std::vector<std::string> somClick;  // click sounds

  static constexpr float kEsperaTroca = 1.0f;  // s of game time between a load and its track

  static void Reflect(TypeBuilder<Musica>& t);

  void Start() override;
  void Update() override;

  // A random click on the effects channel (the menus' click sound).
  void SomClick() override;
  // Stops the music and starts the next track after kEsperaTroca.
  void ProximaMusica();
  void PararMusica();
  // The first track on the music channel; musicaAtual is left as it is.
  void TrocarMusica();

  // The surviving player of this run of the application, or null.
  [[nodiscard]] static Musica* Atual();

 private:
  Routine TrocaMusicaTempo(float espera);
  void Toca(const std::string& clip);

  int cenasVistas_ = 0;  // the engine's scene-load count when this player last looked
};

}  // namespace hop
