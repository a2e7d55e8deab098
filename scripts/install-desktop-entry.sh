#!/usr/bin/env bash
# Puts Kinoshelf in the desktop's application menu of one user:
#   bash scripts/install-desktop-entry.sh [PROGRAM_DIR [USER]]
# PROGRAM_DIR defaults to ./program, USER to the one running the script.
# The entry starts PROGRAM_DIR/kinoshelf with the icon installed beside it.
# A list of titles (CSV or text) opened with it is offered for import; an
# SQLite file (a snapshot or another catalogue) may replace the catalogue
# once the user agrees.
set -euo pipefail
cd "$(dirname "$0")/.."
program_dir=$(realpath -m "${1:-program}")
user=${2:-}
if [ -n "$user" ]; then
  home=$(getent passwd "$user" | cut -d: -f6)
else
  home=$HOME
fi
[ -x "$program_dir/kinoshelf" ] || { echo "no program in $program_dir: run scripts/run.sh first" >&2; exit 1; }

# Exec takes the path as one quoted argument: escape what the entry's own
# syntax reserves (backslash, double quote, backquote, dollar; percent is doubled).
quoted=$(sed -e 's/[\\"`$]/\\\\&/g' -e 's/%/%%/g' <<<"$program_dir")
entry=$(cat <<ENTRY
[Desktop Entry]
Type=Application
Name=Kinoshelf
GenericName=Film collection
GenericName[fr]=Collection de films
Comment=Catalogue of your DVD and BLURAY discs, and who borrowed them
Comment[fr]=Catalogue de vos disques DVD et BLURAY, et de leurs emprunteurs
Exec="$quoted/kinoshelf" %f
MimeType=application/vnd.sqlite3;application/x-sqlite3;text/csv;text/tab-separated-values;text/plain;
Path=$program_dir
Icon=$program_dir/kinoshelf.png
Terminal=false
Categories=AudioVideo;Video;Database;
StartupWMClass=kinoshelf
ENTRY
)

applications=$home/.local/share/applications
target=$applications/kinoshelf.desktop
# Rewritten only when it changed, so a second run costs nothing.
if [ -f "$target" ] && [ "$(cat "$target")" = "$entry" ]; then
  exit 0
fi
if [ -n "$user" ]; then
  runuser -u "$user" -- mkdir -p "$applications"
  runuser -u "$user" -- tee "$target" >/dev/null <<<"$entry"
else
  mkdir -p "$applications"
  printf '%s\n' "$entry" >"$target"
fi
