/*
 * Finds and loads the display plugin, then passes window and capture requests on to it. Both
 * public functions go through one cached load and so share its result; on failure OpenWindow
 * throws, while CaptureFrame returns false.
 */
#include "display.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace duomatch::tools {

namespace {

// Loaded once and kept for the life of the process (its windows' code lives there).
const render::DisplayPlugin* LoadPlugin(std::string* error) {
  static std::string failure;
  // The lambda runs on the first call only, and concurrent first callers wait for it. A failure is
  // cached too: later calls return null with the same text and do not try the load again.
  static const render::DisplayPlugin* plugin = []() -> const render::DisplayPlugin* {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the path is "./" plus the file name; the slash keeps dlopen from
    // searching the library directories.
    const std::filesystem::path file =
        (ec ? std::filesystem::path(".") : self.parent_path()) / render::kDisplayPluginFile;
    // RTLD_NOW resolves the plugin's function symbols here, so a missing one fails the load and
    // not some later call.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      failure = std::string("cannot load the display plugin: ") + dlerror();
      return nullptr;
    }
    using Entry = const render::DisplayPlugin* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(library, render::kDisplayPluginEntry));
    if (entry == nullptr) {
      failure = "the display plugin " + file.string() + " has no entry point";
      return nullptr;
    }
    return entry();
  }();
  if (plugin == nullptr && error != nullptr)
    *error = failure;
  return plugin;
}

}  // namespace

std::unique_ptr<render::DisplayWindow> OpenWindow() {
  std::string error;
  const render::DisplayPlugin* plugin = LoadPlugin(&error);
  if (plugin == nullptr)
    throw std::runtime_error(error);
  std::unique_ptr<render::DisplayWindow> window(plugin->openWindow(&error));
  if (!window)
    throw std::runtime_error(error);
  return window;
}

bool CaptureFrame(const engine::Scene& scene, const std::string& path, std::string* error) {
  const render::DisplayPlugin* plugin = LoadPlugin(error);
  return plugin != nullptr && plugin->captureFrame(scene, path, error);
}

}  // namespace duomatch::tools
