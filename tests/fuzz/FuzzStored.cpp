// The decoders of stored values: "MAPAS", "MODELOS" and the "install" date form. A stored value
// may be anything a damaged or edited store holds.
#include <climits>
#include <string>

#include "FuzzSupport.h"
#include "state/DataHora.h"
#include "state/Mapas.h"
#include "state/Personagens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hop;
  static fuzz::ScratchAssets assets;
  const std::string_view texto = fuzz::Text(data, size);

  Mapas mapas;
  mapas.mapas.resize(21);
  RegistroMapas::Decodificar(mapas, texto);
  const std::string registro = RegistroMapas::Codificar(mapas);
  fuzz::Check(registro.size() == mapas.mapas.size());
  for (const MapaInfo& m : mapas.mapas) fuzz::Check(m.estrelas >= 0 && m.estrelas <= 9);

  Personagens personagens;
  personagens.personagens.resize(6);
  RegistroModelos::Decodificar(personagens, texto);
  fuzz::Check(RegistroModelos::Codificar(personagens).size() == 6);

  // Read with the offsets of the zones furthest apart, and written back the same.
  const Relogio agora = Relogio::Agora();
  for (std::int64_t offset : {std::int64_t{0}, 14 * kTicksPorHora, -12 * kTicksPorHora}) {
    const auto lida = LerDataHora(texto, offset);
    if (!lida) continue;
    fuzz::Check(lida->ticks >= 0 && lida->ticks <= kTicksMaximo);
    const auto relida = LerDataHora(TextoDataHora(*lida, offset), offset);
    fuzz::Check(relida && *relida == *lida);
    (void)IntervaloEntre(*lida, agora.Local());
    (void)IntervaloEntre(agora.Local(), *lida);
  }
  return 0;
}
