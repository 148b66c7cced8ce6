#!/bin/sh
# Starts the real program on a virtual X display with a cartridge, waits for the game to run,
# and checks the screen for its picture.  Usage: smoke_test.sh ZORBEL ROM SCREEN_CHECK SHOT
set -eu
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$(mktemp -d)"
cd "$XDG_CONFIG_HOME"
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  "$1" "$2" & pid=$!
  sleep 5
  status=0
  "$3" "$4" || status=$?
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  exit $status' smoke "$1" "$2" "$3" "$4"
