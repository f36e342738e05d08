#!/usr/bin/env bash
# F11's fullscreen on an X server without a window manager: started with --fullscreen, the
# program's window must cover the whole screen (SDL alone leaves it at its windowed size, drawn
# black). Needs Xvfb and xdotool; skipped (exit 77) without them.
# Usage: bare_x_fullscreen_test.sh UPDRAFT
set -euo pipefail
program=$1
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export program data
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  SDL_AUDIODRIVER=dummy "$program" --fullscreen --seconds 30 --data-dir "$data/saves" &
  pid=$!
  trap "kill $pid 2>/dev/null" EXIT
  for _ in $(seq 100); do
    wid=$(xdotool search --name "^Updraft$" 2>/dev/null | head -1) || true
    if [ -n "$wid" ]; then
      geometry=$(xdotool getwindowgeometry "$wid" | tr -s " " | tr "\n" " ")
      case $geometry in
        *"Position: 0,0 "*"Geometry: 1024x768"*) echo "covers the screen: $geometry"; exit 0 ;;
      esac
    fi
    sleep 0.2
  done
  echo "the window does not cover the screen: ${geometry:-no window}" >&2
  exit 1
'
