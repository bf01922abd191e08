#!/usr/bin/env bash
# The host link at its edges, as a host sees it: a reconnect notice landing while a fresh
# board comes up, events whose text carries no data, a stuck-check period below a second,
# and a local swap that is still moving when the turn's clock runs out.
set -euo pipefail
duomatch=$1
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; echo "--- stdout"; tail -5 "$dir/out" || true; echo "--- stderr"; tail -20 "$dir/err" || true; exit 1; }

# The parameter call and the table info of the sample flow (a 5 x 5 board), with the
# given stuck-check period.
start() {
  sed -n 1p "$here/../../examples/match_flow.jsonl"
  sed -n 2p "$here/../../examples/match_flow.jsonl" | sed "s/\"stuck\": 30/\"stuck\": $1/"
  sed -n 3,4p "$here/../../examples/match_flow.jsonl"
}
own_turn='{"op": "event", "code": 1012, "json": {"data": {"pt": -1, "nt": 0, "tbid": "table-1", "bfs": "1231223123001013123212313"}}}'
run() { "$duomatch" host > "$dir/out" 2> "$dir/err" || fail "exit code $?"; }
# The value of a top-level key of a state line (strings without their quotes).
value() { grep -o "\"$2\":\"\?[A-Za-z0-9]*" <<<"$1" | head -1 | sed 's/.*:"\?//'; }
last_state() { grep '^{"state"' "$dir/out" | tail -1; }

# 1. A reconnect notice in any frame while the board is built: the table info ends once
#    the board stands, and the turn start behind it is played.
for frames in 0 1 2 3 4 5 6; do
  { start 30
    echo "{\"op\": \"frames\", \"n\": $frames}"
    echo '{"op": "retry", "connecting": true}'
    echo "$own_turn"
    echo '{"op": "until", "idle": true, "max_s": 60}'
    echo '{"op": "state"}'; } | run
  state=$(last_state)
  grep -qF '"queue":{"actions":0,"holders":0,"running":null}' <<<"$state" || fail "retry after $frames frames: the queue is stuck"
  grep -qF '"status":"Playing"' <<<"$state" || fail "retry after $frames frames: the turn start was not played"
done

# 2. A turn start, move result or leave without data does nothing; the next real turn
#    start is still played.
for text in '{}' '{"data": null}' '{"data": 5}'; do
  { start 30
    echo '{"op": "until", "idle": true, "max_s": 10}'
    echo "{\"op\": \"event\", \"code\": 1012, \"json\": $text}"
    echo "{\"op\": \"event\", \"code\": 5024, \"json\": $text}"
    echo "{\"op\": \"event\", \"code\": 1009, \"json\": $text}"
    echo '{"op": "until", "idle": true, "max_s": 10}'
    echo '{"op": "state"}'
    echo "$own_turn"
    echo '{"op": "until", "idle": true, "max_s": 10}'
    echo '{"op": "state"}'; } | run
  before=$(grep '^{"state"' "$dir/out" | head -1)
  [ "$(value "$before" status)" = WaitingForNextTurn ] || fail "$text: the turn went somewhere"
  [ "$(grep -o '"isActive":[a-z]*' <<<"$before" | tr '\n' ' ')" = '"isActive":true "isActive":true ' ] ||
    fail "$text: a seat was marked gone"
  # Each processed turn start or move result sends its trace: only the real one did.
  [ "$(grep -c '"logAnalyticsEventToFirebase"' "$dir/out")" -eq 1 ] || fail "$text: an event without data was processed"
  [ "$(value "$(last_state)" status)" = Playing ] || fail "$text: the real turn start was not played"
done

# 3. A stuck-check period below 1 s turns the watchdog off with one warning.
for period in 0 -5; do
  { start "$period"
    echo '{"op": "seconds", "s": 40}'; } | run
  grep -q '"BOARD_STATE_NOT_CHANGED"' "$dir/out" && fail "period $period: the watchdog reported"
  [ "$(grep -c '^\[warning\] .*below 1 s' "$dir/err")" -eq 1 ] || fail "period $period: expected one warning"
done
{ start 5
  echo '{"op": "seconds", "s": 40}'; } | run
grep -q '"BOARD_STATE_NOT_CHANGED"' "$dir/out" || fail "period 5: the watchdog never reported"

# 4. One turn ends once. A swap that is still moving when the clock runs out ends
#    nothing: the time-out counted the missed move, nothing is reported, the pieces are
#    back. A swap that ends in time is the move, and the clock does nothing after it.
while read -r at sq way reports board; do
  { start 30
    echo '{"op": "until", "idle": true, "max_s": 10}'
    echo "$own_turn"
    echo '{"op": "frames", "n": 2}'
    echo "{\"op\": \"seconds\", \"s\": $at}"
    echo "{\"op\": \"drag\", \"sq\": $sq, \"dir\": \"$way\"}"
    echo '{"op": "until", "idle": true, "max_s": 10}'
    echo '{"op": "seconds", "s": 2}'
    echo '{"op": "state"}'; } | run
  state=$(last_state)
  case="drag of $sq $way after $at s"
  [ "$(grep -c '"sendUserMovedEventToServer"' "$dir/out")" -eq "$reports" ] || fail "$case: expected $reports move reports"
  # Seat 0 is the local player, listed first.
  [ "$(value "$state" moveCount)" = 1 ] || fail "$case: the turn was counted twice"
  [ "$(value "$state" movesLeft)" = 9 ] || fail "$case: moves left"
  ends=$(grep -o 'Game status \(UserTurnTimeout\|UserTurnFinished\)' "$dir/err" | wc -l)
  [ "$ends" -eq 1 ] || fail "$case: the turn ended $ends times"
  [ "$board" = "-" ] || [ "$(value "$state" board)" = "$board" ] || fail "$case: the board"
done <<'CASES'
10 13 left 1 -
14.8 13 left 0 1231223123001013123212313
14.9 13 left 0 1231223123001013123212313
10 0 right 1 1231223123001013123212313
14.7 0 right 0 1231223123001013123212313
CASES
echo "host link: ok"
