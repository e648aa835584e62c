// The unstructured grid stage in-process with recording calls: the order of its steps and
// their conditions, the stop at a step's error code, and the work of the steps the driver does
// itself (medium of the domain, debug trace, point objects, cell flags, the stale .upar and
// .kvtk files, the patch coordinate files); the release of the patch geometry and of the grid.
#include "compile/cousStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "ftools/tests/kvtest.h"

namespace {

using Lines = std::vector<std::string>;

// Calls that record their names (with their arguments) and give the codes set for them.
struct Recorder {
  Lines calls;
  std::map<std::string, int> codes;  // by name: the code the call gives (0 when absent)
  co::CousCalls table;
  // what the driver's own state was at each call
  std::map<std::string, bool> trace;
  std::map<std::string, std::int16_t> medium;

  Recorder() {
    const auto rec = [this](const char* name) {
      return [this, name](co::CoContext& c) {
        calls.push_back(name);
        trace[name] = c.us.DbgCellTrace;
        medium[name] = c.us.PRPSDomain;
      };
    };
    const auto code = [this](const char* name) {
      return [this, name](co::CoContext& c) {
        calls.push_back(name);
        trace[name] = c.us.DbgCellTrace;
        return codes[name];
      };
    };
    const auto with = [this](const char* name) {
      return [this, name](co::CoContext&, int k) {
        calls.push_back(std::string(name) + "(" + std::to_string(k) + ")");
      };
    };
    table = co::CousCalls{
        .coCutBoundLayers = with("coCutBoundLayers"),
        .cousReadLevelZones = rec("cousReadLevelZones"),
        .cousCastRays = code("cousCastRays"),
        .cousFreePatchGeometry = rec("cousFreePatchGeometry"),
        .coMoveRayCrossings = rec("coMoveRayCrossings"),
        .cousRefineCells = code("cousRefineCells"),
        .cousFreeRays = code("cousFreeRays"),
        .cousCreateUNCells = code("cousCreateUNCells"),
        .cousCreateUNFaces = code("cousCreateUNFaces"),
        .cousTestCellsFaces = rec("cousTestCellsFaces"),
        .cousFreeOctree = rec("cousFreeOctree"),
        .coCutNodes = rec("coCutNodes"),
        .cousCreateUNNodes = rec("cousCreateUNNodes"),
        .cousSetFaceNodes = rec("cousSetFaceNodes"),
        .coOrientFSFaces = rec("coOrientFSFaces"),
        .cousSetCellObjects = rec("cousSetCellObjects"),
        .cousCyclicStage = with("cousCyclicStage"),
        .cousReadPIG = rec("cousReadPIG"),
        .coReorderCells = code("coReorderCells"),
        .cousPrintObjects = rec("cousPrintObjects"),
        .cousWritePIG = rec("cousWritePIG"),
        .coTestCutCells = rec("coTestCutCells"),
        .cousApplyXPatches = rec("cousApplyXPatches"),
        .cousWriteGrid = rec("cousWriteGrid"),
        .coSplitDomains = with("coSplitDomains"),
        .unParAddNodes = rec("unParAddNodes"),
        .cousWriteCutCellsVTK = rec("cousWriteCutCellsVTK"),
        .cousWriteCutFacesVTK = with("cousWriteCutFacesVTK"),
        .cousWriteCellsVTK = rec("cousWriteCellsVTK"),
        .cousWriteFacesVTK = with("cousWriteFacesVTK"),
        .cousWriteVTKGeometry = rec("cousWriteVTKGeometry"),
        .coWriteCellOrder = rec("coWriteCellOrder"),
        .coTestOneCell = rec("coTestOneCell"),
        .coTestOneFace = rec("coTestOneFace"),
        .coWriteCellGraph = rec("coWriteCellGraph"),
        .coSumArea = rec("coSumArea"),
        .usWriteInPatchXYZ =
            [this](co::CoContext&, std::string_view p) {
              calls.push_back("usWriteInPatchXYZ(" + std::string(p) + ")");
            },
    };
  }
};

// A context whose results go to the folder, with a Block domain and three cells.
void prepare(co::CoContext& c, const kvtest::TempDir& dir) {
  c.mainset.prefix = dir.root() + "t";
  c.patches.domain = co::CoDomainKind::Block;
  c.us.grid.UNCells.resize(3);
  c.us.grid.NoCells = 3;
  c.us.grid.FlagCells.assign(3, 0);
}

const Lines kWholeCellSteps = {"coCutBoundLayers(1)",
                               "cousReadLevelZones",
                               "cousCastRays",
                               "cousFreePatchGeometry",
                               "cousRefineCells",
                               "cousFreeRays",
                               "cousCreateUNCells",
                               "cousCreateUNFaces",
                               "cousTestCellsFaces",
                               "cousFreeOctree",
                               "cousCreateUNNodes",
                               "cousSetFaceNodes",
                               "coOrientFSFaces",
                               "coCutBoundLayers(2)",
                               "cousSetCellObjects",
                               "cousCyclicStage(3)",
                               "cousReadPIG",
                               "coReorderCells",
                               "coCutBoundLayers(3)",
                               "coCutBoundLayers(4)",
                               "cousPrintObjects",
                               "cousWritePIG",
                               "cousWriteGrid",
                               "coWriteCellOrder",
                               "coSumArea"};

TEST(CousBuildUnstructuredGrid, StepsOfTheWholeCellGrid) {
  kvtest::TempDir dir;
  co::CoContext c;
  prepare(c, dir);
  c.us.keys.iDbgCellID = 2;  // a single-cell report only on the cut grid
  Recorder r;
  co::cousBuildUnstructuredGrid(c, r.table);
  EXPECT_EQ(r.calls, kWholeCellSteps);
}

TEST(CousBuildUnstructuredGrid, EveryStepOfTheCutGrid) {
  kvtest::TempDir dir;
  co::CoContext c;
  prepare(c, dir);
  c.us.keys.IsCUTCELL = true;
  c.us.keys.iDbgCellID = 3;
  c.us.keys.DbgGraphFile = true;
  c.mainset.issavevtkgrid = true;
  c.mainset.issavevtkres = true;
  c.parall.nosubdomus = 2;
  co::coAddPatch(c.patches, true, "#X_steel", co::CoPatchType::Struct, co::CoPatchShape::Cube);
  c.spe.l.names = {"IsOutFaceALL"};
  c.spe.l.values = {true};
  c.spe.c.names = {"FILE.PATCHXYZ", "Other", "file.patchxyz "};
  c.spe.c.values = {"Inlet", "Wall", "Outlet_of_a_very_long_name_beyond_32_characters"};
  Recorder r;
  co::cousBuildUnstructuredGrid(c, r.table);
  EXPECT_EQ(r.calls, (Lines{"coCutBoundLayers(1)",
                            "cousReadLevelZones",
                            "cousCastRays",
                            "cousFreePatchGeometry",
                            "coMoveRayCrossings",
                            "cousRefineCells",
                            "cousFreeRays",
                            "cousCreateUNCells",
                            "cousCreateUNFaces",
                            "cousTestCellsFaces",
                            "cousFreeOctree",
                            "coCutNodes",
                            "coOrientFSFaces",
                            "coCutBoundLayers(2)",
                            "cousSetCellObjects",
                            "cousCyclicStage(3)",
                            "cousReadPIG",
                            "coReorderCells",
                            "coCutBoundLayers(3)",
                            "coCutBoundLayers(4)",
                            "cousPrintObjects",
                            "cousWritePIG",
                            "coTestCutCells",
                            "cousApplyXPatches",
                            "cousWriteGrid",
                            "coSplitDomains(4)",
                            "unParAddNodes",
                            "cousWriteCutCellsVTK",
                            "cousWriteCutFacesVTK(1)",
                            "cousWriteCutFacesVTK(0)",
                            "cousWriteVTKGeometry",
                            "coWriteCellOrder",
                            "coTestOneCell",
                            "coTestOneFace",
                            "coWriteCellGraph",
                            "coSumArea",
                            "usWriteInPatchXYZ(Inlet)",
                            "usWriteInPatchXYZ(Outlet_of_a_very_long_name_beyon)"}));
  EXPECT_TRUE(c.us.IsOutFaceALL);
}

TEST(CousBuildUnstructuredGrid, OutputSwitchesOfTheWholeCellGrid) {
  const struct {
    bool vtkgrid, vtkres, outfaceall;
    Lines steps;  // between cousWriteGrid and coWriteCellOrder
  } cases[] = {
      {false, true, true, {"unParAddNodes", "cousWriteVTKGeometry"}},
      {true, false, false, {"unParAddNodes", "cousWriteCellsVTK", "cousWriteFacesVTK(1)"}},
      {true,
       false,
       true,
       {"unParAddNodes", "cousWriteCellsVTK", "cousWriteFacesVTK(1)", "cousWriteFacesVTK(0)"}},
  };
  for (const auto& k : cases) {
    kvtest::TempDir dir;
    co::CoContext c;
    prepare(c, dir);
    c.mainset.issavevtkgrid = k.vtkgrid;
    c.mainset.issavevtkres = k.vtkres;
    if (k.outfaceall) {
      c.spe.l.names = {"isoutfaceall"};
      c.spe.l.values = {true};
    }
    Recorder r;
    co::cousBuildUnstructuredGrid(c, r.table);
    Lines want(kWholeCellSteps.begin(), kWholeCellSteps.end() - 2);
    want.insert(want.end(), k.steps.begin(), k.steps.end());
    want.insert(want.end(), {"coWriteCellOrder", "coSumArea"});
    EXPECT_EQ(r.calls, want);
  }
}

TEST(CousBuildUnstructuredGrid, SingleCellReportOnlyForACellOfTheGrid) {
  for (int id : {0, -1, 4}) {
    kvtest::TempDir dir;
    co::CoContext c;
    prepare(c, dir);
    c.us.keys.IsCUTCELL = true;
    c.us.keys.iDbgCellID = id;
    Recorder r;
    co::cousBuildUnstructuredGrid(c, r.table);
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "coTestOneCell"), 0) << id;
  }
}

TEST(CousBuildUnstructuredGrid, AStepsErrorCodeEndsTheStage) {
  for (const char* step : {"cousCastRays", "cousRefineCells", "cousFreeRays", "cousCreateUNCells",
                           "cousCreateUNFaces", "coReorderCells"}) {
    kvtest::TempDir dir;
    const std::string upar = dir.write("t.upar", "stale");
    co::CoContext c;
    prepare(c, dir);
    c.objects.list.resize(1);
    c.objects.list[0].Kind = cf::kObjPoint;
    c.objects.list[0].ObjID = 2;
    c.us.NewCellID = {3, 1, 2};
    Recorder r;
    r.codes[step] = 5014;
    co::cousBuildUnstructuredGrid(c, r.table);
    const auto at = std::find(kWholeCellSteps.begin(), kWholeCellSteps.end(), step);
    EXPECT_EQ(r.calls, Lines(kWholeCellSteps.begin(), at + 1)) << step;
    // nothing after the step: the point object keeps its cell, the old .upar its place
    EXPECT_EQ(c.objects.list[0].ObjID, 2) << step;
    EXPECT_TRUE(std::filesystem::exists(upar)) << step;
  }
}

TEST(CousBuildUnstructuredGrid, MediumOfTheDomainAndTheDebugTrace) {
  const struct {
    co::CoDomainKind kind;
    std::int16_t medium;
  } cases[] = {
      {co::CoDomainKind::Block, 0}, {co::CoDomainKind::Flow, 1}, {co::CoDomainKind::Struct, 32}};
  for (const auto& k : cases) {
    kvtest::TempDir dir;
    co::CoContext c;
    prepare(c, dir);
    c.patches.domain = k.kind;
    c.us.PRPSDomain = -5;
    Recorder r;
    co::cousBuildUnstructuredGrid(c, r.table);
    EXPECT_EQ(r.medium["cousReadLevelZones"], k.medium);
    // the debug cell is traced from the rays to the test of cells and faces
    EXPECT_FALSE(r.trace["cousReadLevelZones"]);
    for (const char* s : {"cousCastRays", "cousRefineCells", "cousCreateUNFaces"})
      EXPECT_TRUE(r.trace[s]) << s;
    EXPECT_FALSE(r.trace["cousFreeOctree"]);
    EXPECT_FALSE(c.us.DbgCellTrace);
  }
}

TEST(CousBuildUnstructuredGrid, PointObjectsTakeTheNewCellNumbers) {
  kvtest::TempDir dir;
  co::CoContext c;
  prepare(c, dir);
  c.objects.list.resize(4);
  const std::int32_t kinds[] = {cf::kObjPoint, cf::kObjVolume, cf::kObjPoint, cf::kObjPoint};
  const std::int32_t cells[] = {7, 7, 0, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    c.objects.list[i].Kind = kinds[i];
    c.objects.list[i].ObjID = cells[i];
  }
  Recorder r;
  r.table.coReorderCells = [](co::CoContext& cc) {
    cc.us.NewCellID = {5, 6, 1, 2, 3, 4, 9, 7, 8};
    return 0;
  };
  co::cousBuildUnstructuredGrid(c, r.table);
  EXPECT_EQ(c.objects.list[0].ObjID, 9);
  EXPECT_EQ(c.objects.list[1].ObjID, 7);  // a volume object holds no cell number
  EXPECT_EQ(c.objects.list[2].ObjID, 0);  // no cell
  EXPECT_EQ(c.objects.list[3].ObjID, 6);
  // without a reordering the numbers stay
  EXPECT_EQ(co::cousNewCellID(co::CousState{}, 7), 7);
}

TEST(CousBuildUnstructuredGrid, WholeCellGridKeepsOnlyTheBoundaryLayerMarks) {
  for (bool cut : {false, true}) {
    kvtest::TempDir dir;
    co::CoContext c;
    prepare(c, dir);
    c.us.keys.IsCUTCELL = cut;
    c.us.grid.FlagCells = {0x011F, 0x0001, 0x0100, 0x0010};
    Recorder r;
    co::cousBuildUnstructuredGrid(c, r.table);
    // on the cut grid the tests set the flags (here a call that does nothing)
    EXPECT_EQ(c.us.grid.FlagCells,
              cut ? (std::vector<std::uint16_t>{0x011F, 0x0001, 0x0100, 0x0010})
                  : (std::vector<std::uint16_t>{0x0100, 0, 0x0100, 0}))
        << cut;
  }
}

TEST(CousBuildUnstructuredGrid, SerialCompileLeavesNoSubDomainFile) {
  kvtest::TempDir dir;
  for (int nosub : {1, 2}) {
    const std::string upar = dir.write("t.upar", "from an earlier parallel compile");
    co::CoContext c;
    prepare(c, dir);
    c.parall.nosubdomus = nosub;
    Recorder r;
    co::cousBuildUnstructuredGrid(c, r.table);
    EXPECT_EQ(std::filesystem::exists(upar), nosub == 2) << nosub;
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "coSplitDomains(4)"), nosub == 2 ? 1 : 0);
  }
  // a folder of that name stays
  std::filesystem::remove(dir.path() / "t.upar");
  std::filesystem::create_directories(dir.path() / "t.upar" / "x");
  co::CoContext c;
  prepare(c, dir);
  Recorder r;
  co::cousBuildUnstructuredGrid(c, r.table);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "t.upar" / "x"));
}

// Without IsSaveVTKRES an earlier cell geometry file goes, so that the solver never reads the
// cells of another grid; with it the writer makes the file (here a call that does nothing).
TEST(CousBuildUnstructuredGrid, WithoutVtkResultsNoCellGeometryFileStays) {
  kvtest::TempDir dir;
  for (bool vtkres : {false, true}) {
    const std::string kvtk = dir.write("t.kvtk", "from an earlier compile");
    co::CoContext c;
    prepare(c, dir);
    c.mainset.issavevtkres = vtkres;
    Recorder r;
    co::cousBuildUnstructuredGrid(c, r.table);
    EXPECT_EQ(std::filesystem::exists(kvtk), vtkres) << vtkres;
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "cousWriteVTKGeometry"), vtkres ? 1 : 0);
  }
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
