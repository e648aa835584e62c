// End-to-end runs of casebuild over [Patches]: the geometry file, the surface files found along
// the search path, and the findings whose checks do not read the grid sizes (the test
// catalogue's message N reads "C<N>"); the checks that read them are tested in-process over
// grids of chosen sizes (coPatches_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ftools/tests/casebuild_run.h"

using cbtest::Finding;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// The default K-file with these [Patches] lines: the first is line 15.
std::string patches(const std::string& lines, const std::string& mesh = "1") {
  return cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = " + mesh + "\n", .patches = lines});
}

// Grid sections of four cells along each axis of the unit cube, to follow the patch lines of
// a surface patch, which needs more than one cell along every axis.
const std::string kGrid =
    "[XR Grid]\nZone(1) = 1, 4, 1, 1\n[YFI Grid]\nZone(1) = 1, 4, 1, 1\n"
    "[ZZ Grid]\nZone(1) = 1, 4, 1, 1\n";

// A closed text STL of one tetrahedron, and the same without its "endsolid" line.
const std::string kTetra =
    "solid tetra\n"
    "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendloop\nendfacet\n"
    "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 0 1\nendloop\nendfacet\n"
    "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 1\nvertex 0 1 0\nendloop\nendfacet\n"
    "facet normal 1 1 1\nouter loop\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\nendfacet\n"
    "endsolid\n";
const std::string kNoEnd = kTetra.substr(0, kTetra.size() - 9);

// The tetrahedron with its second facet's first vertex replaced.
std::string tetraWith(const std::string& vertex) {
  std::string t = kTetra;
  const std::size_t second = t.find("facet normal 0 -1 0");
  const std::size_t at = t.find("vertex 0 0 0", second);
  return t.replace(at, 12, "vertex " + vertex);
}

class CasebuildPatchFindings : public ::testing::TestWithParam<Finding> {};

TEST_P(CasebuildPatchFindings, DiagnosticLines) {
  const Finding& f = GetParam();
  Sandbox sb(f.name);
  sb.file("case.k", f.text);
  sb.file("short.tri", "0 0 0  1 0 0  0 1 0\n0 0 0  1 0 0  0 1\n");
  sb.file("noend.stl", kNoEnd);
  sb.file("tetra.stl", kTetra);
  sb.file("nan.stl", tetraWith("0 nan 0"));
  sb.file("inf.stl", tetraWith("inf 0 0"));
  sb.file("huge.tri", "0 0 0  1 0 0  0 1 0\n0 0 0  1 0 0  0 0 1e39\n");
  std::vector<std::string> args = {"case.k", "-nologo"};
  args.insert(args.end(), f.args.begin(), f.args.end());
  const Result r = sb.run(args);
  EXPECT_EQ(r.rc, f.rc);
  EXPECT_EQ(r.findings, sb.console(cbtest::marked(f.out, f.rc)));
}

const Finding kFindings[] = {
    // the first pass: the domain and a patch of the first table
    {"no_patch", patches("Box = Domain(2)\n"), {}, 8, {"case.k(16) : C5"}},
    {"only_xtable",
     patches("Box = Domain(2)\nS = PATCH(#X_s, 8, 0, 0, 0, 1, 1, 1, Steel)\n"),
     {},
     8,
     {"case.k(17) : C5"}},
    {"no_domain", patches("P = PATCH(P, 7, 0, 0, 0, 0, 0, 0)\n"), {}, 8, {"case.k(16) : C8"}},
    {"domain_kind", patches("Box = Domain(5)\n"), {}, 8, {"case.k(15) : {Patches}: C8"}},
    {"domain_formula", patches("Box = Domain(kind)\n"), {}, 8, {"case.k(15) : {Patches}: C8"}},
    {"domain_block_material",
     patches("Box = Domain(2, Steel)\n"),
     {},
     8,
     {"case.k(15) : {Patches}: C9"}},
    // the statements
    {"dpatch_type",
     patches("Box = Domain(2)\nD = DPATCH(D, 1, 1)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: C10 DPatch"}},
    {"patch_type",
     patches("Box = Domain(2)\nP = PATCH(P, 11, 0, 0, 0, 1, 1, 1)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: C10 Patch"}},
    {"patch_type_formula",
     patches("Box = Domain(2)\nP = PATCH(P, t, 0, 0, 0, 1, 1, 1)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: C10 Patch"}},
    {"surface_type",
     patches("Box = Domain(2)\nS = 3DPATCH(S, 5, 0, 0, 0, 1, 1, 1, tetra)\n" + kGrid),
     {},
     8,
     {"case.k(16) : {Patches}: C10 3DPatch"}},
    {"surface_porous_model",
     patches("Box = Domain(2)\nS = 3DPATCH(S, 9, 0, 0, 0, 1, 1, 1, tetra, Steel, *)\n" + kGrid),
     {},
     8,
     {"case.k(16) : {Patches}: C10 3DPatch"}},
    {"dpatch_direction",
     patches("Box = Domain(2)\nD = DPATCH(D, 3, 4)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: C11 DPatch"}},
    {"bs_two_zero_sizes",
     patches("Box = Domain(2)\nW = PATCH(W, 4, 0, 0, 0, 0, 0, 1)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: BS(BSwall) C12"}},
    {"surface_not_flat",
     patches("Box = Domain(2)\nS = PATCH(S, 6, 0, 0, 0, 1, 1, 1, 1)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: Surface C12"}},
    {"surface_side",
     patches("Box = Domain(2)\nS = PATCH(S, 6, 0, 0, 0, 0, 1, 2, 0)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: Surface Patch C13"}},
    {"coordinate_formula",
     patches("Box = Domain(2)\nP = PATCH(P, 7, 0, 0, q, 0, 0, 0)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: C15"}},
    {"too_few_values",
     patches("Box = Domain(2)\nP = PATCH(P, 7, 0, 0, 0, 0, 0)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: C16"}},
    {"too_few_for_the_type",
     patches("Box = Domain(2)\nP = PATCH(P, 8, 0, 0, 0, 1, 1, 1)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: C16"}},
    {"surface_cylindrical",
     patches("Box = Domain(2)\nS = 3DPATCH(S, 2, 0, 0, 0, 1, 1, 1, tetra)\n", "2"),
     {},
     8,
     {"case.k(16) : {Patches}: C18"}},
    {"surface_missing",
     patches("Box = Domain(2)\nS = 3DPATCH(S, 2, 0, 0, 0, 1, 1, 1, Lost)\n" + kGrid),
     {},
     8,
     {"case.k(16) : {Patches}: C25 \"Lost\" !"}},
    {"tri_short_line",
     patches("Box = Domain(2)\nS = 3DPATCH(S, 2, 0, 0, 0, 1, 1, 1, short)\n" + kGrid),
     {},
     8,
     {"case.k(16) : {Patches}: C27"}},
    {"stl_without_endsolid",
     patches("Box = Domain(2)\nS = 3DPATCH(S, 2, 0, 0, 0, 1, 1, 1, NOEND)\n" + kGrid),
     {},
     8,
     {"case.k(16) : {Patches}: C28 \"noend.stl\""}},
    // a vertex that is not a finite number, named with its file and facet
    {"stl_nan_vertex",
     patches("Box = Domain(2)\nS = 3DPATCH(S, 2, 0, 0, 0, 1, 1, 1, nan)\n" + kGrid),
     {},
     8,
     {"case.k(16) : {Patches}: C133 \"nan.stl\" facet 2"}},
    {"stl_inf_vertex",
     patches("Box = Domain(2)\nS = 3DPATCH(S, 2, 0, 0, 0, 1, 1, 1, inf)\n" + kGrid),
     {},
     8,
     {"case.k(16) : {Patches}: C133 \"inf.stl\" facet 2"}},
    {"tri_overflow_vertex",
     patches("Box = Domain(2)\nS = 3DPATCH(S, 2, 0, 0, 0, 1, 1, 1, huge)\n" + kGrid),
     {},
     8,
     {"case.k(16) : {Patches}: C133 \"huge.tri\" facet 2"}},
    {"rotpatch_structured",
     patches("Box = Domain(2)\nR = ROTPATCH(R, 2, 0, 0, 0, 1, 1, 1, 3, 45)\n"),
     {},
     8,
     {"case.k(16) : {Patches}: C158"}},
    {"rotpatch_axis",
     patches("Box = Domain(2)\nR = ROTPATCH(R, 2, 0, 0, 0, 1, 1, 1, 4, 45)\n", "3"),
     {},
     8,
     {"case.k(16) : {Patches}: C159"}},
    {"rotpatch_angle",
     patches("Box = Domain(2)\nR = ROTPATCH(R, 2, 0, 0, 0, 1, 1, 1, 3, angle)\n", "3"),
     {},
     8,
     {"case.k(16) : {Patches}: C159"}},
};

INSTANTIATE_TEST_SUITE_P(All, CasebuildPatchFindings, ::testing::ValuesIn(kFindings),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CasebuildPatches, GeometryFileBeginsWithItsKindRecord) {
  Sandbox sb("kgeo");
  sb.file("case.k", cbtest::kfile());
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  // the kind record, then the point record of the probe: 16 + 4 x 4 + 3 x 4 bytes
  const std::string kgeo = cbtest::readbytes(sb.work() / "t.kgeo");
  EXPECT_EQ(kgeo.substr(0, 12), "$B$KGO$3.01$");
  EXPECT_EQ(kgeo.size(), 12u + 44);
}

TEST(CasebuildPatches, GeometryFileThatCannotBeOpenedIsMessage7) {
  Sandbox sb("kgeo_folder");
  sb.file("case.k", cbtest::kfile());
  sb.file("t.kgeo/keep", "");  // a folder of the file's name, not empty
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(r.findings, sb.console({"Error: case.k(17) : C7"}));
}

// Surface files along the search path: the K-file's folder, then KFILEDIR, then geoobj/ of the
// install folder. A file that would stop the compile (no "endsolid") stands behind each one
// that must be read first, so the compile ends well only when the search order holds.
TEST(CasebuildPatches, SurfaceFilesAlongTheSearchPath) {
  Sandbox sb("search");
  const auto file = [&](const std::filesystem::path& p, const std::string& text) {
    cbtest::writefile(p, text);
  };
  const std::filesystem::path kdir = sb.work() / "case", env = sb.work() / "env",
                              geo = sb.inst() / "geoobj";
  file(kdir / "a.tri", "0 0 0  1 0 0  0 1 0  ! one triangle\n");
  file(kdir / "a.stl", kNoEnd);  // TRI before STL in one folder
  file(env / "a.stl", kNoEnd);
  file(kdir / "parts" / "b.stl", kTetra);  // a name with a folder of its own
  file(env / "parts" / "b.stl", kNoEnd);
  file(env / "c.stl", kTetra);
  file(geo / "c.tri", "0 0 0 1 0 0 0 1\n");  // a later folder, though a TRI file
  file(geo / "d.stl", kTetra);
  file(kdir / "case.k", patches("Box = Domain(2)\n"
                                "A = 3DPATCH(A, 2, 0, 0, 0, 1, 1, 1, A)\n"
                                "B = 3DPATCH(B, 2, 0, 0, 0, 1, 1, 1, parts/B)\n"
                                "C = 3DPATCH(C, 2, 0, 0, 0, 1, 1, 1, C)\n"
                                "D = 3DPATCH(D, 2, 0, 0, 0, -1, 1, 1, D)\n" +
                                kGrid));
  const Result r = sb.run({"case/case.k", "-nologo"}, {"KFILEDIR=" + env.string()});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"case/case.k :"}));
  // without KFILEDIR, C is the broken TRI file of geoobj/
  const Result q = sb.run({"case/case.k", "-nologo"});
  EXPECT_EQ(q.rc, 8);
  EXPECT_EQ(q.findings, (Lines{"case/case.k :", "Error: case/case.k(18) : {Patches}: C27"}));
}

// Patches that only a macro-sub file gives are patches of the case; the macro-sub file's own
// Domain statement is not read.
TEST(CasebuildPatches, PatchesOfAMacroSubFile) {
  Sandbox sb("macrosub");
  sb.file("case.k", "[Macro Sub]\nBodies(Walls)\n" + patches("Box = Domain(2)\n" + kGrid));
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"case.k :"}));
}

}  // namespace
