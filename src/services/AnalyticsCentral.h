#pragma once
// The one place that reports the game's events to the analytics services. Each event is one
// method: it sends the custom event with its named values in order, writes its log line, then
// makes the publisher's call when the event has one. The run controllers, the shop and the daily
// reward find the scene's object by type and skip the event when there is none.
#include <string>

#include "platform/core/Component.h"

namespace hop {

template <class T>
class TypeBuilder;

class AnalyticsCentral : public Behaviour {
 public:
  // Readies the services as the scene loads (the local back ends open their files then), so
  // that no event opens a file in its frame.
  void Awake() override;

  // "StartMap": crowd run, play begins.
  void EventoIniciaMapa(int mapa);
  // "FinishMap": a map completed with `quantos` (solo: falls; crowd: runners that arrived) in
  // `segundos` whole seconds.
  void EventoCompletaMapa(int mapa, int quantos, int segundos);
  // "CompraModelo": a character bought; `estrelas` is the balance after the price was taken.
  void EventoCompraModelo(int numero, int estrelas, const std::string& nome);
  // "FimJogo": the next map asked for after the last one.
  void EventoFimJogo(int estrelas);
  // "Dia1", "Dia3", "Dia5": the daily prize of that day closed.
  void EventoDia1(int numeroMapa, int estrelas);
  void EventoDia3(int numeroMapa, int estrelas);
  void EventoDia5(int numeroMapa, int estrelas);
  // "AdsPorModelo": a character unlocked by a rewarded video.
  void EventoAdsModelo(int numero, const std::string& nome);

  static void Reflect(TypeBuilder<AnalyticsCentral>& t);
};

}  // namespace hop
