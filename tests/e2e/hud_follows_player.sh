#!/usr/bin/env bash
# What a player sees follow what happens: the loading overlay and the HUD's translated
# texts change with the host's language (also mid-match), the moves left never count
# below none, and once Exit is confirmed in the exit dialog the board takes no drag.
set -euo pipefail
duomatch=$1
here=$(cd "$(dirname "$0")" && pwd)
sample="$here/../../examples/sample_match.jsonl"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; cat "$out"; exit 1; }
params() {
  echo "{\"op\": \"params\", \"uid\": \"player-1\", \"skew\": 0, \"turnTime\": 15, \"lang\": \"$1\", \"music\": true, \"sound\": true, \"debug\": true, \"stuck\": 30}"
}
states() { mapfile -t states < <(grep '^{"state"' "$out"); }
has() { grep -qF "$2" <<<"$1"; }

# The overlay greets in Hindi until the host's parameters arrive, then in their language.
{
  echo '{"op": "frames", "n": 2}'
  echo '{"op": "state"}'
  params en
  echo '{"op": "frames", "n": 2}'
  echo '{"op": "state"}'
} | "$duomatch" host > "$out" 2>/dev/null || fail "overlay: exit code"
states
has "${states[0]}" '"loading":{"shown":true,"text":"खेल शुरू"}' || fail "overlay before the parameters"
has "${states[1]}" '"loading":{"shown":true,"text":"Game Start"}' || fail "overlay after choosing English"

# Mid-match changes of language: mover labels, turn caption and clock follow, and back.
{
  cat "$sample" | head -n 7
  echo '{"op": "state"}'
  params hi
  echo '{"op": "frames", "n": 2}'
  echo '{"op": "state"}'
  params en
  echo '{"op": "frames", "n": 2}'
  echo '{"op": "state"}'
} | "$duomatch" host > "$out" 2>/dev/null || fail "language: exit code"
states
[ "${#states[@]}" -eq 3 ] || fail "language: expected 3 state lines"
for part in '"myMover":"1st Mover"' '"opponentMover":"2nd Mover"' '"turnCaption":"Your turn"'; do
  has "${states[0]}" "$part" || fail "English at first: $part"
  has "${states[2]}" "$part" || fail "English again: $part"
done
for part in '"myMover":"पहली चाल"' '"opponentMover":"दूसरी चाल"' '"turnCaption":"आपकी बारी"'; do
  has "${states[1]}" "$part" || fail "Hindi mid-match: $part"
done
grep -qF '"timer":{"text":"' <<<"${states[1]}" && ! grep -qE '"timer":\{"text":"[0-9]+s ' <<<"${states[1]}" &&
  fail "the clock keeps the English order in Hindi"

# A move at the limit: the server says the local seat used its one move, the local move
# still counts, and the HUD shows no moves left rather than -1.
{
  sed 's/"tmvc": 10/"tmvc": 1/' "$sample" | head -n 5
  echo '{"op": "event", "code": 1012, "json": {"data": {"pt": -1, "nt": 0, "tbid": "table-1", "bfs": "1231223123001013123212313", "tbdata": [{"id": "player-1", "si": 0, "score": 0, "tc": 1}, {"id": "player-2", "si": 1, "score": 0, "tc": 0}]}}}'
  echo '{"op": "until", "idle": true, "max_s": 5}'
  echo '{"op": "drag", "sq": 13, "dir": "left"}'
  echo '{"op": "until", "idle": true, "max_s": 20}'
  echo '{"op": "state"}'
} | "$duomatch" host > "$out" 2>/dev/null || fail "limit: exit code"
states
has "${states[0]}" '"moveCount":2' || fail "the move at the limit was not counted"
has "${states[0]}" '"movesLeft":"0"' || fail "moves left below none"

# Exit confirmed in the dialog (back key, then the Exit button at its place on a
# 1080 x 1920 screen): the leave is sent, and a drag afterwards moves nothing.
{
  cat "$sample" | head -n 7
  echo '{"op": "key", "key": "back"}'
  echo '{"op": "seconds", "s": 1}'
  echo '{"op": "touch", "phase": "down", "x": 350, "y": 1315}'
  echo '{"op": "frames", "n": 2}'
  echo '{"op": "touch", "phase": "up", "x": 350, "y": 1315}'
  echo '{"op": "seconds", "s": 1}'
  echo '{"op": "state"}'
  echo '{"op": "drag", "sq": 13, "dir": "left"}'
  echo '{"op": "until", "idle": true, "max_s": 20}'
  echo '{"op": "state"}'
} | "$duomatch" host > "$out" 2>/dev/null || fail "leave: exit code"
states
grep -q '"call":"sendLeaveTableEventToServer","args":\["table-1",0\]' "$out" || fail "no leave sent"
has "${states[0]}" '"loading":{"shown":true,"text":"Please wait..."}' || fail "no wait overlay"
has "${states[0]}" '"exitDialogShown":false' || fail "the dialog stayed open"
grep -q '"sendUserMovedEventToServer"' "$out" && fail "a move was reported after leaving"
has "${states[1]}" '"board":"1231223123001013123212313"' || fail "the board changed after leaving"
has "${states[1]}" '"moveCount":0' || fail "a move was counted after leaving"
echo "hud follows the player: ok"
