#!/usr/bin/env bash
# Installs the program into a folder whose name holds a space, a dollar and a
# percent sign,
# adds its desktop entry for a user whose home is a temporary folder, and
# checks that the entry starts that program with the installed icon and the
# SQLite file it is given, that it is quoted as desktop entries require, and
# that a second run leaves it as is.
set -euo pipefail
build_dir=$1
source_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

program="$work/my \$films 100%"
cmake --install "$build_dir" --prefix "$program" >/dev/null
mkdir "$work/home"

HOME="$work/home" bash "$source_dir/scripts/install-desktop-entry.sh" "$program"
entry="$work/home/.local/share/applications/kinoshelf.desktop"
[ -f "$entry" ] || fail "no desktop entry"

value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(head -1 "$entry")" = "[Desktop Entry]" ] || fail "no entry group"
[ "$(value Type)" = Application ] || fail "type"
[ "$(value Name)" = Kinoshelf ] || fail "name"
# A file opened with the program reaches it as its one argument.
[ "$(value Exec)" = "\"$work/my \\\\\$films 100%%/kinoshelf\" %f" ] || fail "exec is $(value Exec)"
[ "$(value MimeType)" = "application/vnd.sqlite3;application/x-sqlite3;text/csv;text/tab-separated-values;text/plain;" ] \
  || fail "MIME types are $(value MimeType)"
[ "$(value Path)" = "$program" ] || fail "path is $(value Path)"
icon=$(value Icon)
[ "$icon" = "$program/kinoshelf.png" ] || fail "icon is $icon"
cmp -s "$icon" "$source_dir/resources/images/main_logo.png" || fail "icon is not the program's"
[ -x "$program/kinoshelf" ] || fail "no program to start"
grep -q '^Categories=.*;$' "$entry" || fail "categories"

# A second run with nothing changed does not rewrite the entry.
touch -d '2000-01-01' "$entry"
HOME="$work/home" bash "$source_dir/scripts/install-desktop-entry.sh" "$program"
[ "$(stat -c %Y "$entry")" = "$(date -d 2000-01-01 +%s)" ] || fail "entry rewritten"

# Without an installed program it says so and writes nothing.
rm -f "$entry"
if HOME="$work/home" bash "$source_dir/scripts/install-desktop-entry.sh" "$work/none" 2>/dev/null; then
  fail "entry for a missing program"
fi
[ ! -e "$entry" ] || fail "entry written for a missing program"
echo "desktop entry test passed"
