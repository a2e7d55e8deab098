#!/usr/bin/env bash
# With accessibility on and a screen reader walking the program's windows:
# a database file chosen with "..." in the configuration dialog, the dialog
# cancelled, then Ctrl+Q: the program ends with code 0 and stores nothing.
set -euo pipefail
build_dir=$1
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}

# A session bus of its own, on which the accessibility bus starts.
if [ -z "${KINO_IN_SESSION:-}" ]; then
  export KINO_IN_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
xvfb_pid=
app_pid=
reader_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  pkill -f "^$work/program/kinoshelf" 2>/dev/null || true
  [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/app.log" ] && tail -n 40 "$work/app.log" >&2
  exit 1
}

cmake --install "$build_dir" --prefix "$work/program" >/dev/null
: >"$work/other.db"

display=
for n in $(seq 141 190); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

unset QT_QPA_PLATFORM
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8
/usr/bin/python3 "$source_dir/tests/support/screen_reader.py" 120 >"$work/reader.log" 2>&1 &
reader_pid=$!

wait_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1 || fail "no window $1"
}

start_program() {
  "$work/program/kinoshelf" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(wait_window '^Kinoshelf$')
  xdotool windowfocus --sync "$window"
  sleep 1
}

wait_exit() {
  for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do echo "open: $(xdotool getwindowname "$w")" >&2; done
    fail "the program did not end ($1)"
  fi
  local code=0
  wait "$app_pid" || code=$?
  app_pid=
  echo "$code"
}

start_program
xdotool key --clearmodifiers ctrl+c
configuration=$(wait_window '^Kinoshelf - Configuration$')
xdotool windowfocus --sync "$configuration"
sleep 0.5
# The Database page, its check box, then the "..." button.
xdotool key ctrl+Tab
sleep 0.3
xdotool key Tab space Tab Tab
sleep 0.3
xdotool key space
wait_window '^Open file$' >/dev/null
sleep 1
# Typed in two steps, so that the box's completion list shows meanwhile.
xdotool type --delay 30 "$work/oth"
sleep 1
xdotool type --delay 30 'er.db'
sleep 0.5
xdotool key Return
sleep 1
# With no window manager the dialog may not be active yet when the file box
# has gone: Escape again until it closes.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$configuration" 2>/dev/null || true
  sleep 0.5
  xdotool key Escape
  for _ in $(seq 20); do
    xdotool search --onlyvisible --name '^Kinoshelf - Configuration$' >/dev/null 2>&1 || break 2
    sleep 0.1
  done
done
xdotool search --onlyvisible --name '^Kinoshelf - Configuration$' >/dev/null 2>&1 && fail "the configuration stayed open"
# With no window manager the focus may be nowhere once the dialog is gone.
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key --clearmodifiers ctrl+q
sleep 1
kill -0 "$app_pid" 2>/dev/null && xdotool key --window "$window" ctrl+q
code=$(wait_exit "Ctrl+Q")
[ "$code" = 0 ] || fail "exit code $code after choosing a database file, cancelling and quitting"
grep -q "$work/other.db" "$work/program/settings.ini" && fail "the cancelled choice was stored"

echo "accessibility exit test passed"
