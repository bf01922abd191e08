#!/usr/bin/env bash
# Rewrites tests/golden/ from the dev build: run it only for an intended change of what the
# host, the server or a peer sees, and commit the new files with the change and its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/golden_runs.sh
duomatch=${1:-build/dev/duomatch}
mkdir -p tests/golden
golden_runs "$duomatch" tests/golden
git status --short tests/golden
