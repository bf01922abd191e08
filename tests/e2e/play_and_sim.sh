#!/usr/bin/env bash
# A short headless match against the table server, and a short simulation of two module
# processes relayed through it: both end normally and nobody reports a mismatch.
set -euo pipefail
duomatch=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$out"; exit 1; }

"$duomatch" play --seed 1 --moves 4 > "$out" 2>/dev/null || fail "play exit code"
grep -q '^final scores [0-9]*:[0-9]* winner' "$out" || fail "no final scores"
grep -qxF 'BOARD_MISMATCH 0 SCORE_MISMATCH 0 boards differing 0' "$out" || fail "play mismatches"

"$duomatch" sim --matches 3 --seed 5 --moves 4 --jobs 3 > "$out" 2>/dev/null || fail "sim exit code"
grep -q '^total: matches 3 failed 0 .*BOARD_MISMATCH 0 SCORE_MISMATCH 0 boards differing 0' "$out" ||
  fail "sim totals"
echo "play and sim: ok"
