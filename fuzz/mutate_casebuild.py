#!/usr/bin/env python3
"""Runs the casebuild program on mutated K-files and keeps every input it fails on.

A run fails when casebuild ends with a return code other than 0, 2 or 8 (a signal, a sanitizer
report, an escaped exception), ends with 8 without an "Error:" line on its console, reports an
internal error, or takes longer than the timeout; and when a compile that ended well (2) left
a grid file that does not read back whole, an unstructured grid without cells, a node or an
object value that is not a finite number, or a cell of an object that is not there. Each
failing input is kept in the output folder with the console and error output of its run.

Besides the lines of the K-file, a mutant may change the octree grid's keys, zones, patches,
the periodic boundaries, the boundary layers (CBL) and the inlet generator (PIG), compile for
N processes (-p:N), and change the geometry files of its folder (STL, TRI, .2gr) by lines or
numbers.

    fuzz/mutate_casebuild.py --casebuild build-asan/kvor7qt/bin/casebuild \
        --install build-asan/kvor7qt --minutes 10 --out /tmp/cbfuzz \
        testdata/kid/*.k testdata/kgr/*.k testdata/casebuild/*.k \
        testdata/casebuild/usercode/*.k examples/cavity/cavity.k

The seeds are the repository's K-files where they stand: the other files of a seed's folder
(the grid and table files it reads) are copied beside each mutated case.

Build casebuild with the sanitizers (./build.sh asan, or only its target in build-asan/).
Allocations above --memory-mb fail inside casebuild as an exhausted memory would: the address
space of a Release run is limited to it; a sanitizer run that ends at it with the sanitizers'
own report of the budget has ended as the Release run does, and is no failure.
"""
import argparse
import math
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testdata",
                                "kgr"))
import kgr_reader  # noqa: E402

NUMBER = re.compile(r"(?<![A-Za-z_])[-+]?\d+(\.\d*)?([eE][-+]?\d+)?")

SPECIAL_NUMBERS = [
    "0", "-1", "-0", "1E300", "-1E300", "1E30", "3E9", "2147483647", "2147483648",
    "-2147483648", "9223372036854775807", "1E-300", "NaN", "Inf", "-Inf", "0.4", "1E9",
    "100000", "65536", "4294967296", "1.5", "-1E9", "99999999999999999999",
]

SECTIONS = [
    "[XR Grid]", "[YFI Grid]", "[ZZ Grid]", "[Patches]", "[Properties]", "[Time Grid]",
    "[Boundary Conditions]", "[Sources]", "[Main]", "[Special Data]", "[User Data]",
    "[PHI Variables]", "[Turbulence]", "[Porous Models]", "[User Variables]",
    "[User Scalars]", "[Vector Variables]", "[User Event]", "[User Fortran Fields]",
]

SNIPPETS = [
    "Zone(1) = 1, 3E9, 1, 1", "Zone(1) = 1, 2000, 1, 1", "Zone(300) = 1, 2, 1, 1",
    "Zone(-1) = 1, 2, 1, 1", "Zone(0) = 1, 2, 1, 1", "Zone(1) = NaN, 2, 1, 1",
    "Zone(1) = 1, 2, 1, 3, 1E300", "Zone(1) = 1, 2, 1, 2, -1E300",
    "Box = Domain(2)", "Box = Domain(-1)", "Box = Domain(1E9)",
    "P = PATCH(Probe, 7, -1E9, 1E9, -1E9, 1E9, -1E9, 1E9)",
    "P = PATCH(Probe, 7, 5, 4, 0, 0, 0, 0)", "P = PATCH(Probe, 99999, 0, 0, 0, 0, 0, 0)",
    "P = PATCH(Probe, 7, NaN, 0, 0, 0, 0, 0)", "P = PATCH(Probe, 7, 0, 0, 0, 0, 0)",
    "Zone(1) = 0, 1E9, 1", "Zone(2147483647) = 1, 1, 1", "NX = 1E9", "TypeMesh = 2",
    "TypeMesh = -1", "Used(P)", "Used(U)", "Used(" + "Q" * 300 + ")", "X" * 5000 + " = 1",
    "A = " + "(" * 2000 + "1" + ")" * 2000, "A = 1" + "+1" * 5000,
    # the octree grid: its section and keys, zones, patches, periodic boundaries, CBL and PIG
    "[Unstructed Cartesian Grid]", "MaxLevel = 11", "MaxLevel = 40", "MaxLevel = -1",
    "MaxLevel = 3", "NoLayers = 1E9", "NoLayers = 0", "BSLevel = 40", "IsCUTCELL = T",
    "IsCUTCELL = F", "IsNoRefZ = T", "NoBaseCross = 0", "NoBaseCross = 99999", "AlgoSFC = 9",
    "AlgoSFC = 1", "iPrepareCutModel = 7", "CriFracEdge = NaN", "EQUTOL = -1",
    "TypeMesh = 3", "TypeMesh = 4", "TypeMesh = 66", "TypeMesh = 0", "IsCycleBCX = T",
    "IsCycleBCY = T", "IsCycleBCZ = T", "Zone(1) = 1E30, 2, 1, 1", "Zone(1) = 1E-30, 2, 1, 1",
    "Zone(1) = 1, 20000, 1, 1", "Box = Domain(2)", "Box = Domain(10, Water)",
    "Wall = PATCH(Wall, 2, -1E9, -1E9, -1E9, 2E9, 2E9, 2E9)",
    "Hole = PATCH(Hole, 2, 0.1, 0.1, 0, 0.2, 0.2, 1E30)",
    "B = 3DPATCH(B, 2, 0, 0, 0, 1, 1, 1, sphere)", "B = 3DPATCH(B, 8, 0, 0, 0, 1E-9, 1, 1, tetra, Steel)",
    "C = 2DPATCH(C, 2, 0, 0, 0, 1, 1, 1, circle, 3)", "C = 2DPATCH(C, 3, 0, 0, 0, 1, 0, 1, square, 3)",
    "R = ROTPATCH(R, 2, 0, 0, 0, 1, 1, 1, 3, 45)", 'C("CBLpatch") = "Low"',
    'R("CBLsize.Low") = 1E20', 'I("CBLNoSubCell.Low") = 0', 'R("CBLqMesh.Low") = -1',
    'L("CBL.NoCreateCBLCell") = T', 'C("PIG.INLET") = "Inlet"', 'R("PIG.Size") = 1E30',
    'R("PIG.Size") = 0', 'L("IsOutFaceALL") = T', "IsSaveVTKgrid = T", "IsSaveVTKRES = T",
]

# The options a run may take besides the K-file.
OPTIONS = [[], [], ["-p:2"], ["-p:3"], ["-p:4"], ["-p:0"], ["-p:-1"], ["-p:100000"], ["-list"]]

GEOMETRY = (".stl", ".tri", ".2gr")
GEOMETRY_NUMBERS = ["nan", "inf", "-inf", "1e39", "1e30", "-1e30", "0", "1e-30", "3e9"]


def mutate_line(line, rnd):
    ops = rnd.randrange(5)
    nums = list(NUMBER.finditer(line))
    if ops <= 1 and nums:
        m = rnd.choice(nums)
        return line[: m.start()] + rnd.choice(SPECIAL_NUMBERS) + line[m.end():]
    if ops == 2 and line:
        p = rnd.randrange(len(line) + 1)
        return line[:p] + rnd.choice(["", "\x00", "\xff", "(", ")", ",", "=", "[", "]", "'",
                                      '"', "!", "*", "\t", "\r"]) + line[p + 1:]
    if ops == 3 and line:
        p = rnd.randrange(len(line) + 1)
        return line[:p] + rnd.choice(["A" * 300, "1" * 400, ",,,,", "((", "))"]) + line[p:]
    if nums:
        m = rnd.choice(nums)
        return line[: m.start()] + str(rnd.randint(-10, 300)) + line[m.end():]
    return line


def mutate(text, rnd, snippets=SNIPPETS, sections=SECTIONS):
    """The text's lines changed one to four times: a line's numbers or characters, lines taken
    out, repeated, or put in (a snippet, a section header, a run of the text's own lines)."""
    lines = text.split("\n")
    for _ in range(rnd.randint(1, 4)):
        op = rnd.randrange(8)
        i = rnd.randrange(len(lines)) if lines else 0
        if op <= 2 and lines:
            lines[i] = mutate_line(lines[i], rnd)
        elif op == 3 and lines:
            del lines[i]
        elif op == 4 and lines:
            lines.insert(i, lines[rnd.randrange(len(lines))])
        elif op == 5:
            lines.insert(i, rnd.choice(snippets))
        elif op == 6 and sections:
            lines.insert(i, rnd.choice(sections))
        elif lines:
            j = rnd.randrange(len(lines))
            k = min(len(lines), j + rnd.randint(1, 8))
            lines[i:i] = lines[j:k]
    return "\n".join(lines)


def mutate_geometry(text, rnd):
    """A geometry file's text changed: a number made extreme or not finite, or lines taken out,
    repeated or cut."""
    lines = text.split("\n")
    for _ in range(rnd.randint(1, 3)):
        if not lines:
            break
        i = rnd.randrange(len(lines))
        op = rnd.randrange(4)
        nums = list(NUMBER.finditer(lines[i]))
        if op <= 1 and nums:
            m = rnd.choice(nums)
            lines[i] = lines[i][: m.start()] + rnd.choice(GEOMETRY_NUMBERS) + lines[i][m.end():]
        elif op == 2:
            del lines[i]
        else:
            lines.insert(i, lines[rnd.randrange(len(lines))])
    return "\n".join(lines)


def grid_fault(work):
    """What is wrong with the grid file a compile that ended well left in the folder, None when
    nothing is: it reads back whole; an unstructured grid has cells; its nodes and the objects'
    values are finite numbers; a cell's object is one of the objects."""
    for f in os.listdir(work):
        if not f.endswith(".kgr"):
            continue
        try:
            g = kgr_reader.read(os.path.join(work, f))
        except (ValueError, KeyError, UnicodeDecodeError) as e:
            return "kgr does not read back: %s" % e
        objects = g.get("objects", [])
        for o in objects:
            for key in ("VolTrue", "VolGrid", "AreaTrue", "AreaGrid"):
                if not math.isfinite(o[key]):
                    return "object %s %s = %r" % (o["name"], key, o[key])
        if g["TypeMesh"] not in (3, 4):
            continue
        if g["NoCELLS"] <= 0:
            return "NoCELLS = %d" % g["NoCELLS"]
        for k, p in enumerate(g["nodes"]):
            if not all(math.isfinite(v) for v in p):
                return "node %d = %r" % (k + 1, p)
        for k, c in enumerate(g["cells"]):
            if not 0 <= c["ObjID"] <= len(objects):
                return "cell %d ObjID = %d" % (k + 1, c["ObjID"])
    return None


# The sanitizers' reports of the memory budget of a run (--memory-mb): the sanitizer build ends
# there where the Release build, under the same limit of its address space, gets the failed
# allocation the programs report.
OUT_OF_BUDGET = re.compile(rb"allocator is out of memory|allocation-size-too-big|"
                           rb"hard rss limit exhausted|requested allocation size .* exceeds")


def memory_budget(rc, err):
    """Whether the run ended at the memory budget under the sanitizers."""
    return rc == 99 and OUT_OF_BUDGET.search(err) is not None


def verdict(rc, out, work, err=b""):
    """Why a run failed, or None for a clean end (the memory budget is one)."""
    if memory_budget(rc, err):
        return None
    if rc not in (0, 2, 8):
        return "rc%d" % rc
    if b"internal error" in out:
        return "internal"
    if rc == 8 and not re.search(rb"^Error: ", out, re.M):
        return "noerror"
    if rc == 2:
        fault = grid_fault(work)
        if fault:
            return "grid: " + fault
    return None


def sanitizer_options(memory_mb):
    """The sanitizers' settings of a run: a report ends it with its own exit code, an
    allocation above memory_mb fails as an exhausted memory would."""
    return {"ASAN_OPTIONS": "exitcode=99:allocator_may_return_null=1:detect_leaks=0:"
                            "max_allocation_size_mb=%d:hard_rss_limit_mb=%d"
                            % (memory_mb, memory_mb),
            "UBSAN_OPTIONS": "halt_on_error=1:exitcode=98:print_stacktrace=1"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--casebuild", required=True)
    ap.add_argument("--install", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--runs", type=int, default=0, help="this many mutants, not --minutes")
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--memory-mb", type=int, default=2048)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    ap.add_argument("fixtures", nargs="+")
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    os.makedirs(a.out, exist_ok=True)
    texts = [(f, open(f, encoding="latin-1").read()) for f in a.fixtures]
    casebuild = os.path.abspath(a.casebuild)
    with open(casebuild, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    limit_bytes = 0 if sanitized else a.memory_mb * 1048576

    def limit():
        if limit_bytes:
            resource.setrlimit(resource.RLIMIT_AS, (limit_bytes, limit_bytes))
    env = dict(os.environ)
    env["KVOR7QT"] = os.path.abspath(a.install) + "/"
    env.update(sanitizer_options(a.memory_mb))
    end = time.time() + 60 * a.minutes
    runs = fails = 0
    ends = {}
    work = tempfile.mkdtemp(prefix="cbfuzz")
    while (runs < a.runs) if a.runs else (time.time() < end):
        name, text = rnd.choice(texts)
        mutated = mutate(text, rnd)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(os.path.join(work, "exezz"))
        src = os.path.dirname(os.path.abspath(name))
        for f in os.listdir(src):
            p = os.path.join(src, f)
            if os.path.isfile(p) and not f.endswith(".k"):
                shutil.copy(p, work)
        geometry = [f for f in os.listdir(work) if f.endswith(GEOMETRY)]
        if geometry and rnd.random() < 0.2:
            g = os.path.join(work, rnd.choice(geometry))
            with open(g, encoding="latin-1") as f:
                changed = mutate_geometry(f.read(), rnd)
            with open(g, "w", encoding="latin-1") as f:
                f.write(changed)
        with open(os.path.join(work, "case.k"), "w", encoding="latin-1") as f:
            f.write(mutated)
        runs += 1
        why = None
        try:
            # without user code the fixtures that lack its sections compile to their end
            args = [casebuild, "case.k", "-nologo"] + (["-nogenf90"] if rnd.random() < 0.5 else [])
            args += rnd.choice(OPTIONS)
            r = subprocess.run(args, cwd=work, env=env, capture_output=True, timeout=a.timeout,
                               preexec_fn=limit)
            why = verdict(r.returncode, r.stdout, work, r.stderr)
            ends[r.returncode] = ends.get(r.returncode, 0) + 1
            out, err = r.stdout, r.stderr
        except subprocess.TimeoutExpired as e:
            why, out, err = "hang", e.stdout or b"", e.stderr or b""
        if why:
            fails += 1
            base = os.path.join(a.out, "%s-%d-%d" % (why, a.seed, runs))
            with open(base + ".k", "w", encoding="latin-1") as f:
                f.write(mutated)
            shutil.copytree(work, base + ".dir", dirs_exist_ok=True)
            with open(base + ".log", "wb") as f:
                f.write(b"fixture " + name.encode() + b"\n" + out + b"\n----\n" + err)
            print("fail", why, base, flush=True)
    shutil.rmtree(work, ignore_errors=True)
    print("runs %d fails %d; by status: %s" % (
        runs, fails, ", ".join("%s %d" % e for e in sorted(ends.items()))))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
