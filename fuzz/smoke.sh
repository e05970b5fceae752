#!/usr/bin/env bash
# The fuzz smoke run of the test command: builds the fuzz tree with
# clang-14 ($HPGL_FUZZ_BUILD, default build-fuzz) and runs every target for
# a short time (about a minute in all) under private X servers. Fails if
# any target finds a crash, a hang or a broken expectation.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${HPGL_FUZZ_BUILD:-build-fuzz}
[[ $build == /* ]] || build=$root/$build

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHPGL_BUILD_FUZZ=ON -DHPGL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_plot fuzz_colors fuzz_author fuzz_helpfile fuzz_prep_reader fuzz_prep fuzz_print fuzz_screen8 -j"$(nproc)" >/dev/null

smoke() {
  local status=0 target seconds log
  for target in plot:21 colors:13 author:13 helpfile:13 prep_reader:13 prep:13 print:13 screen8:13; do
    seconds=${target#*:}
    target=${target%%:*}
    log=$build/smoke-$target.log
    if HPGL_FUZZ_NO_BUILD=1 fuzz/run.sh "$target" "$seconds" >"$log" 2>&1; then
      echo "fuzz smoke $target: $(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no findings"
    else
      echo "fuzz smoke $target: FAILED (log: $log)"
      grep -E 'ERROR|SUMMARY|expectation broken|Test unit written' "$log" | head -20 || true
      status=1
    fi
  done
  return $status
}
export -f smoke
export root build
tests/with-xvfb.sh bash -c smoke
