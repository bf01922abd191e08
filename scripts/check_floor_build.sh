#!/usr/bin/env bash
# Proves that the floors' include folders (build/<preset>/floors) let a floor include its
# own and lower floors' headers and make a higher floor's header "file not found".
#   scripts/check_floor_build.sh COMPILER FLOORS_DIR
set -euo pipefail
compiler=$1
floors=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# floor  header  expected (ok: compiles; missing: the header is not found)
cases=(
  "engine engine/scene.h ok"
  "engine board/square.h missing"
  "i18n engine/log.h ok"
  "i18n board/level_data.h missing"
  "board board/square.h ok"
  "board items/item.h missing"
  "board ui/ui_manager.h missing"
  "board match/candy_board.h missing"
  "items items/item_events.h ok"
  "items scoring/score_manager.h missing"
  "play items/match_port.h ok"
  "play scene/match_scene.h missing"
  "ui ui/nudge_controller.h ok"
  "ui scene/match_scene.h missing"
  "scene module/module_impl.h missing"
  "module module/module_impl.h ok"
  "render render/picture_painter.h ok"
  "render match/candy_board.h missing"
)
status=0
for entry in "${cases[@]}"; do
  read -r floor header expected <<<"$entry"
  printf '#include "%s"\n' "$header" >"$work/probe.cpp"
  if "$compiler" -std=c++20 -fsyntax-only -I "$floors/$floor" "$work/probe.cpp" \
       >"$work/out" 2>&1; then
    got=ok
  elif grep -q "$header: No such file" "$work/out"; then
    got=missing
  else
    got=error
  fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $floor including $header: expected $expected, got $got"
    head -n 5 "$work/out"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "floor includes: ok (${#cases[@]} cases)"
exit "$status"
