// The fields of an unstructured grid in a serial run on their way to the results files and
// back: node values made from cell values and gradients on the minigrid box (the gradient and
// the volume method, boundary and contact faces, bounds, phases, the axis face of a cylindrical
// grid), the variable records written and read back, and the cell-order maps that carry the
// values of one numbering of the cells over to another.
#include "core/output/uskResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/output/acResults.h"
#include "core/output/uskCellOrder.h"
#include "core/testing/cordfile.h"
#include "core/testing/hctest.h"
#include "core/testing/stkcase.h"
#include "core/testing/uskgradbox.h"
#include "ftools/tests/kvtest.h"

namespace {

using hc::i32;
using usktest::shuffled;
using usktest::writeCord;
using Lines = std::vector<std::string>;
using usktest::linear;
using usktest::Vec;

const Vec kSlope{2.0, -3.0, 0.5};

// The minigrid box of sp (serially) with the PHI variables of the names, every field linear
// with kSlope (usF8, usF4, usFBV, usTG_FS), bounds wide open.
struct NodeBox {
  kvtest::TempDir dir;
  hc::HcContext c;
  NodeBox(const hc::MgUnstructSpec& sp, const std::vector<usktest::GradVar>& vars) {
    usktest::gradBox(c, sp, vars);
    c.main.CaseBase = dir.root() + "box";
    cf::KidMain& m = c.cas.Main;
    m.NoPHI = static_cast<i32>(vars.size());
    for (i32 i = 1; i <= m.NoPHI; ++i) {
      usktest::linearField(c, i, kSlope, 1.5 * i);
      c.cas.PhiINFO(i).CurMinValue = -1e30;
      c.cas.PhiINFO(i).CurMaxValue = 1e30;
    }
  }
  hc::UskGrid& g() { return c.ugrid.grid; }
  // The node values of variable i from its cell values and the exact gradient kSlope.
  void nodesExact(i32 i, i32 kind = hc::kUskFieldPhi) {
    hc::uskGatherCells(c, i, kind);
    for (i32 cell = 1; cell <= g().NoCells; ++cell)
      for (std::size_t j = 0; j < 3; ++j) g().usgradbuf(cell)[j] = static_cast<float>(kSlope[j]);
    hc::uskCellToNodes(c, i, kind);
  }
  // The nodes of the boundary faces.
  std::set<i32> boundaryNodes() {
    std::set<i32> s;
    for (i32 f = 1; f <= g().NoFaceBS; ++f)
      for (i32 n : g().face_bs_nodes(f))
        if (n != 0) s.insert(n);
    return s;
  }
  std::string path(const std::string& f) const { return dir.root() + f; }
};

hc::MgUnstructSpec octree(bool jitter = false) {
  hc::MgUnstructSpec sp;
  sp.coarse = {4, 4, 2};
  sp.extent = {1.0f, 2.0f, 0.5f};
  sp.refine = true;
  sp.jitter = jitter;
  return sp;
}

double tolOf(double v) {
  return 4e-6 * std::max(1.0, std::abs(v));
}

// A linear field with its exact gradient on an octree with a refined octant and moved centres:
// every interior node (the hanging nodes of the refined octant among them) carries the field's
// value; every boundary node the mean of its boundary faces' values weighted by 1/area.
TEST(UskCellToNodes, LinearFieldOnTheOctree) {
  NodeBox b(octree(true), {{"T"}});
  b.nodesExact(1);
  const hc::UskGrid& g = b.g();
  const std::set<i32> bnd = b.boundaryNodes();
  int interior = 0, hanging = 0;
  std::map<i32, int> cellsOfNode;
  for (i32 cell = 1; cell <= g.NoCells; ++cell)
    for (i32 n : g.cell_nodes(cell))
      if (n != 0) ++cellsOfNode[n];
  for (i32 n = 1; n <= g.NoNodes; ++n) {
    if (bnd.count(n) != 0) continue;
    ++interior;
    if (cellsOfNode[n] != 8) ++hanging;
    const double want = linear(kSlope, g.nodes(n), 1.5);
    EXPECT_NEAR(g.phi_nodes(n), want, tolOf(want)) << n;
  }
  EXPECT_GT(interior, 0);
  EXPECT_GT(hanging, 0);
  // Boundary nodes: sum(u / A) / sum(1 / A) over their faces.
  std::map<i32, std::pair<double, double>> sums;
  for (i32 f = 1; f <= g.NoFaceBS; ++f) {
    const hc::UskFaceBS& r = g.facebs(f);
    for (i32 n : g.face_bs_nodes(r.SelfID)) {
      if (n == 0) continue;
      sums[n].first += b.c.fields.usFBV(f, 1) / r.Area;
      sums[n].second += 1.0 / r.Area;
    }
  }
  for (const auto& [n, s] : sums) {
    const double want = s.first / s.second;
    EXPECT_NEAR(g.phi_nodes(n), want, tolOf(want)) << n;
  }
}

// The volume method: each node the mean of its cells' values weighted by 1/volume; without
// boundary values (a user variable) the boundary nodes keep it too.
TEST(UskCellToNodes, VolumeMethod) {
  NodeBox b(octree(), {{"T"}});
  b.c.cas.Main.ModelCellToNodes = 2;
  b.nodesExact(1, hc::kUskFieldUser);
  const hc::UskGrid& g = b.g();
  std::vector<double> num(static_cast<std::size_t>(g.NoNodes) + 1), den(num.size());
  for (i32 cell = 1; cell <= g.NoCells; ++cell)
    for (i32 n : g.cell_nodes(cell)) {
      if (n == 0) continue;
      num[static_cast<std::size_t>(n)] += b.c.fields.usF4(cell, 1) / g.cells(cell).Volume;
      den[static_cast<std::size_t>(n)] += 1.0 / g.cells(cell).Volume;
    }
  for (i32 n = 1; n <= g.NoNodes; ++n) {
    const double want = num[static_cast<std::size_t>(n)] / den[static_cast<std::size_t>(n)];
    EXPECT_NEAR(g.phi_nodes(n), want, tolOf(want)) << n;
  }
}

// Node values never leave the bounds: a PHI variable's current minimum and maximum (of TG and
// TS together), a user variable's range over its cells.
TEST(UskCellToNodes, ValuesWithinTheBounds) {
  for (const bool volume : {false, true}) {
    NodeBox b(octree(true), {{"TG"}, {"TS", 5}});
    b.c.cas.PhiIdx.ITS = 2;
    b.c.cas.Main.ModelCellToNodes = volume ? 2 : 1;
    b.c.cas.PhiINFO(1).CurMinValue = 1.0;
    b.c.cas.PhiINFO(1).CurMaxValue = 2.0;
    b.c.cas.PhiINFO(2).CurMinValue = 0.5;
    b.c.cas.PhiINFO(2).CurMaxValue = 1.5;
    b.nodesExact(1);
    const hc::UskGrid& g = b.g();
    const auto [lo, hi] = std::minmax_element(g.phi_nodes.begin(), g.phi_nodes.end());
    EXPECT_EQ(*lo, 0.5f) << volume;
    EXPECT_EQ(*hi, 2.0f) << volume;
    // A user variable: within its cells' range, which a node in a corner of the box overshoots
    // with the gradient.
    b.nodesExact(1, hc::kUskFieldUser);
    float cmin = 1e30f, cmax = -1e30f;
    for (i32 cell = 1; cell <= g.NoCells; ++cell) {
      cmin = std::min(cmin, b.c.fields.usF4(cell, 1));
      cmax = std::max(cmax, b.c.fields.usF4(cell, 1));
    }
    const auto [ulo, uhi] = std::minmax_element(g.phi_nodes.begin(), g.phi_nodes.end());
    EXPECT_GE(*ulo, cmin) << volume;
    EXPECT_LE(*uhi, cmax) << volume;
    EXPECT_NEAR(*ulo, cmin, tolOf(cmin)) << volume;
    EXPECT_NEAR(*uhi, cmax, tolOf(cmax)) << volume;
  }
}

// A variable of the flow leaves out the structure cells (and one of the structure the flow
// cells): a node that touches only cells left out keeps 0 with the gradient method, unless a
// boundary face reaches it; TG and TS take every cell.
TEST(UskCellToNodes, PhaseLeavesOutTheOtherCells) {
  hc::MgUnstructSpec sp;
  sp.coarse = {4, 4, 4};
  sp.refine = false;
  sp.solidX = 2;  // the columns at x > 0.5 are structure
  NodeBox b(sp, {{"UGX"}, {"T", 5}, {"TS", 5}});
  const hc::UskGrid& g = b.g();
  const std::set<i32> bnd = b.boundaryNodes();
  for (const i32 i : {1, 2, 3}) {
    SCOPED_TRACE(i);
    b.nodesExact(i);
    int inStructure = 0, inFlow = 0;
    for (i32 n = 1; n <= g.NoNodes; ++n) {
      if (bnd.count(n) != 0) continue;
      const float x = g.nodes(n)[0];
      const double want = linear(kSlope, g.nodes(n), 1.5 * i);
      if (x > 0.6f) {
        ++inStructure;
        EXPECT_NEAR(g.phi_nodes(n), i == 1 ? 0.0 : want, tolOf(want)) << n;
      } else if (x < 0.4f) {
        ++inFlow;
        EXPECT_NEAR(g.phi_nodes(n), i == 2 ? 0.0 : want, tolOf(want)) << n;
      }
    }
    EXPECT_GT(inStructure, 0);
    EXPECT_GT(inFlow, 0);
  }
}

// The contact faces of a serial run give TG and TS the mean of their contact values on their
// nodes (the nodes on the box's boundary keep the boundary faces' values).
TEST(UskCellToNodes, ContactFacesOfTheTemperatures) {
  hc::MgUnstructSpec sp;
  sp.coarse = {4, 4, 4};
  sp.refine = false;
  sp.solidX = 2;
  NodeBox b(sp, {{"TG"}, {"TS", 5}});
  b.c.cas.PhiIdx.ITS = 2;
  cf::Array<double, 2>& fs = b.c.fields.usTG_FS;
  for (i32 k = fs.lo(0); k <= fs.hi(0); ++k) fs(k, 1) = 42.0;
  const hc::UskGrid& g = b.g();
  ASSERT_GT(b.c.ugrid.lists.NoFCFaces, 0);
  const std::set<i32> bnd = b.boundaryNodes();
  int onContact = 0;
  for (const i32 i : {1, 2}) {
    b.nodesExact(i);
    for (i32 n = 1; n <= g.NoNodes; ++n) {
      if (bnd.count(n) != 0 || std::abs(g.nodes(n)[0] - 0.5f) > 1e-6f) continue;
      ++onContact;
      EXPECT_EQ(g.phi_nodes(n), 42.0f) << n;
    }
  }
  EXPECT_GT(onContact, 0);
}

// The boundary faces' weights: 1/area; on a cylindrical grid (TypeMesh 4) a face of no area on
// the axis weighs by its cell's size along Z; on a Cartesian one such a face has no weight.
TEST(UskBoundaryNodeValues, ZeroAreaAxisFace) {
  hc::MgUnstructSpec sp;
  sp.coarse = {1, 1, 1};
  sp.refine = false;
  sp.extent = {1.0f, 3.0f, 2.0f};
  for (const std::int32_t TypeMesh : {3, 4}) {
    NodeBox b(sp, {{"T"}});
    hc::UskGrid& g = b.g();
    g.TypeMesh = TypeMesh;
    i32 axis = 0;  // the low X face
    for (i32 f = 1; f <= g.NoFaceBS; ++f)
      if (g.facebs(f).Centre[0] < 1e-6f) axis = f;
    ASSERT_GT(axis, 0);
    g.facebs(axis).Area = 0;
    cf::Array<double, 2>& FBV = b.c.fields.usFBV;
    for (i32 f = 1; f <= g.NoFaceBS; ++f) FBV(f, 1) = 10.0 * f;
    b.nodesExact(1);
    // The node at the origin: the low X, Y and Z faces.
    i32 origin = 0;
    for (i32 n = 1; n <= g.NoNodes; ++n)
      if (g.nodes(n) == hc::UskVec3{0, 0, 0}) origin = n;
    ASSERT_GT(origin, 0);
    double num = 0, den = 0;
    for (i32 f = 1; f <= g.NoFaceBS; ++f) {
      const hc::UskFaceBS& r = g.facebs(f);
      const auto& fn = g.face_bs_nodes(f);
      if (std::find(fn.begin(), fn.end(), origin) == fn.end()) continue;
      const double a = f == axis ? (TypeMesh == 4 ? 2.0 : 0.0) : r.Area;
      if (a == 0) continue;
      num += FBV(f, 1) / a;
      den += 1 / a;
    }
    EXPECT_NEAR(g.phi_nodes(origin), num / den, 1e-4) << TypeMesh;
  }
}

// ---- records and cell-order maps --------------------------------------------------------------

// The box with two variables, a results file of them written under one numbering (its .cord)
// and read back by a run whose .cord numbers the cells another way.
struct Records : NodeBox {
  std::vector<i32> oldA, oldB;
  Records() : NodeBox(octree(true), {{"T1"}, {"T2"}}) {
    const i32 N = g().NoCells;
    oldA = shuffled(N, 7);
    oldB = shuffled(N, 11);
    for (i32 i = 1; i <= 2; ++i)
      for (i32 cell = 1; cell <= N; ++cell) c.fields.usF8(cell, i) = 100.0 * i + cell + 0.25;
  }
  void save(std::int32_t DataMode) {
    writeCord(path("box.cord"), oldA);
    c.SaveCounter = 1;
    hc::acOpenResultFile(c, path("box1.krs"), DataMode, hc::acKrsRunValues(c));
    for (i32 i = 1; i <= 2; ++i) hc::uskWriteVariable(c, i, hc::kUskFieldPhi, DataMode);
    hc::acCloseResultFile(c);
  }
  // The restart from box1.krs under the numbering B.
  hctest::Ended restart() {
    writeCord(path("box.cord"), oldB);
    c.cas.Start = hc::StartKind::FromResults;
    c.cas.Main.NameStart = path("box1.krs");
    for (double& v : c.fields.usF8.span()) v = -1;
    return hctest::run([&] { hc::acReadRestart(c); });
  }
  // The current (B) number of the cell at results position p.
  i32 now(i32 p) const { return usktest::renumbered(oldA, oldB, p); }
};

// Cell values: the record holds every cell's value in the writer's numbering, the .sord beside
// the results that numbering's map; a run numbering its cells another way gets every value on
// the same cell.
TEST(UskRecords, CellValuesRestartedUnderAnotherNumbering) {
  Records t;
  const i32 N = t.g().NoCells;
  t.save(1);
  const std::string krs = hctest::slurp(t.path("box1.krs"));
  const std::size_t body = krs.size() - 2 * 4 * static_cast<std::size_t>(N);
  for (i32 i = 1; i <= 2; ++i)
    for (i32 p = 1; p <= N; ++p) {
      float v = 0;
      std::memcpy(&v, krs.data() + body + 4 * static_cast<std::size_t>((i - 1) * N + p - 1), 4);
      EXPECT_EQ(v, static_cast<float>(100.0 * i + p + 0.25)) << i << " " << p;
    }
  const std::string sord = hctest::slurp(t.path("box.sord"));
  ASSERT_EQ(sord.size(), 16u + 4u * static_cast<std::size_t>(N));
  std::vector<i32> map(static_cast<std::size_t>(N));
  std::memcpy(map.data(), sord.data() + 16, map.size() * 4);
  EXPECT_EQ(map, t.oldA);
  const hctest::Ended e = t.restart();
  EXPECT_EQ(e.code, INT_MIN);
  for (i32 i = 1; i <= 2; ++i)
    for (i32 p = 1; p <= N; ++p)
      EXPECT_EQ(t.c.fields.usF8(t.now(p), i), static_cast<float>(100.0 * i + p + 0.25)) << p;
  // The map of the .cord is released after the restart.
  EXPECT_TRUE(t.c.results.CellOrder.NewCellID.empty());
}

// Node values: each current cell gets the mean of the stored values at its own nodes.
TEST(UskRecords, NodeValuesRestartedUnderAnotherNumbering) {
  Records t;
  const hc::UskGrid& g = t.g();
  const i32 N = g.NoCells, NN = g.NoNodes;
  t.save(2);
  const std::string krs = hctest::slurp(t.path("box1.krs"));
  const std::size_t body = krs.size() - 2 * 4 * static_cast<std::size_t>(NN);
  std::vector<float> nodes(2 * static_cast<std::size_t>(NN));
  std::memcpy(nodes.data(), krs.data() + body, nodes.size() * 4);
  const hctest::Ended e = t.restart();
  EXPECT_EQ(e.code, INT_MIN);
  for (i32 i = 1; i <= 2; ++i)
    for (i32 k = 1; k <= N; ++k) {
      double sum = 0;
      int m = 0;
      for (i32 n : g.cell_nodes(k))
        if (n != 0) {
          sum += nodes[static_cast<std::size_t>((i - 1) * NN + n - 1)];
          ++m;
        }
      EXPECT_NEAR(t.c.fields.usF8(k, i), sum / m, 1e-4) << k;
    }
}

// A variable without its Restored flag consumes its record and keeps its values.
TEST(UskRecords, VariableNotRestoredKeepsItsValues) {
  Records t;
  t.save(1);
  t.c.cas.PhiINFO(1).Restored = false;
  EXPECT_EQ(t.restart().code, INT_MIN);
  const i32 N = t.g().NoCells;
  for (i32 k = 1; k <= N; ++k) EXPECT_EQ(t.c.fields.usF8(k, 1), -1.0) << k;
  for (i32 p = 1; p <= N; ++p)
    EXPECT_EQ(t.c.fields.usF8(t.now(p), 2), static_cast<float>(200.0 + p + 0.25)) << p;
}

// A restart without the results' .sord, or with one or a .cord that does not fit, stops with
// message 60 and the file's name.
TEST(UskRecords, MissingOrUnfittingMapStops) {
  for (const char* what :
       {"no .sord", "a .sord of another count", "no .cord", "not a permutation"}) {
    SCOPED_TRACE(what);
    Records t;
    t.save(1);
    const std::string w = what;
    std::string name = t.path("box.sord");
    if (w == "no .sord") std::filesystem::remove(name);
    if (w == "a .sord of another count") {
      std::string b = hctest::slurp(name);
      b[12] = static_cast<char>(b[12] + 1);
      std::ofstream(name, std::ios::binary) << b;
    }
    if (w == "not a permutation") {
      std::string b = hctest::slurp(name);
      std::memcpy(b.data() + 16, b.data() + 20, 4);
      std::ofstream(name, std::ios::binary) << b;
    }
    hctest::Ended e;
    if (w == "no .cord") {
      t.c.cas.Start = hc::StartKind::FromResults;
      t.c.cas.Main.NameStart = t.path("box1.krs");
      std::filesystem::remove(t.path("box.cord"));
      name = t.path("box.cord");
      e = hctest::run([&] { hc::acReadRestart(t.c); });
    } else {
      e = t.restart();
    }
    EXPECT_EQ(e.code, hc::kErrorStopCode);
    EXPECT_EQ(e.console, (Lines{"C1", "C60", " File=" + name}));
  }
}

// The .sord is written once per run from the .cord of the case: one of another cell count gives
// none, message 27 with the name once, and the run goes on.
TEST(UskWriteCellOrder, CordOfAnotherCountGivesNoSord) {
  NodeBox b(octree(), {{"T"}});
  writeCord(b.path("box.cord"), shuffled(b.g().NoCells + 1, 7));
  std::ofstream(b.path("box.sord")) << "old";
  for (int k = 0; k < 2; ++k) {
    const hctest::Ended e = hctest::run([&] { hc::uskWriteCellOrder(b.c); });
    EXPECT_EQ(e.code, INT_MIN);
    EXPECT_EQ(e.console, k == 0 ? Lines{"C27: File=" + b.path("box.sord")} : Lines{}) << k;
  }
  EXPECT_FALSE(std::filesystem::exists(b.path("box.sord")));
  // No later call retries, though the .cord now fits.
  writeCord(b.path("box.cord"), shuffled(b.g().NoCells, 7));
  hc::uskWriteCellOrder(b.c);
  EXPECT_FALSE(std::filesystem::exists(b.path("box.sord")));
}

// The .sord a restart looks for: beside the start file, a results file's stem without the
// digits of its SaveCount.
TEST(UskReadCellOrder, SordOfTheStartFile) {
  hc::HcContext c;
  c.main.CaseBase = "/r/run2";
  const struct {
    hc::StartKind start;
    std::string NameStart;
    std::int32_t SaveCount;
    std::string sord;
  } cases[] = {
      {hc::StartKind::FromResults, "/r/run25.krs", 5, "/r/run2.sord"},
      {hc::StartKind::FromResults, "/r/run0.krs", 0, "/r/run.sord"},
      {hc::StartKind::FromRestart, "/r/old12.kcp", 12, "/r/old12.sord"},
      {hc::StartKind::FromRestart, "", 3, "/r/run2.sord"},
  };
  for (const auto& k : cases) {
    c.cas.Start = k.start;
    c.cas.Main.NameStart = k.NameStart;
    c.results.CellOrder.StartSaveCount = k.SaveCount;
    EXPECT_EQ(hc::uskStartSordName(c), k.sord) << k.NameStart;
  }
}

}  // namespace
