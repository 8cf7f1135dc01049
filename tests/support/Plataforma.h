#pragma once
// Test support: a stand-in component for the scene loader's tests and its fuzz target, with a
// field of every kind the reflection table reads, an event, and methods of every argument kind.
// Its source (Plataforma.cpp, which registers it) is compiled into the programs that use it.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace hop::test {

enum class Modo { parado, andando, voando };

class Plataforma : public Behaviour {
 public:
  float velocidade = 1.5f;
  int voltas = 2;
  unsigned mascara = 0;
  long long grande = 0;
  bool ligada = false;
  std::string nome = "x";
  vec2 tamanho{0};
  vec3 alvo{0};
  vec4 cor{1};
  quat giro{1, 0, 0, 0};
  Modo modo = Modo::parado;
  Ref<GameObject> outro;
  Ref<Plataforma> par;
  std::vector<Ref<GameObject>> pontos;
  std::vector<float> pesos;
  std::vector<std::string> nomes;
  TemplateRef modelo;
  Event onChega;
  int chamadas = 0;
  int ultimoArg = 0;

  void Liga() {
    ligada = true;
    ++chamadas;
  }
  void Conta(int n) {
    ultimoArg = n;
    ++chamadas;
  }
  void Escala(float f) { velocidade *= f; }
  void Nomeia(std::string s) { nome = std::move(s); }
  void Alterna(bool b) { ligada = b; }
  bool Validate(std::string& why) const override {
    if (velocidade < 0) return why = "velocidade must not be negative", false;
    return true;
  }
  static void Reflect(TypeBuilder<Plataforma>& t);
};

}  // namespace hop::test
