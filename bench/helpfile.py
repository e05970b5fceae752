#!/usr/bin/env python3
"""The cost of a help file's size to a plot read from it.

    helpfile.py BUILD_DIR PLOTS_DIR

Makes a help file of about 220 MB of plots in 2000 members (deflated, about
93 MB on disk) with a 24-byte plot among them, then times hpglview --print
of that small member against the same plot as a plain file, on the X
server of DISPLAY: median of 5 runs each.
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

build, plots = sys.argv[1], sys.argv[2]
hpglview = os.path.join(build, "viewer/hpglview/hpglview")
small = "IN;SP1;PA0,0;PD33000,21450;\n"[:24]
help_file = os.path.join(plots, "big-help.zip")
if not os.path.exists(help_file):
    r = random.Random(3)
    with zipfile.ZipFile(help_file, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("small.hpgl", small)
        for i in range(2000):
            z.writestr("m%04d.hpgl" % i, "".join(
                "PU%d,%d;PD%d,%d;\n" % (r.randint(0, 33000), r.randint(0, 21450), r.randint(0, 33000),
                                        r.randint(0, 21450)) for _ in range(4000)))
plain = os.path.join(plots, "small.hpgl")
with open(plain, "w") as f:
    f.write(small)

out = tempfile.mkdtemp(prefix="hpglbench-help-")
target = os.path.join(out, "out.pdf")


def median_time(args):
    times = []
    for _ in range(5):
        t0 = time.monotonic()
        subprocess.run([hpglview, "--print", target, *args], stdout=subprocess.DEVNULL, check=True)
        times.append(time.monotonic() - t0)
    return statistics.median(times)


members = sum(len(z.namelist()) for z in [zipfile.ZipFile(help_file)])
print("help file: %.0f MB on disk, %d members; the plot: %d bytes" %
      (os.path.getsize(help_file) / 1e6, members, len(small)))
print("  from the help file: %.3f s" % median_time(["--help-file", help_file, "!small.hpgl"]))
print("  as a plain file:    %.3f s" % median_time([plain]))
os.unlink(target)
os.rmdir(out)
