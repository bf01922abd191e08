#!/usr/bin/env bash
# The HUD's texts as the state reports them through a short match: the panels, the
# prize panel and the tutorial hint at the first turn, the score animation and the moves
# left after the local move, and the game-over banner once the opponent's last move
# result arrives.
set -euo pipefail
duomatch=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; cat "$out"; exit 1; }

{
  cat "$here/../../examples/sample_match.jsonl"
  echo '{"op": "seconds", "s": 1}'
  echo '{"op": "state"}'
  echo '{"op": "event", "code": 1012, "json": {"data": {"pt": 0, "nt": 1, "tbid": "table-1"}}}'
  echo '{"op": "event", "code": 5024, "json": {"data": {"si": 1, "dragSq": 0, "swappedSq": 1, "bfs": "1231223123001013123212313", "bsArray": [], "tbdata": [{"id": "player-1", "si": 0, "score": 6, "tc": 1}, {"id": "player-2", "si": 1, "score": 9, "tc": 10}]}}}'
  echo '{"op": "until", "idle": true, "max_s": 20}'
  echo '{"op": "seconds", "s": 1.5}'
  echo '{"op": "state"}'
  echo '{"op": "key", "key": "back"}'
  echo '{"op": "seconds", "s": 1}'
  echo '{"op": "state"}'
} | "$duomatch" host > "$out" 2>/dev/null || fail "exit code"

mapfile -t states < <(grep '^{"state"' "$out")
[ "${#states[@]}" -eq 5 ] || fail "expected 5 state lines"
first=${states[0]}
# A 12-character name keeps 6 characters and the ellipsis; the mover labels read with
# their superscripts; the prize panel's amounts are the table's.
for part in '"opponentName":"Ravi S..."' '"myMover":"1st Mover"' '"opponentMover":"2nd Mover"' \
  '"myScore":"0"' '"movesLeft":"10"' '"prizePool":"180"' '"entryFee":"100"' \
  '"winningAmount":"150"' '"runnerUpAmount":"30"' '"turnCaption":"Your turn"' \
  '"bigNudge":{"shown":false,"type":null}' '"exitDialogShown":false'; do
  grep -qF "$part" <<<"$first" || fail "first turn: $part"
done
grep -qF '"bottomNudge":{"shown":true,"text":"Swap two neighbouring pieces' <<<"$first" || fail "tutorial hint"
# After the local move has come to rest: the score has counted up, one move is used.
grep -qF '"myScore":"6","opponentScore":"0","movesLeft":"9"' <<<"${states[2]}" || fail "after the move"
# The opponent's last move: its undone replay shows no "Wrong Move"; the banner shows.
last=${states[3]}
grep -qF '"opponentScore":"9"' <<<"$last" || fail "opponent's score"
grep -qF '"turnCaption":"Opponents turn"' <<<"$last" || fail "caption on the opponent's turn"
grep -qF '"Wrong Move"' <<<"$last" && fail "a wrong move shown for the opponent's replay"
grep -qF '"bigNudge":{"shown":true,"type":"gameOver"}' <<<"$last" || fail "game-over banner"
grep -qF '"exitDialogShown":true' <<<"${states[4]}" || fail "exit dialog on back"
echo "hud state: ok"
