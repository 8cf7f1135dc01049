/*
 * Keeps one music player alive across scene loads and gives each load the next track. Start
 * settles which player stays. Update compares the engine's load count with its own and calls
 * ProximaMusica for each load not yet seen, which silences the source and leaves the change to a
 * routine. Music starts in Toca, which does nothing when the object has no AudioSource.
 */
#include "audio/Musica.h"

#include "audio/SorteioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {

HOP_COMPONENT(Musica)

void Musica::Reflect(TypeBuilder<Musica>& t) {
  t.Field("somFx", &Musica::somFx)
      .Field("musicaAtual", &Musica::musicaAtual)
      .Field("musicas", &Musica::musicas)
      .Field("somClick", &Musica::somClick)
      .Method("SomClick", &Musica::SomClick)
      .Method("ProximaMusica", &Musica::ProximaMusica)
      .Method("PararMusica", &Musica::PararMusica)
      .Method("TrocarMusica", &Musica::TrocarMusica);
}

Musica* Musica::Atual() {
  // Looked up afresh on each call, so no stored pointer can outlive the player; without an engine
  // the answer is null.
  return Engine::Exists() ? Engine::Get().FindObjectOfType<Musica>() : nullptr;
}

void Musica::Start() {
  Engine& engine = Engine::Get();
  // The older player comes first in scene order: it is the one that lives on.
  if (Musica* vivo = engine.FindObjectOfType<Musica>(); vivo && vivo != this) {
    Destroy(gameObject());
    return;
  }
  engine.DontDestroyOnLoad(gameObject());
  som = gameObject().GetComponent<AudioSource>();
  // Loads up to now count as seen, so the scene that brought this player starts no change of
  // track.
  cenasVistas_ = engine.scenesLoaded();
}

void Musica::Update() {
  // Each load seen starts its own change, so two loads within the wait advance by two.
  for (const int cenas = Engine::Get().scenesLoaded(); cenasVistas_ < cenas; ++cenasVistas_)
    ProximaMusica();
}

void Musica::SomClick() {
  TocaSorteado(somFx.Get(), somClick, "<MUS> Musica.somClick");
}

void Musica::ProximaMusica() {
  Log("<MUS> Proxima musica: {}", musicaAtual);
  if (som) som->Stop();
  StartRoutine(TrocaMusicaTempo(kEsperaTroca));
}

Routine Musica::TrocaMusicaTempo(float espera) {
  co_await WaitSeconds(espera);
  if (musicas.empty()) {
    (void)SorteiaClip(musicas, "<MUS> Musica.musicas");  // says so, once
    co_return;
  }
  // The index is read after the wait, so overlapping changes each take their own step. With three
  // tracks, 2 becomes 3 and wraps to 0.
  musicaAtual += 1;
  if (musicaAtual >= static_cast<int>(musicas.size())) musicaAtual = 0;
  Toca(musicas[static_cast<std::size_t>(musicaAtual)]);
  Log("<MUS> Proxima musica: {}", musicaAtual);
}

void Musica::PararMusica() {
  if (som) som->Stop();
}

void Musica::TrocarMusica() {
  if (musicas.empty()) {
    (void)SorteiaClip(musicas, "<MUS> Musica.musicas");
    return;
  }
  Toca(musicas.front());
}

void Musica::Toca(const std::string& clip) {
  if (!som) return;
  som->clip = clip;
  som->Play();
}

}  // namespace hop
