#!/usr/bin/env bash
# Builds the release preset and runs the main job: a whole headless match of the module
# against the reference table server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target duomatch
./build/release/duomatch play --seed 1
