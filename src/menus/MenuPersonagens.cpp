/*
 * Runs the character shop: it lists the catalogue, unlocks characters for stars or a rewarded
 * video, and gives the chosen one to the controller. Abrir loads the unlock record into the
 * catalogue and builds the buttons from it. Both ways of unlocking set `liberado`, go through
 * Codificar, which saves and rebuilds the list, and end in Liberado, which selects the character
 * and closes the panel. The video way spans callbacks, so the item and the subscription are kept
 * in fields meanwhile. Positions count from 0, while the controller's templates are one higher.
 */
#include "menus/MenuPersonagens.h"

#include "menus/ControleMenuMain.h"
#include "menus/Retratos.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/ClickSound.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "services/Ads.h"
#include "services/AnalyticsCentral.h"
#include "state/Personagens.h"
#include "text/TextManager.h"

namespace hop {

HOP_COMPONENT(MenuPersonagens)

void MenuPersonagens::Reflect(TypeBuilder<MenuPersonagens>& t) {
  t.Field("defaultMaterial", &MenuPersonagens::defaultMaterial)
      .Field("lockedMaterial", &MenuPersonagens::lockedMaterial)
      .Field("painel", &MenuPersonagens::painel)
      .Field("content", &MenuPersonagens::content)
      .Field("textEstrelas", &MenuPersonagens::textEstrelas)
      .Field("botaoTemplate", &MenuPersonagens::botaoTemplate)
      .Field("personagens", &MenuPersonagens::personagens)
      .Field("colunas", &MenuPersonagens::colunas)
      .Field("celula", &MenuPersonagens::celula)
      .Field("numeroItemLiberar", &MenuPersonagens::numeroItemLiberar)
      .Method("Abrir", &MenuPersonagens::Abrir)
      .Method("Fechar", &MenuPersonagens::Fechar)
      .Method("PreparaMenu", &MenuPersonagens::PreparaMenu)
      .Method("SelecionarItem", &MenuPersonagens::SelecionarItem)
      .Method("ComprarItem", &MenuPersonagens::ComprarItem)
      .Method("PropagandaComprarItem", &MenuPersonagens::PropagandaComprarItem)
      .Method("PropagandaCompleta", &MenuPersonagens::PropagandaCompleta);
}

void MenuPersonagens::Start() {
  // The portraits are made when the shop first opens: made with every scene, they were
  // megabytes held through runs that never open it.
  controle_ = dynamic_cast<Component*>(FindObjectOfType<ControleMenuMain>());
}

void MenuPersonagens::OnDestroy() {
  // The listener is held by the Ads object, so it has to be taken off there when this menu goes.
  TerminaInscricao();
}

ControleMenuMain* MenuPersonagens::Controle() {
  if (!controle_) controle_ = dynamic_cast<Component*>(FindObjectOfType<ControleMenuMain>());
  return dynamic_cast<ControleMenuMain*>(controle_.Get());
}

Personagens* MenuPersonagens::catalogo() const {
  // Called afresh at each use, and the calls must reach the same object: ComprarItem sets
  // `liberado` through one and Codificar saves through another.
  return Personagens::Compartilhado(personagens);
}

void MenuPersonagens::SomClick() {
  if (auto* m = FindObjectOfType<ui::ClickSound>()) m->SomClick();
}

bool MenuPersonagens::aberto() const {
  return painel && painel->activeInHierarchy();
}

void MenuPersonagens::Abrir() {
  if (painel) painel->SetActive(true);
  // The record is read before the buttons are made, because PreparaMenu picks the locked or the
  // open look by `liberado`.
  Decodificar();
  PreparaMenu();
}

void MenuPersonagens::Fechar() {
  SomClick();
  if (painel) painel->SetActive(false);
}

void MenuPersonagens::Decodificar() {
  if (Personagens* c = catalogo()) RegistroModelos::Carregar(*c);
}

void MenuPersonagens::Codificar() {
  // Saving comes first, then the rebuild, which turns the button just unlocked into one that can
  // be selected.
  if (Personagens* c = catalogo()) RegistroModelos::Gravar(*c);
  PreparaMenu();
}

void MenuPersonagens::PreparaMenu() {
  if (!content) return;
  // Gone from sight at once; destruction itself waits for the frame's end.
  const auto velhos = content->transform().children();
  // The loop walks its own copy of the child list, so changes to the container cannot disturb it.
  for (Transform* filho : velhos) {
    filho->gameObject().SetActive(false);
    Destroy(filho->gameObject());
  }
  Personagens* c = catalogo();
  if (!c) return;
  ControleMenuMain* controle = Controle();
  // Written at each rebuild, so after a purchase the text follows the spending.
  if (textEstrelas && controle) textEstrelas->SetText(std::to_string(controle->EstrelasAtuais()));
  Engine& engine = Engine::Get();
  const int n = static_cast<int>(c->personagens.size());
  for (int i = 0; i < n; ++i) {
    GameObject* botao = engine.Instantiate(botaoTemplate, &content->transform());
    ItemComprar* item = botao ? botao->GetComponent<ItemComprar>() : nullptr;
    // Ends the whole list and not just this button: the others come from the same template and
    // would fail alike.
    if (!item) {
      LogError("<MENUPER> the button template '{}' has no ItemComprar", botaoTemplate.path);
      return;
    }
    if (auto* r = botao->GetComponent<ui::UIRect>()) {
      // Fills row by row, to the right and down. With 3 columns, item 4 lands in column 1 of row
      // 1, one cell across and one cell below the start. A column count below 1 is taken as 1,
      // which avoids dividing by zero.
      const int coluna = i % std::max(colunas, 1), linha = i / std::max(colunas, 1);
      r->anchoredPosition = {coluna * celula.x, -linha * celula.y};
    }
    const PersonagemInfo& info = c->personagens[static_cast<std::size_t>(i)];
    item->index = i;
    item->SetTitulo(info.tituloItem);
    item->SetPreco(info.preco);
    TextureRef retrato;
    // A portrait is asked for only when the catalogue names no picture. Entry i belongs to
    // template i + 1, so entry 0 shows template 1.
    if (info.imagemItem.empty() && controle)
      retrato = Retratos::De(controle->CaminhoModelo(i + 1), TipoRetrato::corpo);
    item->SetImagem(retrato, info.imagemItem);
    // The handlers capture this reference and the position by value and test the reference when
    // called, so a press that comes after the menu is gone does nothing.
    Ref<MenuPersonagens> eu = this;
    if (info.liberado) {
      item->SetBloqueado(false, defaultMaterial);
      item->AoPressionar([eu, i] {
        if (eu) eu->SelecionarItem(i);
      });
    } else {
      item->SetBloqueado(true, lockedMaterial);
      // The picture of a locked character does not answer a press; only the two buy buttons get
      // handlers.
      item->AoPressionar({});
      item->AoComprar([eu, i] {
        if (eu) eu->ComprarItem(i);
      });
      item->AoComprarComVideo([eu, i] {
        if (eu) eu->PropagandaComprarItem(i);
      });
    }
  }
}

void MenuPersonagens::SelecionarItem(int position) {
  Log("<MENUPER> SELECIONA Item {} usa +1: ", position);
  SomClick();
  if (ControleMenuMain* c = Controle()) {
    // The model changes before the level display is refreshed and the fade is shown, so both
    // follow the new character. Position 0 asks for template 1.
    c->MudarModeloPlayer(position + 1);
    c->AtualizaUILevel();
    c->MostraFade();
  }
  if (painel) painel->SetActive(false);
}

void MenuPersonagens::ComprarItem(int position) {
  Log("<MENUPER> Compra Item {}", position);
  Personagens* c = catalogo();
  ControleMenuMain* controle = Controle();
  // All of this is checked before any star is spent, so a call that cannot finish costs nothing.
  if (!c || !controle || position < 0 || position >= static_cast<int>(c->personagens.size()))
    return;
  PersonagemInfo& info = c->personagens[static_cast<std::size_t>(position)];
  // A balance equal to the price is enough: 50 stars buy an item that costs 50, while 49 only
  // bring up the message.
  if (controle->EstrelasAtuais() < info.preco) {
    Log("<MENUPER> NO MONEY!");
    controle->MensagemGeral(TextManager::GetText("NOMONEY"));
    return;
  }
  // The stars go before Codificar runs, since its rebuild writes the balance into the panel.
  controle->GastouEstrelas(info.preco);
  info.liberado = true;
  Log("<MENUPER> GASTOU MONEY! Comprou: {}", info.tituloItem);
  Codificar();
  Liberado(position);
  if (auto* analytics = FindObjectOfType<AnalyticsCentral>())
    analytics->EventoCompraModelo(position, controle->EstrelasAtuais(), info.tituloItem);
}

void MenuPersonagens::PropagandaComprarItem(int position) {
  Log("<MENUPER> Propaganda para item: {}", position);
  // The completion event carries no position, so PropagandaCompleta reads the wanted item from
  // this field.
  numeroItemLiberar = position;
  Ads* ads = FindObjectOfType<Ads>();
  if (!ads) {
    LogError("<MENUPER> ERRO sem ADS!");
    return;
  }
  TerminaInscricao();  // one video at a time: a new ask replaces a subscription left open
  Ref<MenuPersonagens> eu = this;
  // The subscription is recorded before the video is asked for, so that a result arriving during
  // ShowAd already finds it and can end it.
  adsInscrito_ = ads;
  inscricao_ = ads->eventoCompletaReward.AddListener([eu] {
    if (eu) eu->PropagandaCompleta();
  });
  // The result comes after the completion event of a finished video, and for a skipped or
  // failed one alone: either way this ask is over.
  ads->ShowAd([eu](ads::ShowResult) {
    if (eu) eu->TerminaInscricao();
  });
}

void MenuPersonagens::TerminaInscricao() {
  // 0 stands for no subscription, so a second call changes nothing. When the Ads object is already
  // gone there is nothing to remove and only the fields are cleared.
  if (Ads* ads = adsInscrito_.Get(); ads && inscricao_ != 0)
    ads->eventoCompletaReward.RemoveListener(inscricao_);
  adsInscrito_ = nullptr;
  inscricao_ = 0;
}

void MenuPersonagens::PropagandaCompleta() {
  Log("<MENUPER> Completou ADS! Libera item: {}", numeroItemLiberar);
  Personagens* c = catalogo();
  // The field can also be set from data, so it is checked against the catalogue before it is used
  // as an index.
  if (!c || numeroItemLiberar < 0 || numeroItemLiberar >= static_cast<int>(c->personagens.size()))
    return;
  PersonagemInfo& info = c->personagens[static_cast<std::size_t>(numeroItemLiberar)];
  info.liberado = true;
  Log("<MENUPER> ADS : Comprou: {}", info.tituloItem);
  Codificar();
  // A copy, so that the selection and the report name the same item even if the field changes in
  // between.
  const int liberado = numeroItemLiberar;
  Liberado(liberado);
  if (auto* analytics = FindObjectOfType<AnalyticsCentral>())
    analytics->EventoAdsModelo(liberado, info.tituloItem);
}

void MenuPersonagens::Liberado(int position) {
  // Selecting closes the shop first; the message and the confetti come after it. `position` must
  // be a valid entry, as it is used below without a check; both callers have tested it by then.
  SelecionarItem(position);
  const Personagens* c = catalogo();
  ControleMenuMain* controle = Controle();
  if (!c || !controle) return;
  controle->MensagemGeral(c->personagens[static_cast<std::size_t>(position)].tituloItem + "\n" +
                          TextManager::GetText("LIBERADO"));
  controle->EfeitoConfete();
}

}  // namespace hop
