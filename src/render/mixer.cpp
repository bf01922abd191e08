/*
 * Keeps a list of playing voices, each a clip with a read position, which Play extends and Mix
 * consumes. Mix adds the voices and the looping music into the caller's buffer, drops the voices
 * that have ended and then clamps the sum. One mutex guards the voices, the random generator and
 * the music switch; the clip map is filled by the constructor and only read later, so Play
 * searches it before locking.
 */
#include "render/mixer.h"

#include <algorithm>
#include <array>

namespace duomatch::render {

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate), music_(SynthesizeMusicLoop(sampleRate)) {
  namespace roles = engine::sound_roles;
  for (std::string_view role :
       {roles::kWrongMatch, roles::kDestroy, roles::kDrop, roles::kTimeOut, roles::kColorBombExpl,
        roles::kAppearStipedColorBomb, roles::kStrippedExplosion, roles::kStar})
    clips_.emplace(std::string(role), SynthesizeRole(role, sampleRate));
}

bool Mixer::Play(std::string_view role, engine::ClipPick pick) {
  const auto it = clips_.find(role);
  if (it == clips_.end() || it->second.empty())
    return false;
  std::lock_guard lock(mutex_);
  std::size_t index = 0;
  if (pick == engine::ClipPick::Random)
    index = std::uniform_int_distribution<std::size_t>(0, it->second.size() - 1)(pick_);
  if (voices_.size() >= kMaxVoices)
    voices_.erase(voices_.begin());
  voices_.push_back({it->second[index], 0});
  return true;
}

void Mixer::SetMusicOn(bool on) {
  std::lock_guard lock(mutex_);
  musicOn_ = on;
}

bool Mixer::musicOn() const {
  std::lock_guard lock(mutex_);
  return musicOn_;
}

std::size_t Mixer::voices() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + std::max(frames, 0), 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& voice : voices_) {
    const std::vector<float>& clip = *voice.clip;
    const std::size_t n =
        std::min(static_cast<std::size_t>(std::max(frames, 0)), clip.size() - voice.position);
    for (std::size_t i = 0; i < n; ++i)
      out[i] += kEffectGain * clip[voice.position + i];
    voice.position += n;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.position >= v.clip->size(); });

  // The level moves by one step per sample, so a full fade takes kMusicFadeSeconds: at 48000
  // samples a second the step is 1/12000.
  const float step = 1.0f / (kMusicFadeSeconds * static_cast<float>(sampleRate_));
  for (int i = 0; i < frames && !music_.empty(); ++i) {
    musicLevel_ =
        musicOn_ ? std::min(1.0f, musicLevel_ + step) : std::max(0.0f, musicLevel_ - step);
    if (musicLevel_ > 0)
      out[i] += kMusicGain * musicLevel_ * music_[musicPosition_];
    // The position moves on even while the music is silent, so it comes back further along the
    // loop.
    musicPosition_ = (musicPosition_ + 1) % music_.size();
  }
  for (int i = 0; i < frames; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace duomatch::render
