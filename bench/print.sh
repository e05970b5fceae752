#!/usr/bin/env bash
# The printer's time and memory: hpglview --print of large and degenerate
# plots into PDF, PostScript, SVG and PNG, on a private X server (so that
# the server's memory is not counted), with medians of a few runs; then
# a small plot read from a large help file against the same plot as a
# plain file.
#
#   bench/print.sh [--quick]
#
# BUILD_DIR (default build-bench) and PLOTS_DIR (default a temporary
# directory, removed afterwards) may be set; --quick leaves out the 100 MB
# plots and takes one run each.
set -euo pipefail

source "$(dirname "$0")/print_setup.sh"
print_setup hpglbench-print

tests/with-xvfb.sh python3 bench/print.py "$build" "$plots" "$@"
tests/with-xvfb.sh python3 bench/helpfile.py "$build" "$plots"
