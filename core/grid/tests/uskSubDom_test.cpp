// The ranges of the unstructured grid in a serial run and from a sub-domain record, and the
// neighbour tables of the parallel read.
#include "core/grid/uskSubDom.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/base/acContext.h"
#include "core/testing/hctest.h"
#include "ftools/atStop.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

// IsCVF, IsCVL, IhCVF, IhCVL, IpCVF, IpCVL, IFXYZ_L, IFXYZ_P, first halo face, IFBS_L, NoSubNB
// and the two cell offsets.
std::array<i32, 13> ranges(const UskGrid& g) {
  return {g.IsCVF,   g.IsCVL,   g.IhCVF,  g.IhCVL,   g.IpCVF,          g.IpCVL,        g.IFXYZ_L,
          g.IFXYZ_P, g.IFXYZ_H, g.IFBS_L, g.NoSubNB, g.ExchCellOffset, g.CSRCellOffset};
}

TEST(UskSetSerialRanges, TheWholeGridOfMain) {
  hctest::TablesCase t(
      "[MAIN]\nTYPEMESH,0,3\nNOCELLS,0,50\nNOFACEXYZ,0,80\nNOFACEBS,0,40\nNONODES,0,70\n"
      "NFX,0,4\nNFY,0,5\nNFZ,0,2\nMAXLEVEL,0,1\n");
  HcContext& c = t.c;
  uskSetSerialRanges(c);
  const UskGrid& g = c.ugrid.grid;
  EXPECT_EQ(ranges(g), (std::array<i32, 13>{1, 50, 0, 0, 1, 50, 80, 80, 0, 40, 0, 0, 0}));
  EXPECT_EQ(g.NoCellHALO + g.NoFaceHALO, 0);
  EXPECT_EQ(g.NFY, 5);
  EXPECT_EQ(g.NoNodes, 70);
  EXPECT_FALSE(g.usIsVOF);
  const UskRanges& r = c.uskr;
  const std::array<i32, 5> got{r.IpCVF, r.IpCVL, r.IFXYZ_P, r.IFBS_L, r.NoCells};
  EXPECT_EQ(got, (std::array<i32, 5>{1, 50, 80, 40, 50}));
  EXPECT_EQ(r.NoNodes, 70);
  EXPECT_TRUE(r.IsGlobalHolder);
}

TEST(UskSetSubDomRanges, TheRecordOfTheProcess) {
  UskGrid g;
  uskSetSubDomRanges(g, UskSubDomInfo{21, 30, 50, 33, 12, 9, 7, 3});
  EXPECT_EQ(ranges(g), (std::array<i32, 13>{30, 50, 51, 59, 30, 59, 33, 40, 34, 12, 3, 29, 29}));
  EXPECT_EQ(g.NoCellHALO, 9);
  EXPECT_EQ(g.NoFaceHALO, 7);
  const UskRanges r = uskRangesOf(g, false);
  const std::array<i32, 4> got{r.IpCVF, r.IpCVL, r.IFXYZ_P, r.IFBS_L};
  EXPECT_EQ(got, (std::array<i32, 4>{30, 59, 40, 12}));
  EXPECT_FALSE(r.IsGlobalHolder);
}

TEST(UskAddNeighbour, NeighboursInTheOrderOfTheirFirstFace) {
  UskGridService s;
  ASSERT_TRUE(uskAllocSubDomInfo(s, 4));
  UskGrid& g = s.grid;
  EXPECT_EQ(g.usidsubnb(1), -1);
  i32 count = 0;
  std::vector<i32> got;
  for (i32 p : {2, 2, 0, 2, 3, 0}) got.push_back(uskAddNeighbour(g, p, count));
  EXPECT_EQ(got, (std::vector<i32>{1, 1, 2, 1, 3, 2}));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<i32>({g.usidsubnb(1), g.usidsubnb(2), g.usidsubnb(3)}),
            (std::vector<i32>{2, 0, 3}));
  EXPECT_EQ(std::vector<i32>({g.usnumsubnb(1), g.usnumsubnb(2), g.usnumsubnb(3)}),
            (std::vector<i32>{3, 2, 1}));
  // The tables hold as many neighbours as there are processes.
  uskAddNeighbour(g, 1, count);
  EXPECT_THROW(uskAddNeighbour(g, 5, count), ft::StopError);
}

}  // namespace
