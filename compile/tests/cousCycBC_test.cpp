// The inclined cyclic pair in-process: the geometry of the checks, the four corner patches,
// and the joining of the corner faces on a store made by hand (the acceptance of a pair by
// its rows, areas and normals; the corners recounted or deleted; the objects of the joined
// faces; the findings of a corner missing or miscounted).
#include "compile/cousCycBC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/uslogged.h"

namespace {

using Lines = std::vector<std::string>;

TEST(CousInclinedCyclicParams, GeometryOfTwoToOne) {
  cbtest::Logged l;
  co::CousGridKeys keys;
  keys.MaxLevel = 0;
  co::CousBaseGrid b;
  b.NFZ = 2;
  co::CoDomainBox dom{0, 2, 0, 1, 0, 0.1f};
  co::CousInclined in;
  co::cousInclinedCyclicParams(l.d, keys, b, false, dom, in);
  EXPECT_NEAR(180 * in.Alfa / 3.1416f, 14.99997, 1e-5);
  EXPECT_NEAR(in.StepX, 1.866025, 1e-6);
  EXPECT_NEAR(in.StepY, 1, 1e-6);
  EXPECT_NEAR(in.StepXY, 1.931852, 1e-6);
  EXPECT_NEAR(in.DeltaX, 0.1339746, 1e-6);
  EXPECT_EQ(l.listing(), (Lines{" ", "   ---------(Параметры наклонных ПГУ)---------",
                                "  1.Угол Alfa...........................= 15.0000",
                                "  2.StepX...............................= 1.86603",
                                "  3.StepY...............................= 1.00000",
                                "  4.StepXY..............................= 1.93185",
                                "  5.DeltaX..............................= 0.133975"}));
}

// The corners cut off a section of 2 x 1, DeltaX from its short sides, half its height high:
// A low left, B low right, C high right, D high left, the slopes of A and C parallel, and of
// B and D; each a Block contour along Z from -0.01 DomZ over 1.02 DomZ.
TEST(CousAddTriPatches, FourCornersOfTheSection) {
  cbtest::Logged l;
  co::CoPatches p;
  co::CousInclined in;
  in.DeltaX = 0.25f;
  const co::CoPatchGrid grid{40, 20, 2, {0, 2, 0, 1, 0, 0.5f}, 3};
  co::cousAddTriPatches(l.d, in, grid, p);
  ASSERT_EQ(p.table.size(), 4u);
  const struct {
    const char* name;
    float x0, y0;
    std::array<std::array<double, 2>, 3> v;
  } want[] = {{"TRI_ZZ_A", 0, 0, {{{0, 0}, {0.25, 0}, {0, 0.5}}}},
              {"TRI_ZZ_B", 1.75f, 0, {{{1.75, 0}, {2, 0}, {2, 0.5}}}},
              {"TRI_ZZ_C", 1.75f, 0.5f, {{{2, 0.5}, {2, 1}, {1.75, 1}}}},
              {"TRI_ZZ_D", 0, 0.5f, {{{0, 0.5}, {0.25, 1}, {0, 1}}}}};
  for (std::size_t k = 0; k < 4; ++k) {
    const co::CoPatch& r = p.table[k];
    SCOPED_TRACE(want[k].name);
    EXPECT_EQ(r.Name, want[k].name);
    EXPECT_EQ(r.Type, co::CoPatchType::Block);
    EXPECT_EQ(r.Shape, co::CoPatchShape::Body2D);
    EXPECT_EQ(r.TypeCode, 132);
    EXPECT_EQ(r.Axis, 3);
    EXPECT_EQ(r.MatF + r.MatS + r.Model, 0);
    EXPECT_FLOAT_EQ(r.XF, want[k].x0);
    EXPECT_FLOAT_EQ(r.YF, want[k].y0);
    EXPECT_FLOAT_EQ(r.ZF, -0.005f);
    EXPECT_FLOAT_EQ(r.SX, 0.25f);
    EXPECT_FLOAT_EQ(r.SY, 0.5f);
    EXPECT_FLOAT_EQ(r.SZ, 0.51f);
    ASSERT_EQ(r.NoElement, 3);
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR(r.Segments[j].sa, want[k].v[j][0], 1e-6);
      EXPECT_NEAR(r.Segments[j].ta, want[k].v[j][1], 1e-6);
    }
  }
}

TEST(CousCyclicStage, NothingWithoutTheInclinedPair) {
  co::CoContext c;
  co::CousCyclicStageWork w{c.diag, c.us, c.mainset, c.domain, c.grid, c.patches, c.objects};
  for (int code : {1, 2, 3}) co::cousCyclicStage(w, code);
  c.us.keys.IsCycleBC_XY = true;
  co::cousCyclicStage(w, 4);
  EXPECT_TRUE(c.patches.table.empty());
  EXPECT_TRUE(c.objects.list.empty());
  EXPECT_EQ(c.us.incl.DeltaX, 0);
}

// ---- the joining on a store made by hand ------------------------------------------------
//
// Unit faces normal to X in the layer z = 0..1: A's two at x = 1 in the rows 1 and 2 (their
// cells on the high side), C's two at x = 4 in the rows 3 and 4 (cells on the low side), so
// that C is A moved by (3, 2, 0); B's one at x = 6 in row 1 (cell on the low side) and D's one
// at x = 0 in row 4 (cell on the high side), D being B moved by (-6, 3, 0).

// One variation of the store: C's second face taller (its area that many times A's) or
// tilted (its x growing by tilt per unit of y), D's face turned.
struct Variation {
  const char* name;
  float tall = 1, tilt = 0;
  bool Dturned = false;
  std::int32_t nAC = 2, nBD = 1;
};

struct Store : cbtest::Logged {
  co::CousBaseGrid b;
  co::CousGrid grid;
  co::CoObjects o;
  co::CoGridCounts counts;
  co::CousInclined in;
  std::string console;

  Store() { b.NFY = 10; }
  co::CousCyclicWork work() { return {d, b, grid, o, counts, in}; }

  std::int32_t cell(std::int16_t iy) {
    co::UNCell c;
    c.IX = 1;
    c.IY = iy;
    c.IZ = 1;
    grid.UNCells.push_back(c);
    return ++grid.NoCells;
  }
  // The face at x over the row y0..y0 + 1 and z 0..tall, its normal along +X or -X.
  std::int32_t face(float x, float y0, bool plus, std::int32_t c1, std::int32_t c2,
                    std::int16_t mark, float tall = 1, float tilt = 0) {
    std::array<ft::Vec3, 4> q{
        {{x, y0, 0}, {x + tilt, y0 + 1, 0}, {x + tilt, y0 + 1, tall}, {x, y0, tall}}};
    if (!plus) std::swap(q[1], q[3]);
    co::UNFace u;
    for (std::size_t k = 0; k < 4; ++k) {
      grid.UNNodes.push_back(q[k]);
      u.FaceNodes[k] = static_cast<std::int64_t>(grid.UNNodes.size());
    }
    u.Cell1 = c1;
    u.Cell2 = c2;
    u.FaceFlags = co::kFaceBoundary | (c1 == 0 ? co::kFaceSideW : co::kFaceSideE);
    u.ObjFace = mark;
    grid.UNFaces.push_back(u);
    ++grid.NoBFaces;
    return ++grid.NoFaces;
  }
  void corner(const char* name, std::int32_t id, std::int32_t faces) {
    co::CoObject& ob =
        o.list[static_cast<std::size_t>(co::cousAddObject(o, d, name, 4, id, false) - 1)];
    ob.USType = co::kUSFacesByMark;
    ob.ObjID = id;
    ob.NoFaces = faces;
    ob.AreaGrid = static_cast<float>(faces);
  }

  explicit Store(const Variation& v) : Store() {
    face(1, 0, true, 0, cell(1), 1);
    face(1, 1, true, 0, cell(2), 1);
    face(4, 2, false, cell(3), 0, 3);
    face(4, 3, false, cell(4), 0, 3, v.tall, v.tilt);
    face(6, 0, false, cell(1), 0, 2);
    face(0, 3, !v.Dturned, 0, cell(4), 4);
    // an inner face that no pairing touches
    co::UNFace u;
    u.Cell1 = 1;
    u.Cell2 = 2;
    u.FaceFlags = co::kFaceInnerY;
    grid.UNFaces.push_back(u);
    ++grid.NoFaces;
    ++grid.NoIFaces;
    corner("TRI_ZZ_A", 1, 2);
    corner("TRI_ZZ_B", 2, 1);
    corner("TRI_ZZ_C", 3, 2);
    corner("TRI_ZZ_D", 4, 1);
  }

  void join() {
    testing::internal::CaptureStdout();
    co::CousCyclicWork w = work();
    co::cousCreateInclinedCyclic(w);
    console = testing::internal::GetCapturedStdout();
  }
  const co::CoObject* object(const char* name) const {
    const int k = co::coFindObject(o, name, d.tools.os);
    return k == 0 ? nullptr : &o.list[static_cast<std::size_t>(k - 1)];
  }
};

void PrintTo(const Variation& v, std::ostream* os) {
  *os << v.name;
}

class CousCreateInclinedCyclic : public ::testing::TestWithParam<Variation> {};

TEST_P(CousCreateInclinedCyclic, JoinsTheFacesThatMatch) {
  const Variation& v = GetParam();
  Store s(v);
  s.join();
  const std::int32_t n = v.nAC + v.nBD;
  // the partners leave the grid: one face less per pair, two boundary faces less
  EXPECT_EQ(s.grid.NoFaces, 7 - n);
  EXPECT_EQ(s.grid.UNFaces.size(), static_cast<std::size_t>(7 - n));
  EXPECT_EQ(s.grid.NoBFaces, 6 - 2 * n);
  EXPECT_EQ(s.grid.NoIFaces, 1 + n);
  for (const co::UNFace& u : s.grid.UNFaces) EXPECT_FALSE(u.Cell1 == 0 && u.Cell2 == 0);
  // the objects of the joined faces take the next marks, with or without faces: after those of
  // the corners left (D 4, C 3; a corner goes with its opposite one), which no face of a
  // deleted corner carries any more
  const std::int32_t top = v.nBD < 1 ? 4 : v.nAC < 2 ? 3 : 0;
  const co::CoObject* ac = s.object("CYCLE_BS_AXY");
  const co::CoObject* bd = s.object("CYCLE_BS_BXY");
  ASSERT_TRUE(ac != nullptr && bd != nullptr);
  EXPECT_EQ(ac->ObjID, top + 1);
  EXPECT_EQ(bd->ObjID, top + 2);
  EXPECT_EQ(s.counts.CycleBC_ID_AXY, top + 1);
  EXPECT_EQ(s.counts.CycleBC_ID_BXY, top + 2);
  EXPECT_EQ(ac->NoFaces, v.nAC);
  EXPECT_EQ(bd->NoFaces, v.nBD);
  EXPECT_FLOAT_EQ(ac->AreaGrid, static_cast<float>(v.nAC));
  EXPECT_EQ(ac->TypeCode, 120);
  EXPECT_EQ(ac->Kind, 2);
  EXPECT_EQ(ac->USType, 2);
  // a corner keeps the count and the area of the faces it still has (C the taller or tilted
  // face when one stays), or is gone
  const struct {
    const char* name;
    std::int32_t left;
    float area;
  } corners[] = {{"TRI_ZZ_A", 2 - v.nAC, 1},
                 {"TRI_ZZ_C", 2 - v.nAC, v.tall * std::sqrt(1 + v.tilt * v.tilt)},
                 {"TRI_ZZ_B", 1 - v.nBD, 1},
                 {"TRI_ZZ_D", 1 - v.nBD, 1}};
  for (const auto& c : corners) {
    const co::CoObject* ob = s.object(c.name);
    if (c.left == 0) {
      EXPECT_EQ(ob, nullptr) << c.name;
      EXPECT_NE(s.console.find("C103\"" + std::string(c.name) + "\""), std::string::npos) << c.name;
      continue;
    }
    ASSERT_NE(ob, nullptr) << c.name;
    EXPECT_EQ(ob->NoFaces, c.left) << c.name;
    EXPECT_NEAR(ob->AreaGrid, c.area, 1e-6) << c.name;
  }
  // every face of a mark belongs to an object of the table, and the listing of the stage
  for (const co::UNFace& u : s.grid.UNFaces)
    if (u.ObjFace != 0) {
      bool found = false;
      for (const co::CoObject& ob : s.o.list) found = found || ob.ObjID == u.ObjFace;
      EXPECT_TRUE(found) << u.ObjFace;
    }
  if (v.nAC > 0) {  // a tilted face joined lies tilt / 2 further along X
    EXPECT_NEAR(s.counts.VecAC[0], 3 + (v.nAC == 2 ? v.tilt / 4 : 0), 1e-6);
    EXPECT_FLOAT_EQ(s.counts.VecAC[1], 2);
  }
  if (v.nBD > 0) {
    EXPECT_FLOAT_EQ(s.counts.VecBD[0], -6);
    EXPECT_FLOAT_EQ(s.counts.VecBD[1], 3);
  } else {
    EXPECT_EQ(s.counts.VecBD[0], 0);
  }
  EXPECT_EQ(s.counts.VecAC[2], 0);
  const Lines lst = s.listing();
  const auto has = [&lst](const std::string& line) {
    return std::find(lst.begin(), lst.end(), line) != lst.end();
  };
  EXPECT_TRUE(has(" No faces TRI_A......................=          2"));
  EXPECT_TRUE(has(" No faces TRI_D......................=          1"));
  EXPECT_TRUE(has(" Новое число  Faces.................=          " + std::to_string(7 - n)));
  EXPECT_TRUE(has(" Из них обычных Faces...............=          " + std::to_string(1 + n)));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CousCreateInclinedCyclic,
    ::testing::Values(Variation{"every face joins"}, Variation{"areas 1.01 to 1 join", 1.01f},
                      Variation{"areas 1.02 to 1 stay", 1.02f, 0, false, 1, 1},
                      Variation{"normals off by 0.005 join", 1, 0.005f},
                      Variation{"normals off by 0.03 stay", 1, 0.03f, false, 1, 1},
                      Variation{"no B-D pair", 1, 0, true, 2, 0}),
    [](const ::testing::TestParamInfo<Variation>& i) {
      std::string n = i.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// The joined face takes the partner's cell in its empty slot; a face whose cell was on its
// low side is turned over, so that its normal points from its first cell to its second.
TEST(CousPairCyclicFaces, JoinedFacesPointToTheirSecondCell) {
  Store s(Variation{"every face joins"});
  co::CousCyclicWork w = s.work();
  EXPECT_EQ(co::cousPairCyclicFaces(w, 1), 2);
  EXPECT_EQ(co::cousPairCyclicFaces(w, 0), 1);
  const struct {
    std::int32_t face, Cell1, Cell2;
    std::int16_t mark;
    float nx;
  } want[] = {{1, 3, 1, -996, 1}, {2, 4, 2, -996, 1}, {5, 5, 6, -995, 1}};
  for (const auto& f : want) {
    const co::UNFace& u = s.grid.face(f.face);
    EXPECT_EQ(u.Cell1, f.Cell1) << f.face;
    EXPECT_EQ(u.Cell2, f.Cell2) << f.face;
    EXPECT_EQ(u.ObjFace, f.mark) << f.face;
    EXPECT_EQ(u.FaceFlags & co::kFaceBoundary, 0) << f.face;
    ft::Vec3 c, n;
    co::cousFaceCentre(s.grid, f.face, false, c, n);
    EXPECT_FLOAT_EQ(n[0], f.nx) << f.face;
  }
  // the partners lose both cells, to be removed
  for (std::int32_t f : {3, 4, 6}) EXPECT_EQ(s.grid.face(f).Cell1 + s.grid.face(f).Cell2, 0);
  EXPECT_FLOAT_EQ(s.in.VEC_MIN_AC[0], 3);
  EXPECT_FLOAT_EQ(s.in.VEC_MAX_AC[1], 2);
  EXPECT_FLOAT_EQ(s.in.VEC_MIN_BD[0], -6);
}

TEST(CousCreateInclinedCyclic, CornerMissingOrMiscounted) {
  const struct {
    const char* what;
    const char* corner;
    std::int32_t faces;  // the corner's count, -1: the corner removed
    const char* want;
  } cases[] = {
      {"D missing", "TRI_ZZ_D", -1, "Наклоные ПГУ: нет объекта TRI_ZZ_D"},
      {"A miscounted", "TRI_ZZ_A", 3, "Сортировка граней FacesID_//A: No_A <> NoTRI_A"},
      {"C miscounted", "TRI_ZZ_C", 1, "Сортировка граней FacesID_C: No_A <> NoTRI_C"},
      {"D miscounted", "TRI_ZZ_D", 0, "Сортировка граней FacesID_D: No_A <> NoTRI_D"},
  };
  for (const auto& c : cases) {
    Store s(Variation{"every face joins"});
    const int k = co::coFindObject(s.o, c.corner, s.d.tools.os);
    if (c.faces < 0)
      co::cousDeleteObject(s.d, s.o, c.corner);
    else
      s.o.list[static_cast<std::size_t>(k - 1)].NoFaces = c.faces;
    co::CousCyclicWork w = s.work();
    // the finding after the stage's start line
    const std::string out = cbtest::finding([&] { co::cousCreateInclinedCyclic(w); });
    EXPECT_EQ(out.substr(out.rfind("\nError:  : ") + 11), c.want) << c.what;
  }
}

// Deleting an object moves the later ones down and keeps their names found.
TEST(CousDeleteObject, LaterObjectsMoveDown) {
  Store s(Variation{"every face joins"});
  testing::internal::CaptureStdout();
  co::cousDeleteObject(s.d, s.o, "tri_zz_b");
  co::cousDeleteObject(s.d, s.o, "NONE");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, " : C103\"tri_zz_b\"\n");
  ASSERT_EQ(s.o.list.size(), 3u);
  EXPECT_EQ(s.o.list[1].Name, "TRI_ZZ_C");
  EXPECT_EQ(co::coFindObject(s.o, "TRI_ZZ_D", s.d.tools.os), 3);
  EXPECT_EQ(co::coFindObject(s.o, "TRI_ZZ_B", s.d.tools.os), 0);
  EXPECT_EQ(s.d.retcode, 2);
}

}  // namespace
