// Lookups in the case tables, the special-data set operations and the grid helpers of the
// lookup module (test catalogue: text N reads "C<N>").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acVariant.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

TEST(AcFindUserVar, SavedTwinAndBlankName) {
  HcContext c;
  hctest::setup(c);
  AcCase& s = c.cas;
  const ft::OsRule os = c.tools.os;
  s.UserInfo.e.resize(4);
  s.UserInfo(1).Name = "";
  s.UserInfo(2).Name = "Heat";
  s.UserInfo(2).Saved = false;
  s.UserInfo(3).Name = "HEAT";
  s.UserInfo(4).Name = "heat";
  EXPECT_EQ(acFindUserVar(s, os, "heat "), 2);
  EXPECT_EQ(acFindSavedUserVar(s, os, "heat"), 3);
  EXPECT_EQ(acFindUserVar(s, os, ""), 0);
  EXPECT_EQ(acFindSavedUserVar(s, os, "  "), 0);
  EXPECT_EQ(acFindUserVar(s, os, "Cold"), 0);

  s.UserScalar.e.resize(2);
  s.UserScalar(2).Name = "Qsum";
  EXPECT_EQ(acFindUserScalar(s, os, "QSUM"), 2);
  EXPECT_EQ(acFindCalcUserScalar(s, os, "qsum"), 2);
  EXPECT_EQ(acFindCalcUserScalar(s, os, ""), 0);
}

// Two explicit rows (patch 1 KTUR, patch 2 TG); patch 1 is a wall, patch 2 is not.
struct BoundCase {
  AcCase s;
  BoundCase(std::int32_t NoBound = 2) {
    s.PhiIdx.IKTUR = 3;
    s.PhiIdx.IEPSTUR = 4;
    s.PhiIdx.IOMTUR = 5;
    s.PhiIdx.IKSGS = 6;
    s.PhiIdx.ITG = 7;
    s.Main.NoBound = NoBound;
    s.VBound.e.resize(static_cast<std::size_t>(NoBound) + 2);
    if (NoBound >= 2) {
      s.VBound(1).IPATCH = 1;
      s.VBound(1).IPHI = 3;
      s.VBound(2).IPATCH = 2;
      s.VBound(2).IPHI = 7;
    }
    s.Patches.e.resize(3);
    s.Patches(1).IsWall = true;
    s.Patches(3).IsWall = true;
  }
};

TEST(AcFindBound, ExplicitAndImplicitRows) {
  const BoundCase b;
  struct Case {
    std::int32_t patch, phi, row;
  };
  for (const Case& k : {
           Case{1, 3, 1},  // explicit KTUR on the wall
           Case{2, 7, 2},  // explicit TG
           Case{3, 3, 3},  // KTUR on a wall: NoBound + 1
           Case{3, 6, 3},  // KSGS: NoBound + 1
           Case{3, 4, 4},  // EPSTUR: NoBound + 2
           Case{3, 5, 4},  // OMTUR: NoBound + 2
           Case{3, 7, 0},  // TG has no implicit wall row
           Case{3, 0, 0},  // no variable
           Case{2, 3, 0},  // not a wall
           Case{0, 3, 0},  // whole domain: no patch flag
           Case{9, 3, 0},  // no such patch
       })
    EXPECT_EQ(acFindBound(b.s, k.patch, k.phi), k.row) << k.patch << " " << k.phi;
  const BoundCase none(0);
  EXPECT_EQ(acFindBound(none.s, 3, 3), 0);
}

TEST(AcFindSource, PatchAndVariable) {
  AcCase s;
  EXPECT_EQ(acFindSource(s, 1, 1), 0);  // no table at all
  s.Main.NoSource = 2;
  s.VSource.e.resize(2);
  s.VSource(1).IPATCH = 2;
  s.VSource(1).IPHI = 5;
  s.VSource(2).IPATCH = 2;
  s.VSource(2).IPHI = 6;
  EXPECT_EQ(acFindSource(s, 2, 6), 2);
  EXPECT_EQ(acFindSource(s, 2, 5), 1);
  EXPECT_EQ(acFindSource(s, 1, 5), 0);
  s.VSource(1).IPHI = 0;
  EXPECT_EQ(acFindSource(s, 2, 0), 0);
}

TEST(AcGetConstMatPropValue, ConstantOrZero) {
  HcContext c;
  hctest::setup(c);
  AcCase& s = c.cas;
  s.FlowMat.e = {"Water"};
  s.StructMat.e = {"Steel"};
  s.MatPropName.e = {"CP", "Cond"};
  s.MatPropValue.e.resize(3);
  acInitVariant(s.MatPropValue(1), 4180.0f);
  acInitVariant(s.MatPropValue(2), 45.0f);
  s.MatPropValue(3).kind = cf::VariantKind::MyForm;
  s.MatIndex.e = {1, -1, 1};
  s.PropIndex.e = {1, 2, 2};
  const ft::OsRule os = c.tools.os;
  EXPECT_EQ(acGetConstMatPropValue(s, os, true, "cp"), 4180.0f);
  EXPECT_EQ(acGetConstMatPropValue(s, os, false, "Cond"), 45.0f);
  EXPECT_EQ(acGetConstMatPropValue(s, os, true, "Cond"), 0.0f);  // a formula
  EXPECT_EQ(acGetConstMatPropValue(s, os, false, "CP"), 0.0f);   // no row
  EXPECT_EQ(acGetConstMatPropValue(s, os, true, "Dens"), 0.0f);  // no such property
}

// A kind with `count` case items followed by the 64 spare rows, as the case reader leaves it.
template <class T>
void spareRows(cf::SpeItems<T>& items, const std::vector<std::string>& names, const T& value) {
  items.names = names;
  items.names.resize(names.size() + 64);
  items.values.assign(names.size() + 64, value);
}

TEST(AcSetSpeDat, OneRowPerNameAndTheRealWidened) {
  HcContext c;
  hctest::setup(c);
  cf::SpeDatTables& t = c.cas.SpeDat;
  const ft::OsRule os = c.tools.os;
  spareRows(t.r, {"CriCourant"}, 0.5f);
  acSetRSpeDat(c, "Relax.New", 0.25f);
  acSetRSpeDat8(c, "relax.new", 0.1);
  acSetRSpeDat(c, "CRICOURANT", 0.7f);
  EXPECT_EQ(t.r.names[1], "Relax.New");
  EXPECT_EQ(t.r.names[2], "");
  EXPECT_EQ(t.r.values[0], 0.7f);
  double d = 0;
  EXPECT_TRUE(acGetRSpeDat8(t, os, "Relax.New", d));
  EXPECT_EQ(d, static_cast<double>(0.1f));  // stored as real(4), read back widened
  EXPECT_NE(d, 0.1);

  spareRows(t.i, {}, std::int32_t{0});
  spareRows(t.l, {}, false);
  spareRows(t.c, {}, std::string());
  spareRows(t.v, {}, cf::SpeVec{});
  acSetISpeDat(c, "NoIter", 7);
  acSetLSpeDat(c, "IsOn", true);
  const std::string name70(70, 'N');
  acSetCSpeDat(c, name70, std::string(130, 'x'));
  acSetRVSpeDat(c, "Gravity", {0, -9.81f, 0});
  std::int32_t i = 0;
  bool l = false;
  std::string text;
  cf::SpeVec v;
  EXPECT_TRUE(acGetISpeDat(t, os, "noiter", i));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(acGetLSpeDat(t, os, "ISON", l));
  EXPECT_TRUE(l);
  EXPECT_EQ(t.c.names[0], std::string(64, 'N'));
  EXPECT_TRUE(acGetCSpeDat(t, os, std::string(64, 'N'), text));
  EXPECT_EQ(text, std::string(128, 'x'));
  EXPECT_TRUE(acGetRVSpeDat(t, os, "Gravity", v));
  EXPECT_EQ(v.y, -9.81f);

  // A blank name takes no row.
  acSetISpeDat(c, " ", 3);
  EXPECT_EQ(t.i.names[1], "");
}

// The 64 spare rows take 64 new names; the 65th stops the run with 440 and the name, and the
// rows stay as they were.
TEST(AcSetSpeDat, FullTableStops) {
  HcContext c;
  hctest::setup(c);
  cf::SpeDatTables& t = c.cas.SpeDat;
  spareRows(t.i, {"Case1", "Case2"}, std::int32_t{1});
  for (int k = 1; k <= 64; ++k) acSetISpeDat(c, "New" + std::to_string(k), k);
  EXPECT_EQ(t.i.names[65], "New64");
  acSetISpeDat(c, "case2", 5);  // an existing name still takes its value
  EXPECT_EQ(t.i.values[1], 5);
  const hctest::Ended e = hctest::run([&] { acSetISpeDat(c, "New65", 65); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C440", "New65"}));
  std::int32_t v = 0;
  EXPECT_FALSE(acGetISpeDat(t, c.tools.os, "New65", v));
}

TEST(AcCountPatchCells, SideBitsAndStoredCounts) {
  HcContext c;
  hctest::setup(c);
  AcCase& s = c.cas;
  const ft::OsRule os = c.tools.os;
  s.Patches.e.resize(3);
  TPatch& uniform = s.Patches(1);
  uniform.Name = "Inlet";
  uniform.active = 1;
  uniform.ixF = 2, uniform.ixL = 3, uniform.iyF = 1, uniform.iyL = 2, uniform.izF = 4,
  uniform.izL = 4;
  uniform.SideFlags = 1 | 8;  // W and N on each of the 4 CVs
  TPatch& mapped = s.Patches(2);
  mapped.Name = "Wall";
  mapped.active = 1;
  mapped.ixF = 1, mapped.ixL = 3, mapped.iyF = 1, mapped.iyL = 1, mapped.izF = 1, mapped.izL = 1;
  mapped.IsMapCV = true;
  mapped.PatchMapCV = {0, 63, 16};  // six sides, none, H only
  s.Patches(3).Name = "Idle";
  std::int32_t faces = -1, cells = -1;
  acCountPatchCells(s, os, "inlet", faces, cells);
  EXPECT_EQ(cells, 4);
  EXPECT_EQ(faces, 8);
  acCountPatchCells(s, os, "WALL", faces, cells);
  EXPECT_EQ(cells, 2);
  EXPECT_EQ(faces, 7);
  acCountPatchCells(s, os, "Idle", faces, cells);
  EXPECT_EQ(cells, 0);
  EXPECT_EQ(faces, 0);
  acCountPatchCells(s, os, "Outlet", faces, cells);
  EXPECT_EQ(cells, 0);

  s.IsUnstructured = true;
  mapped.NoCells = 11;
  mapped.NoFaces = 13;
  acCountPatchCells(s, os, "Wall", faces, cells);
  EXPECT_EQ(cells, 11);
  EXPECT_EQ(faces, 13);
}

// Two inner faces with normal +x at x = 1, the second marked swapped; boundary face 1 of cell 9.
TEST(AcFaceCellToward, SideOfThePoint) {
  const std::vector<std::int32_t> bs{9};
  const std::vector<std::array<std::int32_t, 2>> cells{{1, 2}, {3, 4}};
  const std::vector<std::array<double, 3>> centre{{1, 0, 0}, {1, 0, 0}};
  const std::vector<std::array<double, 3>> normal{{1, 0, 0}, {1, 0, 0}};
  std::vector<std::array<std::uint8_t, 2>> flags{{8, 1}, {8 | 2, 0}};
  UskCellSearch q;
  q.bsCell = bs;
  q.fcCells = cells;
  q.fcCentre = centre;
  q.fcNormal = normal;
  q.fcFlags = flags;
  q.point = {2, 5, 5};
  EXPECT_EQ(acFaceCellToward(q, 1), 1);
  EXPECT_EQ(acFaceCellToward(q, 2), 4);
  EXPECT_EQ(q.workCentre[0], 1.0);
  EXPECT_EQ(q.workNormal[0], 1.0);
  q.point = {1, 3, 3};  // on the face: d = 0 is the second side
  EXPECT_EQ(acFaceCellToward(q, 1), 2);
  EXPECT_EQ(acFaceCellToward(q, 2), 3);
  EXPECT_EQ(acFaceCellToward(q, -1), 9);
}

}  // namespace
