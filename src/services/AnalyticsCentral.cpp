/*
 * Turns game moments into analytics events. Each Evento method sends a named custom event to the
 * engine's service and writes a log line; starting and finishing a map also go to the publisher's
 * service, which takes the map number as text. No state is kept between calls, so repeated calls
 * send repeated events.
 */
#include "services/AnalyticsCentral.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/services/Analytics.h"

namespace hop {

HOP_COMPONENT(AnalyticsCentral)

void AnalyticsCentral::Reflect(TypeBuilder<AnalyticsCentral>& t) {
  // Only these two, each taking a single int, are registered by name; the other events are reached
  // through C++ calls.
  t.Method("EventoIniciaMapa", &AnalyticsCentral::EventoIniciaMapa)
      .Method("EventoFimJogo", &AnalyticsCentral::EventoFimJogo);
}

void AnalyticsCentral::Awake() {
  (void)analytics::Engine();
  (void)analytics::Publisher();
}

void AnalyticsCentral::EventoIniciaMapa(int mapa) {
  analytics::Engine().CustomEvent("StartMap", {{"Map", mapa}});
  Log("<ANALY> Evento: StartMap : {}", mapa);
  analytics::Publisher().GameStarted(std::to_string(mapa));
}

void AnalyticsCentral::EventoCompletaMapa(int mapa, int quantos, int segundos) {
  // Map 4 finished with 12 in 95 seconds sends Map 4, Count 12 and Time 95 here, while the
  // publisher gets true, 12.0 and "4" without the time.
  analytics::Engine().CustomEvent("FinishMap",
                                  {{"Map", mapa}, {"Count", quantos}, {"Time", segundos}});
  Log("<ANALY> Evento: FinishMap {} Guys: {} Seconds: {}", mapa, quantos, segundos);
  analytics::Publisher().GameFinished(true, static_cast<float>(quantos), std::to_string(mapa),
                                      nullptr);
}

void AnalyticsCentral::EventoCompraModelo(int numero, int estrelas, const std::string& nome) {
  analytics::Engine().CustomEvent("CompraModelo",
                                  {{"Numero", numero}, {"Estrelas", estrelas}, {"Nome", nome}});
  Log("<ANALY> Evento: CompraModelo {} estrelas: {}", nome, estrelas);
}

void AnalyticsCentral::EventoFimJogo(int estrelas) {
  analytics::Engine().CustomEvent("FimJogo", {{"Estrelas", estrelas}});
  Log("<ANALY> Evento: FimJogo ! Estrelas: {}", estrelas);
}

namespace {
// The day's label is itself the event name: EventoDia3(7, 20) sends "Dia3" with Mapa 7 and
// Estrelas 20.
void EventoDia(const char* dia, int numeroMapa, int estrelas) {
  analytics::Engine().CustomEvent(dia, {{"Mapa", numeroMapa}, {"Estrelas", estrelas}});
  Log("<ANALY> Evento: {} Mapa: {} estrelas: {}", dia, numeroMapa, estrelas);
}
}  // namespace

void AnalyticsCentral::EventoDia1(int numeroMapa, int estrelas) {
  EventoDia("Dia1", numeroMapa, estrelas);
}
void AnalyticsCentral::EventoDia3(int numeroMapa, int estrelas) {
  EventoDia("Dia3", numeroMapa, estrelas);
}
void AnalyticsCentral::EventoDia5(int numeroMapa, int estrelas) {
  EventoDia("Dia5", numeroMapa, estrelas);
}

void AnalyticsCentral::EventoAdsModelo(int numero, const std::string& nome) {
  analytics::Engine().CustomEvent("AdsPorModelo", {{"Numero", numero}, {"Nome", nome}});
  Log("<ANALY> Evento: AdsPorModelo {}", numero);
}

}  // namespace hop
