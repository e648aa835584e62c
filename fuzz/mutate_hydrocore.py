#!/usr/bin/env python3
"""Runs the hydrocore program on mutated compiled cases and keeps every case it fails on.

Each seed K-file is compiled by casebuild and run once as it is (it must end as a mutant
must: cleanly, or with the error service's report where the solver does not go further);
when that run leaves a restart file, the seed is also taken as a run started from it
(STARTMODE 3). Each seed is compiled with the sub-domain file of 2 processes. A mutant changes
one input of a seed: the compiled case (.kid, by lines), the grid file (.kgr), the restart
file (.kcp), the cell order, sub-domain, inlet and boundary-layer files (.cord, .upar, .kpig,
.kcbl), the text forms by lines and the binary forms by bytes (flipped bits, extreme or
non-finite 4- and 8-byte values, bytes put in or taken out, the file cut or extended); the
binary grid file of an unstructured grid also by its values (a node moved or made non-finite,
a cell's level, place, media, object or node, a face's cells, flags, object or nodes, an
object's values, a count), read and written back whole. It is run serially or, with the share
--parallel, on 2 processes. The seeds of fuzz/hydrocore_seeds/ hold structured cavities and,
on the octree grid, the cavity, a cut cylinder in a channel, a channel periodic along X, the
boundary layers of a rod, and a sphere cut into a 3-D box.

A run fails when it
  - ends with a status other than 0, 8 or 9 (a signal, an exit of the sanitizers, an
    escaped exception);
  - ends with 8 or 9 without the error service's report (its heading, text 1 of the
    catalogue, and the error's lines) on its console, or with an internal error;
  - writes a sanitizer report;
  - has not ended after --timeout seconds and then does not end within --grace seconds of the
    stop request (SIGTERM to each of its processes); a run that ends on the request has only
    been long.
Each failing case is kept in the output folder (the whole run folder) with the console and
error output of its run. The catalogue must be the test one (the install tree
build/kvor7qt-test), which prints text N as "C<N>", so that its report is told from others.

The long run, by a person, on the sanitizer build (./build.sh asan):

    fuzz/mutate_hydrocore.py --casebuild build-asan/kvor7qt/bin/casebuild \\
        --hydrocore build-asan/kvor7qt/bin/hydrocore --install build-asan/kvor7qt-test \\
        --mpirun "mpirun --oversubscribe -np" --minutes 60 --out /tmp/hcfuzz \\
        fuzz/hydrocore_seeds/*.k

The test suite runs a fixed number of mutants of a fixed seed (--runs), which must find
nothing. Under the Release build the address space of each run is limited to --memory-mb;
under the sanitizers an allocation above it fails as an exhausted memory would.
"""
import argparse
import os
import random
import re
import resource
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mutate_casebuild import (SPECIAL_NUMBERS, kgr_reader, memory_budget, mutate,  # noqa: E402
                              sanitizer_options)

KID_SECTIONS = [
    "[MAIN]", "[SOLVER]", "[PARALL]", "[TIME GRID]", "[CONTROL]", "[PHI VARIABLES]",
    "[USER VARIABLES]", "[BOUNDARY CONDITIONS]", "[SOURCES]", "[PROPERTIES]", "[FLOW MATERIALS]",
    "[REAL SPEDATA]", "[INT SPEDATA]", "[User Data]", "[TURBULENCE]", "[POROUS MODELS]",
]

KID_LINES = [
    "NX,0,2147483647", "NX,0,-1", "NY,0,0", "NZ,0,100000", "NOPHI,0,1000000", "NOPHI,0,-3",
    "TYPEMESH,0,2", "TYPEMESH,0,9", "ISSTEADY,0,F", "STARTMODE,0,3", "STARTMODE,0,2",
    'NAMESTART,0,"/dev/zero"', 'NAMESTART,0,"."', 'NAMESTART,0,"' + "a" * 300 + '"',
    "MAXSWEEP,0,2147483647", "NAME,1,\"PF\"", "NAME,9,\"UGZ\"", "SOLVED,4,T", "IPHI,1,99",
    "IPATCH,1,-5", "MAXITER,1,0", "RELAX,1,NaN", "INIT,1,Inf", "CONST,0,NaN", "CONST,0,1E38",
    "MAXVALUE,1,-1.0E+30", "MINVALUE,1,1.0E+30", "TZONE,1,0", "NOSUBDOMX,0,7",
    "TYPESPLIT,0,2", "PROPVALUE,1,99", "MATINDEX,1,0", "VALUE,1,", ",,", "A" * 100000,
    # the counts and keys of an unstructured grid
    "NoCELLS,0,0", "NoCELLS,0,-1", "NoCELLS,0,2000000000", "NoFaceALL,0,0", "NoFaceXYZ,0,-5",
    "NoNodes,0,1", "NoNodes,0,2147483647", "MAXLEVEL,0,40", "MAXLEVEL,0,-1", "NFX,0,0",
    "NFZ,0,-1", "ISCUTCELL,0,T", "ISCYCLEBCX,0,T", "ISCYCLEBCZ,0,T", "CycleBC_ID_X,0,1",
    "TYPEMESH,0,3", "TYPEMESH,0,4", "NOSUBDOMUS,0,3",
]

INT32 = [0, 1, -1, 2, 0x7FFFFFFF, -0x80000000, 0x10000, 1000000, -1000000, 255]
FLOAT32 = [b"\x00\x00\xc0\x7f", b"\x00\x00\x80\x7f", b"\x00\x00\x80\xff", b"\xff\xff\x7f\x7f",
           b"\x00\x00\x80\x80", b"\x01\x00\x00\x00", b"\xca\xf2\x49\x71"]  # NaN Inf -Inf ... 1e30
FLOAT64 = [b"\x00\x00\x00\x00\x00\x00\xf8\x7f", b"\x00\x00\x00\x00\x00\x00\xf0\x7f",
           b"\xff\xff\xff\xff\xff\xff\xef\x7f", b"\x00\x00\x00\x00\x00\x00\x00\x80"]

INPUTS = (".kid", ".kgr", ".kcp", ".cord", ".upar", ".kpig", ".kcbl")
# The error service's report: its heading (text 1) and a line of the error after it (a text
# of the catalogue or one of the solver's own fixed texts, " Correction NAN detected!").
ERROR_REPORT = re.compile(rb"^ *C1\b.*\n *\S", re.M)
SANITIZER = re.compile(rb"AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer")


def mutate_text(data, rnd, kid):
    """The file's lines changed as casebuild's K-files are (with the compiled case's own lines
    and sections for a .kid, extreme numbers for the others); one in eight is then cut."""
    text = mutate(data.decode("latin-1"), rnd, KID_LINES if kid else SPECIAL_NUMBERS,
                  KID_SECTIONS if kid else [])
    if rnd.randrange(8) == 0:
        text = text[: rnd.randrange(len(text) + 1)]
    return text.encode("latin-1")


def mutate_bytes(data, rnd):
    """The binary file changed once or twice: bits flipped, an aligned 4- or 8-byte value set to
    an extreme or non-finite one, bytes put in or taken out, the file cut or extended."""
    b = bytearray(data)
    for _ in range(rnd.randint(1, 2)):
        op = rnd.randrange(8)
        p = rnd.randrange(len(b) + 1)
        if op == 0 and b:
            for _ in range(rnd.randint(1, 8)):
                q = rnd.randrange(len(b))
                b[q] ^= 1 << rnd.randrange(8)
        elif op == 1 and len(b) >= 4:
            q = rnd.randrange(len(b) // 4) * 4
            b[q:q + 4] = rnd.choice(INT32).to_bytes(4, "little", signed=True)
        elif op == 2 and len(b) >= 4:
            q = rnd.randrange(len(b) // 4) * 4
            b[q:q + 4] = rnd.choice(FLOAT32)
        elif op == 3 and len(b) >= 8:
            q = rnd.randrange(len(b) // 8) * 8
            b[q:q + 8] = rnd.choice(FLOAT64)
        elif op == 4:
            b[p:p] = bytes(rnd.choice([1, 4, 8, 13])) if rnd.random() < 0.5 else \
                bytes(rnd.randrange(256) for _ in range(rnd.choice([1, 4, 8, 13])))
        elif op == 5:
            del b[p:p + rnd.choice([1, 4, 8, 100])]
        elif op == 6:
            del b[p:]
        else:
            b += bytes(rnd.choice([1, 4, 8, 4096]))
    return bytes(b)


def write_kgr(g):
    """The bytes of the binary grid file of an unstructured grid as kgr_reader reads it."""
    out = bytearray()

    def ints(v, size=4):
        out.extend(struct.pack("<%d%s" % (len(v), {1: "b", 2: "h", 4: "i"}[size]), *v))

    def text(t, n):
        b = t.encode("utf-8")[:n]
        out.extend(b + b" " * (n - len(b)))

    out.extend(b"$B$KGR$3.01$")
    ints([g["version"]])
    text(g["title"], 160)
    for key in ("flow", "struct", "model"):
        ints([len(g[key])])
        for name in g[key]:
            text(name, 16)
    out.extend(struct.pack("<6f", *g["domain"]))
    ints([g["TypeMesh"]])
    ints([g[k] for k in kgr_reader.SIZES])
    for axis in "xyz":
        for side in ("lo", "hi"):
            out.extend(struct.pack("<%df" % len(g[axis + side]), *g[axis + side]))
    for p in g["nodes"]:
        out.extend(struct.pack("<3f", *p))
    for c in g["cells"]:
        words = [c["ix"], c["iy"], c["iz"], c["ObjID"]] + ([c["flags"]] if g["version"] >= 211 else [])
        ints(words, 2)
        ints([c["level"], c["MatF"], c["MatS"], c["Model"], c["shape"]], 1)
        ints(c["cutcode"] + c["nodes"])
    for f in g["faces"]:
        ints([f["flags"], f["ObjID"]], 2)
        ints(f["cells"] + f["nodes"])
    ints([len(g["objects"])])
    keys = ("Kind", "ixF", "ixL", "iyF", "iyL", "izF", "izL", "TypeCode", "MatF", "MatS",
            "Model", "USType", "ObjID", "NoCells", "NoFaces")
    for o in g["objects"]:
        text(o["name"], 16)
        ints([o[k] for k in keys])
        ints([1 if o[k] else 0 for k in ("IsWall", "IsMapCV", "IsVolume")])
        out.extend(struct.pack("<4f", *[o[k] for k in ("VolTrue", "VolGrid", "AreaTrue", "AreaGrid")]))
    return bytes(out)


def clip(v, size):
    """v as a signed integer of the size in bytes (the file's field)."""
    bits = 8 * size
    v &= (1 << bits) - 1
    return v - (1 << bits) if v >= 1 << (bits - 1) else v


def mutate_kgr(g, rnd):
    """One value of an unstructured grid changed where the reader must check it: a node moved
    out of the domain or made non-finite, a cell's level, place, media, object or node, a face's
    cells, flags, object or nodes, an object's values, or a count."""
    nan, inf = float("nan"), float("inf")
    op = rnd.randrange(5)
    if op == 0 and g["nodes"]:
        p = rnd.choice(g["nodes"])
        a = rnd.randrange(3)
        p[a] = rnd.choice([nan, inf, -inf, 1e30, -1e30, p[a] + 10 * (abs(p[a]) + 1), p[a] * 1.5])
    elif op == 1 and g["cells"]:
        c = rnd.choice(g["cells"])
        key = rnd.choice(["level", "ix", "iy", "iz", "MatF", "MatS", "Model", "ObjID", "shape",
                          "node"])
        size = 1 if key in ("level", "MatF", "MatS", "Model", "shape") else 2
        values = [-1, 0, 1, 100, -17, 127, -128, 32767, -32768, g["MAXLEVEL"] + 1,
                  len(g["objects"]) + 1, g["NFX"] + 1]
        if key == "node":
            c["nodes"][rnd.randrange(len(c["nodes"]))] = rnd.choice([0, -1, 1, g["NoNodes"],
                                                                     g["NoNodes"] + 1])
        else:
            c[key] = clip(rnd.choice(values), size)
    elif op == 2 and g["faces"]:
        f = rnd.choice(g["faces"])
        key = rnd.randrange(5)
        if key == 0:
            f["cells"][1] = f["cells"][0]
        elif key == 1:
            f["cells"][rnd.randrange(2)] = rnd.choice([0, 1, -1, g["NoCELLS"], g["NoCELLS"] + 1])
        elif key == 2:
            f["flags"] = clip(f["flags"] ^ (1 << rnd.choice([0, 11, 15])), 2)
        elif key == 3:
            f["ObjID"] = clip(rnd.choice([-1, -32768, len(g["objects"]) + 1]), 2)
        else:
            f["nodes"] = [0] * 6 if rnd.random() < 0.5 else f["nodes"][::-1]
    elif op == 3 and g["objects"]:
        o = rnd.choice(g["objects"])
        key = rnd.choice(["Kind", "ixF", "ixL", "USType", "ObjID", "NoCells", "NoFaces",
                          "VolTrue", "AreaGrid"])
        o[key] = rnd.choice([nan, inf, -1e30]) if key[0] in "VA" else rnd.choice(
            [-1, 0, 2147483647, -2147483648, 99999])
    else:
        key = rnd.choice(kgr_reader.SIZES)
        g[key] = rnd.choice([0, -1, g[key] + 1, g[key] - 1, 2147483647])
    return g


def mutate_file(path, rnd):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".kgr") and data.startswith(b"$B$KGR$") and rnd.random() < 0.5:
        try:
            g = kgr_reader.read(path)
        except (ValueError, KeyError, UnicodeDecodeError):
            g = None
        if g is not None and g["TypeMesh"] in (3, 4):
            with open(path, "wb") as f:
                f.write(write_kgr(mutate_kgr(g, rnd)))
            return
    if b"\x00" in data:
        new = mutate_bytes(data, rnd)
    else:
        new = mutate_text(data, rnd, path.endswith(".kid"))
    with open(path, "wb") as f:
        f.write(new)


def run(args, cwd, env, timeout, grace, limit_bytes, parallel):
    """Runs a program in its own session; returns (status or None when it hung, was_long,
    stdout, stderr). At the timeout each solver process gets SIGTERM, the stop request."""
    def limit():
        if limit_bytes:
            resource.setrlimit(resource.RLIMIT_AS, (limit_bytes, limit_bytes))

    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        p = subprocess.Popen(args, cwd=cwd, env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                             start_new_session=True, preexec_fn=limit)
        status, long_run = None, False
        try:
            status = p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            long_run = True
            targets = children(p.pid) if parallel else [p.pid]
            for t in targets:
                try:
                    os.kill(t, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            try:
                status = p.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                for t in targets + [p.pid]:
                    try:
                        os.kill(t, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                p.wait()
        out.seek(0)
        err.seek(0)
        return status, long_run, out.read(), err.read()


def children(pid):
    """The processes mpirun started (the solver's ranks)."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def verdict(status, out, err):
    """Why a run failed, or None for a clean end."""
    if status is None:
        return "hang"
    if memory_budget(status, err):
        return None
    if SANITIZER.search(err) or SANITIZER.search(out):
        return "sanitizer"
    if status < 0:
        return "sig%d" % -status
    if status not in (0, 8, 9):
        return "rc%d" % status
    if b"internal error" in out:
        return "internal"
    if status != 0 and not ERROR_REPORT.search(out):
        return "nomessage"
    return None


def prepare_seeds(kfiles, casebuild, hydrocore, env, work):
    """Each K-file compiled in a folder of its own, and its run from its restart file; each
    seed is (folder, the names of its inputs)."""
    seeds = []
    for n, kfile in enumerate(kfiles):
        folder = os.path.join(work, "seed%d" % n)
        os.makedirs(os.path.join(folder, "exezz"))
        src = os.path.dirname(os.path.abspath(kfile))
        shutil.copy(kfile, folder)
        for f in os.listdir(src):
            if os.path.isfile(os.path.join(src, f)) and not f.endswith(".k"):
                shutil.copy(os.path.join(src, f), folder)
        name = os.path.basename(kfile)
        # the sub-domain file of 2 processes too, for the runs on 2 processes
        r = subprocess.run([casebuild, name, "-nologo", "-nogenf90", "-p:2"], cwd=folder, env=env,
                           capture_output=True, timeout=120)
        kids = [f for f in os.listdir(folder) if f.endswith(".kid")]
        if r.returncode != 2 or len(kids) != 1:
            sys.exit("the seed %s does not compile (casebuild: %d)" % (kfile, r.returncode))
        kid = kids[0]
        base = kid[:-4]
        primed = folder + "-run"
        shutil.copytree(folder, primed)
        r = subprocess.run([hydrocore, kid], cwd=primed, env=env, capture_output=True, timeout=120)
        if verdict(r.returncode, r.stdout, r.stderr):
            sys.exit("the seed %s does not run (hydrocore: %d)" % (kfile, r.returncode))
        inputs = [f for f in os.listdir(folder) if f.endswith(INPUTS)]
        seeds.append((folder, inputs))
        if os.path.exists(os.path.join(primed, base + ".kcp")):
            restart = folder + "-restart"
            shutil.copytree(folder, restart)
            shutil.copy(os.path.join(primed, base + ".kcp"), restart)
            with open(os.path.join(restart, kid), "rb") as f:
                text = f.read()
            if b"\nSTARTMODE,0,1\n" not in text:
                sys.exit("the compiled case of %s has no STARTMODE,0,1 line" % kfile)
            with open(os.path.join(restart, kid), "wb") as f:
                f.write(text.replace(b"\nSTARTMODE,0,1\n", b"\nSTARTMODE,0,3\n"))
            seeds.append((restart, inputs + [base + ".kcp"]))
        shutil.rmtree(primed)
    return seeds


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--casebuild", required=True)
    ap.add_argument("--hydrocore", required=True)
    ap.add_argument("--install", required=True, help="the test install tree (kvor7qt-test)")
    ap.add_argument("--mpirun", default="", help='the launcher without the count: "mpirun -np"')
    ap.add_argument("--parallel", type=float, default=0.2, help="the share of runs on 2 processes")
    ap.add_argument("--out", required=True)
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--runs", type=int, default=0, help="this many mutants, not --minutes")
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--grace", type=float, default=10)
    ap.add_argument("--memory-mb", type=int, default=2048)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    ap.add_argument("kfiles", nargs="+")
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    os.makedirs(a.out, exist_ok=True)
    casebuild, hydrocore = os.path.abspath(a.casebuild), os.path.abspath(a.hydrocore)
    with open(hydrocore, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    env = dict(os.environ)
    env["KVOR7QT"] = os.path.abspath(a.install) + "/"
    env.pop("KVOROS", None)
    env["OMPI_ALLOW_RUN_AS_ROOT"] = env["OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"] = "1"
    env.update(sanitizer_options(a.memory_mb))
    limit_bytes = 0 if sanitized else a.memory_mb * 1048576
    launcher = shlex.split(a.mpirun)
    work = tempfile.mkdtemp(prefix="hcfuzz")
    seeds = prepare_seeds(a.kfiles, casebuild, hydrocore, env, work)
    end = time.time() + 60 * a.minutes
    runs = fails = longs = 0
    ends = {}  # the runs by exit status: how far the mutants get
    case = os.path.join(work, "case")
    while (runs < a.runs) if a.runs else (time.time() < end):
        folder, inputs = rnd.choice(seeds)
        target = rnd.choice(inputs)
        parallel = bool(launcher) and rnd.random() < a.parallel
        shutil.rmtree(case, ignore_errors=True)
        shutil.copytree(folder, case)
        mutate_file(os.path.join(case, target), rnd)
        kid = [f for f in inputs if f.endswith(".kid")][0]
        args = (launcher + ["2", hydrocore, kid, "-p:"]) if parallel else [hydrocore, kid]
        runs += 1
        status, long_run, out, err = run(args, case, env, a.timeout, a.grace, limit_bytes,
                                         parallel)
        longs += long_run
        ends[status] = ends.get(status, 0) + 1
        why = verdict(status, out, err)
        if why:
            fails += 1
            kept = os.path.join(a.out, "%s-%d-%d" % (why, a.seed, runs))
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(case, kept)
            with open(kept + ".log", "wb") as f:
                f.write(("seed %s, mutated %s, %s, status %s\n"
                         % (folder, target, "2 processes" if parallel else "serial", status))
                        .encode() + out + b"\n----\n" + err)
            print("fail", why, kept, flush=True)
    shutil.rmtree(work, ignore_errors=True)
    print("runs %d fails %d long %d; by status: %s" % (
        runs, fails, longs, ", ".join("%s %d" % e for e in sorted(ends.items(), key=str))))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
