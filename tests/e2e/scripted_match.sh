#!/usr/bin/env bash
# A local turn played through the touch path: table info builds the board, the turn
# starts, a drag makes a match, the move is reported and the cascade comes to rest with
# placeholder pieces on top.
set -euo pipefail
duomatch=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; cat "$out"; exit 1; }

"$duomatch" host < "$here/../../examples/sample_match.jsonl" > "$out" 2>/dev/null || fail "exit code"
grep -qxF '{"call":"sendUserMovedEventToServer","args":[12,13]}' "$out" || fail "move report"
# The turn-started trace comes before the move and quotes the server's board.
grep -q '"UTS","1231223123001013123212313","1231223123001013123212313",0,0' "$out" || fail "UTS trace"
last=$(grep '^{"state"' "$out" | tail -1)
grep -qF '"status":"UserTurnFinished"' <<<"$last" || fail "status after the move"
grep -qF '"board":"4444412412233233123212313"' <<<"$last" || fail "board after the cascade"
grep -qF '"localScore":6,"moveCount":1' <<<"$last" || fail "mover's running score and moves"
grep -qF '"findMatchesStarted":false' <<<"$last" || fail "cascade still running"
echo "scripted match: ok"
