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
source "$source_dir/tests/support/x_session.sh"

install_program "$build_dir"
: >"$work/other.db"
start_x 1366x768

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/bin/python3 "$source_dir/tests/support/screen_reader.py" 120 >"$work/reader.log" 2>&1 &
helper_pids+=($!)
start_program

open_form ctrl+c '^Kinoshelf - Configuration$'
configuration=$form
# The Database page, its check box, then the "..." button.
xdotool key ctrl+Tab
xdotool key Tab space Tab Tab space
files=$(wait_window '^Open file$')
xdotool windowfocus --sync "$files" 2>/dev/null || true
# Typed in two steps, so that the box's completion list shows meanwhile,
# once the box has read the folder.
before=$(program_windows)
xdotool type --delay 30 "$work/oth"
for _ in $(seq 100); do
  [ -n "$(comm -13 <(echo "$before") <(program_windows))" ] && break
  sleep 0.05
done
xdotool type --delay 30 'er.db'
xdotool key Return
wait_closed '^Open file$' "the file box stayed open"
# With no window manager the dialog may not be active yet when the file box
# has gone: Escape again until it closes.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$configuration" 2>/dev/null || true
  xdotool key Escape
  for _ in $(seq 40); do
    xdotool search --onlyvisible --name '^Kinoshelf - Configuration$' >/dev/null 2>&1 || break 2
    sleep 0.05
  done
done
wait_closed '^Kinoshelf - Configuration$' "the configuration stayed open"

quit_program "Ctrl+Q did not end the program"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after choosing a database file, cancelling and quitting"
grep -q "$work/other.db" "$work/program/settings.ini" && fail "the cancelled choice was stored"

echo "accessibility exit test passed"
