// The reader of the run information and sweep files on the solver's goldens
// (testdata/hydro/control/, written by hand from the layouts and matched byte for byte by the
// solver's tests) and on small files made here; the writer of the stop request.
#include "casefile/runctl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace {

using Names = std::vector<std::string>;
// The trailing slash lets file names be appended directly.
const std::string kGolden = std::string(KV_TESTDATA) + "/hydro/control/";

// A steady run of one residual series and two balances.
const std::string kInfo =
    "$KCINF$2.01$\nSmall run\n         0         5\n"
    " 0.000000E+00 0.000000E+00 0.100000E+01 0.200000E+01 0.300000E+01\n"
    "Total Residual\nMonitor Value\n         1\nPF              \n         2\nTotalMass       \n"
    "PF              \n";

// One sweep record: the sweep number, the time, then a line each for balances, residuals and
// monitor values. The defaults match kInfo, with two balances and one residual series; a test
// replaces one list to break just that line.
std::string record(int sweep, const std::string& bal = "  0.100000E+01  0.200000E+01",
                   const std::string& res = "  0.500000E-01",
                   const std::string& mon = "  0.700000E+01") {
  return std::to_string(sweep) + "\n 0.000000E+00\n" + bal + "\n" + res + "\n" + mon + "\n";
}

// The run is kept beside the result even when reading fails, because the tests also check what was
// taken before the error.
struct Read {
  bool ok = false;
  cf::RunInfo run;
  cf::RunReadError error;
};

// A titleChars of 0 leaves the title uncut, as the 94-character title in TextsAndNames shows.
Read readPair(const std::string& cinf, const std::string& cswp, std::size_t titleChars = 0) {
  Read r;
  r.ok = cf::readRunInfo(cinf, cswp, r.run, r.error, titleChars);
  return r;
}

// Both files get the same names on every call, so a second call in one folder replaces the first
// pair. Results already returned stay valid, as they are held in memory.
Read readTexts(const kvtest::TempDir& d, const std::string& info, const std::string& sweeps,
               std::size_t titleChars = 0) {
  return readPair(d.write("run.cinf", info), d.write("run.cswp", sweeps), titleChars);
}

// Covers a steady run, whose x is the sweep number, and a time-dependent one, whose x is the time.
TEST(RunInfoFiles, ReadsTheSolversFiles) {
  const Read r = readPair(kGolden + "cavity.cinf", kGolden + "cavity.cswp");
  ASSERT_TRUE(r.ok) << r.error.Text;
  EXPECT_EQ(r.run.Title, "Lid-driven cavity");
  EXPECT_EQ(r.run.RunMode, 0);
  EXPECT_EQ(r.run.Capacity, 25);
  EXPECT_EQ(r.run.AxisName, "iSweep");
  EXPECT_EQ(r.run.MonX, 0.5f);
  EXPECT_EQ(r.run.MonY, 0.25f);
  EXPECT_EQ(r.run.ResidualTitle, "Total Residual");
  EXPECT_EQ(r.run.MonitorTitle, "Monitor Value");
  EXPECT_EQ(r.run.VarNames, (Names{"UGX", "UGY", "PF", ""}));
  EXPECT_EQ(r.run.BalanceNames, (Names{"TotalMass", "UGX", "UGY", "PF", ""}));
  EXPECT_EQ(r.run.PointCount, 2);
  // Slot 0 of a history is a zero ahead of the first record, so point n is at index n and two
  // points give three values.
  EXPECT_EQ(r.run.XValues, (std::vector<float>{0, 1, 10}));
  EXPECT_EQ(r.run.Balances[0], (std::vector<float>{0, 1.5f, 1e-3f}));
  EXPECT_EQ(r.run.Balances[3][1], 1e20f);
  EXPECT_EQ(r.run.Residuals[1][1], 0.123457f);
  EXPECT_EQ(r.run.MonitorValues[0][1], -1e20f);
  EXPECT_EQ(r.run.MonitorValues[2][1], 12345.7f);
  // The unnamed fourth variable still has its own residual series, so the count is 4 and not 3.
  EXPECT_EQ(r.run.Residuals.size(), 4u);
  EXPECT_EQ(r.error.Text, "");

  // Time steps: the x of a point is its time, the history has room for 10000 points; seven
  // balances take two lines.
  const Read t = readPair(kGolden + "seven.cinf", kGolden + "seven.cswp");
  ASSERT_TRUE(t.ok) << t.error.Text;
  EXPECT_EQ(t.run.AxisName, "Time");
  EXPECT_EQ(t.run.Capacity, 10000);
  EXPECT_EQ(t.run.EndTime, 10.0f);
  EXPECT_EQ(t.run.XValues, (std::vector<float>{0, 2.5f}));
  EXPECT_EQ(t.run.Balances[6][1], 7.0f);
  EXPECT_EQ(t.run.Residuals[5][1], 0.6f);
}

// Series counts of 0 have one empty line per list in the sweep file.
TEST(RunInfoFiles, EmptyListsTakeOneEmptyLine) {
  // The info file is made here with 0 residual series and 1 balance, while the sweep file is a
  // golden.
  kvtest::TempDir d;
  const std::string info =
      "$KCINF$2.01$\nEmpty\n         0         5\n" + std::string(5, ' ') +
      "0 0 0 0 0\nTotal Residual\nMonitor Value\n         0\n         1\nTotalMass       \n";
  const Read r = readPair(d.write("empty.cinf", info), kGolden + "empty.cswp");
  ASSERT_TRUE(r.ok) << r.error.Text;
  EXPECT_EQ(r.run.PointCount, 1);
  EXPECT_EQ(r.run.XValues[1], 3.0f);
  EXPECT_EQ(r.run.Balances[0][1], 1e20f);
  // One series remains though the file announces none; it belongs to the unnamed entry that
  // follows the named variables.
  EXPECT_EQ(r.run.Residuals.size(), 1u);
}

// Checks which of the two files is blamed, the message, and how many points had been counted when
// reading stopped.
TEST(RunInfoFiles, BadFilesNameTheFileAndTheError) {
  struct Case {
    const char* what;
    std::string info, sweeps;
    const char* file;  // "cinf" or "cswp"
    std::string text;
    int points;  // read before the error
  };
  // A sweep file of just its tag line is valid, so the cases that break the info file cannot fail
  // on this one.
  const std::string sweeps = "$KCSWP$2.01$\n";
  const std::string five = "  0.1E+01  0.1E+01  0.1E+01  0.1E+01  0.1E+01";
  // The digit after CSWP names the list that failed: 2 balances, 3 residuals, 4 monitor values. A
  // record counts as soon as its sweep number is read, so a bad balance line in the second record
  // gives 2 points, while an unreadable sweep number "x" after one record leaves 1.
  const Case cases[] = {
      {"info tag", "$KCINFO" + kInfo.substr(7), sweeps, "cinf", "CINF", 0},
      {"sweep tag", kInfo, "$KCSWQ$2.01$\n", "cswp", "CSWP", 0},
      {"balances", kInfo, sweeps + record(1) + record(2, "  0.1E+01"), "cswp", "CSWP.2", 2},
      {"residuals", kInfo, sweeps + record(1, "1 2", "1 2"), "cswp", "CSWP.3", 1},
      {"monitor values", kInfo, sweeps + record(1, "1 2", "1", ""), "cswp", "CSWP.4", 1},
      {"cut record", kInfo, sweeps + "1\n 0.0\n1 2\n", "cswp", "CSWP.3", 1},
      {"sweep number", kInfo, sweeps + record(1) + "x\n", "cswp", "Неверное число: \"x\"", 1},
      {"value", kInfo, sweeps + record(1, "1 2e"), "cswp", "Неверное число: \"2e\"", 1},
      {"count", kInfo.substr(0, kInfo.find("         1")) + "        -1\n", sweeps, "cinf",
       "Неверное число серий: -1", 0},
      {"names cut", kInfo.substr(0, kInfo.find("PF")), sweeps, "cinf", "Неожиданный конец файла",
       0},
  };
  // A fresh folder for each case keeps the files of one case from reaching the next.
  for (const Case& k : cases) {
    kvtest::TempDir d;
    const Read r = readTexts(d, k.info, k.sweeps);
    EXPECT_FALSE(r.ok) << k.what;
    EXPECT_EQ(r.error.File, d.root() + "run." + k.file) << k.what;
    EXPECT_EQ(r.error.Text, k.text) << k.what;
    EXPECT_EQ(r.run.PointCount, k.points) << k.what;
  }
  // A group of 6 values on one line is complete; 5 where 6 are due is not.
  kvtest::TempDir d;
  // No residual series and six balances, so a record is its number, its time, one line of six
  // values and two empty lines for the residuals and monitor values.
  const std::string six = "$KCINF$2.01$\nSix\n 0 5\n0 0 0 0 0\nR\nM\n 0\n 6\nA\nB\nC\nD\nE\nF\n";
  EXPECT_TRUE(readTexts(d, six, sweeps + "1\n0\n" + five + " 1\n\n\n").ok);
  const Read short6 = readTexts(d, six, sweeps + "1\n0\n" + five + "\n\n\n");
  // The missing sixth value is reported as a balance error; the empty line after it does not make
  // up the group.
  EXPECT_EQ(short6.error.Text, "CSWP.2");
  // Missing files.
  const Read none = readPair(d.root() + "none.cinf", d.root() + "none.cswp");
  // With both files missing the info file is the one named, as it is read first.
  EXPECT_EQ(none.error.File, d.root() + "none.cinf");
  EXPECT_EQ(none.error.Text, "Файл не найден");
  const Read nosweeps = readPair(d.write("a.cinf", kInfo), d.root() + "a.cswp");
  EXPECT_EQ(nosweeps.error.File, d.root() + "a.cswp");
  EXPECT_EQ(nosweeps.error.Text, "Файл не найден");
  // What the info file gave is kept when the sweep file cannot be opened.
  EXPECT_EQ(nosweeps.run.Title, "Small run");
}

// A run that has not written a record yet is a good read with 0 points, and its histories hold
// just the zero of slot 0.
TEST(RunInfoFiles, HeaderOnlyAndOneRecord) {
  kvtest::TempDir d;
  const Read empty = readTexts(d, kInfo, "$KCSWP$2.01$\n");
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.run.PointCount, 0);
  EXPECT_EQ(empty.run.XValues, (std::vector<float>{0}));
  EXPECT_EQ(empty.run.Balances[1], (std::vector<float>{0}));
  // The tag line ends in a carriage return and line feed here, while the record's lines end in a
  // line feed alone; both are accepted.
  const Read one = readTexts(d, kInfo, "$KCSWP$2.01$\r\n" + record(4));
  ASSERT_TRUE(one.ok) << one.error.Text;
  EXPECT_EQ(one.run.PointCount, 1);
  EXPECT_EQ(one.run.XValues, (std::vector<float>{0, 4}));
  EXPECT_EQ(one.run.Balances[1][1], 2.0f);
  EXPECT_EQ(one.run.Residuals[0][1], 0.05f);
  EXPECT_EQ(one.run.MonitorValues[0][1], 7.0f);
}

// A steady run's history takes the records beyond its announced count; a time-dependent one
// grows its room by 10000 at its 10000th record.
TEST(RunInfoFiles, HistoriesGrowPastTheirRoom) {
  kvtest::TempDir d;
  // Record i has sweep number i and time i.5, so the x value shows which was used: 12 for the
  // steady run's last point, n + 0.5 for the time-dependent one.
  const auto sweeps = [](int n) {
    std::string s = "$KCSWP$2.01$\n";
    for (int i = 1; i <= n; ++i)
      s += std::to_string(i) + "\n" + std::to_string(i) + ".5\n1 2\n3\n4\n";
    return s;
  };
  const Read steady = readTexts(d, kInfo, sweeps(12));
  ASSERT_TRUE(steady.ok) << steady.error.Text;
  // Capacity stays at the announced 5 while the histories hold 12 points, so it must not be used
  // as a bound when indexing them.
  EXPECT_EQ(steady.run.Capacity, 5);
  EXPECT_EQ(steady.run.PointCount, 12);
  EXPECT_EQ(steady.run.XValues[12], 12.0f);
  EXPECT_EQ(steady.run.MonitorValues[0][12], 4.0f);
  std::string time = kInfo;
  // The replaced text and its replacement are both 20 characters, two fields of ten, so the layout
  // holds. Mode 1 makes the run time-dependent, and its count of -7 plays no part in the room of
  // 10000.
  time.replace(time.find("         0         5"), 20, "         1        -7");
  // The three counts stand on both sides of the step: 9999 points keep the room at 10000, while
  // 10000 and 10001 raise it to 20000. With slot 0 included, 10000 points already take 10001
  // values.
  for (const int n : {9999, 10000, 10001}) {
    const Read t = readTexts(d, time, sweeps(n));
    ASSERT_TRUE(t.ok) << t.error.Text;
    EXPECT_EQ(t.run.Capacity, n < 10000 ? 10000 : 20000) << n;
    EXPECT_EQ(t.run.PointCount, n);
    EXPECT_EQ(t.run.XValues[static_cast<std::size_t>(n)], n + 0.5f);
    EXPECT_EQ(t.run.Residuals[0].size(), static_cast<std::size_t>(n) + 1);
  }
  // A negative count of a steady run is no room.
  std::string negative = kInfo;
  negative.replace(negative.find("         0         5"), 20, "         0        -7");
  EXPECT_EQ(readTexts(d, negative, sweeps(2)).run.Capacity, 0);
}

// The title is given in CP1251 and the Cyrillic name in this source's own encoding; both must come
// back equal to literals written here.
TEST(RunInfoFiles, TextsAndNames) {
  kvtest::TempDir d;
  std::string info = kInfo;
  // A CP1251 title ("Тест" and 90 more letters), a name of 20 characters and a Cyrillic one.
  info.replace(info.find("Small run"), 9, "\xD2\xE5\xF1\xF2" + std::string(90, 'x'));
  // The search text includes the count line after the name, so it finds the residual name PF and
  // not the balance of the same name. The 20 letters come back cut to 16, ending at P.
  info.replace(info.find("PF              \n         2"), 16, "ABCDEFGHIJKLMNOPQRST");
  // Blanks and the tab around the name are trimmed on both sides.
  info.replace(info.find("TotalMass       "), 16, "  Масса\t ");
  const Read whole = readTexts(d, info, "$KCSWP$2.01$\n");
  ASSERT_TRUE(whole.ok) << whole.error.Text;
  EXPECT_EQ(whole.run.Title, "Тест" + std::string(90, 'x'));
  EXPECT_EQ(whole.run.VarNames[0], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(whole.run.BalanceNames[0], "Масса");
  // The limit counts characters, not bytes: 4 Cyrillic letters and 75 of the x's make 79, though
  // the Cyrillic ones take two bytes each in UTF-8.
  const Read cut = readTexts(d, info, "$KCSWP$2.01$\n", 79);
  EXPECT_EQ(cut.run.Title, "Тест" + std::string(75, 'x'));
}

// The folder is passed first without and then with a trailing slash, and both calls must reach the
// same stop.ccom. The second request replaces the first instead of being added to it.
TEST(StopCommand, WritesTheRequestWhole) {
  kvtest::TempDir d;
  std::string error;
  ASSERT_TRUE(cf::writeStopCommand(d.str(), cf::kStopSave, error)) << error;
  EXPECT_EQ(kvtest::bytesOf(d.root() + "stop.ccom"), "$KCCOM$2.00$\n1\n");
  ASSERT_TRUE(cf::writeStopCommand(d.root(), cf::kStopNoSave, error)) << error;
  EXPECT_EQ(kvtest::bytesOf(d.root() + "stop.ccom"), "$KCCOM$2.00$\n2\n");
  struct stat st {};
  ASSERT_EQ(::stat((d.root() + "stop.ccom").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: the owner may write, everyone
  // may read.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // A single entry in the folder after two requests shows that no helper file is left beside the
  // command.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(d.path())) ++files;
  EXPECT_EQ(files, 1u);
  // A folder that does not exist makes the call fail with the system's own error text; the folder
  // is not created.
  EXPECT_FALSE(cf::writeStopCommand(d.root() + "none/", cf::kStopSave, error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
