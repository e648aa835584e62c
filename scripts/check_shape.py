#!/usr/bin/env python3
"""Counts the shapes of production code that the suite is leaving behind, each against a
ceiling kept in this file.

    check_shape.py [--places] [ROOT]

Reads the production sources under ROOT (default: the repository): the folders of the solver,
of casebuild and casefile/, without their tests (tests/, mpitests/, runtests/) and core's test
code (core/minigrid/, core/testing/). Comments and the texts of string and character literals
are blanked before anything is matched, so a comment that names a shape does not count.

The counts:
  cursor reads         a current cell, face, position, patch or axis read from a state that a
                       walk sets, instead of being passed as an argument (c.usrc.cell,
                       c.usrc.face, c.usrc.pos, c.ubc.patch, CurCell, cur.ix, ScanDir ...)
  std::function        in the headers of core/ and of compile/ (calls through a slot instead of
                       direct calls)
  mode literals        a mode field compared with an integer literal (PhaseMode, the
                       coefficient set, the patch Type, TypeMesh, TurbModel; in casebuild the
                       grid kinds and the cut settings) instead of a named code
  context routines     routines declared in the headers of core/equation and of core/vof that
                       take the whole solver context (HcContext&), each folder counted apart
  context declarations routines declared in compile/*.h that take the whole CoContext

Prints every count with its ceiling ("name: count (ceiling n)"). A count above its ceiling
fails: the places that make it up are printed as "file:line: name: text", so the one that
raised it can be found, and the status is 1. With --places the places of every count are
printed. A ceiling is lowered when the code gets better,
and raised only with the reason written beside it.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
TEST_FOLDERS = {"tests", "mpitests", "runtests"}
CORE_TEST_CODE = ("core/minigrid/", "core/testing/")

SOLVER = ("core", "les", "control", "parall", "fmpich", "sparskit2")
CASEBUILD = ("compile",)
CASEFILE = ("casefile",)

CURSOR = re.compile(r"\busrc\.(?:cell|face|pos)\b|\bubc\.patch\b|\bCurCell\b|\bcur\.i[xyz]\w*"
                    r"|\bScanDir\b|\bTransDir[12]\b|\bcousSetScanDir\b")
FUNCTION = re.compile(r"\bstd::function\b")

_CMP = r"(?:==|!=|<=|>=|<|>)"
# A literal of zero or more: the codes of the modes count from 0, and a negative literal marks a
# value that was not given, no mode.
_INT = r"\d+(?![\w.])"


def mode_literals(fields, receiver=r"(?:[\w\]\)]+(?:\.|->))?"):
    """A comparison of one of the fields (as a field or a variable) with an integer literal,
    on either side."""
    names = "|".join(fields)
    return re.compile(rf"(?<![\w.]){receiver}(?:{names})\s*{_CMP}\s*{_INT}"
                      rf"|(?<![\w.\-]){_INT}\s*{_CMP}\s*{receiver}(?:{names})\b")


# The solver's mode fields and the literal coefficient sets handed to the phase aliases.
SOLVER_MODES = re.compile(
    mode_literals(["PhaseMode", "TurbModel", "TypeMesh", "selector"]).pattern
    + r"|\.Type\s*" + _CMP + r"\s*" + _INT
    + r"|\b(?:stk|usk)SetPhaseArrays\s*\([^;]*?,\s*\d+\s*\)")
# casebuild's: the grid kind of [Main], the kind of the base grid, the cut settings and the
# kinds of the two parts of a cut cell.
CASEBUILD_MODES = mode_literals(["typemesh", "TypeMesh", "GridDim", "iPrepareCutModel",
                                 "TypeSunny", "TypeDark"])
# The grid kind of the files both programs read.
CASEFILE_MODES = mode_literals(["TypeMesh"])

HC_CONTEXT = re.compile(r"\bHcContext\s*&")
CO_CONTEXT = re.compile(r"\bCoContext\s*&")
NOT_ROUTINES = {"if", "for", "while", "switch", "return", "sizeof", "catch", "decltype",
                "alignof", "static_assert", "noexcept", "operator"}
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
TYPE_TEXT = re.compile(r"[\w:<>,*&\s\[\]]*[\w>*&\]]\s*$")
AFTER_PARAMETERS = re.compile(r"\s*(?:(?:const|noexcept|override|final)\b\s*)*"
                              r"(?:->\s*[\w:<>]+\s*)?(?:;|\{|=)")


def declarations(text):
    """The routines the text declares or defines: (position of the name, parameter text)."""
    for m in CALL.finditer(text):
        if m.group(1) in NOT_ROUTINES:
            continue
        start = max(text.rfind(c, 0, m.start()) for c in ";{}") + 1
        head = text[start:m.start()]
        if ":" in head.replace("::", ""):  # after an access specifier or a label
            head = head[head.replace("::", "  ").rfind(":") + 1:]
        if not head.strip() or not TYPE_TEXT.fullmatch(head):
            continue  # a call, a constructor or an expression
        depth, i = 1, m.end()
        while i < len(text) and depth > 0:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        if depth == 0 and AFTER_PARAMETERS.match(text, i):
            yield m.start(1), text[m.end():i - 1]


class Count:
    def __init__(self, name, ceiling, folders, pattern, headers_only=False, subfolder=None,
                 declarations=False):
        self.name = name
        self.ceiling = ceiling
        self.folders = folders
        self.pattern = pattern
        self.headers_only = headers_only
        self.subfolder = subfolder  # only the files right in this folder
        self.declarations = declarations

    def reads(self, rel):
        top = rel.split("/", 1)[0]
        if top not in self.folders:
            return False
        if self.headers_only and not rel.endswith((".h", ".hpp")):
            return False
        if self.subfolder is not None and os.path.dirname(rel) != self.subfolder:
            return False
        return True


# name, ceiling, what is read. The solver's ceilings are its counts when the ratchet was set
# (the later steps of its rework lower them); casebuild's are where its rework left them.
COUNTS = [
    # 48 when the ratchet was set; 0 since the unstructured walks hand the position and the
    # patch to their appliers
    Count("cursor reads in the solver", 0, SOLVER, CURSOR),
    Count("cursor reads in casebuild", 0, CASEBUILD, CURSOR),
    # 4 when the ratchet was set; 0 since the HG update leaves the conductivity to its caller,
    # the VTK field walk and velocity are templates and the TS table is two steps
    Count("std::function in core headers", 0, ("core",), FUNCTION, headers_only=True),
    # the cut grid's calls of the refinement and the cell builders (6), the error sink of the
    # configuration, the patch reader's hook, the counter allocator of the cut-grid tests, the
    # statement handlers, the guarded main and the raw sections of the user code
    Count("std::function in compile headers", 12, CASEBUILD, FUNCTION, headers_only=True),
    # 54 when the ratchet was set; 47 with the grid kinds and the turbulence transport named;
    # 3 with the phase mode, the coefficient sets and the patch kinds named; 0 with the patch
    # kinds of the structured conditions' header named
    Count("mode literals in the solver", 0, SOLVER, SOLVER_MODES),
    Count("mode literals in casebuild", 0, CASEBUILD, CASEBUILD_MODES),
    # 5 when the ratchet was set; 0 with the structured grid kinds named
    Count("mode literals in casefile", 0, CASEFILE, CASEFILE_MODES),
    # 502 when the ratchet was set; +2 with the model interface: the entries that unpack the
    # context once into the term models' inputs at the body-force step (uskAddTermModelForces)
    # and into the free surface's own arrays (acAllocVOFArrays); 503 with the unstructured
    # walks' kits (uskBCKit unpacks the context; the sources' kit and the phase factor take
    # the state they read); 502 with the unstructured equation families (the pressure family
    # declared, the pass and the second right-hand side local to their files); 521 with the
    # free surface of the octree grid: its spec-named entries that unpack the context into the
    # kernels' kits (uskSolveVOF and the 9 steps and services beside it) and the seam of the
    # step's later parts (UskVOFSteps, 9), which their issues fill; 502 with the free surface
    # moved into core/vof, which keeps its own count below; 495 with seven routines used only
    # in their own file declared there (the structured temperature and outer-value kits, the
    # structure exchange, the user-variable ends ...); 496 with the porous models' sources of
    # the other variables in the porous sources' file (uskAddPorousModelSources, called from
    # the sources step, where a stub had stood); 494 with the VOF condition and source of the
    # octree grid on their kits (uskBCVOF, uskSrcVOF); 490 with the temperature conditions and
    # sources, of one fluid and with species, on theirs; 487 with the conditions and sources of
    # PF on theirs (their kit unpacks the context, uskApplyPFPatch walks a patch); 476 with the
    # face-value and boundary-point kernels of the octree conditions on their kit or views
    # (uskBCZeroGrad, uskSetBoundFaceValue, uskBoundValueByCoefs, uskAddBoundCellSource ...),
    # the cell source's context form gone (its callers make the kit once per walk), and the
    # cell routines of the force, conductivity and mean taking only the arrays they read
    Count("core/equation routines taking HcContext", 476, ("core",), HC_CONTEXT,
          headers_only=True, subfolder="core/equation", declarations=True),
    # the free surface's: 19 when it moved out of core/equation (the 9 of the seam, the step,
    # its services and the model's entries); 16 with the node values, the face fractions and
    # the marks on the step's kit (uskVOFKit unpacks the context); 21 with the correction loops:
    # the kit of the unstructured pass (uskTsuiKit), the structured loop and the seam of its
    # three parts still to come (StkTsuiSteps), whose issues fill them
    Count("core/vof routines taking HcContext", 21, ("core",), HC_CONTEXT,
          headers_only=True, subfolder="core/vof", declarations=True),
    # the stages of the main sequence (coStages.h: 10), coMain and cousBuildUnstructuredGrid
    Count("compile/*.h declarations taking CoContext", 12, CASEBUILD, CO_CONTEXT,
          headers_only=True, subfolder="compile", declarations=True),
]


def production(rel):
    parts = rel.split("/")
    return not TEST_FOLDERS & set(parts[1:-1]) and not rel.startswith(CORE_TEST_CODE)


def source_files(root):
    tops = {f for c in COUNTS for f in c.folders}
    for top in sorted(tops):
        path = os.path.join(root, top)
        if not os.path.isdir(path):
            continue
        for dirpath, dirnames, filenames in os.walk(path):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                    if production(rel):
                        yield rel


def blank(text):
    """The text with its comments and the insides of its string and character literals turned
    into blanks, line breaks kept, so that positions keep their lines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "".join(ch for ch in text[i:j] if ch == "\n"))
            i = j
            continue
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(j - i - 2, 0) + c)
            i = j
            continue
        else:
            out.append(c)
            i += 1
            continue
        out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
        i = j
    return "".join(out)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def places(count, rel, text, raw_lines):
    """The places of the count in the file: (line, text of the line)."""
    found = []
    if count.declarations:
        for pos, parameters in declarations(text):
            if count.pattern.search(parameters):
                line = line_of(text, pos)
                found.append((line, raw_lines[line - 1].strip()))
    else:
        for m in count.pattern.finditer(text):
            line = line_of(text, m.start())
            found.append((line, raw_lines[line - 1].strip()))
    return found


def check(root):
    """Every count's places, by the count's name: a list of (file, line, text)."""
    found = {c.name: [] for c in COUNTS}
    for rel in source_files(root):
        readers = [c for c in COUNTS if c.reads(rel)]
        if not readers:
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            raw = f.read()
        text = blank(raw)
        raw_lines = raw.split("\n")
        for c in readers:
            found[c.name] += [(rel, line, t) for line, t in places(c, rel, text, raw_lines)]
    return found


def main(argv):
    args = argv[1:]
    every = "--places" in args
    args = [a for a in args if a != "--places"]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..")
    found = check(os.path.abspath(root))
    failed = []
    for c in COUNTS:
        n = len(found[c.name])
        print(f"{c.name}: {n} (ceiling {c.ceiling})")
        if n > c.ceiling:
            failed.append(c)
    for c in COUNTS:
        if every or c in failed:
            # a line with two matches is one place
            for rel, line, text in dict.fromkeys(found[c.name]):
                print(f"{rel}:{line}: {c.name}: {text}")
    if failed:
        print("shape: " + ", ".join(f"{c.name} {len(found[c.name])} above {c.ceiling}"
                                    for c in failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
