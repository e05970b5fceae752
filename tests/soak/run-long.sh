#!/usr/bin/env bash
# The long soak: 100,000 screen passes of a labelled plot and 1,000
# create/destroy cycles in one process, under private X servers. Prints
# the heap, server-resource and colour-cell figures before and after.
#   tests/soak/run-long.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target soak_test -j"$(nproc)" >/dev/null
HPGL_SOAK_PASSES=${HPGL_SOAK_PASSES:-100000} HPGL_SOAK_CYCLES=${HPGL_SOAK_CYCLES:-1000} \
  tests/with-xvfb.sh "$build/tests/soak/soak_test"
