#!/usr/bin/env bash
# A recorded match replays bit-exactly: every host process (a restarted app is one more)
# given its recorded lines again writes exactly the recorded lines; a recording that was
# changed is caught.
set -euo pipefail
duomatch=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/out" 2>/dev/null | tail -20; exit 1; }

# Seed 3 with restarts only: the match gets restarted apps, so more than two processes.
"$duomatch" sim --levels mixed --faults restart --matches 1 --seed 3 --moves 4 --record-all \
  --replay-dir "$dir" > "$dir/out" 2>/dev/null || fail "sim exit code"
replay="$dir/seed-3.replay.jsonl"
[ -s "$replay" ] || fail "no replay file written"
"$duomatch" sim --replay "$replay" > "$dir/out" || fail "the replay differs"
grep -q '^replay of seed 3: [3-9] host processes' "$dir/out" || fail "no restarted process recorded"
grep -c 'lines as recorded$' "$dir/out" | grep -qv '^0$' || fail "no host compared"

"$duomatch" host --replay "$replay" --host 1 > "$dir/host1" 2>/dev/null || fail "host --replay exit code"
grep -q '"call":"sendUserMovedEventToServer"' "$dir/host1" || fail "host 1 replayed no move"

# One recorded call changed: the replay must notice.
sed '0,/onRoomReady/s//onRoomReadyX/' "$replay" > "$dir/changed.jsonl"
if "$duomatch" sim --replay "$dir/changed.jsonl" > "$dir/out"; then
  fail "a changed recording replayed as identical"
fi
grep -q 'differs at line' "$dir/out" || fail "no difference named"
echo "sim replay: ok"
