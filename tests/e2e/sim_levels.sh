#!/usr/bin/env bash
# Two module processes against the table server on seeded mixed levels (every fall
# direction, sizes 3 x 3 to 12 x 12, chains with and without entry squares) agree with the
# server's model; a level file the model cannot play is refused with the reason.
set -euo pipefail
duomatch=$1
levels=$(cd "$(dirname "$0")/../../examples/levels" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$out"; exit 1; }

"$duomatch" sim --levels mixed --matches 12 --seed 1 --moves 4 --jobs 4 > "$out" 2>/dev/null ||
  fail "mixed sim exit code"
grep -q '^total: matches 12 failed 0 .*BOARD_MISMATCH 0 SCORE_MISMATCH 0 boards differing 0' "$out" ||
  fail "mixed sim totals"

# The levels on which the module and the model once parted (a hole that nothing falls
# into, neighbouring columns flowing opposite ways, blocks inside a chain, ...), each once.
count=$(ls "$levels"/sim/*.json | wc -l)
"$duomatch" sim --levels "$levels"/sim/*.json --matches "$count" --seed 1 --moves 4 --jobs 3 \
  > "$out" 2>/dev/null || fail "sim over the example levels exit code"
grep -q "^total: matches $count failed 0 .*BOARD_MISMATCH 0 SCORE_MISMATCH 0 boards differing 0" "$out" ||
  fail "sim over the example levels totals"

# The client draws its own colours for the level's random squares; the first turn start
# repaints them with the server's, which the sim counts apart and does not fail on.
"$duomatch" sim --levels "$levels/random_colours_5x5.json" --matches 2 --seed 1 --moves 4 \
  > "$out" 2>/dev/null || fail "sim over random colours exit code"
grep -q '^total: matches 2 failed 0 .*BOARD_MISMATCH 0 SCORE_MISMATCH 0 boards differing 0' "$out" ||
  fail "sim over random colours totals"
grep -q '^random colours repainted at the first turn start: BOARD_MISMATCH [1-9]' "$out" ||
  fail "the first turn start's repaint of random colours is not counted"

if "$duomatch" sim --levels "$levels/layers_9x9.json" --matches 1 2> "$out" > /dev/null; then
  fail "a level with layers was played"
fi
grep -q 'cannot play' "$out" || fail "no reason given for the refused level"
echo "sim levels: ok"
