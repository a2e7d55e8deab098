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

# start_x SIZE FIRST_DISPLAY: an X server of that screen size on the first
# display number from FIRST_DISPLAY that nobody uses (tests that may run
# together start from numbers far apart).
start_x() {
  local display= n
  for n in $(seq "$2" $(($2 + 50))); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || fail "no free X display"
  Xvfb "$display" -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
  unset QT_QPA_PLATFORM
}

# wait_window NAME: the id of the visible window so named, once it shows.
wait_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1 || fail "no window $1"
}

# wait_closed NAME WHY: fails with WHY when the window is still there a
# few seconds on.
wait_closed() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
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
  sleep 0.3
}

# open_form KEYS NAME: the keys pressed in the main window open the window
# so named; its id in `form`, with the keyboard focus.
open_form() {
  xdotool windowfocus --sync "$window"
  sleep 0.2
  xdotool key --clearmodifiers "$1"
  form=$(wait_window "$2")
  xdotool windowfocus --sync "$form"
  sleep 0.2
}

# quit_program WHY: Ctrl+Q in the main window; the program's exit code in
# `exit_code`. Fails with WHY when the program does not end.
quit_program() {
  xdotool windowfocus --sync "$window"
  sleep 0.3
  xdotool key --clearmodifiers ctrl+q
  sleep 1
  # With no window manager the focus may have stayed nowhere.
  kill -0 "$app_pid" 2>/dev/null && xdotool key --window "$window" ctrl+q
  for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "$1"
  exit_code=0
  wait "$app_pid" || exit_code=$?
  app_pid=
}
