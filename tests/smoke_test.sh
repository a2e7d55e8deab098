#!/usr/bin/env bash
# Installs the program into a fresh folder, starts it in a real X server at
# 1920x1080 and uses it with the keyboard: the window must have its computed
# size and place, a title added with Ctrl+A must be stored, Ctrl+Q must end
# the program with code 0, and the folder must then hold settings.ini, bdd.db
# and, since the run changed the catalogue, its backup. Return in a form is
# OK and Escape is Cancel.
set -euo pipefail
build_dir=$1

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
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

cmake --install "$build_dir" --prefix "$work/program" >/dev/null

# A display number nobody uses.
display=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

unset QT_QPA_PLATFORM
LC_ALL=C.UTF-8 "$work/program/kinoshelf" >"$work/app.log" 2>&1 &
app_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kinoshelf$' | head -1) || fail "no main window"
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
[ "$width x $height" = "1169 x 789" ] || fail "window is $width x $height"
[ "$x,$y" = "374,144" ] || fail "window is at $x,$y"

xdotool windowfocus --sync "$window"
sleep 0.3

# Add a title: the form opens with the focus in its title field; Tab moves to
# the disc type, Tab again to OK.
xdotool key --clearmodifiers ctrl+a
form=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kinoshelf - Add title$' | head -1) || fail "no add form"
xdotool windowfocus --sync "$form"
sleep 0.2
xdotool type --delay 20 'le grand bleu'
xdotool key Tab Down Tab space
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Kinoshelf - Add title$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Kinoshelf - Add title$' >/dev/null 2>&1 && fail "add form still open"

# Return in the title field is OK: a second title.
xdotool windowfocus --sync "$window"
sleep 0.2
xdotool key --clearmodifiers ctrl+a
form=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kinoshelf - Add title$' | head -1) || fail "no add form"
xdotool windowfocus --sync "$form"
sleep 0.2
xdotool type --delay 20 'heat'
xdotool key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Kinoshelf - Add title$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Kinoshelf - Add title$' >/dev/null 2>&1 && fail "Return left the add form open"

# Escape is Cancel: the search form closes and nothing is searched.
xdotool windowfocus --sync "$window"
sleep 0.2
xdotool key --clearmodifiers ctrl+s
form=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kinoshelf - Search title$' | head -1) || fail "no search form"
xdotool windowfocus --sync "$form"
sleep 0.2
xdotool type --delay 20 'zzz'
xdotool key Escape
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Kinoshelf - Search title$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Kinoshelf - Search title$' >/dev/null 2>&1 && fail "Escape left the search form open"

xdotool windowfocus --sync "$window"
sleep 0.2
xdotool key --clearmodifiers ctrl+q

code=0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not end the program"
wait "$app_pid" || code=$?
app_pid=
[ "$code" = 0 ] || fail "exit code $code"
grep -q '^Version=1.9$' "$work/program/settings.ini" || fail "settings.ini not written"
[ "$(grep -c '=' "$work/program/settings.ini")" = 9 ] || fail "settings.ini lacks keys"
[ -s "$work/program/bdd.db" ] || fail "bdd.db not created"
grep -aq 'Grand bleu (Le)' "$work/program/bdd.db" || fail "the added title was not stored"
grep -aq 'GRAND BLEU (LE)' "$work/program/bdd.db" || fail "the sort key was not stored"
grep -aq 'BLURAY' "$work/program/bdd.db" || fail "the chosen disc type was not stored"
grep -aq 'Heat' "$work/program/bdd.db" || fail "the title confirmed with Return was not stored"
head -c 16 "$work/program/bdd.db.backup" | grep -aq '^SQLite format 3' || fail "no backup of the changed database"
grep -aq 'Grand bleu (Le)' "$work/program/bdd.db.backup" || fail "the backup lacks the added title"
grep -aq 'Heat' "$work/program/bdd.db.backup" || fail "the backup lacks the title confirmed with Return"
echo "smoke test passed"
