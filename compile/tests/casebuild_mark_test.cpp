// End-to-end runs of casebuild (test catalogue: message N reads "C<N>") over the cell marking
// of a structured grid: the object listing of the .kclst against a hand-checked extract, and
// the two debug VTK files read back by VTK's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compile/tests/vtkread.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

namespace fs = std::filesystem;
using cbtest::readvtk;
using cbtest::VtkRead;

// The text of the fixture marking.k with further [Main] keys after TypeMesh.
std::string markingcase(const std::string& keys) {
  std::string text = cbtest::readbytes(fs::path(KV_TESTDATA) / "casebuild" / "marking.k");
  const std::string at = "TypeMesh = 1\n";
  text.insert(text.find(at) + at.size(), keys);
  return text;
}

bool hasline(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// marking_objects.txt was checked by hand against the patches of marking.k: every range is the
// bounding box of the cells left after the clean-up (e.g. FS_S keeps the faces of the flow
// cells beside the steel cube on its four Y and Z sides, 4..5 x 3..6 x 3..6, the west side
// going to the later FS_F), every area a count of unit faces (B 3, W 36, FS_T 16 - 4 toward
// the steel, SI_S/SO_S/SS_S 4, FS_S and SF_S 24 - 4 toward copper - 4 given to F, Su 36),
// every volume a count of unit cells (V 36 less the blocked corner); the columns follow the
// formats (i3,1x,a,1x,a,6(1X,i3),1X,l7) and (i3,1x,a,1x,a,4(1X,g12.4)).
TEST(CasebuildMarking, ObjectListingOfEveryPatchType) {
  Sandbox sb("mark_listing");
  sb.file("case.k", markingcase(""));
  const Result r = sb.run({"case.k", "-nologo", "-list"});
  ASSERT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"case.k :"}));
  EXPECT_EQ(r.stages, (Lines{"C92 C4 ...", "C93 C4, time=", "C92 C95 ...", "C93 C95, time="}));
  const Lines lst = cbtest::readlines(sb.work() / "mark.kclst");
  const Lines want = cbtest::readlines(fs::path(KV_TESTDATA) / "casebuild" / "marking_objects.txt");
  const auto title = std::find(lst.begin(), lst.end(), want.front());
  ASSERT_NE(title, lst.end());
  ASSERT_GE(lst.end() - title, static_cast<std::ptrdiff_t>(want.size()));
  EXPECT_EQ(Lines(title, title + static_cast<std::ptrdiff_t>(want.size())), want);
  // the grid's start state before it
  for (const char* item : {"  1.IniDomain...........................= Flow.1",
                           "  2.NX..................................= 8"})
    EXPECT_TRUE(hasline(lst, item)) << item;
  // without IsSaveVTKgrid no debug file and no line of one
  EXPECT_FALSE(fs::exists(sb.work() / "mark_cells.vtk"));
  EXPECT_FALSE(fs::exists(sb.work() / "mark_obj_faces.vtk"));
  for (const std::string& l : lst) EXPECT_EQ(l.find("C100"), std::string::npos) << l;
}

// How many times each value occurs.
std::map<double, int> histogram(const std::vector<double>& values) {
  std::map<double, int> h;
  for (double x : values) ++h[x];
  return h;
}

// Every point is used by a cell and no two points coincide: the nodes were numbered once each.
void expectNumberedOnce(const VtkRead& v, const std::string& at) {
  std::set<int> used;
  for (const auto& c : v.cells) used.insert(c.begin(), c.end());
  EXPECT_EQ(used.size(), v.points.size()) << at;
  const std::set<std::array<double, 3>> distinct(v.points.begin(), v.points.end());
  EXPECT_EQ(distinct.size(), v.points.size()) << at;
}

// marking.k with the debug files, binary and text. Counts by hand: 216 inner cells less the
// blocked corner; their nodes are the 7^3 grid nodes less the corner node of the blocked cell
// only. Flow: oil (2) in the 8 cells of F, none in the 8 steel and 4 copper cells; structure:
// copper (1, named first) in T's 4 cells, steel (2) in S's and the porous P's 8 each. Faces:
// B 3, W 36, FS_T 12, SI_S, SO_S, SS_S 4 each, FS_S 16, FS_F 4, Su 36 (SF faces are not
// drawn), numbered by object; their nodes: the planes z = 6 and x = 6 (49 each, 7 shared), the
// 7 corners of B's three faces, and the 35 nodes of the faces around [2, 5] x [2, 4]^2 (the 34
// of its surface and the middle of the plane x = 4).
TEST(CasebuildMarking, DebugVtkFilesReadBack) {
  for (const bool binary : {true, false}) {
    const std::string at = binary ? "binary" : "text";
    Sandbox sb(std::string("mark_vtk_") + at);
    sb.file("case.k",
            markingcase(std::string("IsSaveVTKgrid = T\n") + (binary ? "" : "IsSaveVTKbin = F\n")));
    const Result r = sb.run({"case.k", "-nologo"});
    ASSERT_EQ(r.rc, 2) << at;
    EXPECT_EQ(r.out, (Lines{"case.k :", " C100 mark_cells.vtk", " C100 mark_obj_faces.vtk"})) << at;
    VtkRead cells, faces;
    std::string why;
    ASSERT_TRUE(readvtk(sb.work() / "mark_cells.vtk", cells, why)) << at << ": " << why;
    ASSERT_TRUE(readvtk(sb.work() / "mark_obj_faces.vtk", faces, why)) << at << ": " << why;

    EXPECT_EQ(cells.form, binary ? "BINARY" : "ASCII");
    EXPECT_EQ(cells.title, "Cells of mark");
    EXPECT_EQ(cells.points.size(), 342u) << at;
    ASSERT_EQ(cells.cells.size(), 215u) << at;
    EXPECT_EQ(std::count(cells.types.begin(), cells.types.end(), 12), 215) << at;
    EXPECT_EQ(histogram(cells.celldata["MatF"]), (std::map<double, int>{{0, 12}, {1, 195}, {2, 8}}))
        << at;
    EXPECT_EQ(histogram(cells.celldata["MatS"]), (std::map<double, int>{{0, 195}, {1, 4}, {2, 16}}))
        << at;
    EXPECT_EQ(histogram(cells.celldata["ModelFS"]), (std::map<double, int>{{0, 207}, {1, 8}}))
        << at;
    // the first cell, (1, 0, 0)..(2, 1, 1): its corners in the order of a VTK hexahedron
    const std::array<std::array<double, 3>, 8> corners = {
        {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 0, 1}, {2, 0, 1}, {2, 1, 1}, {1, 1, 1}}};
    for (std::size_t c = 0; c < 8; ++c)
      EXPECT_EQ(cells.points[static_cast<std::size_t>(cells.cells[0][c])], corners[c]) << at << c;
    expectNumberedOnce(cells, at + " cells");

    EXPECT_EQ(faces.title, "Patches Faces");
    EXPECT_EQ(faces.points.size(), 133u) << at;
    ASSERT_EQ(faces.cells.size(), 119u) << at;
    EXPECT_EQ(std::count(faces.types.begin(), faces.types.end(), 9), 119) << at;
    EXPECT_EQ(faces.celldata.size(), 1u) << at;
    EXPECT_EQ(histogram(faces.celldata["PatchID"]),
              (std::map<double, int>{
                  {1, 3}, {2, 36}, {4, 12}, {6, 4}, {7, 4}, {8, 4}, {9, 16}, {12, 4}, {16, 36}}))
        << at;
    // B's first face: the W face of cell (3, 2, 2) at x = 1, wound as seen from outside
    const std::array<std::array<double, 3>, 4> west = {
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
    for (std::size_t c = 0; c < 4; ++c)
      EXPECT_EQ(faces.points[static_cast<std::size_t>(faces.cells[0][c])], west[c]) << at << c;
    expectNumberedOnce(faces, at + " faces");
  }
}

// A cylindrical grid of one cell in Y (and in Z): radius 1..3 in two cells. Both files show
// the 9-degree sector: every point lies at angle 0 or 0.1570795 (the nodes j = 2).
TEST(CasebuildMarking, CylindricalGridOfOneCellInYShowsASector) {
  Sandbox sb("mark_sector");
  sb.file("case.k", cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = 2\nIsSaveVTKgrid = T\n",
                                   .tail = "[XR Grid]\nRin = 1\nZone(1) = 2, 2, 1, 1\n",
                                   .patches = "Box = Domain(2)\n"
                                              "F = PATCH(F, 10, 1, 0, 0, 2, 1, 1, Water)\n",
                                   .properties = "PROP(\"Water.Dens\") = 1000\n"}));
  const Result r = sb.run({"case.k", "-nologo"});
  ASSERT_EQ(r.rc, 2);
  const struct {
    const char* file;
    std::size_t points, cells;
  } files[] = {{"t_cells.vtk", 12, 2}, {"t_obj_faces.vtk", 8, 2}};
  for (const auto& f : files) {
    VtkRead v;
    std::string why;
    ASSERT_TRUE(readvtk(sb.work() / f.file, v, why)) << f.file << ": " << why;
    EXPECT_EQ(v.points.size(), f.points) << f.file;
    EXPECT_EQ(v.cells.size(), f.cells) << f.file;
    std::map<double, int> radii;
    int sector = 0;
    for (const auto& p : v.points) {
      const double angle = std::atan2(p[1], p[0]);
      if (std::abs(angle - 0.1570795) < 1e-6)
        ++sector;
      else
        EXPECT_NEAR(angle, 0, 1e-12) << f.file;
      ++radii[std::round(std::hypot(p[0], p[1]) * 1e5) / 1e5];
    }
    EXPECT_EQ(sector, static_cast<int>(f.points / 2)) << f.file;
    // the cells span the radii 1, 2, 3; the faces (in the blocked domain) the ends 1 and 3
    const std::map<double, int> want = f.cells == 2 && f.points == 12
                                           ? std::map<double, int>{{1, 4}, {2, 4}, {3, 4}}
                                           : std::map<double, int>{{1, 4}, {3, 4}};
    EXPECT_EQ(radii, want) << f.file;
  }
}

}  // namespace
