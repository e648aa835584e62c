// The listing of the rays of a flat grid in the debug log, and the two tables the refinement
// keeps while it reads the rays: the media of a cell and the objects noted at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "compile/cousRAY.h"
#include "compile/cousdata.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/uspatch.h"
#include "compile/tests/usrays.h"
#include "ftools/tests/kvtest.h"

namespace {

using co::CoPatchShape;
using co::CoPatchType;

// The debug log of the rays of a Flow box over [0.25, 0.75] on the plane axes of a grid of
// 4 base cells along every axis but the flat ones (one cell of length 1), MaxLevel 0.
std::vector<std::string> print2d(const char* flat, bool cut) {
  kvtest::TempDir dir;
  const auto axis = [flat](char a) {
    return std::string(flat).find(a) != std::string::npos
               ? std::vector<co::CoGridZone>{}
               : std::vector<co::CoGridZone>{cbtest::zone(1, 4, 1, 1)};
  };
  const co::CousBaseGrid g = cbtest::basegrid({axis('x'), axis('y'), axis('z')}, cbtest::levels(0));
  co::CousGridKeys keys;
  keys.IsCUTCELL = cut;
  keys.DbgScan2D = true;
  co::CoDiag d;
  co::coInitIO(d);
  cbtest::testdiag(d);
  EXPECT_TRUE(co::coOpenTextUnit(d, co::kSlotDebugLog, dir.root() + "case.log", true));
  const auto span = [flat](char a, float& x0, float& dx) {
    const bool f = std::string(flat).find(a) != std::string::npos;
    x0 = f ? 0 : 0.25f;
    dx = f ? 1 : 0.5f;
  };
  float x0, dx, y0, dy, z0, dz;
  span('x', x0, dx);
  span('y', y0, dy);
  span('z', z0, dz);
  cbtest::Cast c;
  c.p.table = {
      cbtest::uspatch("box", CoPatchType::Flow, CoPatchShape::Cube, x0, y0, z0, dx, dy, dz)};
  cbtest::cast(c, d, keys, g);
  co::coCloseUnit(d, co::kSlotDebugLog);
  std::ifstream in(dir.root() + "case.log");
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(CousPrintRays2D, OneBaseLayerInZ) {
  EXPECT_EQ(print2d("z", false), (std::vector<std::string>{
                                     "",
                                     " ========= 2DXY, Scan(1): X-direction ===========",
                                     "",
                                     " IFY   YP   CrossPoints ....",
                                     " ----------------------------",
                                     "    2   2.5000E-01   7.5000E-01",
                                     "    3   2.5000E-01   7.5000E-01",
                                     " IFY   YP   CrossObjID ....",
                                     " ----------------------------",
                                     "    2   3.7500E-01   1   1",
                                     "    3   6.2500E-01   1   1",
                                     " IFY   YP   PRPS_Before ....",
                                     " ----------------------------",
                                     "    2   3.7500E-01   0   1   0",
                                     "    3   6.2500E-01   0   1   0",
                                     " IFY   YP   ObjID_Before ....",
                                     " ----------------------------",
                                     "    2   3.7500E-01   0   1   0",
                                     "    3   6.2500E-01   0   1   0",
                                     " IFY   YP   TypeCross ....",
                                     " ----------------------------",
                                     "    2   3.7500E-01   1   1",
                                     "    3   6.2500E-01   1   1",
                                     "",
                                     " ========= 2DXY, Scan(2): Y-direction ===========",
                                     "",
                                     " IFX   XP   CrossPoints ....",
                                     " ----------------------------",
                                     "    2   2.5000E-01   7.5000E-01",
                                     "    3   2.5000E-01   7.5000E-01",
                                     " IFX   XP   CrossObjID ....",
                                     " ----------------------------",
                                     "    2   3.7500E-01     1     1",
                                     "    3   6.2500E-01     1     1",
                                     " IFX   XP   PRPS_Before ....",
                                     " ----------------------------",
                                     "    2   3.7500E-01     0     1     0",
                                     "    3   6.2500E-01     0     1     0",
                                     " IFX   XP   ObjID_Before ....",
                                     " ----------------------------",
                                     "    2   3.7500E-01     0     1     0",
                                     "    3   6.2500E-01     0     1     0",
                                     " IFX   XP   TypeCross ....",
                                     " ----------------------------",
                                     "    2   3.7500E-01     1     1",
                                     "    3   6.2500E-01     1     1",
                                 }));
}

// The lines of the log that begin with the text.
std::vector<std::string> starting(const std::vector<std::string>& log, const std::string& text) {
  std::vector<std::string> v;
  std::copy_if(log.begin(), log.end(), std::back_inserter(v),
               [&](const std::string& l) { return l.rfind(text, 0) == 0; });
  return v;
}

TEST(CousPrintRays2D, TheOtherPlanesTheCutGridAndNoPlane) {
  // one base cell in X: rays along Z by Y lines, then along Y by Z lines, no TypeCross
  const std::vector<std::string> yz = print2d("x", false);
  EXPECT_EQ(starting(yz, " ========="),
            (std::vector<std::string>{" ========= 2DYZ, Scan(1): Z-direction ===========",
                                      " ========= 2DYZ, Scan(2): Y-direction ==========="}));
  EXPECT_EQ(
      starting(yz, " IF"),
      (std::vector<std::string>{" IFY   YP   CrossPoints ....", " IFY   YP   CrossObjID ....",
                                " IFY   YP   PRPS_Before ....", " IFY   YP   ObjID_Before ....",
                                " IFZ   ZP   CrossPoints ....", " IFZ   ZP   CrossObjID ....",
                                " IFZ   ZP   PRPS_Before ....", " IFZ   ZP   ObjID_Before ...."}));
  EXPECT_EQ(yz.size(), 2 * (3 + 4 * 4));  // each section: title lines, 4 tables of 2 rows
  // one base cell in Y: rays along X by Z lines, then along Z by X lines
  const std::vector<std::string> xz = print2d("y", false);
  EXPECT_EQ(starting(xz, " ========="),
            (std::vector<std::string>{" ========= 2DXZ, Scan(1): X-direction ===========",
                                      " ========= 2DXZ, Scan(2): Z-direction ==========="}));
  EXPECT_EQ(starting(xz, " IFZ   ZP   CrossPoints").size(), 1u);
  EXPECT_TRUE(starting(xz, " IFX   XP   TypeCross").empty());
  // the cut grid of one layer in Z: each section for both node lines of the layer; the box
  // moved a little inside its faces, only node line 3 (0.5) crosses it; the fields in the
  // order of the cut grid
  const std::vector<std::string> cut = print2d("z", true);
  EXPECT_EQ(starting(cut, " ========="),
            (std::vector<std::string>{" ========= 2DXY, Scan(1*1): X-direction ===========",
                                      " ========= 2DXY, Scan(1*2): X-direction ===========",
                                      " ========= 2DXY, Scan(2*1): Y-direction ===========",
                                      " ========= 2DXY, Scan(2*2): Y-direction ==========="}));
  EXPECT_EQ(
      std::vector<std::string>(cut.begin() + 3, cut.begin() + 7),
      (std::vector<std::string>{" IFY   YF   CrossPoints ....", " ----------------------------",
                                "    3   2.5012E-01   7.4988E-01", " IFY   YF   CrossObjID ...."}));
  EXPECT_EQ(starting(cut, " IFY   YF   ")[2], " IFY   YF   ObjID_Before ....");
  // 4 tables of one row, 2 layers, 2 sections
  EXPECT_EQ(starting(cut, "    3   5.0000E-01").size(), 4u * 2 * 2);
  // a three-dimensional grid writes nothing
  EXPECT_TRUE(print2d("", false).empty());
}

TEST(CousTallyMedium, FiveCodesAtMost) {
  co::CousMediaTally t;
  for (std::int16_t code : {1, 32, 1, 64, 96, 128, 160, 32, 1})
    co::cousTallyMedium(code, static_cast<std::int16_t>(code + 1000), t);
  EXPECT_EQ(t.n, 5);
  EXPECT_EQ(t.code, (std::array<std::int32_t, 5>{1, 32, 64, 96, 128}));  // 160 ignored
  EXPECT_EQ(t.count, (std::array<std::int32_t, 5>{3, 2, 1, 1, 1}));
  EXPECT_EQ(t.object, (std::array<std::int32_t, 5>{1001, 1032, 1064, 1096, 1128}));
}

TEST(CousNoteObject, PlacesOfACell) {
  co::ARCell c;
  c.ObjSlot = {5, 7, 0};
  EXPECT_EQ(co::cousNoteObject(c, 7, 1), 2);  // already in the second place
  EXPECT_EQ(c.ObjSlot, (std::array<std::int16_t, 3>{5, 7, 0}));
  EXPECT_EQ(co::cousNoteObject(c, 9, 1), 3);  // the first empty place
  EXPECT_EQ(c.ObjSlot, (std::array<std::int16_t, 3>{5, 7, 9}));
  EXPECT_EQ(co::cousNoteObject(c, 4, 2), 4);  // three others noted
  EXPECT_EQ(c.ObjSlot, (std::array<std::int16_t, 3>{5, 7, 9}));
  EXPECT_EQ(co::cousNoteObject(c, 11, 0), 0);
  EXPECT_EQ(c.ObjCross, 11);
}

}  // namespace
