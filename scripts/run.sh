#!/usr/bin/env bash
# The project's main command: installs what is missing, builds, and shows
# the bundled example (a chart and a plot from the example help file) in
# hpglview. With no X display it writes the example's snapshot PNG and its
# PDF print instead and says where they are. Further arguments go to
# hpglview in place of the example.
set -euo pipefail
here=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

build=$(realpath -m "${HPGL_BUILD_DIR:-build}")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target hpglview hpgl_examples

view=$build/viewer/host/hpglview
if (($# > 0)); then
  args=("$@")  # named from where the command was given
  cd "$here"
else
  args=(--help-file "$build/examples/examples.zip" "$root/examples/chart.hpgl" '!tour.hpgl')
fi

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$view" "${args[@]}"
fi

snapshot=$build/example.png
print=$build/example.pdf
"$view" --snapshot "$snapshot" --print "$print" "${args[@]}" >/dev/null
echo "No X display, so nothing can be shown; written instead:"
echo "  $snapshot  (what the window shows)"
echo "  $print  (the printed pages)"
