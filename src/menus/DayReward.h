#pragma once
// The daily reward: a prize of stars once for each of the first seven days after the first
// launch. Days count from the moment of the first launch ("install"), not by the calendar:
// day 0 is the first 24 hours, day 1 the next, up to day 6. When a map starts it checks the
// time since then and, if the current day's prize ("PR0".."PR6") has not been given, shows the
// prize panel; the flag is stored before the panel shows, so a prize is offered once even if
// the panel is never closed. Closing the panel adds the stars with confetti and, on days 1, 3
// and 5, sends that day's analytics event. The first launch gives nothing; day 0 gives its
// prize only from the fifth hour on.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "state/DataHora.h"

namespace hop {

class ControleMenuMain;
class GameObject;
namespace ui {
class Image;
class Text;
}  // namespace ui

struct PremioInfo {
  std::string imagePremio;  // picture (a sprite name or PNG path)
  std::string nomePremio;   // text id of its name in the text catalogue
  int valorPremio = 0;      // stars given
  bool operator==(const PremioInfo&) const = default;
};

template <>
struct FieldCodec<PremioInfo> {
  static bool Read(const json& j, PremioInfo& out, ReadContext& ctx, std::string& why);
  static json Write(const PremioInfo& p);
};

class DayReward : public Behaviour {
 public:
  DataHoraLocal data_install;      // the first launch, read from "install"
  DataHoraLocal now;               // when this object started
  int dias_install = 0;            // whole days since the first launch
  std::int64_t horas_install = 0;  // whole hours since the first launch
  Ref<GameObject> menu_premio;     // the prize panel
  Ref<ui::Image> imagePremio;
  Ref<ui::Text> textDia;
  Ref<ui::Text> textNomePremio;
  Ref<ui::Text> textValorPremio;
  int valorRecebido = 0;            // stars the panel gives when it closes
  int diaAtual = 0;                 // the day whose prize the panel shows
  std::vector<PremioInfo> premios;  // entry d is day d's prize

  static constexpr int kHorasDia0 = 5;  // day 0 gives its prize from this hour on

  static void Reflect(TypeBuilder<DayReward>& t);

  void Start() override;
  void Update() override;

  void GanhaPremio(int day);
  void BotaoFecharMenu();
  // Development key "x": the first launch one day earlier.
  void CheatDia();

  [[nodiscard]] bool aberto() const;

 private:
  [[nodiscard]] ControleMenuMain* Controle();
  Ref<Component> controle_;
};

}  // namespace hop
