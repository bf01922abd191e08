#pragma once
// Mixes the playing clips and the music into one mono stream. Play and SetMusicOn may be
// called from any thread; Mix runs on the audio thread. A role's clips are made once,
// when the mixer is made.

#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sound.h"
#include "render/synth.h"

namespace duomatch::render {

class Mixer {
 public:
  static constexpr std::size_t kMaxVoices = 16;
  static constexpr float kEffectGain = 0.6f;
  static constexpr float kMusicGain = 0.25f;
  static constexpr float kMusicFadeSeconds = 0.25f;

  explicit Mixer(int sampleRate = kSampleRate);

  // Starts one clip of the role; false for an unknown role. Beyond kMaxVoices the oldest
  // voice stops.
  bool Play(std::string_view role, engine::ClipPick pick = engine::ClipPick::Random);
  // The music fades in or out over kMusicFadeSeconds.
  void SetMusicOn(bool on);
  bool musicOn() const;
  std::size_t voices() const;
  // Writes `frames` samples.
  void Mix(float* out, int frames);

 private:
  struct Voice {
    ClipSamples clip;
    std::size_t position = 0;
  };

  int sampleRate_;
  std::map<std::string, std::vector<ClipSamples>, std::less<>> clips_;
  std::vector<float> music_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  // Its own generator: sound never draws on the game's random source.
  std::minstd_rand pick_{20240601u};
  bool musicOn_ = false;
  float musicLevel_ = 0;  // 0..1, follows musicOn_
  std::size_t musicPosition_ = 0;
};

}  // namespace duomatch::render
