#!/usr/bin/env python3
"""Runs check_layering.py on the two fixture trees of testdata/layering/: the clean tree keeps
every rule (own-folder, beside-the-file and "../" includes, headers that are not ours, the solver
folders on their layers with their tests on top, core's wings with the context and the state
headers every wing may include, a model folder on core and the program folder on both, the GUI
base folders (the shared units on the scene library), a subfolder of utility/, bench/ and fuzz/
on top);
the bad tree breaks one rule of each kind, and each must be reported with its file and line."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "check_layering.py")
FIXTURES = os.path.join(HERE, "..", "testdata", "layering")

BASE = "os, ftools, casefile"
GUI = BASE + ", gui/scene, gui/common"
SOLVER = BASE + ", fmpich, parall, sparskit2, les, control"

BAD_TREE_REPORT = [
    # an include of a folder the table does not know
    'casefile/c.cpp:2: includes "newlib/n.h" of folder newlib, which is not in the layering table',
    # compile and the solver never include each other, also through a relative path
    f'compile/d.cpp:3: compile may not include core/case ("core/case/e.h"); '
    f'compile may include {BASE}',
    # the run control and the linear solvers never include core, nor core its tests
    f'control/t.cpp:3: control may not include core/case ("core/case/e.h"); '
    f'control may include {BASE}',
    # a lower wing of core including a higher one, and a state header including a routine's
    # header of a higher wing
    f'core/base/w.cpp:3: core/base may not include core/run ("core/run/r.h"); '
    f'core/base may include {SOLVER}',
    f'core/base/wState.h:2: core/base may not include core/case ("core/case/e.h"); '
    f'core/base may include {SOLVER}',
    f'core/case/e.cpp:3: core/case may not include compile ("../../compile/d.h"); '
    f'core/case may include {SOLVER}, core/base',
    f'core/case/e.cpp:4: core/case may not include solver tests ("core/tests/e_test.h"); '
    f'core/case may include {SOLVER}, core/base',
    # core never includes a model folder: the program folder above both registers the models
    f'core/run/m.cpp:2: core/run may not include turbulence ("turbulence/t.h"); '
    f'core/run may include {SOLVER}, core/base, core/case, core/grid, core/equation, '
    'core/vof, core/output',
    # a lower layer including a higher one
    'ftools/b.cpp:3: ftools may not include compile ("compile/d.h"); ftools may include os',
    # the scene library including the shared GUI units above it
    f'gui/scene/g.cpp:1: gui/scene may not include gui/common ("gui/common/h.h"); '
    f'gui/scene may include {BASE}',
    # a GUI including compile, and a GUI including another GUI's folder
    f'gui/shell/s.cpp:1: gui/shell may not include compile ("compile/d.h"); '
    f'gui/shell may include {GUI}',
    f'gui/shell/s.cpp:2: gui/shell may not include gui/postview ("gui/postview/p.h"); '
    f'gui/shell may include {GUI}',
    f'les/l.h:2: les may not include core/case ("core/case/e.h"); les may include {BASE}, '
    'parall, fmpich, sparskit2',
    # a source file in a folder the table does not know
    'newlib/n.h:1: folder newlib is not in the layering table',
    # the lowest layer, through an include in angle brackets
    'os/a.cpp:3: os may not include ftools ("ftools/b.h"); os may include no other folder',
    # the two post-processors stay apart
    f'vididev/v.cpp:1: vididev may not include post ("post/w.h"); vididev may include {BASE}',
]


def run(tree):
    return subprocess.run([sys.executable, SCRIPT, os.path.join(FIXTURES, tree)],
                          capture_output=True, text=True)


class CheckLayering(unittest.TestCase):
    def test_clean_tree_passes(self):
        r = run("clean")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertEqual(r.stdout, "layering: 27 files checked\n")

    def test_bad_tree_fails_naming_each_broken_rule(self):
        r = run("bad")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout.splitlines(), BAD_TREE_REPORT)
        self.assertEqual(r.stderr, f"layering: {len(BAD_TREE_REPORT)} broken rule(s)\n")


if __name__ == "__main__":
    unittest.main()
