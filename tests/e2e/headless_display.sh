#!/usr/bin/env bash
# The headless commands load no display, audio or network library; a picture still comes
# out, from the display plugin loaded for it: the screenshot op of the host and play's
# --screenshot write PNG files, and the host reports a plugin it cannot load as an error.
set -euo pipefail
duomatch=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; }

if ldd "$duomatch" | grep -Ei 'libSDL|libX11|libxcb|libwayland|libpulse|libasound|libcurl'; then
  fail "the command line links a display, audio or network library"
fi

echo '{"op":"screenshot","path":"'"$dir"'/host.png"}' | "$duomatch" host > "$dir/out" 2>/dev/null
grep -q '"ok":true' "$dir/out" || fail "host screenshot: $(cat "$dir/out")"
is_png "$dir/host.png" || fail "host screenshot is not a PNG"

"$duomatch" play --seed 2 --moves 2 --screenshot "$dir/play.png" > /dev/null 2>&1 ||
  fail "play --screenshot exit code"
is_png "$dir/play.png" || fail "play screenshot is not a PNG"

# A copy of the program without the plugin beside it: the op fails with the reason.
mkdir "$dir/alone"
cp "$duomatch" "$dir/alone/duomatch"
echo '{"op":"screenshot","path":"'"$dir"'/none.png"}' | "$dir/alone/duomatch" host > "$dir/out" 2>/dev/null
grep -q '"ok":false.*display plugin' "$dir/out" || fail "missing plugin: $(cat "$dir/out")"
[ ! -e "$dir/none.png" ] || fail "a picture without the plugin"
echo "headless display: ok"
