#!/usr/bin/env bash
# The preparer against its peer: hpglprep and `hp2xx -m hpgl` rewrite the
# same generated plots, taking turns: the bulk plots of bench/run.sh (1, 10,
# 20 and 100 MB), a 100 MB plot as plotter drivers write it (commands run
# together, circles, arcs, ETX labels), 20 MB of filled shapes, the 20 MB
# bulk drawing in 5 mm pens, and a 1 MB plot of labels overstruck with
# backspaces. Prints the median wall time and the peak resident memory of
# each, their ratios and the size of hpglprep's output; hpglprep also reads
# each plot from standard input, which it spools to a temporary file.
#
#   bench/prep.sh [--quick]
#
# BUILD_DIR (default build-bench) and PLOTS_DIR (default a temporary
# directory, removed afterwards) may be set, as for bench/run.sh. --quick
# takes one run of each in place of three. hp2xx is stopped after
# HP2XX_LIMIT seconds (default 60): it fills a solid area with a megabyte or
# two of lines, and would take hours over the 20 MB of filled shapes; a
# stopped run shows as more than the limit.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-$root/build-bench}
reps=3
limit=${HP2XX_LIMIT:-60}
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
for mb in 1 10 20 100; do
  [[ -s $plots/bulk-$mb.plt ]] || "$gen" bulk $((mb * 1000000)) 1 >"$plots/bulk-$mb.plt"
done
[[ -s $plots/plotter-100.plt ]] || "$gen" plotter 100000000 3 >"$plots/plotter-100.plt"
[[ -s $plots/fills-20.plt ]] || "$gen" fills 20000000 1 >"$plots/fills-20.plt"
[[ -s $plots/wide-20.plt ]] || "$gen" wide 20000000 1 >"$plots/wide-20.plt"
# Labels that overstrike with backspaces, as instruments write a slashed
# zero: 32 labels of 24,000 characters, 8,000 of them backspaces.
[[ -s $plots/overstrike-1.plt ]] || python3 -c '
import sys
out = sys.stdout.buffer
out.write(b"IN;SP1;")
for i in range(32):
    out.write(b"PA0,%d;LB" % (i * 300) + b"ab\b/" * 8000 + b"\x03")
' >"$plots/overstrike-1.plt"
names=(bulk-1 bulk-10 bulk-20 bulk-100 plotter-100 fills-20 wide-20 overstrike-1)

prep=$build/prep/hpglprep/hpglprep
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

# measure_peer PLOT: one run of hp2xx, at most $limit seconds; a stopped run
# is written as "hp2xx PLOT stopped max-RSS-kB".
measure_peer() {
  local name=$1 status=0
  /usr/bin/time -f "%e %M" -o "$plots/hp2xx.time" timeout "$limit" \
    hp2xx -q -m hpgl -f "$out" "$plots/$name.plt" >/dev/null 2>"$plots/hp2xx.log" || status=$?
  local line
  line=$(tail -n 1 "$plots/hp2xx.time")
  if ((status == 124)); then
    echo "hp2xx $name stopped ${line#* }" >>"$results"
  elif ((status == 0)); then
    echo "hp2xx $name $line" >>"$results"
  else
    echo "hp2xx on $name.plt failed:" >&2
    cat "$plots/hp2xx.log" >&2
    return 1
  fi
}

for ((rep = 0; rep < reps; ++rep)); do
  for name in "${names[@]}"; do
    plot=$plots/$name.plt
    measure_peer "$name"
    measure hpglprep "$name" "$prep" -o "$out" "$plot"
    echo "size $name $(stat -c %s "$out") 0" >>"$results"
    measure hpglprep-stdin "$name" sh -c '"$1" -o "$2" - <"$3"' sh "$prep" "$out" "$plot"
  done
done

python3 - "$results" "$limit" "${names[@]}" <<'EOF'
import collections, statistics, sys
runs = collections.defaultdict(list)
limit = float(sys.argv[2])
for line in open(sys.argv[1]):
    program, name, secs, rss = line.split()
    # A stopped run took longer than the limit: as the median, the limit.
    runs[(program, name)].append((limit if secs == "stopped" else float(secs), int(rss), secs == "stopped"))
def med(program, name, i):
    return statistics.median(r[i] for r in runs[(program, name)])
names = sys.argv[3:]
print("medians of %d runs each" % len(runs[("hp2xx", names[0])]))
print("%-12s %8s %8s %14s %11s %9s %8s %15s %10s" % ("plot", "hp2xx s", "ours s", "ours, stdin s",
      "hp2xx/ours", "hp2xx MB", "ours MB", "ours, stdin MB", "output MB"))
for name in names:
    h, o, s = med("hp2xx", name, 0), med("hpglprep", name, 0), med("hpglprep-stdin", name, 0)
    over = ">" if sum(r[2] for r in runs[("hp2xx", name)]) * 2 > len(runs[("hp2xx", name)]) else ""
    print("%-12s %8s %8.2f %14.2f %11s %9.1f %8.1f %15.1f %10.1f" % (name, over + "%.2f" % h, o, s,
          over + ("%.2f" % (h / o) if o else "inf"), med("hp2xx", name, 1) / 1024, med("hpglprep", name, 1) / 1024,
          med("hpglprep-stdin", name, 1) / 1024, med("size", name, 0) / 1e6))
print("\npeak RSS of hpglprep, bulk 100 MB / 1 MB: %.3f" % (med("hpglprep", "bulk-100", 1) / med("hpglprep", "bulk-1", 1)))
EOF
