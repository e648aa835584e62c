// dumpdiff on the dump of a real run of a small lid-driven cavity (hydrocore -rep:compare) and
// on hand-made dumps written through casefile: the report against hand-checked lines, the
// cells left out, the first largest difference, the stops, and the exact count of the cells.
#include "utility/dumpdiff/dumpdiff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "casefile/validdump.h"
#include "ftools/fformat.h"
#include "ftools/tests/kvtest.h"
#include "utility/tests/casetest.h"
#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

std::string readfile(const fs::path& p) {
  return kvtest::bytesOf(p.string());
}

// A dump of the head, the flags and the values (variable after variable).
void writeDump(const fs::path& name, const cf::ValidDump& d) {
  // A failed ASSERT returns from this helper only, not from the test that called it; the test is
  // marked failed but goes on. Head, flags and values must be written in this order, since the
  // file is one sequential stream.
  os::Unit u;
  ASSERT_TRUE(u.open_binary(name.string(), os::OpenStatus::Replace));
  ASSERT_TRUE(cf::writeValidDumpHead(u, d.head));
  ASSERT_TRUE(cf::writeValidDumpFlags(u, d.flags));
  ASSERT_TRUE(cf::writeValidDumpValues(u, d.values));
}

cf::ValidDump readDump(const fs::path& name) {
  os::Unit u;
  cf::ValidDump d;
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void; after a failure the
  // dump is returned as far as it was filled.
  EXPECT_TRUE(u.open_binary(name.string(), os::OpenStatus::Old));
  EXPECT_TRUE(cf::readValidDump(u, d));
  return d;
}

const std::string kHead =
    ">Общие параметры ................... KvorZX ........... Kvor7QT ........\n";
const std::string kPhiTail = "............... KvorZX ........... Kvor7QT ........\n";

// Runs the solver once for the suite and keeps its dump in a shared temporary folder. Each test
// works in a subfolder of its own through folder() or by hand. The names must differ: the tool
// appends to compare.txt, so a reused folder would bring an older report into the comparison.
class Dumpdiff : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Comes first, since dir() dereferences this pointer.
    dir_ = new kvtest::TempDir;
    const fs::path run = dir() / "run";
    fs::create_directories(run / "exezz");
    std::ofstream(run / "cav.k", std::ios::binary) << casetest::smallcavity();
    const tooltest::Run c = tooltest::run("casebuild", run, {"cav.k", "-nologo", "-nogenf90"});
    // ASSERT here, because hydrocore reads the cav.kid that casebuild has to leave in this new
    // folder; status 2 is the one this case is expected to give.
    ASSERT_EQ(c.status, 2) << c.out;
    const tooltest::Run h = tooltest::run("hydrocore", run, {"cav.kid", "-rep:compare"});
    ASSERT_EQ(h.status, 0) << h.out;
    ASSERT_TRUE(fs::exists(run / "kvor_7qt.result")) << h.out;
  }
  static void TearDownTestSuite() { delete dir_; }
  static fs::path dir() { return dir_->path(); }
  // A fresh folder of the test with the two dumps.
  static fs::path folder(const std::string& name, const cf::ValidDump& zx,
                         const cf::ValidDump& q7) {
    const fs::path f = dir() / name;
    fs::create_directories(f);
    writeDump(f / "kvor_zx.result", zx);
    writeDump(f / "kvor_7qt.result", q7);
    return f;
  }
  static cf::ValidDump real() { return readDump(dir() / "run" / "kvor_7qt.result"); }
  static inline kvtest::TempDir* dir_ = nullptr;
};

// A dump compared with a byte copy of itself must give zero differences everywhere; a second run
// must append; then one changed cell must be found at its place.
TEST_F(Dumpdiff, TheRealDumpAgainstItsCopy) {
  const fs::path f = dir() / "copy";
  fs::create_directories(f);
  fs::copy_file(dir() / "run" / "kvor_7qt.result", f / "kvor_7qt.result");
  fs::copy_file(dir() / "run" / "kvor_7qt.result", f / "kvor_zx.result");
  const tooltest::Run r = tooltest::run("dumpdiff", f, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "") << "nothing on the console";
  const cf::ValidDump d = real();
  ASSERT_EQ(d.head.NX, 8);
  ASSERT_EQ(d.head.NoIter, 30);
  const std::string& t = d.head.RunTime;
  std::string want = kHead + "Число итераций..........=   30       30\n" +
                     "Время решения...........=" + t + "    " + t + "\n" +
                     "NX......................=    8\nNY......................=    8\n" +
                     "NZ......................=    1\n";
  const std::vector<float>& v = d.values;
  // 8 x 8 x 1 cells, the distance between two variables in the value array.
  const std::size_t N = 64;
  for (std::size_t k = 0; k < 3; ++k) {
    // The same starting extremes as in DdAccum.
    float mx = -1e20f, mn = 1e20f;
    double sum = 0;
    // Takes in all 64 cells, so the expected text relies on the solver's dump leaving none of them
    // out.
    for (std::size_t c = 0; c < N; ++c) {
      mx = std::max(mx, v[k * N + c]);
      mn = std::min(mn, v[k * N + c]);
      sum += std::fabs(v[k * N + c]);
    }
    // Summed in double, while the tool sums in 4-byte reals; the report shows five significant
    // digits, so a difference in the last bits does not normally reach the text.
    const float mean = static_cast<float>(sum / 64);
    const char* name[] = {"pf", "ugx", "ugy"};
    // Equal values never pass the strict test for a larger difference, hence the zeros for the
    // cell and for its two values.
    want +=
        "\n>PHI =\"" + std::string(name[k]) + "\"" + kPhiTail +
        ft::fwrite("(a,2(g12.5,4X),f10.5,a)", {"PHI max..........=", mx, mx, 0.0, " %"}) + "\n" +
        ft::fwrite("(a,2(g12.5,4X),f10.5,a)", {"PHI min..........=", mn, mn, 0.0, " %"}) + "\n" +
        ft::fwrite("(a,2(g12.5,4X),f10.5,a)", {"PHI sum..........=", mean, mean, 0.0, " %"}) +
        "\nСредняя разница..=   0.00000 %\nМакс. разница....=   0.00000 %\n"
        "Макс. ZX/7QT....=  0.0000          0.0000    \n"
        "Макс.(ix,iy,iz)..=    0        0        0\n";
  }
  EXPECT_EQ(readfile(f / "compare.txt"), want);
  // a second run appends its report
  ASSERT_EQ(tooltest::run("dumpdiff", f, {}).status, 0);
  EXPECT_EQ(readfile(f / "compare.txt"), want + want);

  // one changed cell of ugx in the first: the largest difference there
  cf::ValidDump zx = real();
  // Cell index from 0 with ix fastest: 4 * 8 + 2 = 34. Adding N moves it into the second variable,
  // ugx, at index 98.
  const std::size_t cell = (5 - 1) * 8 + (3 - 1);  // (3, 5, 1)
  zx.values[N + cell] += 0.01f;
  // real() reads the file anew, so the second dump does not carry the change made to zx.
  const fs::path g = folder("changed", zx, real());
  ASSERT_EQ(tooltest::run("dumpdiff", g, {}).status, 0);
  const std::string report = readfile(g / "compare.txt");
  const std::size_t ugx = report.find(">PHI =\"ugx\"");
  ASSERT_NE(ugx, std::string::npos);
  // The search starts at the ugx heading so that a line of the pf section cannot satisfy it. The
  // expected values are taken from the stored floats, not from the 0.01 added, which is subject to
  // rounding.
  EXPECT_NE(report.find(ft::fwrite("(a,2(g12.5,4X))", {"Макс. ZX/7QT....=", zx.values[N + cell],
                                                       real().values[N + cell]}) +
                            "\nМакс.(ix,iy,iz)..=    3        5        1\n",
                        ugx),
            std::string::npos)
      << report;
}

// Two dumps of 2 x 2 x 1 cells: the first leaves out cell 2; tg (TG in the first) differs by 1
// at cells 1 and 4, ugx is not in the first, pf is 0 in the first and 1 in the second.
cf::ValidDump handZX() {
  cf::ValidDump d;
  d.head = {2, 2, 1, 12, "00:00:01", {"PF", "TG"}};
  d.flags = {0, 1, 0, 0};
  // PF comes first, then TG. The 100 in cell 2 would become the maximum of TG if the flag were
  // ignored.
  d.values = {0, 0, 0, 0, 1, 100, 3, -2};
  return d;
}
cf::ValidDump hand7QT() {
  cf::ValidDump d;
  // The names differ from the first dump in order and in letter case, so the match has to go by
  // folded name and not by position.
  d.head = {2, 2, 1, 345, "00:00:02", {"tg", "UGX", "pf"}};
  // No cell is flagged here; cell 2 is still left out, as the first dump's flags alone decide.
  d.flags = {0, 0, 0, 0};
  d.values = {2, 5, 3, -1, 7, 7, 7, 7, 1, 1, 1, 1};
  return d;
}

// For tg the cells 1, 3 and 4 count: |a| is 1 + 3 + 2 and |b| is 2 + 3 + 1, both with mean 2; the
// differences 1, 0, 1 have mean 0.66667, which is 33.33333 % of 2, and the largest, 1, is 50 %.
// For pf the first mean is 0, so the last two percentages overflow their field and print as
// asterisks. The blanks ending the time line belong to the time text, since a 4X at the end of a
// record writes nothing.
const std::string kHandReport = kHead +
                                "Число итераций..........=   12      345\n"
                                "Время решения...........=00:00:01         00:00:02     \n"
                                "NX......................=    2\nNY......................=    2\n"
                                "NZ......................=    1\n"
                                "\n>PHI =\"tg\"" +
                                kPhiTail +
                                "PHI max..........=  3.0000          3.0000           0.00000 %\n"
                                "PHI min..........= -2.0000         -1.0000          66.66667 %\n"
                                "PHI sum..........=  2.0000          2.0000           0.00000 %\n"
                                "Средняя разница..=  33.33333 %\n"
                                "Макс. разница....=  50.00000 %\n"
                                "Макс. ZX/7QT....=  1.0000          2.0000    \n"
                                "Макс.(ix,iy,iz)..=    1        1        1\n"
                                "\n>PHI =\"ugx\"" +
                                kPhiTail +
                                "* Указанная PHI отсутствует в KvorZX результатах!!!\n"
                                "\n>PHI =\"pf\"" +
                                kPhiTail +
                                "PHI max..........=  0.0000          1.0000         200.00000 %\n"
                                "PHI min..........=  0.0000          1.0000         200.00000 %\n"
                                "PHI sum..........=  0.0000          1.0000         200.00000 %\n"
                                "Средняя разница..=********** %\n"
                                "Макс. разница....=********** %\n"
                                "Макс. ZX/7QT....=  0.0000          1.0000    \n"
                                "Макс.(ix,iy,iz)..=    1        1        1\n";

TEST_F(Dumpdiff, HandMadeDumpsGiveTheHandCheckedReport) {
  const fs::path f = folder("hand", handZX(), hand7QT());
  const tooltest::Run r = tooltest::run("dumpdiff", f, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readfile(f / "compare.txt"), kHandReport);
}

// With no cell to add, the accumulator prints its starting values: extremes of -1e20 and 1e20, and
// zeros for the rest.
TEST_F(Dumpdiff, EveryCellLeftOut) {
  cf::ValidDump zx = handZX();
  // 1, 3 and 5 all have bit 0 set; the other bits must not matter.
  zx.flags = {1, 3, 5, 1};
  const fs::path f = folder("none", zx, hand7QT());
  ASSERT_EQ(tooltest::run("dumpdiff", f, {}).status, 0);
  // The report is searched for the two variables present in both dumps; ugx has no counterpart and
  // prints only its notice.
  const std::string report = readfile(f / "compare.txt");
  const std::string none =
      "PHI max..........=-0.10000E+21    -0.10000E+21       0.00000 %\n"
      "PHI min..........= 0.10000E+21     0.10000E+21       0.00000 %\n"
      "PHI sum..........=  0.0000          0.0000           0.00000 %\n"
      "Средняя разница..=   0.00000 %\n"
      "Макс. разница....=   0.00000 %\n"
      "Макс. ZX/7QT....=  0.0000          0.0000    \n"
      "Макс.(ix,iy,iz)..=    0        0        0\n";
  EXPECT_NE(report.find(">PHI =\"tg\"" + kPhiTail + none), std::string::npos) << report;
  EXPECT_NE(report.find(">PHI =\"pf\"" + kPhiTail + none), std::string::npos) << report;
}

TEST_F(Dumpdiff, DumpsOfAnotherSizeAreReportedNotCompared) {
  cf::ValidDump q7 = hand7QT();
  // 2 x 1 x 2 has the same four cells as 2 x 2 x 1, so the tool must compare the dimensions one by
  // one; a check of the cell count would let these dumps through.
  q7.head.NY = 1;
  q7.head.NZ = 2;
  const fs::path f = folder("sizes", handZX(), q7);
  ASSERT_EQ(tooltest::run("dumpdiff", f, {}).status, 0);
  EXPECT_EQ(readfile(f / "compare.txt"),
            kHead +
                "Число итераций..........=   12      345\n"
                "Время решения...........=00:00:01         00:00:02     \n"
                "ОШИБКА..................= НЕ СОВПАДАЮТ NX,NY,NZ\n"
                "ZX(nx,ny,nz)............=    2        2        1\n"
                "7qt(nx,ny,nz)..........=    2        1        2\n");
}

// Each case breaks one input, then checks status 1, the single console line and an unchanged
// compare.txt.
TEST_F(Dumpdiff, StopsLeaveTheReportUntouched) {
  const std::string earlier = "an earlier report\n";
  const struct {
    const char* why;
    bool zx, q7;
    // Empty keeps the file as written; otherwise it must hold 8 characters, the number of leading
    // bytes it replaces.
    std::string signature;  // of the first dump
    std::string line;
  } cases[] = {
      {"no second dump", true, false, "",
       " *Error dumpdiff: Open file error \"kvor_7qt.result\" !\n"},
      {"no first dump", false, true, "",
       " *Error dumpdiff: Open file error \"kvor_zx.result\" !\n"},
      {"another signature", true, true, "KV7QTRE0",
       " *Error dumpdiff: Illegal file structure \"kvor_zx.result\" !\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Both dumps are written and the unwanted one is then removed, so the cases differ only in
    // what they break. The case's text is part of the folder name and keeps the folders apart.
    const fs::path f = folder(std::string("stop") + c.why, handZX(), hand7QT());
    if (!c.zx) fs::remove(f / "kvor_zx.result");
    if (!c.q7) fs::remove(f / "kvor_7qt.result");
    if (!c.signature.empty()) {
      std::string b = readfile(f / "kvor_zx.result");
      // Equal length keeps the rest of the file at its offsets, so only the signature can cause
      // the stop.
      b.replace(0, 8, c.signature);
      std::ofstream(f / "kvor_zx.result", std::ios::binary) << b;
    }
    // Written before the run: a report opened too early would show up as added text here.
    std::ofstream(f / "compare.txt", std::ios::binary) << earlier;
    const tooltest::Run r = tooltest::run("dumpdiff", f, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.line);
    EXPECT_EQ(readfile(f / "compare.txt"), earlier);
  }
}

TEST(DumpdiffAccum, TheCountStaysExactPastTwoToThe24) {
  dumpdiff::DdAccum s;
  // One below 2^24, the point from which a 4-byte real can no longer count in ones. Three calls
  // must reach 2^24 + 2; a float counter would stick at 2^24.
  s.count = (1 << 24) - 1;
  s.sumA = s.sumB = static_cast<float>(1 << 24);
  for (int k = 0; k < 3; ++k) s.add(1.0f, 1.0f, 1, 1, 1);
  EXPECT_EQ(s.count, (1 << 24) + 2);
  // the sums stay 4-byte reals: 2^24 + 1 rounds back to 2^24
  EXPECT_EQ(s.sumA, 16777216.0f);
  // 2^24 + 2 is even and therefore exact as a float, so the expected quotient uses the same
  // divisor as mean().
  EXPECT_EQ(s.mean(33554432.0f), 33554432.0f / 16777218.0f);
}

}  // namespace
