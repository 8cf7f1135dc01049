/*
 * Checks the music player, footsteps and random effect sounds by running real scenes and looking
 * at what their audio sources play. Tests load a shipped map or a small JSON scene, advance it
 * with Frame or Seconds, and then read the clip and playing state. The player under test survives
 * scene loads, so it is fetched through Musica::Atual() and not from the scene.
 */
#include <gtest/gtest.h>

#include "audio/Musica.h"
#include "audio/SomPassos.h"
#include "audio/SomRandomEfeito.h"
#include "menus/Menus.h"
#include "menus/MenusFixture.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace hop::test {
namespace {

class MusicaTest : public MenusFixture {
 protected:
  void SetUp() override {
    MenusFixture::SetUp();
    // A fatal failure here makes the test framework skip the test body, so no test goes on to load
    // maps without the build.
    ASSERT_TRUE(engine_->LoadBuild());
  }
  // Loads a shipped map and runs its first frame: the music player sees the load.
  void Carrega(int mapa) {
    ASSERT_TRUE(engine_->LoadSceneNow(mapa)) << engine_->lastError();
    Frame();
  }
  // Asks for the current player at each call, so comparing addresses across loads shows whether it
  // was replaced.
  Musica& Player() {
    Musica* m = Musica::Atual();
    EXPECT_NE(m, nullptr);
    return *m;
  }
  void TearDown() override {
    // The scale is changed through static calls, so it is put back to 1 wherever the test body
    // stopped.
    Time::SetTimeScale(1);
    MenusFixture::TearDown();
  }
};

TEST_F(MusicaTest, OnePlayerLivesOnAndEachLoadPlaysTheNextTrackASecondOfGameTimeLater) {
  Carrega(1);
  Musica* primeiro = &Player();
  EXPECT_EQ(primeiro->musicaAtual, 0);
  ASSERT_TRUE(primeiro->som);
  EXPECT_EQ(primeiro->som->clip, "music_menu");  // the channel's own start-up playback
  EXPECT_TRUE(primeiro->som->isPlaying());

  const int faixas = static_cast<int>(primeiro->musicas.size());
  // The test below also indexes track 2, which needs at least three tracks.
  ASSERT_GE(faixas, 3);
  for (int carga = 1; carga <= faixas; ++carga) {
    // Alternates between maps 2 and 1, so each round is a change of scene. With three tracks the
    // expected indices are 1, 2 and 0.
    Carrega(carga % 2 + 1);
    ASSERT_EQ(&Player(), primeiro) << "the copy in the new scene must remove itself";
    EXPECT_EQ(engine_->FindObjectsOfType<Musica>().size(), 1u);
    EXPECT_FALSE(primeiro->som->isPlaying()) << "silence while the change waits";

    // Paused, the change waits however long it is.
    Time::SetTimeScale(0);
    // Three seconds would be well past the wait if it ran on unscaled time.
    Seconds(3);
    EXPECT_FALSE(primeiro->som->isPlaying());
    Time::SetTimeScale(1);
    // 0.8 s of running time falls short of the one-second wait, and the further 0.3 s carries it
    // to 1.1 s. Both margins leave room for the extra frame Carrega runs.
    Seconds(0.8f);
    EXPECT_FALSE(primeiro->som->isPlaying());
    Seconds(0.3f);
    const int esperada = carga % faixas;  // wraps to the first track after the last
    EXPECT_EQ(primeiro->musicaAtual, esperada);
    EXPECT_EQ(primeiro->som->clip, primeiro->musicas[esperada]);
    EXPECT_TRUE(primeiro->som->isPlaying());
  }
}

TEST_F(MusicaTest, TwoLoadsWithinASecondAdvanceTwiceAndMutedItStillPlays) {
  AudioListener::SetVolume(0);
  Carrega(1);
  Carrega(2);
  Seconds(0.5f);
  // The third load arrives while the second one's change is still waiting. Both must count, taking
  // the index from 0 to 2, and 1.2 s is enough for the last wait to end.
  Carrega(1);
  Seconds(1.2f);
  Musica& m = Player();
  EXPECT_EQ(m.musicaAtual, 2);
  EXPECT_EQ(m.som->clip, m.musicas[2]);
  EXPECT_TRUE(m.som->isPlaying()) << "at master volume 0 the track plays, silently";
  m.SomClick();
  EXPECT_TRUE(m.somFx->isPlaying());
}

// The in-run menus reach the surviving player as their click sound, typed, on a shipped map.
TEST_F(MusicaTest, TheMenusOfAShippedMapClickThroughThePlayer) {
  Carrega(1);
  Menus* menus = engine_->FindObjectOfType<Menus>();
  ASSERT_NE(menus, nullptr);
  Musica& m = Player();
  ASSERT_TRUE(m.somFx);
  // Silent beforehand, so the sound found below can only come from the menu's click.
  EXPECT_FALSE(m.somFx->isPlaying());
  menus->SomClick();
  EXPECT_TRUE(m.somFx->isPlaying());
}

// Sound components with no clips at all: they play nothing and say so once.
TEST_F(MusicaTest, EmptyClipListsPlayNothingAndWarnOnce) {
  ASSERT_TRUE(engine_->LoadSceneJson(R"({"objects": [
    {"name": "Musica", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "Musica", "somFx": "Musica/Fx"}],
     "children": [{"name": "Fx", "components": [{"type": "AudioSource", "playOnAwake": false}]}]},
    {"name": "Passos", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "SomPassos"}]},
    {"name": "Efeito", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "SomRandomEfeito"}]}]})"))
      << engine_->lastError();
  // Capturing starts before the first frame, so warnings given while the components start are
  // counted as well.
  LogCapture log;
  Frame();
  Musica& m = Player();
  auto* passos = engine_->Find("Passos")->GetComponent<SomPassos>();
  auto* efeito = engine_->Find("Efeito")->GetComponent<SomRandomEfeito>();
  // Four methods run three times each. A warning at every call would give 12 lines, not the 4
  // expected below.
  for (int i = 0; i < 3; ++i) {
    m.SomClick();
    m.TrocarMusica();
    passos->SomPasso();
    efeito->TocarSom();
  }
  EXPECT_FALSE(m.somFx->isPlaying());
  EXPECT_FALSE(m.som->isPlaying());
  EXPECT_FALSE(passos->som->isPlaying());
  EXPECT_FALSE(efeito->som->isPlaying());
  int avisos = 0;
  for (const std::string& l : log.Lines())
    avisos += l.find("no clips in the list") != std::string::npos;
  EXPECT_EQ(avisos, 4) << "one warning for each empty list";
}

// The shipped characters step to their running animation; a pooled effect sounds each time it
// is shown again.
TEST_F(MusicaTest, TheShippedCharacterStepsWhenItRunsAndASplashSoundsEachTimeItIsShown) {
  ASSERT_TRUE(engine_->LoadSceneJson(R"({"objects": [
    {"name": "Bolota", "template": "templates/characters/Bolota.json"},
    {"name": "Splash", "template": "templates/effects/SplashAgua.json", "active": false}]})"))
      << engine_->lastError();
  Frame();
  auto* passos = engine_->Find("Bolota")->GetComponentInChildren<SomPassos>();
  ASSERT_NE(passos, nullptr);
  auto* animator = passos->gameObject().GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_FALSE(passos->som->isPlaying());
  animator->SetFloat("Velocidade", 1);  // the run state and its footstep events
  bool tocou = false;
  for (int i = 0; i < 120 && !tocou; ++i) {
    Frame();
    // rfind with position 0 is a prefix test: it matches only at the start of the name. The loop
    // polls each frame because a step sound may begin and end between two widely spaced looks.
    tocou = passos->som->isPlaying() && passos->som->clip.rfind("step_", 0) == 0;
  }
  EXPECT_TRUE(tocou) << "state " << animator->state;

  GameObject& splash = *engine_->Find("Splash");
  // The splash was loaded inactive, so the first round is a true activation. The second round
  // shows that the sound follows each showing and not just the first start.
  for (int vez = 0; vez < 2; ++vez) {
    splash.SetActive(true);
    Frame();
    auto* efeito = splash.GetComponent<SomRandomEfeito>();
    EXPECT_TRUE(efeito->som->isPlaying()) << "showing " << vez;
    EXPECT_EQ(efeito->som->clip, "splash");
    splash.SetActive(false);
    Frame();
  }
}

}  // namespace
}  // namespace hop::test
