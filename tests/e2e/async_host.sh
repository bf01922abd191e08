#!/usr/bin/env bash
# The example scripts and a short simulation with host calls made while frames go on
# (duomatch host --async):
# each ends normally, comes to rest where the script waits for it, and makes the same
# host calls as with waiting calls. The tsan preset runs this too, so a race between the
# host's thread and the frames fails it.
set -euo pipefail
duomatch=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$dir/err" || true; exit 1; }

for script in "$root"/examples/*.jsonl; do
  name=$(basename "$script")
  "$duomatch" host < "$script" > "$dir/waiting" 2>/dev/null || fail "$name: exit code without --async"
  "$duomatch" host --async < "$script" > "$dir/async" 2> "$dir/err" || fail "$name: exit code $?"
  if grep -q '"idle":false' "$dir/async"; then fail "$name: not at rest"; fi
  diff <(grep '"call"' "$dir/waiting") <(grep '"call"' "$dir/async") > /dev/null ||
    fail "$name: other host calls with --async"
done
# A short simulation whose two host processes both run that way.
"$duomatch" sim --matches 1 --seed 3 --moves 2 --async-hosts > "$dir/sim" 2> "$dir/err" || fail "sim exit code"
grep -q '^total: matches 1 failed 0 .*BOARD_MISMATCH 0 SCORE_MISMATCH 0 boards differing 0' "$dir/sim" ||
  fail "sim totals: $(tail -1 "$dir/sim")"
echo "async host: ok"
