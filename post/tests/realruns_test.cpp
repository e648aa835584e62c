// Loading the cases of the real-run fixture (testdata/realruns): what postbatch derives from
// casebuild's grids and hydrocore's results, against the VTK files hydrocore wrote of the same
// step and against the geometry of the cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/testing/krsfield.h"
#include "casefile/uskgeom.h"
#include "post/tests/bptest.h"

namespace {

namespace fs = std::filesystem;
using bptest::Lines;

std::string realrun(const std::string& run, const std::string& file) {
  return std::string(KV_REALRUNS) + "/" + run + "/" + file;
}

// A case of the fixture loaded as postbatch loads it, its listing in a folder of its own.
struct Loaded {
  std::unique_ptr<bp::BpContext> c = std::make_unique<bp::BpContext>();
  kvtest::TempDir out;
  const bp::BpCase& cs() const { return c->cs; }
  std::string listing() const { return out.root() + "case.lst"; }
};
std::unique_ptr<Loaded> load(const std::string& prefix, const std::string& step = "0") {
  auto l = std::make_unique<Loaded>();
  bptest::setup(*l->c, prefix, step);
  l->c->main.OutPrefix = l->out.root() + "case";
  const bptest::Caught r =
      bptest::catchConsole([&] { bp::bpLoadCase(l->c->main, l->c->script, l->c->cs); });
  EXPECT_FALSE(r.stopped) << prefix << ": " << ::testing::PrintToString(r.console);
  return l;
}

// A legacy VTK file as VTK's own reader finds it (testdata/vtk/check_vtk.py).
struct Vtk {
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<int>> cells;                             // point numbers from 0
  std::map<std::string, std::vector<double>> pointdata, celldata;  // scalar arrays
};
Vtk readVtk(const std::string& file) {
  kvtest::TempDir d;
  const std::string out = d.root() + "vtk.txt";
  const int status =
      kvtest::spawnWait({"/usr/bin/python3", std::string(KV_TESTDATA) + "/vtk/check_vtk.py", file},
                        kvtest::environWithout({}), {}, out);
  EXPECT_EQ(status, 0) << file;
  Vtk v;
  std::map<std::string, std::vector<double>>* data = nullptr;
  std::vector<double>* array = nullptr;
  for (const std::string& line : kvtest::readlines(out)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "p") {
      std::array<double, 3> p{};
      s >> p[0] >> p[1] >> p[2];
      v.points.push_back(p);
    } else if (tag == "c") {
      int type = 0, n = 0;
      s >> type >> n;
      std::vector<int> ids(static_cast<std::size_t>(n));
      for (int& i : ids) s >> i;
      v.cells.push_back(ids);
    } else if (tag == "celldata" || tag == "pointdata") {
      data = tag == "celldata" ? &v.celldata : &v.pointdata;
    } else if (tag == "array") {
      std::string name;
      int components = 0;
      s >> name >> components;
      array = components == 1 ? &(*data)[name] : nullptr;
    } else if (tag == "v" && array) {
      double x = 0;
      s >> x;
      array->push_back(x);
    }
  }
  return v;
}

// |a - b| within rel of b (and of 1e-30 for zeros): 1e-6 for values passed in binary, 5e-6 for
// those that went through a text file's E13.6 (six digits).
constexpr double kBinary = 1e-6, kText = 5e-6;
void expectClose(double a, double b, const std::string& what, double rel = kBinary) {
  EXPECT_LE(std::fabs(a - b), rel * std::fabs(b) + 1e-30) << what << ": " << a << " " << b;
}

// Compares the loaded values of each variable that the VTK data holds with its VTK values:
// values(v) those of variable v, entry i of them VTK entry at[i]. The variables compared.
int compareFields(const bp::BpCase& cs, const std::map<std::string, std::vector<double>>& data,
                  const std::function<std::span<const float>(std::int32_t)>& values,
                  const std::vector<std::size_t>& at, double rel) {
  int compared = 0;
  for (std::int32_t k = 1; k <= cs.NoVar; ++k) {
    const std::string& name = cs.FieldInfo[static_cast<std::size_t>(k - 1)].name;
    const auto it = data.find(name);
    if (it == data.end()) continue;
    ++compared;
    const std::span<const float> v = values(k);
    for (std::size_t i = 0; i < v.size(); ++i)
      expectClose(v[i], it->second[at[i]], name + " at " + std::to_string(i + 1), rel);
  }
  return compared;
}

TEST(RealRuns, NodeValuesAreTheVtkPointValues) {
  const auto l = load(realrun("cylinder", "cylinder"));
  const bp::BpCase& cs = l->cs();
  ASSERT_FALSE(cs.percell);
  const Vtk v = readVtk(realrun("cylinder", "cylinder0.vtk"));
  ASSERT_EQ(static_cast<std::int32_t>(v.points.size()), cs.NoNodes);
  for (std::int32_t n = 1; n <= cs.NoNodes; ++n)
    for (std::size_t a = 0; a < 3; ++a)
      ASSERT_EQ(static_cast<float>(v.points[static_cast<std::size_t>(n - 1)][a]), cs.nodes(n)[a])
          << n;
  std::vector<std::size_t> same(static_cast<std::size_t>(cs.NoNodes));
  std::iota(same.begin(), same.end(), std::size_t{0});
  const auto nodes = [&](std::int32_t k) { return cs.nodevalues(k); };
  EXPECT_EQ(compareFields(cs, v.pointdata, nodes, same, kBinary), 4);  // PF, UGX, UGY, TG
}

// For each cell of the case the VTK cell of the same centre (the mean of its points).
std::vector<std::size_t> matchCells(const bp::BpCase& cs, const Vtk& v) {
  std::vector<std::pair<std::array<double, 3>, std::size_t>> centres;
  for (std::size_t i = 0; i < v.cells.size(); ++i) {
    std::array<double, 3> c{};
    for (const int p : v.cells[i])
      for (std::size_t a = 0; a < 3; ++a) c[a] += v.points[static_cast<std::size_t>(p)][a];
    for (double& x : c) x /= static_cast<double>(v.cells[i].size());
    centres.push_back({c, i});
  }
  std::sort(centres.begin(), centres.end());
  const double tol = 1e-6 * std::max({cs.LX, cs.LY, cs.LZ});
  std::vector<std::size_t> match;
  for (const bp::BpCell& c : cs.cells) {
    auto it = std::lower_bound(
        centres.begin(), centres.end(),
        std::pair{std::array<double, 3>{c.cv[0] - tol, -1e30, -1e30}, std::size_t{0}});
    std::size_t found = v.cells.size(), count = 0;
    for (; it != centres.end() && it->first[0] <= c.cv[0] + tol; ++it)
      if (std::fabs(it->first[1] - c.cv[1]) <= tol && std::fabs(it->first[2] - c.cv[2]) <= tol) {
        found = it->second;
        ++count;
      }
    EXPECT_EQ(count, 1u) << c.cv[0] << " " << c.cv[1] << " " << c.cv[2];
    match.push_back(found);
  }
  return match;
}

TEST(RealRuns, CellValuesAreTheVtkCellValues) {
  const struct {
    const char *run, *prefix;
    int fields;  // variables the VTK file holds
    double rel;
  } cases[] = {
      {"cylindercell", "cylinder", 4, kBinary},
      {"heatcavocttext", "heatcavoct", 5, kText},  // the text form
      {"pipe", "pipe", 3, kBinary},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.run);
    const auto l = load(realrun(k.run, k.prefix));
    const bp::BpCase& cs = l->cs();
    ASSERT_TRUE(cs.percell);
    const Vtk v = readVtk(realrun(k.run, std::string(k.prefix) + "0.vtk"));
    ASSERT_EQ(static_cast<std::int32_t>(v.cells.size()), cs.NoCells);
    const std::vector<std::size_t> match = matchCells(cs, v);
    if (HasFailure()) return;
    const auto cells = [&](std::int32_t f) { return cs.cellvalues(f); };
    EXPECT_EQ(compareFields(cs, v.celldata, cells, match, k.rel), k.fields);
    // the listing names the extremes of the run's values
    const Lines listing = kvtest::readlines(l->listing());
    ASSERT_EQ(listing.size(), 9u + 9u * static_cast<std::size_t>(cs.NoVar));
    EXPECT_EQ(listing[8], "8. Хранение полей...........= в ячейках");
  }
}

// The values of the two runs differ as their grids do (hydrocore reads the text grid's six
// digits); each run's values are its own VTK file's (CellValuesAreTheVtkCellValues).
TEST(RealRuns, TheTextFormHoldsTheSameTables) {
  const auto b = load(realrun("heatcavoct", "heatcavoct"));
  const auto t = load(realrun("heatcavocttext", "heatcavoct"));
  const bp::BpCase &bin = b->cs(), &text = t->cs();
  EXPECT_EQ(text.title, bin.title);
  ASSERT_EQ(text.NoNodes, bin.NoNodes);
  ASSERT_EQ(text.NoCells, bin.NoCells);
  ASSERT_EQ(text.NoFaces, bin.NoFaces);
  // the text form's reals carry seven digits
  for (std::int32_t n = 1; n <= bin.NoNodes; ++n)
    for (std::size_t a = 0; a < 3; ++a) ASSERT_NEAR(text.nodes(n)[a], bin.nodes(n)[a], 1e-6) << n;
  for (std::int32_t a = 1; a <= bin.NX; ++a) EXPECT_NEAR(text.usx(a), bin.usx(a), 1e-6);
  for (std::int32_t c = 1; c <= bin.NoCells; ++c) {
    const bp::BpCell &x = text.cells(c), &y = bin.cells(c);
    ASSERT_EQ(x.index, y.index) << c;
    ASSERT_EQ(x.nodes, y.nodes) << c;
    ASSERT_EQ(x.Level, y.Level) << c;
    ASSERT_NEAR(x.volume, y.volume, 1e-5 * y.volume) << c;
  }
  for (std::int32_t f = 1; f <= bin.NoFaces; ++f) {
    const bp::BpFace &x = text.faces(f), &y = bin.faces(f);
    ASSERT_EQ(x.flags, y.flags) << f;
    ASSERT_EQ(x.nodes, y.nodes) << f;
    ASSERT_EQ(x.Cell2, y.Cell2) << f;
    ASSERT_NEAR(x.area, y.area, 1e-5 * y.area) << f;
  }
  for (std::int32_t p = 1; p <= bin.Patches.size(); ++p)
    EXPECT_EQ(text.Patches(p).fcList, bin.Patches(p).fcList) << p;
  // a result per node: its storage line and no blocks
  Lines head = kvtest::readlines(b->listing());
  ASSERT_EQ(head.size(), 9u);
  EXPECT_EQ(head[8], "8. Хранение полей...........= в вершинах");
}

TEST(RealRuns, GeometryOfTheCutCellGrid) {
  const auto l = load(realrun("cylinder", "cylinder"));
  const bp::BpCase& cs = l->cs();
  // channel 0.4 x 0.2 x 0.01; the cylinder of radius 0.025 at (0.1, 0.1) is a 36-gon
  const double r = 0.025, dz = 0.01, step = 2 * std::numbers::pi / 36;
  const double polygon = 18 * r * r * std::sin(step), perimeter = 72 * r * std::sin(step / 2);
  double volume = 0;
  std::map<int, int> kinds;
  for (const bp::BpCell& c : cs.cells) {
    float pts[3 * bp::kBpCellNodes] = {};
    for (int k = 0; k < c.nnodes; ++k)
      std::copy_n(cs.nodes(c.nodes[static_cast<std::size_t>(k)]).begin(), 3, pts + 3 * k);
    ASSERT_EQ(c.volume, cf::uskCellVolumeByType(c.kind, c.nnodes, c.cut, pts));
    volume += c.volume;
    ++kinds[c.kind];
  }
  EXPECT_GT(kinds[13], 0);  // the cut leaves prisms
  const double removed = polygon * dz;
  EXPECT_NEAR(volume, 0.4 * 0.2 * dz - removed, 0.01 * removed);

  const auto patch = [&](const char* name) -> const bp::BpPatch& {
    for (const bp::BpPatch& p : cs.Patches)
      if (p.name == name) return p;
    throw std::runtime_error(name);
  };
  // the boundary patches take their boundary faces, as many as casebuild counted
  for (const bp::BpPatch& p : cs.Patches) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.type, 4);
    EXPECT_EQ(static_cast<std::int32_t>(p.fcList.size()), p.NoFaces);
    for (const std::int32_t f : p.fcList) {
      EXPECT_TRUE(cs.faces(f).flags & 1);
      EXPECT_EQ(cs.faces(f).patch, p.number);
    }
  }
  const auto sums = [&](const bp::BpPatch& p) {
    std::array<double, 3> s{};  // area, area-weighted y, largest |x - 0| of a centre
    for (const std::int32_t f : p.fcList) {
      s[0] += cs.faces(f).area;
      s[1] += cs.faces(f).area * cs.faces(f).centre[1];
      s[2] = std::max(s[2], std::fabs(static_cast<double>(cs.faces(f).centre[0])));
    }
    return s;
  };
  const std::array<double, 3> inlet = sums(patch("Inlet"));
  EXPECT_NEAR(inlet[0], 0.2 * dz, 1e-6 * 0.2 * dz);
  EXPECT_NEAR(inlet[1] / inlet[0], 0.1, 1e-6);
  EXPECT_LE(inlet[2], 1e-7);
  EXPECT_NEAR(sums(patch("Bottom"))[0], 0.4 * dz, 1e-6 * 0.4 * dz);
  EXPECT_NEAR(sums(patch("Cylinder"))[0], perimeter * dz, 0.01 * perimeter * dz);
  // a wall face is a chord of the circle within a cell of the finest level (0.005): its centre
  // lies no deeper than the chord of the cell's diagonal
  const double h = 0.4 / cs.NX, deepest = std::sqrt(r * r - h * h / 2);
  for (const std::int32_t f : patch("Cylinder").fcList) {
    const double d = std::hypot(cs.faces(f).centre[0] - 0.1, cs.faces(f).centre[1] - 0.1);
    EXPECT_GE(d, deepest - 1e-7) << f;
    EXPECT_LE(d, r + 1e-7) << f;
  }
}

// The fixture's grid and variables in a folder of their own, with a results file of the values.
struct FieldCase {
  kvtest::TempDir dir;
  std::string prefix;
};
std::unique_ptr<FieldCase> fieldCase(const std::string& run, const std::string& name,
                                     const cftest::KrsFieldValue& value) {
  auto k = std::make_unique<FieldCase>();
  k->prefix = k->dir.root() + name;
  for (const char* ext : {".kgr", ".kphi"})
    fs::copy_file(realrun(run, name + ext), k->prefix + ext);
  const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid(k->prefix);
  cftest::writeKrsField(g, k->prefix, "0", {}, value);
  return k;
}

double linear(const cftest::KrsFieldPoint& p) {
  return 1 + 2.0 * p.x + 3.0 * p.y + 4.0 * p.z;
}

TEST(RealRuns, NodeValuesOfALinearFieldAreExactAtInteriorNodes) {
  const auto k = fieldCase("cylinder", "cylinder", [](int, const cftest::KrsFieldPoint& p) {
    return static_cast<float>(linear(p));
  });
  const auto l = load(k->prefix);
  const bp::BpCase& cs = l->cs();
  // a node inside four hexahedra of one size, which it joins at their corners, takes the
  // field at its place (the grid is one cell thick: z at the cells' centre)
  std::vector<std::vector<std::int32_t>> at(static_cast<std::size_t>(cs.NoNodes) + 1);
  for (std::int32_t c = 1; c <= cs.NoCells; ++c)
    for (int n = 0; n < cs.cells(c).nnodes; ++n)
      at[static_cast<std::size_t>(cs.cells(c).nodes[static_cast<std::size_t>(n)])].push_back(c);
  int interior = 0;
  for (std::int32_t n = 1; n <= cs.NoNodes; ++n) {
    const std::vector<std::int32_t>& cells = at[static_cast<std::size_t>(n)];
    if (cells.size() != 4) continue;
    bool even = true;
    double x = 0, y = 0;
    for (const std::int32_t c : cells) {
      even = even && cs.cells(c).kind == 12 && cs.cells(c).volume == cs.cells(cells[0]).volume;
      x += cs.cells(c).cv[0] / 4.0;
      y += cs.cells(c).cv[1] / 4.0;
    }
    if (!even || std::fabs(x - cs.nodes(n)[0]) > 1e-7 || std::fabs(y - cs.nodes(n)[1]) > 1e-7)
      continue;
    ++interior;
    const double want = 1 + 2.0 * cs.nodes(n)[0] + 3.0 * cs.nodes(n)[1] + 4.0 * 0.005;
    EXPECT_NEAR(cs.nodevalues(1)[static_cast<std::size_t>(n - 1)], want, 2e-6 * want) << n;
  }
  EXPECT_GT(interior, 1000);
}

TEST(RealRuns, ListingOfALinearFieldPerCell) {
  // PF 1 + 2x + 3y + 4z, UGX x, UGY 2, TG -(1 + 2x + 3y + 4z), DTG y on the octree cavity:
  // cell 1 at the origin's corner, cell 754 the first of x = 0.9875, cell 79 the first of
  // y = 0.9875, cell 832 at the far corner (from the grid file read by testdata/kgr's reader)
  const auto k = fieldCase("heatcavoct", "heatcavoct", [](int v, const cftest::KrsFieldPoint& p) {
    const double f[] = {linear(p), p.x, 2.0, -linear(p), p.y};
    return static_cast<float>(f[v]);
  });
  const auto l = load(k->prefix);
  const auto block = [](const std::string& name, const std::string& imin, const std::string& fmin,
                        const std::string& cvmin, const std::string& imax, const std::string& fmax,
                        const std::string& cvmax) {
    return Lines{"",
                 "----------- " + name + " -----------------------",
                 "iCELL(min)................=" + imin,
                 "F(min)....................=" + fmin,
                 "CV(min)...................=" + cvmin,
                 "",
                 "iCELL(max)................=" + imax,
                 "F(max)....................=" + fmax,
                 "CV(max)...................=" + cvmax};
  };
  const std::string c1 = "   1.2500E-02   1.2500E-02   5.0000E-02";
  const std::string c832 = "   0.9875       0.9875       5.0000E-02";
  const std::string c754 = "   0.9875       1.2500E-02   5.0000E-02";
  const std::string c79 = "   1.2500E-02   0.9875       5.0000E-02";
  const std::string one = "         1";
  Lines want = {
      "========= Параметры KRS-файла ==========================",
      "1. Файл результатов.........= heatcavoct",
      "2. Номер Файла результатов..= 0",
      "3. iTimeStep................=           0",
      "4. Time.....................=   0.000    ",
      "5. LX.......................=   1.000    ",
      "6. LY.......................=   1.000    ",
      "7. LZ.......................=  0.1000    ",
      "8. Хранение полей...........= в ячейках",
  };
  for (const Lines& b : {block("PF", one, "   1.263    ", c1, "       832", "   6.137    ", c832),
                         block("UGX", one, "  1.2500E-02", c1, "       754", "  0.9875    ", c754),
                         block("UGY", one, "   2.000    ", c1, one, "   2.000    ", c1),
                         block("TG", "       832", "  -6.137    ", c832, one, "  -1.263    ", c1),
                         block("DTG", one, "  1.2500E-02", c1, "        79", "  0.9875    ", c79)})
    want.insert(want.end(), b.begin(), b.end());
  EXPECT_EQ(kvtest::readlines(l->listing()), want);
}

TEST(RealRuns, TheProgramOnRunsItCannotLoad) {
  kvtest::TempDir d;
  d.write("run.kpsc", "");
  // a structured grid
  bptest::Run r = bptest::run({"-r:" + realrun("heatcav", "heatcav"), "-i:run.kpsc"}, d.path());
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.console.back(), "Error: C17");
  // a result file that is a grid file
  for (const char* ext : {".kgr", ".kphi"})
    fs::copy_file(realrun("heatcavoct", std::string("heatcavoct") + ext), d.root() + "oct" + ext);
  fs::copy_file(d.root() + "oct.kgr", d.root() + "oct0.krs");
  r = bptest::run({"-r:oct", "-i:run.kpsc"}, d.path());
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.console.back(), "Error: C15: oct0.krs");
  EXPECT_FALSE(fs::exists(d.root() + "oct.lst"));
}

}  // namespace
