#!/usr/bin/env python3
"""Times hpglview --print and measures its peak memory.

    print.py BUILD_DIR PLOTS_DIR [--quick]

Generates the plots (seeded: the same bytes at every run) into PLOTS_DIR
unless they are there, then prints each plot into each format a few times
on the X server of DISPLAY and reports the median wall time, the peak
resident memory of the hpglview process (from wait4) and the output size.
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

build, plots = sys.argv[1], sys.argv[2]
quick = "--quick" in sys.argv[3:]
hpglview = os.path.join(build, "viewer/hpglview/hpglview")
genplot = os.path.join(build, "bench/hpgl_genplot")


def write(name, size, lines):
    """Writes the plot of about size bytes from the line generator."""
    path = os.path.join(plots, name)
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return path
    with open(path, "w") as out:
        out.write("IN;\nSP1;\n")
        n = 0
        for line in lines():
            out.write(line)
            n += len(line)
            if n >= size:
                break
    return path


def short_segments():
    r = random.Random(7)
    while True:
        x, y = r.randint(0, 33000), r.randint(0, 21450)
        pts = []
        for _ in range(8):
            x = max(0, min(33000, x + r.randint(-60, 60)))
            y = max(0, min(21450, y + r.randint(-60, 60)))
            pts.append("%d,%d" % (x, y))
        pen = "SP%d;\n" % r.randint(1, 8) if r.random() < 0.01 else ""
        yield "%sPU%s;\nPD%s;\n" % (pen, pts[0], ",".join(pts[1:]))


def labels():
    r = random.Random(8)
    while True:
        yield "PU%d,%d;\nLBLabel %d text here\n" % (r.randint(0, 33000), r.randint(0, 21450), r.randint(0, 99999))


def rectangles():
    r = random.Random(9)
    while True:
        x, y = r.randint(0, 32000), r.randint(0, 20000)
        yield "PA%d,%d;\nEA%d,%d;\n" % (x, y, x + r.randint(1, 900), y + r.randint(1, 900))


def far_dashed():
    yield "SC0,1,0,1;\nLT6;\n"
    for i in range(1000):
        yield "PU-3000000,%d;PD3000000,%d;\n" % (i % 2, (i + 1) % 2)


def bulk(mb):
    path = os.path.join(plots, "bulk-%d.plt" % mb)
    if not (os.path.exists(path) and os.path.getsize(path) > 0):
        with open(path, "w") as out:
            subprocess.run([genplot, "bulk", str(mb * 1000000), "1"], stdout=out, check=True)
    return path


sizes = [10] if quick else [10, 100]
cases = []  # (name, plot, extra arguments)
for mb in sizes:
    cases.append(("%d MB CAD-like (bench bulk)" % mb, bulk(mb), []))
    cases.append(("%d MB short segments" % mb, write("segments-%d.plt" % mb, mb * 10**6, short_segments), []))
cases.append(("10 MB labels", write("labels-10.plt", 10**7, labels), []))
if not quick:
    cases.append(("100 MB labels", write("labels-100.plt", 10**8, labels), []))
cases.append(("10 MB EA rectangles", write("rectangles-10.plt", 10**7, rectangles), []))
cases.append(("26 KB: LT6, 1000 lines x -3e6..3e6, SC0,1,0,1", write("far-dashed.plt", 10**6, far_dashed), []))
dashed = os.path.join(plots, "dashed.plt")
with open(dashed, "w") as out:
    out.write("IN;SP1;LT2;SC0,1,0,1;PU-3000000,0;PD3000000,1;PU0,-3000000;PD1,3000000;LT;\n")
cases.append(("%d bytes dashed, --size 16000x16000" % os.path.getsize(dashed), dashed, ["--size", "16000x16000"]))

runs = 1 if quick else 3
out_dir = tempfile.mkdtemp(prefix="hpglbench-out-")
print("Machine: %d CPUs, load average %.1f" % (os.cpu_count(), os.getloadavg()[0]))
print("Medians of %d run%s; peak RSS of hpglview alone (the X server is another process)\n" %
      (runs, "" if runs == 1 else "s"))
print("%-50s %-5s %9s %10s %12s" % ("plot", "fmt", "time", "peak RSS", "output"))
for name, plot, extra in cases:
    for fmt in ("pdf", "ps", "svg", "png"):
        target = os.path.join(out_dir, "out." + fmt)
        times, peaks, status = [], [], 0
        for _ in range(runs):
            t0 = time.monotonic()
            p = subprocess.Popen([hpglview, *extra, "--print", target, plot], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
            _, st, usage = os.wait4(p.pid, 0)
            times.append(time.monotonic() - t0)
            peaks.append(usage.ru_maxrss)
            p.returncode = os.waitstatus_to_exitcode(st)
            err = p.stderr.read().decode(errors="replace").strip()
            p.stderr.close()
            status = status or p.returncode
        size = os.path.getsize(target) if status == 0 and os.path.exists(target) else 0
        print("%-50s %-5s %7.2f s %7.0f MB %9.1f MB%s" %
              (name, fmt, statistics.median(times), statistics.median(peaks) / 1024, size / 1e6,
               "" if status == 0 else "  FAILED: " + err))
        for f in os.listdir(out_dir):
            os.unlink(os.path.join(out_dir, f))
os.rmdir(out_dir)
