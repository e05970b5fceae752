#!/usr/bin/env bash
# The project's test command: installs what is missing, builds the normal
# and the sanitizer (ASan + UBSan) trees, runs the whole suite in both under
# private X servers, then runs every fuzz target for a short smoke time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

build build
build build-sanitize -DHPGL_SANITIZE=ON

# Any sanitizer report aborts the process (SIGABRT, never an exit status a
# program could give by itself, such as 1 for bad usage). The options
# that make it so come last, so that options from the environment can add
# to them but not turn them off.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:halt_on_error=1:abort_on_error=1:exitcode=134"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1:abort_on_error=1:exitcode=134"

status=0
echo "== tests: normal build"
tests/with-xvfb.sh ctest --test-dir build --output-on-failure -j"$jobs" || status=1
echo "== tests: sanitizer build"
tests/with-xvfb.sh ctest --test-dir build-sanitize --output-on-failure -j"$jobs" || status=1

if [[ -x fuzz/smoke.sh ]]; then
  echo "== fuzz smoke"
  fuzz/smoke.sh || status=1
fi
exit $status
