#!/usr/bin/env bash
# Installs what is missing (with the test tools), builds and runs every test.
# With --sanitize, builds in build-sanitize/ with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test there. With --tsan, builds
# in build-tsan/ with ThreadSanitizer only the tests whose program starts
# threads (the label "threads") and runs them: a data race fails the test
# with its report. tests/tsan.supp names the reports that lie wholly inside
# the system's libraries, each with why it is not the program's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test

build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
tests=()
if [ "${1:-}" = "--tsan" ]; then
  build=build-tsan
  options+=(-DKINOSHELF_TSAN=ON -DKINOSHELF_BENCHMARKS=OFF)
  tests=(-L threads)
  # The tests start their servers and children with QProcess, which forks
  # a program that already has threads.
  export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/tests/tsan.supp"
elif [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  options+=(-DKINOSHELF_SANITIZE=ON -DKINOSHELF_BENCHMARKS=OFF)
  # A leak inside a system library is its own; ours are still reported.
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer-leaks.supp:print_suppressions=0"
  export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_init_order=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cmake -S . -B "$build" "${options[@]}"
targets=()
if [ ${#tests[@]} -gt 0 ]; then
  # Each test's program has the test's name; it brings the programs it runs.
  mapfile -t targets < <(ctest --test-dir "$build" -N "${tests[@]}" | sed -n 's/^ *Test *#[0-9]*: //p')
  targets=(--target "${targets[@]}")
fi
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "${tests[@]}"
