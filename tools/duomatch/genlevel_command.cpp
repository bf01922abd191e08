/*
 * Parses the arguments into a seed and generator options, generates the level and prints it. The
 * JSON goes to out and the size and features to err, so out can be piped on as it is. Bad
 * arguments return 2 before anything is generated.
 */
#include "genlevel_command.h"

#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "level_gen/level_generator.h"

namespace duomatch::tools {

namespace {
constexpr const char* kUsage =
    "usage: duomatch genlevel SEED [--size WxH | --max-side N] [--table-info]";
}

int RunGenLevelCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  std::optional<std::uint64_t> seed;
  levelgen::GenerateOptions options;
  bool tableInfo = false;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // An option that needs a value but comes last skips its own branch and, as it starts with
      // "--", the seed branch too, and ends in the usage error.
      const bool hasValue = i + 1 < args.size();
      if (arg == "--size" && hasValue) {
        options.size = levelgen::ParseGridSize(args[++i]);
        if (!options.size)
          throw std::invalid_argument("--size wants WxH, each side 3 to 12");
      } else if (arg == "--max-side" && hasValue) {
        options.maxSide = std::stoi(args[++i]);
        if (options.maxSide < levelgen::kMinSide || options.maxSide > levelgen::kMaxSide)
          throw std::invalid_argument("--max-side must be 3 to 12");
      } else if (arg == "--table-info") {
        tableInfo = true;
      } else if (!seed && !arg.starts_with("--")) {
        std::size_t used = 0;
        // stoull stops at the first character that is no digit: "12ab" gives 12 with used at 2,
        // short of the size 4, and is refused.
        seed = std::stoull(arg, &used);
        if (used != arg.size())
          throw std::invalid_argument("SEED must be a number");
      } else {
        throw std::invalid_argument(kUsage);
      }
    }
    if (!seed)
      throw std::invalid_argument(kUsage);
  } catch (const std::logic_error& e) {
    // Also reached when stoi or stoull throws invalid_argument or out_of_range, since both are
    // logic errors; the text is then the library's own.
    err << "duomatch genlevel: " << e.what() << '\n';
    return 2;
  }
  const levelgen::GeneratedLevel level = levelgen::GenerateLevel(*seed, options);
  if (tableInfo) {
    out << nlohmann::ordered_json{{"data",
                                   {{"_id", "genlevel-" + std::to_string(*seed)},
                                    {"boardInfo", level.Json()}}}}
               .dump()
        << '\n';
  } else {
    out << level.Json() << '\n';
  }
  std::string features;
  for (const std::string& f : level.features)
    features += (features.empty() ? "" : ",") + f;
  err << level.cols << "x" << level.rows << " " << features << '\n';
  return 0;
}

}  // namespace duomatch::tools
