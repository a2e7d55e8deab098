#!/usr/bin/env bash
# Installs the program into a fresh folder, starts it in a real X server at
# 1920x1080 and uses it with the keyboard: the window must have its computed
# size and place, a title added with Ctrl+A must be stored, Ctrl+Q must end
# the program with code 0, and the folder must then hold settings.ini, bdd.db
# and, since the run changed the catalogue, its backup. Return in a form is
# OK and Escape is Cancel. The keyboard alone lends a title: Down, the Menu
# key, "Lent to", a name, Return.
set -euo pipefail
build_dir=$1
source "$(dirname "$0")/support/x_session.sh"

install_program "$build_dir"
start_x 1920x1080
start_program

geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
[ "$width x $height" = "1169 x 789" ] || fail "window is $width x $height"
[ "$x,$y" = "374,144" ] || fail "window is at $x,$y"

# Add a title: the form opens with the focus in its title field; Tab moves to
# the disc type, Tab again to OK.
open_form ctrl+a '^Kinoshelf - Add title$'
xdotool type --delay 20 'le grand bleu'
xdotool key Tab Down Tab space
wait_closed '^Kinoshelf - Add title$' "add form still open"

# Return in the title field is OK: a second title.
open_form ctrl+a '^Kinoshelf - Add title$'
xdotool type --delay 20 'heat'
xdotool key Return
wait_closed '^Kinoshelf - Add title$' "Return left the add form open"

# Escape is Cancel: the search form closes and nothing is searched.
open_form ctrl+s '^Kinoshelf - Search title$'
xdotool type --delay 20 'zzz'
xdotool key Escape
wait_closed '^Kinoshelf - Search title$' "Escape left the search form open"

# The window opens with the focus on the first title of the list (Grand
# bleu); Down reaches the second (Heat); the Menu key opens the list's menu,
# whose second entry is "Lent to".
xdotool windowfocus --sync "$window"
before=$(program_windows)
xdotool key Down Menu
menu=$(wait_new_window "$before" "the Menu key opened no menu")
xdotool key Down Down Return
wait_gone "$menu" "the menu stayed open"
box=$(wait_new_window "$before" "Lent to asked no borrower name")
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool type --delay 20 'anne'
xdotool key Return
wait_gone "$box" "Return left the borrower box open"

quit_program "Ctrl+Q did not end the program"
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
grep -q '^Version=1.9$' "$work/program/settings.ini" || fail "settings.ini not written"
# The nine keys, and the mark that the database file is the default one.
[ "$(grep -c '=' "$work/program/settings.ini")" = 10 ] || fail "settings.ini lacks keys"
grep -q '^Chosen=0$' "$work/program/settings.ini" || fail "settings.ini does not mark the default database"
[ -s "$work/program/bdd.db" ] || fail "bdd.db not created"
grep -aq 'Grand bleu (Le)' "$work/program/bdd.db" || fail "the added title was not stored"
grep -aq 'GRAND BLEU (LE)' "$work/program/bdd.db" || fail "the sort key was not stored"
grep -aq 'BLURAY' "$work/program/bdd.db" || fail "the chosen disc type was not stored"
grep -aq 'Heat' "$work/program/bdd.db" || fail "the title confirmed with Return was not stored"
lent=$(/usr/bin/python3 -c 'import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("SELECT title, dvd_lent_to FROM films WHERE dvd_lent = 1 OR bluray_lent = 1")
print(";".join("%s:%s" % row for row in rows))' "$work/program/bdd.db")
[ "$lent" = "Heat:Anne" ] || fail "the keyboard lent \"$lent\" instead of Heat to Anne"
head -c 16 "$work/program/bdd.db.backup" | grep -aq '^SQLite format 3' || fail "no backup of the changed database"
grep -aq 'Grand bleu (Le)' "$work/program/bdd.db.backup" || fail "the backup lacks the added title"
grep -aq 'Heat' "$work/program/bdd.db.backup" || fail "the backup lacks the title confirmed with Return"
echo "smoke test passed"
