#!/usr/bin/env bash
# hpglview --print beside hp2xx on the same plots: CAD-like, labels and
# dashed, at 10 and 100 MB, into every print format (hp2xx into EPS and
# PNG), time and peak memory in one table (bench/print_peer.py).
#
#   bench/print_peer.sh [--quick] [--runs N]
#
# BUILD_DIR (default build-bench) and PLOTS_DIR (default a temporary
# directory, removed afterwards) may be set; --quick leaves out the 100 MB
# plots and takes one run each (default three).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-$root/build-bench}

scripts/install-deps.sh --bench

cmake -S "$root" -B "$build" -DHPGL_BUILD_BENCH=ON -DHPGL_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target hpgl hpglview hpgl_genplot -j"$(nproc)" >/dev/null

if [[ -n "${PLOTS_DIR:-}" ]]; then
  plots=$PLOTS_DIR
  mkdir -p "$plots"
else
  plots=$(mktemp -d /tmp/hpglbench-peer-XXXXXX)
  trap 'rm -rf "$plots"' EXIT
fi

tests/with-xvfb.sh python3 bench/print_peer.py "$build" "$plots" "$@"
