/*
 * Loads a language file into the engine-wide text table and answers lookups from it. On waking, a
 * component registers the lookup and, unless a language was already chosen, loads catalogues
 * according to its flags, then keeps or destroys its object depending on whether it is the
 * TextManager the engine finds. A choice by code goes through the catalogue name to LoadLanguage
 * and replaces the same table.
 */
#include "text/TextManager.h"

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "text/Idioma.h"

namespace hop {

HOP_COMPONENT(TextManager)

void TextManager::Reflect(TypeBuilder<TextManager>& t) {
  t.Field("autoSetar", &TextManager::autoSetar);
  t.Field("usarIngles", &TextManager::usarIngles);
  t.Field("usarEspanhol", &TextManager::usarEspanhol);
}

TextManager::Textos& TextManager::textos() {
  return Engine::Get().Context<Textos>();
}

std::string TextManager::GetText(std::string_view id) {
  const auto& tabela = textos().textTable;
  // An absent table is passed as null, which makes TextoParaMostrar return the id.
  return TextoParaMostrar(tabela ? &*tabela : nullptr, id);
}

bool TextManager::LoadLanguage(std::optional<std::string_view> nome) {
  if (!nome) {
    Log("[TextManager] loading default language.");
    textos().textTable.reset();
    return false;
  }
  const std::string caminho = "Languages/" + std::string(*nome) + ".po";
  // The file is read before the table is touched, so a failed read leaves the current texts in
  // place.
  const std::optional<std::string> conteudo = Assets::ReadText(caminho);
  if (!conteudo) {
    LogError("[TextManager] {} file not found.", caminho);
    return false;
  }
  Log("[TextManager] loading: {}", caminho);
  auto& tabela = textos().textTable;
  if (!tabela) tabela.emplace();
  // LerCatalogo only adds or replaces entries; without the clear, ids absent from the new file
  // would keep the previous language's text.
  tabela->clear();
  LerCatalogo(*conteudo, *tabela);
  return true;
}

// Leaves setouIdioma as it is: unless that flag is set elsewhere, a later TextManager's Awake can
// load another language over this choice.
void TextManager::SetarIdioma(std::string_view codigo) {
  Log("LANGUAGE: {}", codigo);
  LoadLanguage(CatalogoDoCodigo(codigo));
}

void TextManager::AutoSetarIdioma() {
  const SystemLanguage idioma = Application::systemLanguage();
  Log("LANGUAGE: {}", NomeDoIdioma(idioma));
  LoadLanguage(CatalogoDoCodigo(CodigoDoIdioma(idioma)));
}

void TextManager::Awake() {
  // The automation script's text.ID reads the catalogue through the application.
  Application::SetTextLookup([](const std::string& id) { return GetText(id); });
  if (textos().setouIdioma) return;
  if (autoSetar) AutoSetarIdioma();
  if (usarIngles) LoadLanguage("text_US");
  if (usarEspanhol) LoadLanguage("text_ES");

  Engine& engine = Engine::Get();
  // This check follows the loads, so a duplicate's flags still take effect before its object is
  // destroyed.
  TextManager* primeiro = engine.FindObjectOfType<TextManager>();
  if (primeiro && primeiro != this) {
    engine.Destroy(gameObject());
    Log("DESTROI TextManager duplicado!");
  } else {
    engine.DontDestroyOnLoad(gameObject());
  }
}

}  // namespace hop
