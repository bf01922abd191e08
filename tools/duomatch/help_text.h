#pragma once
// What `duomatch --help` and `duomatch COMMAND --help` print: every command with every
// option it reads.

#include <ostream>
#include <string>

namespace duomatch::tools {

// The usage lines of every command.
void PrintUsage(std::ostream& out);

// The options of one command, one per line with what it does; false for an unknown command.
bool PrintCommandHelp(const std::string& command, std::ostream& out);

}  // namespace duomatch::tools
