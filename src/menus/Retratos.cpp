#include "menus/Retratos.h"

#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace hop {
namespace {

std::map<std::pair<std::string, TipoRetrato>, TextureRef>& Cache() {
  static std::map<std::pair<std::string, TipoRetrato>, TextureRef> cache;
  return cache;
}

// Far below every map, so that nothing of the scene is near the picture's camera.
constexpr vec3 kEstudio{0, -400, 0};

struct Enquadramento {
  vec3 olho;  // from the character's feet, which stand at the origin facing +z
  vec3 alvo;
  float fov;  // degrees, vertical
  glm::ivec2 tamanho;
};

Enquadramento De(TipoRetrato tipo) {
  if (tipo == TipoRetrato::icone) return {{0.45f, 1.5f, 2.1f}, {0, 1.3f, 0}, 30, {256, 256}};
  return {{0.75f, 1.2f, 3.6f}, {0, 0.88f, 0}, 30, {320, 320}};
}

TextureRef Renderiza(const std::string& modelo, TipoRetrato tipo) {
  RenderSystem* render = RenderSystem::Get();
  if (!render || !render->drawsPixels()) return nullptr;
  Engine& engine = Engine::Get();
  GameObject& suporte = engine.CreateObject("Retrato");
  suporte.SetActive(false);  // the copy under it never wakes
  suporte.transform().SetPosition(kEstudio);
  GameObject* copia = engine.Instantiate(TemplateRef{modelo}, &suporte.transform());
  TextureRef textura;
  if (copia) {
    copia->transform().SetLocalPosition(vec3(0));
    const Enquadramento e = De(tipo);
    SceneDraw cena;
    ViewSetup& v = cena.view;
    v.eye = kEstudio + e.olho;
    v.forward = glm::normalize(e.alvo - e.olho);
    v.view = glm::lookAt(v.eye, kEstudio + e.alvo, vec3(0, 1, 0));
    v.aspect = float(e.tamanho.x) / float(e.tamanho.y);
    v.fieldOfView = e.fov;
    v.nearClip = 0.1f;
    v.farClip = 20;
    v.projection = glm::perspective(glm::radians(e.fov), v.aspect, v.nearClip, v.farClip);
    v.clear = true;
    v.clearColor = {1, 0, 1, 1};  // a key colour no lit mesh gives: cut out below
    cena.environment.lightDirection = {-0.45f, -0.6f, -0.65f};
    cena.environment.shadows = false;
    cena.environment.fogColor = vec4(0);
    for (MeshRenderer* r : copia->GetComponentsInChildren<MeshRenderer>(true))
      if (r->enabled)
        if (MeshRef mesh = r->meshData())
          cena.meshes.push_back({std::move(mesh), r->transform().LocalToWorld(), *r->material()});
    Image imagem = render->graphics().RenderOffscreen(cena, e.tamanho);
    for (int y = 0; y < imagem.height(); ++y)
      for (int x = 0; x < imagem.width(); ++x)
        if (const Rgba8 p = imagem.At(x, y); p.r > 250 && p.g < 5 && p.b > 250)
          imagem.Set(x, y, {0, 0, 0, 0});
    if (!imagem.empty()) textura = Texture::Make(std::move(imagem));
  } else {
    LogWarning("<MENUS> no picture of '{}': the template does not load", modelo);
  }
  engine.Destroy(suporte);
  return textura;
}

}  // namespace

TextureRef Retratos::De(const std::string& modelo, TipoRetrato tipo) {
  if (modelo.empty()) return nullptr;
  auto& cache = Cache();
  const auto chave = std::make_pair(modelo, tipo);
  if (auto it = cache.find(chave); it != cache.end()) return it->second;
  TextureRef t = Renderiza(modelo, tipo);
  // A headless run keeps asking nothing of the renderer: it has no pixels to give.
  cache[chave] = t;
  return t;
}

void Retratos::Esquece() {
  Cache().clear();
}

}  // namespace hop
