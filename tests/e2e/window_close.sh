#!/usr/bin/env bash
# Closing the window ends host and play with exit 0 and no hang: the host while its input
# is still open, play in the middle of the match without reporting it as a fault. The
# offscreen driver needs no display; SDL turns SIGTERM into the quit event a close sends.
set -euo pipefail
duomatch=$1
dir=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  tail -n 5 "$dir/out" "$dir/err" 2>/dev/null || true
  exit 1
}
export SDL_VIDEODRIVER=offscreen
# The offscreen driver loads the system's GL libraries for the window and unloads them at
# exit; what they leave behind LeakSanitizer reports as leaks of an unknown module.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Waits (bounded) until the file has a line matching the pattern.
await_line() {
  for _ in $(seq 600); do
    grep -q "$2" "$1" && return 0
    kill -0 "$pid" 2>/dev/null || fail "exited before printing $2"
    sleep 0.1
  done
  fail "no line $2"
}
# Closes the window and returns the exit code; a process still running after the bound hangs.
close_window() {
  kill -TERM "$pid"
  for _ in $(seq 600); do
    if ! kill -0 "$pid" 2>/dev/null; then
      local rc=0
      wait "$pid" || rc=$?
      pid=
      return "$rc"
    fi
    sleep 0.1
  done
  fail "still running after the window was closed"
}

# The host: the script so far has run, and its input is still open.
mkfifo "$dir/in"
"$duomatch" host --window < "$dir/in" > "$dir/out" 2> "$dir/err" &
pid=$!
exec 3> "$dir/in"
echo '{"op":"frames","n":3}' >&3
echo '{"op":"state"}' >&3
await_line "$dir/out" '^{"state"'
rc=0
close_window || rc=$?
exec 3>&-
[[ $rc == 0 ]] || fail "host exit code $rc"

# Play: closed during the match, after the first turn.
"$duomatch" play --window --seed 1 --turn-time 1 > "$dir/out" 2> "$dir/err" &
pid=$!
await_line "$dir/out" '^turn 1 '
rc=0
close_window || rc=$?
[[ $rc == 0 ]] || fail "play exit code $rc"
grep -q '^match did not end' "$dir/out" || fail "play did not say the match was unfinished"
if grep -q 'did not come to rest' "$dir/err"; then fail "closing was reported as a fault"; fi
echo "window close: ok"
