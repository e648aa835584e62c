#!/usr/bin/env python3
"""The real-run fixture: compiles and runs the cases of this folder into an output folder.

    realruns.py --bin <folder of casebuild and hydrocore> --out <output folder>

Each run takes a fresh folder <out>/<run>/ with its K-file and contour files, casebuild
<kfile> -nologo -nogenf90 there (status 2), then, for the runs that are solved, hydrocore
<prefix>.kid (status 0). The consoles are kept as casebuild.out and hydrocore.out. The install
folder is the one KVOR7QT names. The exit status is 1, after the console of the failed program,
when a program does not end as it should; the output folder is then left as it is.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class Run:
    def __init__(self, name, kfile, prefix, solve, files=()):
        self.name = name  # the folder under the output folder
        self.kfile = kfile
        self.prefix = prefix  # PrefixResFiles of the K-file
        self.solve = solve  # hydrocore runs the compiled case
        self.files = files  # the contour files the K-file reads


RUNS = [
    Run("heatcav", "heatcav.k", "heatcav", True),
    Run("heatcavoct", "heatcavoct.k", "heatcavoct", True),
    Run("heatcavocttext", "heatcavocttext.k", "heatcavoct", True),
    Run("cylinder", "cylinder.k", "cylinder", True, ["circle36.2gr"]),
    Run("cylindercell", "cylindercell.k", "cylinder", True, ["circle36.2gr"]),
    Run("cylindercbl", "cylindercbl.k", "cylinder", False, ["circle36.2gr"]),
    Run("pipe", "pipe.k", "pipe", True, ["circle48.2gr"]),
]


def program(folder, name, args, expected, log):
    """Runs the program in the folder with its console in the file log; False (after printing
    the console) when its status is not the one expected."""
    with open(os.path.join(folder, log), "wb") as out:
        status = subprocess.call([name] + args, cwd=folder, stdout=out,
                                 stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    if status == expected:
        return True
    print("%s: %s %s ended with status %d, not %d; its console:" %
          (folder, os.path.basename(name), " ".join(args), status, expected))
    with open(os.path.join(folder, log), "rb") as f:
        sys.stdout.write(f.read().decode("utf-8", "replace"))
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    casebuild = os.path.join(a.bin, "casebuild")
    hydrocore = os.path.join(a.bin, "hydrocore")
    started = time.monotonic()
    for r in RUNS:
        t0 = time.monotonic()
        folder = os.path.join(a.out, r.name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for f in [r.kfile] + list(r.files):
            shutil.copy(os.path.join(HERE, f), folder)
        if not program(folder, casebuild, [r.kfile, "-nologo", "-nogenf90"], 2, "casebuild.out"):
            return 1
        if r.solve and not program(folder, hydrocore, [r.prefix + ".kid"], 0, "hydrocore.out"):
            return 1
        print("%-12s %.2f s" % (r.name, time.monotonic() - t0))
    print("real runs in %s: %.2f s" % (a.out, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
