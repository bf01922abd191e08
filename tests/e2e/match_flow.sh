#!/usr/bin/env bash
# A match as the server drives it: a local time-out, the opponent's turn and move (its
# swap replayed, the cascade resolved, the server's colours painted and its scores taken
# over), a turn start in the background that discards a waiting move result, a reconnect
# notice, and the opponent leaving.
set -euo pipefail
duomatch=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; cat "$out"; exit 1; }

"$duomatch" host < "$here/../../examples/match_flow.jsonl" > "$out" 2>/dev/null || fail "exit code"
calls=$(grep -o '"call":"[A-Za-z]*","args":\["table-1","[A-Z]*"' "$out" | sed 's/.*"\([A-Z]*\)"$/\1/' | tr '\n' ' ')
# One trace per processed event, in order; the discarded move result has none.
[ "$calls" = "UTS TUT UTS MUK UTS " ] || fail "event traces were: $calls"
grep -q '"MUK","1231223123001013123212313","3023012012233233123212313",0,0' "$out" || fail "MUK trace"
grep -q 'SCORE_MISMATCH\|BOARD_MISMATCH' "$out" && fail "a mismatch was reported"
grep -q '"sendUserMovedEventToServer"' "$out" && fail "the opponent's move was reported as ours"
mapfile -t states < <(grep '^{"state"' "$out")
[ "${#states[@]}" -eq 4 ] || fail "expected 4 state lines"
# After the time-out and the opponent's turn start: seat 0 missed one turn.
grep -qF '"seat":0,"uid":"player-1","name":"Asha","score":0,"localScore":0,"moveCount":1,"skips":1' <<<"${states[0]}" || fail "missed turn"
grep -qF '"status":"WaitingForNextTurn"' <<<"${states[0]}" || fail "opponent's turn"
# After the opponent's move: its swap cascaded, the server's colours are painted and its
# score and move count are taken over.
grep -qF '"board":"3023012012233233123212313"' <<<"${states[1]}" || fail "painted board"
grep -qF '"seat":1,"uid":"player-2","name":"Ravi Shankar","score":6,"localScore":6,"moveCount":1' <<<"${states[1]}" || fail "server score"
# The background turn start ran and cleared the background and reconnect flags.
grep -qF '"status":"Playing"' <<<"${states[2]}" || fail "turn start after resume"
grep -qF '"wasInBackground":false,"wasReconnecting":false' <<<"${states[2]}" || fail "flags cleared"
# The opponent left: inactive seat, leave overlay.
grep -qF '"seat":1,"uid":"player-2","name":"Ravi Shankar","score":6,"localScore":6,"moveCount":1,"skips":0,"isActive":false' <<<"${states[3]}" || fail "leaver inactive"
grep -qF '"loading":{"shown":true,"text":"Leave Game"}' <<<"${states[3]}" || fail "leave overlay"
echo "match flow: ok"
