#!/usr/bin/env bash
# `duomatch --help` and `duomatch COMMAND --help` exit 0 and name every option each
# command reads (taken from the option parsers' sources, so a new option without help fails).
set -euo pipefail
duomatch=$1
tools=$(cd "$(dirname "$0")/../../tools/duomatch" && pwd)
fail() { echo "FAIL: $*"; exit 1; }

"$duomatch" --help > /dev/null || fail "duomatch --help exit code"
declare -A sources=(
  [play]="play_command.cpp match_options.cpp"
  [sim]="sim_command.cpp match_options.cpp"
  [host]="host_command.cpp replay_file.cpp"
  [level]="level_command.cpp"
  [genlevel]="genlevel_command.cpp"
  [soak]="soak_command.cpp"
)
for command in "${!sources[@]}"; do
  help=$("$duomatch" "$command" --help) || fail "$command --help exit code"
  "$duomatch" --help | grep -q "duomatch $command" || fail "duomatch --help lacks $command"
  options=$(cd "$tools" && grep -ho 'arg == "--[a-z-]*"' ${sources[$command]} |
            grep -o -- '--[a-z-]*' | sort -u)
  [ -n "$options" ] || fail "no options found for $command"
  for option in $options; do
    grep -qe "$option\b" <<< "$help" || fail "$command --help lacks $option"
  done
done
echo "help options: ok"
