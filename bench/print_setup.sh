# What the printer's benchmark scripts (print.sh, print_peer.sh) do first,
# sourced by them: installs what the benchmarks need, builds hpglview and
# the plot generator in BUILD_DIR (default build-bench), and makes the
# folder for the plots, PLOTS_DIR or else a temporary one removed at exit.
# Leaves the shell in the checkout with $root, $build and $plots set.
#
#   print_setup STEM   # STEM names the temporary folder, /tmp/STEM-XXXXXX

print_setup() {
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cd "$root"
  build=${BUILD_DIR:-$root/build-bench}

  scripts/install-deps.sh --bench

  cmake -S "$root" -B "$build" -DHPGL_BUILD_BENCH=ON -DHPGL_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target hpgl hpglview hpgl_genplot -j"$(nproc)" >/dev/null

  if [[ -n "${PLOTS_DIR:-}" ]]; then
    plots=$PLOTS_DIR
    mkdir -p "$plots"
  else
    plots=$(mktemp -d "/tmp/$1-XXXXXX")
    trap 'rm -rf "$plots"' EXIT
  fi
}
