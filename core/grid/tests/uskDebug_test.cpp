// The dumps of cell and face arrays in the debug file: tables on a refined grid, pictures of the
// plane on an unrefined grid flat in Z (faces at the box of their POS cell, one picture per
// in-plane axis, "  ***" where the axis has no face), nothing with the debug file closed.
#include "core/grid/uskDebug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

struct Dump {
  HcContext c;
  kvtest::TempDir dir;
  explicit Dump(const MgUnstructSpec& sp) {
    hctest::setup(c);
    mgUnstructBox(c, sp);
    acOpenUnitChecked(c, kLuDebug, dir.root() + "case.deb");
  }
  Lines debug() {
    acCloseAllUnits(c.units);
    return hctest::readlines(dir.root() + "case.deb");
  }
  std::vector<double> cells(double base) const {
    std::vector<double> v;
    for (std::int32_t k = c.ugrid.grid.IpCVF; k <= c.ugrid.grid.IpCVL; ++k) v.push_back(base + k);
    return v;
  }
};

MgUnstructSpec sheet() {
  MgUnstructSpec sp;
  sp.coarse = {3, 2, 1};
  sp.extent = {3, 2, 1};
  sp.refine = false;
  return sp;
}

// The refined box: the header and one row per local cell, real(8) and real(4) in their widths.
TEST(UskPrintCellValues, TablesOnARefinedGrid) {
  Dump d(MgUnstructSpec{});
  const std::vector<double> v8 = d.cells(0.5);
  const std::vector<float> v4(v8.begin(), v8.end());
  uskPrintCellValues8(d.c, "Phi ", v8);
  uskPrintCellValues(d.c, "Q", v4);
  const Lines deb = d.debug();
  const std::size_t n = v8.size();
  ASSERT_EQ(deb.size(), 2 * (n + 3));
  EXPECT_EQ(deb[1], " *********** CELLS VALUE =\"Phi\" *************************");
  EXPECT_EQ(deb[2], "  iCELL   ix    iy     iz      Value");
  const UskCell& k = d.c.ugrid.grid.cells(1);
  EXPECT_EQ(deb[3], ft::fwrite("(1x,I6,3(1x,i3),1x,1Pg12.5)",
                               {std::int64_t{1}, std::int64_t{k.ix}, std::int64_t{k.iy},
                                std::int64_t{k.iz}, 1.5f}));
  EXPECT_EQ(deb[3].substr(0, 7), "      1");
  EXPECT_EQ(deb[n + 4], " *********** CELLS VALUE =\"Q\" *************************");
  EXPECT_EQ(deb[n + 6].substr(0, 10), "         1");
}

// The flat sheet of 3 x 2 cells (cell k holding k, face f 10·POS + f): the cell picture, then
// the X faces (none at column 1, whose cells are no face's POS) and the Y faces (none in row 1).
TEST(UskPrintFaceValues, PicturesOfAFlatSheet) {
  Dump d(sheet());
  uskPrintCellValues8(d.c, "T", d.cells(0.0));
  const UskGrid& g = d.c.ugrid.grid;
  std::vector<double> f;
  for (std::int32_t k = 1; k <= g.IFXYZ_P; ++k) f.push_back(10.0 * g.posCell(k) + k);
  uskPrintFaceValues(d.c, "F", f);
  const Lines deb = d.debug();
  const std::string rule = " ----|------------------------------------";
  const std::string columns = " Y/X=|      1           2           3     ";
  const Lines want = {"",
                      " *********** CELLS VALUE =\"T\" *************************",
                      "",
                      "Section IZ=  1 : T :  1",
                      rule,
                      columns,
                      rule,
                      "   1 |  1.000       2.000       3.000     ",
                      "   2 |  4.000       5.000       6.000     ",
                      rule,
                      "",
                      " *********** FACES VALUE =\"F\" *************************",
                      "",
                      "Section IZ=  1 : DIR_X :  1",
                      rule,
                      columns,
                      rule,
                      "   1 |  ***         21.00       33.00     ",
                      "   2 |  ***         56.00       67.00     ",
                      rule,
                      "",
                      "Section IZ=  1 : DIR_Y :  1",
                      rule,
                      columns,
                      rule,
                      "   1 |  ***         ***         ***       ",
                      "   2 |  42.00       54.00       65.00     ",
                      rule};
  EXPECT_EQ(deb, want);
  // The debug file closed: nothing.
  uskPrintFaceValues(d.c, "F", f);
  EXPECT_EQ(d.debug(), deb);
}

}  // namespace
