// The catalogues: maps and characters, read and written back through their records.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "state/Mapas.h"
#include "state/Personagens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hop;
  static fuzz::ScratchAssets assets;
  std::string why;
  const auto doc = ParseJson(fuzz::Text(data, size), why);
  if (!doc) return 0;
  if (auto mapas = Mapas::DeJson(*doc, why)) {
    const std::string registro = RegistroMapas::Codificar(*mapas);
    fuzz::Check(registro.size() == mapas->mapas.size());
    // Decoding a record into the catalogue it was made from must be a round trip: encoding again
    // has to give the same string, character for character.
    RegistroMapas::Decodificar(*mapas, registro);
    fuzz::Check(RegistroMapas::Codificar(*mapas) == registro);
    // With two maps n takes 0, 1, 2 and 3, so a number past the end of the list is passed as well,
    // and the call has to cope with it.
    for (int n = 0; n <= static_cast<int>(mapas->mapas.size()) + 1; ++n) RegistroMapas::Completa(*mapas, n, 9);
  }
  if (auto personagens = Personagens::DeJson(*doc, why)) {
    const std::string registro = RegistroModelos::Codificar(*personagens);
    RegistroModelos::Decodificar(*personagens, registro);
    fuzz::Check(RegistroModelos::Codificar(*personagens) == registro);
  }
  return 0;
}
