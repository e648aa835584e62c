#!/usr/bin/env python3
"""Runs the casebuild program on mutated K-files and keeps every input it fails on.

A run fails when casebuild ends with a return code other than 0, 2 or 8 (a signal, a sanitizer
report, an escaped exception), or takes longer than the timeout. Each failing input is kept in
the output folder with the console and error output of its run.

    fuzz/mutate_casebuild.py --casebuild build-asan/kvor7qt/bin/casebuild \
        --install build-asan/kvor7qt --minutes 10 --out /tmp/cbfuzz \
        testdata/kid/*.k testdata/kgr/*.k testdata/casebuild/*.k \
        testdata/casebuild/usercode/*.k examples/cavity/cavity.k

The seeds are the repository's K-files where they stand: the other files of a seed's folder
(the grid and table files it reads) are copied beside each mutated case.

Build casebuild with the sanitizers (./build.sh asan, or only its target in build-asan/).
Allocations above --memory-mb fail inside casebuild as an exhausted memory would.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import tempfile
import time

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
]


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
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--memory-mb", type=int, default=2048)
    ap.add_argument("--seed", type=int, default=int(time.time()))
    ap.add_argument("fixtures", nargs="+")
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    os.makedirs(a.out, exist_ok=True)
    texts = [(f, open(f, encoding="latin-1").read()) for f in a.fixtures]
    casebuild = os.path.abspath(a.casebuild)
    env = dict(os.environ)
    env["KVOR7QT"] = os.path.abspath(a.install) + "/"
    env.update(sanitizer_options(a.memory_mb))
    end = time.time() + 60 * a.minutes
    runs = fails = 0
    work = tempfile.mkdtemp(prefix="cbfuzz")
    while time.time() < end:
        name, text = rnd.choice(texts)
        mutated = mutate(text, rnd)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(os.path.join(work, "exezz"))
        src = os.path.dirname(os.path.abspath(name))
        for f in os.listdir(src):
            p = os.path.join(src, f)
            if os.path.isfile(p) and not f.endswith(".k"):
                shutil.copy(p, work)
        with open(os.path.join(work, "case.k"), "w", encoding="latin-1") as f:
            f.write(mutated)
        runs += 1
        why = None
        try:
            # without user code the fixtures that lack its sections compile to their end
            args = [casebuild, "case.k", "-nologo"] + (["-nogenf90"] if rnd.random() < 0.5 else [])
            r = subprocess.run(args, cwd=work, env=env,
                               capture_output=True, timeout=a.timeout)
            if r.returncode not in (0, 2, 8):
                why = "rc%d" % r.returncode
            out, err = r.stdout, r.stderr
        except subprocess.TimeoutExpired as e:
            why, out, err = "hang", e.stdout or b"", e.stderr or b""
        if why:
            fails += 1
            base = os.path.join(a.out, "%s-%d-%d" % (why, a.seed, runs))
            with open(base + ".k", "w", encoding="latin-1") as f:
                f.write(mutated)
            with open(base + ".log", "wb") as f:
                f.write(b"fixture " + name.encode() + b"\n" + out + b"\n----\n" + err)
            print("fail", why, base, flush=True)
    shutil.rmtree(work, ignore_errors=True)
    print("runs %d fails %d" % (runs, fails))


if __name__ == "__main__":
    main()
