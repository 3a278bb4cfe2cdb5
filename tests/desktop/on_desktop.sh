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
# wait_for WHAT PID LOG CHECK...: until CHECK holds (at most 20 s), while the
# process PID runs; else WHAT did not start, and its LOG says why.
wait_for() {
  what=$1 pid=$2 log=$3
  shift 3
  i=0
  until "$@"; do
    i=$((i + 1))
    if [ $i -gt 400 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "The $what did not start:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.05
  done
}
# The server picks a display nobody uses and writes its number. It never
# resets: a reset when a short-lived client (xprop below) leaves would refuse
# the window manager's connection if it came in that moment.
Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_for "virtual X server" "$xvfb" "$work/xvfb.log" test -s "$work/display"
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for "window manager" "$wm" "$work/wm.log" wm_runs
QT_QPA_PLATFORM=xcb "$@"
