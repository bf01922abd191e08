#pragma once
// `duomatch level FILE [--json | --scan]`: builds the real board from a level file (a
// BoardData wrapper, or a table info event whose data.boardInfo holds one) in a headless
// scene and prints it, as a grid or as one JSON object, or prints one board scan of it
// (level_scan.h).

#include <iosfwd>
#include <span>
#include <string>

namespace duomatch::tools {

// Returns the process exit code: 0 printed, 1 the level cannot be built (the error on one
// line of `err`), 2 wrong arguments.
int RunLevelCommand(std::span<const std::string> args);
int RunLevelCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace duomatch::tools
