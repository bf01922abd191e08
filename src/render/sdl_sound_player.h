#pragma once
// The sound port over SDL audio: synthesised clips by role (see synth.h) and a soft
// looping tune while music is on. Without an audio device it warns once and stays
// silent. Callable from any thread, as the port requires.

#include <SDL.h>

#include <string_view>

#include "engine/sound.h"
#include "render/mixer.h"
#include "render/sdl_handles.h"

namespace duomatch::render {

class SdlSoundPlayer final : public engine::SoundPlayer {
 public:
  SdlSoundPlayer();
  ~SdlSoundPlayer() override;
  SdlSoundPlayer(const SdlSoundPlayer&) = delete;
  SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

  void PlayOneShot(std::string_view role,
                   engine::ClipPick pick = engine::ClipPick::Random) override;
  void SetMusicOn(bool on) override;

  bool hasDevice() const { return device_ != 0; }
  Mixer& mixer() { return mixer_; }

 private:
  static void SDLCALL Fill(void* self, Uint8* stream, int bytes);

  SdlSubsystem audio_{SDL_INIT_AUDIO};
  Mixer mixer_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace duomatch::render
