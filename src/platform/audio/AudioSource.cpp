/*
 * Turns a component's enable, update and disable events into voices on the current audio back end.
 * Play and PlayOneShot start voices and keep their ids, which Update uses to pass on volume
 * changes and Stop uses to end them. When a clip is not made yet, Play only sets waiting_, and
 * Update calls Play again once AudioClip::Ready says so.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/ReflectCodecs.h"

namespace hop {

HOP_COMPONENT(AudioSource)

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("loop", &AudioSource::loop);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Method("Play", &AudioSource::Play);
  t.Method("Stop", &AudioSource::Stop);
  t.Method("PlayOneShot",
           static_cast<void (AudioSource::*)(const std::string&)>(&AudioSource::PlayOneShot));
}

bool AudioSource::Validate(std::string& why) const {
  // Negating the range check also refuses NaN, for which these comparisons are false.
  if (!(volume >= 0.0f && volume <= 1.0f)) {
    why = fmt::format("volume {} is outside 0..1", volume);
    return false;
  }
  if (!(pitch > 0.0f)) {
    why = fmt::format("pitch {} must be above 0", pitch);
    return false;
  }
  if (!clip.empty() && !AudioClip::Exists(clip)) {
    why = fmt::format("no audio clip named \"{}\"", clip);
    return false;
  }
  return true;
}

bool AudioSource::CanPlay(const std::string& clipName) const {
  if (!isActiveAndEnabled()) {
    LogWarningOnce("audio-source-disabled",
                   fmt::format("<AUDIO> cannot play \"{}\" on the disabled audio source of {}",
                               clipName, gameObject().name));
    return false;
  }
  return !clipName.empty();
}

void AudioSource::Play() {
  if (!CanPlay(clip)) return;
  AudioBackend& out = AudioOutput::Get();
  out.Stop(voice_);
  voice_ = 0;
  // A music loop still being made starts when it is ready (Update), instead of holding the
  // frame, the first one of the game above all, for the fraction of a second it takes.
  waiting_ = !AudioClip::Ready(clip);
  if (waiting_) return;
  // An unknown name counts as ready, so it gets here, Get returns null and voice_ stays 0.
  if (const AudioClip* c = AudioClip::Get(clip)) {
    voice_ = out.Play(*c, {volume, pitch, loop});
  }
}

void AudioSource::Stop() {
  // Without this, Update would start the waiting clip after a Stop or a disable.
  waiting_ = false;
  AudioBackend& out = AudioOutput::Get();
  out.Stop(voice_);
  voice_ = 0;
  for (const OneShot& s : oneShots_) out.Stop(s.voice);
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!CanPlay(clipName)) return;
  const AudioClip* c = AudioClip::Get(clipName);
  if (!c) return;
  AudioBackend& out = AudioOutput::Get();
  // Drops finished one-shots and those whose channel went to a newer voice, so the list does not
  // grow with each shot.
  std::erase_if(oneShots_, [&](const OneShot& s) { return !out.IsPlaying(s.voice); });
  // An id of 0 means nothing started. The scale is kept apart: at volume 0.5 and scale 0.5 the
  // voice gets 0.25, and Update makes that 0.5 once volume is 1.
  if (VoiceId v = out.Play(*c, {volume * volumeScale, pitch, false})) {
    oneShots_.push_back({v, volumeScale});
  }
}

bool AudioSource::isPlaying() const {
  const AudioBackend& out = AudioOutput::Get();
  return waiting_ || out.IsPlaying(voice_) ||
         std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const OneShot& s) { return out.IsPlaying(s.voice); });
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::Update() {
  if (waiting_ && AudioClip::Ready(clip)) Play();
  if (volume == appliedVolume_) return;
  appliedVolume_ = volume;
  AudioBackend& out = AudioOutput::Get();
  out.SetVolume(voice_, volume);
  for (const OneShot& s : oneShots_) out.SetVolume(s.voice, volume * s.scale);
}

}  // namespace hop
