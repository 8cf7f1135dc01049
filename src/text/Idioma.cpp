/*
 * Maps the system language to a short code and a code to a catalogue name, with English as the
 * fallback at both steps, so French gives US and then text_US.
 */
#include "text/Idioma.h"

namespace hop {

// The returned views point at string literals, so they stay valid for the whole run.
std::string_view CatalogoDoCodigo(std::string_view codigo) {
  if (codigo == "BR") return "text_BR";
  if (codigo == "ES") return "text_ES";
  return "text_US";
}

std::string_view CodigoDoIdioma(SystemLanguage idioma) {
  switch (idioma) {
    case SystemLanguage::Portuguese:
      return "BR";
    case SystemLanguage::Spanish:
      return "ES";
    default:
      return "US";
  }
}

std::string_view NomeDoIdioma(SystemLanguage idioma) {
  switch (idioma) {
    case SystemLanguage::English:
      return "English";
    case SystemLanguage::Spanish:
      return "Spanish";
    case SystemLanguage::Portuguese:
      return "Portuguese";
    case SystemLanguage::French:
      return "French";
    case SystemLanguage::German:
      return "German";
    case SystemLanguage::Italian:
      return "Italian";
    case SystemLanguage::Unknown:
      break;
  }
  return "Unknown";
}

}  // namespace hop
