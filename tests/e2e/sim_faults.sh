#!/usr/bin/env bash
# Two module processes on mixed levels while every fault class strikes: pauses mid-cascade
# and mid-replay, reconnects with a rejoin, app restarts, late events, the clock running out
# during a swap and the opponent leaving. No client freezes and every mismatch is explained.
set -euo pipefail
duomatch=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$out"; exit 1; }

"$duomatch" sim --levels mixed --faults all --matches 24 --seed 1 --moves 4 --jobs 4 \
  > "$out" 2>/dev/null || fail "sim exit code"
grep -q '^total: matches 24 failed 0 ' "$out" || fail "failed matches"
for fault in pause reconnect restart late clock leave; do
  line=$(grep "^faults $fault: " "$out") || fail "no line for $fault"
  [[ $line =~ injected\ ([0-9]+)\ freezes\ 0\ other\ failures\ 0\ unexplained\ 0$ ]] ||
    fail "$fault: $line"
  [ "${BASH_REMATCH[1]}" -gt 0 ] || fail "$fault was never injected"
done
echo "sim faults: ok"
