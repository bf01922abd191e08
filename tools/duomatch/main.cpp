// duomatch: the command-line tools around the module.

#include <iostream>
#include <string>
#include <vector>

#include "genlevel_command.h"
#include "host_command.h"
#include "level_command.h"
#include "play_command.h"
#include "sim_command.h"
#include "soak_command.h"

namespace {
int Usage() {
  std::cerr << "usage:\n"
               "  duomatch play [--seed N] [--moves N] [--turn-time S] [--bot random|greedy] "
               "[--lang en|hi]\n"
               "  duomatch sim [--matches N] [--seed S] [--jobs J] [--moves N] [--bot ...]\n"
               "  duomatch host [--no-bridge] [--prefs PATH] [--seed N] [--utc-ms N] [--fps N] "
               "[--screen WxH] [--window] < script.jsonl\n"
               "  duomatch level FILE [--json | --scan | --settle]\n"
               "  duomatch genlevel SEED [--size WxH | --max-side N] [--table-info]\n"
               "  duomatch soak [--matches N] [--seed S] [--jobs J] [--turns T] [--max-s S] "
               "[--max-side N | --size WxH] [--max-wall S] [--out DIR]\n";
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "host")
    return duomatch::tools::RunHostCommand(args, std::cin);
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
  return Usage();
}
