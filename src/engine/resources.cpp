/*
 * Turns a resource name into a path under the assets root and reads that file whole. LoadText
 * checks the name first, then takes the root under a mutex shared with SetAssetsRoot.
 */
#include "engine/resources.h"

#include <cstdio>
#include <mutex>

#include "engine/log.h"

#ifndef DUOMATCH_ASSETS_DIR
#define DUOMATCH_ASSETS_DIR "assets"
#endif

namespace duomatch::engine {

namespace {

std::mutex& RootMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& RootOverride() {
  static std::string root;
  return root;
}

}  // namespace

void SetAssetsRoot(std::string path) {
  std::lock_guard lock(RootMutex());
  RootOverride() = std::move(path);
}

// Returns a copy, so the caller holds no reference into the string once the lock is released.
std::string AssetsRoot() {
  std::lock_guard lock(RootMutex());
  return RootOverride().empty() ? std::string(DUOMATCH_ASSETS_DIR) : RootOverride();
}

bool IsValidResourceName(std::string_view name) {
  if (name.empty() || name.size() > 512 || name.front() == '/')
    return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '\\' || c == ':')
      return false;
  }
  std::size_t start = 0;
  // The bound includes name.size() so that a trailing slash is caught: for "a/" the second pass
  // starts at 2, finds an empty segment and refuses the name.
  while (start <= name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? name.size() : slash;
    const std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..")
      return false;
    if (slash == std::string_view::npos)
      break;
    start = slash + 1;
  }
  return true;
}

std::optional<std::string> LoadText(std::string_view name) {
  if (!IsValidResourceName(name)) {
    PlatformLog(LogLevel::Warning, "resource name refused: \"" + std::string(name) + "\"");
    return std::nullopt;
  }
  const std::string path = AssetsRoot() + "/" + std::string(name) + ".json";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return std::nullopt;
  std::string text;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Tested before appending, so the text never exceeds the limit; a file of exactly
    // kMaxResourceBytes still loads.
    if (text.size() + n > kMaxResourceBytes) {
      std::fclose(f);
      PlatformLog(LogLevel::Warning, "resource too large: " + path);
      return std::nullopt;
    }
    text.append(buffer, n);
  }
  // fread returns 0 both at the end and on an error, and the error flag must be read before
  // fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    return std::nullopt;
  return text;
}

}  // namespace duomatch::engine
