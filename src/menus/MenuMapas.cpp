/*
 * Builds the map list and starts the map that is pressed. OnEnable scales the container at once
 * and leaves the list to a routine that waits for the frame's end, decodes the progress and then
 * calls PreparaMenu. That method empties the container, fits a grid to it and makes the buttons,
 * giving a press handler to unlocked maps only. SelecionarMapa stores the choice and passes it to
 * the crowd controller. The search for the build's first crowd scene is here too, as a free
 * function.
 */
#include "menus/MenuMapas.h"

#include <algorithm>

#include "menus/MenusCorrida.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Image.h"
#include "platform/render/Texture.h"
#include "platform/ui/UIRect.h"
#include "state/GameManager.h"
#include "state/InfoSave.h"
#include "text/TextManager.h"

namespace hop {

HOP_COMPONENT(MenuMapas)

void MenuMapas::Reflect(TypeBuilder<MenuMapas>& t) {
  t.Field("defaultMaterial", &MenuMapas::defaultMaterial)
      .Field("lockedMaterial", &MenuMapas::lockedMaterial)
      .Field("content", &MenuMapas::content)
      .Field("modelo", &MenuMapas::modelo)
      .Field("colunas", &MenuMapas::colunas)
      .Field("passo", &MenuMapas::passo)
      .Field("escalaItem", &MenuMapas::escalaItem)
      .Field("escalaLista", &MenuMapas::escalaLista)
      .Method("PreparaMenu", &MenuMapas::PreparaMenu)
      .Method("SelecionarMapa", &MenuMapas::SelecionarMapa);
}

float MenuMapas::EscalaPara(float largura, float altura) {
  // A 1080 by 1920 screen has the ratio 0.5625 and gives 1; a wider one of 1536 by 2048 has 0.75
  // and gives 0.75. Both sides must be above zero, which Escala checks before calling.
  return 0.5625f / (largura / altura);
}

MenuMapas::Grade MenuMapas::GradePara(int quantos, vec2 area, vec2 passo) {
  Grade melhor;
  // With nothing to lay out the answer is one column at size 1, so a caller can still divide by
  // the columns.
  if (quantos <= 0 || passo.x <= 0 || passo.y <= 0) return melhor;
  melhor.escala = 0;
  for (int c = 1; c <= quantos; ++c) {
    // Division rounded up, so a part-filled row counts: 7 buttons in 3 columns give (7 + 2) / 3 =
    // 3 rows.
    const int linhas = (quantos + c - 1) / c;
    const float e = std::min({1.0f, area.x / (static_cast<float>(c) * passo.x),
                              area.y / (static_cast<float>(linhas) * passo.y)});
    // For 12 buttons 330 by 420 apart in 1000 by 1500, 2 columns give 0.595, 3 give 0.893 (the
    // height limits) and 4 give 0.758 (the width limits), so 3 win. The small margin makes a tie
    // keep the fewer columns: 6 buttons fit at size 1 with 2 columns, and 3 columns do not replace
    // them.
    if (e > melhor.escala + 1e-6f) melhor = {c, e};
  }
  return melhor;
}

float MenuMapas::Preenchimento(int estrelas, float nota) {
  switch (estrelas) {
    case 1: return 0.0f;
    case 5: return 0.33f;
    case 7: return 0.66f;
    case 9: return 1.0f;
    default: return nota;
  }
}

void MenuMapas::OnEnable() {
  StartRoutine(PreparaNoFimDoQuadro());
  Escala();
}

Routine MenuMapas::PreparaNoFimDoQuadro() {
  co_await EndOfFrame();
  if (!infoSave) infoSave = Engine::Get().FindObjectOfType<InfoSave>(true);
  // Decoding comes before the list is built, because PreparaMenu tells locked maps from unlocked
  // ones by the catalogue's `estrelas`.
  if (infoSave) infoSave->DecodificarMapas();
  PreparaMenu();
}

void MenuMapas::Escala() {
  const glm::ivec2 tela = Input::screenSize();
  // A screen without a size would mean dividing by zero; the earlier scale stays instead.
  if (tela.x <= 0 || tela.y <= 0) return;
  const float razao = static_cast<float>(tela.x) / static_cast<float>(tela.y);
  escalaLista = EscalaPara(static_cast<float>(tela.x), static_cast<float>(tela.y));
  Log("Nat: {} Scree: {} Scale: {}", 0.5625f, razao, escalaLista);
  if (content) content->transform().SetLocalScale(vec3(escalaLista));
}

namespace {

// A map's picture: a PNG under assets/ (rendered from the map's scene), made once.
TextureRef Foto(const std::string& caminho) {
  // Kept for the life of the process and keyed by path, so reopening the menu does not read the
  // files again.
  static std::map<std::string, TextureRef> feitas;
  if (caminho.empty()) return nullptr;
  if (auto f = feitas.find(caminho); f != feitas.end()) return f->second;
  TextureRef t;
  if (Assets::IsSafePath(caminho)) {
    Image img = ReadPng(Assets::FullPath(caminho));
    if (img.width() > 0) t = Texture::Make(std::move(img));
  }
  // A picture that could not be made is stored as null too and is not tried again; its button
  // shows the "white" sprite.
  feitas.emplace(caminho, t);
  return t;
}

}  // namespace

void MenuMapas::PreparaMenu() {
  if (!content) return;
  Engine& engine = Engine::Get();
  for (Transform* filho : content->transform().children()) engine.Destroy(filho->gameObject());
  if (!infoSave) infoSave = engine.FindObjectOfType<InfoSave>(true);
  Mapas* catalogo = infoSave ? infoSave->catalogo() : Mapas::Compartilhado();
  if (!catalogo || modelo.empty()) return;
  // Every map on one screen: more maps make more columns and smaller buttons.
  const int quantos = static_cast<int>(catalogo->mapas.size());
  const ui::UIRect* area = content->GetComponent<ui::UIRect>();
  // A container without a UIRect is taken as 1000 by 1500 units.
  const Grade grade = GradePara(quantos, area ? area->sizeDelta : vec2(1000, 1500), passo);
  colunas = grade.colunas;
  escalaItem = grade.escala;
  const vec2 passoAgora = passo * escalaItem;
  const int linhas = (quantos + colunas - 1) / colunas;
  for (size_t i = 0; i < catalogo->mapas.size(); ++i) {
    const MapaInfo& mapa = catalogo->mapas[i];
    GameObject* botao = engine.Instantiate(modelo, &content->transform());
    if (!botao) return;
    ItemComprar* item = botao->GetComponent<ItemComprar>();
    if (!item) continue;
    const int n = static_cast<int>(i);
    item->index = n;
    if (ui::UIRect* r = botao->GetComponent<ui::UIRect>()) {
      const int col = n % colunas, linha = n / colunas;
      // Centres the grid on the container. With 3 columns the offsets are -1, 0 and 1 steps; with
      // 4 rows they run from 1.5 steps down to -1.5, the first row on top. The step is already
      // scaled, so the gaps shrink with the buttons.
      r->anchoredPosition = {(static_cast<float>(col) - (colunas - 1) / 2.0f) * passoAgora.x,
                             ((linhas - 1) / 2.0f - static_cast<float>(linha)) * passoAgora.y};
    }
    botao->transform().SetLocalScale(vec3(escalaItem));
    item->SetTitulo(TextManager::GetText("mapa") + std::to_string(n + 1));
    item->SetImagem(Foto(mapa.imagem), "white");
    item->SetEstrelas(mapa.nota);
    // Less than one star means locked. Such a map keeps the plain `nota` fill set above, while an
    // unlocked one has it replaced through Preenchimento.
    if (mapa.estrelas < 1) {
      item->SetBloqueado(true, lockedMaterial);
      item->AoPressionar({});
    } else {
      item->SetEstrelas(Preenchimento(mapa.estrelas, mapa.nota));
      item->SetBloqueado(false, defaultMaterial);
      // The handler holds a reference that it tests when pressed, since the button's listener
      // could be called after this menu is gone.
      Ref<MenuMapas> eu(this);
      item->AoPressionar([eu, n] {
        if (eu) eu->SelecionarMapa(n);
      });
    }
  }
}

int PrimeiroMapaCorrida() {
  const auto build = Assets::LoadJson("scenes/build.json");
  if (!build || !build->contains("scenes") || !(*build)["scenes"].is_array()) return -1;
  const auto& cenas = (*build)["scenes"];
  // The index counts every entry, not just the crowd scenes: with two other scenes in front, the
  // first crowd map is 2.
  for (size_t i = 0; i < cenas.size(); ++i)
    if (cenas[i].is_string() && cenas[i].get<std::string>().starts_with("scenes/crowd/"))
      return static_cast<int>(i);
  return -1;
}

void MenuMapas::SelecionarMapa(int position) {
  const int n = position + 1;
  // Maps are stored and loaded counting from 1, so the button at position 0 stores 1.
  PlayerPrefs::SetInt("UltimoMapa", n);
  Log("<MENUMap> Seleciona mapas: {}", n);
  // The flag and the stored number are written before the load is asked for, and they stay written
  // when no crowd controller is found.
  GameManager::startWithMainMenu = false;
  if (ControleCorrida* c = Engine::Get().FindObjectOfType<ControleCorrida>()) c->LoadMapNumber(n);
}

}  // namespace hop
