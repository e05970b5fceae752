#!/usr/bin/env bash
# Builds the benchmarks, generates the plots, runs every benchmark side by
# side on a private X server, and prints medians and ratios.
#
#   bench/run.sh [--quick]
#
# BUILD_DIR (default build-bench) and PLOTS_DIR (default a temporary
# directory, removed afterwards) may be set. --quick takes fewer
# repetitions.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-$root/build-bench}
reps=7
if [[ "${1:-}" == "--quick" ]]; then reps=3; fi

scripts/install-deps.sh --bench

cmake -S "$root" -B "$build" -DHPGL_BUILD_BENCH=ON -DHPGL_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target hpgl hpgl_bench hpgl_genplot -j"$(nproc)" >/dev/null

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
[[ -s $plots/instrument.plt ]] || "$gen" instrument 50000 2 >"$plots/instrument.plt"
if [[ ! -s $plots/bulk-10.zip ]]; then
  (cd "$plots" && zip -q bulk-10.zip bulk-10.plt)
fi

bench=$build/bench/hpgl_bench
json=$plots/results.json
mem=$plots/memory.txt
: >"$mem"

run_all() {
  "$bench" --plots "$plots" \
    --benchmark_repetitions="$reps" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>"$plots/bench.log" ||
    { cat "$plots/bench.log" >&2; return 1; }
  for mb in 1 10 100; do
    echo "$mb $("$bench" --memory "$plots/bulk-$mb.plt")" >>"$mem"
  done
}
export -f run_all
export bench plots reps json mem
tests/with-xvfb.sh bash -c run_all

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
python3 - "$json" "$mem" <<'EOF'
import json, statistics, sys
from collections import defaultdict

runs = defaultdict(list)
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    runs[b["run_name"]].append(b)

def med(name, key="real_time"):
    values = [r[key] for r in runs[name]]
    return statistics.median(values)

def ms(name):  # every benchmark reports milliseconds
    return med(name)

print("\nMedians of %d repetitions, in one run, benchmarks interleaved at random.\n" % len(runs["BM_LexFile"]))
print("Lexer over the 10 MB plot")
for name, what in (("BM_LexFile", "plain file"), ("BM_LexBaggage", "baggage member (zip, deflated)")):
    print("  %-32s %7.1f MB/s" % (what, med(name, "bytes_per_second") / 1e6))

print("\nWhole pass over bulk plots")
print("  %-8s %14s %14s %18s" % ("size", "null drawlib", "screen+XSync", "screen / null"))
for mb in (1, 10, 100):
    n = ms("BM_PassNull/%d/iterations:1" % mb)
    s = ms("BM_PassScreen/%d/iterations:1" % mb)
    print("  %-8s %11.1f ms %11.1f ms %18.2f" % ("%d MB" % mb, n, s, s / n))
for kind in ("Null", "Screen"):
    t = {mb: ms("BM_Pass%s/%d/iterations:1" % (kind, mb)) for mb in (1, 10, 100)}
    print("  %-6s time ratio 10 MB / 1 MB = %.2f, 100 MB / 10 MB = %.2f (linear: 10)" %
          (kind.lower(), t[10] / t[1], t[100] / t[10]))

print("\nClient memory after one null pass and one screen pass (one process per size)")
mem = {}
for line in open(sys.argv[2]):
    f = line.split()
    mem[int(f[0])] = (int(f[2]), int(f[4]))
for mb in sorted(mem):
    print("  %-8s peak RSS %7d kB   heap %7d kB" % ("%d MB" % mb, mem[mb][0], mem[mb][1]))
if 1 in mem and 100 in mem:
    print("  peak RSS 100 MB / 1 MB = %.3f, heap 100 MB / 1 MB = %.3f (flat: 1)" %
          (mem[100][0] / mem[1][0], mem[100][1] / mem[1][1]))

print("\nExpose to drawing complete, 50 KB instrument plot: %.2f ms (goal < 16 ms)" % ms("BM_ExposeToComplete"))

print("\nAgainst hp2xx (PNG at 1000x650 pixels), alternating runs")
print("  %-8s %12s %22s %14s %16s %14s" % ("size", "hp2xx", "ours: pass+snapshot", "hp2xx/ours", "ours: pass", "hp2xx/pass"))
for mb in (1, 10):
    name = "BM_PeerHp2xx/%d/iterations:5" % mb
    h = med(name, "hp2xx_ms")
    o = med(name, "ours_ms")
    p = med(name, "pass_ms")
    print("  %-8s %9.1f ms %19.1f ms %14.2f %13.1f ms %14.2f" % ("%d MB" % mb, h, o, h / o, p, h / p))
h10 = med("BM_PeerHp2xx/10/iterations:5", "hp2xx_ms")
p10 = med("BM_PeerHp2xx/10/iterations:5", "pass_ms")
print("\nGoals: lexer >= 200 MB/s: %.0f MB/s; 10 MB screen pass <= hp2xx/5: hp2xx/pass = %.2f; expose < 16 ms: %.2f ms" %
      (med("BM_LexFile", "bytes_per_second") / 1e6, h10 / p10, ms("BM_ExposeToComplete")))
EOF
