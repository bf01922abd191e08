// duomatch: the command-line tools around the module.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "genlevel_command.h"
#include "help_text.h"
#include "host_command.h"
#include "level_command.h"
#include "play_command.h"
#include "sim_command.h"
#include "soak_command.h"

namespace {
bool AsksForHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    duomatch::tools::PrintUsage(std::cerr);
    return 2;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    if (!args.empty() && duomatch::tools::PrintCommandHelp(args[0], std::cout))
      return 0;
    duomatch::tools::PrintUsage(std::cout);
    return 0;
  }
  if (AsksForHelp(args) && duomatch::tools::PrintCommandHelp(command, std::cout))
    return 0;
  if (command == "host") {
    // The host reads its script line by line and writes only through std::cout: its
    // streams need no C stdio in step, and the host flushes its output itself before it
    // waits for input.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    return duomatch::tools::RunHostCommand(args, std::cin);
  }
  if (command == "level")
    return duomatch::tools::RunLevelCommand(args);
  if (command == "play")
    return duomatch::tools::RunPlayCommand(args);
  if (command == "sim")
    return duomatch::tools::RunSimCommand(args);
  if (command == "genlevel")
    return duomatch::tools::RunGenLevelCommand(args, std::cout, std::cerr);
  if (command == "soak")
    return duomatch::tools::RunSoakCommand(args);
  duomatch::tools::PrintUsage(std::cerr);
  return 2;
}
