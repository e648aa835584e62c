// The face-area check of the cells in-process: closed grids (refined around a cube, a grid of
// one cell across Z), a grid with a boundary face taken away, the error classes at their
// bounds on a hand-made cell, the labels of the face kinds and the trace of one cell into
// the debug log.
#include "compile/coSumArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compile/cousVTK.h"
#include "compile/tests/usbuilt.h"
#include "compile/tests/uspatch.h"
#include "ftools/fformat.h"

namespace {

using Lines = std::vector<std::string>;

// The console lines of the check on the built grid (the stage lines dropped).
Lines check(cbtest::Built& b, const cf::SpeDatTables& spe = {}) {
  testing::internal::CaptureStdout();
  co::coSumArea(b.d, spe, b.dir.root() + "t", b.g, b.grid);
  const std::string out = testing::internal::GetCapturedStdout();
  Lines l;
  std::size_t p = 0;
  while (p < out.size()) {
    const std::size_t e = out.find('\n', p);
    const std::string line = out.substr(p, e - p);
    if (line.rfind("C92 ", 0) != 0 && line.rfind("C93 ", 0) != 0) l.push_back(line);
    p = e == std::string::npos ? out.size() : e + 1;
  }
  return l;
}

const Lines kClosedXYZ = {" >Sum of Area Faces along X is OK!", "  >Max error=0.00000          %",
                          " >Sum of Area Faces along Y is OK!", "  >Max error=0.00000          %",
                          " >Sum of Area Faces along Z is OK!", "  >Max error=0.00000          %"};

TEST(CoSumArea, CellsRefinedAroundACubeAreClosed) {
  cbtest::Built b;
  co::CoPatch cube =
      cbtest::uspatch("Cube", co::CoPatchType::Block, co::CoPatchShape::Cube, 1, 1, 1, 2, 2, 2);
  cbtest::refined(b, 1, {cube}, 1);
  ASSERT_GT(b.grid.NoCells, 64);  // finer cells beside coarse ones
  EXPECT_EQ(check(b), kClosedXYZ);
  EXPECT_EQ(b.d.retcode, 0);
  // the stage line of the check in the listing
  const Lines lst = b.listing();
  EXPECT_NE(std::find(lst.begin(), lst.end(), "C92 C155 ..."), lst.end());
}

TEST(CoSumArea, OneCellAcrossZChecksXAndYOnly) {
  cbtest::Built b;
  b.g = cbtest::unitgrid(4, 4, 1, 0);
  cbtest::cast(b.c, b.d, b.keys, b.g, "", 1);
  testing::internal::CaptureStdout();
  co::cousRefineCells(b.d, b.keys, b.g, {}, false, {}, b.c.p, b.c.r, b.t, b.grid, b.w,
                      cbtest::kNoCutPass);
  testing::internal::GetCapturedStdout();
  cbtest::flatten(b);
  ASSERT_EQ(b.g.NFZ, 1);
  EXPECT_EQ(check(b), Lines(kClosedXYZ.begin(), kClosedXYZ.begin() + 4));
}

// A boundary face across X taken away leaves its cell open by its whole cross-section: class
// " > 50" along X for that cell alone, also after the debug face files are written.
TEST(CoSumArea, CellWithoutABoundaryFaceAlongX) {
  cbtest::Built b;
  cbtest::refined(b, 0, {}, 1);
  const auto open = std::find_if(b.grid.UNFaces.begin(), b.grid.UNFaces.end(), [](const auto& f) {
    return (f.FaceFlags & co::kFaceBoundary) && (f.FaceFlags & co::kFaceSideE);
  });
  ASSERT_NE(open, b.grid.UNFaces.end());
  const std::int32_t cell = std::max(open->Cell1, open->Cell2);
  b.grid.UNFaces.erase(open);
  --b.grid.NoFaces;
  // the debug face files before the check leave the faces as they are
  co::CoParall par;
  co::CoPHOutput ph;
  const std::string prefix = b.dir.root() + "t";
  co::CousVtkWork w{b.d, prefix, false, b.keys, b.g, b.grid, par, ph};
  testing::internal::CaptureStdout();
  co::cousWriteFacesVTK(w, true, 1);
  co::cousWriteFacesVTK(w, true, 0);
  testing::internal::GetCapturedStdout();
  Lines want = kClosedXYZ;
  want.erase(want.begin(), want.begin() + 2);
  want.insert(want.begin(), " >Sum of Area Faces along X. Error = > 50%, No. Cells=1, Cell ID=" +
                                std::to_string(cell));
  EXPECT_EQ(check(b), want);
}

// One cell of 1 x 4 x 5 (cross-section 20 across X) whose low X face has the area aW and high X
// face 20: the error along X is (20 - aW) / 20. Errors of exactly 5 and 50 per cent fall into
// no class: neither a class line nor " is OK!".
TEST(CoSumArea, ErrorClassesAtTheirBounds) {
  const struct {
    float aW;
    Lines want;
  } cases[] = {
      {20, {" >Sum of Area Faces along X is OK!", "  >Max error=0.00000          %"}},
      {19.5f, {" >Sum of Area Faces along X is OK!", "  >Max error=2.50000          %"}},
      {19, {}},  // 5 %
      {18.5f, {" >Sum of Area Faces along X. Error = 5-10%, No. Cells=1, Cell ID=1"}},
      {18, {" >Sum of Area Faces along X. Error =10-20%, No. Cells=1, Cell ID=1"}},
      {14, {" >Sum of Area Faces along X. Error =20-50%, No. Cells=1, Cell ID=1"}},
      {10, {}},  // 50 %
      {9, {" >Sum of Area Faces along X. Error = > 50%, No. Cells=1, Cell ID=1"}},
  };
  for (const auto& k : cases) {
    co::CoDiag d;
    co::coInitIO(d);
    cbtest::testdiag(d);
    const co::CousBaseGrid b = cbtest::basegrid(
        {.x = {}, .y = {cbtest::zone(4, 1, 1, 1)}, .z = {cbtest::zone(5, 1, 1, 1)}},
        cbtest::levels(0));
    co::CousGrid g;
    g.UNCells.resize(1);
    g.UNCells[0].IX = g.UNCells[0].IY = g.UNCells[0].IZ = 1;
    g.NoCells = 1;
    // the low face (normal +X, into the cell) of aW, the high face (normal -X) of 4 x 5
    const float h = k.aW / 4;
    g.UNNodes = {{0, 0, 0}, {0, 4, 0}, {0, 4, h}, {0, 0, h},
                 {1, 0, 0}, {1, 0, 5}, {1, 4, 5}, {1, 4, 0}};
    g.NoNodes = 8;
    co::UNFace low, high;
    low.Cell2 = high.Cell1 = 1;
    low.FaceFlags = co::kFaceBoundary | co::kFaceSideW;
    high.FaceFlags = co::kFaceBoundary | co::kFaceSideE;
    low.FaceNodes = {1, 2, 3, 4, 0, 0};
    high.FaceNodes = {5, 6, 7, 8, 0, 0};
    g.UNFaces = {low, high};
    g.NoFaces = 2;
    std::vector<float> sums(1);
    testing::internal::CaptureStdout();
    co::coVRFCells(d, 1, "X", {}, b, g, sums);
    const std::string out = testing::internal::GetCapturedStdout();
    std::string want;
    for (const std::string& l : k.want) want += l + "\n";
    EXPECT_EQ(out, want) << k.aW;
  }
}

TEST(CoFaceKindLabel, EveryKindFromBothSides) {
  using namespace co;
  const struct {
    std::uint16_t flags;
    const char *high, *low;
  } cases[] = {
      {kFaceBoundary | kFaceSideW, "Граничная W - грань", "Граничная W - грань"},
      // the last of W, E, N, S, H, L that is set
      {kFaceBoundary | kFaceSideW | kFaceSideL, "Граничная L - грань", "Граничная L - грань"},
      {kFaceBoundary | kFaceSideN | kFaceSideE, "Граничная N - грань", "Граничная N - грань"},
      {kFaceFlowSolid | kFaceFree, "FS-граница CUT - грань", "FS-граница CUT - грань"},
      {kFaceFlowSolid | kFaceInnerX, "FS-граница W - грань", "FS-граница E - грань"},
      {kFaceFlowSolid | kFaceInnerY, "FS-граница S - грань", "FS-граница N - грань"},
      {kFaceFlowSolid | kFaceInnerZ, "FS-граница L - грань", "FS-граница H - грань"},
      {kFaceFree, "Внутренняя CUT - грань", "Внутренняя CUT - грань"},
      {kFaceInnerX, "Внутренняя W - грань", "Внутренняя E - грань"},
      {kFaceInnerY, "Внутренняя S - грань", "Внутренняя N - грань"},
      {kFaceInnerZ, "Внутренняя L - грань", "Внутренняя H - грань"},
      {0, "Внутренняя ??? - грань", "Внутренняя ??? - грань"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(coFaceKindLabel(k.flags, true), k.high) << k.flags;
    EXPECT_EQ(coFaceKindLabel(k.flags, false), k.low) << k.flags;
  }
}

// The items choose the cell and the axis: the largest value, along the last axis given.
TEST(CoAreaTraceOf, CellAndAxisOfTheItems) {
  const struct {
    Lines names;
    std::vector<std::int32_t> values;
    std::int32_t cell;
    int axis;
  } cases[] = {
      {{}, {}, 0, 0},
      {{"vrfcell.ydir"}, {7}, 7, 2},
      {{"vrfcell.xdir", "vrfcell.zdir"}, {7, 3}, 7, 3},
      {{"vrfcell.zdir", "vrfcell.xdir"}, {2, 9}, 9, 3},
      {{"vrfcell.xdir"}, {0}, 0, 0},
  };
  for (const auto& k : cases) {
    cbtest::Built b;
    cf::SpeDatTables spe;
    spe.i.names = k.names;
    spe.i.values = k.values;
    const co::CoAreaTrace t = co::coAreaTraceOf(b.d, spe, b.dir.root() + "t");
    EXPECT_EQ(t.cell, k.cell);
    EXPECT_EQ(t.axis, k.axis);
  }
}

// I(VRFCELL.YDIR)=7 on the 4 x 4 x 4 box: cell 7 traced along Y, face by face, in UTF-8.
// Checked by hand: the cells are numbered Y fastest, then X, then Z, so cell 7 (IX 2, IY 3,
// IZ 1) has the neighbours 3 and 11 across X, 6 and 8 across Y, 23 above and the domain's
// boundary below; its faces in face order, those across Y (unit squares) adding -1 as its low
// side (it is their Cell2) and +1 as its high side, the others 0.
TEST(CoSumArea, TraceOfOneCellAlongY) {
  cbtest::Built b;
  cbtest::refined(b, 0, {}, 1);
  cf::SpeDatTables spe;
  spe.i.names = {"vrfcell.ydir"};
  spe.i.values = {7};
  EXPECT_EQ(check(b, spe), kClosedXYZ);
  const Lines log = b.debuglog();
  const auto at = std::find(log.begin(), log.end(),
                            " ************* DIR = Y , CellID= 7                *****************");
  ASSERT_NE(at, log.end()) << ::testing::PrintToString(log);
  const auto face = [](const char* kind, int id, const char* other, const char* normal,
                       const char* sums) {
    Lines l = {std::string(" Тип грани......... = ") + kind,
               " ID Грани.......... = " + ft::fwrite("(I12)", {id})};
    if (*other) l.push_back(other);
    l.push_back(std::string(" Нормаль Грани..... = ") + normal);
    l.push_back(std::string(" SumAREA: До/Добавляем/После... = ") + sums);
    return l;
  };
  Lines want = {"", *at};
  for (const Lines& l :
       {face("Внутренняя W - грань", 13, " Neg CellID........ =            3",
             "   1.000   0.000   0.000", "   0.0000E+00  -0.0000E+00   0.0000E+00"),
        face("Внутренняя S - грань", 28, " Neg CellID........ =            6",
             "   0.000   1.000   0.000", "   0.0000E+00  -1.0000E+00  -1.0000E+00"),
        face("Внутренняя E - грань", 31, " POS CellID........ =           11",
             "   1.000   0.000   0.000", "  -1.0000E+00   0.0000E+00  -1.0000E+00"),
        face("Внутренняя N - грань", 32, " POS CellID........ =            8",
             "   0.000   1.000   0.000", "  -1.0000E+00   1.0000E+00   0.0000E+00"),
        face("Граничная L - грань", 33, "", "   0.000   0.000   1.000",
             "   0.0000E+00  -0.0000E+00   0.0000E+00"),
        face("Внутренняя H - грань", 34, " POS CellID........ =           23",
             "   0.000   0.000   1.000", "   0.0000E+00   0.0000E+00   0.0000E+00")})
    want.insert(want.end(), l.begin(), l.end());
  EXPECT_EQ(Lines(at - 1, log.end()), want);
}

// I(VRFCELL.XDIR)=7 with I(VRFCELL.ZDIR)=3: cell 7 (the larger) is traced along Z (the last
// axis given) alone, its six faces.
TEST(CoSumArea, TraceOfTheLargerCellAlongTheLastAxisGiven) {
  cbtest::Built b;
  cbtest::refined(b, 0, {}, 1);
  cf::SpeDatTables spe;
  spe.i.names = {"vrfcell.xdir", "vrfcell.zdir"};
  spe.i.values = {7, 3};
  EXPECT_EQ(check(b, spe), kClosedXYZ);
  Lines headers;
  int faces = 0;
  for (const std::string& l : b.debuglog()) {
    if (l.starts_with(" *************")) headers.push_back(l);
    if (l.starts_with(" Тип грани")) ++faces;
  }
  EXPECT_EQ(headers, Lines{" ************* DIR = Z , CellID= 7                *****************"});
  EXPECT_EQ(faces, 6);
}

}  // namespace
