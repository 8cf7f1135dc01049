/*
 * Builds and runs the screens of the local ad network: full-screen interstitials, rewarded videos
 * and banner strips. LocalAds::OpenPanel lays out the widgets and gives an AdPanel the callbacks
 * and the widgets it must animate; from then on the panel's Update drives the countdown, the
 * progress and the end of a video. Close, Skip and a finished video meet in End, which reports the
 * outcome, while DestroyPanel and OnDestroy take a panel away without reporting. A panel that
 * covers the game owes one Uncover, and covers_ tracks that debt across these ways out.
 */
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/HousePicture.h"
#include "platform/services/LocalAds.h"
#include "platform/services/PanelParts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

HOP_ENUM(hop::ads::AdKind, interstitial, banner, rewarded)

namespace hop::ads {

HOP_COMPONENT(AdPanel)

using services::Backdrop;
using services::Paint;
using services::Part;
using services::Press;
using services::Write;

namespace {

constexpr int kAdvertOrder = 1000;  // above every canvas of the game
// Below kAdvertOrder, so a full-screen advert lies over a banner.
constexpr int kBannerOrder = 900;
constexpr vec4 kWhite{1, 1, 1, 1};
constexpr vec4 kInk{0.1f, 0.11f, 0.16f, 1};
constexpr vec4 kGold{1.0f, 0.78f, 0.2f, 1};

vec4 Darker(vec4 c, float f) {
  return vec4(vec3(c) * f, c.a);
}

// The advert's picture in a frame, or its colour with its headline when there is no picture.
// Returns the frame.
Ref<ui::UIRect> Figure(GameObject& parent, vec2 lo, vec2 hi, const HouseAdvert& advert,
                       const TextureRef& picture) {
  GameObject& frame = Part(parent, "Figura", lo, hi);
  Paint(frame, kWhite, "bar");
  GameObject& inner = Part(frame, "Imagem", vec2(0), vec2(1), vec2(0), vec2(-28));
  if (picture) {
    auto& image = Paint(inner, kWhite);
    image.SetTexture(picture);
    image.preserveAspect = true;
  } else {
    Paint(inner, Darker(advert.cor, 0.8f), "bar");
    Write(Part(inner, "Nome", vec2(0), vec2(1)), advert.titulo, 90, kWhite, true);
  }
  // Presses pass through the figure to what lies behind it, such as the interstitial's card with
  // its click handler.
  for (auto* g : frame.GetComponentsInChildren<ui::Graphic>()) g->raycastTarget = false;
  return frame.GetComponent<ui::UIRect>();
}

GameObject& AdBadge(GameObject& parent, vec2 anchor, vec2 position) {
  GameObject& badge = Part(parent, "Selo", anchor, anchor, position, vec2(96, 56), anchor);
  Paint(badge, kGold, "bar").raycastTarget = false;
  Write(Part(badge, "Texto", vec2(0), vec2(1)), "Ad", 38, kInk, true);
  return badge;
}

}  // namespace

void AdPanel::Reflect(TypeBuilder<AdPanel>& t) {
  t.Field("kind", &AdPanel::kind)
      .Field("secondsShown", &AdPanel::secondsShown)
      .Field("closeAfter", &AdPanel::closeAfter)
      .Field("length", &AdPanel::length)
      .Field("closable", &AdPanel::closable)
      .Field("titulo", &AdPanel::titulo)
      .Method("Close", &AdPanel::Close)
      .Method("Skip", &AdPanel::Skip)
      .Method("Click", &AdPanel::Click);
}

void AdPanel::Update() {
  // Unscaled, so the countdown also runs while the game's time is slowed or stopped under the
  // advert.
  secondsShown += Time::unscaledDeltaTime();
  if (kind == AdKind::interstitial) {
    const float left = closeAfter - secondsShown;
    // Happens once, as closable then stays set. The number gives way to the X, which OpenPanel
    // built inactive.
    if (!closable && left <= 0) {
      closable = true;
      if (closeButton_) closeButton_->interactable = true;
      if (countdown_) countdown_->SetText("");
      if (closeButton_) {
        if (Transform* x = closeButton_->transform().Find("X")) x->gameObject().SetActive(true);
      }
    } else if (!closable && countdown_) {
      // Rounded up: with closeAfter 5 and 3.2 s shown, 1.8 s are left and the text is 2. Since
      // left is above zero here, the number never reaches 0 before the button unlocks.
      countdown_->SetText(std::to_string(static_cast<int>(std::ceil(left))));
    }
  } else if (kind == AdKind::rewarded) {
    // With length 10, 4 s shown gives 0.4: a bar 40% full and a picture scaled by 1.048. A length
    // of zero or less counts as complete, and End follows in the same Update.
    const float t = length > 0 ? std::min(secondsShown / length, 1.0f) : 1.0f;
    if (progress_) progress_->SetFillAmount(t);
    if (countdown_)
      countdown_->SetText(fmt::format("Reward in {} s",
                                      static_cast<int>(std::ceil(std::max(length - secondsShown, 0.0f)))));
    // A slow push in on the picture, so that the video moves.
    if (picture_) picture_->transform().SetLocalScale(vec3(1.0f + 0.12f * t));
    // Stays last, because End destroys the panel's object.
    if (secondsShown >= length) End(AdEnd::finished);
  }
}

// On a rewarded video, closing counts as skipping, so the outcome is skipped and not closed. An
// interstitial refuses until its countdown is over, whoever calls; a banner closes at once.
void AdPanel::Close() {
  if (kind == AdKind::rewarded) return Skip();
  if (kind == AdKind::interstitial && !closable) return;
  End(AdEnd::closed);
}

void AdPanel::Skip() {
  if (kind == AdKind::rewarded) End(AdEnd::skipped);
}

void AdPanel::Click() {
  // Runs a copy, because the handler may end this panel, and End clears onClick_ while the call is
  // still in progress.
  if (std::function<void()> click = onClick_) click();
}

void AdPanel::End(AdEnd how) {
  if (ended_) return;
  // Set before anything else, so that a second End, say from a handler called below, returns
  // without reporting twice.
  ended_ = true;
  if (covers_) {
    // Cleared along with the release, so that OnDestroy, which follows from Destroy below, does
    // not uncover a second time.
    covers_ = false;
    if (LocalAds* ads = LocalAds::Get()) ads->Uncover();
  }
  // Moved to a local so the handler can run last, outside the panel's own state. By then this
  // panel's cover is released and its object given up, so the handler may go on to another advert.
  std::function<void(AdEnd)> end = std::move(onEnd_);
  onEnd_ = nullptr;
  onClick_ = nullptr;
  Destroy(gameObject());
  if (end) end(how);
}

// Catches a panel destroyed without End, for instance from outside: the cover is still given back,
// but onEnd_ is not called.
void AdPanel::OnDestroy() {
  ended_ = true;
  if (covers_) {
    covers_ = false;
    if (LocalAds* ads = LocalAds::Get()) ads->Uncover();
  }
}

// ---- the screens ----

AdPanel& LocalAds::OpenPanel(AdKind kind, const HouseAdvert& advert,
                             std::function<void(AdEnd)> onEnd, std::function<void()> onClick,
                             bool covers) {
  const TextureRef picture = Picture(advert);
  GameObject& screen = services::NewScreen(
      kind == AdKind::banner ? "Banner" : kind == AdKind::rewarded ? "Video" : "Anuncio",
      kind == AdKind::banner ? kBannerOrder : kAdvertOrder);
  auto& panel = screen.AddComponent<AdPanel>();
  panel.kind = kind;
  panel.titulo = advert.titulo;
  // Both times are copied, so a later change of settings affects the next panel and not this one.
  panel.closeAfter = settings_.interstitialCloseAfter;
  panel.length = settings_.rewardedSeconds;
  panel.onEnd_ = std::move(onEnd);
  panel.onClick_ = std::move(onClick);
  // The Ref is tested at each press, so one that arrives after the panel has gone does nothing.
  auto click = [p = Ref<AdPanel>(&panel)] {
    if (p) p->Click();
  };

  if (kind == AdKind::interstitial) {
    Backdrop(screen, vec4(0.04f, 0.05f, 0.09f, 0.96f));
    GameObject& card = Part(screen, "Cartao", vec2(0.05f, 0.07f), vec2(0.95f, 0.9f));
    Paint(card, advert.cor, "bar");
    Press(card, click).pressedColor = vec4(0.92f, 0.92f, 0.92f, 1);
    AdBadge(card, vec2(0, 1), vec2(28, -28));
    Write(Part(card, "Titulo", vec2(0.05f, 0.8f), vec2(0.95f, 0.93f)), advert.titulo, 84, kWhite,
          true);
    Figure(card, vec2(0.08f, 0.3f), vec2(0.92f, 0.79f), advert, picture);
    Write(Part(card, "Texto", vec2(0.06f, 0.18f), vec2(0.94f, 0.29f)), advert.texto, 50, kWhite);
    GameObject& action = Part(card, "Acao", vec2(0.18f, 0.045f), vec2(0.82f, 0.155f));
    Paint(action, kGold, "bar");
    Press(action, click);
    Write(Part(action, "Texto", vec2(0), vec2(1)), advert.botao.empty() ? "Play" : advert.botao,
          60, kInk, true);

    GameObject& close = Part(screen, "Fechar", vec2(1), vec2(1), vec2(-24, -24), vec2(132), vec2(1));
    Paint(close, vec4(0, 0, 0, 0.55f), "circle");
    auto& closeButton = Press(close, [p = Ref<AdPanel>(&panel)] {
      if (p) p->Close();
    });
    // Locked until Update has counted closeAfter down. The white disabled colour keeps the button
    // from looking dimmed meanwhile.
    closeButton.interactable = false;
    closeButton.disabledColor = vec4(1);
    // Update looks this child up by the name "X" to show it, so the two names must match.
    GameObject& x = Part(close, "X", vec2(0), vec2(1), vec2(0), vec2(-44));
    Paint(x, kWhite, "icon/close").raycastTarget = false;
    x.SetActive(false);
    // Filled in now so that a number stands there before the first Update; a closeAfter of 4.5
    // starts at 5.
    panel.countdown_ = &Write(Part(close, "Segundos", vec2(0), vec2(1)),
                              std::to_string(static_cast<int>(std::ceil(panel.closeAfter))), 64,
                              kWhite, true);
    panel.closeButton_ = &closeButton;
  } else if (kind == AdKind::rewarded) {
    Backdrop(screen, vec4(0.02f, 0.02f, 0.03f, 1));
    GameObject& video = Part(screen, "Video", vec2(0, 0.21f), vec2(1, 0.84f));
    Paint(video, Darker(advert.cor, 0.55f)).raycastTarget = false;
    // Update scales the returned frame, so the border and the picture grow together.
    panel.picture_ = Figure(video, vec2(0.08f, 0.04f), vec2(0.92f, 0.96f), advert, picture);
    Press(video, click);
    AdBadge(screen, vec2(0, 1), vec2(28, -28));
    Write(Part(screen, "Titulo", vec2(0.05f, 0.855f), vec2(0.95f, 0.93f)), advert.titulo, 76,
          kWhite, true);
    Write(Part(screen, "Texto", vec2(0.05f, 0.15f), vec2(0.95f, 0.2f)), advert.texto, 46,
          vec4(0.85f, 0.87f, 0.92f, 1));
    panel.countdown_ = &Write(Part(screen, "Restante", vec2(0.05f, 0.1f), vec2(0.95f, 0.145f)),
                              "", 48, kWhite, true);
    GameObject& bar = Part(screen, "Barra", vec2(0.06f, 0.06f), vec2(0.94f, 0.085f));
    Paint(bar, vec4(0.25f, 0.26f, 0.3f, 1), "bar").raycastTarget = false;
    auto& fill = Paint(Part(bar, "Progresso", vec2(0), vec2(1)), kGold, "bar");
    fill.slice = vec4(0);  // the fill cuts a plain picture
    fill.sprite = "white";
    fill.fillMethod = FillMethod::horizontal;
    fill.fillAmount = 0;
    fill.raycastTarget = false;
    panel.progress_ = &fill;
    // Usable from the start, unlike the interstitial's close button, but leaving this way ends as
    // skipped and not finished.
    GameObject& skip = Part(screen, "Pular", vec2(1), vec2(1), vec2(-24, -28), vec2(260, 104), vec2(1));
    Paint(skip, vec4(0, 0, 0, 0.6f), "bar");
    Press(skip, [p = Ref<AdPanel>(&panel)] {
      if (p) p->Skip();
    });
    Write(Part(skip, "Texto", vec2(0), vec2(1)), "Skip \u25B6", 50, kWhite, true);
  } else {
    GameObject& strip = Part(screen, "Faixa", vec2(0), vec2(1, 0), vec2(0), vec2(0, 170), vec2(0.5f, 0));
    Paint(strip, advert.cor);
    Press(strip, click);
    GameObject& thumb = Part(strip, "Imagem", vec2(0), vec2(0, 1), vec2(14, 0), vec2(150, -20),
                             vec2(0, 0.5f));
    // Without a picture the thumb stays unpainted. No headline stands in for it as in Figure,
    // because the strip writes the title anyway.
    if (picture) {
      auto& image = Paint(thumb, kWhite);
      image.SetTexture(picture);
      image.preserveAspect = true;
      image.raycastTarget = false;
    }
    auto& linha = Write(Part(strip, "Texto", vec2(0), vec2(1), vec2(-10, 0), vec2(-380, -16)),
                        advert.titulo + (advert.botao.empty() ? "" : "  \u2022  " + advert.botao),
                        44, kWhite, true);
    // The strip has room for one line, so a long title shrinks from 44 towards 24 instead of
    // wrapping.
    linha.bestFit = true;
    linha.minSize = 24;
    linha.wrap = false;
    AdBadge(strip, vec2(1, 0.5f), vec2(-20, 0)).GetComponent<ui::UIRect>()->pivot = vec2(1, 0.5f);
  }

  // Set together with Cover: a cover taken without this flag would not be given back by End,
  // OnDestroy or DestroyPanel.
  panel.covers_ = covers;
  if (covers) Cover();
  // The name is picked by the enumerator's number, so the HOP_ENUM list must keep the order of
  // AdKind.
  Log("<ADS> showing the {} \"{}\"", EnumTraits<AdKind>::Names()[static_cast<size_t>(kind)],
      advert.titulo);
  return panel;
}

// Removes a panel silently. The callbacks are dropped first so the owner hears nothing more, and
// covers_ is cleared so OnDestroy does not uncover again. Null is accepted.
void LocalAds::DestroyPanel(AdPanel* panel) {
  if (panel == nullptr) return;
  panel->onEnd_ = nullptr;
  panel->onClick_ = nullptr;
  if (panel->covers_) {
    panel->covers_ = false;
    Uncover();
  }
  Destroy(panel->gameObject());
}

TextureRef LocalAds::Picture(const HouseAdvert& advert) {
  // The model wins when both are named. With neither, the null result makes Figure fall back to
  // the headline.
  const std::string& file = advert.modelo.empty() ? advert.cena : advert.modelo;
  if (file.empty()) return nullptr;
  if (auto it = pictures_.find(file); it != pictures_.end()) return it->second;
  RenderSystem* render = RenderSystem::Get();
  // Returns before the cache is written, so a later call can still draw the picture once the
  // renderer draws pixels.
  if (render == nullptr || !render->drawsPixels()) return nullptr;
  // The colour passed for a model is the advert's, moved 35% towards white: a channel of 0.2
  // becomes 0.48.
  Image image = advert.modelo.empty()
                    ? DrawScenePicture(render->graphics(), advert.cena, {512, 512})
                    : DrawTemplatePicture(render->graphics(), advert.modelo, {512, 512},
                                          glm::mix(advert.cor, vec4(1), 0.35f));
  TextureRef texture = image.empty() ? nullptr : Texture::Make(std::move(image));
  // A drawing that came out empty is stored as null too, so the lookup above returns it and the
  // drawing is not repeated for each showing.
  pictures_[file] = texture;
  return texture;
}

}  // namespace hop::ads
