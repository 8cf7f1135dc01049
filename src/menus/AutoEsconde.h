#pragma once
// Hides its object again a moment after it was shown: the tap marker, the message box, the
// status icons and the fade overlay. Showing it again while it is up (a new message text, the
// marker moved to a new tap) starts the moment over. The time is real time, so feedback
// still clears while the game is paused or slowed; one long stall (a scene load) counts as
// at most 0.1 s, so an overlay shown as a scene opens is still seen.
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hop {

template <class T>
class TypeBuilder;

class AutoEsconde : public Behaviour {
 public:
  float tempo = 1.5f;     // s of real time it stays shown
  bool desbotar = false;  // fade its pictures and texts out over that time

  static void Reflect(TypeBuilder<AutoEsconde>& t);
  bool Validate(std::string& why) const override;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Starts the moment over.
  void Reinicia();
  // Seconds shown so far.
  [[nodiscard]] float passado() const { return passado_; }

 private:
  // What the player sees change when the object is shown anew: its place and its text.
  struct Assinatura {
    std::optional<vec2> lugar;
    std::string texto;
    bool operator==(const Assinatura&) const = default;
  };
  [[nodiscard]] Assinatura AssinaturaAgora() const;
  void Desbota(float fade);

  float passado_ = 0;
  Assinatura assinatura_;
};

}  // namespace hop
