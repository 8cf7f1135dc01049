#include "platform/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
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

int MixerVolume(float volume) {
  return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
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

// SDL_mixer is loaded when the sound device opens, not with the program: a headless run
// (tests, bots, benchmarks) never loads it, nor the dozen decoder libraries it brings along.
struct MixerLibrary {
  decltype(&Mix_OpenAudio) OpenAudio;
  decltype(&Mix_CloseAudio) CloseAudio;
  decltype(&Mix_QuerySpec) QuerySpec;
  decltype(&Mix_AllocateChannels) AllocateChannels;
  decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW;
  decltype(&Mix_FreeChunk) FreeChunk;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
  decltype(&Mix_HaltChannel) HaltChannel;
  decltype(&Mix_Playing) Playing;
  decltype(&Mix_Volume) Volume;
  decltype(&Mix_MasterVolume) MasterVolume;
};

// Set once the library is loaded; the backend exists only after that.
const MixerLibrary* mix = nullptr;

// The library once per program; nullptr, with the reason in `why`, when it cannot be had.
const MixerLibrary* LoadMixer(std::string& why) {
  static MixerLibrary library;
  static const char* failure = [] {
    void* handle = ::dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return "SDL_mixer is not installed";
    bool all = true;
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
      all = all && fn;
    };
    find(library.OpenAudio, "Mix_OpenAudio");
    find(library.CloseAudio, "Mix_CloseAudio");
    find(library.QuerySpec, "Mix_QuerySpec");
    find(library.AllocateChannels, "Mix_AllocateChannels");
    find(library.QuickLoad_RAW, "Mix_QuickLoad_RAW");
    find(library.FreeChunk, "Mix_FreeChunk");
    find(library.PlayChannelTimed, "Mix_PlayChannelTimed");
    find(library.HaltChannel, "Mix_HaltChannel");
    find(library.Playing, "Mix_Playing");
    find(library.Volume, "Mix_Volume");
    find(library.MasterVolume, "Mix_MasterVolume");
    return all ? nullptr : "the installed SDL_mixer lacks calls the game uses";
  }();
  if (failure) why = failure;
  return failure ? nullptr : &library;
}

class SdlMixerBackend final : public AudioBackend {
 public:
  SdlMixerBackend(int rate, Uint16 format, int channels)
      : rate_(rate), format_(format), deviceChannels_(channels) {}

  ~SdlMixerBackend() override {
    mix->HaltChannel(-1);
    for (auto& [key, chunk] : chunks_) mix->FreeChunk(chunk.chunk);
    mix->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  [[nodiscard]] std::string_view Name() const override { return "sdl2-mixer"; }

  VoiceId Play(const AudioClip& clip, const PlayParams& params) override {
    Mix_Chunk* chunk = ChunkFor(clip, params.pitch, params.loop);
    if (!chunk) return 0;
    const int channel = FreeChannel();
    // The volume is set before the channel starts, so the first buffer is already right.
    mix->Volume(channel, MixerVolume(params.volume));
    if (mix->PlayChannelTimed(channel, chunk, params.loop ? -1 : 0, -1) < 0) {
      LogWarningOnce("audio-play", fmt::format("<AUDIO> cannot play a clip: {}", SDL_GetError()));
      return 0;
    }
    channels_[channel] = {nextVoice_, params.loop};
    return nextVoice_++;
  }

  void Stop(VoiceId voice) override {
    if (const int c = ChannelOf(voice); c >= 0) {
      mix->HaltChannel(c);
      channels_[c] = {};
    }
  }

  void SetVolume(VoiceId voice, float volume) override {
    if (const int c = ChannelOf(voice); c >= 0) mix->Volume(c, MixerVolume(volume));
  }

  [[nodiscard]] bool IsPlaying(VoiceId voice) const override {
    const int c = ChannelOf(voice);
    return c >= 0 && mix->Playing(c) != 0;
  }

  void SetMasterVolume(float volume) override { mix->MasterVolume(MixerVolume(volume)); }

 private:
  struct Channel {
    VoiceId voice = 0;
    bool loop = false;
  };
  struct Converted {
    std::vector<Uint8> bytes;  // owned here (empty when the chunk plays the clip's own samples)
    Mix_Chunk* chunk = nullptr;
  };

  [[nodiscard]] int ChannelOf(VoiceId voice) const {
    for (int c = 0; c < kChannels; ++c) {
      if (voice != 0 && channels_[c].voice == voice) return c;
    }
    return -1;
  }

  // A channel that is not playing, or else the oldest voice that does not loop (the oldest
  // loop when all loop), halted.
  int FreeChannel() {
    for (int c = 0; c < kChannels; ++c) {
      if (!mix->Playing(c)) return c;
    }
    int victim = 0;
    for (int c = 1; c < kChannels; ++c) {
      const Channel& a = channels_[c];
      const Channel& b = channels_[victim];
      if (std::pair(a.loop, a.voice) < std::pair(b.loop, b.voice)) victim = c;
    }
    mix->HaltChannel(victim);
    return victim;
  }

  // The clip in the device's format at the given pitch, converted once and kept.
  Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch, bool loop) {
    const int pitchKey = int(std::lround(std::max(pitch, 0.01f) * 1000.0f));
    const auto key = std::tuple(&clip, pitchKey, loop);
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second.chunk;

    const double step = double(clip.sampleRate()) * (pitchKey / 1000.0) / rate_;
    const bool sameRate = std::abs(step - 1.0) < 1e-9;
    Converted converted;
    if (sameRate && clip.channels() == deviceChannels_ && format_ == AUDIO_S16SYS) {
      // The device plays the clip's own samples: no copy of them is made (music loops are
      // megabytes). The clip outlives the mixer, since clips are never freed.
      auto* bytes = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(clip.samples().data()));
      converted.chunk = mix->QuickLoad_RAW(bytes, Uint32(clip.samples().size_bytes()));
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
      converted.chunk = mix->QuickLoad_RAW(converted.bytes.data(), Uint32(converted.bytes.size()));
    }
    if (!converted.chunk) {
      LogWarningOnce("audio-chunk",
                     fmt::format("<AUDIO> cannot load a clip into the mixer: {}", SDL_GetError()));
      return nullptr;
    }
    return chunks_.emplace(key, std::move(converted)).first->second.chunk;
  }

  int rate_;
  Uint16 format_;
  int deviceChannels_;
  std::array<Channel, kChannels> channels_{};
  std::map<std::tuple<const AudioClip*, int, bool>, Converted> chunks_;
  VoiceId nextVoice_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlMixerBackend() {
  std::string why;
  mix = LoadMixer(why);
  if (!mix) {
    LogWarningOnce("audio-device", fmt::format("<AUDIO> no audio ({}); sound is off, play time "
                                               "is still kept",
                                               why));
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarningOnce("audio-device",
                   fmt::format("<AUDIO> no audio ({}); sound is off, play time is still kept",
                               SDL_GetError()));
    return nullptr;
  }
  if (mix->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    LogWarningOnce("audio-device",
                   fmt::format("<AUDIO> cannot open the audio device ({}); sound is off, play "
                               "time is still kept",
                               SDL_GetError()));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  mix->AllocateChannels(AudioBackend::kChannels);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  mix->QuerySpec(&rate, &format, &channels);
  Log("<AUDIO> device open: {} Hz, {} channels, {} mixer channels", rate, channels,
      AudioBackend::kChannels);
  return std::make_unique<SdlMixerBackend>(rate, format, channels);
}

}  // namespace hop
