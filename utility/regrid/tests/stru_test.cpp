// regrid -stru3D on structured grids written through casefile: the old plane repeated along the
// axis it lacks, the variable map, the new restart's header and end, and the stops of the plane
// checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casefile/testing/krsfield.h"
#include "ftools/atFile.h"
#include "utility/regrid/tests/rgtest.h"

namespace {

namespace fs = std::filesystem;

// <prefix>.kgr of a structured grid of the counts (no materials, no objects) and the .kphi of
// the variables.
void stkCase(const fs::path& dir, const std::string& prefix, std::array<std::int32_t, 3> n,
             const std::vector<std::string>& vars, bool isbin = true) {
  // NoObjects and materials stay out, and each axis is set by its count alone. The ASSERT macros
  // below leave only this helper when they fail, so the calling test would go on with an
  // incomplete case.
  cf::KgrHeader h;
  h.title = prefix;
  h.TypeMesh = 1;
  cf::StkGrid g;
  g.NX = n[0];
  g.NY = n[1];
  g.NZ = n[2];
  // The tuples hold pointers, so the arrays sized and filled in the loop are those of g itself.
  for (auto [face, c, d, m] :
       {std::tuple{&g.xface, &g.x, &g.dx, n[0]}, std::tuple{&g.yface, &g.y, &g.dy, n[1]},
        std::tuple{&g.zface, &g.z, &g.dz, n[2]}}) {
    *face = cf::Array1<float>(m);
    *c = cf::Array1<float>(m);
    *d = cf::Array1<float>(m);
    // Unit cells, counted from 1: cell i has its face at i - 1, its centre at i - 0.5 and width 1.
    // With m = 7 the last face is 6 and the last centre 6.5.
    for (std::int32_t i = 1; i <= m; ++i) {
      (*face)(i) = static_cast<float>(i - 1);
      (*c)(i) = static_cast<float>(i) - 0.5f;
      (*d)(i) = 1;
    }
  }
  os::Unit u;
  const std::string kgr = (dir / (prefix + ".kgr")).string();
  // The grid is written in the requested form, and the same isbin must go to every writer call
  // below, which otherwise would put binary records into a text file or the reverse.
  ASSERT_TRUE(isbin ? u.open_binary(kgr, os::OpenStatus::Replace)
                    : u.open_text(kgr, os::OpenStatus::Replace));
  ASSERT_TRUE(cf::writeKgrHeader(u, h, isbin));
  ASSERT_TRUE(cf::writeKgrAxes(u, g, isbin));
  ASSERT_TRUE(ft::atwriteint(u, 0, isbin));  // no objects
  ASSERT_TRUE(u.close());
  rgtest::writeKphiOf(dir / (prefix + ".kphi"), vars);
}

// The value of old variable v (from 0) at cell (i, j, k): every one its own, in 6 digits that
// the text form keeps.
float oldValue(int v, std::int32_t i, std::int32_t j, std::int32_t k) {
  // The weights keep the indices apart while i stays below 50, j below 40 and k below 50, which
  // holds for the grids used here. Variable 1 at (1, 30, 20) gives 100000 + 40000 + 1500 + 1 =
  // 141501, a whole number that a float holds exactly.
  return static_cast<float>(v * 100000 + k * 2000 + j * 50 + i);
}

// <prefix>.kcp of the old values, in the form given.
void stkRestart(const fs::path& dir, const std::string& prefix, bool isbin) {
  // The grid and variable names are read back by the stem, so stkCase must have run for this
  // prefix first.
  const std::string stem = (dir / prefix).string();
  const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid(stem);
  cftest::KrsFieldOptions o;
  o.isbin = isbin;
  // Differs from the 1.0 expected in the new restart, so factors copied from the old header would
  // show.
  o.Relax.assign(g.names.size(), 0.5f);
  const std::string krs = cftest::writeKrsField(
      g, stem, "_old", o,
      [](int v, const cftest::KrsFieldPoint& p) { return oldValue(v, p.i, p.j, p.k); });
  // The rename replaces a .kcp already there, which the last test relies on.
  fs::rename(krs, stem + ".kcp");
}

// The two lists differ in order and in names: UGY has no old counterpart, and TS is to be filled
// from TG. A copy by position would therefore put values into the wrong variables.
const std::vector<std::string> kOldVars = {"PF", "UGX", "TG"};
const std::vector<std::string> kNewVars = {"PF", "UGY", "UGX", "TS"};

TEST(RegridStructured, ThePlaneRepeatedAlongTheAxisItLacks) {
  // Each case lacks another axis, and the forms are mixed to show that the result takes the form
  // of the new grid, not of the old restart.
  const struct {
    const char* why;
    std::array<std::int32_t, 3> old, fresh;
    bool oldbin, newbin;
  } cases[] = {
      {"y-z", {1, 30, 20}, {12, 30, 20}, true, true},
      {"x-z", {8, 1, 6}, {8, 5, 6}, true, false},
      {"x-y", {7, 5, 1}, {7, 5, 9}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::unique_ptr<kvtest::TempDir> work = rgtest::workFolder();
    const fs::path& dir = work->path();
    stkCase(dir, "old", c.old, kOldVars, c.oldbin);
    stkRestart(dir, "old", c.oldbin);
    if (c.oldbin) {
      // an old header that counts cells and nodes (items 6 and 7): the new one counts none
      std::string b = rgtest::readfile(dir / "old.kcp");
      // The explicit length 8 matters, since the literal contains zero bytes and would otherwise
      // end after its first character. The counts become 35 and 48 in little-endian order, and the
      // file keeps its size.
      b.replace(48, 8, std::string("\x23\0\0\0\x30\0\0\0", 8));
      std::ofstream(dir / "old.kcp", std::ios::binary) << b;
    }
    stkCase(dir, "new", c.fresh, kNewVars, c.newbin);
    const rgtest::Run r = rgtest::regrid(dir, {"-i:old", "-o:new", "-stru3D"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" Предупреждение: Ф-переменная UGY отсутствует во входном варианте!\n"),
              std::string::npos)
        << r.out;
    // TS takes its values from TG, so only UGY may be reported as absent.
    EXPECT_EQ(r.out.find("TS отсутствует"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" *ОК: Переинтерполяция окончена.\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "new_inter.sord"));

    const cftest::KrsFieldFile s = cftest::readKrsField((dir / "new_inter.kcp").string());
    EXPECT_EQ(s.form, c.newbin ? 1 : 2);
    const cf::KrsHead& h = s.h.Head;
    EXPECT_EQ(s.h.Kind, c.newbin ? "$B$KRS$3.01$" : "$T$KRS$3.01$");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array<std::int32_t, 3>{h.NX, h.NY, h.NZ}), c.fresh);
    EXPECT_EQ(h.TypeMesh, 1);
    EXPECT_EQ(h.NoCELLS, 0);
    EXPECT_EQ(h.NoNodes, 0);
    EXPECT_EQ(h.NoPHI, 4);
    EXPECT_EQ(s.h.Relax, std::vector<float>(4, 1.0f));
    EXPECT_TRUE(s.ended) << "nothing after the variables";
    ASSERT_EQ(s.values.size(), 4u);
    // new PF, UGY, UGX, TS from old PF, none, UGX, TG
    const int from[4] = {0, -1, 1, 2};
    // Counts every mismatch, though only the first five are printed.
    std::size_t wrong = 0;
    for (int v = 0; v < 4; ++v) {
      std::size_t at = 0;
      for (std::int32_t k = 1; k <= h.NZ; ++k)
        for (std::int32_t j = 1; j <= h.NY; ++j)
          for (std::int32_t i = 1; i <= h.NX; ++i, ++at) {
            // An axis with one old cell always reads index 1, the others keep their own index. In
            // the y-z case new UGX (v = 2, old variable 1) at (7, 3, 2) must equal oldValue(1, 1,
            // 3, 2) = 104151, the same for all 12 values of i. The position at advances with i
            // fastest, then j, then k.
            const float want = from[v] < 0 ? 0.0f
                                           : oldValue(from[v], c.old[0] == 1 ? 1 : i,
                                                      c.old[1] == 1 ? 1 : j, c.old[2] == 1 ? 1 : k);
            if (s.values[static_cast<std::size_t>(v)][at] != want && wrong++ < 5)
              ADD_FAILURE() << s.values[static_cast<std::size_t>(v)][at] << " not " << want
                            << " variable " << v << " at " << i << " " << j << " " << k;
          }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(RegridStructured, PlaneChecksStopTheRun) {
  // The field line is the output that must stand directly before the error. For unequal counts it
  // shows the first axis of the plane even when the second one differs: 30 against 31 cells along
  // y is reported after the equal NX of 40.
  const struct {
    const char* why;
    std::array<std::int32_t, 3> old, fresh;
    std::string line, message;
  } cases[] = {
      {"a line along z", {1, 1, 20}, {12, 1, 20}, "", "Новый расчет должен быть 3D(x,y,z)!"},
      {"a 2-D new grid", {40, 30, 1}, {40, 30, 1}, "", "Новый расчет должен быть 3D(x,y,z)!"},
      {"a 3-D old grid",
       {4, 5, 6},
       {4, 5, 6},
       "",
       "Старый расчет должен быть 2D(x,y),2D(x,z) или 2D(Y,z)!"},
      {"x-y, another NY",
       {40, 30, 1},
       {40, 31, 8},
       "* NX(old/new) =       40      40\n",
       "Число КО Старого и Нового расчета не совпадают!"},
      {"x-z, another NX",
       {40, 1, 30},
       {41, 3, 30},
       "* NX(old/new) =       40      41\n",
       "Число КО Старого и Нового расчета не совпадают!"},
      {"y-z, another NZ",
       {1, 30, 20},
       {12, 30, 21},
       "* NY(old/new) =       30      30\n",
       "Число КО Старого и Нового расчета не совпадают!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::unique_ptr<kvtest::TempDir> work = rgtest::workFolder();
    const fs::path& dir = work->path();
    stkCase(dir, "old", c.old, kOldVars);
    stkRestart(dir, "old", true);
    stkCase(dir, "new", c.fresh, kNewVars);
    const rgtest::Run r = rgtest::regrid(dir, {"-i:old", "-o:new", "-stru3D"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.line + " *Ошибка: " + c.message + "\n Для окончания нажмите ENTER...\n"),
              std::string::npos)
        << r.out;
    // A refused run must leave no restart that hydrocore could be started from.
    EXPECT_FALSE(fs::exists(dir / "new_inter.kcp"));
  }
}

TEST(RegridStructured, ARestartOfAnotherGridOrCutShortStops) {
  const std::unique_ptr<kvtest::TempDir> work = rgtest::workFolder();
  const fs::path& dir = work->path();
  stkCase(dir, "other", {7, 6, 1}, kOldVars);
  stkRestart(dir, "other", true);
  stkCase(dir, "old", {7, 5, 1}, kOldVars);
  stkCase(dir, "new", {7, 5, 4}, kNewVars);
  // The restart of 7 x 6 cells now lies beside a grid of 7 x 5, so its 42 values per variable
  // contradict the 35 cells.
  fs::copy_file(dir / "other.kcp", dir / "old.kcp");
  rgtest::Run r = rgtest::regrid(dir, {"-i:old", "-o:new", "-stru3D"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" *Ошибка: Неверная структура старого KCP файла old.kcp\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(dir / "new_inter.kcp"));
  // Puts a restart that fits the grid in place of the foreign one, so that the next stop can come
  // only from the missing bytes.
  stkRestart(dir, "old", true);
  const std::string kcp = rgtest::readfile(dir / "old.kcp");
  // Drops the size of one float from the end and leaves the header whole. The temporary stream
  // closes at the end of the statement, so the file is complete on disk before regrid reads it.
  std::ofstream(dir / "old.kcp", std::ios::binary) << kcp.substr(0, kcp.size() - 4);
  r = rgtest::regrid(dir, {"-i:old", "-o:new", "-stru3D"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" *Ошибка: Неверная структура старого KCP файла old.kcp\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(dir / "new_inter.kcp"));
}

}  // namespace
