#pragma once
// The window and the frame capture as the command line uses them, from a plugin built on
// the renderer and loaded only when a window or a picture is asked for, so that the
// headless commands start without the display, audio and network libraries.
// The plugin resolves the engine's symbols from the program that loads it.

#include <string>

#include "engine/input.h"
#include "engine/scene.h"

namespace duomatch::render {

class DisplayWindow {
 public:
  virtual ~DisplayWindow() = default;
  // The window's events since the last call into `input`; false once the user asked to
  // close the window (then and after).
  virtual bool PumpEvents(engine::InputState& input) = 0;
  // Draws the scene and shows it.
  virtual void Present(const engine::Scene& scene) = 0;
  virtual bool closeRequested() const = 0;
};

struct DisplayPlugin {
  // A window for the current Screen size; nullptr with the reason in `error` when there
  // is no display.
  DisplayWindow* (*openWindow)(std::string* error);
  // The scene's current frame as a PNG file; false with the reason in `error`.
  bool (*captureFrame)(const engine::Scene& scene, const std::string& path, std::string* error);
};

// The plugin's one exported function: extern "C" const DisplayPlugin* <this name>().
inline constexpr const char* kDisplayPluginEntry = "duomatch_display_plugin";
inline constexpr const char* kDisplayPluginFile = "libduomatch_display.so";

}  // namespace duomatch::render
