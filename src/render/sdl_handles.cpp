/*
 * Pairs each successful start of SDL parts or the font library with one stop; failed starts are
 * not undone.
 */
#include "render/sdl_handles.h"

namespace duomatch::render {

SdlSubsystem::SdlSubsystem(Uint32 flags) : flags_(flags), ok_(SDL_InitSubSystem(flags) == 0) {
  if (!ok_)
    error_ = SDL_GetError();
}

SdlSubsystem::~SdlSubsystem() {
  if (ok_)
    SDL_QuitSubSystem(flags_);
}

TtfLibrary::TtfLibrary() : ok_(TTF_Init() == 0) {}

TtfLibrary::~TtfLibrary() {
  if (ok_)
    TTF_Quit();
}

}  // namespace duomatch::render
