/*
 * Registers the test component Plataforma with the reflection system: first its enum, then its
 * fields, methods and event by name, and last the component type itself.
 */
#include "support/Plataforma.h"

#include "platform/core/ReflectCodecs.h"

// Stands outside the namespace and so takes the full type name, unlike HOP_COMPONENT below.
HOP_ENUM(hop::test::Modo, parado, andando, voando)

namespace hop::test {

// Reflected after HOP_ENUM, which its enum field needs.
void Plataforma::Reflect(TypeBuilder<Plataforma>& t) {
  // Each string is the name the member is known by in reflection, so renaming one also means
  // changing the test data that uses it.
  t.Field("velocidade", &Plataforma::velocidade)
      .Field("voltas", &Plataforma::voltas)
      .Field("mascara", &Plataforma::mascara)
      .Field("grande", &Plataforma::grande)
      .Field("ligada", &Plataforma::ligada)
      .Field("nome", &Plataforma::nome)
      .Field("tamanho", &Plataforma::tamanho)
      .Field("alvo", &Plataforma::alvo)
      .Field("cor", &Plataforma::cor)
      .Field("giro", &Plataforma::giro)
      .Field("modo", &Plataforma::modo)
      .Field("outro", &Plataforma::outro)
      .Field("par", &Plataforma::par)
      .Field("pontos", &Plataforma::pontos)
      .Field("pesos", &Plataforma::pesos)
      .Field("nomes", &Plataforma::nomes)
      .Field("modelo", &Plataforma::modelo)
      .Method("Liga", &Plataforma::Liga)
      .Method("Conta", &Plataforma::Conta)
      .Method("Escala", &Plataforma::Escala)
      .Method("Nomeia", &Plataforma::Nomeia)
      .Method("Alterna", &Plataforma::Alterna)
      .Event("onChega", &Plataforma::onChega);
}
HOP_COMPONENT(Plataforma)

}  // namespace hop::test
