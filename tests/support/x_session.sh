# Sourced by the scripted tests that use the installed program in a real X
# server. Gives a fresh folder `work` (removed at exit with every process
# started here), `fail`, and the steps below.

work=$(mktemp -d)
xvfb_pid=
app_pid=
helper_pids=()
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  for pid in "${helper_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  # What the program itself printed tells why.
  [ -s "$work/app.log" ] && tail -n 60 "$work/app.log" >&2
  exit 1
}

# install_program BUILD_DIR: the program folder in $work/program.
install_program() {
  cmake --install "$1" --prefix "$work/program" >/dev/null
}

# start_x SIZE: an X server of that screen size on a display it finds free
# itself; it names the display once it accepts connections.
start_x() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb named no display"
  export DISPLAY=":$(head -1 "$work/display")"
  unset QT_QPA_PLATFORM
}

# wait_window NAME: the id of the visible window so named, once it shows.
wait_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1 || fail "no window $1"
}

# wait_closed NAME WHY: fails with WHY when the window is still there a
# few seconds on.
wait_closed() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "$2"
}

# program_windows: the ids of the program's visible windows, boxes and menus
# included, one a line.
program_windows() {
  xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | sort
}

# wait_new_window BEFORE WHY: the id of a visible window of the program that
# is not among BEFORE (the output of program_windows); fails with WHY when
# none shows within a few seconds.
wait_new_window() {
  local id
  for _ in $(seq 200); do
    id=$(comm -13 <(echo "$1") <(program_windows) | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  fail "$2"
}

# wait_gone ID WHY: fails with WHY when the window is still visible a few
# seconds on.
wait_gone() {
  for _ in $(seq 100); do
    program_windows | grep -qx "$1" || return 0
    sleep 0.05
  done
  fail "$2"
}

# start_program: the installed program, its main window in `window` with
# the keyboard focus.
start_program() {
  LC_ALL=C.UTF-8 "$work/program/kinoshelf" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(wait_window '^Kinoshelf$')
  xdotool windowfocus --sync "$window"
}

# open_form KEYS NAME: the keys pressed in the main window open the window
# so named; its id in `form`, with the keyboard focus.
open_form() {
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers "$1"
  form=$(wait_window "$2")
  xdotool windowfocus --sync "$form"
}

# quit_program WHY: Ctrl+Q in the main window; the program's exit code in
# `exit_code`. Fails with WHY when the program does not end.
quit_program() {
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers ctrl+q
  ended() {
    for _ in $(seq "$1"); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.05; done
    return 1
  }
  # With no window manager the focus may have stayed nowhere: then the keys
  # go to the window itself.
  ended 40 || xdotool key --window "$window" ctrl+q
  ended 300 || fail "$1"
  exit_code=0
  wait "$app_pid" || exit_code=$?
  app_pid=
}
