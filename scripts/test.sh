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

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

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
