#!/usr/bin/env bash
# hpglview --print beside hp2xx on the same plots: CAD-like, labels and
# dashed, at 10 and 100 MB, into every print format (hp2xx into EPS and
# PNG), time and peak memory in one table (bench/print_peer.py); then the
# CAD plot's PNG at 300 and 2400 dpi beside hp2xx's.
#
#   bench/print_peer.sh [--quick] [--runs N]
#
# BUILD_DIR (default build-bench) and PLOTS_DIR (default a temporary
# directory, removed afterwards) may be set; --quick leaves out the 100 MB
# plots and takes one run each (default three).
set -euo pipefail

source "$(dirname "$0")/print_setup.sh"
print_setup hpglbench-peer

tests/with-xvfb.sh python3 bench/print_peer.py "$build" "$plots" "$@"
