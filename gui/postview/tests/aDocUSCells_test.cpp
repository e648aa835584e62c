// The services of unstructured cells: the descriptions as golden lines, the indices, the cells
// shown, the field's extremes and picking, on the cut-cell cylinder of the real-run fixture
// and on cells made by hand; the read-outs of fieldscope-probe.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/tests/usCells.h"

namespace fieldscope {
namespace {

std::string realrun(const std::string& run, const std::string& file) {
  return std::string(KV_REALRUNS) + "/" + run + "/" + file;
}

struct Cylinder {
  guitest::RecordingServices services;
  TADoc d;
  explicit Cylinder(const char* run = "cylinder") {
    EXPECT_TRUE(d.OpenCase(QString::fromStdString(realrun(run, "cylinder.kgr"))));
  }
};

QStringList lines(std::initializer_list<const char*> texts) {
  QStringList l;
  for (const char* t : texts) l << QString::fromUtf8(t);
  return l;
}

// Two cells over one hexahedron of 0.5 x 0.25 x 2 at finest index (3, 2, 1) (two parts of a
// cut cell), then a porous cell without structure material at (1, 1, 1) of level 1 spanning
// 2 x 2 x 1 finest cells.
void makeHandCells(TADoc& d) {
  MakeUnstructured(d, {0.25, 0.75, 1.25, 1.75}, {0.125, 0.375, 0.625}, {1});
  d.XLo = {0, 0, 0.5f, 1, 1.5f};
  d.XHi = {0, 0.5f, 1, 1.5f, 2, 0};
  d.YLo = {0, 0, 0.25f, 0.5f};
  d.YHi = {0, 0.25f, 0.5f, 0.75f, 0};
  d.ZLo = {0, 0};
  d.ZHi = {0, 2, 0};
  d.LevelSpanX[1] = d.LevelSpanY[1] = 1;
  d.FlowMatNames = {"???", "Water"};
  d.StructMatNames = {"???", "Steel"};
  d.PorousModelNames = {"???", "Tubes"};
  for (int c = 0; c < 2; ++c) {
    const int m = AddCell(d, 25, kCornerCutIds, {1, 0.25f, 0}, {1.5f, 0.5f, 2});
    TUSCell& cell = d.Cells[std::size_t(m)];
    cell.I = 3;
    cell.J = 2;
    cell.ObjID = std::int16_t(7 + c);
  }
  const int m = AddCell(d, 12, kHexIds, {0, 0, 0}, {1, 0.5f, 2});
  TUSCell& p = d.Cells[std::size_t(m)];
  p.Level = 1;
  p.PorousModel = 1;
  d.UCells[std::size_t(m)].FS = true;
}

TEST(DocUSCells, DescriptionsOfHandBuiltCells) {
  TADoc d;
  makeHandCells(d);
  QString id = "x";
  // the index is held by both parts: the lower-numbered one
  EXPECT_EQ(d.CellInfoText(3, 2, 1, id),
            lines({"Level = 0", "CellID = 1", "dX =          0.5", "dY =         0.25",
                   "dZ =            2", "Тип КО = Flow", "ObjID = 7", "Flow материал = Water"}));
  EXPECT_EQ(id, "1");
  // the porous cell covers (1..2, 1..2, 1), bounds included
  const QStringList porous =
      lines({"Level = 1", "CellID = 3", "dX =            1", "dY =          0.5",
             "dZ =            2", "Тип КО = Porous", "ObjID = 0", "Flow материал = Water",
             "Struct материал = L2(*)", "FS модель = Tubes"});
  EXPECT_EQ(d.CellInfoText(2, 2, 1, id), porous);
  EXPECT_EQ(id, "3");
  EXPECT_EQ(d.CellInfoText(1, 1, 1, id), porous);
  // with a structure material the porous cell names it
  d.Cells[3].StructMat = 1;
  d.UCells[3].Solid = true;
  EXPECT_EQ(d.CellInfoText(1, 1, 1, id).mid(8),
            lines({"Struct материал = Steel", "FS модель = Tubes"}));
  // a structure cell, a cell of no material
  d.Cells[3].FlowMat = 0;
  d.Cells[3].PorousModel = 0;
  d.UCells[3].Flow = d.UCells[3].FS = false;
  EXPECT_EQ(d.CellInfoText(1, 1, 1, id).mid(5),
            lines({"Тип КО = Struct", "ObjID = 0", "Struct материал = Steel"}));
  d.Cells[3].StructMat = 0;
  d.UCells[3].Solid = false;
  EXPECT_EQ(d.CellInfoText(1, 1, 1, id).mid(5), lines({"Тип КО = Block", "ObjID = 0"}));
  // no cell
  EXPECT_EQ(d.CellInfoText(4, 3, 1, id), lines({"КО отсутствует!"}));
  EXPECT_EQ(id, "0");

  EXPECT_EQ(d.CellInfoById(2), lines({"CellID = 2", "X(min/max) =            1,          1.5",
                                      "Y(min/max) =         0.25,          0.5",
                                      "Z(min/max) =            0,            2",
                                      "xC,yC,zC =        1.275,       0.3875,          1.1",
                                      "ObjID = 8", "Flow материал = Water"}));
  for (const int n : {0, -1, d.CellCount + 1})
    EXPECT_EQ(d.CellInfoById(n), lines({"КО отсутствует!"})) << n;

  int i = -5, j = -6, k = -7;
  for (const int n : {0, d.CellCount + 1}) {
    EXPECT_FALSE(d.USCellIndices(n, i, j, k));
    EXPECT_EQ(i, -5);
    EXPECT_EQ(j, -6);
    EXPECT_EQ(k, -7);
  }
  EXPECT_TRUE(d.USCellIndices(2, i, j, k));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(k, 1);
}

TEST(DocUSCells, CylinderDescriptions) {
  Cylinder c;
  const TADoc& d = c.d;
  QString id;
  // a flow cell of the coarse level and a cut cell (a wedge) at the cylinder
  EXPECT_EQ(d.CellInfoText(40, 20, 1, id),
            lines({"Level = 0", "CellID = 816", "dX =         0.01", "dY =         0.01",
                   "dZ =         0.01", "Тип КО = Flow", "ObjID = 0", "Flow материал = Water"}));
  EXPECT_EQ(id, "816");
  int wedge = 0;
  for (int m = 1; m <= d.CellCount && !wedge; ++m)
    if (d.Cells[std::size_t(m)].Shape == 13) wedge = m;
  ASSERT_GT(wedge, 0);
  const TUSCell& w = d.Cells[std::size_t(wedge)];
  EXPECT_EQ(d.CellInfoText(w.I, w.J, w.K, id),
            lines({"Level = 1", "CellID = 357", "dX =        0.005", "dY =        0.005",
                   "dZ =         0.01", "Тип КО = Flow", "ObjID = 0", "Flow материал = Water"}));
  EXPECT_EQ(id, QString::number(wedge));
  // inside the cylinder
  EXPECT_EQ(d.CellInfoText(20, 20, 1, id), lines({"КО отсутствует!"}));
  EXPECT_EQ(id, "0");
  EXPECT_EQ(d.CellInfoById(5), lines({"CellID = 5", "X(min/max) =            0,        0.005",
                                      "Y(min/max) =         0.01,        0.015",
                                      "Z(min/max) =            0,         0.01",
                                      "xC,yC,zC =       0.0025,       0.0125,        0.005",
                                      "ObjID = 0", "Flow материал = Water"}));
  EXPECT_EQ(d.CellInfoById(d.CellCount + 1), lines({"КО отсутствует!"}));
}

TEST(DocUSCells, ShownCells) {
  TADoc d;
  makeHandCells(d);
  struct Case {
    int kind;
    std::uint8_t flow, solid;
    bool shown;
  } cases[] = {
      {1, 1, 0, true},   {1, 0, 1, false}, {1, 200, 0, false},  // a signed byte: 200 is negative
      {2, 0, 1, true},   {2, 1, 0, false}, {2, 0, 200, false}, {3, 0, 0, false},
      {3, 200, 0, true}, {3, 0, 1, true},  {0, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.flow) + " " +
                 std::to_string(c.solid));
    d.FieldKind = c.kind;
    d.Cells[1].FlowMat = c.flow;
    d.Cells[1].StructMat = c.solid;
    EXPECT_EQ(d.IsUSCellShown(1), c.shown);
  }
  EXPECT_FALSE(d.IsUSCellShown(0));
  EXPECT_FALSE(d.IsUSCellShown(d.CellCount + 1));
}

TEST(DocUSCells, FieldExtremes) {
  // ties keep the earlier cell
  TADoc h;
  makeHandCells(h);
  SetNodeField(h, [](float, float, float) { return 4.0f; });
  float lo = 0, hi = 0;
  TUSExtreme a{9, 9, 9, 9}, b{9, 9, 9, 9};
  h.USFieldMinMax(lo, hi, a, b);
  EXPECT_EQ(lo, 4);
  EXPECT_EQ(hi, 4);
  EXPECT_EQ(a.Cell, 1);
  EXPECT_EQ(b.Cell, 1);
  EXPECT_EQ(b.I, 3);
  EXPECT_EQ(b.J, 2);

  for (const char* run : {"cylinder", "cylindercell"}) {
    SCOPED_TRACE(run);
    Cylinder c(run);
    TADoc& d = c.d;
    ASSERT_TRUE(d.LoadField(d.StepCount, VarNumber(d, "TG")));
    ASSERT_EQ(d.FieldKind, 1);
    // a plain scan of the shown cells' values (node means with node values)
    float want[2] = {1e30f, -1e30f};
    int cell[2] = {0, 0};
    for (int m = 1; m <= d.CellCount; ++m) {
      const TUSCell& x = d.Cells[std::size_t(m)];
      if (x.FlowMat == 0) continue;
      float v = d.Field[std::size_t(m)];
      if (d.DataMode == 2) {
        float s = 0;
        for (int n = 0; n < x.UsedNodes(); ++n) s += d.Field[std::size_t(x.NodeNo[std::size_t(n)])];
        v = s / float(x.UsedNodes());
      }
      if (v < want[0]) want[0] = v, cell[0] = m;
      if (v > want[1]) want[1] = v, cell[1] = m;
    }
    d.USFieldMinMax(lo, hi, a, b);
    EXPECT_EQ(lo, want[0]);
    EXPECT_EQ(hi, want[1]);
    EXPECT_EQ(a.Cell, cell[0]);
    EXPECT_EQ(b.Cell, cell[1]);
    const TUSCell& x = d.Cells[std::size_t(b.Cell)];
    EXPECT_EQ(b.I, x.I);
    EXPECT_EQ(b.J, x.J);
    EXPECT_EQ(b.K, x.K);
    // near the cylinder's 30 and the inlet's 20
    EXPECT_GT(hi, 29);
    EXPECT_NEAR(lo, 20, 1e-3);
    // no cell shown: structure variables on a grid of flow cells
    d.FieldKind = 2;
    d.USFieldMinMax(lo, hi, a, b);
    EXPECT_EQ(lo, 1e30f);
    EXPECT_EQ(hi, -1e30f);
    EXPECT_EQ(a.Cell, 0);
    EXPECT_EQ(b.Cell, 0);
  }
}

TEST(DocUSCells, PickingOnTheCylinder) {
  Cylinder c;
  TADoc& d = c.d;
  ASSERT_EQ(d.SlabAxis, 3);
  ASSERT_EQ(d.SlabPos, 1);
  // the point of the slab plane z = ZC[1] a vertical ray goes through
  const auto pick = [&](const scene::TAPoint4& p) {
    return d.PickUSCell({0, 0, -1, 0}, {p.x, p.y, 1, 1});
  };
  const auto inBox = [&](int m, const scene::TAPoint4& p) {
    const TUSCell& x = d.Cells[std::size_t(m)];
    return x.BoxMin[0] <= p.x && p.x <= x.BoxMax[0] && x.BoxMin[1] <= p.y && p.y <= x.BoxMax[1];
  };
  const auto side = [&](int f, float e) {
    const TFaceGeom& g = d.FaceGeom[std::size_t(f)];
    return scene::TAPoint4{g.Centre.x + e * g.Normal.x, g.Centre.y + e * g.Normal.y, 0, 0};
  };
  // two inner faces, across x and across y: the positive side is cell B, the other cell A, each
  // the cell whose box holds the point
  std::vector<int> inner, wall;
  for (int f = 1; f <= d.FaceCount; ++f) {
    const TUSFace& x = d.Faces[std::size_t(f)];
    if (inner.size() < 2 && x.CellA > 0 && x.CellB > 0 &&
        (x.Flags == (inner.empty() ? 0x40 : 0x08)) && f > 700)
      inner.push_back(f);
    if (wall.size() < 2 && (x.Flags & 0x1000) && x.CellA == 0 && x.CellB > 0 &&
        std::hypot(d.FaceGeom[std::size_t(f)].Centre.x - 0.1f,
                   d.FaceGeom[std::size_t(f)].Centre.y - 0.1f) < 0.03f)
      wall.push_back(f);
  }
  ASSERT_EQ(inner.size(), 2u);
  ASSERT_EQ(wall.size(), 2u);
  for (const int f : inner) {
    SCOPED_TRACE(f);
    const TUSFace& x = d.Faces[std::size_t(f)];
    const scene::TAPoint4 plus = side(f, 1e-4f), minus = side(f, -1e-4f);
    EXPECT_EQ(pick(plus), x.CellB);
    EXPECT_TRUE(inBox(x.CellB, plus));
    EXPECT_EQ(pick(minus), x.CellA);
    EXPECT_TRUE(inBox(x.CellA, minus));
  }
  // the cylinder's walls: cell A is none, B the flow cell on the positive side; marked as
  // flow/non-flow faces (0x800) they give B only when it has a flow material
  for (const int f : wall) {
    SCOPED_TRACE(f);
    TUSFace& x = d.Faces[std::size_t(f)];
    const scene::TAPoint4 plus = side(f, 1e-4f), minus = side(f, -1e-4f);
    EXPECT_EQ(pick(plus), x.CellB);
    EXPECT_TRUE(inBox(x.CellB, plus));
    EXPECT_EQ(pick(minus), 0);
    x.Flags = std::int16_t(x.Flags | 0x800);
    EXPECT_EQ(pick(plus), x.CellB);
    EXPECT_EQ(pick(minus), 0);
    const std::uint8_t flow = d.Cells[std::size_t(x.CellB)].FlowMat;
    d.Cells[std::size_t(x.CellB)].FlowMat = 0;
    EXPECT_EQ(pick(plus), 0);
    d.Cells[std::size_t(x.CellB)].FlowMat = flow;
    // with a cell A the rule names it
    x.CellA = 3;
    d.Cells[std::size_t(x.CellB)].FlowMat = 0;
    EXPECT_EQ(pick(plus), 3);
    EXPECT_EQ(pick(minus), 3);
    d.Cells[std::size_t(x.CellB)].FlowMat = flow;
    EXPECT_EQ(pick(plus), x.CellB);
  }
  // a ray parallel to the slab, a slab outside the grid
  EXPECT_EQ(d.PickUSCell({1, 0, 0, 0}, {0.1f, 0.05f, 0.005f, 1}), 0);
  d.SlabPos = 2;
  EXPECT_EQ(pick(side(inner[0], 1e-4f)), 0);
  d.SlabPos = 1;
  // no faces
  d.FaceCount = 0;
  EXPECT_EQ(pick(side(inner[0], 1e-4f)), 0);
}

TEST(DocUSCells, PickingOnACylindricalGrid) {
  // one cell of r 1..2, phi 0..1, z 0..1 and its face across phi at phi 0.5
  TADoc d;
  MakeUnstructured(d, {1.5}, {0.5}, {0.5});
  d.SetGridMode(4);
  d.X0 = 1;
  d.XMax = 2;
  d.Y0 = 0;
  d.YMax = 1;
  d.Z0 = 0;
  d.ZMax = 1;
  AddCell(d, 12, kHexIds, {1, 0, 0}, {2, 1, 1});
  AddCell(d, 12, kHexIds, {1, 0, 0}, {2, 1, 1});
  // a face across phi at phi 0.5 and a face across r at r 1.5, z 0.8 (grid coordinates)
  d.FaceCount = 2;
  d.Faces = {TUSFace{}, TUSFace{0x08, 0, 1, 2}, TUSFace{0x40, 0, 1, 2}};
  d.FaceGeom = {TFaceGeom{}, TFaceGeom{{1.5f, 0.5f, 0.5f, 1}, {0, 1, 0, 0}},
                TFaceGeom{{1.5f, 0.5f, 0.8f, 1}, {1, 0, 0, 0}}};
  // a slab across z: the ray down through (r 1.5, phi 0.45) and (r 1.5, phi 0.55)
  d.SlabAxis = 3;
  d.SlabPos = 1;
  for (const auto& [phi, cell] : {std::pair{0.45, 1}, std::pair{0.55, 2}}) {
    const float x = float(1.5 * std::cos(phi)), y = float(1.5 * std::sin(phi));
    EXPECT_EQ(d.PickUSCell({0, 0, -1, 0}, {x, y, 3, 1}), cell) << phi;
  }
  // a slab across phi: rays across the plane phi = 0.5 meet it at r 1.45 and 1.55, z 0.8
  d.SlabAxis = 2;
  const float n[2] = {float(std::sin(0.5)), float(-std::cos(0.5))};
  for (const auto& [r, cell] : {std::pair{1.45, 1}, std::pair{1.55, 2}}) {
    const float x = float(r * std::cos(0.5)), y = float(r * std::sin(0.5));
    EXPECT_EQ(d.PickUSCell({n[0], n[1], 0, 0}, {x - n[0], y - n[1], 0.8f, 1}), cell) << r;
  }
  const float x = float(1.5 * std::cos(0.5)), y = float(1.5 * std::sin(0.5));
  // a side without a cell of the grid
  d.Faces[2].CellB = -3;
  EXPECT_EQ(d.PickUSCell({n[0], n[1], 0, 0}, {float(1.55 * std::cos(0.5)) - n[0],
                                              float(1.55 * std::sin(0.5)) - n[1], 0.8f, 1}),
            0);
  // a radial slab
  d.SlabAxis = 1;
  EXPECT_EQ(d.PickUSCell({0, 0, -1, 0}, {x, y, 3, 1}), 0);
}

// ---- fieldscope-probe ---------------------------------------------------------------------

std::vector<std::string> probe(const std::vector<std::string>& args, int expect = 0) {
  kvtest::TempDir d;
  std::vector<std::string> argv = {KV_FIELDSCOPE_PROBE, realrun("cylinder", "cylinder.kgr")};
  argv.insert(argv.end(), args.begin(), args.end());
  const int status = kvtest::spawnWait(argv, kvtest::environWithout({}), {}, d.root() + "out");
  EXPECT_EQ(status, expect) << args.front();
  return kvtest::readlines(d.root() + "out");
}

TEST(DocUSCells, ProbeProgramPrintsTheReadOuts) {
  Cylinder c;
  TADoc& d = c.d;
  ASSERT_TRUE(d.LoadField(4, VarNumber(d, "TG")));
  const std::string step = "4", var = "TG";
  scene::TAPoint4 r;
  d.ValueAtPoint(r, 0.13f, 0.1f, 0.005f, d.FindCellX(0.13f), d.FindCellY(0.1f), d.FindCellZ(0.005f),
                 true);
  ASSERT_GT(r.x, 20);
  std::vector<std::string> out =
      probe({"--var", var, "--step", step, "--point", "0.13", "0.1", "0.005"});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(std::stof(out[1]), r.x);
  out = probe({"--var", var, "--step", step, "--point", "0.13", "0.1", "0.005", "--vector"});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], "0 0 0");  // the document reads no vector field yet

  const int n = d.GridLineValues(1, 1, 20, 1);
  out = probe({"--var", var, "--step", step, "--line", "1", "1", "20", "1"});
  ASSERT_EQ(out.size(), std::size_t(n) + 2);
  EXPECT_EQ(out[1], std::to_string(n));
  for (int s = 1; s <= n; ++s) {
    float at = 0, v = 0;
    ASSERT_EQ(std::sscanf(out[std::size_t(s) + 1].c_str(), "%g %g", &at, &v), 2);
    EXPECT_EQ(at, d.LineBuf1[std::size_t(s)]);
    EXPECT_EQ(v, d.LineBuf2[std::size_t(s)]);
  }

  out = probe({"--info", "40", "20", "1"});
  EXPECT_EQ(std::vector<std::string>(out.begin() + 1, out.end()),
            (std::vector<std::string>{"id 816", "Level = 0", "CellID = 816", "dX =         0.01",
                                      "dY =         0.01", "dZ =         0.01", "Тип КО = Flow",
                                      "ObjID = 0", "Flow материал = Water"}));
  out = probe({"--info-id", "0"});
  EXPECT_EQ(out.back(), "КО отсутствует!");

  float lo = 0, hi = 0;
  TUSExtreme a, b;
  d.USFieldMinMax(lo, hi, a, b);
  out = probe({"--var", var, "--step", step, "--minmax"});
  ASSERT_EQ(out.size(), 3u);
  char want[200];
  std::snprintf(want, sizeof want, "max %.9g cell %d %d %d %d", hi, b.Cell, b.I, b.J, b.K);
  EXPECT_EQ(out[2], want);
  std::snprintf(want, sizeof want, "min %.9g cell %d %d %d %d", lo, a.Cell, a.I, a.J, a.K);
  EXPECT_EQ(out[1], want);

  // the unstructured read-outs refuse a structured grid; a bad point is a usage error
  kvtest::TempDir t;
  EXPECT_EQ(kvtest::spawnWait({KV_FIELDSCOPE_PROBE, realrun("heatcav", "heatcav.kgr"), "--minmax"},
                              kvtest::environWithout({}), {}, t.root() + "out"),
            2);
  probe({"--point", "0.1", "x", "0"}, 2);
}

}  // namespace
}  // namespace fieldscope
