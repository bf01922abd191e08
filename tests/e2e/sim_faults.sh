#!/usr/bin/env bash
# Two module processes on mixed levels while every fault class strikes: pauses mid-cascade
# and mid-replay, reconnects with a rejoin, app restarts, late events, the clock running out
# during a swap and the opponent leaving. No client freezes and every mismatch is explained.
set -euo pipefail
duomatch=$1
out=$(mktemp)
# The host processes' throw-away folders go here, so that what they leave behind shows.
tmp=$(mktemp -d)
trap 'rm -f "$out"; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$out"; exit 1; }

TMPDIR=$tmp "$duomatch" sim --levels mixed --faults all --matches 24 --seed 1 --moves 4 \
  --jobs 4 > "$out" 2>/dev/null || fail "sim exit code"
# Killed apps included, no host leaves its preference folder behind.
[ -z "$(ls -A "$tmp")" ] || fail "left behind: $(ls "$tmp" | head -3)"
grep -q '^total: matches 24 failed 0 ' "$out" || fail "failed matches"
for fault in pause reconnect restart late clock leave; do
  line=$(grep "^faults $fault: " "$out") || fail "no line for $fault"
  [[ $line =~ injected\ ([0-9]+)\ freezes\ 0\ other\ failures\ 0\ unexplained\ 0$ ]] ||
    fail "$fault: $line"
  [ "${BASH_REMATCH[1]}" -gt 0 ] || fail "$fault was never injected"
done
echo "sim faults: ok"
