// regrid on octree channels that casebuild compiles: a linear field mapped exactly onto a finer,
// shifted grid reaching above the old top (binary and text), placed cells on the cell-number
// field (common faces, retries, the wrap, the layers), the variable map and the turbulence
// floors, the solid cells of -addsw, the header and the order file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "utility/regrid/regrid.h"
#include "utility/regrid/tests/rgtest.h"

namespace {

namespace fs = std::filesystem;
using rgtest::GridCell;
using rgtest::Placed;

// The cases of every test, compiled once: old, a channel of 8 x 8 base cells refined along its
// walls; blk, the same with a block, whose cells the grid leaves out; new, a finer channel of
// 18 x 8 base cells over 3.6 x 0.8 x 2.4, shifted by (0.2, 0.1, 0.3) so that its top layer
// stands above the old grid, binary, and newt, the same grid as text.
class RegridCase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = rgtest::workFolder().release();
    rgtest::casebuild(dir(), rgtest::channel("old"));
    rgtest::Channel blk = rgtest::channel("blk");
    blk.block = true;
    rgtest::casebuild(dir(), blk);
    rgtest::casebuild(dir(), rgtest::channel("new", 18, 8, 3.6, 0.8, 2.4));
    cftest::KgrUsFile f = cftest::readKgrUsFile(path("new.kgr"));
    const std::array<float, 3> shift = {0.2f, 0.1f, 0.3f};
    for (auto& p : f.grid.nodes)
      for (std::size_t a = 0; a < 3; ++a) p[a] += shift[a];
    for (std::size_t k = 0; k < 6; ++k)
      for (float& v : f.grid.axes[k]) v += shift[k / 2];
    cftest::writeKgrUsFile(path("new.kgr"), f, true);
    cftest::writeKgrUsFile(path("newt.kgr"), f, false);
    for (const char* ext : {".cord", ".kphi"}) fs::copy_file(path("new") + ext, path("newt") + ext);
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string path(const std::string& name) { return (dir_->path() / name).string(); }
  static const fs::path& dir() { return dir_->path(); }
  static std::vector<GridCell> cells(const std::string& kgr) {
    return rgtest::gridCells(cftest::readKgrUsFile(path(kgr)));
  }
  // The cell-number field with zero gradients on the named old case.
  static void cellNumbers(const std::string& prefix) {
    rgtest::writeOldRun(
        dir(), prefix, [](int, const std::array<float, 3>&, std::int32_t n) { return float(n); },
        [](int, const std::array<float, 3>&, std::int32_t) { return std::array<float, 3>{}; });
  }
  static inline kvtest::TempDir* dir_ = nullptr;
};

float linear(int v, const std::array<float, 3>& p) {
  return static_cast<float>(v + 1) + 2 * p[0] + 3 * p[1] + 4 * p[2];
}

// Every new cell takes f at its centre, the cells above the old top (z 2) at the wrapped centre,
// whichever old cell holds it; the new restart has the new grid's counts in the new grid's form,
// every variable's flag 1, no face fluxes; the .sord is the second map of the new .cord.
TEST_F(RegridCase, LinearFieldMapsExactlyOntoAFinerShiftedGrid) {
  rgtest::writeOldRun(
      dir(), "old", [](int v, const std::array<float, 3>& p, std::int32_t) { return linear(v, p); },
      [](int, const std::array<float, 3>&, std::int32_t) {
        return std::array<float, 3>{2, 3, 4};
      });
  const std::vector<GridCell> fresh = cells("new.kgr");
  std::size_t above = 0;
  for (const GridCell& c : fresh) above += c.centre[2] > 2 ? 1 : 0;
  ASSERT_GT(above, 0u);
  for (const std::string prefix : {"new", "newt"}) {
    SCOPED_TRACE(prefix);
    const rgtest::Run r = rgtest::regrid(dir(), {"-i:old", "-o:" + prefix});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Предупреждение"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" *ОК: Переинтерполяция окончена.\n Для окончания нажмите ENTER...\n"),
              std::string::npos)
        << r.out;
    const std::string name = path(prefix + "_inter.kcp");
    const rgtest::Restart got = rgtest::readRestart(name);
    EXPECT_EQ(got.h.Kind, prefix == "new" ? "$B$KRS$3.01$" : "$T$KRS$3.01$");
    const cf::KrsHead& h = got.h.Head;
    EXPECT_EQ(h.TypeMesh, 3);
    EXPECT_EQ(h.DataMode, 1);
    EXPECT_EQ(h.NX, 36);
    EXPECT_EQ(h.NY, 16);
    EXPECT_EQ(h.NZ, 4) << "without its sign";
    EXPECT_EQ(h.NoCELLS, static_cast<std::int32_t>(fresh.size()));
    EXPECT_EQ(h.NoPHI, 4);
    EXPECT_EQ(got.h.Relax, std::vector<float>(4, 1.0f));
    EXPECT_TRUE(got.h.UserScal.empty());
    EXPECT_EQ(got.fluxes, 0);
    EXPECT_TRUE(got.ended);
    for (int v = 0; v < 4; ++v)
      for (const GridCell& c : fresh) {
        std::array<float, 3> at = c.centre;
        if (at[2] > 2) at[2] -= 2;
        const float want = linear(v, at);
        ASSERT_NEAR(got.values[static_cast<std::size_t>(v)][static_cast<std::size_t>(c.n - 1)],
                    want, 1e-5 * std::abs(want))
            << "variable " << v << " cell " << c.n;
      }
    const std::string sord = rgtest::readfile(path(prefix + "_inter.sord"));
    const std::string cord = rgtest::readfile(path(prefix + ".cord"));
    const std::size_t N = fresh.size();
    EXPECT_EQ(sord, "$B$ORD$2.22$" + cord.substr(12, 4) + cord.substr(16 + 4 * N));
  }
  // the binary restart: header, four variables, the count 0
  const std::size_t N = fresh.size();
  EXPECT_EQ(fs::file_size(path("new_inter.kcp")), 120 + 4 * 4 + 4 * 4 * N + 4);
}

// The cell-number field on the channel with a block at placed points; the counts' warnings with
// their last point and cell.
TEST_F(RegridCase, PlacedPointsFindTheirCells) {
  cellNumbers("blk");
  const cftest::KgrUsFile file = cftest::readKgrUsFile(path("blk.kgr"));
  const std::vector<GridCell> old = rgtest::gridCells(file);
  const auto lowest = [&](std::int32_t L, float x, float y) {
    const std::vector<std::int32_t> n = rgtest::holding(old, L, x, y);
    return n.empty() ? 0.0f : static_cast<float>(n.front());
  };
  const auto highest = [&](std::int32_t L, float x, float y) {
    const std::vector<std::int32_t> n = rgtest::holding(old, L, x, y);
    return n.empty() ? 0.0f : static_cast<float>(n.back());
  };
  // a common face along x in layer 2: the face of the first cell at x 1
  const GridCell* face = nullptr;
  for (const GridCell& c : old)
    if (c.layer == 2 && c.hi[0] == 1.0f && c.lo[1] > 0.3f) {
      face = &c;
      break;
    }
  ASSERT_NE(face, nullptr);
  const float fy = face->centre[1];
  ASSERT_EQ(rgtest::holding(old, 2, 1.0f, fy).size(), 2u);
  ASSERT_TRUE(rgtest::holding(old, 2, 1.75f, 0.5f).empty()) << "the block's hole";
  const struct {
    const char* what;
    Placed cell;
    float want;
  } points[] = {
      {"on a common face: the lower number", {{1.0f, fy, 0.75f}}, lowest(2, 1.0f, fy)},
      {"just outside the inlet: +x",
       {{-0.02f, 0.5f, 0.75f}, {0.1f, 0.1f, 0.1f}},
       highest(2, -0.02f + 0.06f, 0.5f)},
      {"in the block's hole, both ways: +x",
       {{1.75f, 0.5f, 0.75f}, {0.5f, 0.1f, 0.1f}},
       highest(2, 1.75f + 0.3f, 0.5f)},
      {"wrapped: z 5 is searched at 1",
       {{0.3f, 0.5f, 5.0f}},
       lowest(rgtest::layerOf(file, 1.0f), 0.3f, 0.5f)},
      {"the top: z 2 stays", {{0.3f, 0.5f, 2.0f}}, lowest(rgtest::layerOf(file, 2.0f), 0.3f, 0.5f)},
      {"out in xy", {{10.0f, 10.0f, 0.75f}}, 0.0f},
      {"below the first layer", {{0.5f, 0.5f, -0.1f}}, 0.0f},
  };
  std::vector<Placed> placed;
  for (const auto& p : points) placed.push_back(p.cell);
  rgtest::placedCase(dir(), "pts", path("blk.kgr"), path("blk.kphi"), placed);
  const rgtest::Run r = rgtest::regrid(dir(), {"-i:blk", "-o:pts", "-d"});
  ASSERT_EQ(r.status, 0) << r.out;
  const rgtest::Restart got = rgtest::readRestart(path("pts_inter.kcp"));
  ASSERT_EQ(got.values.size(), 4u);
  for (std::size_t k = 0; k < placed.size(); ++k) {
    if (k < 5) {
      ASSERT_NE(points[k].want, 0.0f) << points[k].what;
    }
    for (const std::vector<float>& v : got.values)
      EXPECT_EQ(v[k], points[k].want) << points[k].what;
  }
  const std::string warnings =
      " Предупреждение: Выход за границы РО по Z, NoCells=1\n"
      "  Point= { 0.5000    , 0.5000    ,-0.1000    }\n"
      "  iCELL=          7\n"
      " Предупреждение: Выход за границы РО по XY, NoCells=1\n"
      "  Point= {  10.00    ,  10.00    , 0.7500    }\n"
      "  iCELL=          6\n"
      " Предупреждение: Скорректировали границы РО по XY, NoCells=2\n"
      "  Point= {  1.750    , 0.5000    , 0.7500    }\n"
      "  iCELL=          3\n";
  EXPECT_NE(r.out.find(warnings + " Запись нового KCP файла...\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  IN (MinCellZ/MaxCellZ)="), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Обработано"), std::string::npos) << "fewer than 10 cells";

  // -outz:last: above the top, the second-highest layer's centre (z 1.25, layer 3)
  const rgtest::Run last = rgtest::regrid(dir(), {"-i:blk", "-o:pts", "-outz:last"});
  ASSERT_EQ(last.status, 0) << last.out;
  const float centre = (file.grid.axes[4][2] + file.grid.axes[5][2]) / 2;
  EXPECT_EQ(rgtest::readRestart(path("pts_inter.kcp")).values[0][3],
            lowest(rgtest::layerOf(file, centre), 0.3f, 0.5f));
}

// The old grid moved to z 1 .. 3: a point at 4.5 is searched at 2.5 (layer 3, from 2 to 2.5),
// wrapped over the layers from their first face; between two layers that do not touch (the
// second ends at 1.9) a point is outside in z.
TEST_F(RegridCase, WrapStartsAtTheFirstLayer) {
  cftest::KgrUsFile f = cftest::readKgrUsFile(path("blk.kgr"));
  for (auto& p : f.grid.nodes) p[2] += 1;
  for (std::size_t k : {4u, 5u})
    for (float& v : f.grid.axes[k]) v += 1;
  f.grid.axes[5][1] = 1.9f;
  cftest::writeKgrUsFile(path("up.kgr"), f, true);
  fs::copy_file(path("blk.kphi"), path("up.kphi"), fs::copy_options::overwrite_existing);
  cellNumbers("up");
  const std::vector<GridCell> old = rgtest::gridCells(f);
  rgtest::placedCase(dir(), "uppts", path("blk.kgr"), path("blk.kphi"),
                     {{{0.3f, 0.5f, 4.5f}}, {{0.3f, 0.5f, 1.95f}}});
  const rgtest::Run r = rgtest::regrid(dir(), {"-i:up", "-o:uppts"});
  ASSERT_EQ(r.status, 0) << r.out;
  const rgtest::Restart got = rgtest::readRestart(path("uppts_inter.kcp"));
  EXPECT_EQ(got.values[0][0],
            float(rgtest::holding(old, rgtest::layerOf(f, 2.5f), 0.3f, 0.5f).front()));
  EXPECT_EQ(got.values[0][1], 0.0f);
  EXPECT_NE(r.out.find(" Предупреждение: Выход за границы РО по Z, NoCells=1\n"
                       "  Point= { 0.3000    , 0.5000    ,  1.950    }\n"),
            std::string::npos)
      << r.out;
}

// The bins give the scan's cell, and the scan's counts, for points all over the old grid and
// around it, with and without retries.
TEST_F(RegridCase, BinsGiveTheScansCell) {
  regrid::RgRun st;
  st.OldCase = path("blk");
  regrid::rgReadKgr(st, true);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> x(-0.3f, 4.3f), y(-0.3f, 1.3f), z(-0.1f, 2.1f),
      s(0.0f, 0.4f);
  regrid::RgCounters a, b;
  std::size_t corrected = 0;
  for (std::int32_t n = 1; n <= 20000; ++n) {
    // every fourth point on a line of the grid, where boxes meet
    float px = x(gen), py = y(gen);
    if (n % 4 == 0) px = std::round(px * 8) / 8;
    if (n % 8 == 0) py = std::round(py * 16) / 16;
    const float pz = z(gen), sx = n % 3 == 0 ? 0.0f : s(gen), sy = s(gen);
    const std::int32_t bin = regrid::rgFindOldCell(st.og, a, n, px, py, pz, sx, sy);
    const std::int32_t scan = regrid::rgScanOldCell(st.og, b, n, px, py, pz, sx, sy);
    ASSERT_EQ(bin, scan) << px << " " << py << " " << pz << " " << sx << " " << sy;
    corrected = static_cast<std::size_t>(a.Corrected.NoCells);
  }
  EXPECT_GT(corrected, 100u);
  for (auto [p, q] : {std::pair{&a.OutZ, &b.OutZ}, std::pair{&a.OutXY, &b.OutXY},
                      std::pair{&a.Corrected, &b.Corrected}}) {
    EXPECT_EQ(p->NoCells, q->NoCells);
    EXPECT_EQ(p->iCELL, q->iCELL);
    EXPECT_GT(p->NoCells, 0);
  }
}

// The old case's variables TG, KTUR, PHIE: the map by name ("ts" takes TG), a new variable
// without an old one warned and 0, a new turbulence variable without one at the floor, the
// floors of an extrapolated KTUR; with -addsw the solid cells from the layer statistics.
TEST_F(RegridCase, VariableMapAndFloors) {
  fs::copy_file(path("blk.kgr"), path("turb.kgr"), fs::copy_options::overwrite_existing);
  rgtest::writeKphiOf(dir() / "turb.kphi", {"TG", "KTUR", "PHIE"});
  const std::vector<GridCell> old = cells("turb.kgr");
  // three cells of layer 2 at level 1 (0.25 long), their centres exact
  std::vector<const GridCell*> fine;
  for (const GridCell& c : old)
    if (c.layer == 2 && c.hi[0] - c.lo[0] == 0.25f && c.hi[0] <= 1.5f && fine.size() < 3)
      fine.push_back(&c);
  ASSERT_EQ(fine.size(), 3u);
  const std::array<std::int32_t, 3> id = {fine[0]->n, fine[1]->n, fine[2]->n};
  // KTUR 0.3, -0.2 and 0.4 with the gradient -6.4 along x: at 0.0625 beyond the centres
  // -0.1, -0.6 and exactly 0. TG 340 in layer 2, 350 in the first of the three cells.
  rgtest::writeOldRun(
      dir(), "turb",
      [&](int v, const std::array<float, 3>& p, std::int32_t n) {
        if (v == 0) return n == id[0] ? 350.0f : p[2] < 1.0f && p[2] > 0.5f ? 340.0f : 300.0f;
        if (v == 1) return n == id[0] ? 0.3f : n == id[1] ? -0.2f : n == id[2] ? 0.4f : 1.0f;
        return static_cast<float>(n);
      },
      [](int v, const std::array<float, 3>&, std::int32_t) {
        return std::array<float, 3>{v == 1 ? -6.4f : 0.0f, 0, 0};
      });
  std::vector<Placed> placed;
  for (const GridCell* c : fine)
    placed.push_back(
        {{c->centre[0] + 0.0625f, c->centre[1], c->centre[2]}, {0.03125f, 0.03125f, 0.03125f}});
  rgtest::placedCase(dir(), "tnew", path("blk.kgr"), path("blk.kphi"), placed);
  rgtest::writeKphiOf(dir() / "tnew.kphi", {"KTUR", "ts", "NEWV", "EPSTUR"});
  const rgtest::Run r = rgtest::regrid(dir(), {"-i:turb", "-o:tnew"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" Предупреждение: Ф-переменная NEWV отсутствует во входном варианте!\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Ф-переменная ts"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Предупреждение: Ф-переменная EPSTUR отсутствует во входном варианте!\n"),
            std::string::npos)
      << r.out;
  const rgtest::Restart got = rgtest::readRestart(path("tnew_inter.kcp"));
  EXPECT_EQ(got.values[0], (std::vector<float>{0.3f, 1e-10f, 0.4f})) << "KTUR";
  EXPECT_EQ(got.values[1], (std::vector<float>{350.0f, 340.0f, 340.0f})) << "ts takes TG";
  EXPECT_EQ(got.values[2], std::vector<float>(3, 0.0f)) << "NEWV";
  EXPECT_EQ(got.values[3], std::vector<float>(3, 1e-10f)) << "EPSTUR";

  // without TG in the old case, ts stays 0 and nothing is said
  rgtest::writeKphiOf(dir() / "tnew.kphi", {"ts"});
  fs::copy_file(path("turb.kgr"), path("notg.kgr"), fs::copy_options::overwrite_existing);
  rgtest::writeKphiOf(dir() / "notg.kphi", {"PHIE"});
  rgtest::writeOldRun(
      dir(), "notg", [](int, const std::array<float, 3>&, std::int32_t) { return 5.0f; },
      [](int, const std::array<float, 3>&, std::int32_t) { return std::array<float, 3>{}; });
  const rgtest::Run silent = rgtest::regrid(dir(), {"-i:notg", "-o:tnew"});
  ASSERT_EQ(silent.status, 0) << silent.out;
  EXPECT_EQ(silent.out.find("Предупреждение"), std::string::npos) << silent.out;
  EXPECT_EQ(rgtest::readRestart(path("tnew_inter.kcp")).values[0], std::vector<float>(3, 0.0f));

  // -addsw:0.5: a solid cell of layer 2 takes TG = TS = 350 (the layer's largest), PHIE the
  // layer's mean cell number, the rest 0; a flow cell is searched 0.5 lower in x and y
  double sum = 0;
  std::size_t count = 0;
  for (const GridCell& c : old)
    if (c.layer == 2) {
      sum += c.n;
      ++count;
    }
  rgtest::writeKphiOf(dir() / "tnew.kphi", {"TG", "TS", "PHIE", "KTUR"});
  const std::array<float, 3> flow = {placed[1].centre[0] + 0.5f, placed[1].centre[1] + 0.5f,
                                     placed[1].centre[2]};
  rgtest::placedCase(dir(), "snew", path("blk.kgr"), path("tnew.kphi"),
                     {{{0.3f, 0.5f, 0.75f}, {0.01f, 0.01f, 0.01f}, 1}, {flow, placed[1].size}});
  const rgtest::Run sw = rgtest::regrid(dir(), {"-i:turb", "-o:snew", "-addsw:0.5"});
  ASSERT_EQ(sw.status, 0) << sw.out;
  EXPECT_NE(sw.out.find(" addSW: OffCentre= 0.50000\n"), std::string::npos) << sw.out;
  const rgtest::Restart s = rgtest::readRestart(path("snew_inter.kcp"));
  EXPECT_EQ(s.values[0][0], 350.0f);
  EXPECT_EQ(s.values[1][0], 350.0f);
  EXPECT_FLOAT_EQ(s.values[2][0], static_cast<float>(sum / static_cast<double>(count)));
  EXPECT_EQ(s.values[3][0], 0.0f);
  EXPECT_EQ(s.values[0][1], 340.0f) << "the flow cell, shifted";
  EXPECT_EQ(s.values[3][1], 1e-10f) << "KTUR -0.6 over -0.2";
}

// The header of an old restart with user scalars keeps them; the .sord of 25000 and of 20000
// new cells is the second map of their .cord, byte for byte.
TEST_F(RegridCase, HeaderAndOrderFile) {
  cellNumbers("old");
  {
    // the old restart again, with two user scalars and another time
    rgtest::Restart before = rgtest::readRestart(path("old.kcp"));
    cf::KrsHeader h = before.h;
    h.Time = 12.5f;
    h.Head.iTIME = 17;
    h.Relax = {0.5f, 0.6f, 0.7f, 0.8f};
    h.UserScal = {1.5f, -2.0f};
    os::Unit u;
    ASSERT_TRUE(u.open_binary(path("old.kcp"), os::OpenStatus::Replace));
    cf::KrsUnitOut w(u, true);
    ASSERT_TRUE(cf::krsWriteHeader(w, h, true));
    for (const std::vector<float>& v : before.values)
      ASSERT_TRUE(cf::krsWriteVariable(w, h.Head, v));
  }
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> x(0.01f, 3.99f), y(0.01f, 0.99f), z(0.01f, 1.99f);
  for (const std::int32_t n : {25000, 20000}) {
    SCOPED_TRACE(n);
    std::vector<Placed> placed(static_cast<std::size_t>(n));
    for (Placed& p : placed) p.centre = {x(gen), y(gen), z(gen)};
    rgtest::placedCase(dir(), "many", path("old.kgr"), path("old.kphi"), placed);
    // a .cord that is no identity
    std::vector<std::int64_t> New(placed.size()), Old(placed.size());
    for (std::int32_t i = 0; i < n; ++i) {
      New[static_cast<std::size_t>(i)] = (i * 7) % n + 1;
      Old[static_cast<std::size_t>((i * 7) % n)] = i + 1;
    }
    {
      os::Unit u;
      ASSERT_TRUE(u.open_binary(path("many.cord"), os::OpenStatus::Replace));
      ASSERT_TRUE(cf::writeCord(u, New, Old));
    }
    const rgtest::Run r = rgtest::regrid(dir(), {"-i:old", "-o:many"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("    Обработано " + std::to_string(n / 10) + " ячеек из " +
                         std::to_string(n) + "\n"),
              std::string::npos);
    const std::string cord = rgtest::readfile(path("many.cord"));
    EXPECT_EQ(rgtest::readfile(path("many_inter.sord")),
              "$B$ORD$2.22$" + cord.substr(12, 4) + cord.substr(16 + 4 * placed.size()));
    const rgtest::Restart got = rgtest::readRestart(path("many_inter.kcp"));
    EXPECT_EQ(got.h.Time, 12.5f);
    EXPECT_EQ(got.h.TimeText, rgtest::readRestart(path("old.kcp")).h.TimeText);
    EXPECT_EQ(got.h.Head.iTIME, 17);
    EXPECT_EQ(got.h.Head.NoCELLS, n);
    EXPECT_EQ(got.h.Head.NoNodes, 8 * n);
    EXPECT_EQ(got.h.Relax, std::vector<float>(4, 1.0f));
    EXPECT_EQ(got.h.UserScal, (std::vector<float>{1.5f, -2.0f}));
    EXPECT_EQ(fs::file_size(path("many_inter.kcp")),
              120 + 4 * (4 + 2) + 4 * 4 * static_cast<std::size_t>(n) + 4);
  }
}

}  // namespace
