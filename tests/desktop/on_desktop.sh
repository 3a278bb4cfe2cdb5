#!/bin/sh
# Runs a test program on a desktop of its own: a virtual X server on a free
# display, with a window manager that frames, places and moves windows as an
# official's desktop does. Usage: on_desktop.sh WIDTHxHEIGHT PROGRAM [ARGS...]
set -eu
size=$1
shift
work=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
# The server picks a display nobody uses and writes its number.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
i=0
while [ ! -s "$work/display" ]; do
  i=$((i + 1))
  if [ $i -gt 400 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "The virtual X server did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!
# Until the window manager has taken the desktop.
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  i=$((i + 1))
  if [ $i -gt 400 ] || ! kill -0 "$wm" 2>/dev/null; then
    echo "The window manager did not start:" >&2
    cat "$work/wm.log" >&2
    exit 1
  fi
  sleep 0.05
done
QT_QPA_PLATFORM=xcb "$@"
