// The TimeValues block: its report of a table, the windows and names of File, the variable
// words, hydrocore's LES time files and the errors of tables and statements.
#include "vididev/lsTimeBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ftools/fformat.h"
#include "vididev/tests/lsfield.h"
#include "vididev/tests/lsstat.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The settings that make a result's DAT table in the output folder, without a plot.
const std::string kTable = "PrefixOutFiles = run_\nIsOUT = T\nIsPLOT = F\n";

// Column k (from 0) of a result's DAT table in the output folder.
std::vector<double> tablecolumn(lsfield::Context& x, const std::string& name, std::size_t k) {
  return lsstat::readdat(x.out().root() + name).column(k);
}

// A five-row table whose report is worked by hand: U's trapezoidal mean is
// (2 + 2.5 + 3.5 + 4.5) / 4 = 3.125 and its dispersion sqrt(7.4375 / 4) = 1.3636; the
// quoted name keeps its blank.
TEST(LsTimeBlock, ReportOfAFiveRowTable) {
  lsfield::Context x;
  x.here().write("probe.dat",
                 "Time U \"wall shear\"\n0 1 10\n1 3 10\n2, 2, 10\n3 5 10 99\n4 4 10\n");
  ASSERT_EQ(x.block("File(probe.dat)\n", "TimeValues"), "");
  const Lines want{"",
                   " " + std::string(58, '='),
                   " ===    C13",
                   " " + std::string(58, '='),
                   " 1. Data file.........................= probe.dat",
                   " 2. No. of Point......................=          5",
                   " 3. TimeBeg / TimeEnd.................=    0.0000       4.0000    ",
                   " 4. dTimeStep.........................=   1.0000    ",
                   "",
                   " --- Name  -----  Mean  ------ Dispersion ----",
                   "U                                   3.125        1.364    ",
                   "wall shear                          10.00        0.000    "};
  EXPECT_EQ(x.listing(), want);
  EXPECT_EQ(x->time.NCol, 3);
  EXPECT_DOUBLE_EQ(x->time.tmean[1], 3.125);
  EXPECT_DOUBLE_EQ(x->time.tdisp[1], std::sqrt(7.4375 / 4));
  EXPECT_EQ(x->time.tmean[0], 0.0);  // time has no mean
  // the block's end releases the table
  EXPECT_FALSE(x->time.tdata.allocated());
  EXPECT_EQ(x->signal.N, 0);
}

// File with one word loads every row, with TimeBeg and TimeEnd the rows between them, with two
// words every row again; a second File replaces the first table.
TEST(LsTimeBlock, WindowsOfFile) {
  const std::string rows = "Time U\n0 1\n0.5 2\n1 3\n1.5 4\n\n2 5\n2.5 6\n";
  struct Case {
    std::string statements;
    std::vector<double> x, f;
  };
  const Case cases[] = {
      {"File(probe.dat)", {0, 0.5, 1, 1.5, 2, 2.5}, {1, 2, 3, 4, 5, 6}},
      {"File(probe.dat, 0.5, 2)", {0, 0.5, 1, 1.5}, {2, 3, 4, 5}},
      {"File(probe.dat, 0.5)", {0, 0.5, 1, 1.5, 2, 2.5}, {1, 2, 3, 4, 5, 6}},
      {"File(probe.dat, 3, 4)", {}, {}},
      {"File(probe.dat)\nFile(other.dat)", {0, 1}, {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    lsfield::Context x;
    x.here().write("probe.dat", rows);
    x.here().write("other.dat", "t U\n10 7\n11 8\n");
    ASSERT_EQ(x.block(kTable + c.statements + "\nSignal(U)\n", "TimeValues"), "");
    const lsstat::Dat d = lsstat::readdat(x.out().root() + "run_-signal-U.dat");
    EXPECT_EQ(d.column(0), c.x);
    EXPECT_EQ(d.column(1), c.f);
    if (c.x.empty()) {  // no rows: no report, no table
      EXPECT_TRUE(x.listing().empty());
      EXPECT_FALSE(fs::exists(x.out().root() + "run_-signal-U.dat"));
    }
  }
  // the window's rows in the report
  lsfield::Context x;
  x.here().write("probe.dat", rows);
  ASSERT_EQ(x.block("File(probe.dat, 0.5, 2)\n", "TimeValues"), "");
  EXPECT_EQ(x.listing()[6], " 3. TimeBeg / TimeEnd.................=   0.50000       2.0000    ");
}

// A header of 70 names keeps 64 columns, each row its first 64 values; of two equal names the
// later is used; a product multiplies its columns and names its files with an x.
TEST(LsTimeBlock, ColumnNamesAndProducts) {
  lsfield::Context x;
  std::string head = "Time", row = "0", row2 = "1";
  for (int j = 2; j <= 70; ++j) {
    (head += " c") += std::to_string(j);
    (row += ' ') += std::to_string(j);
    (row2 += ' ') += std::to_string(2 * j);
  }
  x.here().write("wide.dat", head + "\n" + row + "\n" + row2 + "\n");
  ASSERT_EQ(x.block(kTable + "File(wide.dat)\nSignal(c64)\n", "TimeValues"), "");
  EXPECT_EQ(x->time.NCol, 64);
  EXPECT_EQ(x->time.tnames[63], "c64");
  EXPECT_EQ(tablecolumn(x, "run_-signal-c64.dat", 1), (std::vector<double>{64, 128}));
  const Lines l = x.listing();
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s[0] == 'c'; }),
            63);  // the names after time
  EXPECT_EQ(x.block("File(wide.dat)\nSignal(c65)\n", "TimeValues"), "Error (3): C14 c65");

  x.here().write("pair.dat", "Time U V U\n0 1 2 3\n1 2 3 4\n2 3 4 5\n");
  ASSERT_EQ(
      x.block(kTable + "File(pair.dat)\nSignal(u)\nSignal(U*V)\nAUTOCORR(U*V, 1)\n", "TimeValues"),
      "");
  EXPECT_EQ(tablecolumn(x, "run_-signal-u.dat", 1), (std::vector<double>{3, 4, 5}));
  EXPECT_EQ(x->var.iPHI, 4);
  EXPECT_EQ(x->var.iPHI2, 3);
  EXPECT_EQ(x->var.name, "U*V");
  EXPECT_EQ(x->var.fname, "UxV");
  const lsstat::Dat signal = lsstat::readdat(x.out().root() + "run_-signal-UxV.dat");
  EXPECT_EQ(signal.titles, (Lines{"\"Time\"", "\"U*V\""}));
  EXPECT_EQ(signal.column(1), (std::vector<double>{6, 12, 20}));
  // AUTOCORR keeps the factors apart: the cross-correlation B of U (column 4) and V over the
  // window of 2 pairs, (3 2 + 4 3) / 2 + (4 3 + 5 4) / 2, halved
  const lsstat::Dat autocorr = lsstat::readdat(x.out().root() + "run_-auto-UxV.dat");
  EXPECT_EQ(autocorr.titles, (Lines{"\"Tau\"", "\"B\""}));
  EXPECT_EQ(autocorr.column(1), (std::vector<double>{12.5}));
}

// hydrocore's LES time files, in the form its per-step processing writes them: a header of
// names with runs of blanks, then a row a line of (1x,1pg14.6) fields.
TEST(LsTimeBlock, LesTimeFilesLoadWithEveryColumn) {
  lsfield::Context x;
  std::string energy = " Time  EK  UM  BetaDP ReTAU TBULK  TVOL\n";
  std::string sensor = "Time PF UGX UGY UGZ TG";
  for (int i = 0; i < 12; ++i) sensor += " X" + std::to_string(i);  // more than 11 values a row
  sensor += "\n";
  for (int i = 0; i < 10; ++i) {
    const float t = 0.01f * static_cast<float>(i);
    energy += ft::fwrite("(7(1x,1pg14.6))",
                         {t, 0.5f + 0.1f * t, 1.0f, 12.0f, 180.0f, 300.0f + t, 301.0f}) +
              "\n";
    std::vector<ft::FArg> v{t};
    for (int k = 1; k <= 17; ++k) v.emplace_back(static_cast<float>(k));
    sensor += ft::fwrite_records(ft::FFormat("(18(1x,1pg14.6))"), v)[0] + "\n";
  }
  x.here().write("case_energy.timeles", energy);
  x.here().write("case-probe1.timeles", sensor);
  ASSERT_EQ(x.block("File(case_energy.timeles)\n", "TimeValues"), "");
  EXPECT_EQ(x->time.NCol, 7);
  EXPECT_EQ(x->time.tnames[3], "BetaDP");
  EXPECT_NEAR(x->time.tmean[1], 0.5 + 0.1 * 0.045, 1e-6);  // EK at the middle time
  EXPECT_NEAR(x->time.tmean[3], 12.0, 1e-12);
  EXPECT_NEAR(x->time.tdisp[3], 0.0, 1e-12);
  ASSERT_EQ(x.block(kTable + "File(case-probe1.timeles)\nSignal(X11)\n", "TimeValues"), "");
  EXPECT_EQ(x->time.NCol, 18);
  EXPECT_EQ(tablecolumn(x, "run_-signal-X11.dat", 1), std::vector<double>(10, 17.0));
}

// Errors of the tables and of the statements: the File line and the message's text.
TEST(LsTimeBlock, ErrorsOfTablesAndStatements) {
  struct Case {
    std::string table, statements, error;
  };
  const std::string good = "Time U\n0 1\n1 2\n2 3\n";
  const Case cases[] = {
      {good, "Signal(U)", "Error (2): C14 U"},  // before any File
      {good, "PDF(U, 10)", "Error (2): C14 U"},
      {good, "File(nothere.dat)", "Error (2): C2 nothere.dat"},
      {"", "File(probe.dat)", "Error (2): C2 probe.dat"},
      {"\n0 1\n", "File(probe.dat)", "Error (2): C2 probe.dat"},  // no names
      {"Time U\n0 1\nzero 2\n", "File(probe.dat)", "Error (2): C2 probe.dat"},
      {"Time U V\n0 1 2\n1 2 3\n2 3 4\n3 4 5\n\n4 5\n5 6 7\n", "File(probe.dat)",
       "Error (2): C74 7"},
      {"Time U V\n0 1\n1 2 3\n2 3 4\n", "File(probe.dat, 1, 2)", ""},  // the short row unused
      {"Time U V\n0 1 2\n1 2 3 4\n", "File(probe.dat)\nSignal(W)", "Error (3): C14 W"},
      {good, "File(probe.dat)\nSignal(U*W)", "Error (3): C14 U*W"},
      {good, "File(probe.dat)\nPDF(U, 1)", "Error (3): C70 1"},
      {good, "File(probe.dat)\nPDF(U, -5)", "Error (3): C70 -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements + " on " + c.table);
    lsfield::Context x;
    x.here().write("probe.dat", c.table);
    EXPECT_EQ(x.block(c.statements + "\n", "TimeValues"), c.error);
  }
}

}  // namespace
