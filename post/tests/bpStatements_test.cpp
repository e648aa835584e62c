// The shared statement parameters, the cell section and the statements, on small boxes of
// hexahedra with a linear field per node.
#include "post/bpStatements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "post/bpGraph.h"
#include "post/tests/bptest.h"

namespace {

namespace fs = std::filesystem;
using bptest::Lines;

double linear(double x, double y, double z) {
  return 1 + 2 * x + 3 * y + 4 * z;
}

// The 4 x 3 x 2 box of unit cubes with F = 1 + 2x + 3y + 4z and G = -F per node.
class Statements : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = bptest::box(4, 3, 2);
    step.names = {"F", "G"};
    step.percell = false;
    std::vector<float> f, g;
    for (const auto& p : grid.nodes) {
      f.push_back(static_cast<float>(linear(p[0], p[1], p[2])));
      g.push_back(-f.back());
    }
    step.values = {f, g};
    bptest::writeCase(dir.root() + "case", grid, step);
  }
  // The program on the script; its status and console.
  bptest::Run script(const std::string& text) {
    dir.write("run.kpsc", text);
    return bptest::run({"-i:run.kpsc", "-r:case"}, dir.path());
  }
  // The case loaded in process, the context ready for a statement read from the text.
  bp::BpContext& loaded(const std::string& text) {
    c = std::make_unique<bp::BpContext>();
    bptest::setup(*c, dir.root() + "case");
    const bptest::Caught r =
        bptest::catchConsole([&] { bp::bpLoadCase(c->main, c->script, c->cs); });
    EXPECT_FALSE(r.stopped);
    const std::string name = dir.write("inproc.kpsc", text);
    EXPECT_TRUE(ft::lsOpenText(c->script.unit, name));
    EXPECT_TRUE(ft::lsNextStatement(c->script));
    return *c;
  }
  Lines table(const std::string& postfix) const {
    return kvtest::readlines(dir.root() + "case_" + postfix + ".dat");
  }
  kvtest::TempDir dir;
  bptest::Grid grid;
  bptest::Step step;
  std::unique_ptr<bp::BpContext> c;
};

std::string num(double v) {
  return ft::trim(ft::realtostr(static_cast<float>(v)));
}

TEST_F(Statements, ParametersTakeTheirWords) {
  bp::BpContext& k = loaded(
      "oper = Graph\n"
      "PostFix = line1\n"
      "Phase = G\n"
      "Delim = Comma\n"
      "TransCoord = Y, -1, 2.5\n"
      "TransPHI = g, 2, 1\n"
      "Point = 0.5, 1.5, 2\n"
      "Dir = y\n"
      "Fields = G, F, G\n"
      "Fields = F, F\n"
      "Fieldz = F\n");
  const bp::BpParams& p = k.params;
  bp::bpReadParams(k);
  EXPECT_EQ(p.PostFix, "line1");
  EXPECT_EQ(p.Phase, 'g');
  EXPECT_EQ(p.Delim, ',');
  EXPECT_EQ(p.coordscale, (std::array<float, 3>{1, -1, 1}));
  EXPECT_EQ(p.coordoffset, (std::array<float, 3>{0, 2.5f, 0}));
  EXPECT_EQ(p.phiscale, (std::vector<float>{1, 2}));
  EXPECT_EQ(p.phioffset, (std::vector<float>{0, 1}));
  EXPECT_EQ(p.Point, (std::array<float, 3>{0.5f, 1.5f, 2}));
  EXPECT_EQ(p.Dir, 2);
  // the second line's F at position 2 is the entry there already; its F at 1 is not
  EXPECT_EQ(p.Fields, (std::vector<int>{2, 1, 2, 1}));

  // the other words of Phase and Delim, and the defaults of a statement after it
  const struct {
    std::string line;
    char Phase, Delim;
  } words[] = {{"Phase = s", 's', ' '},
               {"Phase = x", '*', ' '},
               {"Delim = TAB", '*', '\t'},
               {"Delim = ;", '*', ' '},
               {"Delim = Semicolon", '*', ' '}};
  for (const auto& w : words) {
    bp::BpContext& q = loaded("oper = Graph\n" + w.line + "\n");
    bp::bpReadParams(q);
    EXPECT_EQ(q.params.Phase, w.Phase) << w.line;
    EXPECT_EQ(q.params.Delim, w.Delim) << w.line;
    EXPECT_EQ(q.params.PostFix, "?");
    EXPECT_EQ(q.params.Fields, (std::vector<int>{1, 2})) << "the default fields";
  }
}

TEST_F(Statements, TheLastOfEqualNamesIsTheVariable) {
  bp::BpCase cs;
  cs.FieldInfo = {{"U"}, {"T"}, {"u"}};
  cs.NoVar = 3;
  EXPECT_EQ(bp::bpFindVar(cs, "U", ft::OsRule::Linux), 3);
  EXPECT_EQ(bp::bpFindVar(cs, " t ", ft::OsRule::Linux), 2);
  EXPECT_EQ(bp::bpFindVar(cs, "V", ft::OsRule::Linux), 0);
  EXPECT_EQ(bp::bpFindVar(cs, "", ft::OsRule::Linux), 0);
}

TEST_F(Statements, ParameterErrorsStopTheProgram) {
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"Dir = 2", "C21: Dir"},
      {"Dir = x, y", "C21: Dir"},
      {"TransCoord = x, 1", "C21: TransCoord"},
      {"TransCoord = w, 1, 0", "C21: TransCoord"},
      {"TransCoord = x, a, 0", "C10"},
      {"TransPHI = F, 2", "C21: TransPHI"},
      {"TransPHI = Pressure0123456789, 2, 1", "C20: Pressure01234567"},
      {"Point = 1, 2", "C21: Point"},
      {"Fields = F, Q", "C20: Q"},
  };
  for (const auto& k : cases) {
    const bptest::Run r = script("oper = Graph\nDir = x\n" + k.line + "\n");
    EXPECT_EQ(r.status, 8) << k.line;
    ASSERT_FALSE(r.console.empty());
    EXPECT_EQ(r.console.back(), "Error (3): " + k.error) << k.line;
  }
  // Graph without Dir stops as SectVTK does
  const bptest::Run r = script("oper = Graph\nPoint = 1, 1, 1\n");
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.console.back(), "Error (2): C21: DIR");
}

// The section of one cell of the box: vertices in the plane, values of F at them.
TEST_F(Statements, SectionOfAHexahedron) {
  bp::BpContext& k = loaded("oper = Graph\n");
  bp::bpReadParams(k);
  bp::BpPolygon poly;
  poly.value.resize(bp::kBpPolyVerts * 2);
  // cell (1, 1, 0): x 1..2, y 1..2, z 0..1
  const std::int32_t cell = 1 + 1 + 4 * 1;
  const struct {
    int a;
    std::array<float, 3> Point;
    int n;
  } cases[] = {
      {1, {1.25f, 0, 0}, 4}, {2, {0, 1.5f, 0}, 4}, {3, {0, 0, 0.75f}, 4},
      {3, {0, 0, 0}, 4},     {1, {2, 0, 0}, 4},  // a plane on a face
  };
  for (const auto& t : cases) {
    k.params.Point = t.Point;
    bp::bpCellSection(k.cs, k.params, cell, t.a, poly);
    ASSERT_EQ(poly.n, t.n) << t.a;
    double area2 = 0;  // twice the area, in the plane's two other axes
    const int u = t.a % 3, w = (t.a + 1) % 3;
    for (int v = 0; v < poly.n; ++v) {
      const auto& p = poly.x[static_cast<std::size_t>(v)];
      const auto& q = poly.x[static_cast<std::size_t>((v + 1) % poly.n)];
      EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(t.a - 1)],
                      t.Point[static_cast<std::size_t>(t.a - 1)]);
      area2 += p[static_cast<std::size_t>(u)] * q[static_cast<std::size_t>(w)] -
               q[static_cast<std::size_t>(u)] * p[static_cast<std::size_t>(w)];
      EXPECT_FLOAT_EQ(poly.value[static_cast<std::size_t>(v) * 2], linear(p[0], p[1], p[2]));
      EXPECT_FLOAT_EQ(poly.value[static_cast<std::size_t>(v) * 2 + 1], -linear(p[0], p[1], p[2]));
    }
    EXPECT_FLOAT_EQ(std::fabs(area2), 2.0) << t.a;
  }
  // TransPHI acts on the node values before they are interpolated
  k.params.phiscale[0] = 2;
  k.params.phioffset[0] = 1;
  k.params.Point = {0, 0, 0.5f};
  bp::bpCellSection(k.cs, k.params, cell, 3, poly);
  ASSERT_EQ(poly.n, 4);
  EXPECT_FLOAT_EQ(poly.value[0], 2 * linear(poly.x[0][0], poly.x[0][1], 0.5) + 1);
  // a plane through a corner of the low face, whose fourth corner moved to x 0.5: three of its
  // edges qualify, and the cell gives no polygon
  k.cs.nodes(k.cs.cells(cell).nodes[3])[0] = 0.5f;
  k.params.Point = {1, 0, 0};
  bp::bpCellSection(k.cs, k.params, cell, 1, poly);
  EXPECT_EQ(poly.n, 0);
}

TEST_F(Statements, GraphRowsAreTheFieldAlongEachAxis) {
  // Through interior points and along grid lines of the box; rows at every grid plane.
  const struct {
    std::string dir;
    std::array<double, 3> at;
    int axis, n;
  } lines[] = {
      {"x", {0, 1.5, 0.5}, 0, 4}, {"x", {0, 1, 1}, 0, 4},     {"y", {2.5, 0, 1.5}, 1, 3},
      {"Y", {2, 0, 0}, 1, 3},     {"z", {3.5, 0.5, 0}, 2, 2}, {"z", {4, 3, 0}, 2, 2},
  };
  for (const auto& l : lines) {
    const bptest::Run r =
        script("oper = Graph\nPostFix = line\nDir = " + l.dir + "\nPoint = " + num(l.at[0]) + "," +
               num(l.at[1]) + "," + num(l.at[2]) + "\n");
    ASSERT_EQ(r.status, 0) << l.dir;
    const char* letter[] = {"X", "Y", "Z"};
    Lines want{std::string("\"") + letter[l.axis] + "\" \"F\" \"G\""};
    for (int i = 0; i <= l.n; ++i) {
      std::array<double, 3> p = l.at;
      p[static_cast<std::size_t>(l.axis)] = i;
      const double f = linear(p[0], p[1], p[2]);
      want.push_back(num(i) + " " + num(f) + " " + num(-f));
    }
    EXPECT_EQ(table("line"), want) << l.dir << " " << l.at[0] << "," << l.at[1] << "," << l.at[2];
  }
  // the console line, the text form of the numbers
  const bptest::Run r = script("oper = Graph\nDir = x\nPoint = 0, 1.5, 0.5\nFields = F\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(std::find(r.console.begin(), r.console.end(), "C28 X (y,z)= 1.50000,0.500000"),
            r.console.end())
      << ::testing::PrintToString(r.console);
  EXPECT_EQ(table("?"), (Lines{"\"X\" \"F\"", "0.00000 7.50000", "1.00000 9.50000",
                               "2.00000 11.5000", "3.00000 13.5000", "4.00000 15.5000"}));
}

TEST_F(Statements, GraphDelimitersTransformsAndFields) {
  const auto rows = [&](const std::string& params) {
    const bptest::Run r =
        script("oper = Graph\nDir = z\nPoint = 0.5, 0.5, 0\nPostFix = t\n" + params);
    EXPECT_EQ(r.status, 0) << params;
    return table("t");
  };
  const double f0 = linear(0.5, 0.5, 0), f1 = linear(0.5, 0.5, 1), f2 = linear(0.5, 0.5, 2);
  EXPECT_EQ(
      rows("Delim = tab\nFields = F\n"),
      (Lines{"\"Z\"\t\"F\"", "0.00000\t" + num(f0), "1.00000\t" + num(f1), "2.00000\t" + num(f2)}));
  EXPECT_EQ(rows("Delim = comma\nFields = G, G\nTransPHI = G, 2, 1\n"),
            (Lines{"\"Z\",\"G\",\"G\"", "0.00000," + num(1 - 2 * f0) + "," + num(1 - 2 * f0),
                   "1.00000," + num(1 - 2 * f1) + "," + num(1 - 2 * f1),
                   "2.00000," + num(1 - 2 * f2) + "," + num(1 - 2 * f2)}));
  // rows stay in ascending position: a negative scale writes descending coordinates
  EXPECT_EQ(
      rows("TransCoord = z, -1, 0\nFields = F\nPhase = s\n"),
      (Lines{"\"Z\" \"F\"", "0.00000 " + num(f0), "-1.00000 " + num(f1), "-2.00000 " + num(f2)}));
  // a line that misses the grid: the header only
  EXPECT_EQ(rows("Point = 7, 0.5, 0\nFields = F\n"), (Lines{"\"Z\" \"F\""}));
}

TEST_F(Statements, GraphTableThatCannotBeWritten) {
  fs::create_directories(dir.path() / "case_busy.dat");
  const bptest::Run r = script("oper = Graph\nDir = x\nPostFix = busy\n");
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.console.back(), "Error (3): C29: case_busy.dat");
  const bptest::Run bad = script("oper = Graph\nDir = x\nPostFix = ../up\n");
  EXPECT_EQ(bad.status, 8);
  EXPECT_EQ(bad.console.back(), "Error (3): C41 ../up");
}

// A VTK file of the run, read by VTK's own reader.
struct Polygons {
  bptest::Vtk v;
  // the area of polygon k in the plane normal to axis a (0 x .. 2 z)
  double area(std::size_t k, int a) const {
    const std::vector<int>& c = v.cells[k];
    const int u = (a + 1) % 3, w = (a + 2) % 3;
    double s = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
      const auto& p = v.points[static_cast<std::size_t>(c[i])];
      const auto& q = v.points[static_cast<std::size_t>(c[(i + 1) % c.size()])];
      s += p[static_cast<std::size_t>(u)] * q[static_cast<std::size_t>(w)] -
           q[static_cast<std::size_t>(u)] * p[static_cast<std::size_t>(w)];
    }
    return std::fabs(s) / 2;
  }
};

TEST_F(Statements, SectVTKOfTheBox) {
  const struct {
    std::string params;
    std::size_t points, polygons;
  } cases[] = {
      {"Dir = z\nPoint = 0, 0, 0.5\n", 20, 12},
      {"Dir = Z\nPoint = 0, 0, 1\n", 20, 24},  // on the faces between the layers: merged
      {"Dir = x\nPoint = 2.5, 0, 0\n", 12, 6},
      {"Dir = y\nPoint = 0, 0.25, 0\n", 15, 8},
      {"Dir = z\nPoint = 0, 0, 0.5\nPhase = g\n", 20, 12},
      {"Dir = z\nPoint = 0, 0, 0.5\nPhase = s\n", 0, 0},  // no structure cells
      {"Dir = z\nPoint = 0, 0, 5\n", 0, 0},               // beyond the grid
  };
  for (const auto& k : cases)
    for (const bool bin : {false, true}) {
      if (bin && &k != &cases[0]) continue;  // -bin decodes to the same numbers
      dir.write("run.kpsc", "oper = SectVTK\nPostFix = s\n" + k.params);
      std::vector<std::string> args{"-i:run.kpsc", "-r:case"};
      if (bin) args.push_back("-bin");
      const bptest::Run r = bptest::run(args, dir.path());
      ASSERT_EQ(r.status, 0) << k.params << ::testing::PrintToString(r.console);
      const Polygons s{bptest::readVtk(dir.root() + "case_s.vtk")};
      ASSERT_EQ(s.v.points.size(), k.points) << k.params;
      ASSERT_EQ(s.v.cells.size(), k.polygons) << k.params;
      EXPECT_TRUE(s.v.celldata.empty()) << "per-node results: point data only";
      ASSERT_EQ(s.v.pointdata.at("F").size(), k.points);
      for (std::size_t i = 0; i < k.points; ++i) {
        const auto& p = s.v.points[i];
        EXPECT_NEAR(s.v.pointdata.at("F")[i], linear(p[0], p[1], p[2]), 1e-5) << i;
        EXPECT_NEAR(s.v.pointdata.at("G")[i], -linear(p[0], p[1], p[2]), 1e-5) << i;
      }
      const int a = k.params[6] == 'x' ? 0 : k.params[6] == 'y' ? 1 : 2;
      double total = 0;
      for (std::size_t i = 0; i < k.polygons; ++i)
        total += s.v.cells[i].size() == 4 ? s.area(i, a) : -1;
      const double across[3] = {6, 8, 12};  // the box's cross-sections
      if (k.polygons > 0) {
        EXPECT_NEAR(total, across[a] * (k.polygons == 24 ? 2 : 1), 1e-5) << k.params;
      }
    }
  // the console: the plane line between message 12 and the three activities
  const bptest::Run r = script("oper = SectVTK\nDir = z\nPoint = 0, 0, 0.5\n");
  const auto at = std::find(r.console.begin(), r.console.end(), "C12");
  ASSERT_NE(at, r.console.end());
  ASSERT_GE(r.console.end() - at, 8);
  EXPECT_EQ(at[1], "C27 Z = " + ft::realtostr(0.5f));
  EXPECT_EQ(at[2], "C1 C23 ...");
  EXPECT_EQ(at[4], "C1 C24 ...");
  EXPECT_EQ(at[6], "C1 C26 ...");
  EXPECT_TRUE(fs::exists(dir.path() / "case_?.vtk"));
  const bptest::Run nodir = script("oper = SectVTK\nPoint = 0, 0, 0.5\n");
  EXPECT_EQ(nodir.status, 8);
  EXPECT_EQ(nodir.console.back(), "Error (2): C21: DIR");
}

TEST_F(Statements, SectVTKTransformsAndCellValues) {
  // results per cell: the cells' own values as cell data, untransformed
  step.percell = true;
  step.values = {bptest::atCells(grid, linear),
                 bptest::atCells(grid, [](double x, double, double) { return x; })};
  bptest::writeCase(dir.root() + "cells", grid, step);
  dir.write("run.kpsc",
            "oper = SectVTK\nDir = y\nPoint = 0, 1.5, 0\nTransPHI = F, 2, 1\n"
            "TransCoord = x, -1, 10\nFields = G, F\n");
  const bptest::Run r = bptest::run({"-i:run.kpsc", "-r:cells"}, dir.path());
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.console);
  const bptest::Vtk v = bptest::readVtk(dir.root() + "cells_?.vtk");
  ASSERT_EQ(v.cells.size(), 8u);
  ASSERT_EQ(v.points.size(), 15u);
  const std::vector<double>& F = v.celldata.at("F");
  const std::vector<double>& G = v.celldata.at("G");
  for (std::size_t k = 0; k < v.cells.size(); ++k) {
    double x = 0, z = 0;  // the polygon's centre, in the cell's coordinates
    for (const int i : v.cells[k]) {
      x += (10 - v.points[static_cast<std::size_t>(i)][0]) / 4;
      z += v.points[static_cast<std::size_t>(i)][2] / 4;
      EXPECT_FLOAT_EQ(v.points[static_cast<std::size_t>(i)][1], 1.5);
    }
    EXPECT_NEAR(F[k], linear(x, 1.5, z), 1e-5) << k;
    EXPECT_NEAR(G[k], x, 1e-6) << k;
  }
  // point data transformed: the node values per cell are their cells' means, so at an inner
  // point of the plane F is the field there, doubled and one added
  for (std::size_t i = 0; i < v.points.size(); ++i) {
    const double x = 10 - v.points[i][0], z = v.points[i][2];
    if (x > 0.5 && x < 3.5 && z > 0.5 && z < 1.5) {
      EXPECT_NEAR(v.pointdata.at("F")[i], 2 * linear(x, 1.5, z) + 1, 1e-4) << i;
    }
  }
}

// The box's low side L (z = 0): 12 faces, 20 nodes.
TEST_F(Statements, PatchVTKOfASide) {
  const bptest::Run r = script(
      "oper = PatchVTK\nPatch = l\n"
      "oper = PatchVTK\nPatch = L\nPostFix = cyl\nCylindSystem = 2, 1\nTransCoord = x, 2, 1\n"
      "oper = PatchVTK\nPatch = L\nPostFix = sph\nSphereSystem = 2, 1, 0\nFields = G\n"
      "oper = PatchVTK\nPatch = L\nPostFix = again\n");
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.console);
  // PostFix is the patch name as the Patch line wrote it
  const bptest::Vtk plain = bptest::readVtk(dir.root() + "case_l.vtk");
  ASSERT_EQ(plain.points.size(), 20u);
  ASSERT_EQ(plain.cells.size(), 12u);
  for (std::size_t i = 0; i < 20; ++i) {
    const auto& p = plain.points[i];
    EXPECT_EQ(p[2], 0);
    EXPECT_FLOAT_EQ(plain.pointdata.at("F")[i], linear(p[0], p[1], 0));
  }
  for (const auto& cell : plain.cells) EXPECT_EQ(cell.size(), 4u);
  // cylindrical about (2, 1): the node on the axis at angle 0, the others by their angle
  const bptest::Vtk cyl = bptest::readVtk(dir.root() + "case_cyl.vtk");
  ASSERT_EQ(cyl.points.size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) {
    const auto& q = plain.points[i];
    double phi = std::atan2(q[1] - 1, q[0] - 2);
    if (phi < 0) phi += 2 * 3.14159265;
    if (q[0] == 2 && q[1] == 1) phi = 0;
    if (q[1] < 1) phi = 6.28318 - std::acos((q[0] - 2) / std::hypot(q[0] - 2, q[1] - 1));
    EXPECT_NEAR(cyl.points[i][0], 2 * phi + 1, 5e-5) << i;  // six digits of text
    EXPECT_EQ(cyl.points[i][1], 0);
    EXPECT_EQ(cyl.points[i][2], 0);
  }
  // spherical about (2, 1, 0): the centre at polar angle 0, the plane z = 0 at pi / 2
  const bptest::Vtk sph = bptest::readVtk(dir.root() + "case_sph.vtk");
  ASSERT_EQ(sph.points.size(), 20u);
  EXPECT_EQ(sph.pointdata.count("F"), 0u);
  for (std::size_t i = 0; i < 20; ++i) {
    const auto& q = plain.points[i];
    const bool centre = q[0] == 2 && q[1] == 1;
    EXPECT_NEAR(sph.points[i][0], centre ? 0 : 1.5707963, 1e-5) << i;
    EXPECT_FALSE(std::isnan(sph.points[i][1])) << i;
    EXPECT_FLOAT_EQ(sph.pointdata.at("G")[i], -linear(q[0], q[1], 0));
  }
  // a statement after them starts in Cartesian points again
  EXPECT_EQ(bptest::readVtk(dir.root() + "case_again.vtk").points, plain.points);
}

TEST_F(Statements, PatchVTKSmoothingAndErrors) {
  const auto values = [&](const std::string& params) {
    const bptest::Run r = script("oper = PatchVTK\nPatch = N\nPostFix = n\nFields = F\n" + params);
    EXPECT_EQ(r.status, 0) << params << ::testing::PrintToString(r.console);
    return bptest::readVtk(dir.root() + "case_n.vtk").pointdata.at("F");
  };
  const std::vector<double> raw = values(""), one = values("NoSmoothCycle = 1\n");
  EXPECT_EQ(values("NoSmoothCycle = -1\n"), raw);
  EXPECT_NE(one, raw);
  EXPECT_EQ(values("NoSmoothCycle = 7\n"), values("NoSmoothCycle = 4\n"));
  // a constant field stays constant
  for (const double v : values("NoSmoothCycle = 4\nTransPHI = F, 0, 5\n")) EXPECT_NEAR(v, 5, 5e-6);
  const struct {
    std::string params, error;
  } cases[] = {
      {"Patch = Q", "Error (2): C18: Q"},
      {"PostFix = p", "Error (2): C22"},
      {"Patch = N\nCylindSystem = 1", "Error (3): C21: CylindSystem"},
      {"Patch = N\nSphereSystem = 1, 2", "Error (3): C21: SphereSystem"},
      {"Patch = N\nNoSmoothCycle = a", "Error (3): C9"},
  };
  for (const auto& k : cases) {
    const bptest::Run r = script("oper = PatchVTK\n" + k.params + "\n");
    EXPECT_EQ(r.status, 8) << k.params;
    EXPECT_EQ(r.console.back(), k.error) << k.params;
  }
}

TEST_F(Statements, RotRectVTKChecksItsSettingsAndWritesNothing) {
  const struct {
    std::string params, error;
  } cases[] = {
      {"BodyRect = X, 30, 1, 2\nRotCentre = 1, 2, 3\nOutFormat = csv\nOutCoord = Body", ""},
      {"BodyRect = z, -360, 0, -1\nOutFormat = XYZ", ""},
      {"BodyRect = x, 400, 1, 2", "Error (2): C21: BodyRect"},
      {"BodyRect = y, 30, 1", "Error (2): C21: BodyRect"},
      {"BodyRect = w, 30, 1, 2", "Error (2): C21: BodyRect"},
      {"BodyRect = x, 30, 1, 2\nRotCentre = 1, 2", "Error (3): C21: RotCentre"},
      {"RotCentre = 1, 2, 3", "Error (2): C33: BodyRect/RotDir"},
      {"BodyRect = x, 30, -1, 2", "Error (2): C33: BodyRect/SizeRectAxis"},
  };
  for (const auto& k : cases) {
    const bptest::Run r = script("oper = RotRectVTK\n" + k.params + "\n");
    if (k.error.empty()) {
      EXPECT_EQ(r.status, 0) << k.params << ::testing::PrintToString(r.console);
      EXPECT_NE(std::find(r.console.begin(), r.console.end(), "C30"), r.console.end());
    } else {
      EXPECT_EQ(r.status, 8) << k.params;
      EXPECT_EQ(r.console.back(), k.error) << k.params;
    }
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path())) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"case.kgr", "case.kphi", "case.lst", "case0.krs",
                                               "run.kpsc"}));
  }
}

// Per-cell g = 1 + 3z + x on a 2 x 2 x 10 box of z intervals 0.5, NZ stored negative.
TEST_F(Statements, UserLayerMeans) {
  grid = bptest::box(2, 2, 10, 1, 1, 0.5f);
  grid.sizes.NFZ = -10;
  grid.cells[0].bytes[1] = 0;  // cell (1, 1, 1) of the first layer has no flow material
  grid.cells[0].bytes[2] = 1;
  step.percell = true;
  step.names = {"g", "x"};
  step.values = {bptest::atCells(grid, [](double x, double, double z) { return 1 + 3 * z + x; }),
                 bptest::atCells(grid, [](double x, double, double) { return x; })};
  bptest::writeCase(dir.root() + "lay", grid, step);
  bptest::writeKrs(grid, step, dir.root() + "lay120.krs", true);
  const auto rows = [](bool phase) {
    Lines want{"\"Z\" \"integ(g)\""};
    for (int k = 1; k <= 9; ++k) {
      const double z = (k - 0.5) * 0.5;
      const double mean = 1 + 3 * z + (phase && k == 1 ? (0.5 + 1.5 + 1.5) / 3 : 1.0);
      want.push_back(ft::fwrite("(2(1x,1pg12.5))", {z, mean}));
    }
    return want;
  };
  dir.write("run.kpsc", "oper = User\nFields = g, x\n");
  bptest::Run r = bptest::run({"-i:run.kpsc", "-r:lay"}, dir.path());
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.console);
  const Lines got = kvtest::readlines(dir.root() + "lay_integ(g).dat");
  EXPECT_EQ(got, rows(false));
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1], "  0.25000       2.7500    ");
  dir.write("run.kpsc", "oper = User\nPhase = g\n");
  r = bptest::run({"-i:run.kpsc", "-r:lay", "-nt:120"}, dir.path());
  ASSERT_EQ(r.status, 0) << ::testing::PrintToString(r.console);
  EXPECT_EQ(kvtest::readlines(dir.root() + "lay_integ(g)_120.dat"), rows(true));
  // a folder that cannot take the table
  r = bptest::run({"-i:run.kpsc", "-r:lay", "-od:none"}, dir.path());
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.console.back(), "Error (2): C29: none/lay_integ(g).dat");
  // results per node (the box of the fixture, refined along z as far as User knows): the
  // refusal, and the script goes on
  const bptest::Run n = script("oper = User\noper = Graph\nDir = x\nPostFix = after\n");
  EXPECT_EQ(n.status, 0);
  EXPECT_NE(std::find(n.console.begin(), n.console.end(),
                      "Пока только для Ф в ячейках и без дробления по Z! "),
            n.console.end())
      << ::testing::PrintToString(n.console);
  EXPECT_TRUE(fs::exists(dir.path() / "case_after.dat"));
  // a case without variables has nothing to integrate and writes no table
  step.names.clear();
  step.values.clear();
  bptest::writeCase(dir.root() + "none", grid, step);
  dir.write("run.kpsc", "oper = User\n");
  r = bptest::run({"-i:run.kpsc", "-r:none"}, dir.path());
  EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r.console);
  EXPECT_FALSE(fs::exists(dir.path() / "none_integ().dat"));
}

}  // namespace
