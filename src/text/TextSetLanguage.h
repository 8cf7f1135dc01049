#pragma once
// Fills its object's label with the catalogue's text for `textId` each time the object is
// shown, at the end of that frame: the UI text when the object has one, else its world text.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace hop {

class TextSetLanguage : public Behaviour {
 public:
  std::string textId;  // the catalogue id of the label's text

  void OnEnable() override { StartRoutine(MostrarTexto()); }

  static void Reflect(TypeBuilder<TextSetLanguage>& t);

 private:
  Routine MostrarTexto();
};

}  // namespace hop
