#!/usr/bin/env python3
"""The verdicts of fuzz/mutate_hydrocore.py on ends it must tell apart, and its wait for a run
that does not end: a harness that let a crash or a hang pass would make its short run vacuous."""
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mutate_hydrocore as m  # noqa: E402

REPORT = b"banner\nC1 ,Line(KID)=   12\nC24 Integer:\n-1E9\n"


class Verdict(unittest.TestCase):
    def test_ends(self):
        cases = [
            (0, b"Solver :-) C69      3\n", b"", None),
            (9, REPORT, b"", None),
            (8, b"C1\n  MaxError =     2 ErrorProcID =     1\n  C21\n", b"", None),
            (9, b"C1\n Correction NAN detected!\n PHI=PF\n", b"", None),
            (9, b"Solver :-) C69      3\n", b"", "nomessage"),
            (9, b"C1\n", b"", "nomessage"),
            (8, b"hydrocore: internal error: vector\n", b"", "internal"),
            (-11, b"", b"", "sig11"),
            (1, REPORT, b"", "rc1"),
            (99, REPORT, b"==1==ERROR: AddressSanitizer: heap-buffer-overflow", "sanitizer"),
            (0, b"", b"acKid.cpp:10:5: runtime error: signed integer overflow", "sanitizer"),
            (None, b"", b"", "hang"),
            # the memory budget under the sanitizers is where a Release run gets its failed
            # allocation
            (99, b"", b"==1==AddressSanitizer: hard rss limit exhausted (2048Mb vs 2102Mb)", None),
            (99, b"", b"==1==ERROR: AddressSanitizer: allocator is out of memory trying", None),
        ]
        for status, out, err, why in cases:
            self.assertEqual(m.verdict(status, out, err), why, (status, out, err))


class Wait(unittest.TestCase):
    def run_sh(self, script):
        return m.run(["/bin/sh", "-c", script], "/", dict(os.environ), 0.3, 1.0, 0, False)

    def test_a_run_that_ends_on_the_stop_request_was_long(self):
        status, long_run, out, _ = self.run_sh("trap 'echo stopped; exit 0' TERM; "
                                               "while :; do sleep 0.05; done")
        self.assertEqual((status, long_run, out), (0, True, b"stopped\n"))

    def test_a_run_that_ignores_it_hangs(self):
        status, long_run, _, _ = self.run_sh("trap '' TERM; while :; do sleep 0.05; done")
        self.assertEqual((status, long_run), (None, True))
        self.assertEqual(m.verdict(status, b"", b""), "hang")


class Mutants(unittest.TestCase):
    def test_each_form_changes_and_a_seed_repeats(self):
        text = b"[MAIN]\nNX,0,6\nNY,0,6\nISSTEADY,0,T\n"
        binary = bytes(range(64)) * 4
        for data, kid in ((text, True), (binary, False)):
            made = [m.mutate_text(data, random.Random(s), kid) if kid else
                    m.mutate_bytes(data, random.Random(s)) for s in range(50)]
            self.assertGreater(sum(x != data for x in made), 40)
            again = m.mutate_text(data, random.Random(7), kid) if kid else \
                m.mutate_bytes(data, random.Random(7))
            self.assertEqual(again, made[7])


class CasebuildVerdict(unittest.TestCase):
    """casebuild's verdicts: an error must be marked, a compile that ends well must leave a grid
    file that reads back with cells, finite nodes and objects."""

    def test_ends(self):
        import tempfile
        import mutate_casebuild as cb
        with tempfile.TemporaryDirectory() as work:
            self.assertEqual(cb.verdict(8, b"case.k :\nError: case.k(3) : C44\n", work), None)
            self.assertEqual(cb.verdict(8, b"case.k :\ncase.k(3) : C44\n", work), "noerror")
            self.assertEqual(cb.verdict(-11, b"", work), "rc-11")
            self.assertEqual(cb.verdict(8, b"casebuild: internal error: x\n", work), "internal")
            self.assertEqual(cb.verdict(2, b"case.k :\n", work), None)  # no grid file
            with open(os.path.join(work, "t.kgr"), "wb") as f:
                f.write(b"$B$KGR$3.01$" + b"\0" * 7)
            self.assertTrue(cb.verdict(2, b"", work).startswith("grid: kgr does not read back"))


class GridMutants(unittest.TestCase):
    """The unstructured grid's mutants: the writer gives back the file it read, and a mutant
    changes one value."""

    def grid(self):
        return {"version": 211, "title": "t", "flow": ["Water"], "struct": [], "model": [],
                "domain": [0, 1, 0, 1, 0, 1], "TypeMesh": 3, "NFX": 1, "NFY": 1, "NFZ": 1,
                "MAXLEVEL": 0, "NoCELLS": 1, "NoFaceALL": 1, "NoFaceXYZ": 0, "NoFaceBS": 1,
                "NoFaceFS": 0, "NoNodes": 4, "xlo": [0.0], "xhi": [1.0], "ylo": [0.0],
                "yhi": [1.0], "zlo": [0.0], "zhi": [1.0],
                "nodes": [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]],
                "cells": [dict(ix=1, iy=1, iz=1, ObjID=0, flags=0, level=0, MatF=1, MatS=0,
                               Model=0, shape=10, cutcode=[0, 0], nodes=[1, 2, 3, 4])],
                "faces": [dict(flags=1, ObjID=1, cells=[0, 1], nodes=[1, 2, 3, 0, 0, 0])],
                "objects": [dict(name="Box", Kind=2, ixF=1, ixL=1, iyF=1, iyL=1, izF=1, izL=1,
                                 TypeCode=0, MatF=0, MatS=0, Model=0, USType=0, ObjID=1,
                                 NoCells=0, NoFaces=1, IsWall=True, IsMapCV=False,
                                 IsVolume=False, VolTrue=0.0, VolGrid=0.0, AreaTrue=0.5,
                                 AreaGrid=0.5)]}

    def test_round_trip_and_one_change(self):
        import copy
        import tempfile
        g = self.grid()
        data = m.write_kgr(g)
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "t.kgr")
            with open(path, "wb") as f:
                f.write(data)
            back = m.kgr_reader.read(path)
        self.assertEqual(m.write_kgr(back), data)
        changed = sum(m.write_kgr(m.mutate_kgr(copy.deepcopy(g), random.Random(s))) != data
                      for s in range(40))
        self.assertGreater(changed, 30)


if __name__ == "__main__":
    unittest.main()
