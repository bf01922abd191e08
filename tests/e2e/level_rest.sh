#!/usr/bin/env bash
# A level where nothing falls after a match: a column run just below a hole that no
# entry square feeds. The opponent's replayed swap and the local swap both destroy the
# run, the move result ends, and the next turn start runs.
set -euo pipefail
duomatch=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; cat "$out"; exit 1; }

traces() {
  grep -o '"call":"[A-Za-z]*","args":\["table-1","[A-Z]*"' "$out" | sed 's/.*"\([A-Z]*\)"$/\1/' | tr '\n' ' '
}
# 80 pieces on the 9 x 9 board with its hole, less the destroyed run of three.
after_run='"board":"01230123023012301201230123023012301201301230231230120130123023023012012301230"'
idle='"queue":{"actions":0,"holders":0,"running":null}'

"$duomatch" host < "$here/../../examples/hole_column_replayed.jsonl" > "$out" 2>/dev/null || fail "exit code (replayed)"
[ "$(traces)" = "UTS MUK UTS " ] || fail "replayed: event traces were: $(traces)"
mapfile -t states < <(grep '^{"state"' "$out")
[ "${#states[@]}" -eq 2 ] || fail "replayed: expected 2 state lines"
for part in "$after_run" "$idle" '"dragBlocked":false'; do
  grep -qF "$part" <<<"${states[0]}" || fail "replayed move at rest: $part"
done
grep -qF '"status":"Playing"' <<<"${states[1]}" || fail "the next turn start ran"
grep -q 'BOARD_MISMATCH\|SCORE_MISMATCH' "$out" && fail "replayed: a mismatch was reported"

"$duomatch" host < "$here/../../examples/hole_column_own.jsonl" > "$out" 2>/dev/null || fail "exit code (own)"
grep -q '"sendUserMovedEventToServer","args":\[65,66\]' "$out" || fail "own move report"
[ "$(traces)" = "UTS MUK UTS " ] || fail "own: event traces were: $(traces)"
state=$(grep '^{"state"' "$out")
for part in "$after_run" "$idle" '"dragBlocked":false' '"status":"WaitingForNextTurn"'; do
  grep -qF "$part" <<<"$state" || fail "own move, next turn: $part"
done
grep -q 'BOARD_MISMATCH\|SCORE_MISMATCH' "$out" && fail "own: a mismatch was reported"
echo "level rest: ok"
