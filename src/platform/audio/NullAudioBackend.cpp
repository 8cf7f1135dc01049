/*
 * Plays nothing but answers as if it did, from start times and lengths on the given clock. No
 * timer ends a voice: a channel counts as free once Busy, asked with the current time, says so,
 * and keeps its old data until Play reuses it or Stop clears it.
 */
#include "platform/audio/NullAudioBackend.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"

namespace hop {

NullAudioBackend::NullAudioBackend(AudioOutput::Clock clock) : clock_(std::move(clock)) {}

bool NullAudioBackend::Busy(const Channel& c, double now) const {
  // A clock that went back (a new engine restarts time) ends what the old one started.
  return c.voice != 0 && now >= c.start && (c.loop || now - c.start < c.duration);
}

int NullAudioBackend::IndexOf(VoiceId voice) const {
  for (int i = 0; i < kChannels; ++i) {
    if (voice != 0 && channels_[i].voice == voice) return i;
  }
  return -1;
}

VoiceId NullAudioBackend::Play(const AudioClip& clip, const PlayParams& params) {
  const double now = clock_();
  auto channel = std::find_if(channels_.begin(), channels_.end(),
                              [&](const Channel& c) { return !Busy(c, now); });
  if (channel == channels_.end()) {
    // Voice ids grow with time, so the smallest id is the oldest voice.
    auto older = [](const Channel& a, const Channel& b) {
      // False sorts before true, so loops go last: with loop 1 and one-shots 2 and 3, voice 2 is
      // replaced.
      return std::pair(a.loop, a.voice) < std::pair(b.loop, b.voice);
    };
    channel = std::min_element(channels_.begin(), channels_.end(), older);
  }
  // The floor keeps the division finite; a one-second clip at pitch 2 lasts 0.5 seconds.
  const double pitch = std::max(params.pitch, 0.01f);
  *channel = {nextVoice_++, now, clip.length() / pitch, params.loop, params.volume};
  return channel->voice;
}

void NullAudioBackend::Stop(VoiceId voice) {
  if (const int i = IndexOf(voice); i >= 0) channels_[i] = {};
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (const int i = IndexOf(voice); i >= 0) channels_[i].volume = volume;
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
  // A voice whose channel was taken has no index, so it reports as ended.
  const int i = IndexOf(voice);
  return i >= 0 && Busy(channels_[i], clock_());
}

float NullAudioBackend::VolumeOf(VoiceId voice) const {
  return IsPlaying(voice) ? channels_[IndexOf(voice)].volume : 0.0f;
}

}  // namespace hop
