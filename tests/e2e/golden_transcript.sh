#!/usr/bin/env bash
# Seeded whole matches must replay exactly: every event handed to the module and every
# call it makes, with the frame of each, for `play` seeds 1 to 10, and the per-match lines
# of a short `sim`. A change that the host, the server or a peer can see shows here; when
# it is intended, regenerate the files with scripts/update_golden.sh in the same commit.
set -euo pipefail
duomatch=$1
golden="$(dirname "$0")/../golden"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../../scripts/golden_runs.sh"

golden_runs "$duomatch" "$work"
status=0
for file in "$golden"/*; do
  name=$(basename "$file")
  if ! cmp -s "$file" "$work/$name"; then
    echo "FAIL: $name differs from the golden file:"
    diff "$file" "$work/$name" | head -n 10 | cut -c 1-300
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "golden transcripts: ok"
exit "$status"
