#pragma once
// The window and the frame capture of the commands, from the display plugin beside this
// executable, loaded on first use (see render/display_plugin.h).

#include <memory>
#include <string>

#include "engine/scene.h"
#include "render/display_plugin.h"

namespace duomatch::tools {

// Throws std::runtime_error with the reason when there is no display or no plugin.
std::unique_ptr<render::DisplayWindow> OpenWindow();
// The scene's current frame as a PNG file; false with the reason in `error`.
bool CaptureFrame(const engine::Scene& scene, const std::string& path, std::string* error);

}  // namespace duomatch::tools
