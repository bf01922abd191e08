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

# Each recorded line carries the frames its host had run before it (frames and seconds
# as asked, until as answered), also a line the relay sent before the answer to an
# earlier until had come back (as it does in a match without faults).
"$duomatch" sim --matches 1 --seed 5 --moves 4 --record-all --replay-dir "$dir" > "$dir/out" \
  2>/dev/null || fail "sim exit code without faults"
python3 - "$replay" "$dir/seed-5.replay.jsonl" > "$dir/out" <<'PY' || fail "a recorded frame is wrong"
import json, sys
hosts = {}
for path in sys.argv[1:]:
    for text in open(path).read().splitlines()[1:]:
        entry = json.loads(text)
        hosts.setdefault((path, entry["host"]), []).append(entry)
for host, entries in hosts.items():
    answers = [json.loads(e["out"]) for e in entries if e.get("out", "").startswith('{"idle"')]
    frame = 0
    for entry in entries:
        if "in" not in entry:
            continue
        if entry["frame"] != frame:
            print(f"host {host}: {entry['in']} recorded at frame {entry['frame']}, ran {frame}")
            sys.exit(1)
        line = json.loads(entry["in"])
        if line["op"] == "frames":
            frame += line["n"]
        elif line["op"] == "seconds":
            frame += round(line["s"] * 60)
        elif line["op"] == "until":
            frame += round(answers.pop(0)["s"] * 60)
PY

"$duomatch" host --replay "$replay" --host 1 > "$dir/host1" 2>/dev/null || fail "host --replay exit code"
grep -q '"call":"sendUserMovedEventToServer"' "$dir/host1" || fail "host 1 replayed no move"

# One recorded call changed: the replay must notice.
sed '0,/onRoomReady/s//onRoomReadyX/' "$replay" > "$dir/changed.jsonl"
if "$duomatch" sim --replay "$dir/changed.jsonl" > "$dir/out"; then
  fail "a changed recording replayed as identical"
fi
grep -q 'differs at line' "$dir/out" || fail "no difference named"
echo "sim replay: ok"
