// The preference file reader. Whatever it kept must be written and read back as the same
// values, with nothing to report.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/pref_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomatch::engine;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PrefText read = ReadPrefText(text);
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : read.values)
    doc[key] = value;
  const PrefText again = ReadPrefText(doc.dump());
  if (!again.problem.empty() || again.values != read.values)
    std::abort();
  return 0;
}
