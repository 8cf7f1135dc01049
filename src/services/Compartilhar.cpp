/*
 * Takes the finished frame as a picture, saves it and opens the share sheet with translated texts;
 * a missing picture does not stop the sharing.
 */
#include "services/Compartilhar.h"

#include "platform/core/Log.h"
#include "platform/render/CacheFolder.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/ShareSheet.h"
#include "text/TextManager.h"

namespace hop {

std::filesystem::path ArquivoCompartilhado() {
  const std::filesystem::path pasta = TemporaryCacheFolder();
  // An empty folder must stay an empty path: joined with the file name it would become a relative
  // path in the working directory.
  return pasta.empty() ? std::filesystem::path() : pasta / kArquivoCompartilhado;
}

Routine CompartilhaTela() {
  co_await EndOfFrame();  // the frame is completely drawn
  const std::string assunto = TextManager::GetText("shareTitulo");
  const std::string mensagem = TextManager::GetText("shareText");

  share::ShareRequest pedido;
  RenderSystem* render = RenderSystem::Get();
  const Image tela = render ? render->CaptureScreen() : Image{};
  // With no picture, no path or a failed write, the request keeps an empty file list and carries
  // only subject and text.
  const std::filesystem::path arquivo = ArquivoCompartilhado();
  if (tela.empty())
    LogWarning("<SHARE> no picture to share: nothing is drawn in a headless run");
  else if (!arquivo.empty() && WritePng(arquivo, tela, false))
    pedido.files.push_back(arquivo);

  pedido.subject = assunto;
  pedido.text = mensagem;
  pedido.onResult = [](share::ShareResult resultado, const std::string& alvo) {
    Log("Share result: {}, selected app: {}", share::ResultName(resultado), alvo);
  };
  share::Sheet().Share(std::move(pedido));
}

}  // namespace hop
