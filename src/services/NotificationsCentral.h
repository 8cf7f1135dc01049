#pragma once
// The two reminders that bring the player back: scheduled once per installation, 24 and 48
// hours after the first start of a scene that holds this object, with the texts of the language
// loaded at that moment. The stored flag "Notifica1" is written before scheduling, so a failure
// while scheduling is not tried again at a later start.
#include "platform/core/Component.h"

namespace hop {

template <class T>
class TypeBuilder;

class NotificationsCentral : public Behaviour {
 public:
  static constexpr const char* kCanal = "channel_id";

  void Start() override;

  static void Reflect(TypeBuilder<NotificationsCentral>& t);
};

}  // namespace hop
