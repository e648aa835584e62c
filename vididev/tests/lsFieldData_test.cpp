// The loaders of the KRS block on real runs (the fixture's octree cavity, pipe and cylinder), on
// a box compiled by casebuild in the test and on grids the test writes: the report, the cells,
// the level spans, node values averaged to the cells, the boundary layers and the files that
// do not fit.
#include "vididev/lsFieldData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "casefile/kcbl.h"
#include "vididev/tests/lsfield.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using lsfield::realrun;

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The console of a run that stops while loading, or its listing and console when it ends: the
// program on the script "oper = KRS" + `statements` in the working folder `cwd`, its listing
// in the folder `out`.
lstest::Run eddystat(const lstest::Install& in, const fs::path& cwd, const kvtest::TempDir& out,
                     const std::string& statements) {
  const std::string script = out.write("run.txt", "oper = KRS\n" + statements);
  return lstest::run(in, {"-i:" + script, "-od:" + out.str()}, cwd);
}

// The console with its stage times as "time=" alone.
Lines untimed(Lines console) {
  static const std::regex time(R"(, time=\d{3}\.\d{2}\.\d{2}:\d{3}$)");
  for (std::string& l : console) l = std::regex_replace(l, time, ", time=");
  return console;
}

// The stage lines of a LoadKRS, with message 31 in the KRS stage when the values are nodal.
Lines stagelines(bool nodal) {
  Lines l;
  for (const char* k : {"KPHI", "KGR", "KRS", "KCBL"}) {
    l.push_back(std::string("C11    C27 ") + k + " ...");
    if (nodal && std::string(k) == "KRS") l.push_back("C31");
    l.push_back(std::string("C12    C27 ") + k + ", time=");
  }
  return l;
}

const Lines kBlockStart{std::string(44, '-'), "C11 C32 ..."};
const Lines kBlockEnd{"C12 C32, time="};

// A box of 4 x 3 x 2 octree cells over 1 x 0.6 x 0.2 (spacings 0.25, 0.2, 0.1), compiled in
// the folder, binary or text; or the cylindrical sector (grid kind 4) of 4 x 1 x 2 cells over
// the radii 1 to 2, the angle 0.3 and the length 0.2.
std::string compilebox(const fs::path& folder, bool isbin, bool sector = false) {
  fs::create_directories(folder);
  std::ofstream(folder / "box.k")
      << "!$CODE_UTF8\n[Description]\nBox.\n[Macro Variables]\n[Main]\nVariantTitle = \"Box\"\n"
         "PrefixResFiles = box\nWayOfSolve = 2\nIsSteady = T\nTypeMesh = "
      << (sector ? 4 : 3) << "\nIsBinFormat = " << (isbin ? "T" : "F")
      << "\n[Special Data]\n[PHI Variables]\nUsed(PF, UGX)\n[Solver]\n[XR Grid]\n"
      << (sector ? "Rin = 1\nZone(1) = 1, 4, 1, 1\n[YFI Grid]\nZone(1) = 0.3, 1, 1, 1\n"
                 : "Zone(1) = 1, 4, 1, 1\n[YFI Grid]\nZone(1) = 0.6, 3, 1, 1\n")
      << "[ZZ Grid]\nZone(1) = 0.2, 2, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = 0\n"
         "[Control]\n[Properties]\nPROP(\"Water.Dens\") = 1000\n[Patches]\n"
         "Box = Domain(10, Water)\nWall = PATCH(Wall, 3, "
      << (sector ? "1, 0, 0, 0, 0.3, 0.2" : "0, 0, 0, 0, 0.6, 0.2")
      << ")\n[Boundary Conditions]\n[Sources]\n[Parall]\n[User Data]\n[Internal Sources]\n"
         "[Porous Models]\n[Turbulence]\n[User Variables]\n[User Scalars]\n"
         "[Vector Variables]\n[User Event]\n[User Fortran Fields]\n[User Fortran Variables]\n"
         "[User Fortran Subroutines]\n";
  EXPECT_EQ(lsfield::casebuild(folder, "box.k"), 2);
  return (folder / "box").string();
}

// The mean of a cell's nodes, summed in single precision.
std::array<float, 3> nodemean(const ls::LsFieldData& f, const ls::LsCell& c) {
  std::array<float, 3> s{};
  int n = 0;
  for (; n < ls::kLsCellNodes && c.Nodes[static_cast<std::size_t>(n)] != 0; ++n)
    for (std::size_t d = 0; d < 3; ++d) s[d] += f.nodes(c.Nodes[static_cast<std::size_t>(n)])[d];
  for (float& v : s) v /= static_cast<float>(n);
  return s;
}

TEST(LsFieldData, ReportAndStagesOfTheOctreeCavity) {
  lstest::Install in;
  kvtest::TempDir out;
  // hydrocore's node values: message 31 once
  lstest::Run r =
      eddystat(in, fs::path(realrun("heatcavoct", "")), out, "LoadKRS(heatcavoct, 1)\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(untimed(r.console), lstest::banner() + kBlockStart + stagelines(true) + kBlockEnd);
  const Lines report{"",
                     " " + std::string(58, '='),
                     " ===    C32",
                     " " + std::string(58, '='),
                     " 1. Prefix RES.........................= heatcavoct",
                     " 2. NoResStep..........................= 1",
                     " 3. TimeRES............................=   49.000    ",
                     " 4. SizeX..............................=   1.0000    ",
                     " 5. SizeY..............................=   1.0000    ",
                     " 6. SizeZ..............................=  0.10000    ",
                     " 7. NFX / NFY / NFZ....................=     40    40     1",
                     " 8. NoCells............................=          832",
                     " 9. NoPHI..............................=    4",
                     "10. NoUSER.............................=    1",
                     "11. Name(PHI/User).....................: ",
                     "     PF, UGX, UGY, TG, DTG"};
  EXPECT_EQ(kvtest::readlines(out.path() / "run.lst"), lstest::banner() + report);
  // the pipe's cell values (KRS.OUTCELL): no message 31
  r = eddystat(in, fs::path(realrun("pipe", "")), out, "LoadKRS(pipe, 0)\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(untimed(r.console), lstest::banner() + kBlockStart + stagelines(false) + kBlockEnd);
}

// The names eight to a line: a full line keeps its comma, the last line drops it.
TEST(LsFieldData, VariableNamesEightToALine) {
  kvtest::TempDir d;
  const cftest::KgrUsFile box = cftest::kgrUsBox(2, 1, 1, {1, 1, 1});
  struct Case {
    Lines phi, user, lines;
  };
  const Case cases[] = {
      {{"PF", "UGX", "UGY", "UGZ", "TG", "KTUR", "EPSTUR", "VOF", "HG"},
       {},
       {"     PF, UGX, UGY, UGZ, TG, KTUR, EPSTUR, VOF,", "     HG"}},
      {{"PF", "UGX", "UGY"}, {"Heat", "Speed"}, {"     PF, UGX, UGY, Heat, Speed"}},
      {{"U", "V"}, {}, {"     U, V"}},
      {{"a", "b", "c", "d", "e", "f", "g", "h"}, {}, {"     a, b, c, d, e, f, g, h,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    const std::string prefix = d.root() + "step";
    cftest::writeKgrUsFile(prefix + ".kgr", box, true);
    lsfield::writekphi(prefix, c.phi, c.user);
    cftest::writeKrsField(cftest::readKrsFieldGrid(prefix), prefix, "1", {}, lsfield::linear);
    lsfield::Context x;
    ASSERT_EQ(x.block("LoadKRS(" + prefix + ", 1)\n"), "");
    const Lines l = x.listing();
    ASSERT_GE(l.size(), c.lines.size());
    EXPECT_EQ(Lines(l.end() - static_cast<std::ptrdiff_t>(c.lines.size()), l.end()), c.lines);
    EXPECT_EQ(l[l.size() - c.lines.size() - 1], "11. Name(PHI/User).....................: ");
  }
}

// Every cell of a uniform box is the product of its spacings and sits at the mean of its
// nodes; the text form of the same case gives the same data and the same report.
TEST(LsFieldData, CellsOfAUniformBoxInBothForms) {
  kvtest::TempDir d;
  std::vector<Lines> reports;
  std::vector<std::unique_ptr<lsfield::Context>> loaded;
  for (const bool isbin : {true, false}) {
    SCOPED_TRACE(isbin ? "binary" : "text");
    const std::string prefix = compilebox(d.path() / (isbin ? "bin" : "text"), isbin);
    cftest::KrsFieldOptions o;
    o.isbin = isbin;
    o.Time = 2.5f;
    cftest::writeKrsField(cftest::readKrsFieldGrid(prefix), prefix, "7", o, lsfield::linear);
    loaded.push_back(std::make_unique<lsfield::Context>());
    lsfield::Context& x = *loaded.back();
    ASSERT_EQ(x.load(prefix, "7"), "");
    ls::lsReportFieldData(*x);
    const Lines l = x.listing();
    reports.emplace_back(l.begin() + 5, l.end());  // after the banner, the frame and item 1
    const ls::LsFieldData& f = x->field;
    EXPECT_EQ(f.GridKind, 3);
    ASSERT_EQ(f.NoCells, 24);
    EXPECT_EQ(f.NoNodes, 5 * 4 * 3);
    EXPECT_EQ(f.NFX, 4);
    EXPECT_EQ(f.NFY, 3);
    EXPECT_EQ(f.NFZ, 2);
    EXPECT_FALSE(f.IsNoRefZ);
    EXPECT_EQ(f.MaxLevel, 0);
    EXPECT_EQ(f.NoCBL, 0);
    EXPECT_EQ(f.TimeRES, 2.5f);
    EXPECT_EQ(f.names(), (Lines{"PF", "UGX"}));
    EXPECT_FLOAT_EQ(f.usx(2), 0.375f);
    EXPECT_FLOAT_EQ(f.usyl(3), 0.6f);
    EXPECT_FLOAT_EQ(f.usz(1), 0.05f);
    EXPECT_EQ(f.xyz.size(), 4);
    EXPECT_EQ(f.cellid.size(), 4);
    for (const ls::LsCell& c : f.cells) {
      EXPECT_NEAR(c.Volume, 0.25 * 0.2 * 0.1, 1e-8);
      EXPECT_EQ(c.Centre, nodemean(f, c));
      EXPECT_EQ(c.Level, 0);
      EXPECT_EQ(c.icbl, 0);
      EXPECT_EQ(c.MatF, 1);
      // the cell of columns ix, iy, iz holds its centre
      EXPECT_NEAR(c.Centre[0], f.usx(c.ix), 1e-6);
      EXPECT_NEAR(c.Centre[1], f.usy(c.iy), 1e-6);
      EXPECT_NEAR(c.Centre[2], f.usz(c.iz), 1e-6);
    }
    for (std::int32_t i = 1; i <= f.NoCells; ++i) {
      const std::array<float, 3>& p = f.cells(i).Centre;
      const cftest::KrsFieldPoint at{i, 0, 0, 0, p[0], p[1], p[2]};
      EXPECT_NEAR(f.usf(i, 1), lsfield::linear(0, at), 1e-5);
      EXPECT_NEAR(f.usf(i, 2), lsfield::linear(1, at), 1e-5);
    }
    // the faces: a box's faces are its cell sides, each of one area
    double area = 0;
    for (const ls::LsFace& fc : f.faces) area += fc.Area;
    const double sides = 3 * 5 * 2 * (0.2 * 0.1) + 4 * 4 * 2 * (0.25 * 0.1) + 4 * 3 * 3 * 0.05;
    EXPECT_NEAR(area, sides, 1e-5);
  }
  EXPECT_EQ(reports[0], reports[1]);
  const ls::LsFieldData &b = (**loaded[0]).field, &t = (**loaded[1]).field;
  for (std::int32_t i = 1; i <= b.NoCells; ++i) {
    EXPECT_EQ(b.cells(i).Nodes, t.cells(i).Nodes);
    EXPECT_FLOAT_EQ(b.cells(i).Volume, t.cells(i).Volume);
    EXPECT_NEAR(b.usf(i, 2), t.usf(i, 2), 1e-5);
  }
}

// The cells of a cylindrical sector (grid kind 4, nodes at radius, angle and Z) take the
// volumes of their sector, A / 2 (r2^2 - r1^2) dz, not those of their coordinates as a box.
TEST(LsFieldData, CellsOfACylindricalSector) {
  kvtest::TempDir d;
  const std::string prefix = compilebox(d.path(), true, true);
  cftest::writeKrsField(cftest::readKrsFieldGrid(prefix), prefix, "1", {}, lsfield::linear);
  lsfield::Context x;
  ASSERT_EQ(x.load(prefix), "");
  const ls::LsFieldData& f = x->field;
  EXPECT_EQ(f.GridKind, 4);
  ASSERT_EQ(f.NoCells, 8);
  double total = 0;
  for (const ls::LsCell& c : f.cells) {
    const double r1 = 1 + 0.25 * (c.ix - 1), r2 = r1 + 0.25;
    EXPECT_NEAR(c.Volume, 0.3 / 2 * (r2 * r2 - r1 * r1) * 0.1, 1e-3 * c.Volume);
    total += c.Volume;
  }
  EXPECT_NEAR(total, 0.3 / 2 * (4 - 1) * 0.2, 1e-3 * 0.09);
}

// On the octree cavity (one level along the walls) the volumes fill the box and a level-0 cell
// spans two columns; node values become the mean of each cell's nodes.
TEST(LsFieldData, LevelsAndNodeValuesOfTheOctreeCavity) {
  kvtest::TempDir d;
  lsfield::copyrun("heatcavoct", "heatcavoct", d.path());
  const std::string prefix = d.root() + "heatcavoct";
  cftest::KrsFieldOptions o;
  o.DataMode = 2;
  cftest::writeKrsField(cftest::readKrsFieldGrid(prefix), prefix, "9", o, lsfield::linear);
  lsfield::Context x;
  ASSERT_EQ(x.load(prefix, "9"), "");
  const ls::LsFieldData& f = x->field;
  EXPECT_EQ(f.MaxLevel, 1);
  EXPECT_EQ(f.LevelSpanX[0], 1);
  EXPECT_EQ(f.LevelSpanY[0], 1);
  EXPECT_EQ(f.LevelSpanX[1], 0);
  EXPECT_EQ(f.LevelSpanZ[0], 0);  // one column along Z
  double volume = 0;
  int coarse = 0;
  for (std::int32_t i = 1; i <= f.NoCells; ++i) {
    const ls::LsCell& c = f.cells(i);
    volume += c.Volume;
    EXPECT_EQ(c.Centre, nodemean(f, c));
    const cftest::KrsFieldPoint at{i, 0, 0, 0, c.Centre[0], c.Centre[1], c.Centre[2]};
    for (int v = 0; v < 5; ++v) {
      const float want = lsfield::linear(v, at);
      EXPECT_NEAR(f.usf(i, v + 1), want, 1e-6 * want);
    }
    if (c.Level != 0) continue;
    ++coarse;  // its centre halfway through its two columns
    EXPECT_NEAR(c.Centre[0], (f.usxf(c.ix) + f.usxl(c.ix + 1)) / 2, 1e-6);
    EXPECT_NEAR(c.Centre[1], (f.usyf(c.iy) + f.usyl(c.iy + 1)) / 2, 1e-6);
  }
  EXPECT_GT(coarse, 0);
  EXPECT_NEAR(volume, 1.0 * 1.0 * 0.1, 1e-6);
}

// Level spans: a direction of one column, or Z not refined (NFZ stored negative), spans none.
TEST(LsFieldData, LevelSpansOfFlatDirections) {
  kvtest::TempDir d;
  struct Case {
    const char* name;
    std::int32_t nx, nfz;
    std::array<std::int32_t, 3> span0;  // X, Y, Z of level 0
    bool IsNoRefZ;
  };
  const Case cases[] = {{"refined", 2, 2, {1, 1, 1}, false},
                        {"IsNoRefZ", 2, -2, {1, 1, 0}, true},
                        {"NFX 1", 1, 2, {0, 1, 1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // the cells of the finest level 1 of a background grid nx x 2 x 2
    cftest::KgrUsFile g = cftest::kgrUsBox(c.nx, 2, 2, {1, 1, 1});
    g.grid.sizes.MaxLevel = 1;
    g.grid.sizes.NFZ = c.nfz;
    for (cf::KgrUsCell& cell : g.grid.cells) cell.bytes[0] = 1;
    lsfield::writestep(d.root() + "flat", g, {"U"});
    lsfield::Context x;
    ASSERT_EQ(x.load(d.root() + "flat"), "");
    const ls::LsFieldData& f = x->field;
    EXPECT_EQ(f.IsNoRefZ, c.IsNoRefZ);
    EXPECT_EQ(f.NFZ, 2);
    EXPECT_EQ((std::array{f.LevelSpanX[0], f.LevelSpanY[0], f.LevelSpanZ[0]}), c.span0);
    EXPECT_EQ((std::array{f.LevelSpanX[1], f.LevelSpanY[1], f.LevelSpanZ[1]}),
              (std::array<std::int32_t, 3>{0, 0, 0}));
  }
}

// The pipe's layer cells carry their columns; the cylinder, compiled without layers, has none.
TEST(LsFieldData, BoundaryLayersOfThePipe) {
  kvtest::TempDir d;
  lsfield::Context x;
  ASSERT_EQ(x.load(realrun("pipe", "pipe"), "0"), "");
  const ls::LsFieldData& f = x->field;
  std::int32_t columns = 0;
  std::vector<cf::KcblPair> pairs;
  ASSERT_TRUE(cf::readKcbl(realrun("pipe", "pipe.kcbl"), columns, pairs));
  ASSERT_FALSE(pairs.empty());
  EXPECT_EQ(f.NoCBL, columns);
  std::int32_t largest = 0;
  for (const cf::KcblPair& p : pairs) {
    EXPECT_EQ(f.cells(p.cell).icbl, p.layer);
    largest = std::max(largest, p.layer);
  }
  EXPECT_EQ(f.NoCBL, largest);
  std::size_t layered = 0, flagged = 0;
  for (const ls::LsCell& c : f.cells) {
    layered += c.icbl != 0;
    flagged += (c.Flags & ls::kClfCBLCell) != 0;
  }
  EXPECT_EQ(layered, pairs.size());
  EXPECT_EQ(flagged, pairs.size());

  lsfield::Context y;
  ASSERT_EQ(y.load(realrun("cylinder", "cylinder"), "2"), "");
  EXPECT_EQ(y->field.NoCBL, 0);
  for (const ls::LsCell& c : y->field.cells) EXPECT_EQ(c.icbl, 0);
}

// A grid of version 210 has no flag words: the pipe so rewritten stops on its first layer cell.
TEST(LsFieldData, AnOldGridWithLayersStops) {
  lstest::Install in;
  kvtest::TempDir d, out;
  lsfield::copyrun("pipe", "pipe", d.path());
  cftest::KgrUsFile g = cftest::readKgrUsFile(d.root() + "pipe.kgr");
  g.header.version = 210;
  cftest::writeKgrUsFile(d.root() + "pipe.kgr", g, true);
  std::int32_t columns = 0;
  std::vector<cf::KcblPair> pairs;
  ASSERT_TRUE(cf::readKcbl(d.root() + "pipe.kcbl", columns, pairs));
  const lstest::Run r = eddystat(in, d.path(), out, "LoadKRS(pipe, 0)\n");
  EXPECT_EQ(r.status, 8);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(),
            "Error (2): Внутренняя ошибка :Нет флага clfCBL_CELL  для ячейки ID= " +
                std::to_string(pairs.front().cell));
}

// Steps the loader refuses, through the program: no grid file, a structured grid, a pyramid.
TEST(LsFieldData, StepsThatCannotBeLoaded) {
  lstest::Install in;
  kvtest::TempDir d, out;
  lsfield::copyrun("heatcavoct", "heatcavoct", d.path() / "nogrid");
  fs::remove(d.path() / "nogrid" / "heatcavoct.kgr");
  cftest::KgrUsFile g = cftest::kgrUsBox(2, 1, 1, {1, 1, 1});
  cf::KgrUsCell& last = g.grid.cells.back();
  last.bytes[4] = 14;  // a pyramid of five nodes
  last.ints.resize(2 + 5);
  fs::create_directories(d.path() / "pyramid");
  lsfield::writestep((d.path() / "pyramid" / "p").string(), cftest::kgrUsBox(2, 1, 1, {1, 1, 1}),
                     {"U"});
  cftest::writeKgrUsFile((d.path() / "pyramid" / "p.kgr").string(), g, true);
  struct Case {
    fs::path cwd;
    std::string load, error;
  };
  const Case cases[] = {
      {d.path() / "nogrid", "LoadKRS(heatcavoct, 1)", "Error (2): C28: heatcavoct.kgr"},
      {fs::path(realrun("heatcav", "")), "LoadKRS(heatcav, 1)", "Error (2): C30"},
      {d.path() / "pyramid", "LoadKRS(p, 1)", "Error (2): C60 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    const lstest::Run r = eddystat(in, c.cwd, out, c.load + "\n");
    EXPECT_EQ(r.status, 8);
    ASSERT_FALSE(r.console.empty());
    EXPECT_EQ(r.console.back(), c.error);
  }
}

// Files that do not fit their counts, the grid or the variables stop with message 28 and the
// file's name: each file cut after each record, numbers and counts out of range, a results
// file of another grid; nothing is sized by a count the file cannot hold.
TEST(LsFieldData, FilesThatDoNotFitStopWithTheirName) {
  kvtest::TempDir d;
  const std::string prefix = d.root() + "s";
  const cftest::KgrUsFile box = cftest::kgrUsBox(2, 2, 1, {1, 1, 0.5f});
  // the good step: cells 1 and 4 in two layer columns
  cftest::KgrUsFile good = box;
  good.grid.cells[0].words[4] = ls::kClfCBLCell;
  good.grid.cells[3].words[4] = ls::kClfCBLCell;
  const auto writecbl = [&](std::vector<cf::KcblPair> pairs) {
    os::Unit u;
    ASSERT_TRUE(u.open_binary(prefix + ".kcbl", os::OpenStatus::Replace));
    ASSERT_TRUE(cf::writeKcbl(u, 2, pairs));
    ASSERT_TRUE(u.close());
  };
  const auto loaderror = [&] {
    lsfield::Context x;
    return x.load(prefix);
  };
  const auto error = [&](const std::string& ext, const std::string& step = "") {
    return "Error: C28: " + prefix + step + ext;
  };
  lsfield::writestep(prefix, good, {"U", "V"});
  const cftest::KgrUsWritten w = cftest::writeKgrUsFile(prefix + ".kgr", good, true);
  writecbl({{1, 1}, {4, 2}});
  ASSERT_EQ(loaderror(), "");
  // cut after every record (every byte of the small files): the grid file up to its faces,
  // the others anywhere, but the layer file after its count or a pair
  struct File {
    std::string ext, step;
    std::vector<std::int64_t> cuts;
    std::int64_t whole;  // a cut at or beyond this offset still loads
  };
  const auto sizeof_ = [&](const std::string& name) {
    return static_cast<std::int64_t>(fs::file_size(name));
  };
  std::vector<File> files;
  files.push_back({".kgr", "", {}, w.faces});
  for (const std::int64_t e : w.ends)
    if (e < sizeof_(prefix + ".kgr")) files.back().cuts.push_back(e);
  const std::pair<const char*, const char*> small[] = {{".kphi", ""}, {".krs", "1"}, {".kcbl", ""}};
  for (const auto& [ext, st] : small) {
    const std::string name = prefix + st + ext;
    File f{ext, st, {}, sizeof_(name)};
    for (std::int64_t n = 0; n < f.whole; ++n) f.cuts.push_back(n);
    files.push_back(f);
  }
  for (const File& f : files) {
    const std::string name = prefix + f.step + f.ext;
    const std::string whole = kvtest::bytesOf(name);
    for (const std::int64_t n : f.cuts) {
      SCOPED_TRACE(f.ext + " cut at " + std::to_string(n));
      d.write(fs::path(name).filename(), whole.substr(0, static_cast<std::size_t>(n)));
      // the layer file without pairs, or of whole pairs, is whole
      const bool loads = n >= f.whole || (f.ext == ".kcbl" && n >= 16 && (n - 16) % 8 == 0);
      EXPECT_EQ(loaderror(), loads ? "" : error(f.ext, f.step));
    }
    d.write(fs::path(name).filename(), whole);
  }
  ASSERT_EQ(loaderror(), "");

  // numbers and counts out of range in the grid file
  struct Grid {
    const char* what;
    void (*change)(cftest::KgrUsFile&);
  };
  const Grid grids[] = {
      {"a node above NoNodes", [](cftest::KgrUsFile& g) { g.grid.cells[1].ints[5] = 19; }},
      {"node 0", [](cftest::KgrUsFile& g) { g.grid.cells[1].ints[2] = 0; }},
      {"MaxLevel 40", [](cftest::KgrUsFile& g) { g.grid.sizes.MaxLevel = 40; }},
      {"MaxLevel -1", [](cftest::KgrUsFile& g) { g.grid.sizes.MaxLevel = -1; }},
      {"kind 7", [](cftest::KgrUsFile& g) { g.grid.cells[2].bytes[4] = 7; }},
      {"a cell beyond the columns", [](cftest::KgrUsFile& g) { g.grid.cells[3].words[0] = 3; }},
      {"no column along X", [](cftest::KgrUsFile& g) { g.grid.sizes.NFX = 0; }},
      {"a face of cell 5", [](cftest::KgrUsFile& g) { g.grid.faces[0].ints[1] = 5; }},
      {"cells far above the file", [](cftest::KgrUsFile& g) { g.grid.sizes.NoCells = 1 << 30; }},
      {"faces far above the file", [](cftest::KgrUsFile& g) { g.grid.sizes.NoFaces = 1 << 30; }},
      {"nodes far above the file", [](cftest::KgrUsFile& g) { g.grid.sizes.NoNodes = 1 << 30; }},
  };
  for (const Grid& c : grids) {
    SCOPED_TRACE(c.what);
    cftest::KgrUsFile g = good;
    c.change(g);
    cftest::writeKgrUsFile(prefix + ".kgr", g, true);
    EXPECT_EQ(loaderror(), error(".kgr"));
  }
  cftest::writeKgrUsFile(prefix + ".kgr", good, true);

  // layer pairs of cells 0 and NoCells + 1, or of column 0
  for (const cf::KcblPair& p : {cf::KcblPair{0, 1}, cf::KcblPair{5, 1}, cf::KcblPair{4, 0}}) {
    SCOPED_TRACE(std::to_string(p.cell) + " " + std::to_string(p.layer));
    writecbl({{1, 1}, p});
    EXPECT_EQ(loaderror(), error(".kcbl"));
  }
  writecbl({{1, 1}, {4, 2}});

  // a results file of another grid (a box of another count of cells), and one of other
  // variables
  const std::string other = d.root() + "o";
  fs::copy_file(prefix + ".kphi", other + ".kphi");
  lsfield::writestep(other, cftest::kgrUsBox(3, 2, 1, {1, 1, 0.5f}), {"U", "V"});
  fs::copy_file(other + "1.krs", prefix + "1.krs", fs::copy_options::overwrite_existing);
  EXPECT_EQ(loaderror(), error(".krs", "1"));
  lsfield::writestep(other, box, {"U", "V", "W"});
  fs::copy_file(other + "1.krs", prefix + "1.krs", fs::copy_options::overwrite_existing);
  EXPECT_EQ(loaderror(), error(".krs", "1"));
}

}  // namespace
