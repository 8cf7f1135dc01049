#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hop::test {
namespace {

// A half-second tone: 22050 frames, so its end falls exactly on a 1/16 s frame.
const AudioClip& HalfSecond() {
  static const AudioClip& clip = [] {
    std::vector<float> samples(22050);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(0.06f * i);
    return std::cref(
        AudioClip::Register(AudioClip("test_half_second", 44100, 1, std::move(samples))));
  }();
  return clip;
}

constexpr float kFrame = 1.0f / 16.0f;  // exact in binary, so elapsed time is exact

// A headless engine with one object holding a source of the half-second clip.
class Sources : public ::testing::Test {
 protected:
  Sources() {
    AudioOutput::Open(AudioMode::headless);
    source = &object.AddComponent<AudioSource>();
    source->clip = HalfSecond().name();
    source->playOnAwake = false;
  }
  ~Sources() override {
    AudioListener::SetVolume(1);
    AudioOutput::Close();
  }
  NullAudioBackend& backend() { return dynamic_cast<NullAudioBackend&>(AudioOutput::Get()); }

  Engine engine;
  GameObject& object = engine.CreateObject("speaker");
  AudioSource* source = nullptr;
};

// Frames of 1/16 s for which the source still plays after Play.
int FramesPlaying(Engine& engine, AudioSource& source, int limit = 100) {
  int frames = 0;
  while (source.isPlaying() && frames < limit) {
    engine.Frame(kFrame);
    ++frames;
  }
  return frames;
}

TEST_F(Sources, PlayLastsTheClipsLengthOverItsPitchInFrameTime) {
  struct Case {
    float pitch;
    int frames;
  };
  for (const Case c : {Case{1.0f, 8}, Case{2.0f, 4}, Case{0.5f, 16}}) {
    source->pitch = c.pitch;
    source->Play();
    EXPECT_EQ(FramesPlaying(engine, *source), c.frames) << "pitch " << c.pitch;
  }
  // The game's time scale does not stretch sound.
  Time::SetTimeScale(0);
  source->pitch = 1;
  source->Play();
  EXPECT_EQ(FramesPlaying(engine, *source), 8);
}

TEST_F(Sources, StopEndsAtOnceAndPlayRestartsFromTheStart) {
  source->Play();
  engine.RunFrames(4, 16);
  source->Play();  // restart: a whole half second again
  EXPECT_EQ(FramesPlaying(engine, *source), 8);

  source->Play();
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Sources, LoopPlaysUntilStopped) {
  source->loop = true;
  source->Play();
  engine.RunFrames(80, 16);  // ten lengths
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Sources, MasterVolumeZeroStillPlaysSilently) {
  AudioListener::SetVolume(0);
  EXPECT_EQ(AudioListener::volume(), 0);
  EXPECT_EQ(backend().masterVolume(), 0);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(FramesPlaying(engine, *source), 8);

  // The volume outlives a change of back end.
  AudioOutput::Open(AudioMode::headless);
  EXPECT_EQ(backend().masterVolume(), 0);
  AudioListener::SetVolume(3);
  EXPECT_EQ(AudioListener::volume(), 1);
}

TEST_F(Sources, SwitchingOffStopsAndSwitchingOnPlaysOnAwake) {
  struct Case {
    const char* how;
    void (*off)(AudioSource&);
    void (*on)(AudioSource&);
  };
  const Case cases[] = {
      {"disable", [](AudioSource& s) { s.SetEnabled(false); },
       [](AudioSource& s) { s.SetEnabled(true); }},
      {"deactivate", [](AudioSource& s) { s.gameObject().SetActive(false); },
       [](AudioSource& s) { s.gameObject().SetActive(true); }},
  };
  for (const Case& c : cases) {
    source->loop = true;
    source->playOnAwake = false;
    source->Play();
    c.off(*source);
    EXPECT_FALSE(source->isPlaying()) << c.how;
    c.on(*source);
    EXPECT_FALSE(source->isPlaying()) << c.how << ": no playOnAwake";

    source->playOnAwake = true;
    c.off(*source);
    c.on(*source);
    EXPECT_TRUE(source->isPlaying()) << c.how << ": playOnAwake";
    source->Stop();
  }
}

TEST_F(Sources, ADisabledSourceRefusesToPlay) {
  LogCapture cap;
  source->SetEnabled(false);
  source->Play();
  source->PlayOneShot(HalfSecond().name());
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(cap.Contains("disabled audio source of speaker"));
}

TEST_F(Sources, DestroyingTheObjectFreesItsVoice) {
  source->loop = true;
  source->Play();
  const int before = [&] {
    int playing = 0;
    for (VoiceId v = 1; v < 1000; ++v) playing += backend().IsPlaying(v);
    return playing;
  }();
  EXPECT_EQ(before, 1);
  Destroy(object);
  engine.Frame(kFrame);
  for (VoiceId v = 1; v < 1000; ++v) EXPECT_FALSE(backend().IsPlaying(v));
}

TEST_F(Sources, OneShotsOverlapTheClipAndFollowItsVolume) {
  source->Play();
  engine.RunFrames(6, 16);
  source->PlayOneShot(HalfSecond().name(), 0.5f);
  engine.RunFrames(2, 16);  // the clip has ended, the one-shot has not
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(FramesPlaying(engine, *source), 6);

  source->loop = true;
  source->volume = 0.8f;
  source->Play();
  source->PlayOneShot(HalfSecond().name(), 0.5f);
  source->volume = 0.4f;
  engine.Frame(kFrame);
  std::vector<float> volumes;
  for (VoiceId v = 1; v < 100; ++v)
    if (backend().IsPlaying(v)) volumes.push_back(backend().VolumeOf(v));
  EXPECT_EQ(volumes, (std::vector<float>{0.4f, 0.2f}));
  source->Stop();  // stops the one-shot too
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Sources, SceneDataNamesClipsAndBadValuesAreRefused) {
  ASSERT_TRUE(engine.LoadSceneJson(R"({"objects": [{"name": "Musica", "components": [
      {"type": "AudioSource", "clip": "click", "loop": true, "volume": 0.5}]}]})"))
      << engine.lastError();
  auto* music = engine.Find("Musica")->GetComponent<AudioSource>();
  EXPECT_TRUE(music->isPlaying());  // playOnAwake is on by default
  engine.RunFrames(400, 16);
  EXPECT_TRUE(music->isPlaying());

  for (const char* bad : {R"("clip": "no_such_clip")", R"("volume": 1.5)", R"("pitch": 0)"}) {
    LogCapture cap;
    std::string scene = R"({"objects": [{"name": "X", "components": [{"type": "AudioSource", )";
    scene.append(bad).append("}]}]}");
    EXPECT_FALSE(engine.LoadSceneJson(scene)) << bad;
  }
}

// The channel table, on a clock the test moves by hand.
TEST(NullBackend, AFullMixerGivesWayWithTheOldestOneShot) {
  double now = 0;
  NullAudioBackend backend([&] { return now; });
  const AudioClip& clip = HalfSecond();
  const VoiceId music = backend.Play(clip, {.loop = true});
  std::vector<VoiceId> shots;
  for (int i = 1; i < AudioBackend::kChannels; ++i) {
    now += 0.001;
    shots.push_back(backend.Play(clip, {}));
  }
  const VoiceId extra = backend.Play(clip, {});
  EXPECT_TRUE(backend.IsPlaying(music));
  EXPECT_FALSE(backend.IsPlaying(shots.front()));
  EXPECT_TRUE(backend.IsPlaying(shots[1]));
  EXPECT_TRUE(backend.IsPlaying(extra));

  now = 0.4995;  // shots.front() started at 0.001 and was taken over; the rest end in order
  EXPECT_TRUE(backend.IsPlaying(shots[1]));
  now = 0.5025;
  EXPECT_FALSE(backend.IsPlaying(shots[1]));
  EXPECT_TRUE(backend.IsPlaying(shots[3]));
  EXPECT_TRUE(backend.IsPlaying(music));
  now = 0;  // a new run restarts the clock: what the old one played is over
  EXPECT_FALSE(backend.IsPlaying(extra));
}

// Sets an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The device back end on SDL's dummy driver. Only what does not depend on the audio thread's
// timing is checked.
TEST(DeviceBackend, OpensPlaysAndStops) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  AudioBackend& out = AudioOutput::Open(AudioMode::device);
  ASSERT_EQ(out.Name(), "sdl2-audio");
  const VoiceId loop = out.Play(*AudioClip::Get("boing"), {.volume = 0.5f, .loop = true});
  const VoiceId shot = out.Play(*AudioClip::Get("coin"), {.pitch = 1.5f});
  EXPECT_TRUE(out.IsPlaying(loop));
  EXPECT_NE(shot, 0u);
  out.SetMasterVolume(0);
  EXPECT_TRUE(out.IsPlaying(loop));
  out.Stop(loop);
  EXPECT_FALSE(out.IsPlaying(loop));
  AudioOutput::Close();
}

// One voice of the device's mixer into a buffer of three stereo frames: a clip that ends
// leaves the rest of the buffer as it was and says it ended; a loop goes round to its start
// and says where it goes on; the volume scales and the sum saturates.
TEST(DeviceMixer, AVoiceEndsOrLoopsAtItsVolumeAndTheSumSaturates) {
  const std::vector<std::int16_t> clip = {1000, -1000, 2000, 30000};  // two stereo frames
  const auto bytes = std::as_bytes(std::span(clip));
  const std::span data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  struct Case {
    const char* what;
    bool loop;
    int volume;
    std::size_t at;  // bytes into the clip
    std::vector<std::int16_t> before, after;
    std::size_t next;
  };
  const std::size_t end = data.size();
  for (const Case& c : {
           Case{"ends", false, 128, 0, {0, 0, 0, 0, 0, 0}, {1000, -1000, 2000, 30000, 0, 0}, end},
           Case{"ends from its middle", false, 128, 4, {0, 0, 0, 0, 0, 0},
                {2000, 30000, 0, 0, 0, 0}, end},
           Case{"loops", true, 128, 4, {0, 0, 0, 0, 0, 0},
                {2000, 30000, 1000, -1000, 2000, 30000}, 0},
           Case{"half volume", false, 64, 0, {0, 0, 0, 0, 0, 0}, {500, -500, 1000, 15000, 0, 0},
                end},
           Case{"saturates", false, 128, 0, {0, -32000, 0, 10000, 7, 7},
                {1000, -32768, 2000, 32767, 7, 7}, end},
       }) {
    std::vector<std::int16_t> out = c.before;
    const std::span target(reinterpret_cast<std::uint8_t*>(out.data()), out.size() * 2);
    EXPECT_EQ(MixVoice(target, data, c.at, c.loop, c.volume, AUDIO_S16SYS), c.next) << c.what;
    EXPECT_EQ(out, c.after) << c.what;
  }
}

TEST(DeviceBackend, ADeviceThatFailsToOpenFallsBackToNullWithOneWarning) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  LogCapture cap;
  AudioBackend& out = AudioOutput::Open(AudioMode::device);
  EXPECT_EQ(out.Name(), "null");
  AudioOutput::Open(AudioMode::device);
  EXPECT_EQ(std::count_if(cap.Lines().begin(), cap.Lines().end(),
                          [](const std::string& l) { return l.find("sound is off") != l.npos; }),
            1);
  const VoiceId v = AudioOutput::Get().Play(HalfSecond(), {});
  EXPECT_TRUE(AudioOutput::Get().IsPlaying(v));
  AudioOutput::Close();
}

// With a device the clips are made on a worker, a music loop only once something asks for it: a
// loop played before it is made does not hold the frame. The source counts as playing while it
// waits, starts once the clip is made, and a Stop meanwhile keeps it from starting.
TEST_F(Sources, ALoopNotYetMadeStartsWhenReadyWithoutHoldingTheFrame) {
  AudioClip::SetMaking(AudioClip::Making::background);
  source->clip = "music_swing";
  source->loop = true;
  source->Play();
  EXPECT_FALSE(AudioClip::Ready("music_swing")) << "Play waited for the clip to be made";
  EXPECT_TRUE(source->isPlaying());

  AudioSource& stopped = engine.CreateObject("quiet").AddComponent<AudioSource>();
  stopped.clip = "music_swing";
  stopped.loop = true;
  stopped.Play();
  stopped.Stop();
  EXPECT_FALSE(stopped.isPlaying());

  for (int i = 0; i < 2000 && !AudioClip::Ready("music_swing"); ++i) {
    engine.Frame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(AudioClip::Ready("music_swing"));
  engine.Frame(kFrame);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(stopped.isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  AudioClip::SetMaking(AudioClip::Making::onFirstUse);
}

}  // namespace
}  // namespace hop::test
