/*
 * Passes share requests to the installed sheet and supplies the default one, an in-game panel.
 * Open moves a request into a new SharePanel and lays out its screen; the three buttons lead to
 * OpenFolder, CopyPath or Cancel, which all end in Finish. Finish destroys the panel's object and
 * reports the result. Both Finish and OnDestroy take the callback out of the panel before calling
 * it, so whichever runs first is the one that reports.
 */
#include "platform/services/ShareSheet.h"

#include <SDL.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/render/Image.h"
#include "platform/render/Texture.h"
#include "platform/services/PanelParts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace hop::share {

HOP_COMPONENT(SharePanel)

using services::Backdrop;
using services::Paint;
using services::Part;
using services::Press;
using services::Write;

namespace {

constexpr int kShareOrder = 950;  // above the game, below adverts
constexpr vec4 kInk{0.13f, 0.14f, 0.2f, 1};

class LocalSheet : public ShareSheet {
 public:
  void Share(ShareRequest request) override { SharePanel::Open(std::move(request)); }
};

// Made on first use with the local sheet, so Sheet works before anyone calls SetSheet.
std::shared_ptr<ShareSheet>& Slot() {
  static std::shared_ptr<ShareSheet> s = std::make_shared<LocalSheet>();
  return s;
}

// The address of a folder for the system to open.
std::string FolderAddress(const std::filesystem::path& folder) {
  return "file://" + folder.string();
}

}  // namespace

const char* ResultName(ShareResult result) {
  switch (result) {
    case ShareResult::Shared:
      return "Shared";
    case ShareResult::NotShared:
      return "NotShared";
    default:
      return "Unknown";
  }
}

ShareSheet& Sheet() {
  return *Slot();
}
void SetSheet(std::shared_ptr<ShareSheet> sheet) {
  // Null brings the local panel back, so the slot always holds a sheet for Sheet to dereference. A
  // reference obtained from Sheet earlier is valid only while something still owns that sheet.
  Slot() = sheet ? std::move(sheet) : std::make_shared<LocalSheet>();
}

void SharePanel::Reflect(TypeBuilder<SharePanel>& t) {
  t.Field("subject", &SharePanel::subject)
      .Field("text", &SharePanel::text)
      .Field("file", &SharePanel::file)
      .Method("OpenFolder", &SharePanel::OpenFolder)
      .Method("CopyPath", &SharePanel::CopyPath)
      .Method("Cancel", &SharePanel::Cancel);
}

void SharePanel::OpenFolder() {
  // For /a/b/shot.png the folder opened is /a/b.
  if (!file.empty()) Application::OpenURL(FolderAddress(std::filesystem::path(file).parent_path()));
  // Without a file the result is NotShared, though the target still names the button.
  Finish(file.empty() ? ShareResult::NotShared : ShareResult::Shared, "Open folder");
}

void SharePanel::CopyPath() {
  if (!file.empty() && SDL_SetClipboardText(file.c_str()) != 0)
    LogWarning("<SHARE> the path could not go to the clipboard: {}", SDL_GetError());
  Finish(file.empty() ? ShareResult::NotShared : ShareResult::Shared, "Copy path");
}

void SharePanel::Cancel() {
  Finish(ShareResult::NotShared, "");
}

// The callback is taken out before Destroy, because OnDestroy would otherwise report NotShared for
// the same request. It is called last and from a local, so it needs nothing from the panel by
// then.
void SharePanel::Finish(ShareResult result, const std::string& target) {
  auto done = std::move(onResult_);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  onResult_ = nullptr;
  Destroy(gameObject());
  if (done) done(result, target);
}

void SharePanel::OnDestroy() {
  // Torn down without a choice (replaced, or the program ends).
  if (auto done = std::move(onResult_)) {
    onResult_ = nullptr;
    done(ShareResult::NotShared, "");
  }
}

SharePanel& SharePanel::Open(ShareRequest request) {
  // Cancelling the open panel first lets its requester hear NotShared before the new panel exists.
  for (SharePanel* old : Engine::Get().FindObjectsOfType<SharePanel>()) old->Cancel();
  GameObject& screen = services::NewScreen("Compartilhar", kShareOrder);
  auto& panel = screen.AddComponent<SharePanel>();
  panel.subject = request.subject;
  panel.text = request.text;
  // Only the first file is kept; the panel ignores the others.
  panel.file = request.files.empty() ? "" : request.files.front().string();
  panel.onResult_ = std::move(request.onResult);

  // Siblings draw in order, so the backdrop must be created before the card to lie under it.
  Backdrop(screen, vec4(0.02f, 0.03f, 0.06f, 0.78f));
  GameObject& card = Part(screen, "Cartao", vec2(0.05f, 0.1f), vec2(0.95f, 0.9f));
  // Presses on the card fall through to the backdrop, whose button has no listener.
  Paint(card, vec4(0.97f, 0.97f, 0.99f, 1), "bar").raycastTarget = false;
  Write(Part(card, "Cabecalho", vec2(0.05f, 0.9f), vec2(0.95f, 0.98f)), "Share", 64, kInk, true);
  GameObject& frame = Part(card, "Figura", vec2(0.08f, 0.37f), vec2(0.92f, 0.89f));
  Paint(frame, vec4(0.85f, 0.87f, 0.92f, 1), "bar").raycastTarget = false;
  // A size of -24 on a full stretch with a centred pivot leaves a margin of 12 units on each side.
  GameObject& picture = Part(frame, "Imagem", vec2(0), vec2(1), vec2(0), vec2(-24));
  // No file and a file that yields no picture both give an empty image, which leads to the text
  // branch below.
  const hop::Image shot = panel.file.empty() ? hop::Image{} : ReadPng(panel.file);
  if (!shot.empty()) {
    auto& image = Paint(picture, vec4(1));
    image.SetTexture(Texture::Make(shot));
    image.preserveAspect = true;
    image.raycastTarget = false;
  } else {
    Write(picture, panel.file.empty() ? "(no picture)" : panel.file, 40, kInk);
  }
  Write(Part(card, "Assunto", vec2(0.06f, 0.29f), vec2(0.94f, 0.36f)), panel.subject, 52, kInk,
        true);
  Write(Part(card, "Mensagem", vec2(0.06f, 0.2f), vec2(0.94f, 0.29f)), panel.text, 44, kInk);
  Write(Part(card, "Arquivo", vec2(0.06f, 0.155f), vec2(0.94f, 0.195f)),
        std::filesystem::path(panel.file).filename().string(), 34,
        vec4(0.4f, 0.42f, 0.5f, 1));
  // One button of the bottom row; x0 and x1 are fractions of the card's width, and acao is the
  // panel method its press runs.
  struct Escolha {
    const char* nome;
    const char* rotulo;
    float x0, x1;
    vec4 cor;
    void (SharePanel::*acao)();
  };
  const Escolha escolhas[] = {
      {"AbrirPasta", "Open folder", 0.04f, 0.35f, vec4(0.3f, 0.62f, 0.95f, 1), &SharePanel::OpenFolder},
      {"CopiarCaminho", "Copy path", 0.36f, 0.64f, vec4(0.32f, 0.75f, 0.45f, 1), &SharePanel::CopyPath},
      {"Cancelar", "Cancel", 0.65f, 0.96f, vec4(0.62f, 0.64f, 0.7f, 1), &SharePanel::Cancel},
  };
  for (const Escolha& e : escolhas) {
    GameObject& b = Part(card, e.nome, vec2(e.x0, 0.035f), vec2(e.x1, 0.135f));
    Paint(b, e.cor, "bar");
    // The Ref is tested at press time, so a press after the panel is gone does nothing. The method
    // pointer is copied because the lambda outlives the local array.
    Press(b, [p = Ref<SharePanel>(&panel), acao = e.acao] {
      if (p) ((*p).*acao)();
    });
    Write(Part(b, "Texto", vec2(0), vec2(1)), e.rotulo, 40, vec4(1), true);
  }
  Log("<SHARE> share sheet: \"{}\" with {}", panel.subject,
      panel.file.empty() ? "no file" : panel.file);
  return panel;
}

}  // namespace hop::share
