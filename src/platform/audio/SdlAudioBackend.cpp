#include "platform/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace hop {

namespace {

constexpr int kMaxVolume = SDL_MIX_MAXVOLUME;

int MixerVolume(float volume) {
  return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * kMaxVolume));
}

// Linear resampling from the clip's rate (times the pitch) to the device rate, in 16 bits. A
// loop reads past its end into its start, so that it stays seamless at any rate.
std::vector<std::int16_t> Resample(const AudioClip& clip, double step, bool loop) {
  const auto in = clip.samples();
  const int ch = clip.channels();
  const std::size_t frames = clip.frames();
  const auto outFrames = std::size_t(std::llround(double(frames) / step));
  std::vector<std::int16_t> out(outFrames * ch);
  for (std::size_t o = 0; o < outFrames; ++o) {
    const double pos = double(o) * step;
    const auto i = std::size_t(pos);
    const auto frac = float(pos - double(i));
    for (int c = 0; c < ch; ++c) {
      const float a = i < frames ? in[i * ch + c] : 0.0f;
      const std::size_t j = i + 1 < frames ? i + 1 : (loop ? 0 : frames);
      const float b = j < frames ? in[j * ch + c] : 0.0f;
      out[o * ch + c] = std::int16_t(std::lround(a + (b - a) * frac));
    }
  }
  return out;
}

// The device's own mixer: each channel's samples, already in the device's format, added into
// the buffer the device asks for at the channel's volume (with saturation), as SDL_mixer does
// for plain chunks; SDL_mixer itself is not needed, nor the dozens of decoder libraries it
// loads. Channels change only under the device's lock, so the callback sees whole changes.
class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend() = default;

  ~SdlAudioBackend() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // the callback has returned for good
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  // Takes the opened device's format and starts it; the callback may run from then on.
  void Start(SDL_AudioDeviceID device, const SDL_AudioSpec& spec) {
    device_ = device;
    rate_ = spec.freq;
    format_ = spec.format;
    deviceChannels_ = spec.channels;
    silence_ = spec.silence;
    SDL_PauseAudioDevice(device_, 0);
  }

  static void SDLCALL Fill(void* self, Uint8* stream, int length) {
    static_cast<SdlAudioBackend*>(self)->Mix(stream, length);
  }

  [[nodiscard]] std::string_view Name() const override { return "sdl2-audio"; }

  VoiceId Play(const AudioClip& clip, const PlayParams& params) override {
    const Converted* chunk = ChunkFor(clip, params.pitch, params.loop);
    if (!chunk || chunk->data.empty()) return 0;
    const Lock lock(device_);
    const int c = FreeChannel();
    channels_[c] = {nextVoice_, params.loop, chunk->data, 0, MixerVolume(params.volume)};
    return nextVoice_++;
  }

  void Stop(VoiceId voice) override {
    const Lock lock(device_);
    if (const int c = ChannelOf(voice); c >= 0) channels_[c] = {};
  }

  void SetVolume(VoiceId voice, float volume) override {
    const Lock lock(device_);
    if (const int c = ChannelOf(voice); c >= 0) channels_[c].volume = MixerVolume(volume);
  }

  [[nodiscard]] bool IsPlaying(VoiceId voice) const override {
    const Lock lock(device_);
    const int c = ChannelOf(voice);
    return c >= 0 && channels_[c].Playing();
  }

  void SetMasterVolume(float volume) override {
    const Lock lock(device_);
    master_ = MixerVolume(volume);
  }

 private:
  class Lock {
   public:
    explicit Lock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~Lock() { SDL_UnlockAudioDevice(device_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    SDL_AudioDeviceID device_;
  };

  struct Channel {
    VoiceId voice = 0;
    bool loop = false;
    std::span<const Uint8> data;  // empty when nothing plays
    std::size_t at = 0;           // the next byte to play
    int volume = kMaxVolume;
    [[nodiscard]] bool Playing() const { return !data.empty(); }
  };
  struct Converted {
    std::vector<Uint8> bytes;    // owned here (empty when the clip's own samples are played)
    std::span<const Uint8> data;  // what plays
  };

  // The device's thread, under the device's lock.
  void Mix(Uint8* stream, int length) {
    const std::span<Uint8> out(stream, std::size_t(length));
    std::memset(out.data(), silence_, out.size());
    for (Channel& channel : channels_) {
      if (!channel.Playing()) continue;
      channel.at = MixVoice(out, channel.data, channel.at, channel.loop,
                            channel.volume * master_ / kMaxVolume, format_);
      if (channel.at == channel.data.size()) channel.data = {};
    }
  }

  [[nodiscard]] int ChannelOf(VoiceId voice) const {
    for (int c = 0; c < kChannels; ++c) {
      if (voice != 0 && channels_[c].voice == voice) return c;
    }
    return -1;
  }

  // A channel that is not playing, or else the oldest voice that does not loop (the oldest
  // loop when all loop); called under the lock.
  int FreeChannel() {
    for (int c = 0; c < kChannels; ++c) {
      if (!channels_[c].Playing()) return c;
    }
    int victim = 0;
    for (int c = 1; c < kChannels; ++c) {
      const Channel& a = channels_[c];
      const Channel& b = channels_[victim];
      if (std::pair(a.loop, a.voice) < std::pair(b.loop, b.voice)) victim = c;
    }
    return victim;
  }

  // The clip in the device's format at the given pitch, converted once and kept.
  const Converted* ChunkFor(const AudioClip& clip, float pitch, bool loop) {
    const int pitchKey = int(std::lround(std::max(pitch, 0.01f) * 1000.0f));
    const auto key = std::tuple(&clip, pitchKey, loop);
    if (auto it = chunks_.find(key); it != chunks_.end()) return &it->second;

    const double step = double(clip.sampleRate()) * (pitchKey / 1000.0) / rate_;
    const bool sameRate = std::abs(step - 1.0) < 1e-9;
    Converted converted;
    if (sameRate && clip.channels() == deviceChannels_ && format_ == AUDIO_S16SYS) {
      // The device plays the clip's own samples: no copy of them is made (music loops are
      // megabytes). The clip outlives the device, since clips are never freed.
      const auto samples = clip.samples();
      converted.data = {reinterpret_cast<const Uint8*>(samples.data()), samples.size_bytes()};
    } else {
      std::vector<std::int16_t> resampled;
      if (!sameRate) resampled = Resample(clip, step, loop);
      const std::span<const std::int16_t> in = sameRate ? clip.samples() : resampled;
      SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(clip.channels()), rate_,
                                                   format_, Uint8(deviceChannels_), rate_);
      if (!stream) {
        LogWarningOnce(
            "audio-convert",
            fmt::format("<AUDIO> cannot convert clips for the device: {}", SDL_GetError()));
        return nullptr;
      }
      SDL_AudioStreamPut(stream, in.data(), int(in.size_bytes()));
      SDL_AudioStreamFlush(stream);
      converted.bytes.resize(std::size_t(SDL_AudioStreamAvailable(stream)));
      const int got =
          SDL_AudioStreamGet(stream, converted.bytes.data(), int(converted.bytes.size()));
      SDL_FreeAudioStream(stream);
      converted.bytes.resize(std::size_t(std::max(got, 0)));
      converted.data = converted.bytes;
    }
    return &chunks_.emplace(key, std::move(converted)).first->second;
  }

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  Uint16 format_ = AUDIO_S16SYS;
  int deviceChannels_ = 0;
  Uint8 silence_ = 0;
  int master_ = kMaxVolume;
  std::array<Channel, kChannels> channels_{};
  std::map<std::tuple<const AudioClip*, int, bool>, Converted> chunks_;
  VoiceId nextVoice_ = 1;
};

}  // namespace

std::size_t MixVoice(std::span<std::uint8_t> out, std::span<const std::uint8_t> data,
                     std::size_t at, bool loop, int volume, std::uint16_t format) {
  std::size_t done = 0;
  while (done < out.size() && at < data.size()) {
    const std::size_t n = std::min(out.size() - done, data.size() - at);
    SDL_MixAudioFormat(out.data() + done, data.data() + at, format, Uint32(n), volume);
    done += n;
    at += n;
    if (at == data.size() && loop) at = 0;
  }
  return at;
}

std::unique_ptr<AudioBackend> OpenSdlAudioBackend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarningOnce("audio-device",
                   fmt::format("<AUDIO> no audio ({}); sound is off, play time is still kept",
                               SDL_GetError()));
    return nullptr;
  }
  // The device may choose its rate and channels (clips are converted to them), as SDL_mixer
  // let it; the samples stay 16-bit.
  SDL_AudioSpec wanted{}, got{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = &SdlAudioBackend::Fill;
  auto backend = std::make_unique<SdlAudioBackend>();
  wanted.userdata = backend.get();
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device == 0) {
    LogWarningOnce("audio-device",
                   fmt::format("<AUDIO> cannot open the audio device ({}); sound is off, play "
                               "time is still kept",
                               SDL_GetError()));
    return nullptr;  // the backend's end quits SDL's audio
  }
  backend->Start(device, got);
  Log("<AUDIO> device open: {} Hz, {} channels, {} mixer channels", got.freq, got.channels,
      AudioBackend::kChannels);
  return backend;
}

}  // namespace hop
