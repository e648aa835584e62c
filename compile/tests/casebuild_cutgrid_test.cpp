// End-to-end runs of casebuild on the cut grid, read back from the grid file: an obstacle on grid
// lines gives the whole-cell grid; a Block(Wall) sphere cut out of the octree is closed cell by
// cell, its faces point the right way, its flow volume and surface approach the sphere's with
// second order; the same sphere as a Struct patch fills the box with flow and structure cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "casefile/kgr.h"
#include "compile/tests/cutsphere.h"
#include "compile/tests/polygonvector.h"
#include "compile/tests/stlbox.h"
#include "compile/tests/usbox.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

using V = std::array<double, 3>;

struct Compiled {
  Result r;
  Lines listing;
  cf::KgrUnstructured grid;
};

// The unit box of n x n x n base cells, the settings and the patches.
Compiled compile(const std::string& name, int n, const std::string& settings,
                 const std::string& patches, const std::vector<cbtest::Facet>& stl = {},
                 const std::vector<std::string>& options = {}) {
  Sandbox sb(name);
  if (!stl.empty()) cbtest::writestl((sb.work() / "ball.stl").string(), stl);
  const std::string axis = "Zone(1) = 1, " + std::to_string(n) + ", 1, 1\n";
  sb.file("case.k",
          cbtest::kfile({.main = "PrefixResFiles = t\nTypeMesh = 3\n",
                         .tail = "[XR Grid]\n" + axis + "[YFI Grid]\n" + axis + "[ZZ Grid]\n" +
                                 axis + "[Unstructed Cartesian Grid]\n" + settings,
                         .patches = "Box = Domain(10, Water)\n" + patches,
                         .properties = "PROP(\"Water.Dens\") = 1000\n" +
                                       std::string(patches.find("Steel") != std::string::npos
                                                       ? "PROP(\"Steel.Dens\") = 7800\n"
                                                       : "")}));
  Compiled c;
  std::vector<std::string> args = {"case.k", "-nologo", "-nogenf90", "-list"};
  args.insert(args.end(), options.begin(), options.end());
  c.r = sb.run(args);
  c.listing = cbtest::readlines(sb.work() / "t.kclst");
  if (c.r.rc == 2) c.grid = cbtest::readGrid(sb.work() / "t.kgr");
  return c;
}

V node(const cf::KgrUnstructured& g, std::int32_t n) {
  const auto& p = g.nodes.at(static_cast<std::size_t>(n - 1));
  return {p[0], p[1], p[2]};
}

std::vector<std::int32_t> cellnodes(const cf::KgrUsCell& c) {
  std::vector<std::int32_t> v;
  for (std::size_t k = 2; k < c.ints.size(); ++k)
    if (c.ints[k] != 0) v.push_back(c.ints[k]);
  return v;
}

V centre(const cf::KgrUnstructured& g, std::int32_t c) {
  V m{};
  const std::vector<std::int32_t> v = cellnodes(g.cells.at(static_cast<std::size_t>(c - 1)));
  for (std::int32_t n : v)
    for (std::size_t i = 0; i < 3; ++i) m[i] += node(g, n)[i] / static_cast<double>(v.size());
  return m;
}

// Vector area (right-hand rule over the node order) and vertex mean of a face.
void facevector(const cf::KgrUnstructured& g, const cf::KgrUsFace& f, V& a, V& m) {
  std::vector<V> p;
  for (std::size_t k = 2; k < 8 && f.ints[k] != 0; ++k) p.push_back(node(g, f.ints[k]));
  cbtest::polygonvector(p, a, m);
}

double dot(const V& a, const V& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// What the faces say of the cells: the volume of each from its faces, the faces whose normals
// point the wrong way (inner faces from Cell1 to Cell2, flow/non-flow faces into their flow cell,
// boundary faces into their cell), the largest sum of a cell's area vectors.
struct FaceCheck {
  std::vector<double> volume;
  int wrong = 0;
  double open = 0;
};

FaceCheck checkfaces(const cf::KgrUnstructured& g) {
  FaceCheck r;
  const std::size_t n = g.cells.size();
  std::vector<V> sum(n);
  r.volume.assign(n, 0);
  for (const cf::KgrUsFace& f : g.faces) {
    V a, m;
    facevector(g, f, a, m);
    const std::int32_t c1 = f.ints[0], c2 = f.ints[1];
    // the cell the face points into, and the one it points out of (0 none): a flow/non-flow
    // face (not a cut face) is turned toward its flow cell
    std::int32_t to = c1 + c2, from = 0;
    if (c1 != 0 && c2 != 0) {
      const bool turned = (f.words[0] & 0x0800) != 0 && (f.words[0] & 0x4000) == 0 &&
                          g.cells.at(static_cast<std::size_t>(c2 - 1)).bytes[1] == 0;
      to = turned ? c1 : c2;
      from = turned ? c2 : c1;
    }
    const V x = centre(g, to), y = from != 0 ? centre(g, from) : m;
    if (dot(a, {x[0] - y[0], x[1] - y[1], x[2] - y[2]}) <= 0) ++r.wrong;
    for (const auto& [c, sign] : {std::pair{from, 1.0}, std::pair{to, -1.0}}) {
      if (c == 0) continue;
      const std::size_t i = static_cast<std::size_t>(c - 1);
      for (std::size_t j = 0; j < 3; ++j) sum[i][j] += sign * a[j];
      r.volume[i] += sign * dot(m, a) / 3;
    }
  }
  for (const V& s : sum) r.open = std::max(r.open, std::sqrt(dot(s, s)));
  return r;
}

// ---- the whole-cell grid from the cut grid ------------------------------------------------

TEST(CasebuildCutGrid, ObstacleOnGridLinesGivesTheWholeCellGrid) {
  // a slab across the box, its faces on grid lines: one octree on both paths (the rays of the
  // cut grid run along the grid lines and refine otherwise)
  const std::string settings = "MaxLevel = 0\n";
  const std::string cube = "Cube = PATCH(Cube, 1, 0.375, 0, 0, 0.25, 1, 1)\n";
  const Compiled whole = compile("cut_off", 8, settings, cube);
  const Compiled cut = compile("cut_on", 8, settings + "IsCUTCELL = T\n", cube);
  ASSERT_EQ(whole.r.rc, 2) << ::testing::PrintToString(whole.r.findings);
  ASSERT_EQ(cut.r.rc, 2) << ::testing::PrintToString(cut.r.findings);
  const cf::KgrUnstructured &a = whole.grid, &b = cut.grid;
  EXPECT_EQ(b.sizes.NoCells, a.sizes.NoCells);
  EXPECT_EQ(b.sizes.NoFaces, a.sizes.NoFaces);
  EXPECT_EQ(b.sizes.NoFaceXYZ, a.sizes.NoFaceXYZ);
  EXPECT_EQ(b.sizes.NoFaceBS, a.sizes.NoFaceBS);
  EXPECT_EQ(b.sizes.NoFaceFS, a.sizes.NoFaceFS);
  EXPECT_EQ(b.nodes, a.nodes);
  ASSERT_EQ(b.cells.size(), a.cells.size());
  for (std::size_t c = 0; c < a.cells.size(); ++c) {
    EXPECT_EQ(b.cells[c].bytes, a.cells[c].bytes) << c;  // level, materials, kind
    EXPECT_EQ(b.cells[c].ints, a.cells[c].ints) << c;    // cut code and nodes
  }
  const FaceCheck fa = checkfaces(a), fb = checkfaces(b);
  EXPECT_EQ(fb.volume, fa.volume);
  EXPECT_EQ(fb.wrong, 0);
  ASSERT_EQ(b.faces.size(), a.faces.size());
  for (std::size_t f = 0; f < a.faces.size(); ++f) {
    EXPECT_EQ(b.faces[f].words[0], a.faces[f].words[0]) << f;  // flags
    EXPECT_EQ(b.faces[f].ints[0], a.faces[f].ints[0]) << f;    // cells
    EXPECT_EQ(b.faces[f].ints[1], a.faces[f].ints[1]) << f;
    V va, ma, vb, mb;
    facevector(a, a.faces[f], va, ma);
    facevector(b, b.faces[f], vb, mb);
    EXPECT_EQ(vb, va) << f;
    EXPECT_EQ(mb, ma) << f;
  }
}

// ---- the sphere -----------------------------------------------------------------------------

using cbtest::Sphere;
using cbtest::sphere;
constexpr double kR = cbtest::kSphereR;

std::string cutsettings(int MaxLevel, const std::string& CriFracEdge) {
  return "MaxLevel = " + std::to_string(MaxLevel) + "\nIsCUTCELL = T\n" +
         (CriFracEdge.empty() ? "" : "CriFracEdge = " + CriFracEdge + "\n");
}

// The grid of a cut case is sound: no face of a missing key or of polygons that disagree, the
// face-area check passed along every axis, every cell closed, every face the right way round, cells
// of the known kinds and sizes, no two nodes closer than 1e-4 of a finest cell, every node in a
// cell.
void checksound(const Compiled& c, int MaxLevel) {
  ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
  for (const std::string& l : c.listing) {
    EXPECT_EQ(l.find("NoErrorCutFaces"), std::string::npos) << l;
    EXPECT_EQ(l.find("No. Error"), std::string::npos) << l;
  }
  for (const char* axis : {"X", "Y", "Z"}) {
    const std::string ok = " >Sum of Area Faces along " + std::string(axis) + " is OK!";
    EXPECT_NE(std::find(c.listing.begin(), c.listing.end(), ok), c.listing.end()) << ok;
  }
  const cf::KgrUnstructured& g = c.grid;
  const double h = 1.0 / (8 << MaxLevel);
  const FaceCheck f = checkfaces(g);
  EXPECT_EQ(f.wrong, 0);
  EXPECT_LT(f.open, 1e-4 * h * h);
  std::vector<bool> used(g.nodes.size());
  for (const cf::KgrUsCell& x : g.cells) {
    const int kind = x.bytes[4];
    EXPECT_TRUE(kind == 10 || kind == 12 || kind == 13 || kind == 25) << kind;
    const std::vector<std::int32_t> v = cellnodes(x);
    EXPECT_LE(v.size(), 10u);
    for (std::int32_t n : v) used.at(static_cast<std::size_t>(n - 1)) = true;
  }
  EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
  std::vector<V> p;
  for (std::size_t n = 1; n <= g.nodes.size(); ++n) p.push_back(node(g, static_cast<int>(n)));
  std::sort(p.begin(), p.end());
  double closest = 1;
  for (std::size_t i = 0; i < p.size(); ++i)
    for (std::size_t j = i + 1; j < p.size() && p[j][0] - p[i][0] < 1e-3; ++j) {
      const V d{p[j][0] - p[i][0], p[j][1] - p[i][1], p[j][2] - p[i][2]};
      closest = std::min(closest, std::sqrt(dot(d, d)));
    }
  EXPECT_GE(closest, 1e-4 * h);
}

double flowvolume(const Compiled& c) {
  const FaceCheck f = checkfaces(c.grid);
  double v = 0;
  for (std::size_t k = 0; k < c.grid.cells.size(); ++k)
    if (c.grid.cells[k].bytes[1] > 0) v += f.volume[k];
  return v;
}

TEST(CasebuildCutGrid, BlockSphereIsCutOutOfTheOctree) {
  const Sphere s = sphere(5);
  const double ball = 4.0 / 3 * M_PI * kR * kR * kR;
  for (const std::string cri : {"", "1e-4"})
    for (int level : {2, 3, 4}) {
      SCOPED_TRACE("MaxLevel " + std::to_string(level) + " CriFracEdge " + cri);
      const Compiled c =
          compile("cut_ball" + std::to_string(level) + (cri.empty() ? "" : "e"), 8,
                  cutsettings(level, cri), "Ball = 3DPATCH(Ball, 1, " + s.box + ", ball)\n", s.stl);
      checksound(c, level);
      if (level != 4 || cri.empty() || c.r.rc != 2) continue;
      EXPECT_NEAR(flowvolume(c), 1 - ball, 0.005 * ball);
      const auto o = std::find_if(c.grid.objects.begin(), c.grid.objects.end(),
                                  [](const cf::GridObject& x) { return x.Name == "Ball"; });
      ASSERT_NE(o, c.grid.objects.end());
      EXPECT_NEAR(o->AreaGrid, 4 * M_PI * kR * kR, 0.01 * 4 * M_PI * kR * kR);
    }
}

TEST(CasebuildCutGrid, SphereVolumeConvergesWithTheLevel) {
  const Sphere s = sphere(7);
  std::map<int, double> error;
  for (int level : {2, 4}) {
    const Compiled c = compile("cut_conv" + std::to_string(level), 8, cutsettings(level, "1e-4"),
                               "Ball = 3DPATCH(Ball, 1, " + s.box + ", ball)\n", s.stl);
    ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
    error[level] = std::abs(flowvolume(c) - (1 - s.volume));
  }
  EXPECT_LE(error[4], error[2] / 6) << error[2] << " " << error[4];
}

TEST(CasebuildCutGrid, StructSphereFillsTheBoxWithFlowAndStructureCells) {
  const Sphere s = sphere(5);
  const Compiled c = compile("cut_struct", 8, cutsettings(3, "1e-4"),
                             "Ball = 3DPATCH(Ball, 8, " + s.box + ", ball, Steel)\n", s.stl);
  checksound(c, 3);
  if (c.r.rc != 2) return;
  const FaceCheck f = checkfaces(c.grid);
  double flow = 0, solid = 0;
  for (std::size_t k = 0; k < c.grid.cells.size(); ++k)
    (c.grid.cells[k].bytes[1] > 0 ? flow : solid) += f.volume[k];
  EXPECT_NEAR(flow + solid, 1.0, 1e-5);
  EXPECT_NEAR(solid, s.volume, 0.01 * s.volume);
  // every flow/non-flow face points into its flow cell
  int fs = 0;
  for (const cf::KgrUsFace& x : c.grid.faces) {
    if ((x.words[0] & 0x0800) == 0) continue;
    ++fs;
    V a, m;
    facevector(c.grid, x, a, m);
    const std::int32_t c1 = x.ints[0], c2 = x.ints[1];
    const std::int32_t flowcell =
        c.grid.cells.at(static_cast<std::size_t>(c2 - 1)).bytes[1] > 0 ? c2 : c1;
    const V into = centre(c.grid, flowcell);
    EXPECT_GT(dot(a, {into[0] - m[0], into[1] - m[1], into[2] - m[2]}), 0);
  }
  EXPECT_GT(fs, 0);
}

// ---- the quality tests of the cut grid ------------------------------------------------------

// The lines of the tests in the listing, from the volume test's title to the stage's end line.
Lines testlines(const Lines& listing) {
  const auto first =
      std::find(listing.begin(), listing.end(), "=========== Test Volume of CELLS ===============");
  const auto part = [](const std::string& x) {
    return x.rfind("======", 0) == 0 || x.rfind(" >", 0) == 0 || x.rfind(" !WARNING", 0) == 0;
  };
  return Lines(first, std::find_if_not(first, listing.end(), part));
}

// The thin cells of a compile: those whose centre lies in the second X column; every other cell
// has no flag of the tests, every thin one `flags`.
std::set<std::int32_t> thincells(const Compiled& c, std::uint16_t flags) {
  std::set<std::int32_t> thin;
  for (std::size_t k = 0; k < c.grid.cells.size(); ++k) {
    const std::int32_t id = static_cast<std::int32_t>(k + 1);
    const double x = centre(c.grid, id)[0];
    const auto word = static_cast<std::uint16_t>(c.grid.cells[k].words[4]);
    if (x > 0.25 && x < 0.5) {
      thin.insert(id);
      EXPECT_EQ(word, flags) << id;
    } else {
      EXPECT_EQ(word, 0) << id;
    }
  }
  return thin;
}

// A wall across X cuts the second column of the 4 x 4 x 4 whole cells: 5 % of its cells stay
// (the cut 0.0125 from the column's low face), their centres 0.00625 from the wall against half
// a cell of 0.125, straight above it. Reordered cells (-p:2): the flags travel with the cells
// into the grid file and the reports name cells of the written grid.
TEST(CasebuildCutGrid, ThinCutCellsAreReportedAndFlagged) {
  const Compiled c = compile("cut_tests5", 4, cutsettings(0, "1e-4"),
                             "Wall = PATCH(Cube, 1, 0.2625, 0, 0, 0.7375, 1, 1)\n", {}, {"-p:2"});
  ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
  const std::set<std::int32_t> thin = thincells(c, 0x0003);
  EXPECT_EQ(thin.size(), 16u);
  EXPECT_EQ(thin.count(5), 1u);  // the cell named by the classes of the thin cells
  const Lines want = {"=========== Test Volume of CELLS ===============",
                      " >Frac of Volume Cell = > 0.5     , No. Cells=16, Cell ID=1",
                      " >Frac of Volume Cell = 0.1 - 0.01, No. Cells=16, Cell ID=5",
                      "=========== Test Wall Distance ===============",
                      " >Frac of Wall Distance = 0.1 - 0.01, No. Cells=16, Cell ID=5",
                      "=========== Test Angle Distance ===============",
                      " >Wall Angle Distance = < 10 град , No. Cells=16, Cell ID=5",
                      "=========== Test Angle XYZ faces ===============",
                      "=========== Test Isolated cells ==============="};
  EXPECT_EQ(testlines(c.listing), want);
}

// 0.5 % of the column's cells: both fractions in class 4, with the warnings on the console.
TEST(CasebuildCutGrid, VeryThinCutCellsAreWarnedOf) {
  const Compiled c = compile("cut_tests05", 4, cutsettings(0, "1e-4"),
                             "Wall = PATCH(Cube, 1, 0.25125, 0, 0, 0.74875, 1, 1)\n");
  ASSERT_EQ(c.r.rc, 2) << ::testing::PrintToString(c.r.findings);
  EXPECT_EQ(thincells(c, 0x0003).size(), 16u);
  const Lines l = testlines(c.listing);
  for (const char* line : {" !WARNING: Frac of Volume Cell < 0.01 , No. Cells=16",
                           " !WARNING: Wall Distance < 0.01 , No. Cells=16"}) {
    EXPECT_NE(std::find(l.begin(), l.end(), line), l.end()) << line;
    EXPECT_NE(std::find(c.r.findings.begin(), c.r.findings.end(), line), c.r.findings.end())
        << line;
  }
  const auto classline = std::find_if(l.begin(), l.end(), [](const std::string& x) {
    return x.rfind(" >Frac of Volume Cell = < 0.01    , No. Cells=16, Cell ID=", 0) == 0;
  });
  EXPECT_NE(classline, l.end()) << ::testing::PrintToString(l);
}

}  // namespace

// An open surface (a box without its top) leaves the rays inconsistent lines: counted as
// " !!! NoErrorCross=" on the whole-cell grid, and now on the cut grid too, whose filter drops
// a lone crossing (it passed there without a word).
TEST(CasebuildCutGrid, AnOpenSurfaceIsReportedOnBothPaths) {
  std::vector<cbtest::Facet> open = cbtest::boxtriangles(0.3f, 0.7f);
  const auto top = std::remove_if(open.begin(), open.end(), [](const cbtest::Facet& f) {
    return f[0][2] > 0.69f && f[1][2] > 0.69f && f[2][2] > 0.69f;
  });
  ASSERT_EQ(open.end() - top, 2);
  open.erase(top, open.end());
  for (const char* cut : {"F", "T"}) {
    SCOPED_TRACE(std::string("IsCUTCELL = ") + cut);
    const Compiled c = compile(std::string("cut_open_") + cut, 4,
                               std::string("MaxLevel = 1\nIsCUTCELL = ") + cut + "\n",
                               "B = 3DPATCH(B, 2, 0.3, 0.3, 0.3, 0.4, 0.4, 0.4, ball)\n", open);
    EXPECT_EQ(c.r.rc, 2);
    EXPECT_TRUE(std::any_of(c.r.stages.begin(), c.r.stages.end(), [](const std::string& l) {
      return l.rfind(" !!! NoErrorCross=", 0) == 0;
    })) << ::testing::PrintToString(c.r.stages);
  }
}

// Errors that named nothing: a cut body across the periodic boundary stopped with "Internal
// ERROR of ConvertFaceVertex" and CBL on a Z zone 1E20 deep escaped as "casebuild: internal
// error: CoCBLTable". Both are errors now that name the patch or the zone and the cause.
TEST(CasebuildCutGrid, ErrorsOfBodiesThatTheGridCannotHoldNameThem) {
  const std::string box = cbtest::readbytes(fs::path(KV_TESTDATA) / "casebuild" / "box.k");
  const std::string z = "[ZZ Grid]\nZone(1) = 4, 4, 1, 1\n";
  {
    Sandbox sb("cut_periodic");
    cbtest::writestl((sb.work() / "ball.stl").string(), cbtest::icosphere({0, 0, 0}, 1, 2));
    std::string k = box;
    k.replace(k.find("TypeMesh = 3\n"), 13, "TypeMesh = 3\nIsCycleBCX = T\n");
    k.replace(k.find(z), z.size(),
              z + "[Unstructed Cartesian Grid]\nIsCUTCELL = T\nMaxLevel = 2\n");
    k.replace(k.find("Box = Domain(10, Water)\n"), 24,
              "Box = Domain(10, Water)\nB = 3DPATCH(B, 2, -0.3, 0.5, 1.5, 0.6, 0.6, 0.6, ball)\n");
    sb.file("box.k", k);
    const Result r = sb.run({"box.k", "-nologo", "-nogenf90"});
    EXPECT_EQ(r.rc, 8);
    ASSERT_FALSE(r.findings.empty());
    const std::regex line(R"(Error: box\.k\(\d+\) : C150 "B" NoErrorCutFaces=\d+)");
    EXPECT_TRUE(std::regex_match(r.findings.back(), line)) << r.findings.back();
  }
  {
    Sandbox sb("cbl_deep");
    std::string k = cbtest::readbytes(fs::path(KV_TESTDATA) / "kcbl" / "layers.k");
    k.replace(k.find(z), z.size(), "[ZZ Grid]\nZone(1) = 1E20, 4, 1, 1\n");
    sb.file("layers.k", k);
    cbtest::writefile(sb.work() / "square.2gr",
                      cbtest::readbytes(fs::path(KV_TESTDATA) / "kgr" / "square.2gr"));
    const Result r = sb.run({"layers.k", "-nologo", "-nogenf90"});
    EXPECT_EQ(r.rc, 8);
    ASSERT_FALSE(r.findings.empty());
    EXPECT_EQ(r.findings.back(), "Error: layers.k(25) : {ZZ Grid}: C134 \"ZONE(1)\"");
  }
}
