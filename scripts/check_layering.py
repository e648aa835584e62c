#!/usr/bin/env python3
"""Checks that every folder of the tree includes only the folders it may.

    check_layering.py [ROOT]

Reads every C/C++ source and header under ROOT (default: the repository) and each of its
#include lines. An include that names a file of ours (by its path from ROOT, or beside the
including file) belongs to the folder that holds that file; a folder may include itself and
the folders its line of RULES lists. Every broken rule is printed as "file:line: message";
the exit status is 1 when any rule is broken, else 0.
"""
import os
import re
import sys

OS_FTOOLS_CASEFILE = ["os", "ftools", "casefile"]
# The solver's folders, lowest first: the MPI binding, the split and grid data with their
# exchanges, the sparse kernels, the linear solvers, the run control; core (the solver's case
# model, grids, equations, run and output) on them; the models to come on core.
SOLVER_BASE = {
    "fmpich": [],
    "parall": ["fmpich"],
    "sparskit2": [],
    "les": ["parall", "fmpich", "sparskit2"],
    "control": [],
}
SOLVER_LOW = list(SOLVER_BASE)
# core in wings, lowest first: each wing may include the wings below it.
CORE_WINGS = ["core/base", "core/case", "core/grid", "core/equation", "core/vof", "core/output",
              "core/run"]
# The context (core/base/acContext.h) gathers every wing's state: any wing may include it and
# the state headers (*State.h) of every wing. The context and the state headers include only
# each other, lower folders and the headers of the types below, which declare no routine.
STATE_TYPES = {"core/case/acKidLine.h", "core/case/acSourceData.h", "core/grid/uskService.h",
               "core/grid/uskLists.h"}
SOLVER_MODELS = ["turbulence", "omodels", "tbsm", "usersub"]
SOLVER_TESTS = "solver tests"
TEST_FOLDERS = {"tests", "mpitests", "runtests"}
# core's test code outside tests/: the test grids and the helpers the tests share.
CORE_TEST_FOLDERS = {"minigrid", "testing"}
GUI_BASE = ["gui/scene", "gui/common"]

# folder -> the other folders it may include. Lower layers first; a folder of the tree that is
# not listed here fails the check, so a new folder is added here with its one line.
RULES = {
    "os": [],
    "ftools": ["os"],
    "casefile": ["os", "ftools"],
    "compile": OS_FTOOLS_CASEFILE,
    **{s: OS_FTOOLS_CASEFILE + lower for s, lower in SOLVER_BASE.items()},
    **{w: OS_FTOOLS_CASEFILE + SOLVER_LOW + CORE_WINGS[:i] for i, w in enumerate(CORE_WINGS)},
    **{s: OS_FTOOLS_CASEFILE + SOLVER_LOW + CORE_WINGS + SOLVER_MODELS for s in SOLVER_MODELS},
    # The tests of les and control drive them through core's services (a solver context, its
    # printer and catalogue, the test grids): they sit above core, as a program does.
    # The solver's tests (tests/, mpitests/, runtests/ of a solver folder) sit on top of the
    # solver: a test drives its folder through the services of the others and shares helpers.
    SOLVER_TESTS: OS_FTOOLS_CASEFILE + SOLVER_LOW + CORE_WINGS + SOLVER_MODELS,
    # The solver's program sits on core and the model folders, whose models it registers.
    "hydrocore": OS_FTOOLS_CASEFILE + SOLVER_LOW + CORE_WINGS + SOLVER_MODELS,
    "vididev": OS_FTOOLS_CASEFILE,
    "post": OS_FTOOLS_CASEFILE,
    # The 3D scene library stands on the core library alone; the shared GUI units also on it.
    "gui/scene": OS_FTOOLS_CASEFILE,
    # The scene's tests drive it with the GUI test harness of gui/common/testing.
    "gui/scene/tests": OS_FTOOLS_CASEFILE + ["gui/scene", "gui/common"],
    "gui/common": OS_FTOOLS_CASEFILE + ["gui/scene"],
    **{g: OS_FTOOLS_CASEFILE + GUI_BASE for g in
       ["gui/shell", "gui/monitor", "gui/postview", "gui/viewers", "gui/editors"]},
    # casewright's case model is headless: the core library and the shared units' text routines.
    "gui/preproc/model": OS_FTOOLS_CASEFILE + ["gui/common", "gui/scene"],
    "gui/preproc": OS_FTOOLS_CASEFILE + GUI_BASE + ["gui/preproc/model"],
    "utility": OS_FTOOLS_CASEFILE,
}
# Benchmarks and fuzz targets sit on top: they may include every folder above.
LIBRARIES = list(RULES)
RULES["bench"] = LIBRARIES
RULES["fuzz"] = LIBRARIES

# Top folders that hold no sources of ours (fixtures, data files, scripts); build trees (build*/,
# or any folder with a CMakeCache.txt) are passed over too.
NOT_SOURCES = {"testdata", "dist", "examples", "scripts", "cmake", "docs"}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def folder_of(rel):
    """The folder of RULES that holds the path rel (relative to the root, '/'-separated),
    or None. Subfolders (tests/, utility/lua/) belong to their folder; the test folders of the
    solver's folders are SOLVER_TESTS."""
    parts = rel.split("/")
    if parts[0] in SOLVER_LOW + ["core"] + SOLVER_MODELS and TEST_FOLDERS & set(parts[1:-1]):
        return SOLVER_TESTS
    if parts[0] == "core" and len(parts) > 2 and parts[1] in CORE_TEST_FOLDERS:
        return SOLVER_TESTS
    best = None
    for f in RULES:
        if (rel == f or rel.startswith(f + "/")) and (best is None or len(f) > len(best)):
            best = f
    return best


def unknown_folder(root, rel):
    """The folder of the tree that holds rel when RULES does not list it: the top folder, or
    gui/<name> under gui/."""
    parts = rel.split("/")
    if len(parts) < 2 or parts[0] == ".." or not os.path.isdir(os.path.join(root, parts[0])):
        return None
    if parts[0] == "gui" and len(parts) > 2:
        return "gui/" + parts[1]
    return parts[0]


def source_files(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if not os.path.isdir(path) or top.startswith((".", "build")) or top in NOT_SOURCES:
            continue
        if os.path.exists(os.path.join(path, "CMakeCache.txt")):  # a build tree
            continue
        for dirpath, dirnames, filenames in os.walk(path):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def include_target(root, rel, name, quoted):
    """The path from the root of the file an include names, or None for a header that is not
    ours. A quoted name is looked for beside the including file first, as the compiler does;
    a name in angle brackets is ours only when the tree holds that file."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, beside)):
            return beside
    name = os.path.normpath(name).replace(os.sep, "/")
    if quoted and (folder_of(name) or unknown_folder(root, name)):
        return name
    if not quoted and os.path.isfile(os.path.join(root, name)):
        return name
    return None


def is_state(rel):
    """Whether rel is the context header or a state header of a core wing."""
    name = rel.rsplit("/", 1)[-1]
    return rel.startswith("core/") and (name == "acContext.h" or name.endswith("State.h"))


def state_include(rel, target):
    """Whether a core wing's file rel may include target as the context's state: any wing may
    include a state header, and a state header the headers of the types it holds."""
    if folder_of(rel) not in CORE_WINGS or folder_of(target) not in CORE_WINGS:
        return False
    return is_state(target) or (is_state(rel) and target in STATE_TYPES)


def check(root):
    """Returns the list of broken rules as "file:line: message" and the number of files read."""
    errors = []
    files = 0
    for rel in source_files(root):
        files += 1
        own = folder_of(rel)
        if own is None:
            errors.append(f"{rel}:1: folder {unknown_folder(root, rel) or rel} "
                          "is not in the layering table")
            continue
        allowed = ", ".join(f for f in RULES[own] if f != own) or "no other folder"
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for lineno, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1) or m.group(2)
                target = include_target(root, rel, name, m.group(1) is not None)
                if target is None:
                    continue
                dep = folder_of(target)
                if dep is None:
                    errors.append(f"{rel}:{lineno}: includes \"{name}\" of folder "
                                  f"{unknown_folder(root, target)}, which is not in the "
                                  "layering table")
                elif dep != own and dep not in RULES[own] and not state_include(rel, target):
                    errors.append(f"{rel}:{lineno}: {own} may not include {dep} "
                                  f"(\"{name}\"); {own} may include {allowed}")
    return errors, files


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    errors, files = check(root)
    for e in errors:
        print(e)
    if errors:
        print(f"layering: {len(errors)} broken rule(s)", file=sys.stderr)
        return 1
    print(f"layering: {files} files checked")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
