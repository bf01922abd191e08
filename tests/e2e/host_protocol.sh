#!/usr/bin/env bash
# The scriptable host's protocol: host calls on stdout, log lines on stderr, exit codes.
set -euo pipefail
duomatch=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$dir/out" || true; echo "--- stderr"; tail -20 "$dir/err" || true; exit 1; }

# Start-up calls, the parameter call, a dropped-free boot value event and a state query.
cat > "$dir/script" <<'JSON'
{"op":"frames","n":2}
{"op":"params","uid":"me","skew":-40,"turnTime":20,"lang":"hi","music":false,"sound":true,"debug":true,"stuck":30}
{"op":"event","code":1015,"json":{"anything":1}}
{"op":"frames","n":1}
{"op":"state"}
JSON
"$duomatch" host < "$dir/script" > "$dir/out" 2> "$dir/err" || fail "exit code $?"
head -1 "$dir/out" | grep -qxF '{"call":"setVexelCallback","args":[{"listener":true}]}' || fail "first call"
sed -n 2p "$dir/out" | grep -qxF '{"call":"onRoomReady","args":[]}' || fail "second call"
state=$(grep '^{"state"' "$dir/out") || fail "no state line"
for want in '"myUid":"me"' '"skew":-40' '"slowTableTimer":20' '"languageKey":1' '"status":"PrepareGame"' \
            '"loading":{"shown":false,"text":""}' '"queue":{"actions":0,"holders":0,"running":null}'; do
  grep -qF "$want" <<<"$state" || fail "state lacks $want"
done
grep -q '^\[debug\] MORVA_LOGS' "$dir/err" || fail "no host-link debug line"

# Without a bridge nothing is called and host calls cannot arrive.
printf '%s\n' '{"op":"frames","n":2}' '{"op":"state"}' | "$duomatch" host --no-bridge > "$dir/out" 2> "$dir/err" || fail "no-bridge exit"
grep -q '"call"' "$dir/out" && fail "a call was made without a bridge"
grep -q '^{"state"' "$dir/out" || fail "no state without bridge"

# A line that cannot be read exits 2 with its line number.
for bad in '{"op":"dance"}' 'not json' '{"op":"event","code":1006}' '{"op":"frames","n":"x"}'; do
  set +e
  printf '%s\n%s\n' '{"op":"frames","n":1}' "$bad" | "$duomatch" host > "$dir/out" 2> "$dir/err"
  code=$?
  set -e
  [ "$code" -eq 2 ] || fail "bad line '$bad' exited $code"
  grep -q 'line 2' "$dir/err" || fail "bad line '$bad' not named"
done
echo "host protocol: ok"
