#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder ./program
# (kept between builds, so settings and database survive) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cmake --install build --prefix program
exec ./program/kinoshelf
