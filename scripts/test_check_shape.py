#!/usr/bin/env python3
"""Runs check_shape.py on small trees made in a temporary folder: a tree whose casebuild code
reads a cursor and compares a mode field with a literal fails, naming each file and line; the
same code in comments, in string literals, in tests and as negative markers counts nothing;
the declarations of compile/*.h that take the whole context are counted as routines, not as
members or calls."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "check_shape.py")


def run(files):
    """check_shape.py on a tree of the files (path -> text): its status and output lines."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        r = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return r.returncode, r.stdout.splitlines(), r.stderr


def count(lines, name):
    """The count printed for the name."""
    for line in lines:
        if line.startswith(name + ": "):
            return int(line[len(name) + 2:].split(" ")[0])
    raise AssertionError(f"no count {name} in {lines}")


# Code that keeps every shape: the names only in comments, strings, tests and markers.
CLEAN = {
    "compile/clean.cpp": (
        "// the walk used to keep CurCell and ScanDir; m.typemesh == 3 was the unstructured grid\n"
        "/* t.CurCell */\n"
        "const char* kText = \"t.CurCell and m.typemesh == 3\";\n"
        "void f(Mesh& m) {\n"
        "  if (m.typemesh == -2) fail();  // a key not given\n"
        "  if (m.mesh() == cf::MeshKind::UnCartesian) go();\n"
        "}\n"),
    "compile/tests/walk_test.cpp": "void g(T& t) { visit(t.CurCell); if (m.typemesh == 3) h(); }\n",
    "compile/stage.h": (
        "struct CoContext;\n"
        "// void commented(CoContext& c);\n"
        "void coBuildGeometry(CoContext& c);  // patches, objects, grids\n"
        "[[noreturn]] void coMain(CoContext& c);\n"
        "void cousCyclicStage(CousCyclicStageWork& w,\n"
        "                     int code);\n"
        "int coSplit(CoDiag& d,\n"
        "            CoContext& c, int n);\n"
        "struct Calls {\n"
        "  std::function<void(CoContext&)> step;\n"
        "};\n"
        "inline void run(CoContext& c) { coBuildGeometry(c); }\n"),
}


class CheckShape(unittest.TestCase):
    def test_clean_tree_passes_and_prints_every_count(self):
        rc, out, err = run(CLEAN)
        self.assertEqual(rc, 0, "\n".join(out) + err)
        self.assertEqual(count(out, "cursor reads in casebuild"), 0)
        self.assertEqual(count(out, "mode literals in casebuild"), 0)
        # coBuildGeometry, coMain, coSplit over two lines and the inline run; not the comment,
        # the member nor the call
        self.assertEqual(count(out, "compile/*.h declarations taking CoContext"), 4)
        self.assertEqual(count(out, "std::function in compile headers"), 1)
        self.assertTrue(all(" (ceiling " in line for line in out), out)
        self.assertIn("cursor reads in the solver: 0 (ceiling ", out[0])

    def test_a_cursor_read_and_a_mode_literal_fail_with_their_places(self):
        bad = dict(CLEAN)
        bad["compile/walk.cpp"] = (
            "void visit(CousOctree& t) {\n"
            "  const ARCell& c = t.at(t.CurCell);\n"
            "  if (g.GridDim == 2) return;\n"
            "  if (3 == m.typemesh) return;\n"
            "}\n")
        rc, out, err = run(bad)
        self.assertEqual(rc, 1)
        self.assertEqual(count(out, "cursor reads in casebuild"), 1)
        self.assertEqual(count(out, "mode literals in casebuild"), 2)
        self.assertIn("compile/walk.cpp:2: cursor reads in casebuild: "
                      "const ARCell& c = t.at(t.CurCell);", out)
        self.assertIn("compile/walk.cpp:3: mode literals in casebuild: "
                      "if (g.GridDim == 2) return;", out)
        self.assertIn("compile/walk.cpp:4: mode literals in casebuild: "
                      "if (3 == m.typemesh) return;", out)
        self.assertEqual(err, "shape: cursor reads in casebuild 1 above 0, "
                              "mode literals in casebuild 2 above 0\n")


if __name__ == "__main__":
    unittest.main()
