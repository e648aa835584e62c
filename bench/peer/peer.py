#!/usr/bin/env python3
"""hydrocore side by side with OpenFOAM's steady SIMPLE solvers on the same cases.

  peer.py BUILD [-reps K] [-cases LIST] [-scaling LIST] [-sweeps S] [-keep DIR]

BUILD is a build folder of the suite (its kvor7qt/ tree and bench/heatcav_mpibench are used).
Cases (-cases, comma-separated, default all):
  cavity128, cavity256  the lid-driven cavity at Re 100 on 128^2 and 256^2 CVs
  heatcav128            the differentially heated cavity at Ra 1e5 on 128^2 CVs
Each case is run serially by both codes, interleaved (hydrocore, peer, hydrocore, ...), K times
(-reps, default 3), to their own scaled residual 1e-6; the bench prints iterations, wall time
(median), peak resident memory and the ratios, and checks both solutions against the published
tables (Ghia et al. 1982 for the cavity, de Vahl Davis 1983 for the heated cavity).
Scaling (-scaling, default 256,512): the cavity on N^2 CVs run for a fixed number of sweeps or
iterations on 1, 2 and 4 processes by both codes, S (512 / N)^2 of them (-sweeps S, default 100:
400 on 256^2, 100 on 512^2, so that every run is long beside its start-up); prints the wall
times, the speed-up and the parallel efficiency T1 / (P T_P).

The peer is tuned as its users tune it: SIMPLE in its consistent form (SIMPLEC), GAMG for the
pressure, relaxation 0.9 for the velocity equations and 1.0 for the pressure, second-order
linear-upwind convection; on the heated cavity, where SIMPLEC diverges at that relaxation, the
classical SIMPLE at 0.7 / 0.3. hydrocore is tuned within its case language: QUICK,
relaxation 0.95 / 0.05 (every case is a closed box, where it takes about half the sweeps of
0.9 / 0.1), each linear solve to 0.01 of the sweep tolerance (CorrEpsStopLES), a few
linear iterations per sweep, the pressure correction by P.CGS with 5 in a serial run and by KIVA
with 10 in the scaling runs (P.CGS is serial only).
"""
import argparse
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EPS = 1e-6

# hydrocore's tuned settings, as the case language states them.
HC_TUNING = {
    "relaxUG": 0.95, "relaxPF": 0.05, "relaxTG": 0.95, "CorrEpsStopLES": 0.01,
    "MaxIterUG": 5, "MaxIterTG": 5,
}
# The pressure solver and its iterations per sweep: serial runs, runs on several processes.
HC_PF = {True: ("P.CGS", 5), False: ("KIVA", 10)}


# ---- running a program ----------------------------------------------------------------------

class Timed:
    def __init__(self, status, wall, mb, cpu):
        self.status, self.wall, self.mb, self.cpu = status, wall, mb, cpu


# GNU time reports the peak resident memory of the program it starts. The rusage that wait4
# returns for a child of this process would not do: a process keeps the peak of the process
# image it replaced at exec, so every child started from here would report at least this
# interpreter's own peak (tens of MB once the fields of a case have been read).
TIME = "/usr/bin/time"


def run(cmd, cwd, log, env=None):
    """Runs cmd in cwd, its output into log: status, wall seconds, peak resident MB of the
    largest process of the tree, processor seconds."""
    with open(log, "w") as out, tempfile.NamedTemporaryFile("r", suffix=".time") as usage:
        t0 = time.monotonic()
        p = subprocess.Popen([TIME, "-o", usage.name, "-f", "%M %U %S"] + cmd, cwd=cwd,
                             stdout=out, stderr=subprocess.STDOUT, env=env or os.environ)
        status = p.wait()
        wall = time.monotonic() - t0
        # The last line holds the figures; a line before it says how a failed command ended.
        lines = usage.read().split("\n")
    fields = [l for l in lines if l.strip()][-1].split()
    kb, user, system = int(fields[0]), float(fields[1]), float(fields[2])
    return Timed(status, wall, kb / 1024.0, user + system)


def mpirun(procs):
    if procs <= 1:
        return []
    # A waiting process yields its core, as on a machine shared with other work.
    return ["mpirun", "--oversubscribe", "--mca", "mpi_yield_when_idle", "1", "-np", str(procs)]


def fail(msg):
    print("peer: " + msg, file=sys.stderr)
    sys.exit(1)


# ---- hydrocore --------------------------------------------------------------------------------

def set_line(text, key, line, section):
    """Replaces the line that starts with key, or adds line after the section header."""
    m = re.search(r"^" + re.escape(key) + r".*$", text, re.M)
    if m:
        return text[:m.start()] + line + text[m.end():]
    at = text.index(section + "\n") + len(section) + 1
    return text[:at] + line + "\n" + text[at:]


def hc_tune(k, sweeps, variables, converge=True, serial=True):
    t = HC_TUNING
    solver, iters = HC_PF[serial]
    k = set_line(k, "MaxSweep = ", f"MaxSweep = {sweeps}", "[Solver]")
    k = set_line(k, "Eps = ", f"Eps = {EPS if converge else 1e-30}", "[Solver]")
    k = set_line(k, 'R("CorrEpsStopLES") = ', f'R("CorrEpsStopLES") = {t["CorrEpsStopLES"]}',
                 "[Special Data]")
    k = set_line(k, 'Relax("PF") = ', f'Relax("PF") = {t["relaxPF"]}', "[PHI Variables]")
    k = set_line(k, 'MaxIter("PF") = ', f'MaxIter("PF") = {iters}', "[PHI Variables]")
    k = set_line(k, 'LESSolver("PF") = ', f'LESSolver("PF") = "{solver}"', "[PHI Variables]")
    for v in variables:
        kind = "TG" if v == "TG" else "UG"
        k = set_line(k, f'Relax("{v}") = ', f'Relax("{v}") = {t["relax" + kind]}',
                     "[PHI Variables]")
        k = set_line(k, f'MaxIter("{v}") = ', f'MaxIter("{v}") = {t["MaxIter" + kind]}',
                     "[PHI Variables]")
    return k


def hc_cavity(n, sweeps, converge=True, serial=True):
    k = open(os.path.join(ROOT, "examples", "cavity", "cavity.k"), encoding="utf-8").read()
    k = set_line(k, "N = ", f"N = {n}", "[Macro Variables]")
    k = set_line(k, "FVESheme = ", "FVESheme = 3", "[Solver]")
    return hc_tune(k, sweeps, ["UGX", "UGY"], converge, serial)


def hc_heatcav(build, n, sweeps):
    with tempfile.TemporaryDirectory() as d:
        f = os.path.join(d, "heatcav.k")
        subprocess.run([os.path.join(build, "bench", "heatcav_mpibench"), "write", "1e5", str(n), f],
                       check=True)
        k = open(f, encoding="utf-8").read()
    return hc_tune(k, sweeps, ["UGX", "UGY", "TG"])


def hc_prepare(build, d, name, text):
    os.makedirs(os.path.join(d, "exezz"), exist_ok=True)
    with open(os.path.join(d, name + ".k"), "w", encoding="utf-8") as f:
        f.write(text)
    t = run([os.path.join(build, "kvor7qt", "bin", "casebuild"), name + ".k", "-nologo",
             "-nogenf90"], d, os.path.join(d, "casebuild.out"), hc_env(build))
    if t.status not in (0, 2):
        fail(f"casebuild ended with {t.status} (see {d}/casebuild.out)")


def hc_env(build):
    return dict(os.environ, KVOR7QT=os.path.join(build, "kvor7qt") + "/")


def hc_run(build, d, name, procs=1):
    cmd = mpirun(procs) + [os.path.join(build, "kvor7qt", "bin", "hydrocore"), name + ".kid"]
    if procs > 1:
        cmd.append("-p:")
    t = run(cmd, d, os.path.join(d, "hydrocore.out"), hc_env(build))
    if t.status != 0:
        fail(f"hydrocore ended with {t.status} (see {d}/hydrocore.out)")
    # The verdict line ends with the sweep count; a run that stopped at MaxSweep counts as not
    # converged (negative).
    sweeps = 0
    with open(os.path.join(d, name + ".lst"), encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith(" Solver :-)"):
                sweeps = int(line.split()[-1])
    k = open(os.path.join(d, name + ".k"), encoding="utf-8").read()
    limit = int(re.search(r"^MaxSweep = (\d+)", k, re.M).group(1))
    return t, -sweeps if sweeps >= limit else sweeps


def read_krs(path):
    """The structured results file in its binary form: (NX, NY, [variables])."""
    b = open(path, "rb").read()
    if b[:12] != b"$B$KRS$3.01$":
        fail(f"{path} is not a binary results file")
    at = 12 + 12 + 4
    head = struct.unpack_from("<13i", b, at)
    at += 52
    nx, ny, nz, nphi, nsaved, nscal = head[2], head[3], head[4], head[7], head[8], head[9]
    at += 4 * (2 + nphi + 8 + nscal)
    n = nx * ny * nz
    variables = []
    for _ in range(nphi + nsaved):
        variables.append(struct.unpack_from(f"<{n}f", b, at))
        at += 4 * n
    return nx, ny, variables


# ---- the peer ---------------------------------------------------------------------------------

FOAM = """FoamFile
{{
    version 2.0;
    format ascii;
    class {cls};
    object {obj};
}}
"""


def foam_write(d, rel, cls, body):
    path = os.path.join(d, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(FOAM.format(cls=cls, obj=os.path.basename(rel)) + body)


def foam_mesh(d, n, patches):
    """A unit square of n x n cells, one cell deep; patches maps the four sides (west, east,
    south, north) to patch names."""
    faces = {"west": "(0 4 7 3)", "east": "(2 6 5 1)", "south": "(1 5 4 0)",
             "north": "(3 7 6 2)"}
    groups = {}
    for side, name in patches.items():
        groups.setdefault(name, []).append(faces[side])
    bnd = "".join(f"    {name} {{ type wall; faces ({' '.join(f)}); }}\n"
                  for name, f in groups.items())
    foam_write(d, "system/blockMeshDict", "dictionary", f"""
convertToMeters 1;
vertices ((0 0 0) (1 0 0) (1 1 0) (0 1 0) (0 0 0.1) (1 0 0.1) (1 1 0.1) (0 1 0.1));
blocks (hex (0 1 2 3 4 5 6 7) ({n} {n} 1) simpleGrading (1 1 1));
edges ();
boundary
(
{bnd}    frontAndBack {{ type empty; faces ((0 3 2 1) (4 5 6 7)); }}
);
""")


def foam_control(d, app, iters, procs, fields):
    foam_write(d, "system/controlDict", "dictionary", f"""
application {app};
startFrom startTime;
startTime 0;
stopAt endTime;
endTime {iters};
deltaT 1;
writeControl timeStep;
writeInterval {iters};
purgeWrite 0;
writeFormat ascii;
writePrecision 10;
writeCompression off;
timeFormat general;
timePrecision 8;
runTimeModifiable false;
""")
    split = {1: "(1 1 1)", 2: "(2 1 1)", 4: "(2 2 1)"}[procs] if procs > 1 else "(1 1 1)"
    foam_write(d, "system/decomposeParDict", "dictionary", f"""
numberOfSubdomains {procs};
method simple;
coeffs {{ n {split}; }}
""")


def foam_solution(d, pname, eqs, converge, relax=(0.9, 1.0), consistent=True):
    control = " ".join(f"{v} {EPS};" for v in [pname] + eqs) if converge else ""
    eq = "|".join(eqs)
    foam_write(d, "system/fvSolution", "dictionary", f"""
solvers
{{
    {pname}
    {{
        solver GAMG;
        smoother GaussSeidel;
        tolerance 1e-8;
        relTol 0.05;
    }}
    "({eq})"
    {{
        solver smoothSolver;
        smoother symGaussSeidel;
        tolerance 1e-9;
        relTol 0.1;
    }}
}}
SIMPLE
{{
    nNonOrthogonalCorrectors 0;
    consistent {"yes" if consistent else "no"};
    pRefCell 0;
    pRefValue 0;
    residualControl {{ {control} }}
}}
relaxationFactors
{{
    fields {{ {pname} {relax[1]}; }}
    equations {{ "({eq})" {relax[0]}; }}
}}
""")
    div = "".join(f"    div(phi,{v}) bounded Gauss linearUpwind grad({v});\n" for v in eqs)
    foam_write(d, "system/fvSchemes", "dictionary", f"""
ddtSchemes {{ default steadyState; }}
gradSchemes {{ default Gauss linear; }}
divSchemes
{{
    default none;
{div}    div((nuEff*dev2(T(grad(U))))) Gauss linear;
}}
laplacianSchemes {{ default Gauss linear corrected; }}
interpolationSchemes {{ default linear; }}
snGradSchemes {{ default corrected; }}
""")


def foam_field(d, name, dims, kind, internal, bcs):
    body = "".join(f"    {p} {{ {bc} }}\n" for p, bc in bcs.items())
    foam_write(d, f"0/{name}", kind, f"""
dimensions {dims};
internalField uniform {internal};
boundaryField
{{
{body}    frontAndBack {{ type empty; }}
}}
""")


def foam_cavity(d, n, iters, procs=1, converge=True):
    foam_mesh(d, n, {"north": "movingWall", "west": "fixedWalls", "east": "fixedWalls",
                     "south": "fixedWalls"})
    foam_control(d, "simpleFoam", iters, procs, ["U", "p"])
    foam_solution(d, "p", ["U"], converge)
    foam_write(d, "constant/transportProperties", "dictionary",
               "\ntransportModel Newtonian;\nnu [0 2 -1 0 0 0 0] 0.01;\n")
    foam_write(d, "constant/turbulenceProperties", "dictionary", "\nsimulationType laminar;\n")
    foam_field(d, "U", "[0 1 -1 0 0 0 0]", "volVectorField", "(0 0 0)",
               {"movingWall": "type fixedValue; value uniform (1 0 0);",
                "fixedWalls": "type noSlip;"})
    foam_field(d, "p", "[0 2 -2 0 0 0 0]", "volScalarField", "0",
               {"movingWall": "type zeroGradient;", "fixedWalls": "type zeroGradient;"})


# The heated cavity diverges with SIMPLEC at 0.9 / 1.0 (and at 0.7 and 0.6 / 1.0); of the
# settings its users take for buoyant flows, the classical SIMPLE at 0.7 / 0.3 converges
# fastest (at 64^2: 1644 iterations, SIMPLEC at 0.5 / 1.0 2986).
def foam_heatcav(d, n, iters, relax=(0.7, 0.3), consistent=False):
    pr, ra = 0.71, 1e5
    foam_mesh(d, n, {"west": "hot", "east": "cold", "south": "adiabatic", "north": "adiabatic"})
    foam_control(d, "buoyantBoussinesqSimpleFoam", iters, 1, ["U", "p_rgh", "T"])
    foam_solution(d, "p_rgh", ["U", "T"], True, relax, consistent)
    foam_write(d, "constant/transportProperties", "dictionary", f"""
transportModel Newtonian;
nu [0 2 -1 0 0 0 0] {pr};
beta [0 0 0 -1 0 0 0] 1;
TRef [0 0 0 1 0 0 0] 0.5;
Pr [0 0 0 0 0 0 0] {pr};
Prt [0 0 0 0 0 0 0] 0.85;
""")
    foam_write(d, "constant/turbulenceProperties", "dictionary", "\nsimulationType laminar;\n")
    foam_write(d, "constant/g", "uniformDimensionedVectorField",
               f"\ndimensions [0 1 -2 0 0 0 0];\nvalue (0 {-ra * pr} 0);\n")
    walls = ["hot", "cold", "adiabatic"]
    foam_field(d, "U", "[0 1 -1 0 0 0 0]", "volVectorField", "(0 0 0)",
               {w: "type noSlip;" for w in walls})
    foam_field(d, "T", "[0 0 0 1 0 0 0]", "volScalarField", "0.5",
               {"hot": "type fixedValue; value uniform 1;",
                "cold": "type fixedValue; value uniform 0;",
                "adiabatic": "type zeroGradient;"})
    foam_field(d, "p_rgh", "[0 2 -2 0 0 0 0]", "volScalarField", "0",
               {w: "type fixedFluxPressure; value uniform 0;" for w in walls})
    foam_field(d, "p", "[0 2 -2 0 0 0 0]", "volScalarField", "0",
               {w: "type calculated; value uniform 0;" for w in walls})
    foam_field(d, "alphat", "[0 2 -1 0 0 0 0]", "volScalarField", "0",
               {w: "type calculated; value uniform 0;" for w in walls})


def foam_prepare(d, procs=1):
    if run(["blockMesh"], d, os.path.join(d, "blockMesh.log")).status != 0:
        fail(f"blockMesh failed (see {d}/blockMesh.log)")
    if procs > 1 and run(["decomposePar", "-force"], d,
                         os.path.join(d, "decomposePar.log")).status != 0:
        fail(f"decomposePar failed (see {d}/decomposePar.log)")


def foam_run(d, app, procs=1):
    cmd = mpirun(procs) + [app] + (["-parallel"] if procs > 1 else [])
    # Earlier results of a repetition go first.
    for e in os.listdir(d):
        if re.fullmatch(r"[0-9.e+-]+", e) and e != "0":
            shutil.rmtree(os.path.join(d, e))
    t = run(cmd, d, os.path.join(d, "solver.log"))
    if t.status != 0:
        fail(f"{app} ended with {t.status} (see {d}/solver.log)")
    log = open(os.path.join(d, "solver.log")).read()
    times = re.findall(r"^Time = (\d+)$", log, re.M)
    iters = int(times[-1]) if times else -1
    if "SIMPLE solution converged" not in log:
        iters = -iters
    return t, iters


def foam_last_time(d):
    times = [e for e in os.listdir(d) if re.fullmatch(r"\d+", e) and e != "0"]
    return os.path.join(d, max(times, key=int))


def foam_read(path):
    """The internal field of an ASCII field file: a list of floats or of tuples."""
    text = open(path).read()
    m = re.search(r"internalField\s+nonuniform\s+List<(\w+)>\s*(\d+)\s*\(", text)
    if not m:
        fail(f"no internal field in {path}")
    n = int(m.group(2))
    body = text[m.end():]
    if m.group(1) == "vector":
        vals = re.findall(r"\(([^()]*)\)", body[:body.index("\n)")])
        out = [tuple(float(x) for x in v.split()) for v in vals[:n]]
    else:
        out = [float(x) for x in body[:body.index(")")].split()[:n]]
    if len(out) != n:
        fail(f"short internal field in {path}")
    return out


# ---- the checks ---------------------------------------------------------------------------------

def interp(xs, ys, x):
    for k in range(1, len(xs)):
        if x <= xs[k]:
            return ys[k - 1] + (ys[k] - ys[k - 1]) * (x - xs[k - 1]) / (xs[k] - xs[k - 1])
    return ys[-1]


def ghia_errors(ys, us, xs, vs):
    du = max(abs(interp(ys, us, y) - u) for y, u in reference.GHIA_U100)
    dv = max(abs(interp(xs, vs, x) - v) for x, v in reference.GHIA_V100)
    return du, dv


def hc_cavity_errors(d, lid=0.001):
    nx, ny, v = read_krs(os.path.join(d, "cavity0.krs"))
    u, w = v[1], v[2]
    n = nx - 2
    mid = n // 2 + 2  # the velocity face on x = 1/2 (UGX) and on y = 1/2 (UGY)

    def at(a, i, j):
        return a[(i - 1) + (j - 1) * nx] / lid

    def centre(i):
        return 0.0 if i == 1 else 1.0 if i == n + 2 else (i - 1.5) / n

    pos = [centre(i) for i in range(1, n + 3)]
    return ghia_errors(pos, [at(u, mid, i) for i in range(1, n + 3)],
                       pos, [at(w, i, mid) for i in range(1, n + 3)])


def foam_cavity_errors(d, n):
    U = foam_read(os.path.join(foam_last_time(d), "U"))
    h = n // 2
    pos = [0.0] + [(j + 0.5) / n for j in range(n)] + [1.0]
    # The mid-lines lie on cell faces: the mean of the two cells beside them.
    us = [0.0] + [0.5 * (U[j * n + h - 1][0] + U[j * n + h][0]) for j in range(n)] + [1.0]
    vs = [0.0] + [0.5 * (U[(h - 1) * n + i][1] + U[h * n + i][1]) for i in range(n)] + [0.0]
    return ghia_errors(pos, us, pos, vs)


def peak(pos, vals):
    """The largest value of a profile and its position, refined by the parabola through the
    neighbours of the largest sample."""
    k = max(range(len(vals)), key=lambda i: vals[i])
    if k == 0 or k == len(vals) - 1:
        return vals[k], pos[k]
    a, b, c = pos[k - 1], pos[k], pos[k + 1]
    fa, fb, fc = vals[k - 1], vals[k], vals[k + 1]
    d1, d2 = (fb - fa) / (b - a), (fc - fb) / (c - b)
    curv = (d2 - d1) / (c - a)
    if curv == 0:
        return fb, b
    s = d1 + curv * (b - a)
    return fb - s * s / (4 * curv), b - s / (2 * curv)


def heat_figures(nu, u_mid, v_mid, pos):
    umax, yumax = peak(pos, u_mid)
    vmax, xvmax = peak(pos, v_mid)
    return {"Nu": nu, "umax": umax, "yumax": yumax, "vmax": vmax, "xvmax": xvmax}


def hc_heat_figures(d):
    nx, ny, v = read_krs(os.path.join(d, "heatcav0.krs"))
    u, w, t = v[1], v[2], v[3]
    n = nx - 2
    mid = n // 2 + 2

    def at(a, i, j):
        return a[(i - 1) + (j - 1) * nx]

    # The conducted flux of the hot wall: (T(wall) - T(first CV)) over half a CV.
    nu = sum((at(t, 1, j) - at(t, 2, j)) / (0.5 / n) / n for j in range(2, n + 2))
    pos = [(i - 1.5) / n for i in range(2, n + 2)]
    return heat_figures(nu, [at(u, mid, j) for j in range(2, n + 2)],
                        [at(w, i, mid) for i in range(2, n + 2)], pos)


def foam_heat_figures(d, n):
    last = foam_last_time(d)
    U, T = foam_read(os.path.join(last, "U")), foam_read(os.path.join(last, "T"))
    h = n // 2
    nu = sum((1.0 - T[j * n]) / (0.5 / n) / n for j in range(n))
    pos = [(j + 0.5) / n for j in range(n)]
    return heat_figures(nu, [0.5 * (U[j * n + h - 1][0] + U[j * n + h][0]) for j in range(n)],
                        [0.5 * (U[(h - 1) * n + i][1] + U[h * n + i][1]) for i in range(n)], pos)


def heat_errors(f):
    r = reference.DVD_RA1E5
    return {k: 100.0 * (f[k] - r[k]) / r[k] for k in ("Nu", "umax", "vmax")}


# ---- the bench ----------------------------------------------------------------------------------

def serial_case(build, work, case, reps):
    n = int(re.search(r"\d+$", case).group())
    hd, fd = os.path.join(work, case, "hydrocore"), os.path.join(work, case, "peer")
    heat = case.startswith("heatcav")
    if heat:
        hc_prepare(build, hd, "heatcav", hc_heatcav(build, n, 50000))
        foam_heatcav(fd, n, 50000)
        app = "buoyantBoussinesqSimpleFoam"
    else:
        hc_prepare(build, hd, "cavity", hc_cavity(n, 50000))
        foam_cavity(fd, n, 50000)
        app = "simpleFoam"
    foam_prepare(fd)
    name = "heatcav" if heat else "cavity"
    hc_t, fo_t = [], []
    for _ in range(reps):
        t, hc_it = hc_run(build, hd, name)
        hc_t.append(t)
        t, fo_it = foam_run(fd, app)
        fo_t.append(t)
    hw = statistics.median(t.wall for t in hc_t)
    fw = statistics.median(t.wall for t in fo_t)
    hm, fm = max(t.mb for t in hc_t), max(t.mb for t in fo_t)
    title = (f"heated cavity Ra 1e5, {n} x {n}" if heat else f"lid-driven cavity Re 100, {n} x {n}")
    print(f"\n{title}, serial, median of {reps} interleaved runs")
    print(f"  {'':12} {'iterations':>10} {'wall s':>9} {'cpu s':>9} {'peak MB':>9} {'s/iter':>9}")
    for label, it, w, ts, m in (("hydrocore", hc_it, hw, hc_t, hm), ("peer", fo_it, fw, fo_t, fm)):
        cpu = statistics.median(t.cpu for t in ts)
        print(f"  {label:12} {it:>10} {w:>9.2f} {cpu:>9.2f} {m:>9.1f} {w / abs(it):>9.5f}")
    print(f"  ratios hydrocore / peer: wall {hw / fw:.3f}, peak memory {hm / fm:.3f}, "
          f"iterations {hc_it / fo_it:.3f}, time per iteration {(hw / hc_it) / (fw / fo_it):.3f}")
    if heat:
        hf, ff = hc_heat_figures(hd), foam_heat_figures(fd, n)
        for label, f in (("hydrocore", hf), ("peer", ff)):
            e = heat_errors(f)
            print(f"  {label:12} Nu {f['Nu']:.4f} ({e['Nu']:+.2f} %), u_max {f['umax']:.3f} "
                  f"({e['umax']:+.2f} %) at y {f['yumax']:.4f}, v_max {f['vmax']:.3f} "
                  f"({e['vmax']:+.2f} %) at x {f['xvmax']:.4f}")
        r = reference.DVD_RA1E5
        print(f"  {'reference':12} Nu {r['Nu']}, u_max {r['umax']} at y {r['yumax']}, "
              f"v_max {r['vmax']} at x {r['xvmax']} (de Vahl Davis 1983)")
    else:
        for label, (du, dv) in (("hydrocore", hc_cavity_errors(hd)),
                                ("peer", foam_cavity_errors(fd, n))):
            print(f"  {label:12} against Ghia et al.: max |du| {du:.4f}, max |dv| {dv:.4f}")


def scaling(build, work, n, sweeps):
    print(f"\nlid-driven cavity Re 100, {n} x {n}, {sweeps} sweeps / iterations, 1, 2, 4 processes")
    print(f"  {'':12} {'procs':>5} {'wall s':>9} {'speed-up':>9} {'efficiency':>10} {'peak MB':>9}")
    rows = {}
    for code in ("hydrocore", "peer"):
        for p in (1, 2, 4):
            d = os.path.join(work, f"scale{n}", f"{code}{p}")
            if code == "hydrocore":
                hc_prepare(build, d, "cavity", hc_cavity(n, sweeps, converge=False, serial=False))
            else:
                foam_cavity(d, n, sweeps, p, converge=False)
                foam_prepare(d, p)
        for p in (1, 2, 4):
            d = os.path.join(work, f"scale{n}", f"{code}{p}")
            t = (hc_run(build, d, "cavity", p) if code == "hydrocore"
                 else foam_run(d, "simpleFoam", p))[0]
            rows[(code, p)] = t
            t1 = rows[(code, 1)].wall
            print(f"  {code:12} {p:>5} {t.wall:>9.2f} {t1 / t.wall:>9.2f} "
                  f"{t1 / (p * t.wall):>10.2f} {t.mb:>9.1f}")
    for p in (1, 2, 4):
        print(f"  ratio hydrocore / peer on {p}: wall {rows[('hydrocore', p)].wall / rows[('peer', p)].wall:.3f}")


def main():
    ap = argparse.ArgumentParser(description="hydrocore side by side with OpenFOAM")
    ap.add_argument("build")
    ap.add_argument("-reps", type=int, default=3)
    ap.add_argument("-cases", default="cavity128,cavity256,heatcav128")
    ap.add_argument("-scaling", default="256,512")
    ap.add_argument("-sweeps", type=int, default=100)
    ap.add_argument("-keep", default="")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    os.environ.update(OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1")
    # The Debian package's programs find their etc/ folder through WM_PROJECT_DIR.
    os.environ.setdefault("WM_PROJECT_DIR", "/usr/share/openfoam")
    work = os.path.abspath(a.keep) if a.keep else tempfile.mkdtemp(prefix="peer_bench_")
    os.makedirs(work, exist_ok=True)
    print(f"hydrocore tuning: {HC_TUNING}, PF serially {HC_PF[True]}, in parallel {HC_PF[False]}")
    print("peer: SIMPLE consistent, GAMG pressure, relaxation 0.9 / 1.0, linearUpwind "
          "(heated cavity: SIMPLE 0.7 / 0.3)")
    try:
        for case in [c for c in a.cases.split(",") if c]:
            serial_case(build, work, case, max(1, a.reps))
        for n in [int(x) for x in a.scaling.split(",") if x]:
            scaling(build, work, n, max(1, round(a.sweeps * (512 / n) ** 2)))
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
