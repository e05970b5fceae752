#!/usr/bin/env bash
# The preparer against its peer: hpglprep and `hp2xx -m hpgl` rewrite the
# same generated plots, taking turns: the bulk plots of bench/run.sh (1, 10
# and 100 MB), a 100 MB plot as plotter drivers write it (commands run
# together, circles, arcs, ETX labels) and a 1 MB plot of labels overstruck
# with backspaces. Prints the median wall time and the peak resident memory
# of each, and their ratios; hpglprep also reads each plot from standard
# input, which it spools to a temporary file.
#
#   bench/prep.sh [--quick]
#
# BUILD_DIR (default build-bench) and PLOTS_DIR (default a temporary
# directory, removed afterwards) may be set, as for bench/run.sh. --quick
# takes one run of each in place of three.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-$root/build-bench}
reps=3
if [[ "${1:-}" == "--quick" ]]; then reps=1; fi

scripts/install-deps.sh --bench

cmake -S "$root" -B "$build" -DHPGL_BUILD_BENCH=ON -DHPGL_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target hpglprep hpgl_genplot -j"$(nproc)" >/dev/null

if [[ -n "${PLOTS_DIR:-}" ]]; then
  plots=$PLOTS_DIR
  mkdir -p "$plots"
else
  plots=$(mktemp -d /tmp/hpglbench-plots-XXXXXX)
  trap 'rm -rf "$plots"' EXIT
fi
gen=$build/bench/hpgl_genplot
for mb in 1 10 100; do
  [[ -s $plots/bulk-$mb.plt ]] || "$gen" bulk $((mb * 1000000)) 1 >"$plots/bulk-$mb.plt"
done
[[ -s $plots/plotter-100.plt ]] || "$gen" plotter 100000000 3 >"$plots/plotter-100.plt"
# Labels that overstrike with backspaces, as instruments write a slashed
# zero: 32 labels of 24,000 characters, 8,000 of them backspaces.
[[ -s $plots/overstrike-1.plt ]] || python3 -c '
import sys
out = sys.stdout.buffer
out.write(b"IN;SP1;")
for i in range(32):
    out.write(b"PA0,%d;LB" % (i * 300) + b"ab\b/" * 8000 + b"\x03")
' >"$plots/overstrike-1.plt"
names=(bulk-1 bulk-10 bulk-100 plotter-100 overstrike-1)

prep=$build/prep/hpglprep
out=$plots/prepared.hpgl
results=$plots/prep-results.txt
: >"$results"

# measure PROGRAM PLOT COMMAND...: one run, "PROGRAM PLOT seconds max-RSS-kB" appended.
measure() {
  local program=$1 name=$2
  shift 2
  /usr/bin/time -f "$program $name %e %M" -a -o "$results" "$@" >/dev/null 2>"$plots/$program.log" ||
    { echo "$program on $name.plt failed:" >&2; cat "$plots/$program.log" >&2; return 1; }
}

for ((rep = 0; rep < reps; ++rep)); do
  for name in "${names[@]}"; do
    plot=$plots/$name.plt
    measure hp2xx "$name" hp2xx -q -m hpgl -f "$out" "$plot"
    measure hpglprep "$name" "$prep" -o "$out" "$plot"
    measure hpglprep-stdin "$name" sh -c '"$1" -o "$2" - <"$3"' sh "$prep" "$out" "$plot"
  done
done

python3 - "$results" "${names[@]}" <<'EOF'
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    program, name, secs, rss = line.split()
    runs[(program, name)].append((float(secs), int(rss)))
def med(program, name, i):
    return statistics.median(r[i] for r in runs[(program, name)])
print("medians of %d runs each" % len(runs[("hp2xx", sys.argv[2])]))
print("%-12s %8s %8s %14s %11s %9s %8s %15s" % ("plot", "hp2xx s", "ours s", "ours, stdin s",
      "hp2xx/ours", "hp2xx MB", "ours MB", "ours, stdin MB"))
for name in sys.argv[2:]:
    h, o, s = med("hp2xx", name, 0), med("hpglprep", name, 0), med("hpglprep-stdin", name, 0)
    print("%-12s %8.2f %8.2f %14.2f %11.2f %9.1f %8.1f %15.1f" % (name, h, o, s,
          h / o if o else float("inf"), med("hp2xx", name, 1) / 1024, med("hpglprep", name, 1) / 1024,
          med("hpglprep-stdin", name, 1) / 1024))
print("\npeak RSS of hpglprep, bulk 100 MB / 1 MB: %.3f" % (med("hpglprep", "bulk-100", 1) / med("hpglprep", "bulk-1", 1)))
EOF
