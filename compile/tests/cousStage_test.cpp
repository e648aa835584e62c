// The unstructured grid stage: the order of its steps and the outputs they write, read from
// the stage lines of the listing and the files of real compiles (test catalogue: message N
// reads "C<N>") of the whole-cell and the cut grid; in-process, the point objects after the
// reordering, the debug trace, a stage ended at a given step and the medium of the domain;
// the release of the patch geometry and of the grid.
#include "compile/cousStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "compile/tests/casebuild_inprocess.h"
#include "ftools/tests/casebuild_run.h"
#include "ftools/tests/kvtest.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The switches of a case.
struct Switches {
  bool cut = false;                       // IsCUTCELL
  bool vtkgrid = false, vtkres = false;   // IsSaveVTKgrid, IsSaveVTKRES
  bool outfaceall = false;                // L(IsOutFaceALL)
  bool extras = false;                    // Morton order, a debug cell, the graph, PATCHXYZ
  std::vector<std::string> options = {};  // of the command line
};

// The unit box of 2 x 2 x 2 base cells refined once round a Block cube, with the switches.
std::string boxcase(const Switches& s) {
  const auto flag = [](bool on) { return std::string(on ? "T" : "F"); };
  const std::string axis = "Zone(1) = 1, 2, 1, 1\n";
  std::string keys = "MaxLevel = 1\nIsCUTCELL = " + flag(s.cut) + "\n";
  std::string spedata = s.outfaceall ? "L(\"IsOutFaceALL\") = T\n" : "";
  if (s.extras) {
    keys += "AlgoSFC = 2\niDbgCellID = 1\nDbgGraphFile = T\n";
    spedata += "C(\"FILE.PATCHXYZ\") = \"Cube\"\n";
  }
  return cbtest::kfile(
      {.main = "PrefixResFiles = t\nTypeMesh = 3\nIsSaveVTKgrid = " + flag(s.vtkgrid) +
               "\nIsSaveVTKRES = " + flag(s.vtkres) + "\n",
       .spedata = spedata,
       .tail = "[XR Grid]\n" + axis + "[YFI Grid]\n" + axis + "[ZZ Grid]\n" + axis +
               "[Unstructed Cartesian Grid]\n" + keys,
       .patches = "Box = Domain(10, Water)\nCube = PATCH(Cube, 2, 0.3, 0.3, 0.3, 0.4, 0.4, 0.4)\n",
       .properties = "PROP(\"Water.Dens\") = 1000\n"});
}

// A compile of the case: the start lines of the stages in its listing and the files it left.
struct Compiled {
  int rc = -1;
  Lines stages;
  std::set<std::string> files;
};

Compiled compile(const cbtest::Sandbox& sb, const Switches& s) {
  sb.file("case.k", boxcase(s));
  std::vector<std::string> args = {"case.k", "-nologo", "-nogenf90", "-list"};
  args.insert(args.end(), s.options.begin(), s.options.end());
  Compiled c;
  c.rc = sb.run(args).rc;
  for (const std::string& l : cbtest::readlines(sb.work() / "t.kclst"))
    if (l.rfind("C92 ", 0) == 0) c.stages.push_back(l);
  for (const auto& e : fs::directory_iterator(sb.work()))
    if (e.is_regular_file()) c.files.insert(e.path().filename().string());
  return c;
}

// The steps up to the nodes (3 base grid, 4 patches, 5 rays with their cleaning, 7 the moves of
// the cut grid's crossings, 8 refinement, 10 and 11 cells and faces, 12 the tests, 15 nodes),
// 18 the objects, 21 the reordering (Morton first with the extras).
Lines firststeps(bool cut, bool morton) {
  Lines l = {"C92 C183 CoarseGrid ...", "C92 C4 ...", "C92 C138 ...", "C92 C139 ..."};
  if (cut) l.push_back("C92 C149 ...");
  for (const char* s :
       {"C92 C140 ...", "C92 C183 UNCells ...", "C92 C183 UNFaces ...", "C92 Test Cells #1 ...",
        "C92 Test Faces #1 ...", "C92 C183 UNNodes ...", "C92 C97 ..."})
    l.push_back(s);
  if (morton) l.push_back("C92 C108 UNCells ...");
  l.insert(l.end(), {"C92 C110 UNCells ...", "C92 C110 UNFaces ..."});
  return l;
}

TEST(CousBuildUnstructuredGrid, EveryStepOfTheWholeCellAndTheCutGrid) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut grid" : "whole-cell grid");
    cbtest::Sandbox sb(cut ? "stage_cut" : "stage_whole");
    const Compiled c = compile(sb, {.cut = cut,
                                    .vtkgrid = true,
                                    .vtkres = true,
                                    .outfaceall = true,
                                    .extras = true,
                                    .options = {"-p:2"}});
    ASSERT_EQ(c.rc, 2);
    // 26 the tests of the cut grid, 28 the grid file, 29 the split, 31 the VTK files of the
    // cells, the objects' faces and all faces, 32 the cells' geometry, 36 the face areas
    Lines want = firststeps(cut, true);
    if (cut) want.push_back("C92 C166 ...");
    const std::string q = cut ? "" : "\"";  // the whole-cell writers quote their file
    for (const std::string& l : {std::string("C92 C171 ..."), std::string("C92 C75 ..."),
                                 "C92 C100 " + q + "t_cells.vtk" + q + " ...",
                                 "C92 C100 " + q + "t_obj_faces.vtk" + q + " ...",
                                 "C92 C100 " + q + "t_faces.vtk" + q + " ...",
                                 std::string("C92 C100 t.kvtk ..."), std::string("C92 C155 ...")})
      want.push_back(l);
    EXPECT_EQ(c.stages, want);
    // the files of the steps without stage lines: 22 no layers, no .kcbl; 25 no inlet zone, no
    // .kpig; 33 the cell order; 34 the single-cell report of the cut grid; 35 the graph;
    // 37 the coordinates of the patch
    for (const char* f : {"t.kgr", "t.upar", "t.cord", "t.graph", "t.kvtk", "t-Cube-xy-p2.dat"})
      EXPECT_EQ(c.files.count(f), 1u) << f;
    for (const char* f : {"ONE_CELLS.vtk", "ONE_FACE_CELLS.vtk"})
      EXPECT_EQ(c.files.count(f), cut ? 1u : 0u) << f;
    for (const char* f : {"t.kcbl", "t.kpig"}) EXPECT_EQ(c.files.count(f), 0u) << f;
  }
}

TEST(CousBuildUnstructuredGrid, OutputSwitchesOfTheWholeCellGrid) {
  const struct {
    bool vtkgrid, vtkres, outfaceall;
    Lines steps;  // between the grid file and the face areas
  } cases[] = {
      {false, false, false, {}},
      {false, true, true, {"C92 C100 t.kvtk ..."}},
      {true, false, false, {"C92 C100 \"t_cells.vtk\" ...", "C92 C100 \"t_obj_faces.vtk\" ..."}},
      {true,
       false,
       true,
       {"C92 C100 \"t_cells.vtk\" ...", "C92 C100 \"t_obj_faces.vtk\" ...",
        "C92 C100 \"t_faces.vtk\" ..."}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.vtkgrid << k.vtkres << k.outfaceall);
    cbtest::Sandbox sb("stage_switches");
    // without IsSaveVTKRES an earlier cell geometry file goes, so that the solver never reads
    // the cells of another grid; no sub-domain file of an earlier parallel compile stays
    sb.file("t.kvtk", "from an earlier compile");
    sb.file("t.upar", "from an earlier parallel compile");
    const Compiled c =
        compile(sb, {.vtkgrid = k.vtkgrid, .vtkres = k.vtkres, .outfaceall = k.outfaceall});
    ASSERT_EQ(c.rc, 2);
    Lines want = firststeps(false, false);
    want.push_back("C92 C171 ...");
    want.insert(want.end(), k.steps.begin(), k.steps.end());
    want.push_back("C92 C155 ...");
    EXPECT_EQ(c.stages, want);
    EXPECT_EQ(c.files.count("t.kvtk"), k.vtkres ? 1u : 0u);
    EXPECT_EQ(c.files.count("t.upar"), 0u);
    for (const char* f : {"t.graph", "ONE_CELLS.vtk", "t-Cube-xy-p2.dat"})
      EXPECT_EQ(c.files.count(f), 0u) << f;
  }
}

// ---- in-process ---------------------------------------------------------------------------

// Points inside cells of the box (off their faces).
constexpr float kPoints[3][3] = {
    {0.62f, 0.13f, 0.88f}, {0.13f, 0.87f, 0.12f}, {0.88f, 0.62f, 0.37f}};

// The geometry stage of the box with the extras and a point patch at each of the points
// in-process, ended after the step (all steps by default).
struct InProcess {
  kvtest::TempDir dir;
  co::CoContext c;
  int code = 0;
  Lines found;

  explicit InProcess(bool cut, int laststep = co::kCousSteps) {
    std::string text = boxcase({.cut = cut, .extras = true});
    const std::string box = "Box = Domain(10, Water)\n";
    std::string probes;
    for (int k = 0; k < 3; ++k) {
      const std::string name = "P" + std::to_string(k + 1);
      probes += name + " = PATCH(" + name + ", 7, " + std::to_string(kPoints[k][0]) + ", " +
                std::to_string(kPoints[k][1]) + ", " + std::to_string(kPoints[k][2]) +
                ", 0, 0, 0)\n";
    }
    text.replace(text.find(box), box.size(), box + probes);
    text.replace(text.find("PrefixResFiles = t"), 18, "PrefixResFiles = " + dir.root() + "t");
    const std::string k = dir.write("case.k", text);
    c.us.LastStep = laststep;
    code = cbtest::compilegeometry(c, k, dir.root() + "case.err", found, true);
  }
  // The point objects.
  std::vector<co::CoObject> points() const {
    std::vector<co::CoObject> p;
    for (const co::CoObject& o : c.objects.list)
      if (o.Kind == cf::kObjPoint) p.push_back(o);
    return p;
  }
};

TEST(CousBuildUnstructuredGrid, PointObjectsTakeTheNewCellNumbers) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    InProcess x(cut);
    ASSERT_EQ(x.code, -1);
    const co::CousState& s = x.c.us;
    ASSERT_FALSE(s.NewCellID.empty());  // Morton order
    const std::vector<co::CoObject> points = x.points();
    ASSERT_EQ(points.size(), 3u);
    // each point's cell in the final numbering; the reordering moved some of them
    int moved = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::int32_t cell = points[k].ObjID;
      ASSERT_GE(cell, 1) << k;
      EXPECT_EQ(cell,
                co::cousCellAtPoint(s.grid, s.base, kPoints[k][0], kPoints[k][1], kPoints[k][2]))
          << k;
      if (s.OldCellID.at(static_cast<std::size_t>(cell - 1)) != cell) ++moved;
    }
    EXPECT_GT(moved, 0);
    // the debug cell is traced from the rays to the test of cells and faces only
    EXPECT_FALSE(s.DbgCellTrace);
  }
}

TEST(CousBuildUnstructuredGrid, AStageEndedAtAStepWritesNothingAfterIt) {
  for (const int last : {16, 17}) {
    SCOPED_TRACE(last);
    InProcess x(false, last);
    ASSERT_EQ(x.code, -1);
    const co::CousState& s = x.c.us;
    EXPECT_GT(s.grid.NoNodes, 0);  // 15: the nodes
    EXPECT_FALSE(s.DbgCellTrace);  // 13
    // 18, 21, 28 and 33 did not run: no point object, no reordering, no grid file, no order
    EXPECT_TRUE(x.points().empty());
    EXPECT_TRUE(s.NewCellID.empty());
    EXPECT_FALSE(fs::exists(x.dir.path() / "t.kgr"));
    EXPECT_FALSE(fs::exists(x.dir.path() / "t.cord"));
  }
}

TEST(CousDomainMedium, MediumOfTheFreeSpaceByTheDomainsKind) {
  EXPECT_EQ(co::cousDomainMedium(co::CoDomainKind::Block), 0);
  EXPECT_EQ(co::cousDomainMedium(co::CoDomainKind::Flow), 1);     // flow material 1
  EXPECT_EQ(co::cousDomainMedium(co::CoDomainKind::Struct), 32);  // structure material 1
}

TEST(CousFreePatchGeometry, ContoursAndTrianglesOfTheFirstTableGo) {
  co::CoPatches p;
  co::CoPatch& contour =
      co::coAddPatch(p, false, "C", co::CoPatchType::Volume, co::CoPatchShape::Body2D);
  contour.Segments.resize(3);
  contour.NoElement = 3;
  co::coAddPatch(p, false, "S", co::CoPatchType::Volume, co::CoPatchShape::Body3D)
      .Triangles.resize(4);
  co::coAddPatch(p, false, "B", co::CoPatchType::Block, co::CoPatchShape::Cube);
  co::coAddPatch(p, true, "#X_s", co::CoPatchType::Struct, co::CoPatchShape::Body3D)
      .Triangles.resize(2);
  co::cousFreePatchGeometry(p);
  EXPECT_TRUE(p.table[0].Segments.empty());
  EXPECT_EQ(p.table[0].Segments.capacity(), 0u);
  EXPECT_EQ(p.table[0].NoElement, 3);
  EXPECT_TRUE(p.table[1].Triangles.empty());
  EXPECT_EQ(p.xtable[0].Triangles.size(), 2u);
  co::cousFreePatchGeometry(p);  // again: nothing left to release
  EXPECT_TRUE(p.table[1].Triangles.empty());
}

TEST(CousReleaseGrid, ReleasesWhatTheStageLeft) {
  co::CousState s;
  for (co::CousLevelArray* a : {&s.base.axp, &s.base.azl}) a->allocate(4, 2);
  s.grid.UNCells.resize(3);
  s.grid.FlagCells.resize(3);
  s.grid.NoNodes = 8;
  s.NewCellID = {1, 2, 3};
  s.OldCellID = {1, 2, 3};
  co::cousReleaseGrid(s);
  EXPECT_FALSE(s.base.axp.allocated());
  EXPECT_FALSE(s.base.azl.allocated());
  EXPECT_TRUE(s.grid.UNCells.empty() && s.grid.FlagCells.empty());
  EXPECT_EQ(s.grid.NoNodes, 0);
  EXPECT_TRUE(s.NewCellID.empty() && s.OldCellID.empty());
  co::cousReleaseGrid(s);  // a released grid stays as it is
  EXPECT_FALSE(s.base.axp.allocated());
}

}  // namespace
