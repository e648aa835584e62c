// The result document on the real-run fixture and on files made from it: what fieldscope-probe
// prints against hydrocore's own VTK files and casefile's whole-grid reader, the grid, step and
// field tables, and damaged copies of both grid kinds.
#include "gui/postview/aDoc.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/kcbl.h"
#include "casefile/kgr.h"
#include "casefile/kphi.h"
#include "casefile/krs.h"
#include "casefile/testing/kgrfile.h"
#include "casefile/testing/krsfield.h"
#include "casefile/testing/vtkread.h"
#include "ftools/atFile.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"
#include "gui/common/kvFormat.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/aContext.h"

namespace fieldscope {
namespace {

namespace fs = std::filesystem;

std::string realrun(const std::string& run, const std::string& file) {
  return std::string(KV_REALRUNS) + "/" + run + "/" + file;
}

// Copies files of a run into the folder; returns the folder as a prefix.
std::string copyRun(const kvtest::TempDir& d, const std::string& run,
                    const std::vector<std::string>& files) {
  for (const std::string& f : files)
    fs::copy_file(realrun(run, f), d.path() / f, fs::copy_options::overwrite_existing);
  return d.root();
}

struct Opened {
  guitest::RecordingServices services;
  TADoc doc;
  bool ok = false;
  explicit Opened(const std::string& path) { ok = doc.OpenCase(QString::fromStdString(path)); }
  QStringList boxes() const { return services.messages.texts(); }
};

// The lines fieldscope-probe prints.
std::vector<std::string> probe(const std::vector<std::string>& args, int expect = 0) {
  kvtest::TempDir d;
  std::vector<std::string> argv = {KV_FIELDSCOPE_PROBE};
  argv.insert(argv.end(), args.begin(), args.end());
  const int status = kvtest::spawnWait(argv, kvtest::environWithout({}), {}, d.root() + "out");
  EXPECT_EQ(status, expect) << args.front();
  return kvtest::readlines(d.root() + "out");
}

// A VTK file of a run as VTK's reader finds it, read from a copy (the fixture stays as it is);
// the scalar arrays by "celldata NAME" and "pointdata NAME".
struct Vtk {
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> cells;
  std::map<std::string, std::vector<double>> data;
};
Vtk readRunVtk(const std::string& file) {
  kvtest::TempDir d;
  const std::string copy = d.root() + "copy.vtk";
  fs::copy_file(file, copy);
  const vtkread::Read r = vtkread::readVtk(copy);
  Vtk v{r.points, r.cells, {}};
  for (const auto& [name, tuples] : r.arrays)
    for (const std::vector<double>& t : tuples)
      if (t.size() == 1) v.data[name].push_back(t[0]);
  return v;
}

float cleaned(double v) {
  const double m = std::fabs(v);
  if (m < 1e-33) return 0.0f;
  if (m > 1e33) return float(v < 0 ? -1e33 : 1e33);
  return float(v);
}

// ---- end to end ---------------------------------------------------------------------------

TEST(DocRealRuns, CavityFieldsAreTheCellDataOfHydrocoresVtkFiles) {
  const std::string grid = realrun("heatcav", "heatcav.kgr");
  std::vector<std::string> files;  // step files in list order
  for (const std::string& l : probe({grid}))
    if (l.rfind("step ", 0) == 0) files.push_back(l.substr(l.find(" file ") + 6, 12));
  // the final save (time 0) first, then by header time
  ASSERT_EQ(files, (std::vector<std::string>{"heatcav0.krs", "heatcav1.krs", "heatcav2.krs",
                                             "heatcav3.krs"}));
  for (std::size_t s = 0; s < files.size(); ++s) {
    const std::string vtkName = realrun("heatcav", files[s].substr(0, 8) + ".vtk");
    const Vtk vtk = readRunVtk(vtkName);
    for (const char* var : {"TG", "PF"}) {
      SCOPED_TRACE(files[s] + " " + var);
      // (x, y) of each cell of the dump and its value
      std::map<std::pair<float, float>, float> dump;
      for (const std::string& l :
           probe({grid, "--var", var, "--step", std::to_string(s + 1), "--dump"})) {
        if (l.rfind("field", 0) == 0) continue;
        std::istringstream in(l);
        int i = 0, j = 0, k = 0;
        float x = 0, y = 0, z = 0, v = 0;
        in >> i >> j >> k >> x >> y >> z >> v;
        dump[{x, y}] = v;
      }
      const std::vector<double>& want = vtk.data.at(std::string("celldata ") + var);
      ASSERT_EQ(want.size(), vtk.cells.size());
      ASSERT_EQ(vtk.cells.size(), 400u);
      for (std::size_t c = 0; c < vtk.cells.size(); ++c) {
        double cx = 0, cy = 0;
        for (const int p : vtk.cells[c]) {
          cx += vtk.points[std::size_t(p)][0] / double(vtk.cells[c].size());
          cy += vtk.points[std::size_t(p)][1] / double(vtk.cells[c].size());
        }
        // the cell of the dump whose centre is nearest
        auto best = dump.begin();
        double dist = 1e300;
        for (auto it = dump.begin(); it != dump.end(); ++it) {
          const double e = std::hypot(it->first.first - cx, it->first.second - cy);
          if (e < dist) dist = e, best = it;
        }
        ASSERT_LT(dist, 1e-6) << c;
        EXPECT_EQ(best->second, cleaned(want[c])) << "cell " << c;
      }
    }
  }
}

// The slab table of the cavity's last step shows hydrocore's VTK cell data in the table
// format; its slab node values take the corner cells' values at the corners.
TEST(DocRealRuns, CavitySlabTableAndNodeValues) {
  const std::string grid = realrun("heatcav", "heatcav.kgr");
  const std::vector<std::string> step = {grid, "--var", "TG", "--step", "4"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = step;
    a.insert(a.end(), more.begin(), more.end());
    return probe(a);
  };
  // the centre of each cell (i, j) from the dump
  std::map<std::pair<int, int>, std::pair<double, double>> centre;
  std::map<std::pair<int, int>, std::string> value;
  for (const std::string& l : with({"--dump"})) {
    if (l.rfind("field", 0) == 0) continue;
    std::istringstream in(l);
    int i = 0, j = 0, k = 0;
    double x = 0, y = 0, z = 0;
    std::string v;
    in >> i >> j >> k >> x >> y >> z >> v;
    centre[{i, j}] = {x, y};
    value[{i, j}] = v;
  }
  // TG's valid range takes the boundary cells too
  ASSERT_EQ(centre.size(), 22u * 22);
  const Vtk vtk = readRunVtk(realrun("heatcav", "heatcav3.vtk"));
  const std::vector<double>& tg = vtk.data.at("celldata TG");
  const auto vtkAt = [&](double x, double y) {
    double best = 1e300, v = 0;
    for (std::size_t c = 0; c < vtk.cells.size(); ++c) {
      double cx = 0, cy = 0;
      for (const int p : vtk.cells[c]) {
        cx += vtk.points[std::size_t(p)][0] / double(vtk.cells[c].size());
        cy += vtk.points[std::size_t(p)][1] / double(vtk.cells[c].size());
      }
      const double e = std::hypot(cx - x, cy - y);
      if (e < best) best = e, v = tg[c];
    }
    EXPECT_LT(best, 1e-6);
    return v;
  };

  const std::vector<std::string> table = with({"--slab", "3", "1"});
  ASSERT_GE(table.size(), 3u);
  EXPECT_EQ(table[1].substr(0, 29), "table rows 23 columns 23 widt");
  const auto cells = [](const std::string& line) {
    QStringList t = QString::fromStdString(line).split('\t');
    return t;
  };
  const QStringList head = cells(table[2]);
  ASSERT_EQ(head.size(), 23);
  EXPECT_EQ(head[0], "Iy/Ix=");
  EXPECT_EQ(head[1], "1");
  EXPECT_EQ(head[22], "22");
  ASSERT_EQ(table.size(), 3u + 22);
  for (int j = 1; j <= 22; ++j) {
    const QStringList row = cells(table[std::size_t(j) + 2]);
    ASSERT_EQ(row.size(), 23);
    EXPECT_EQ(row[0], QString::number(j));
    for (int i = 1; i <= 22; ++i) {
      // the inner cells are the VTK file's, the boundary cells the document's own
      const bool inner = i > 1 && i < 22 && j > 1 && j < 22;
      const auto [x, y] = centre.at({i, j});
      const double v = inner ? double(cleaned(vtkAt(x, y))) : std::stod(value.at({i, j}));
      ASSERT_EQ(row[i], gui::kvFormat("%12.5g", {v})) << i << " " << j;
    }
  }

  const std::vector<std::string> nodes = with({"--nodes", "3", "1"});
  ASSERT_EQ(nodes.size(), 1u + 22 * 22);
  const auto node = [&](int q, int r) {
    std::istringstream in(nodes[std::size_t(q + (r - 1) * 22)]);
    int a = 0, b = 0;
    std::string v;
    in >> a >> b >> v;
    EXPECT_EQ(a, q);
    EXPECT_EQ(b, r);
    return v;
  };
  const auto cell = [&](int i, int j) {
    return with({"--cell", std::to_string(i), std::to_string(j), "1"}).back();
  };
  EXPECT_EQ(node(2, 2), cell(1, 1));
  EXPECT_EQ(node(22, 22), cell(22, 22));
  // an inner node lies between its four cells' values
  const double n = std::stod(node(11, 11));
  const double lo = std::min({std::stod(value[{10, 10}]), std::stod(value[{11, 10}]),
                              std::stod(value[{11, 11}]), std::stod(value[{10, 11}])});
  const double hi = std::max({std::stod(value[{10, 10}]), std::stod(value[{11, 10}]),
                              std::stod(value[{11, 11}]), std::stod(value[{10, 11}])});
  EXPECT_GE(n, lo);
  EXPECT_LE(n, hi);
}

TEST(DocRealRuns, CylinderNodesCellsAndLayersAreTheFilesOwn) {
  const cftest::KgrUsFile whole = cftest::readKgrUsFile(realrun("cylinder", "cylinder.kgr"));
  Opened o(realrun("cylinder", "cylinder.kgr"));
  ASSERT_TRUE(o.ok);
  EXPECT_TRUE(o.boxes().isEmpty()) << o.boxes().join("|").toStdString();
  const TADoc& d = o.doc;
  const cf::KgrUnstructured& g = whole.grid;
  ASSERT_EQ(d.CellCount, g.sizes.NoCells);
  ASSERT_EQ(d.FaceCount, g.sizes.NoFaces);
  ASSERT_EQ(d.NodeCount, g.sizes.NoNodes);
  EXPECT_EQ(d.PatchCount, std::int32_t(g.objects.size()));
  for (std::int32_t k = 1; k <= d.CellCount; ++k) {
    const cf::KgrUsCell& c = g.cells[std::size_t(k) - 1];
    const TUSCell& m = d.Cells[std::size_t(k)];
    ASSERT_EQ(m.Shape, std::uint8_t(c.bytes[4])) << k;
    ASSERT_EQ(m.I, c.words[0]) << k;
    ASSERT_EQ(m.Level, std::uint8_t(c.bytes[0])) << k;
    ASSERT_EQ(d.BadCellFlags[std::size_t(k)], std::uint16_t(c.words[4])) << k;
    for (std::size_t n = 2; n < c.ints.size(); ++n) ASSERT_EQ(m.NodeNo[n - 2], c.ints[n]) << k;
  }
  for (std::int32_t f = 1; f <= d.FaceCount; ++f) {
    ASSERT_EQ(d.Faces[std::size_t(f)].CellA, g.faces[std::size_t(f) - 1].ints[0]) << f;
    ASSERT_EQ(d.Faces[std::size_t(f)].Flags, g.faces[std::size_t(f) - 1].words[0]) << f;
    for (std::size_t n = 0; n < 6; ++n)
      ASSERT_EQ(d.FaceNodes[std::size_t(f)][n], g.faces[std::size_t(f) - 1].ints[n + 2]) << f;
  }
  // every patch found the count its record gives
  for (int n = 1; n <= d.PatchCount; ++n) {
    const TPatchRec& p = d.PatchRecs[std::size_t(n)];
    const scene::TScenePatch& s = d.Patches[std::size_t(n) - 1];
    if (p.USKind == 1 || p.USKind == 4) {
      EXPECT_EQ(std::int32_t(s.UCells.size()), p.USCellCount);
    }
    if (p.USKind == 2 || p.USKind == 5) {
      EXPECT_EQ(std::int32_t(s.UFaces.size()), p.USFaceCount);
    }
  }

  // node values of TG at each step are the VTK point data at the same nodes
  ASSERT_EQ(d.DataMode, 2);
  int tg = 0;
  for (int v = 1; v <= d.VarCount; ++v)
    if (d.Vars[std::size_t(v)].Name == "TG") tg = v;
  ASSERT_GT(tg, 0);
  TADoc& doc = o.doc;
  for (int s = 1; s <= doc.StepCount; ++s) {
    const std::string krs = doc.Steps[std::size_t(s) - 1].Info.ResultFile;
    const Vtk vtk = readRunVtk(realrun("cylinder", krs.substr(0, krs.size() - 4) + ".vtk"));
    ASSERT_TRUE(doc.LoadField(s, tg));
    std::map<std::array<float, 3>, double> byPoint;
    for (std::size_t p = 0; p < vtk.points.size(); ++p)
      byPoint[{float(vtk.points[p][0]), float(vtk.points[p][1]), float(vtk.points[p][2])}] =
          vtk.data.at("pointdata TG")[p];
    for (std::int32_t n = 1; n <= doc.NodeCount; ++n) {
      const auto it = byPoint.find(doc.Nodes[std::size_t(n)]);
      ASSERT_NE(it, byPoint.end()) << "node " << n;
      EXPECT_NEAR(doc.Field[std::size_t(n)], it->second, 1e-6 * std::fabs(it->second) + 1e-30)
          << "node " << n;
    }
  }

  // the cut boundary layers of the case compiled with CBLpatch
  Opened cbl(realrun("cylindercbl", "cylinder.kgr"));
  ASSERT_TRUE(cbl.ok);
  EXPECT_TRUE(cbl.doc.HasCBL);
  std::int32_t layers = 0;
  std::vector<cf::KcblPair> pairs;
  ASSERT_TRUE(cf::readKcbl(realrun("cylindercbl", "cylinder.kcbl"), layers, pairs));
  ASSERT_FALSE(pairs.empty());
  std::vector<std::int32_t> want(std::size_t(cbl.doc.CellCount) + 1, 0);
  for (const cf::KcblPair& p : pairs) want[std::size_t(p.cell)] = p.layer;
  for (std::int32_t k = 1; k <= cbl.doc.CellCount; ++k)
    ASSERT_EQ(cbl.doc.Cells[std::size_t(k)].CBLLayer, want[std::size_t(k)]) << k;
}

// ---- the grid table -----------------------------------------------------------------------

// A structured grid file: NX x NY x NZ cells of growing sizes from 0, flow material 1 when
// flow, structure material 1 when solid, the objects and the title.
void writeStkGrid(const std::string& name, int nx, int ny, int nz, bool flow,
                  const std::vector<cf::GridObject>& objects = {}, bool isbin = true,
                  bool solid = false, const std::string& title = "grid") {
  os::Unit u;
  ASSERT_TRUE(isbin ? u.open_binary(name, os::OpenStatus::Replace)
                    : u.open_text(name, os::OpenStatus::Replace));
  cf::KgrHeader h;
  h.title = title;
  if (flow) h.flow = {"Water"};
  if (solid) h.structs = {"Steel"};
  h.domain = {0, float(nx), 0, float(ny), 0, float(nz)};
  cf::StkGrid g;
  g.NX = nx;
  g.NY = ny;
  g.NZ = nz;
  const auto axis = [](int n, cf::Array1<float>& f, cf::Array1<float>& c, cf::Array1<float>& s) {
    f = cf::Array1<float>(n);
    c = cf::Array1<float>(n);
    s = cf::Array1<float>(n);
    for (int i = 1; i <= n; ++i) {
      s(i) = 1.0f + 0.5f * float(i);
      f(i) = i == 1 ? 0.0f : f(i - 1) + s(i - 1);
      c(i) = f(i) + 0.5f * s(i);
    }
  };
  axis(nx, g.xface, g.x, g.dx);
  axis(ny, g.yface, g.y, g.dy);
  axis(nz, g.zface, g.z, g.dz);
  ASSERT_TRUE(cf::writeKgrHeader(u, h, isbin));
  ASSERT_TRUE(cf::writeKgrAxes(u, g, isbin));
  for (const std::int8_t mat : {std::int8_t(flow ? 1 : 0), std::int8_t(solid ? 2 : 0)}) {
    if (mat == 0) continue;
    cf::Array3<std::int8_t> m({1, 1, 1}, {nx, ny, nz});
    for (std::int8_t& b : m.span()) b = mat;
    ASSERT_TRUE(cf::writeKgrByteField(u, m, nx, ny, nz, isbin));
  }
  ASSERT_TRUE(ft::atwriteint(u, std::int32_t(objects.size()), isbin));
  for (const cf::GridObject& o : objects) ASSERT_TRUE(cf::writeKgrObject(u, o, nx, isbin));
  ASSERT_TRUE(u.close());
}

TEST(DocGrid, StructuredTable) {
  kvtest::TempDir d;
  struct Case {
    int nx, ny, nz;
    bool flow, solid;
    int dims, slabAxis, slabPos;
    std::string title;
    QString read;
  };
  // titles: UTF-8 as it stands, other bytes as CP1251
  for (const Case& c :
       {Case{1, 6, 5, false, false, 2, 1, 1, "Плоский", "Плоский"},
        Case{5, 1, 4, true, false, 2, 2, 1, "\xcf\xeb\xee\xf1\xea\xe8\xe9", "Плоский"},
        Case{5, 4, 3, true, true, 3, 3, 2, "grid", "grid"},
        Case{5, 4, 3, false, true, 3, 3, 2, "solid", "solid"}}) {
    SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + "x" + std::to_string(c.nz));
    writeStkGrid(d.root() + "g.kgr", c.nx, c.ny, c.nz, c.flow, {}, true, c.solid, c.title);
    Opened o(d.root() + "g.kgr");
    ASSERT_TRUE(o.ok);
    const TADoc& doc = o.doc;
    EXPECT_EQ(doc.Dimensions, c.dims);
    EXPECT_EQ(doc.SlabAxis, c.slabAxis);
    EXPECT_EQ(doc.SlabPos, c.slabPos);
    EXPECT_EQ(doc.IFirst, c.nx == 1 ? 1 : 2);
    EXPECT_EQ(doc.ILast, c.nx == 1 ? 1 : c.nx - 1);
    EXPECT_EQ(doc.JLast, c.ny == 1 ? 1 : c.ny - 1);
    if (c.nx == 1) {
      EXPECT_EQ(doc.XF[2], doc.XF[1] + doc.DX[1]);
    }
    EXPECT_EQ(doc.FX[1], 1.0f);
    if (c.nx > 2) {
      EXPECT_EQ(doc.FX[std::size_t(c.nx)], 1.0f);
      EXPECT_FLOAT_EQ(doc.FX[2], doc.DX[2] * 0.5f / float(doc.XC[2] - doc.XC[1]));
    }
    // a byte block only for a name table that is not empty: the patch count after them reads 0
    EXPECT_EQ(doc.PatchCount, 0);
    EXPECT_EQ(doc.CellFlowMat[std::size_t(doc.CellIndex(c.nx, c.ny, c.nz))], c.flow ? 1 : 0);
    EXPECT_EQ(doc.CellStructMat[std::size_t(doc.CellIndex(c.nx, 1, 1))], c.solid ? 2 : 0);
    EXPECT_EQ(doc.Title, c.read);
    EXPECT_EQ(doc.FlowMatNames[0], "???");
    EXPECT_EQ(doc.AxisNames[5], "XY");
    EXPECT_TRUE(doc.GridLoaded);
    EXPECT_FALSE(doc.HasResults);
    EXPECT_TRUE(o.boxes().isEmpty());
  }
}

TEST(DocGrid, VersionTextFormAndPatchMasks) {
  // the cylinder rewritten as version 210 reads as 211 but for the flag words
  kvtest::TempDir d;
  cftest::KgrUsFile g = cftest::readKgrUsFile(realrun("cylinder", "cylinder.kgr"));
  g.header.version = 210;
  cftest::writeKgrUsFile(d.root() + "cylinder.kgr", g, true);
  Opened v211(realrun("cylinder", "cylinder.kgr"));
  Opened v210(d.root() + "cylinder.kgr");
  ASSERT_TRUE(v210.ok);
  ASSERT_EQ(v210.doc.CellCount, v211.doc.CellCount);
  EXPECT_TRUE(v210.doc.BadCellFlags.empty());
  for (std::int32_t k = 1; k <= v211.doc.CellCount; ++k) {
    ASSERT_EQ(v210.doc.Cells[std::size_t(k)].NodeNo, v211.doc.Cells[std::size_t(k)].NodeNo);
    ASSERT_EQ(v210.doc.Cells[std::size_t(k)].Centre, v211.doc.Cells[std::size_t(k)].Centre);
  }
  // the text form of the octree cavity equals its binary twin to the text's 6 digits
  Opened bin(realrun("heatcavoct", "heatcavoct.kgr"));
  Opened text(realrun("heatcavocttext", "heatcavoct.kgr"));
  ASSERT_TRUE(bin.ok && text.ok);
  ASSERT_EQ(bin.doc.CellCount, text.doc.CellCount);
  ASSERT_EQ(bin.doc.FaceCount, text.doc.FaceCount);
  const auto near = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
    for (std::size_t i = 0; i < 3; ++i)
      if (std::fabs(a[i] - b[i]) > 1e-6f) return false;
    return true;
  };
  for (std::int32_t k = 1; k <= bin.doc.CellCount; ++k) {
    ASSERT_EQ(bin.doc.Cells[std::size_t(k)].NodeNo, text.doc.Cells[std::size_t(k)].NodeNo);
    ASSERT_TRUE(near(bin.doc.Cells[std::size_t(k)].Centre, text.doc.Cells[std::size_t(k)].Centre));
  }
  for (std::int32_t n = 1; n <= bin.doc.NodeCount; ++n)
    ASSERT_TRUE(near(bin.doc.Nodes[std::size_t(n)], text.doc.Nodes[std::size_t(n)])) << n;
  for (std::int32_t f = 1; f <= bin.doc.FaceCount; ++f)
    ASSERT_EQ(bin.doc.FaceNodes[std::size_t(f)], text.doc.FaceNodes[std::size_t(f)]) << f;
  for (int n = 1; n <= bin.doc.PatchCount; ++n)
    EXPECT_EQ(bin.doc.Patches[std::size_t(n) - 1].UFaces,
              text.doc.Patches[std::size_t(n) - 1].UFaces);

  // a structured patch keeps its mask with the member bit 128, and the uniform word
  cf::GridObject blk;
  blk.Name = "Blk";
  blk.Kind = cf::kObjVolume;
  blk.ixF = 2, blk.ixL = 3, blk.iyF = 2, blk.iyL = 2, blk.izF = 1, blk.izL = 1;
  blk.TypeCode = 150;
  blk.IsMapCV = true;
  blk.Flags = {cf::kObjCellBit | 1, cf::kObjCellBit | 2};
  cf::GridObject low;
  low.Name = "Low";
  low.Kind = cf::kObjBS;
  low.ixF = 2, low.ixL = 4, low.iyF = 1, low.iyL = 1, low.izF = 1, low.izL = 1;
  low.IsMapCV = false;
  low.Uniform = 8;
  for (const bool isbin : {true, false}) {
    writeStkGrid(d.root() + "m.kgr", 5, 4, 1, true, {blk, low}, isbin);
    Opened o(d.root() + "m.kgr");
    ASSERT_TRUE(o.ok) << isbin;
    ASSERT_EQ(o.doc.PatchCount, 2);
    const TPatchRec& b = o.doc.PatchRecs[1];
    EXPECT_EQ(b.Name, "Blk");
    EXPECT_TRUE(b.HasCellMask);
    EXPECT_EQ(b.CellMask, blk.Flags);
    EXPECT_EQ(b.ViewCode, 150);
    EXPECT_FALSE(o.doc.Patches[0].Shown);
    EXPECT_EQ(o.doc.Patches[0].TypeCode, 150);
    EXPECT_EQ(o.doc.PatchRecs[2].Uniform, 8);
    EXPECT_TRUE(o.doc.PatchRecs[2].CellMask.empty());
  }
}

TEST(DocGrid, FacesInBlocks) {
  // 40^3 hexahedra have 196800 faces: one block of 100000 and the rest
  kvtest::TempDir d;
  const cftest::KgrUsFile g = cftest::kgrUsBox(40, 40, 40, {1, 1, 1});
  ASSERT_GT(g.grid.sizes.NoFaces, 100000);
  ASSERT_LT(g.grid.sizes.NoFaces, 200000);
  cftest::writeKgrUsFile(d.root() + "box.kgr", g, true);
  Opened o(d.root() + "box.kgr");
  ASSERT_TRUE(o.ok);
  ASSERT_EQ(o.doc.FaceCount, g.grid.sizes.NoFaces);
  for (std::int32_t f = 1; f <= o.doc.FaceCount; ++f) {
    const cf::KgrUsFace& w = g.grid.faces[std::size_t(f) - 1];
    ASSERT_EQ(o.doc.Faces[std::size_t(f)].CellB, w.ints[1]) << f;
    for (std::size_t n = 0; n < 6; ++n)
      ASSERT_EQ(o.doc.FaceNodes[std::size_t(f)][n], w.ints[n + 2]) << f;
  }
  // a unit normal and the mean of the nodes
  const TFaceGeom& last = o.doc.FaceGeom[std::size_t(o.doc.FaceCount)];
  EXPECT_FLOAT_EQ(
      last.Normal.x * last.Normal.x + last.Normal.y * last.Normal.y + last.Normal.z * last.Normal.z,
      1.0f);
  EXPECT_EQ(last.Centre.w, 1.0f);
  EXPECT_EQ(o.doc.Dimensions, 3);
  EXPECT_EQ(o.doc.SlabAxis, 3);
  EXPECT_EQ(o.doc.SlabPos, 2);
}

TEST(DocGrid, DamagedGridsAreRefused) {
  kvtest::TempDir d;
  const auto bytes = [](const std::string& f) { return kvtest::bytesOf(f); };
  const std::string cav = bytes(realrun("heatcav", "heatcav.kgr"));
  const std::string cyl = bytes(realrun("cylinder", "cylinder.kgr"));
  const QString badGrid = "Неверная структура файла геометрии";
  // truncated copies: every cut gives false with a box, never a crash
  for (const std::string* whole : {&cav, &cyl}) {
    for (const double part : {0.02, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99}) {
      const std::string path =
          d.write("t.kgr", whole->substr(0, std::size_t(double(whole->size()) * part)));
      Opened o(path);
      EXPECT_FALSE(o.ok) << part;
      EXPECT_EQ(o.boxes().size(), 1) << part;
    }
  }
  // a cell count inflated beyond the file: refused before anything is sized by it
  cftest::KgrUsFile g = cftest::readKgrUsFile(realrun("cylinder", "cylinder.kgr"));
  const cftest::KgrUsWritten w = cftest::writeKgrUsFile(d.root() + "c.kgr", g, true);
  (void)w;
  for (const int word : {4, 5, 9}) {  // NoCells, NoFaces, NoNodes of the sizes record
    std::string b = bytes(d.root() + "c.kgr");
    // the sizes record follows the header: find it by its known values
    const std::int32_t want[3] = {g.grid.sizes.NFX, g.grid.sizes.NFY, g.grid.sizes.NFZ};
    const std::size_t at = b.find(std::string(reinterpret_cast<const char*>(want), 12));
    ASSERT_NE(at, std::string::npos);
    const std::int32_t huge = 400000000;
    b.replace(at + 4 * std::size_t(word), 4, reinterpret_cast<const char*>(&huge), 4);
    Opened o(d.write("i.kgr", b));
    EXPECT_FALSE(o.ok) << word;
    EXPECT_EQ(o.boxes(), QStringList{badGrid}) << word;
  }
  // a cell outside the background grid, a level above MaxLevel: refused; a patch count beyond
  // the grid's cells: the patch keeps what it finds, nothing sized by the count
  for (const int fault : {0, 1, 2}) {
    cftest::KgrUsFile c = cftest::readKgrUsFile(realrun("cylinder", "cylinder.kgr"));
    if (fault == 0) c.grid.cells[5].words[0] = std::int16_t(c.grid.sizes.NFX + 1);
    if (fault == 1) c.grid.cells[5].bytes[0] = std::int8_t(c.grid.sizes.MaxLevel + 1);
    if (fault == 2)
      for (cf::GridObject& o : c.grid.objects) o.NoCells = o.NoFaces = 400000000;
    cftest::writeKgrUsFile(d.root() + "f.kgr", c, true);
    Opened o(d.root() + "f.kgr");
    EXPECT_EQ(o.ok, fault == 2) << fault;
    if (fault < 2) {
      EXPECT_EQ(o.boxes(), QStringList{badGrid}) << fault;
    } else {
      for (int n = 1; n <= o.doc.PatchCount; ++n) {
        EXPECT_LE(o.doc.Patches[std::size_t(n) - 1].UCells.size(), std::size_t(o.doc.CellCount));
        EXPECT_LE(o.doc.Patches[std::size_t(n) - 1].UFaces.size(), std::size_t(o.doc.FaceCount));
      }
      ASSERT_FALSE(o.boxes().isEmpty());
      EXPECT_TRUE(o.boxes()[0].startsWith("Неверная структура US-патча "))
          << o.boxes()[0].toStdString();
    }
  }
  // a structured grid whose axes promise more cells than the file holds
  writeStkGrid(d.root() + "s.kgr", 100, 100, 100, true);
  fs::resize_file(d.root() + "s.kgr", fs::file_size(d.root() + "s.kgr") - 500000);
  Opened s(d.root() + "s.kgr");
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.boxes(), QStringList{badGrid});
  // a missing grid file and a file of another kind
  Opened none(d.root() + "none.kgr");
  EXPECT_FALSE(none.ok);
  ASSERT_EQ(none.boxes().size(), 1);
  EXPECT_TRUE(none.boxes()[0].startsWith("Файл геометрии\n"));
  Opened other(d.write("o.kgr", "$B$KRS$3.01$ and more"));
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.boxes(), QStringList{badGrid});
}

// ---- the steps table ------------------------------------------------------------------------

TEST(DocSteps, StepsTable) {
  kvtest::TempDir d;
  const std::string dir =
      copyRun(d, "heatcav", {"heatcav.kgr", "heatcav.kphi", "heatcav1.krs", "heatcav2.krs"});
  // c1, c10, c2 by their times; files of other names, other grids and counts are skipped
  fs::rename(dir + "heatcav.kgr", dir + "c.kgr");
  fs::rename(dir + "heatcav.kphi", dir + "c.kphi");
  const std::string k1 = kvtest::bytesOf(realrun("heatcav", "heatcav1.krs"));
  const std::string k2 = kvtest::bytesOf(realrun("heatcav", "heatcav2.krs"));
  const std::string k3 = kvtest::bytesOf(realrun("heatcav", "heatcav3.krs"));
  d.write("c1.krs", k3);   // time 149
  d.write("c10.krs", k1);  // 49
  d.write("C2.KRS", k2);   // 99
  d.write("c1b.krs", k1);
  d.write("c.krs", k1);
  const auto changed = [&](int item, std::int32_t value) {
    std::string b = k1;
    b.replace(28 + 4 * std::size_t(item), 4, reinterpret_cast<const char*>(&value), 4);
    return b;
  };
  {
    // NZ, and five flow-development reals: a skipped step sets no count of the accepted ones
    std::string b = changed(4, 2);
    const std::int32_t five = 5;
    b.replace(28 + 4 * 10, 4, reinterpret_cast<const char*>(&five), 4);
    d.write("c20.krs", b);
  }
  d.write("c21.krs", changed(0, 3));  // grid kind
  d.write("c22.krs", changed(7, 3));  // PHI count
  d.write("c23.krs", changed(5, 7));  // cell count
  d.write("c1_VOFS_10.vtk", "# vtk DataFile Version 3.0\n");
  fs::remove(dir + "heatcav1.krs");
  fs::remove(dir + "heatcav2.krs");
  Opened o(dir + "c.kgr");
  ASSERT_TRUE(o.ok);
  EXPECT_TRUE(o.boxes().isEmpty()) << o.boxes().join("|").toStdString();
  const TADoc& doc = o.doc;
  ASSERT_EQ(doc.StepCount, 3);
  std::vector<std::string> order;
  for (const TStepEntry& e : doc.Steps) order.push_back(e.Info.ResultFile);
  EXPECT_EQ(order, (std::vector<std::string>{"c10.krs", "C2.KRS", "c1.krs"}));
  EXPECT_EQ(doc.Steps[0].Text, "49 ,сек");
  EXPECT_TRUE(doc.Steps[0].Info.VofFile.empty());
  EXPECT_FLOAT_EQ(doc.FirstTime, 49);
  EXPECT_FLOAT_EQ(doc.LastTime, 149);
  EXPECT_EQ(doc.DataMode, 1);
  EXPECT_EQ(doc.DataCount, 0);
  EXPECT_EQ(doc.DevStateCount, 8);
  EXPECT_FALSE(doc.HasVofSurfaces);

  // a free-surface file beside a step, named by the step text as it stands (found by the open
  // rule: its last component lower-cased)
  d.write("c_vofs_10.vtk", "# vtk DataFile Version 3.0\n");
  Opened vof(dir + "c.kgr");
  EXPECT_EQ(vof.doc.Steps[0].Info.VofFile, "c_vofs_10.vtk");
  EXPECT_TRUE(vof.doc.Steps[1].Info.VofFile.empty());
  EXPECT_TRUE(vof.doc.HasVofSurfaces);

  // no step: the warning [2], times 0 and 1
  // of two data modes the first found is kept
  for (const char* f : {"c1.krs", "C2.KRS"}) fs::remove(dir + f);
  d.write("c24.krs", changed(1, 2));
  Opened modes(dir + "c.kgr");
  EXPECT_EQ(modes.doc.StepCount, 1);
  for (const char* f : {"c10.krs", "c24.krs"}) fs::remove(dir + f);
  Opened none(dir + "c.kgr");
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.boxes(), QStringList{"Отсутствуют файлы результатов[2]"});
  EXPECT_FALSE(none.doc.HasResults);
  EXPECT_EQ(none.doc.FirstTime, 0);
  EXPECT_EQ(none.doc.LastTime, 1);
  EXPECT_EQ(none.doc.DataMode, 2);
  // a variables file of another kind: [1], no variables
  d.write("c.kphi", "$B$KGR$3.01$xxxxxxxxxxxx");
  Opened bad(dir + "c.kgr");
  EXPECT_TRUE(bad.ok);
  EXPECT_EQ(bad.boxes(), QStringList{"Отсутствуют файлы результатов[1]"});
  EXPECT_EQ(bad.doc.VarCount, 0);
  // only the grid: no message; a path with another extension names the same case
  fs::remove(dir + "c.kphi");
  Opened grid(dir + "c.krs");
  EXPECT_TRUE(grid.ok);
  EXPECT_TRUE(grid.boxes().isEmpty());
  EXPECT_TRUE(grid.doc.GridLoaded);
}

TEST(DocSteps, VariablesFileFlagsAndSort) {
  kvtest::TempDir d;
  cf::KphiFile f;
  f.phi = {{"ugx", 1, cf::KphiLocation::Flow},
           {"Tl", 0, cf::KphiLocation::Flow},
           {"EpsTur", 0, cf::KphiLocation::Flow},
           {"W", -1, cf::KphiLocation::Other}};
  f.user = {{"U1", 7, cf::KphiLocation::Struct}};
  f.vectors = {{"none", {0, 0, 0}}, {"far", {1, 9, 0}}};
  os::Unit u;
  ASSERT_TRUE(u.open_binary(d.root() + "c.kphi", os::OpenStatus::Replace));
  ASSERT_TRUE(cf::writeKphi(u, f));
  ASSERT_TRUE(u.close());
  writeStkGrid(d.root() + "c.kgr", 5, 4, 1, true);
  Opened o(d.root() + "c.kgr");
  const TADoc& doc = o.doc;
  EXPECT_TRUE(doc.HasVelocity);
  EXPECT_TRUE(doc.HasTemperature);
  EXPECT_TRUE(doc.HasTurbulence);
  EXPECT_EQ(doc.VarCount, 5);
  EXPECT_TRUE(doc.Vars[1].OnFaceX);
  EXPECT_FALSE(doc.Vars[4].OnFaceX || doc.Vars[4].OnFaceY || doc.Vars[4].OnFaceZ);
  EXPECT_FALSE(doc.Vars[5].OnFaceX || doc.Vars[5].OnFaceY || doc.Vars[5].OnFaceZ);
  EXPECT_EQ(doc.Vars[5].Kind, 2);
  EXPECT_TRUE(doc.Vectors[1].Available);
  EXPECT_FALSE(doc.Vectors[2].Available);
  EXPECT_TRUE(doc.HasVectors);  // a vector without components is available

  TADoc s;
  for (const float t : {2.0f, 0.5f, 1.0f, 0.5f, 3.0f}) {
    TStepEntry e;
    e.Info.Time = t;
    e.Text = QString::number(double(t));
    s.Steps.push_back(e);
  }
  s.SortStepsByTime();
  QStringList texts;
  for (const TStepEntry& e : s.Steps) texts << e.Text;
  EXPECT_EQ(texts, (QStringList{"0.5", "0.5", "1", "2", "3"}));
}

// ---- the field table ------------------------------------------------------------------------

// A case of NX x NY x NZ cells with the variables A (centre) and UGX (lower X faces), and one
// user scalar; step 1 holds i + 10 j + 100 k in A and its negative in UGX.
struct FieldCase {
  kvtest::TempDir dir;
  std::string prefix;
  cftest::KrsFieldGrid grid;
  FieldCase(int nx, int ny, int nz, bool isbin = true) {
    prefix = dir.root() + "f";
    writeStkGrid(prefix + ".kgr", nx, ny, nz, true);
    cf::KphiFile f;
    f.phi = {{"A", 0, cf::KphiLocation::Flow}, {"UGX", 1, cf::KphiLocation::Flow}};
    f.user = {{"B", 0, cf::KphiLocation::Flow}};
    f.scalars = {"S"};
    os::Unit u;
    EXPECT_TRUE(u.open_binary(prefix + ".kphi", os::OpenStatus::Replace));
    EXPECT_TRUE(cf::writeKphi(u, f));
    EXPECT_TRUE(u.close());
    grid = cftest::readKrsFieldGrid(prefix);
    write("1", isbin, [](int v, const cftest::KrsFieldPoint& p) {
      const float x = float(p.i + 10 * p.j + 100 * p.k);
      return v == 0 ? x : v == 1 ? -x : 0.5f * x;
    });
  }
  void write(const std::string& step, bool isbin, const cftest::KrsFieldValue& value) {
    cftest::KrsFieldOptions o;
    o.isbin = isbin;
    o.UserScal = {7.0f};
    cftest::writeKrsField(grid, prefix, step, o, value);
  }
};

TEST(DocField, OffsetsEqualTheSequentialReader) {
  for (const char* run : {"heatcav", "cylinder"}) {
    SCOPED_TRACE(run);
    const std::string name = realrun(run, std::string(run) + "2.krs");
    os::Unit u;
    const int form = cf::krsOpen(u, name);
    ASSERT_EQ(form, 1);
    cf::KrsUnitIn in(u, true);
    cf::KrsHeader h;
    ASSERT_TRUE(cf::krsReadHeader(in, h));
    EXPECT_EQ(h.Head.NoDevReals, 8);
    EXPECT_EQ(cf::krsUserScalOffset(h.Head), std::ftell(u.file()) - 4 * h.Head.NoUSERSCAL);
    const std::string bytes = kvtest::bytesOf(name);
    std::vector<float> v(std::size_t(cf::krsVariableSize(h.Head)));
    for (std::int32_t k = 1; k <= h.Head.NoPHI + h.Head.NoSavedUSER; ++k) {
      EXPECT_EQ(cf::krsVariableOffset(h.Head, k), std::ftell(u.file())) << k;
      ASSERT_TRUE(cf::krsReadVariable(in, h.Head, v));
      EXPECT_EQ(
          0, std::memcmp(v.data(), bytes.data() + cf::krsVariableOffset(h.Head, k), 4 * v.size()));
    }
    EXPECT_EQ(cf::krsVariableOffset(h.Head, 0), -1);
  }
}

TEST(DocField, LoadFieldTable) {
  FieldCase c(5, 4, 3);
  Opened o(c.prefix + ".kgr");
  ASSERT_TRUE(o.ok);
  TADoc& d = o.doc;
  ASSERT_EQ(d.StepCount, 1);
  // out of range: false, Field untouched
  d.Field[7] = 42;
  for (const auto& [step, var] :
       {std::pair{0, 1}, std::pair{2, 1}, std::pair{1, 0}, std::pair{1, 4}}) {
    EXPECT_FALSE(d.LoadField(step, var));
    EXPECT_EQ(d.Field[7], 42);
  }
  EXPECT_EQ(d.FieldIFirst, 0);
  // A: every cell i + 10j + 100k, the edges and corners copies of their named neighbours
  ASSERT_TRUE(d.LoadField(1, 1));
  const auto at = [&](int i, int j, int k) { return d.Field[std::size_t(d.CellIndex(i, j, k))]; };
  const auto cell = [](int i, int j, int k) { return float(i + 10 * j + 100 * k); };
  EXPECT_EQ(d.FieldIFirst, 1);
  EXPECT_EQ(at(3, 2, 2), cell(3, 2, 2));  // inner
  EXPECT_EQ(at(1, 2, 2), cell(1, 2, 2));  // a face cell stays
  EXPECT_EQ(at(1, 1, 2), cell(1, 2, 2));  // edge along Z
  EXPECT_EQ(at(5, 4, 2), cell(5, 3, 2));  // edge along Z
  EXPECT_EQ(at(3, 1, 1), cell(3, 2, 1));  // edge along X
  EXPECT_EQ(at(3, 4, 3), cell(3, 3, 3));  // edge along X
  EXPECT_EQ(at(1, 2, 3), cell(2, 2, 3));  // edge along Y
  EXPECT_EQ(at(1, 1, 1), at(2, 1, 1));    // corners by the last step
  EXPECT_EQ(at(5, 4, 1), at(5, 4, 2));
  EXPECT_EQ(at(5, 4, 3), at(4, 4, 3));
  EXPECT_EQ(d.FieldMin, cell(2, 2, 1));
  EXPECT_EQ(d.FieldMax, cell(4, 3, 3));
  EXPECT_EQ(d.CurrentVar, 1);
  // UGX lies on the lower X faces: from index 2, at XF
  ASSERT_TRUE(d.LoadField(1, 2));
  EXPECT_TRUE(d.StaggeredX);
  EXPECT_EQ(d.FieldIFirst, 2);
  EXPECT_EQ(d.PosX[3], float(d.XF[3]));
  EXPECT_EQ(d.PosY[2], float(d.YC[2]));
  // the user field after the PHI variables
  ASSERT_TRUE(d.LoadField(1, 3));
  EXPECT_EQ(at(3, 2, 2), 0.5f * cell(3, 2, 2));

  // the text form of the same step reads the same values
  FieldCase t(5, 4, 3, false);
  Opened ot(t.prefix + ".kgr");
  for (int v = 1; v <= 3; ++v) {
    ASSERT_TRUE(ot.doc.LoadField(1, v));
    ASSERT_TRUE(d.LoadField(1, v));
    EXPECT_EQ(ot.doc.Field, d.Field) << v;
  }

  // cleaning, NaN and infinities
  struct Clean {
    std::vector<float> put;  // at three inner cells, 0 elsewhere
    std::vector<float> want;
    float min, max;
  };
  const float nan = std::nanf(""), inf = INFINITY;
  for (const Clean& k : {Clean{{3e-34f, -2e35f, 1.0f}, {0, -1e33f, 1}, -1e33f, 1},
                         Clean{{5e-31f, -5e-31f, 0}, {5e-31f, -5e-31f, 0}, -1, 1},
                         Clean{{nan, 2.0f, inf}, {nan, 2, 1e33f}, 0, 1e33f},
                         // the floats next to both limits go by the limits in double precision
                         Clean{{std::nextafter(1e-33f, 0.0f), 1e-33f, std::nextafter(1e-33f, 1.0f)},
                               {cleaned(std::nextafter(1e-33f, 0.0f)), cleaned(1e-33f),
                                cleaned(std::nextafter(1e-33f, 1.0f))},
                               -1,
                               1},
                         Clean{{-std::nextafter(1e33f, 0.0f), 1e33f, std::nextafter(1e33f, inf)},
                               {cleaned(-std::nextafter(1e33f, 0.0f)), cleaned(1e33f),
                                cleaned(std::nextafter(1e33f, inf))},
                               cleaned(-std::nextafter(1e33f, 0.0f)),
                               cleaned(1e33f)}}) {
    c.write("1", true, [&](int v, const cftest::KrsFieldPoint& p) {
      if (v != 0 || p.j != 2 || p.k != 2 || p.i < 2 || p.i > 4) return 0.0f;
      return k.put[std::size_t(p.i - 2)];
    });
    ASSERT_TRUE(d.LoadField(1, 1));
    for (int i = 2; i <= 4; ++i) {
      const float want = k.want[std::size_t(i - 2)];
      if (std::isnan(want))
        EXPECT_TRUE(std::isnan(at(i, 2, 2)));
      else
        EXPECT_EQ(at(i, 2, 2), want) << i;
    }
    EXPECT_EQ(d.FieldMin, k.min);
    EXPECT_EQ(d.FieldMax, k.max);
  }
  c.write("1", true, [&](int, const cftest::KrsFieldPoint&) { return nan; });
  ASSERT_TRUE(d.LoadField(1, 1));
  EXPECT_EQ(d.FieldMin, -1);
  EXPECT_EQ(d.FieldMax, 1);

  // a step file removed after the opening: false and its path for the read-error box; a short
  // one: false alone
  fs::rename(c.prefix + "1.krs", c.prefix + "1.bak");
  d.ReadFailed = false;
  EXPECT_FALSE(d.LoadField(1, 1));
  EXPECT_TRUE(d.ReadFailed);
  EXPECT_EQ(d.ReadFailedPath, c.prefix + "1.krs");
  const std::string whole = kvtest::bytesOf(c.prefix + "1.bak");
  c.dir.write("f1.krs", whole.substr(0, whole.size() - 8));
  d.ReadFailed = false;
  EXPECT_TRUE(d.LoadField(1, 1));
  EXPECT_FALSE(d.LoadField(1, 3));
  EXPECT_FALSE(d.ReadFailed);
}

TEST(DocField, PlanesAndLinesCopyTheirCorners) {
  struct Case {
    int nx, ny, nz;
    std::array<int, 3> corner, from;
  };
  for (const Case& c : {Case{1, 4, 3, {1, 1, 1}, {1, 2, 1}}, Case{5, 1, 3, {5, 1, 3}, {4, 1, 3}},
                        Case{5, 4, 1, {1, 4, 1}, {2, 4, 1}}, Case{5, 1, 1, {1, 1, 1}, {1, 1, 1}}}) {
    SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + "x" + std::to_string(c.nz));
    FieldCase f(c.nx, c.ny, c.nz);
    Opened o(f.prefix + ".kgr");
    ASSERT_TRUE(o.doc.LoadField(1, 1));
    const auto [i, j, k] = c.corner;
    const auto [si, sj, sk] = c.from;
    EXPECT_EQ(o.doc.Field[std::size_t(o.doc.CellIndex(i, j, k))], float(si + 10 * sj + 100 * sk));
    if (c.ny == 1 && c.nz == 1) {  // one cell along two axes: nothing copied
      for (int x = 1; x <= c.nx; ++x) EXPECT_EQ(o.doc.Field[std::size_t(x)], float(x + 10 + 100));
    }
  }
}

TEST(DocField, UnstructuredStepVariable) {
  // values per cell of a binary and of a text step against the cell data of the run's VTK files
  struct Case {
    const char *run, *grid;
    double tolerance;  // the text form holds 6 digits ("(6E13.6)")
  };
  for (const Case& c :
       {Case{"cylindercell", "cylinder", 0}, Case{"heatcavocttext", "heatcavoct", 5e-6}}) {
    SCOPED_TRACE(c.run);
    Opened o(realrun(c.run, std::string(c.grid) + ".kgr"));
    ASSERT_TRUE(o.ok);
    TADoc& d = o.doc;
    ASSERT_EQ(d.DataMode, 1);
    ASSERT_EQ(d.DataCount, d.CellCount);
    const std::string krs = d.Steps[1].Info.ResultFile;
    const Vtk vtk = readRunVtk(realrun(c.run, krs.substr(0, krs.size() - 4) + ".vtk"));
    ASSERT_TRUE(d.LoadField(2, 4));
    EXPECT_EQ(d.CurrentVar, 4);
    const std::vector<double>& tg = vtk.data.at("celldata TG");
    ASSERT_EQ(tg.size(), std::size_t(d.CellCount));
    float lo = 1e30f, hi = -1e30f;
    for (std::int32_t n = 1; n <= d.CellCount; ++n) {
      const float v = d.Field[std::size_t(n)];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      // the same cell: its centre lies in the VTK cell's box
      std::array<double, 3> vlo{1e30, 1e30, 1e30}, vhi{-1e30, -1e30, -1e30};
      for (const int p : vtk.cells[std::size_t(n) - 1])
        for (std::size_t a = 0; a < 3; ++a) {
          vlo[a] = std::min(vlo[a], vtk.points[std::size_t(p)][a]);
          vhi[a] = std::max(vhi[a], vtk.points[std::size_t(p)][a]);
        }
      for (std::size_t a = 0; a < 3; ++a) {
        ASSERT_GE(d.Cells[std::size_t(n)].Centre[a], vlo[a] - 1e-6) << n;
        ASSERT_LE(d.Cells[std::size_t(n)].Centre[a], vhi[a] + 1e-6) << n;
      }
      if (c.tolerance == 0)
        EXPECT_EQ(v, cleaned(tg[std::size_t(n) - 1])) << n;
      else
        EXPECT_NEAR(v, tg[std::size_t(n) - 1],
                    c.tolerance * std::fabs(tg[std::size_t(n) - 1]) + 1e-30)
            << n;
    }
    EXPECT_EQ(d.FieldMin, lo);
    EXPECT_EQ(d.FieldMax, hi);
    EXPECT_FALSE(d.LoadField(d.StepCount + 1, 1));
    EXPECT_FALSE(d.LoadField(1, d.VarCount + 1));
  }
}

TEST(DocContext, HoldsTheCurrentDocument) {
  TFieldscopeContext ctx;
  EXPECT_EQ(ctx.CurrentDoc, nullptr);
  guitest::RecordingServices services;
  auto doc = std::make_unique<TADoc>();
  ASSERT_TRUE(doc->OpenCase(QString::fromStdString(realrun("heatcav", "heatcav.kgr"))));
  ctx.CurrentDoc = std::move(doc);
  EXPECT_TRUE(ctx.CurrentDoc->HasResults);
  // a second document leaves the first untouched
  TADoc second;
  EXPECT_TRUE(second.OpenCase(QString::fromStdString(realrun("cylinder", "cylinder.kgr"))));
  EXPECT_TRUE(ctx.CurrentDoc->IsStructured);
  EXPECT_EQ(ctx.CurrentDoc->StepCount, 4);
}

}  // namespace
}  // namespace fieldscope
