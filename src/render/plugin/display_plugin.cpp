// The display plugin: the SDL window and offscreen capture behind render/display_plugin.h.

#include <exception>
#include <memory>
#include <string>

#include "render/display_plugin.h"
#include "render/offscreen.h"
#include "render/window.h"

namespace duomatch::render {
namespace {

class PluginWindow final : public DisplayWindow {
 public:
  bool PumpEvents(engine::InputState& input) override { return window_.PumpEvents(input); }
  void Present(const engine::Scene& scene) override { window_.Present(scene); }
  bool closeRequested() const override { return window_.closeRequested(); }

 private:
  Window window_;
};

// Turns a standard exception from the window's construction into a message and a null result, so
// `error` must point to a string. On success the caller receives a pointer made with new and has
// to release it.
DisplayWindow* OpenWindow(std::string* error) {
  try {
    return new PluginWindow();
  } catch (const std::exception& e) {
    *error = e.what();
    return nullptr;
  }
}

bool Capture(const engine::Scene& scene, const std::string& path, std::string* error) {
  return CaptureFrame(scene, path, error);
}

constexpr DisplayPlugin kPlugin{OpenWindow, Capture};

}  // namespace
}  // namespace duomatch::render

// C linkage keeps the symbol unmangled and default visibility exports it, so a host can look it up
// by name. The table is static: the caller must not free it, nor use it after unloading the
// library.
extern "C" [[gnu::visibility("default")]] const duomatch::render::DisplayPlugin*
duomatch_display_plugin() {
  return &duomatch::render::kPlugin;
}
