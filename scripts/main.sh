#!/usr/bin/env bash
# Builds the release preset and runs the main job: the scriptable host on a sample script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target duomatch
./build/release/duomatch host < examples/sample_match.jsonl
