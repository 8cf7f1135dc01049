#pragma once
// The process-wide text catalogue: text id → text of the current language.
//
// The table and the player's choice are static: they outlive scenes and last until the process
// ends; nothing is stored. A TextManager object in a scene chooses the language when it wakes
// (the system language, unless the player already chose one) and keeps a single instance alive
// across scene loads.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "text/CatalogoTexto.h"

namespace hop {

class TextManager : public Behaviour {
 public:
  // The loaded catalogue; absent until the first successful load.
  static inline std::optional<TabelaTextos> textTable;
  // The player chose a language since launch: later TextManagers leave it loaded.
  static inline bool setouIdioma = false;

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
  // Back to a fresh launch: no table, no choice made.
  static void Reset();

  void Awake() override;

  static void Reflect(TypeBuilder<TextManager>& t);
};

}  // namespace hop
