#!/usr/bin/env python3
"""hpglview --print beside hp2xx: time and peak memory per plot and format.

    print_peer.py BUILD_DIR PLOTS_DIR [--quick] [--runs N]

Generates the plots (hpgl_genplot, seeded) into PLOTS_DIR unless they are
there: CAD-like (bulk), labels and dashed, at 10 and 100 MB (--quick: 10 MB
only). Each is printed by hpglview into PDF, PostScript, EPS, SVG and PNG
and drawn by hp2xx into EPS and PNG, the runs of all programs taking turns.
Prints one table: the median wall time and the peak resident set (wait4:
the process alone, not the X server) of each, then the ratios against
hp2xx's nearest format (PNG against PNG, the vector formats against EPS).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

build, plots = sys.argv[1], sys.argv[2]
args = sys.argv[3:]
quick = "--quick" in args
runs = int(args[args.index("--runs") + 1]) if "--runs" in args else (1 if quick else 3)
hpglview = os.path.join(build, "viewer/hpglview/hpglview")
genplot = os.path.join(build, "bench/hpgl_genplot")

KINDS = [("CAD", "bulk"), ("labels", "labels"), ("dashed", "dashed")]
OURS = ["pdf", "ps", "eps", "svg", "png"]
PEERS = ["eps", "png"]
# hp2xx's PNG of about the pixels of our A4 page at 96 dpi (1003 x 653).
HP2XX = {"eps": ["-m", "eps"], "png": ["-m", "png", "-d", "75", "-w", "338.667", "-h", "220.133"]}


def plot(kind, mb):
    path = os.path.join(plots, "%s-%d.plt" % (kind, mb))
    if not (os.path.exists(path) and os.path.getsize(path) > 0):
        with open(path + ".part", "w") as out:
            subprocess.run([genplot, kind, str(mb * 1000000), "1"], stdout=out, check=True)
        os.rename(path + ".part", path)
    return path


def measure(argv, target):
    # /usr/bin/time runs the program: the peak resident set a child of
    # this Python would report includes the interpreter's, kept across exec.
    report = target + ".time"
    t0 = time.monotonic()
    p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *argv], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    elapsed = time.monotonic() - t0
    err = p.stderr.decode(errors="replace").strip()
    with open(report) as f:
        peak_kb = float(f.read().split()[-1])
    os.unlink(report)
    ok = p.returncode == 0 and os.path.exists(target)
    size = os.path.getsize(target) if ok else 0
    for f in os.listdir(os.path.dirname(target)):
        os.unlink(os.path.join(os.path.dirname(target), f))
    return elapsed, peak_kb / 1024.0, size, None if ok else (err.splitlines() or ["failed"])[-1]


out_dir = tempfile.mkdtemp(prefix="hpglbench-peer-")
sizes = [10] if quick else [10, 100]
rows = []
for label, kind in KINDS:
    for mb in sizes:
        path = plot(kind, mb)
        cells = {}
        samples = {}
        for _ in range(runs):
            for who, fmt in [("ours", f) for f in OURS] + [("hp2xx", f) for f in PEERS]:
                target = os.path.join(out_dir, "out." + fmt)
                if who == "ours":
                    argv = [hpglview, "--print", target, path]
                else:
                    argv = ["hp2xx", "-q", *HP2XX[fmt], "-f", target, path]
                samples.setdefault((who, fmt), []).append(measure(argv, target))
        for key, got in samples.items():
            failed = [s[3] for s in got if s[3]]
            cells[key] = (statistics.median(s[0] for s in got), max(s[1] for s in got),
                          statistics.median(s[2] for s in got), failed[0] if failed else None)
        rows.append(("%s %d MB" % (label, mb), cells))
        sys.stderr.write("done: %s %d MB\n" % (label, mb))

# PNG at high resolutions: the CAD plot at 300 and 2400 dpi, ours (drawn in
# bands above 16 MB of image) beside hp2xx's PNG of the same size.
dpi_rows = []
cad = plot("bulk", 10)
for dpi in [300, 2400]:
    target = os.path.join(out_dir, "out.png")
    ours = [measure([hpglview, "--dpi", str(dpi), "--print", target, cad], target) for _ in range(runs)]
    peer_argv = ["hp2xx", "-q", "-m", "png", "-d", str(dpi), "-w", "338.667", "-h", "220.133", "-f", target, cad]
    peer = [measure(peer_argv, target) for _ in range(runs)]
    dpi_rows.append((dpi, ours, peer))
    sys.stderr.write("done: CAD 10 MB at %d dpi\n" % dpi)
os.rmdir(out_dir)


def cell(c):
    if c[3]:
        return "fails: " + c[3]
    return "%.2f s, %.0f MB" % (c[0], c[1])


print("Machine: %d CPUs, load average %.1f; medians of %d run%s, peak RSS the largest"
      % (os.cpu_count(), os.getloadavg()[0], runs, "" if runs == 1 else "s"))
print()
print("| plot | " + " | ".join(f.upper() for f in OURS) + " | " +
      " | ".join("hp2xx " + f.upper() for f in PEERS) + " |")
print("|---" * (1 + len(OURS) + len(PEERS)) + "|")
for name, cells in rows:
    print("| %s | " % name + " | ".join(cell(cells[("ours", f)]) for f in OURS) + " | " +
          " | ".join(cell(cells[("hp2xx", f)]) for f in PEERS) + " |")
print()
print("hp2xx's time over ours (at least 1 is as fast as hp2xx), and our output sizes:")
print()
print("| plot | " + " | ".join(f.upper() for f in OURS) + " |")
print("|---" * (1 + len(OURS)) + "|")
for name, cells in rows:
    parts = []
    for f in OURS:
        c, peer = cells[("ours", f)], cells[("hp2xx", "png" if f == "png" else "eps")]
        parts.append("-" if c[3] or peer[3] else "%.2f (%.1f MB)" % (peer[0] / c[0], c[2] / 1e6))
    print("| %s | " % name + " | ".join(parts) + " |")
print()
print("PNG at high resolutions, CAD 10 MB:")
print()
print("| dpi | PNG | hp2xx PNG |")
print("|---|---|---|")
for dpi, ours, peer in dpi_rows:
    def summary(got):
        failed = [s[3] for s in got if s[3]]
        return cell((statistics.median(s[0] for s in got), max(s[1] for s in got), 0, failed[0] if failed else None))
    print("| %d | %s | %s |" % (dpi, summary(ours), summary(peer)))
