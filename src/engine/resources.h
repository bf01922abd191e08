#pragma once
// Named text resources under the assets folder, read whole by name.
//
// A name is a relative path without extension, "/"-separated: LoadText("Blocks/NONE")
// reads <assets>/Blocks/NONE.json. Names that are empty, absolute, contain "..", ".",
// empty segments, backslashes, colons or control characters are refused (nothing is
// returned and a warning is logged), so outside input cannot reach other files. Files
// larger than kMaxResourceBytes are refused too.

#include <optional>
#include <string>
#include <string_view>

namespace duomatch::engine {

inline constexpr std::size_t kMaxResourceBytes = 16 << 20;

// The assets folder: the compile definition DUOMATCH_ASSETS_DIR unless overridden.
// An empty path restores the default. Set it before any thread loads resources.
void SetAssetsRoot(std::string path);
std::string AssetsRoot();

// True when `name` is an acceptable resource name (see above).
bool IsValidResourceName(std::string_view name);

// The text of the resource, or nothing when the name is refused or the file cannot be
// read.
std::optional<std::string> LoadText(std::string_view name);

}  // namespace duomatch::engine
