// Loading a case: what is read, derived and listed, and how bad files stop.
#include "post/bpCase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "casefile/uskgeom.h"
#include "post/bpIO.h"
#include "post/tests/bptest.h"

namespace {

namespace fs = std::filesystem;
using bptest::Lines;

// A case written into a folder of its own and loaded as postbatch loads it.
class Load : public ::testing::Test {
 protected:
  std::string prefix() const { return dir.root() + "case"; }
  // Loads the case of the prefix; the console it printed and whether it stopped.
  bptest::Caught load(const std::string& step = "0") {
    // Each load gets a new context, so nothing of an earlier load can carry over. The old context
    // is destroyed here, and references obtained from cs() before this call must not be used
    // afterwards.
    c = std::make_unique<bp::BpContext>();
    bptest::setup(*c, prefix(), step);
    return bptest::catchConsole([&] { bp::bpLoadCase(c->main, c->script, c->cs); });
  }
  // The last console line of a load that must stop.
  std::string stop(const std::string& step = "0") {
    // EXPECT is used because ASSERT can only stand in a function that returns void. A load that
    // printed nothing gives an empty text, which then fails the caller's comparison.
    const bptest::Caught r = load(step);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.code, 8);
    return r.console.empty() ? "" : r.console.back();
  }
  const bp::BpCase& cs() const { return c->cs; }
  kvtest::TempDir dir;
  std::unique_ptr<bp::BpContext> c;
};

// U varies along x only and T along y and z only, so a mix-up of the two variables or of the axes
// changes the values. In a box of two unit cells along x, U is 0.5 and 1.5.
bptest::Step twoFields(const bptest::Grid& g) {
  bptest::Step st;
  st.names = {"U", "T"};
  st.values = {bptest::atCells(g, [](double x, double, double) { return x; }),
               bptest::atCells(g, [](double, double y, double z) { return y + z; })};
  return st;
}

TEST_F(Load, ListingOfResultsPerCell) {
  const bptest::Grid g = bptest::box(3, 1, 1);
  bptest::Step st;
  st.names = {"U", "Temperature"};
  // The value 3e5 is too large for the fixed form of g12.4 and brings out the exponent form, while
  // -1.25 covers a negative minimum. U has its minimum in cells 2 and 3, and cell 2, centred at x
  // = 1.5, is the one listed.
  st.values = {{5, 2, 2}, {-1.25f, 3e5f, 3e5f}};  // ties: the smaller cell number is named
  bptest::writeCase(prefix(), g, st);
  ASSERT_FALSE(load().stopped);
  // the numbers as gfortran writes (a,I12), (a,1pg12.4) and (a,3(x,1pg12.4))
  const Lines want = {
      "========= Параметры KRS-файла ==========================",
      "1. Файл результатов.........= case",
      "2. Номер Файла результатов..= 0",
      "3. iTimeStep................=           7",
      "4. Time.....................=  0.5000    ",
      "5. LX.......................=   3.000    ",
      "6. LY.......................=   1.000    ",
      "7. LZ.......................=   1.000    ",
      "8. Хранение полей...........= в ячейках",
      "",
      "----------- U -----------------------",
      "iCELL(min)................=         2",
      "F(min)....................=   2.000    ",
      "CV(min)...................=    1.500       0.5000       0.5000    ",
      "",
      "iCELL(max)................=         1",
      "F(max)....................=   5.000    ",
      "CV(max)...................=   0.5000       0.5000       0.5000    ",
      "",
      "----------- Temperature -----------------------",
      "iCELL(min)................=         1",
      "F(min)....................=  -1.250    ",
      "CV(min)...................=   0.5000       0.5000       0.5000    ",
      "",
      "iCELL(max)................=         2",
      "F(max)....................=  3.0000E+05",
      "CV(max)...................=    1.500       0.5000       0.5000    ",
  };
  EXPECT_EQ(kvtest::readlines(prefix() + ".lst"), want);

  // per node: the storage line, no blocks
  st.percell = false;
  // Three cells in a row have 4 * 2 * 2 = 16 nodes, so each variable now needs 16 values instead
  // of 3.
  st.values = {std::vector<float>(16, 1.0f), std::vector<float>(16, 2.0f)};
  fs::remove(prefix() + ".kphi");
  fs::remove(prefix() + ".kgr");
  fs::remove(prefix() + "0.krs");
  bptest::writeCase(prefix(), g, st);
  ASSERT_FALSE(load().stopped);
  // The listing per node ends with the storage line, the ninth. Comparing the whole file with
  // these nine lines also proves that no minimum and maximum blocks follow.
  Lines head(want.begin(), want.begin() + 9);
  head[8] = "8. Хранение полей...........= в вершинах";
  EXPECT_EQ(kvtest::readlines(prefix() + ".lst"), head);
  EXPECT_TRUE(cs().PHI_CELLS.empty());
  EXPECT_EQ(cs().nodevalues(2)[15], 2.0f);
}

TEST_F(Load, VariablesAndTheStep) {
  const bptest::Grid g = bptest::box(2, 1, 1);
  bptest::Step st = twoFields(g);
  st.scalars = {"Q", "P0"};
  st.scalarvalues = {1.5f, -2.0f};
  st.time = 12.5f;
  st.iTIME = 40;
  bptest::writeCase(prefix(), g, st, true, "25");
  // The step text is part of the result file's name, so the same "25" must be given to the writer
  // and to the load.
  const bptest::Caught r = load("25");
  ASSERT_FALSE(r.stopped);
  const Lines want = {"C1 C14 KPHI ...",   "C2 C14 KPHI, time=", "C1 C14 KGR ...",
                      "C2 C14 KGR, time=", "C1 C14 KRS ...",     "  **read = U",
                      "  **read = T",      "C2 C14 KRS, time="};
  ASSERT_EQ(r.console.size(), want.size());
  // Only the beginnings are compared, because the lines ending in "time=" go on with a figure that
  // the test can't fix in advance.
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(r.console[i].starts_with(want[i])) << r.console[i];
  EXPECT_EQ(cs().NoVar, 2);
  EXPECT_EQ(cs().NSaved, 2);
  EXPECT_EQ(cs().NUser, 2);
  EXPECT_EQ(cs().FieldInfo[1].name, "T");
  EXPECT_EQ(cs().FieldInfo[1].PPoint, 2);
  // The scalars of the step come back as users, in the order they were written and apart from the
  // two field variables.
  EXPECT_EQ(cs().users[0].name, "Q");
  EXPECT_EQ(cs().users[1].value, -2.0f);
  EXPECT_EQ(cs().time, 12.5f);
  EXPECT_EQ(cs().iTimeStep, 40);
  EXPECT_EQ(cs().timetext, cf::krsTimeText(12.5f));
  EXPECT_TRUE(cs().percell);
  EXPECT_EQ(cs().cellvalues(1)[1], 1.5f);
  EXPECT_EQ(kvtest::readlines(prefix() + ".lst").at(2), "2. Номер Файла результатов..= 25");
}

TEST_F(Load, GeometryOfCellsAndFaces) {
  // Two cells of 1 by 2 by 0.5, so each has volume 1. There are 3 * 2 * 2 = 12 nodes and 11 faces:
  // one between the cells, two at the x ends, four across y and four across z. Unequal intervals
  // make exchanged axes show up in the areas and centres.
  const bptest::Grid g = bptest::box(2, 1, 1, 1.0f, 2.0f, 0.5f);
  bptest::writeCase(prefix(), g, twoFields(g));
  ASSERT_FALSE(load().stopped);
  const bp::BpCase& k = cs();
  EXPECT_EQ(k.title, "test box");
  EXPECT_EQ(k.FlowMat, (std::vector<std::string>{"Water"}));
  EXPECT_EQ(k.LY, 2.0f);
  EXPECT_EQ(k.NoCells, 2);
  EXPECT_EQ(k.NoNodes, 12);
  EXPECT_EQ(k.NoFaces, 11);
  // For interval 2 along x, which runs from 1 to 2, these are its lower end, its upper end and its
  // middle.
  EXPECT_EQ(k.usxf(2), 1.0f);
  EXPECT_EQ(k.usxl(2), 2.0f);
  EXPECT_EQ(k.usx(2), 1.5f);
  EXPECT_EQ(k.usy(1), 1.0f);
  EXPECT_EQ(k.usz(1), 0.25f);
  const bp::BpCell& c = k.cells(2);
  EXPECT_EQ(c.index, (std::array<std::int16_t, 5>{2, 1, 1, 0, 0}));
  EXPECT_EQ(c.MatF, 1);
  EXPECT_EQ(c.kind, 12);
  EXPECT_EQ(c.nnodes, 8);
  EXPECT_EQ(c.lo, (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(c.hi, (std::array<float, 3>{2, 2, 0.5f}));
  EXPECT_EQ(c.cv, (std::array<float, 3>{1.5f, 1, 0.25f}));
  EXPECT_FLOAT_EQ(c.volume, 1.0f);
  // the inner face, then the boundary faces W, E (x), S, N (y), L, H (z)
  const struct {
    // Faces are numbered side by side: 4 to 7 are the y sides and 8 to 11 the z sides. Face 7 is
    // therefore the upper y side of cell 2, centred at (1.5, 2, 0.25) with area 1 * 0.5 = 0.5, and
    // face 11 the upper z side of the same cell, with area 1 * 2 = 2.
    std::int32_t face;
    float area;
    std::array<float, 3> centre;
  } faces[] = {{1, 1.0f, {1, 1, 0.25f}},    {2, 1.0f, {0, 1, 0.25f}},    {3, 1.0f, {2, 1, 0.25f}},
               {4, 0.5f, {0.5f, 0, 0.25f}}, {7, 0.5f, {1.5f, 2, 0.25f}}, {8, 2.0f, {0.5f, 1, 0}},
               {11, 2.0f, {1.5f, 1, 0.5f}}};
  for (const auto& f : faces) {
    SCOPED_TRACE(f.face);
    EXPECT_FLOAT_EQ(k.faces(f.face).area, f.area);
    EXPECT_EQ(k.faces(f.face).centre, f.centre);
  }
  EXPECT_EQ(k.faces(1).Cell1, 1);
  EXPECT_EQ(k.faces(1).Cell2, 2);
  // A boundary face keeps its one cell in Cell1 and has 0 in Cell2.
  EXPECT_EQ(k.faces(3).Cell1, 2);
  EXPECT_EQ(k.faces(3).Cell2, 0);
}

TEST_F(Load, CylindricalSectorCellsAreMeasuredAsHydrocoreMeasuresThem) {
  // r 1..2, angle 0..0.1, z 0..1: volume 0.15, outer face 0.2
  bptest::Grid g = bptest::box(1, 1, 1, 1.0f, 0.1f, 1.0f);
  g.head.TypeMesh = 4;
  // The shift moves the first coordinate from 0..1 to 1..2, so that it can serve as the radius.
  // The volume is then (2² - 1²) / 2 * 0.1 * 1 = 0.15, and the faces at r = 2 and r = 1 measure
  // 0.2 and 0.1.
  for (auto& p : g.nodes) p[0] += 1.0f;
  bptest::writeCase(prefix(), g, twoFields(g));
  ASSERT_FALSE(load().stopped);
  EXPECT_NEAR(cs().cells(1).volume, 0.15f, 2e-4f);
  EXPECT_NEAR(cs().faces(2).area, 0.2f, 2e-4f);  // E, at r = 2
  EXPECT_NEAR(cs().faces(1).area, 0.1f, 2e-4f);  // W, at r = 1
}

TEST(LevelFactors, PerLevelAndAxis) {
  // On a refined axis of more than one interval, the factor of level L is 2^(MaxLevel - L) - 1 up
  // to MaxLevel, and 0 beyond. MaxLevel 2 gives 3, 1, 0; MaxLevel 30 gives 2^30 - 1 = 1073741823,
  // which still fits 32 bits.
  const struct {
    std::int32_t MaxLevel, n;
    bool refined;
    std::vector<std::int32_t> want;  // levels 0, 1, ...
  } cases[] = {
      {2, 8, true, {3, 1, 0, 0}},
      {0, 8, true, {0, 0}},
      {2, 1, true, {0, 0, 0}},   // an axis of one interval
      {2, 8, false, {0, 0, 0}},  // z stored negative
      {30, 8, true, {1073741823, 536870911}},
  };
  for (const auto& c : cases) {
    std::array<std::int32_t, bp::kBpMaxLevels> f{};
    // Filled with -1, a value no case expects, so that a slot the function leaves unset is
    // noticed. The check of the last slot below shows that it clears the table to its end.
    f.fill(-1);
    bp::bpSetLevelFactors(c.MaxLevel, c.n, c.refined, f);
    for (std::size_t L = 0; L < c.want.size(); ++L)
      EXPECT_EQ(f[L], c.want[L]) << c.MaxLevel << " " << c.n << " " << L;
    EXPECT_EQ(f[bp::kBpMaxLevels - 1], 0);
  }
}

TEST_F(Load, LevelFactorsOfTheGrid) {
  bptest::Grid g = bptest::box(4, 1, 4);
  g.sizes.MaxLevel = 2;
  // A negative count marks z as not refined: NZ is still 4, but the z factors stay 0 although
  // MaxLevel is 2. The y factors are 0 for another reason, as that axis has a single interval.
  g.sizes.NFZ = -4;
  bptest::writeCase(prefix(), g, twoFields(g));
  ASSERT_FALSE(load().stopped);
  EXPECT_EQ(cs().NZ, 4);
  EXPECT_TRUE(cs().NZNegative);
  EXPECT_EQ(cs().uszl(4), 4.0f);
  EXPECT_EQ(cs().LevelFactor[0][0], 3);
  EXPECT_EQ(cs().LevelFactor[0][1], 1);
  EXPECT_EQ(cs().LevelFactor[0][2], 0);
  EXPECT_EQ(cs().LevelFactor[1][0], 0);
  EXPECT_EQ(cs().LevelFactor[2][0], 0);
}

TEST_F(Load, NodeValuesFromCellValues) {
  bptest::Grid g = bptest::box(3, 3, 3, 1.0f, 0.5f, 2.0f);
  // A linear field is used because the eight equal cells around an inner node average exactly to
  // its value there. Nodes on the boundary have cells on one side only and don't meet the formula,
  // so the loops below run over the inner nodes 1 and 2 of each axis.
  const auto f = [](double x, double y, double z) { return 1 + 2 * x + 3 * y + 4 * z; };
  std::vector<float> v = bptest::atCells(g, f);
  // a flat cell (volume 0) gives its nodes nothing, neither weight nor value
  cf::KgrUsCell flat = g.cells.back();
  // The four nodes of one side are replaced by those of the opposite side, which leaves a cell
  // without height. Its value of 1e6 would spoil the top nodes visibly if it were given any
  // weight.
  for (std::size_t k = 0; k < 4; ++k) flat.ints[2 + k] = flat.ints[6 + k];
  g.cells.push_back(flat);
  v.push_back(1e6f);
  g.nodes.push_back({9, 9, 9});  // a node of no cell
  g.count();
  bptest::Step st;
  st.names = {"F"};
  st.values = {v};
  bptest::writeCase(prefix(), g, st);
  ASSERT_FALSE(load().stopped);
  ASSERT_EQ(cs().cells(28).volume, 0.0f);
  const std::span<const float> node = cs().nodevalues(1);
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) {
        // Three intervals have four nodes per axis, so the index from 0 is i + 4j + 16k: node (1,
        // 1, 1) is at 21 and the top corner (3, 3, 3) at 63. The extra node of no cell follows at
        // 64 and must come out as 0.
        const std::size_t n = static_cast<std::size_t>(i + 4 * (j + 4 * k));
        EXPECT_NEAR(node[n], f(i, 0.5 * j, 2.0 * k), 1e-5 * f(i, 0.5 * j, 2.0 * k)) << n;
      }
  // a corner node takes the value of its one cell, the top corner that of the last real cell
  EXPECT_FLOAT_EQ(node[0], v[0]);
  EXPECT_FLOAT_EQ(node[63], v[26]);
  EXPECT_EQ(node[64], 0.0f);
}

TEST_F(Load, SmallCellsWeighMore) {
  // the middle plane moved to x = 1.5: cell 1 of volume 1.5, cell 2 of volume 0.5; a node of
  // the middle plane takes (0 / 1.5 + 4 / 0.5) / (1 / 1.5 + 1 / 0.5) = 3
  bptest::Grid g = bptest::box(2, 1, 1);
  // The exact comparison works because the planes of a unit box lie at whole numbers, which a
  // float holds exactly. Unequal volumes are needed here: with equal ones the weighted result
  // would be the plain mean 2 and the weighting would not be tested.
  for (auto& p : g.nodes)
    if (p[0] == 1.0f) p[0] = 1.5f;
  bptest::Step st;
  st.names = {"F"};
  st.values = {{0.0f, 4.0f}};
  bptest::writeCase(prefix(), g, st);
  ASSERT_FALSE(load().stopped);
  ASSERT_FLOAT_EQ(cs().cells(1).volume, 1.5f);
  const std::span<const float> node = cs().nodevalues(1);
  EXPECT_FLOAT_EQ(node[0], 0.0f);  // (0, 0, 0): cell 1 only
  EXPECT_FLOAT_EQ(node[1], 3.0f);  // (1.5, 0, 0)
  EXPECT_FLOAT_EQ(node[2], 4.0f);  // (2, 0, 0): cell 2 only
}

TEST_F(Load, TheTextFormHoldsTheSameTables) {
  bptest::Grid g = bptest::box(3, 2, 2, 0.5f, 0.25f, 1.0f);
  // Face 1 gets both the bit and the number 7 that the object below carries, so that the object's
  // patch finds one face. The six sides of the box come first among the patches, which makes this
  // object patch 7.
  g.faces[0].words[0] |= bptest::bit(11);
  g.faces[0].words[1] = 7;
  cf::GridObject fs;
  fs.Name = "FS_x";
  fs.Kind = 5;
  fs.USType = 2;
  fs.ObjID = 7;
  fs.NoFaces = 1;
  g.objects.push_back(fs);
  bptest::Step st = twoFields(g);
  st.values[0][3] = 1.0f / 3.0f;
  bptest::writeCase(prefix(), g, st, true);
  ASSERT_FALSE(load().stopped);
  // The binary case is moved out of the fixture to stay alive while c takes the text case, so both
  // can be compared side by side. From here cs() means the text case.
  const std::unique_ptr<bp::BpContext> bin = std::move(c);
  bptest::writeCase(dir.root() + "text", g, st, false);
  c = std::make_unique<bp::BpContext>();
  bptest::setup(*c, dir.root() + "text");
  // Loaded directly, because load() always takes the fixture's own prefix.
  ASSERT_FALSE(bptest::catchConsole([&] { bp::bpLoadCase(c->main, c->script, c->cs); }).stopped);
  const bp::BpCase &a = bin->cs, &b = cs();
  ASSERT_EQ(a.NoCells, b.NoCells);
  ASSERT_EQ(a.NoFaces, b.NoFaces);
  ASSERT_EQ(a.NoNodes, b.NoNodes);
  // Exact equality is fair for the geometry: the intervals 0.5, 0.25 and 1 need few digits, so the
  // text form loses nothing of them. The field values are compared with a tolerance further down.
  for (std::int32_t n = 1; n <= a.NoNodes; ++n) EXPECT_EQ(a.nodes(n), b.nodes(n)) << n;
  for (std::int32_t k = 1; k <= a.NoCells; ++k) {
    EXPECT_EQ(a.cells(k).nodes, b.cells(k).nodes);
    EXPECT_EQ(a.cells(k).volume, b.cells(k).volume);
    EXPECT_EQ(a.cells(k).cv, b.cells(k).cv);
  }
  for (std::int32_t f = 1; f <= a.NoFaces; ++f) {
    EXPECT_EQ(a.faces(f).flags, b.faces(f).flags);
    EXPECT_EQ(a.faces(f).area, b.faces(f).area);
  }
  for (std::int32_t p = 1; p <= a.Patches.size(); ++p)
    EXPECT_EQ(a.Patches(p).fcList, b.Patches(p).fcList) << p;
  EXPECT_EQ(b.Patches(7).fcList, std::vector<std::int32_t>{1});
  // the text form's reals carry seven digits: 1/3 comes back as 0.333333
  for (std::int32_t v = 1; v <= 2; ++v)
    for (std::int32_t k = 0; k < a.NoCells; ++k)
      EXPECT_NEAR(a.cellvalues(v)[static_cast<std::size_t>(k)],
                  b.cellvalues(v)[static_cast<std::size_t>(k)], 1e-6)
          << v << " " << k;
}

TEST_F(Load, AGridOfVersion210Loads) {
  bptest::Grid g = bptest::box(2, 2, 1);
  for (cf::KgrUsCell& k : g.cells) k.words[4] = 0;
  bptest::writeCase(prefix(), g, twoFields(g));
  ASSERT_FALSE(load().stopped);
  // A copy, not a reference: the next load() destroys the context that cs() refers to.
  const bp::BpCase now = cs();
  g.head.version = 210;
  for (bool isbin : {true, false}) {
    SCOPED_TRACE(isbin);
    // Only the grid file is replaced. The variables and result files of the first grid stay, and
    // must still match the same cells in the older form.
    fs::remove(prefix() + ".kgr");
    bptest::writeGrid(g, prefix() + ".kgr", isbin);
    ASSERT_FALSE(load().stopped);
    EXPECT_EQ(cs().version, 210);
    ASSERT_EQ(cs().NoCells, 4);
    for (std::int32_t k = 1; k <= 4; ++k) {
      EXPECT_EQ(cs().cells(k).index, now.cells(k).index);
      EXPECT_EQ(cs().cells(k).volume, now.cells(k).volume);
    }
    EXPECT_EQ(cs().Patches(6).fcList, now.Patches(6).fcList);
  }
}

TEST_F(Load, PatchFaceLists) {
  bptest::Grid g = bptest::box(2, 2, 2);
  // inner faces 1..12: x faces 1-4 (at x = 1), y faces 5-8, z faces 9-12
  const auto mark = [&](int face, int bitno, int number) {
    // A bit number of -1 writes the object number without the bit. This produces faces that carry
    // a patch's number but lack the mark of its kind, such as face 2 for patch 7.
    if (bitno >= 0) g.faces[static_cast<std::size_t>(face - 1)].words[0] |= bptest::bit(bitno);
    g.faces[static_cast<std::size_t>(face - 1)].words[1] = static_cast<std::int16_t>(number);
  };
  mark(1, 11, 7);
  mark(2, -1, 7);  // its number, not its bit
  mark(3, 11, 7);
  mark(5, 10, 8);
  mark(6, -1, 8);
  mark(9, 13, 9);
  const auto object = [&](const char* name, std::int32_t kind, std::int32_t shape, std::int32_t id,
                          std::int32_t nfaces, std::array<std::int32_t, 6> b) {
    cf::GridObject o;
    o.Name = name;
    o.Kind = kind;
    o.USType = shape;
    o.ObjID = id;
    o.NoFaces = nfaces;
    o.ixF = b[0];
    o.ixL = b[1];
    o.iyF = b[2];
    o.iyL = b[3];
    o.izF = b[4];
    o.izL = b[5];
    g.objects.push_back(o);
  };
  object("FS", 5, 2, 7, 2, {});
  object("SF", 6, 2, 7, 2, {});
  // This object and the next differ in nothing but their names. "Porous" takes only face 5, which
  // has bit 10, while "PT_probe" also takes face 6 by its number alone. Both keep the file's count
  // of 9, so finding fewer faces than announced is accepted.
  object("Porous", 2, 2, 8, 9, {});
  object("PT_probe", 2, 2, 8, 9, {});
  object("SS", 7, 2, 9, 1, {});
  object("Vol", 1, 1, 7, 5, {});
  // The box limits are cell indices. BoxUp covers 2..2 along x, 1 along y and 1..2 along z, and so
  // takes faces 1 and 3 of the plane x = 1. BoxDown has the object number -1 and takes the
  // opposite side of the same cells, the boundary faces 17 to 20 at x = 2.
  object("BoxUp", 4, 5, 1, 8, {2, 2, 1, 1, 1, 2});     // x faces whose high cell starts at 2
  object("BoxDown", 4, 5, -1, 8, {2, 2, 1, 2, 1, 2});  // x faces whose low cell holds 2: x = 2
  object("BoxZ", 4, 5, 3, 8, {1, 2, 1, 2, 2, 2});
  bptest::writeCase(prefix(), g, twoFields(g));
  ASSERT_FALSE(load().stopped);
  using List = std::vector<std::int32_t>;
  const struct {
    std::int32_t patch;
    List faces;
    std::int32_t NoFaces;
  } cases[] = {
      {1, {13, 14, 15, 16}, 4},  // W: the boundary faces at x = 0
      {6, {33, 34, 35, 36}, 4},  // H
      {7, {1, 3}, 2},
      {8, {1, 3}, 2},
      {9, {5}, 9},
      {10, {5, 6}, 9},
      {11, {9}, 1},
      {12, {}, 0},  // a volume has no face list
      {13, {1, 3}, 8},
      {14, {17, 18, 19, 20}, 8},
      {15, {9, 10, 11, 12}, 8},
  };
  // Patches 1 to 6 are the sides of the box, so the objects above begin at 7, in the order they
  // were added.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.patch);
    EXPECT_EQ(cs().Patches(k.patch).fcList, k.faces);
    EXPECT_EQ(cs().Patches(k.patch).NoFaces, k.NoFaces);
  }
  EXPECT_EQ(cs().Patches(13).name, "BoxUp");
  EXPECT_EQ(cs().Patches(13).box, (std::array<std::int32_t, 6>{2, 2, 1, 1, 1, 2}));
  EXPECT_EQ(cs().Patches(13).shape, 5);
  EXPECT_EQ(cs().Patches(14).number, -1);

  // more matching faces than the file's count is a broken grid file
  g.objects[6].NoFaces = 1;
  fs::remove(prefix() + ".kgr");
  bptest::writeGrid(g, prefix() + ".kgr", true);
  EXPECT_EQ(stop(), "Error: C15: " + prefix() + ".kgr");
}

TEST_F(Load, BadFilesStopWithTheirName) {
  const bptest::Grid good = bptest::box(2, 1, 1);
  const bptest::Step st = twoFields(good);
  const std::string kgr = prefix() + ".kgr", krs = prefix() + "0.krs", kphi = prefix() + ".kphi";
  // the grid file of the good grid changed by `change`
  const auto regrid = [&](const std::function<void(bptest::Grid&)>& change) {
    // The returned function runs later, inside the loop, when the argument of regrid is gone. It
    // therefore keeps its own copy of change, while the files' names and the good grid, which
    // outlive the loop, are taken by reference.
    return [&, change] {
      bptest::Grid g = good;
      change(g);
      fs::remove(kgr);
      bptest::writeGrid(g, kgr, true);
    };
  };
  const struct {
    const char* what;
    std::function<void()> spoil;
    std::string last;
  } cases[] = {
      {"no variables file", [&] { fs::remove(kphi); }, "Error: C15: " + kphi},
      {"variables file of another kind",
       [&] { fs::copy_file(kgr, kphi, fs::copy_options::overwrite_existing); },
       "Error: C15: " + kphi},
      {"structured grid",
       [&] {
         // A header alone is enough, since the mesh type must be refused before any table is read:
         // the expected stop is C17, not the C15 of an unreadable file. It is written beside the
         // grid and then renamed over it.
         os::Unit u;
         cf::KgrHeader h = good.head;
         h.TypeMesh = 1;
         os::open_binary_file(u, kgr + ".new", true);
         cf::writeKgrHeader(u, h, true);
         u.close();
         fs::rename(kgr + ".new", kgr);
       },
       "Error: C17"},
      {"grid cut short", [&] { fs::resize_file(kgr, fs::file_size(kgr) - 3); },
       "Error: C15: " + kgr},
      {"cells beyond the file", regrid([](bptest::Grid& g) { g.sizes.NoCells = 1 << 30; }),
       "Error: C15: " + kgr},
      {"a level above MaxLevel", regrid([](bptest::Grid& g) { g.cells[1].bytes[0] = 1; }),
       "Error: C15: " + kgr},
      {"a hexahedron of seven nodes", regrid([](bptest::Grid& g) { g.cells[1].ints[9] = 0; }),
       "Error: C15: " + kgr},
      {"a pyramid", regrid([](bptest::Grid& g) {
         g.cells[1].bytes[4] = 14;
         // Two leading entries and five nodes, where the hexahedra of this grid have two and
         // eight. The record is consistent in itself, so it is the kind of cell that must be
         // refused.
         g.cells[1].ints.resize(7);
       }),
       "Error: C40 2"},
      {"no result file", [&] { fs::remove(krs); }, "Error: C15: " + krs},
      {"result file of kind KGR",
       [&] { fs::copy_file(kgr, krs, fs::copy_options::overwrite_existing); },
       "Error: C15: " + krs},
      {"result of another grid",
       [&] {
         fs::remove(krs);
         // Three cells where the grid file has two; the variables are the same, so only the grid
         // sizes can give the mismatch away.
         const bptest::Grid g = bptest::box(3, 1, 1);
         bptest::writeKrs(g, twoFields(g), krs, true);
       },
       "Error: C15: " + krs},
      {"result with another variable count",
       [&] {
         fs::remove(krs);
         bptest::Step one = st;
         // Name and values are dropped together, which leaves a well-formed file of one variable
         // against the two of the variables file.
         one.names.pop_back();
         one.values.pop_back();
         bptest::writeKrs(good, one, krs, true);
       },
       "Error: C15: " + krs},
      {"result cut short", [&] { fs::resize_file(krs, fs::file_size(krs) - 4); },
       "Error: C15: " + krs},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Every case starts from a complete good set of files with one thing spoiled. The listing is
    // removed too, since one left by an earlier case would make the check at the end of the loop
    // fail wrongly.
    for (const char* f : {".kphi", ".kgr", "0.krs", ".lst"}) fs::remove(prefix() + f);
    bptest::writeCase(prefix(), good, st);
    k.spoil();
    EXPECT_EQ(stop(), k.last);
    EXPECT_FALSE(fs::exists(prefix() + ".lst"));  // no partial case is listed
  }
  // another step than the one written
  EXPECT_EQ(stop("5"), "Error: C15: " + prefix() + "5.krs");
}

TEST(ErrorExit, NamesTheLineReadLast) {
  kvtest::TempDir d;
  bp::BpContext c;
  bptest::setup(c, d.root() + "case");
  // The message is given with blanks at both ends to show that the printed line is trimmed.
  const auto error = [&] {
    return bptest::catchConsole([&] { bp::bpError(c.main, c.script, " C99 x "); }).console;
  };
  EXPECT_EQ(error(), Lines{"Error: C99 x"});  // before the script
  ASSERT_TRUE(
      ft::lsOpenText(c.script.unit, d.write("run.kpsc", "oper = Graph\n  Dir = X\n\n! end\n")));
  ASSERT_TRUE(ft::lsNextStatement(c.script));
  EXPECT_EQ(error(), Lines{"Error (1): C99 x"});
  // a statement that finds its error once its lines are read names its last line
  while (ft::lsParseStatement(c.script)) {
  }
  EXPECT_EQ(error(), Lines{"Error (2): C99 x"});
}

TEST(OutputName, ASuffixStaysInTheOutputFolder) {
  kvtest::TempDir d;
  bp::BpContext c;
  bptest::setup(c, d.root() + "out/case");
  // A file outside the output folder, read again at the end to show that none of the refused
  // suffixes touched it.
  const std::string outside = d.write("x.dat", "kept");
  EXPECT_EQ(bp::bpOutputName(c.main, c.script, " line1 ", ".dat"), d.root() + "out/case_line1.dat");
  // Both kinds of slash are refused on every platform, and so is ".." without any slash. The good
  // suffix before this loop is accepted once its blanks are trimmed.
  for (const char* bad : {"../x", "a/b", "a\\b", ".."}) {
    SCOPED_TRACE(bad);
    const bptest::Caught r =
        bptest::catchConsole([&] { bp::bpOutputName(c.main, c.script, bad, ".dat"); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.console, Lines{std::string("Error: C41 ") + bad});
  }
  EXPECT_EQ(kvtest::bytesOf(outside), "kept");
  // the names are cut to 256 characters
  EXPECT_EQ(bp::bpOutputName(c.main, c.script, std::string(300, 'a'), ".dat").size(), 256u);
}

}  // namespace
