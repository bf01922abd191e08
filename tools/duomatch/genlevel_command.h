#pragma once
// `duomatch genlevel SEED [--size WxH | --max-side N] [--table-info]`: prints one
// generated level as JSON on one line (a BoardData wrapper, or a table info event that
// carries it), for `duomatch level` or a host script. Its features go to standard error.

#include <ostream>
#include <span>
#include <string>

namespace duomatch::tools {

int RunGenLevelCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace duomatch::tools
