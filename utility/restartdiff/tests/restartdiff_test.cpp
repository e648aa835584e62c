// restartdiff on the results of real runs of a small lid-driven cavity (two identical runs) and
// on results written through casefile on its grid and on an octree grid: the lines, the output
// results file, the file names of the keys, and every stop with its message, status 1 and no
// output left.
#include "utility/restartdiff/restartdiff.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "casefile/krs.h"
#include "casefile/testing/krsfield.h"
#include "ftools/tests/kvtest.h"
#include "utility/tests/casetest.h"
#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

// Gives the file's bytes as a string, which lets the stop test both cut a copy short with substr
// and compare an input before and after the runs.
std::string readfile(const fs::path& p) {
  return kvtest::bytesOf(p.string());
}

// A box of 4 x 3 x 2 octree cells of one level, with one user scalar.
std::string octreeK() {
  // The case uses PF and UGX and saves the user variable uv, which gives the three names the
  // octree test expects. Used(s1) is the one user scalar, so the files written on this grid take a
  // list of one value for it.
  return "!$CODE_UTF8\n[Description]\nA box.\n[Macro Variables]\n[Main]\nVariantTitle = \"Box\"\n"
         "PrefixResFiles = oct\nWayOfSolve = 2\nTypeMesh = 3\nIsSteady = T\n[Special Data]\n"
         "[PHI Variables]\nUsed(PF, UGX)\n[Solver]\nMaxSweep = 1\n"
         "[XR Grid]\nZone(1) = 4, 4, 1, 1\n[YFI Grid]\nZone(1) = 3, 3, 1, 1\n[ZZ Grid]\n"
         "Zone(1) = 2, 2, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = 0\nNoLayers = 1\n"
         "[Control]\n[Properties]\nPROP(\"Oil.Dens\") = 1\nPROP(\"Oil.Visc\") = 0.1\n"
         "[Patches]\nBox = Domain(10, Oil)\nIn = PATCH(In, 4, 0, 0, 0, 0, 3, 2)\n"
         "[Boundary Conditions]\n[Sources]\n[Parall]\n"
         "[User Data]\n[Internal Sources]\n[Porous Models]\n[Turbulence]\n"
         "[User Variables]\nUsed(uv)\nSaved(\"uv\") = T\n[User Scalars]\nUsed(s1)\n"
         "[Vector Variables]\n[User Event]\n[User Fortran Fields]\n"
         "[User Fortran Variables]\n[User Fortran Subroutines]\n";
}

// Writes the case text as <prefix>.k and builds it in its own folder. The build counts as good at
// status 2, not 0. A failed ASSERT here leaves only this helper, and the caller goes on with its
// next line.
void compile(const fs::path& dir, const std::string& prefix, const std::string& k) {
  fs::create_directories(dir / "exezz");
  std::ofstream(dir / (prefix + ".k"), std::ios::binary) << k;
  const tooltest::Run r = tooltest::run("casebuild", dir, {prefix + ".k", "-nologo", "-nogenf90"});
  ASSERT_EQ(r.status, 2) << r.out;
}

// The folder tree is made once and shared by every test of the suite, so files written to data()
// by one test are still there for the next. A new test should choose case names and -3: tags whose
// files do not collide with those already used.
class Restartdiff : public ::testing::Test {
 protected:
  // Folders a and b solve the same case separately, so their results come from two runs and not
  // from one file copied twice. The octree case in folder o is only built: its values are made up
  // by write, which needs nothing but the grid.
  static void SetUpTestSuite() {
    dir_ = new kvtest::TempDir;
    fs::create_directories(data());
    // two identical runs
    for (const char* sub : {"a", "b"}) {
      compile(dir() / sub, "cav", casetest::smallcavity());
      const tooltest::Run r = tooltest::run("hydrocore", dir() / sub, {"cav.kid"});
      ASSERT_EQ(r.status, 0) << r.out;
    }
    // The copies take the names the keys lead to: -1:run with the default tag 0 means
    // data/run0.krs, while the restart files carry no tag and are plain data/run.kcp and
    // data/ref.kcp.
    fs::copy_file(dir() / "a" / "cav0.krs", data() / "run0.krs");
    fs::copy_file(dir() / "b" / "cav0.krs", data() / "ref0.krs");
    fs::copy_file(dir() / "a" / "cav.kcp", data() / "run.kcp");
    fs::copy_file(dir() / "b" / "cav.kcp", data() / "ref.kcp");
    compile(dir() / "o", "oct", octreeK());
  }
  static void TearDownTestSuite() { delete dir_; }
  static fs::path dir() { return dir_->path(); }
  static fs::path data() { return dir_->path() / "data"; }
  // The working folder is the parent of data(), so the program's default folder name "data" finds
  // the files without a -d: key.
  static tooltest::Run restartdiff(const std::vector<std::string>& args) {
    return tooltest::run("restartdiff", dir(), args);
  }
  // data/<name> of the values on the grid of the case in folder sub, in the form given.
  static void write(const std::string& sub, const std::string& prefix, const std::string& name,
                    const std::vector<std::vector<float>>& values, bool isbin = true,
                    std::int32_t DataMode = 1, std::vector<float> UserScal = {}) {
    const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid((dir() / sub / prefix).string());
    cftest::KrsFieldOptions o;
    o.isbin = isbin;
    o.DataMode = DataMode;
    // The time 5 differs from the tags the tests pass in -3:, so a time of 7 in an output can only
    // have come from the key and not from the input's header.
    o.Time = 5;
    o.UserScal = std::move(UserScal);
    const std::string made = cftest::writeKrsField(g, (data() / name).string(), "", o, values);
    // writeKrsField returns the name of the file it made, which is then moved to the tagged name
    // asked for. The move replaces a file of that name, so a test may write h10.krs again and
    // again.
    fs::rename(made, data() / name);
  }
  static inline kvtest::TempDir* dir_ = nullptr;
};

// The hand fixture on the cavity's 100 cells: PF 0 everywhere but 1e-25 at cell 5 of the
// second; UGX 2, in the second 2.5 at cell 3 and 1 at cell 8; UGY -4 in both.
std::vector<std::vector<float>> handFirst() {
  // The negative UGY tells the mean of absolute values, 4, from the plain mean, which would be -4.
  return {std::vector<float>(100, 0.0f), std::vector<float>(100, 2.0f),
          std::vector<float>(100, -4.0f)};
}
std::vector<std::vector<float>> handSecond() {
  std::vector<std::vector<float>> v = handFirst();
  // The mean of PF in the first file is 0, so only the added 1e-20 divides: 1e-25 / 1e-20 * 100 is
  // 1e-3 percent.
  v[0][4] = 1e-25f;
  // (2.5 - 2) / 2 * 100 gives 25 percent here, and the next line gives (1 - 2) / 2 * 100 = -50.
  // The larger of the two is negative, so the expected Ferr of 50 shows that magnitudes are
  // compared.
  v[1][2] = 2.5f;
  v[1][7] = 1.0f;
  return v;
}

// The nine digits of 1.00000005E-03 are those of the 4-byte real nearest to 0.001, so this line
// also pins the precision in which the deviation is held.
const std::string kHandLines =
    " Чтение первого Res = data/h10.krs\n Чтение второго Res = data/h20.krs\n"
    " ==== Максимальные Отклонения в % =======\n"
    " PHI(1): FMIDLE= 0.0000000 Ferr = 1.00000005E-03 %\n"
    " PHI(2): FMIDLE= 2.0000000 Ferr = 50.000000 %\n"
    " PHI(3): FMIDLE= 4.0000000 Ferr = 0.0000000 %\n"
    " *ОК: Сравнение результатов окончено.\n";

// Runs the same pair of files as binary and as text, each with and without -phi. The console lines
// must be the same in all four runs, because -phi changes only the values written and not the
// comparison.
TEST_F(Restartdiff, HandFixtureLinesAndOutputInBothForms) {
  for (const bool isbin : {true, false}) {
    SCOPED_TRACE(isbin ? "binary" : "text");
    write("a", "cav", "h10.krs", handFirst(), isbin);
    write("a", "cav", "h20.krs", handSecond(), isbin);
    for (const bool phi : {false, true}) {
      std::vector<std::string> args = {"-1:h1", "-2:h2", "-3:7"};
      if (phi) args.push_back("-phi");
      const tooltest::Run r = restartdiff(args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out,
                " restartdiff: Утилита Сравнения файлов результатов, ver. 1.0\n" + kHandLines);
      // With -1:h1 and -3:7 the output is h17.krs. It must be in the form of the inputs, and its
      // time text is the tag padded with blanks.
      const cftest::KrsFieldFile out = cftest::readKrsField((data() / "h17.krs").string(), true);
      EXPECT_EQ(out.form, isbin ? 1 : 2);
      EXPECT_EQ(out.h.TimeText, "7           ");
      EXPECT_EQ(out.h.Time, 7.0f);
      EXPECT_TRUE(out.ended);
      ASSERT_EQ(out.values.size(), 3u);
      // With -phi the output holds the second file's values exactly, so the table of deviations
      // below does not apply.
      if (phi) {
        EXPECT_EQ(out.values, handSecond());
        continue;
      }
      // Unlike the printed Ferr, the deviations in the file keep their sign: cell 8 of UGX is -50,
      // not 50. Cells that agree must be exactly 0.
      std::vector<std::vector<float>> want(3, std::vector<float>(100, 0.0f));
      want[0][4] = static_cast<float>(1e-25L / 1e-20L * 100);
      want[1][2] = 25.0f;
      want[1][7] = -50.0f;
      EXPECT_EQ(out.values, want);
    }
  }
}

TEST_F(Restartdiff, IdenticalRunsGiveNoDeviation) {
  const tooltest::Run r = restartdiff({"-1:run", "-2:ref", "-3:9"});
  EXPECT_EQ(r.status, 0) << r.out;
  // FMIDLE depends on what the solver produced, so only the end of each line is fixed. The line is
  // cut out first, so that the zero found belongs to this variable and not to a later one.
  for (const char* v : {"1", "2", "3"}) {
    const std::size_t at = r.out.find(std::string(" PHI(") + v + "): FMIDLE= ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_TRUE(line.ends_with(" Ferr = 0.0000000 %")) << line;
  }
  // Apart from the time, the header must be the first file's: the items of its head and its Relax
  // values are compared with run0.krs.
  const cftest::KrsFieldFile first = cftest::readKrsField((data() / "run0.krs").string());
  const cftest::KrsFieldFile out = cftest::readKrsField((data() / "run9.krs").string());
  EXPECT_EQ(out.h.TimeText, "9           ");
  EXPECT_EQ(out.h.Time, 9.0f);
  EXPECT_EQ(cf::krsHeadItems(out.h.Head), cf::krsHeadItems(first.h.Head));
  EXPECT_EQ(out.h.Relax, first.h.Relax);
  for (const std::vector<float>& v : out.values) EXPECT_EQ(v, std::vector<float>(v.size(), 0.0f));
  // a tag that is no number: the time 0
  ASSERT_EQ(restartdiff({"-1:run", "-2:ref", "-3:abc"}).status, 0);
  const cftest::KrsFieldFile abc = cftest::readKrsField((data() / "runabc.krs").string());
  EXPECT_EQ(abc.h.TimeText, "abc         ");
  EXPECT_EQ(abc.h.Time, 0.0f);
  // the restart files compared, nothing written, -3: still asked for
  const tooltest::Run k = restartdiff({"-1:run", "-2:ref", "-3:x", "-kcp"});
  EXPECT_EQ(k.status, 0) << k.out;
  EXPECT_NE(k.out.find(" Чтение первого Res = data/run.kcp\n Чтение второго Res = data/ref.kcp\n"),
            std::string::npos)
      << k.out;
  EXPECT_FALSE(fs::exists(data() / "runx.krs"));
  const tooltest::Run no3 = restartdiff({"-1:run", "-2:ref", "-kcp"});
  EXPECT_EQ(no3.status, 1);
  EXPECT_NE(no3.out.find(" *Ошибка: Не указан ключ -3:\n"), std::string::npos) << no3.out;
}

// Shifts one variable of a real result by known amounts and checks the printed mean, the printed
// maximum and each written deviation against values worked out here in double precision. Index 2
// is the variable printed as PHI(3).
TEST_F(Restartdiff, OneVariableShiftedInTheRealResults) {
  cftest::KrsFieldFile real = cftest::readKrsField((data() / "run0.krs").string());
  std::vector<float>& u = real.values[2];
  double sum = 0, most = 0;
  for (float x : u) sum += std::fabs(x);
  const double mean = sum / static_cast<double>(u.size());
  std::vector<float> delta(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) {
    // The shift is at most 1 percent of the mean and changes sign from cell to cell, so the
    // largest magnitude may come from either side. Ferr is therefore expected just at or below 1.
    delta[i] = static_cast<float>(mean * 0.01 * std::sin(static_cast<double>(i)));
    most = std::max(most, std::fabs(static_cast<double>(delta[i])));
  }
  std::vector<std::vector<float>> shifted = real.values;
  for (std::size_t i = 0; i < u.size(); ++i) shifted[2][i] = u[i] + delta[i];
  write("a", "cav", "sh0.krs", shifted);
  const tooltest::Run r = restartdiff({"-1:run", "-2:sh", "-3:1"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::size_t at = r.out.find(" PHI(3): FMIDLE= ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
  // The searched text " PHI(3): FMIDLE= " is 17 characters long and "Ferr = " is 7, so each substr
  // starts right at its number; stod stops at the blank behind it.
  const double fmidle = std::stod(line.substr(17));
  const double ferr = std::stod(line.substr(line.find("Ferr = ") + 7));
  EXPECT_NEAR(fmidle, mean, 1e-7 * mean);
  EXPECT_NEAR(ferr, 100 * most / mean, 1e-4);
  const cftest::KrsFieldFile out = cftest::readKrsField((data() / "run1.krs").string());
  // The expected value uses the stored sum minus u and not delta, because rounding the sum to a
  // 4-byte real changes the shift a little.
  for (std::size_t i = 0; i < u.size(); ++i)
    EXPECT_NEAR(out.values[2][i], 100 * (shifted[2][i] - u[i]) / mean, 1e-5) << i;
}

TEST_F(Restartdiff, NodeValuesOfAnOctreeGridAreComparedToo) {
  const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid((dir() / "o" / "oct").string());
  // The files are written with DataMode 2, where a variable has one value per grid node, so the
  // vectors take the length NoNodes and not the cell count.
  const std::size_t n = static_cast<std::size_t>(g.head.NoNodes);
  ASSERT_GT(n, 0u);
  ASSERT_EQ(g.names.size(), 3u) << "PF, UGX and the saved user variable";
  std::vector<std::vector<float>> a(3, std::vector<float>(n, 1.0f)), b = a;
  // One node of UGX goes from 1 to 1.5, which is 50 percent of the mean 1.
  b[1][3] = 1.5f;
  // The third variable is the saved user variable. Its 7 against 1 would be a deviation of 600
  // percent if it were compared; instead it must reach the output as it stands.
  b[2].assign(n, 7.0f);
  // The user scalars differ, 2.5 and 3.5, so the output shows which of the two files they were
  // taken from.
  write("o", "oct", "na0.krs", a, true, 2, {2.5f});
  write("o", "oct", "nb0.krs", b, true, 2, {3.5f});
  const tooltest::Run r = restartdiff({"-1:na", "-2:nb", "-3:2"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The text runs from the heading to the closing line without a gap, so a PHI(3) line for the
  // user variable would break the match.
  EXPECT_NE(r.out.find(" ==== Максимальные Отклонения в % =======\n"
                       " PHI(1): FMIDLE= 1.0000000 Ferr = 0.0000000 %\n"
                       " PHI(2): FMIDLE= 1.0000000 Ferr = 50.000000 %\n"
                       " *ОК: Сравнение результатов окончено.\n"),
            std::string::npos)
      << r.out;
  // the second file's user scalars and saved user variable after the deviations
  const cftest::KrsFieldFile out = cftest::readKrsField((data() / "na2.krs").string(), true);
  EXPECT_EQ(out.h.Head.DataMode, 2);
  EXPECT_EQ(out.h.UserScal, std::vector<float>{3.5f});
  ASSERT_EQ(out.values.size(), 3u);
  EXPECT_EQ(out.values[1][3], 50.0f);
  EXPECT_EQ(out.values[2], b[2]);
  EXPECT_TRUE(out.ended);
}

TEST_F(Restartdiff, StopsSayWhyAndLeaveNoOutput) {
  write("a", "cav", "h10.krs", handFirst());
  write("a", "cav", "h20.krs", handSecond());
  // another grid, a file cut short, another count of user scalars, no variables
  write("o", "oct", "oc0.krs",
        std::vector<std::vector<float>>(
            3, std::vector<float>(
                   static_cast<std::size_t>(
                       cftest::readKrsFieldGrid((dir() / "o" / "oct").string()).head.NoCELLS),
                   1.0f)));
  const std::string h2 = readfile(data() / "h20.krs");
  // Four bytes less than the full file: its header and first values are still good, and the damage
  // shows only near the end of reading, when the output has long been started.
  std::ofstream(data() / "cut0.krs", std::ios::binary) << h2.substr(0, h2.size() - 4);
  {
    // The inner block ends the lifetime of both units before any run opens the files they wrote.
    const cftest::KrsFieldGrid g = cftest::readKrsFieldGrid((dir() / "a" / "cav").string());
    cf::KrsHeader h;
    h.Head = g.head;
    // Three Relax entries go with the three variables written below. Clearing them further down
    // gives the second file a header with no variables behind it.
    h.Relax = {1, 1, 1};
    h.UserScal = {0.5f};  // one user scalar more
    os::Unit u;
    ASSERT_TRUE(u.open_binary((data() / "us0.krs").string(), os::OpenStatus::Replace));
    cf::KrsUnitOut w(u, true);
    ASSERT_TRUE(cf::krsWriteHeader(w, h, true));
    for (const std::vector<float>& v : handSecond())
      ASSERT_TRUE(cf::krsWriteVariable(w, h.Head, v));
    h.Relax.clear();
    h.UserScal.clear();
    os::Unit e;
    ASSERT_TRUE(e.open_binary((data() / "none0.krs").string(), os::OpenStatus::Replace));
    cf::KrsUnitOut we(e, true);
    ASSERT_TRUE(cf::krsWriteHeader(we, h, true));
  }
  // With -1:h1 and -3:L the output name is h1L.krs, another name for the file h10.krs. Comparing
  // names alone would let the run write over its own input.
  fs::create_symlink("h10.krs", data() / "h1L.krs");
  // Each row gives the arguments, the message expected and the output that must be gone; an empty
  // name means there is nothing to look for. With -3:0 the output name is h10.krs, the first input
  // itself. Rows that name an output stop while reading, after it was started. The cut file is
  // given once as the first and once as the second case, since each reading must find the damage.
  const struct {
    std::vector<std::string> args;
    std::string message;
    std::string output;  // the output a run would write, never left
  } cases[] = {
      {{"-2:h2", "-3:5"}, "Не указан ключ -1:", ""},
      {{"-1:zz", "-2:h2", "-3:5"}, "Отсутствует файл data/zz0.krs", ""},
      {{"-1:h1", "-3:5"}, "Не указан ключ -2:", ""},
      {{"-1:h1", "-2:h2", "-t:9", "-3:5"}, "Отсутствует файл data/h19.krs", ""},
      {{"-1:h1", "-2:h2"}, "Не указан ключ -3:", ""},
      {{"-1:h1", "-2:h2", "-3:0"}, "Выходной файл совпадает с входным: data/h10.krs", ""},
      {{"-1:h1", "-2:h1", "-3:L"}, "Выходной файл совпадает с входным: data/h1L.krs", ""},
      {{"-1:h1", "-2:oc", "-3:5"}, "Неверная структура файла data/oc0.krs", "h15.krs"},
      {{"-1:h1", "-2:cut", "-3:5"}, "Неверная структура файла data/cut0.krs", "h15.krs"},
      {{"-1:h1", "-2:us", "-3:5"}, "Неверная структура файла data/us0.krs", "h15.krs"},
      {{"-1:cut", "-2:h2", "-3:5"}, "Неверная структура файла data/cut0.krs", "cut5.krs"},
      {{"-1:none", "-2:none", "-3:5"}, "Нет данных для сравнения", "none5.krs"},
      {{"-1:h1", "-2:h2", "-3:5", "-d:nowhere"}, "Отсутствует файл nowhere/h10.krs", ""},
  };
  // Two of the rows aim the output at h10.krs, one by name and one through the link, so its bytes
  // are kept here and compared after all the runs.
  const std::string before = readfile(data() / "h10.krs");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const tooltest::Run r = restartdiff(c.args);
    EXPECT_EQ(r.status, 1) << r.out;
    // The newline in front makes sure that the message begins a line of its own, and the one at
    // the end that nothing follows the prompt on its line.
    EXPECT_NE(r.out.find("\n *Ошибка: " + c.message + "\n Для окончания нажмите ENTER...\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("*ОК"), std::string::npos) << r.out;
    if (!c.output.empty()) {
      EXPECT_FALSE(fs::exists(data() / c.output));
    }
  }
  EXPECT_EQ(readfile(data() / "h10.krs"), before) << "an input is never written";
}

TEST(RestartdiffKeys, FileNamesOfTheKeys) {
  // The rows cover "/" in place of "-", a key in mixed case, a repeated key whose last value
  // counts, and a tag of nine characters cut to eight. With -kcp the input names lose the tag, yet
  // the output name is still formed.
  const struct {
    std::vector<std::string> args;
    std::string first, second, output;
  } cases[] = {
      {{"-1:run", "-2:ref", "-3:9"}, "data/run0.krs", "data/ref0.krs", "data/run9.krs"},
      {{"/1:run", "-2:ref", "-3:abc", "-t:12", "-d:out"},
       "out/run12.krs",
       "out/ref12.krs",
       "out/runabc.krs"},
      {{"-1:run", "-2:ref", "-3:123456789", "-kcp"},
       "data/run.kcp",
       "data/ref.kcp",
       "data/run12345678.krs"},
      {{"-1:a", "-1:b", "-2:c", "-3:1", "-Kcp"}, "data/b0.krs", "data/c0.krs", "data/b1.krs"},
  };
  for (const auto& c : cases) {
    // A new state for each row, because rdArguments sets only what its keys name and values of an
    // earlier row would otherwise remain.
    restartdiff::RdRun st;
    restartdiff::rdArguments(st, c.args);
    EXPECT_EQ(restartdiff::rdInputName(st, true), c.first);
    EXPECT_EQ(restartdiff::rdInputName(st, false), c.second);
    EXPECT_EQ(restartdiff::rdOutputName(st), c.output);
  }
  // a mean of 0 divides by 1e-20
  EXPECT_EQ(restartdiff::rdDeviation(1.0f, 1.5f, 0.0), static_cast<float>(0.5L / 1e-20L * 100));
}

}  // namespace
