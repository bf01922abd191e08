#!/usr/bin/env bash
# Every freeze the soak found, replayed from its host script: each match now comes to
# rest, with no error logged.
set -euo pipefail
duomatch=$1
here=$(cd "$(dirname "$0")" && pwd)
dir="$here/../../examples/levels/soak"
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
count=0
for script in "$dir"/freeze_*.host.jsonl; do
  name=$(basename "$script" .host.jsonl)
  seed=${name##*_}
  "$duomatch" host --seed "$seed" < "$script" > "$out" 2> "$err" || { echo "FAIL: $name: exit code"; exit 1; }
  grep -q '^{"idle":true' "$out" || { echo "FAIL: $name: not at rest"; grep '^{"idle"' "$out"; exit 1; }
  if grep -q '^\[error\]' "$err"; then
    echo "FAIL: $name: an error was logged"; grep '^\[error\]' "$err"; exit 1
  fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "FAIL: only $count reproducers found in $dir"; exit 1; }
echo "soak reproducers: $count at rest"
