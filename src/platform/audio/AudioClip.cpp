#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/audio/Synth.h"
#include "platform/core/Log.h"

namespace hop {

namespace {

std::vector<std::int16_t> Rounded(const std::vector<float>& samples) {
  std::vector<std::int16_t> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = AudioClip::To16(samples[i]);
  return out;
}

}  // namespace

std::int16_t AudioClip::To16(float sample) {
  return std::int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * kFullScale));
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : AudioClip(std::move(name), sampleRate, channels, Rounded(samples)) {}

AudioClip::AudioClip(std::string name, int sampleRate, int channels,
                     std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(samples.size() / static_cast<std::size_t>(channels)),
      samples_(std::move(samples)) {
  assert(sampleRate_ > 0 && (channels_ == 1 || channels_ == 2));
  assert(samples_.size() % channels_ == 0);
}

AudioClip AudioClip::Silent(std::string name, int sampleRate, int channels, std::size_t frames) {
  AudioClip clip(std::move(name), sampleRate, channels, std::vector<std::int16_t>{});
  clip.frames_ = frames;
  return clip;
}

namespace {

const synth::ClipInfo* InSynth(std::string_view name) {
  for (const synth::ClipInfo& c : synth::Catalogue())
    if (c.name == name) return &c;
  return nullptr;
}

// A music loop is made from tens of megabytes of float temporaries, freed once its samples
// are rounded; this worker's malloc arena would otherwise keep them for the rest of the run.
void ReleaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Clips by name, held by unique_ptr so that their addresses never move. The worker of the
// background mode adds to it, so every access holds the lock.
class Catalogue {
 public:
  // False while the worker has yet to make this synthesised clip; it is then made next.
  bool Ready(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (!worker_.joinable() || workerDone_ || clips_.contains(name)) return true;
    const synth::ClipInfo* info = InSynth(name);
    if (!info) return true;
    Want(*info);
    return false;
  }

  const AudioClip* Find(std::string_view name) {
    std::unique_lock lock(mutex_);
    if (worker_.joinable() && !workerDone_ && !clips_.contains(name))
      if (const synth::ClipInfo* info = InSynth(name)) {
        Want(*info);
        made_.wait(lock, [&] { return workerDone_ || clips_.contains(name); });
      }
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
  }

  const AudioClip* Add(AudioClip clip) {
    std::lock_guard lock(mutex_);
    auto [it, added] = clips_.try_emplace(clip.name(), nullptr);
    if (added) it->second = std::make_unique<const AudioClip>(std::move(clip));
    return it->second.get();
  }

  bool Contains(std::string_view name) {
    std::lock_guard lock(mutex_);
    return clips_.contains(name);
  }

  std::vector<std::string> Names() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, clip] : clips_) names.push_back(name);
    return names;
  }

  AudioClip::Making making() {
    std::lock_guard lock(mutex_);
    return making_;
  }

  void SetMaking(AudioClip::Making making) {
    StopWorker();
    std::lock_guard lock(mutex_);
    making_ = making;
    if (making != AudioClip::Making::background) return;
    stop_ = false;
    workerDone_ = false;
    wanted_.clear();
    worker_ = std::thread([this] {
      // The effects in catalogue order as soon as the device opens; a music loop (seconds of
      // stereo, most of the work and the memory) only once something asks for it. A clip a
      // source is waiting for goes next.
      for (;;) {
        std::string_view next;
        {
          std::unique_lock lock(mutex_);
          work_.wait(lock, [&] { return stop_ || !(next = NextLocked()).empty(); });
          if (stop_) break;
        }
        std::optional<AudioClip> clip = synth::Make(next);
        Add(std::move(*clip));
        made_.notify_all();
        ReleaseFreedMemory();
      }
      std::lock_guard done(mutex_);
      workerDone_ = true;
      made_.notify_all();
    });
  }

 private:
  void StopWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  // Called with the lock held.
  void Want(const synth::ClipInfo& info) {
    if (std::find(wanted_.begin(), wanted_.end(), info.name) == wanted_.end())
      wanted_.push_back(info.name);
    work_.notify_all();
  }

  // The clip the worker makes next, or nothing; called with the lock held.
  std::string_view NextLocked() {
    while (!wanted_.empty() && clips_.contains(wanted_.front())) wanted_.pop_front();
    if (!wanted_.empty()) return wanted_.front();
    for (const synth::ClipInfo& c : synth::Catalogue())
      if (!c.loop && !clips_.contains(c.name)) return c.name;
    return {};
  }

  std::mutex mutex_;
  std::condition_variable made_;
  std::condition_variable work_;  // a clip is wanted, or the worker is to stop
  std::map<std::string, std::unique_ptr<const AudioClip>, std::less<>> clips_;
  std::deque<std::string_view> wanted_;  // names from the synthesiser's catalogue
  AudioClip::Making making_ = AudioClip::Making::onFirstUse;
  std::thread worker_;
  bool stop_ = false;
  bool workerDone_ = true;
};

// Never destroyed, so the program ends without waiting for the worker: a music loop it is
// making when the player quits is seconds of work (the worker touches nothing else that the
// program's end destroys).
Catalogue& Clips() {
  static Catalogue& clips = *new Catalogue;
  return clips;
}

}  // namespace

void AudioClip::SetMaking(Making making) {
  Clips().SetMaking(making);
}

const AudioClip* AudioClip::Get(std::string_view name) {
  Catalogue& clips = Clips();
  if (const AudioClip* clip = clips.Find(name)) return clip;
  if (const synth::ClipInfo* info = InSynth(name)) {
    if (clips.making() == Making::lengthsAlone)
      return clips.Add(Silent(std::string(name), synth::kSampleRate, info->channels(), info->frames));
    return clips.Add(std::move(*synth::Make(name)));
  }
  LogWarningOnce(fmt::format("audio-clip-{}", name),
                 fmt::format("<AUDIO> no audio clip named \"{}\"", name));
  return nullptr;
}

bool AudioClip::Ready(std::string_view name) {
  return Clips().Ready(name);
}

bool AudioClip::Exists(std::string_view name) {
  return Clips().Contains(name) || InSynth(name);
}

const AudioClip& AudioClip::Register(AudioClip clip) {
  if (Exists(clip.name())) {
    LogError("<AUDIO> an audio clip named \"{}\" already exists; the new one is ignored",
             clip.name());
    return *Get(clip.name());
  }
  return *Clips().Add(std::move(clip));
}

std::vector<std::string> AudioClip::Names() {
  std::vector<std::string> names = Clips().Names();
  for (const synth::ClipInfo& c : synth::Catalogue()) {
    if (std::find(names.begin(), names.end(), c.name) == names.end()) names.emplace_back(c.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hop
