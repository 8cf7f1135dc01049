#pragma once
// A clip is a block of PCM samples with a name. Scenes and game code refer to clips by name;
// AudioClip::Get resolves a name against the catalogue, which holds every sound the
// synthesiser makes plus any clip registered at run time. Clips never change once made, so
// the pointers Get returns stay valid for the whole run.
//
// When the synthesised clips are made is the audio output's choice (ClipMaking): for a
// device, on a worker thread, so that no frame waits for a sound: the effects as soon as the
// device opens, each music loop when something first asks for it (a source playing a loop
// starts it once it is made); for the null back end, none at all (a silent clip keeps the
// length, which is all that back end reads); otherwise each one on its first use.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hop {

class AudioClip {
 public:
  // A clip keeps its samples in one form only, 16-bit, which the mixer plays as they stand;
  // kFullScale is the 16-bit value of 1.0.
  static constexpr float kFullScale = 32767.0f;
  // A sample of full scale -1..1 (clamped) as its 16-bit value.
  [[nodiscard]] static std::int16_t To16(float sample);

  // samples: interleaved frames (L R L R ... for stereo), full scale is -1..1; they are
  // rounded to 16 bits here and the floats are not kept.
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
  AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);
  // A clip of that length with no samples (samples() is empty).
  [[nodiscard]] static AudioClip Silent(std::string name, int sampleRate, int channels,
                                        std::size_t frames);

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] int sampleRate() const { return sampleRate_; }  // Hz
  [[nodiscard]] int channels() const { return channels_; }      // 1 mono, 2 stereo
  [[nodiscard]] std::size_t frames() const { return frames_; }
  [[nodiscard]] double length() const { return double(frames()) / sampleRate_; }  // seconds
  [[nodiscard]] std::span<const std::int16_t> samples() const { return samples_; }
  [[nodiscard]] bool silent() const { return samples_.empty() && frames_ > 0; }

  enum class Making {
    onFirstUse,    // each synthesised clip made by the first Get of its name
    background,    // made on a worker (effects at once, loops when asked); Get waits for its own
    lengthsAlone,  // silent clips: no samples are ever computed
  };
  // Applies to clips not made yet. The audio output sets it when it opens a back end.
  static void SetMaking(Making making);

  // The clip of that name, or null (with a warning, once per name) when there is none.
  [[nodiscard]] static const AudioClip* Get(std::string_view name);
  // False while the background worker has yet to make this clip, so that Get would wait for
  // it; asking puts it first in the worker's queue. True otherwise (also for unknown names).
  [[nodiscard]] static bool Ready(std::string_view name);
  // True when Get would find the name (without making the clip).
  [[nodiscard]] static bool Exists(std::string_view name);
  // Adds a clip made elsewhere (a test tone, a clip built at run time). A name already in
  // the catalogue is refused with an error and the existing clip is returned.
  static const AudioClip& Register(AudioClip clip);
  // Every name in the catalogue, synthesised and registered, sorted.
  [[nodiscard]] static std::vector<std::string> Names();

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  std::size_t frames_;
  std::vector<std::int16_t> samples_;
};

}  // namespace hop
