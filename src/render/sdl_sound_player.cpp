#include "render/sdl_sound_player.h"

#include <string>

#include "render/warn_once.h"

namespace duomatch::render {

SdlSoundPlayer::SdlSoundPlayer() : mixer_(kSampleRate) {
  if (!audio_.ok()) {
    WarnOnce("audio", "render: no audio (" + audio_.error() + "); sounds are silent");
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a pop lands with its piece
  want.callback = &SdlSoundPlayer::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // SDL converts to what the device takes, so the mixer always sees this format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    WarnOnce("audio",
             std::string("render: no audio device (") + SDL_GetError() + "); sounds are silent");
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlSoundPlayer::~SdlSoundPlayer() {
  // Stops the audio thread before the mixer it reads goes.
  if (device_ != 0)
    SDL_CloseAudioDevice(device_);
}

void SdlSoundPlayer::PlayOneShot(std::string_view role, engine::ClipPick pick) {
  if (device_ != 0)
    mixer_.Play(role, pick);
}

void SdlSoundPlayer::SetMusicOn(bool on) {
  mixer_.SetMusicOn(on);
}

void SDLCALL SdlSoundPlayer::Fill(void* self, Uint8* stream, int bytes) {
  auto* player = static_cast<SdlSoundPlayer*>(self);
  player->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

}  // namespace duomatch::render
