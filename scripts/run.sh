#!/usr/bin/env bash
# The project's main command: installs what is missing, builds, and shows
# the bundled example (a chart and a plot from the example help file) in
# hpglview. With no X display it writes the example's snapshot PNG and its
# PDF print instead and says where they are. Arguments go to hpglview in
# place of the example, as they are. It builds hpglprep too, for the
# README's next steps.
set -euo pipefail
here=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# HPGL_SKIP_DEPS=1 leaves out the package check, on a machine whose
# packages are already in place (the suite runs this script so).
if [[ "${HPGL_SKIP_DEPS:-}" != 1 ]]; then
  bash scripts/install-deps.sh
fi

build=$(realpath -m "${HPGL_BUILD_DIR:-build}")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target hpglview hpglprep hpgl_examples

view=$build/viewer/hpglview/hpglview
if (($# > 0)); then
  # The user's own arguments, named from where the command was given:
  # hpglview says itself what it shows, prints or writes.
  cd "$here"
  exec "$view" "$@"
fi

args=(--help-file "$build/examples/examples.zip" "$root/examples/chart.hpgl" '!tour.hpgl')
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$view" "${args[@]}"
fi

snapshot=$build/example.png
print=$build/example.pdf
rm -f "$snapshot" "$print"
if ! "$view" --snapshot "$snapshot" --print "$print" "${args[@]}" >/dev/null; then
  echo "run.sh: the example could not be rendered (see above)" >&2
  exit 1
fi
echo "No X display, so nothing can be shown; written instead:"
echo "  $snapshot  (what the window shows)"
echo "  $print  (the printed pages)"
