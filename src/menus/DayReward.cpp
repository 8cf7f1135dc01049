/*
 * Turns the time since the stored first launch into a day number and gives that day's prize
 * through a panel. Start does the count, stores the day's flag and calls GanhaPremio, which fills
 * the panel and leaves the amount in valorRecebido. The stars reach the controller only in
 * BotaoFecharMenu, where diaAtual, also set by GanhaPremio, picks the analytics event. CheatDia
 * changes just the stored date, so its effect shows at the next Start.
 */
#include "menus/DayReward.h"

#include <fmt/format.h>

#include "menus/ControleMenuMain.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/ClickSound.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AnalyticsCentral.h"
#include "text/TextManager.h"

namespace hop {

HOP_COMPONENT(DayReward)

bool FieldCodec<PremioInfo>::Read(const json& j, PremioInfo& out, ReadContext& ctx,
                                  std::string& why) {
  if (!j.is_object()) return why = "expected {imagePremio, nomePremio, valorPremio}", false;
  // A key missing from the object leaves that field of out as it was, while an unknown key fails
  // the whole read.
  for (const auto& [nome, valor] : j.items()) {
    bool ok = true;
    if (nome == "imagePremio")
      ok = FieldCodec<std::string>::Read(valor, out.imagePremio, ctx, why);
    else if (nome == "nomePremio")
      ok = FieldCodec<std::string>::Read(valor, out.nomePremio, ctx, why);
    else if (nome == "valorPremio")
      ok = FieldCodec<int>::Read(valor, out.valorPremio, ctx, why);
    else
      return why = nome + ": unknown field", false;
    if (!ok) return why = nome + ": " + why, false;
  }
  if (out.valorPremio < 0) return why = "valorPremio: a prize cannot take stars", false;
  return true;
}

json FieldCodec<PremioInfo>::Write(const PremioInfo& p) {
  return {
      {"imagePremio", p.imagePremio}, {"nomePremio", p.nomePremio}, {"valorPremio", p.valorPremio}};
}

void DayReward::Reflect(TypeBuilder<DayReward>& t) {
  t.Field("dias_install", &DayReward::dias_install)
      .Field("horas_install", &DayReward::horas_install)
      .Field("menu_premio", &DayReward::menu_premio)
      .Field("imagePremio", &DayReward::imagePremio)
      .Field("textDia", &DayReward::textDia)
      .Field("textNomePremio", &DayReward::textNomePremio)
      .Field("textValorPremio", &DayReward::textValorPremio)
      .Field("valorRecebido", &DayReward::valorRecebido)
      .Field("diaAtual", &DayReward::diaAtual)
      .Field("premios", &DayReward::premios)
      .Method("GanhaPremio", &DayReward::GanhaPremio)
      .Method("BotaoFecharMenu", &DayReward::BotaoFecharMenu)
      .Method("CheatDia", &DayReward::CheatDia);
}

ControleMenuMain* DayReward::Controle() {
  // ControleMenuMain is not itself a Component, so the reference is held through the object's
  // Component side and cast across again on return. When nothing is found both casts give null,
  // and the next call searches again.
  if (!controle_) controle_ = dynamic_cast<Component*>(FindObjectOfType<ControleMenuMain>());
  return dynamic_cast<ControleMenuMain*>(controle_.Get());
}

bool DayReward::aberto() const {
  return menu_premio && menu_premio->activeInHierarchy();
}

void DayReward::Start() {
  (void)Controle();
  const Relogio relogio = Relogio::Agora();
  now = relogio.Local();
  const std::string instalado = PlayerPrefs::GetString("install", "");
  if (instalado.empty()) {
    const std::string texto = TextoDataHora(now, relogio.offset);
    PlayerPrefs::SetString("install", texto);
    Log("<<DAYRWD>> JOGO PRIMEIRA VEZ: {}", texto);
    return;
  }
  const std::optional<DataHoraLocal> lido = LerDataHora(instalado, relogio.offset);
  if (!lido) {
    // Not a date this game wrote: the count starts again from now rather than never.
    LogWarning("<<DAYRWD>> 'install' is not a date ({}): starting the days again", instalado);
    PlayerPrefs::SetString("install", TextoDataHora(now, relogio.offset));
    return;
  }
  data_install = *lido;
  const Intervalo span = IntervaloEntre(data_install, now);
  dias_install = span.dias;
  horas_install = span.horas;
  Log("<<DAYRWD>> JOGO INSTALADO Dias : {} horas_install: {} minutos: {}", dias_install,
      horas_install, span.minutos);
  // The count is negative when the clock now stands a day or more before the stored launch.
  if (dias_install < 0 || dias_install > 6) return;
  // Launched at 10:00, a start at 14:59 counts 4 hours and leaves here; one at 15:00 counts 5 and
  // goes on. Leaving before the flag is stored keeps the prize available for a later start the
  // same day.
  if (dias_install == 0 && horas_install < kHorasDia0) return;
  // Only the current day's key is looked at: 50 hours after the launch is day 2, key "PR2". A day
  // that passes without a start loses its prize, as nothing goes back to it.
  const std::string chave = "PR" + std::to_string(dias_install);
  if (PlayerPrefs::GetInt(chave, 0) != 0) return;
  PlayerPrefs::SetInt(chave, 1);
  GanhaPremio(dias_install);
}

void DayReward::Update() {
  if (Input::GetDevKeyDown(Key::x)) CheatDia();
}

void DayReward::GanhaPremio(int day) {
  diaAtual = day;
  if (menu_premio) menu_premio->SetActive(true);
  Log("<<DAYRWD>> Ganha premio Dia: {}", day);
  // Checked before premios is indexed, since the list's length comes from data. Without an entry
  // valorRecebido becomes 0, so closing the panel adds no stars.
  if (day < 0 || day >= static_cast<int>(premios.size())) {
    LogError("<<DAYRWD>> ERRO - maior esperado / registrado! {}", day);
    valorRecebido = 0;
    return;
  }
  const PremioInfo& premio = premios[static_cast<std::size_t>(day)];
  if (textDia) textDia->SetText(TextManager::GetText("dia") + " " + std::to_string(day));
  if (imagePremio) imagePremio->SetSprite(premio.imagePremio);
  if (textNomePremio) textNomePremio->SetText(TextManager::GetText(premio.nomePremio));
  if (textValorPremio) textValorPremio->SetText("+" + std::to_string(premio.valorPremio));
  valorRecebido = premio.valorPremio;
}

void DayReward::BotaoFecharMenu() {
  if (menu_premio) menu_premio->SetActive(false);
  if (auto* m = FindObjectOfType<ui::ClickSound>()) m->SomClick();
  ControleMenuMain* c = Controle();
  // Leaving here keeps valorRecebido, so a later close that finds the controller can still give
  // the stars.
  if (!c) return;
  c->PegouEstrela(valorRecebido);
  valorRecebido = 0;  // a prize is given once, however often the panel is closed
  c->EfeitoConfete();
  // Comes after PegouEstrela, so the balance sent with the event counts the prize just given.
  auto* analytics = FindObjectOfType<AnalyticsCentral>();
  if (!analytics) return;
  switch (diaAtual) {
    case 5:
      analytics->EventoDia5(c->MaiorMapa(), c->EstrelasAtuais());
      break;
    case 3:
      analytics->EventoDia3(c->MaiorMapa(), c->EstrelasAtuais());
      break;
    case 1:
      analytics->EventoDia1(c->MaiorMapa(), c->EstrelasAtuais());
      break;
    default:
      break;  // days 0, 2, 4 and 6 send nothing
  }
}

void DayReward::CheatDia() {
  const Relogio relogio = Relogio::Agora();
  const std::optional<DataHoraLocal> lido =
      LerDataHora(PlayerPrefs::GetString("install", ""), relogio.offset);
  // A missing or unreadable date counts as now. A launch 30 hours ago becomes 54 hours ago, which
  // moves the next Start from day 1 to day 2; the "PR" flags stay, so a day already given is not
  // given again.
  const DataHoraLocal antes{(lido ? lido->ticks : relogio.Local().ticks) - kTicksPorDia};
  const std::string texto = TextoDataHora(antes, relogio.offset);
  PlayerPrefs::SetString("install", texto);
  Log(">> CHEAT JOGO PRIMEIRA VEZ: {}", texto);
}

}  // namespace hop
