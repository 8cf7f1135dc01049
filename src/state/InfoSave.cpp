/*
 * Moves star values between the preferences and the shared map catalogue, with RegistroMapas
 * converting both ways. The record methods fetch the catalogue on each call and do nothing when it
 * is null.
 */
#include "state/InfoSave.h"

#include "platform/core/ReflectCodecs.h"
#include "platform/prefs/PrefStore.h"

namespace hop {

HOP_COMPONENT(InfoSave)

void InfoSave::Reflect(TypeBuilder<InfoSave>& t) {
  t.Field("mapas", &InfoSave::mapas);
  t.Method("DecodificarMapas", &InfoSave::DecodificarMapas);
  t.Method("CodificarMapas", &InfoSave::CodificarMapas);
}

bool InfoSave::Validate(std::string& why) const {
  // Asking for the catalogue loads it if needed, so the check reads the real asset.
  if (catalogo()) return true;
  why = "mapas: cannot load the map catalogue '" + mapas + "'";
  return false;
}

void InfoSave::DecodificarMapas() {
  if (Mapas* c = catalogo())
    RegistroMapas::Decodificar(
        *c, PlayerPrefs::GetString(RegistroMapas::kChave, RegistroMapas::kPadrao));
}

void InfoSave::CodificarMapas() {
  if (Mapas* c = catalogo())
    PlayerPrefs::SetString(RegistroMapas::kChave, RegistroMapas::Codificar(*c));
}

void InfoSave::CompletaMapa(int numero, int estrelas) {
  Mapas* c = catalogo();
  // The record is rewritten only when Completa returns true.
  if (c && RegistroMapas::Completa(*c, numero, estrelas)) CodificarMapas();
}

}  // namespace hop
