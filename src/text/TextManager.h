#pragma once
// The running game's text catalogue: text id → text of the current language.
//
// The table and the player's choice belong to the engine: they outlive scenes and last until
// the game closes (a new engine is a fresh launch); nothing is stored. A TextManager object in
// a scene chooses the language when it wakes (the system language, unless the player already
// chose one) and keeps a single instance alive across scene loads.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "text/CatalogoTexto.h"

namespace hop {

class TextManager : public Behaviour {
 public:
  struct Textos {
    std::optional<TabelaTextos> textTable;  // absent until the first successful load
    bool setouIdioma = false;  // the player chose a language: later TextManagers leave it loaded
  };
  // The running engine's texts.
  [[nodiscard]] static Textos& textos();

  bool autoSetar = true;      // on waking, load the system language's catalogue
  bool usarIngles = false;    // on waking, then load English
  bool usarEspanhol = false;  // on waking, then load Spanish (the last load wins)

  // The current text of `id` with "*" as line breaks; the id itself when there is none.
  [[nodiscard]] static std::string GetText(std::string_view id);
  // Loads "Languages/<nome>.po" in place of the current table; true when the file was read.
  // A missing file keeps the previous table. No name drops the table.
  static bool LoadLanguage(std::optional<std::string_view> nome);
  // "BR", "ES", or any other code for English.
  static void SetarIdioma(std::string_view codigo);
  // The catalogue of the system language (Application::systemLanguage).
  static void AutoSetarIdioma();

  void Awake() override;

  static void Reflect(TypeBuilder<TextManager>& t);
};

}  // namespace hop
