#!/usr/bin/env bash
# Generated levels: the same seed prints the same level, which the level command reads;
# plain levels play to rest; a tiny soak run on mixed levels completes, and its totals
# add up and repeat for the same seed. Its freezes are counted, not asserted away.
set -euo pipefail
duomatch=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$duomatch" genlevel 42 --size 6x5 > "$work/a.json" 2>/dev/null || fail "genlevel exit code"
"$duomatch" genlevel 42 --size 6x5 > "$work/b.json" 2>/dev/null
cmp -s "$work/a.json" "$work/b.json" || fail "genlevel 42 printed two different levels"
"$duomatch" genlevel 43 --size 6x5 2>/dev/null | cmp -s - "$work/a.json" && fail "seeds 42 and 43 gave one level"
"$duomatch" genlevel 42 --size 13x5 >/dev/null 2>&1 && fail "a 13-column grid was accepted"
# Seed 4 at 5 x 5 (big block, layers, a teleport, extra entry squares) builds today.
"$duomatch" genlevel 4 --size 5x5 > "$work/level.json" 2>/dev/null
"$duomatch" level "$work/level.json" | grep -q '^5 x 5 board' || fail "level did not read the generated level"

# Plain levels flowing right (seed 9) and up (seed 37): every turn is played and the
# match comes to rest.
for seed in 9 37; do
  "$duomatch" soak --matches 1 --seed $seed --size 6x6 --turns 6 --out "$work/plain" \
    > "$work/plain.txt" 2>/dev/null || fail "plain level $seed did not come to rest"
  grep -q '^turns played 12,' "$work/plain.txt" || fail "plain level $seed: not every turn played"
  grep -q '^soak: matches 1 at rest 1 ' "$work/plain.txt" || fail "plain level $seed totals"
done

run_soak() {
  set +e
  "$duomatch" soak --matches 12 --seed 7 --jobs 3 --max-side 5 --turns 2 --out "$work/$1" \
    > "$work/$1.txt" 2>/dev/null
  local code=$?
  set -e
  [ $code -le 1 ] || fail "soak exit code $code"
}
run_soak first
run_soak second
totals=$(grep '^soak: ' "$work/first.txt") || fail "no totals line"
[[ $totals =~ ^soak:\ matches\ 12\ at\ rest\ ([0-9]+)\ freezes\ ([0-9]+)\ refusals\ ([0-9]+)\ crashes\ ([0-9]+)\ wall\ [0-9.]+\ s$ ]] ||
  fail "totals line: $totals"
sum=$((BASH_REMATCH[1] + BASH_REMATCH[2] + BASH_REMATCH[3] + BASH_REMATCH[4]))
[ $sum -eq 12 ] || fail "outcomes add up to $sum, not 12"
diff <(grep -v '^soak: \|replay:' "$work/first.txt") <(grep -v '^soak: \|replay:' "$work/second.txt") >/dev/null ||
  fail "the same seed gave different soak reports"
[ "${totals% wall*}" = "$(grep '^soak: ' "$work/second.txt" | sed 's/ wall.*//')" ] || fail "totals differ"
echo "level generator and soak: ok ($totals)"
