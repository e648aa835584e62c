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


if __name__ == "__main__":
    unittest.main()
