#!/usr/bin/env bash
# Builds and runs every test: all suites in the dev and asan presets, the threading
# suite in tsan. Warnings are errors in every preset.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
jobs=$(nproc)
# Free space, for a build that stops on a full disk.
df -h . | tail -1
for preset in dev asan tsan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  if [ "$preset" = tsan ]; then
    # Only the threading suite runs under ThreadSanitizer, with the command line for the
    # host scripts whose host calls overlap frames.
    cmake --build --preset "$preset" -j "$jobs" --target test_threads duomatch
  else
    cmake --build --preset "$preset" -j "$jobs"
  fi
  ctest --preset "$preset"
done
