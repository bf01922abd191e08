#pragma once
// Owning handles for SDL objects, and scoped initialisation of SDL's parts. SDL counts
// subsystem and font-library initialisations, so scopes may nest and overlap.

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>

namespace duomatch::render {

struct SdlDeleter {
  void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
  void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
  void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
  void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
  void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;

// Initialises SDL subsystems (SDL_INIT_* flags) for its lifetime; ok() tells whether it
// worked, error() why not.
class SdlSubsystem {
 public:
  explicit SdlSubsystem(Uint32 flags);
  ~SdlSubsystem();
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  Uint32 flags_;
  bool ok_;
  std::string error_;
};

// The font library for its lifetime.
class TtfLibrary {
 public:
  TtfLibrary();
  ~TtfLibrary();
  TtfLibrary(const TtfLibrary&) = delete;
  TtfLibrary& operator=(const TtfLibrary&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace duomatch::render
