#!/usr/bin/env bash
# Installs what is missing, builds the program alone (no tests, no
# benchmarks) in build-run/, lays out the program folder ./program (kept
# between builds, so settings and database survive), adds Kinoshelf to the
# invoking user's application menu and starts it. With nothing changed, a
# second run only checks and starts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Configured once; the build itself re-runs cmake when a CMakeLists.txt changes.
# Ninja finds nothing to do in a tenth of a second where make takes a second.
if [ ! -f build-run/CMakeCache.txt ]; then
  cmake -G Ninja -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKINOSHELF_BENCHMARKS=OFF
fi
cmake --build build-run -j"$(nproc)"
cmake --install build-run --prefix program >/dev/null

# Built as root through sudo, used as the one who asked: the program folder
# and the files the program writes there belong to that user.
user=
if [ "$(id -u)" = 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  user=$SUDO_USER
  chown -R "$user": program
fi
# A user without a home of their own still gets the program, only no menu entry.
bash scripts/install-desktop-entry.sh "$PWD/program" ${user:+"$user"} ||
  echo "Kinoshelf was not added to the application menu." >&2

if [ -n "$user" ]; then
  runtime_dir=/run/user/$(id -u "$user")
  if [ -d "$runtime_dir" ]; then export XDG_RUNTIME_DIR=$runtime_dir; else unset XDG_RUNTIME_DIR; fi
  exec runuser -u "$user" -- ./program/kinoshelf
fi
exec ./program/kinoshelf
