// The unstructured iterators on the minigrid box: which cells and faces each selector visits,
// in which order, with which current indices, and the wall-face values of the wall patches.
// Parts of a box cut over processes (built without MPI) give lists with halo entries: part 3
// of 4 holds flow cells only and sees the structure layer above it through halo cells.
#include "core/grid/uskIter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using i32 = std::int32_t;
using Cells = std::vector<i32>;

// The box of 4 x 4 x 4 coarse cells with the refined octant and the top layer structure
// material, whole or one part of a cut.
UskGridService box(bool solid, i32 NoProc, i32 MyID = 0) {
  MgUnstructSpec sp;
  sp.solid = solid;
  sp.NoProc = NoProc;
  sp.MyID = MyID;
  UskGridService s;
  mgUnstructBox(sp, s);
  return s;
}

Cells range(i32 first, i32 last) {
  Cells v;
  for (i32 i = first; i <= last; ++i) v.push_back(i);
  return v;
}

Cells entries(const UskListView& l) {
  Cells v;
  for (i32 k = 1; k <= l.size(); ++k) v.push_back(l.at(k));
  return v;
}

// The cells uskForEachPhaseCellR4 visits, in order, checked against the array it fills: 1 in
// the visited cells, the old value elsewhere.
Cells visitCellsR4(const UskGridService& s, char sel) {
  const UskGrid& g = s.grid;
  std::vector<float> A(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), -5.0f);
  Cells seen;
  uskForEachPhaseCellR4(s, sel, A, [&](i32 c) {
    seen.push_back(c);
    return uskSetOneR4();
  });
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
    const bool visited = std::find(seen.begin(), seen.end(), c) != seen.end();
    EXPECT_EQ(A[static_cast<std::size_t>(c - g.IpCVF)], visited ? 1.0f : -5.0f) << sel << c;
  }
  return seen;
}

TEST(UskForEachPhaseCellR4, SelectorsOnImplicitExplicitAndEmptyLists) {
  // Without structure material the flow list is implicit and the structure list empty.
  const UskGridService whole = box(false, 1);
  ASSERT_LT(whole.lists.NoFlowCells, 0);
  ASSERT_EQ(whole.lists.NoStructCells, 0);
  const Cells all = range(1, whole.grid.NoCells);
  for (char sel : {' ', '*', 'G', 'L'}) EXPECT_EQ(visitCellsR4(whole, sel), all) << sel;
  for (char sel : {'S', 'X', 'g'}) EXPECT_TRUE(visitCellsR4(whole, sel).empty()) << sel;

  // A part: explicit lists reach their halo cells; ' ' every local cell.
  const UskGridService part = box(true, 4, 2);
  const UskGrid& g = part.grid;
  ASSERT_GT(g.NoCellHALO, 0);
  const Cells flow = entries(uskCellList(part, kUskPhaseFlow));
  const Cells solid = entries(uskCellList(part, kUskPhaseStruct));
  ASSERT_GT(part.lists.NoFlowCells, 0);
  ASSERT_GT(flow.back(), g.IsCVL);
  ASSERT_GT(solid.back(), g.IsCVL);
  EXPECT_EQ(visitCellsR4(part, 'G'), flow);
  EXPECT_EQ(visitCellsR4(part, 'S'), solid);
  EXPECT_EQ(visitCellsR4(part, ' '), range(g.IpCVF, g.IpCVL));
  EXPECT_TRUE(visitCellsR4(part, 'X').empty());
}

TEST(UskCopyPhaseCellsR4, CopiesTheSelectedCellsOnly) {
  const UskGridService part = box(true, 4, 2);
  const UskGrid& g = part.grid;
  const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
  std::vector<float> src(n), dst;
  for (std::size_t i = 0; i < n; ++i) src[i] = 10.0f + static_cast<float>(i);
  const Cells solid = entries(uskCellList(part, kUskPhaseStruct));
  for (char sel : {'S', '*', 'X'}) {
    dst.assign(n, -1.0f);
    uskCopyPhaseCellsR4(part, sel, src, dst);
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
      const bool picked =
          sel == '*' || (sel == 'S' && std::find(solid.begin(), solid.end(), c) != solid.end());
      const std::size_t i = static_cast<std::size_t>(c - g.IpCVF);
      EXPECT_EQ(dst[i], picked ? src[i] : -1.0f) << sel << c;
    }
  }
}

Cells visitKind(const UskGridService& s, i32 kind) {
  Cells seen;
  uskForEachPhaseKindCell(s, kind, [&](i32 c) { seen.push_back(c); });
  return seen;
}

// Own cells only: the implicit form gives IsCVF..IsCVL, an explicit list is read up to its
// first halo entry and not past it, even when an own cell follows.
TEST(UskForEachPhaseKindCell, StopsAtTheFirstCellBeyondTheOwnCells) {
  UskGridService part = box(true, 4, 2);
  const UskGrid& g = part.grid;
  const auto ownPrefix = [&](const Cells& l) {
    Cells v;
    for (i32 c : l) {
      if (c > g.IsCVL) break;
      v.push_back(c);
    }
    return v;
  };
  const Cells flow = entries(uskCellList(part, kUskPhaseFlow));
  const Cells solid = entries(uskCellList(part, kUskPhaseStruct));
  ASSERT_GT(flow.back(), g.IsCVL);
  ASSERT_FALSE(ownPrefix(flow).empty());
  EXPECT_TRUE(visitKind(part, 0).empty());
  EXPECT_EQ(visitKind(part, 1), range(g.IsCVF, g.IsCVL));
  EXPECT_EQ(visitKind(part, 6), range(g.IsCVF, g.IsCVL));
  EXPECT_EQ(visitKind(part, 5), ownPrefix(solid));
  for (i32 kind : {2, 3, 4, 7, -1}) EXPECT_EQ(visitKind(part, kind), ownPrefix(flow)) << kind;

  // An own cell placed after the first halo entry is not reached.
  for (auto [list, count] : {std::pair{&part.lists.clFlowList, &part.lists.NoFlowCells},
                             std::pair{&part.lists.clStructList, &part.lists.NoStructCells}}) {
    list->push_back(g.IsCVF);
    ++*count;
  }
  EXPECT_EQ(visitKind(part, 4), ownPrefix(flow));
  EXPECT_EQ(visitKind(part, 5), ownPrefix(solid));
}

Cells visitFaces(const UskGridService& s, char sel) {
  Cells seen;
  uskForEachPhaseFace(s, sel, [&](i32 f) { seen.push_back(f); });
  return seen;
}

TEST(UskForEachPhaseFace, SelectorsAndTheCurrentPhaseList) {
  UskGridService part = box(true, 4, 2);
  const UskGrid& g = part.grid;
  ASSERT_GT(g.NoFaceHALO, 0);
  EXPECT_EQ(visitFaces(part, 'G'), entries(uskFaceList(part, kUskPhaseFlow)));
  EXPECT_EQ(visitFaces(part, 'S'), entries(uskFaceList(part, kUskPhaseStruct)));
  EXPECT_TRUE(visitFaces(part, 'X').empty());
  // ' ' walks the current phase face list: none until one is set.
  EXPECT_TRUE(visitFaces(part, ' ').empty());
  uskSetPhaseFaceList(part, 6);
  EXPECT_EQ(visitFaces(part, '*'), range(1, g.IFXYZ_P));
  uskSetPhaseFaceList(part, 5);
  EXPECT_EQ(visitFaces(part, ' '), entries(uskFaceList(part, kUskPhaseStruct)));
  uskSetPhaseFaceList(part, 0);
  EXPECT_TRUE(visitFaces(part, ' ').empty());

  // Without structure material the flow faces are implicit: every inner face, halo faces
  // included; a count of 0 visits nothing.
  UskGridService plain = box(false, 2);
  ASSERT_LT(plain.lists.NoFlowFaces, 0);
  EXPECT_EQ(visitFaces(plain, 'L'), range(1, plain.grid.IFXYZ_P));
  plain.lists.NoFlowFaces = 0;
  EXPECT_TRUE(visitFaces(plain, 'G').empty());
}

// ---- wall faces ---------------------------------------------------------------------------

// A column of 3 x 2 x 3 coarse cells, the top layer structure material, with four patches:
// 1 "Wall1" boundary faces of the low and the high Z side with the wall flag (the high side's
// cells are structure cells), 2 "Solid" the contact faces signed toward their flow cell, 3 a
// boundary patch without the wall flag, 4 a contact patch not in use.
struct WallCase {
  HcContext c;
  Cells lowZ, highZ, contact;
  std::vector<i32> signedContact;
  const UskGrid& g() const { return c.ugrid.grid; }

  WallCase() {
    hctest::setup(c);
    MgUnstructSpec sp;
    sp.coarse = {3, 2, 3};
    sp.refine = false;
    sp.solid = true;
    mgUnstructBox(c, sp);
    UskGrid& gr = c.ugrid.grid;
    for (i32 f = 1; f <= gr.IFBS_L; ++f) {
      UskFaceBS& r = gr.facebs(f);
      if (r.Normal[2] < 0) {
        r.flags |= 0x80;  // low Z side
        lowZ.push_back(f);
      } else if (r.Normal[2] > 0) {
        r.flags |= 0x100;
        highZ.push_back(f);
      }
    }
    for (i32 f = 1; f <= gr.IFXYZ_P; ++f) {
      const UskFaceXYZ& r = gr.facexyz(f);
      if (!(r.flags & kUskFaceContact)) continue;
      contact.push_back(f);
      signedContact.push_back(uskContactSides(r).flowIsPOS ? f : -f);
    }
    c.cas.Patches.e.resize(4);
    Cells both = lowZ;
    both.insert(both.end(), highZ.begin(), highZ.end());
    patch(1, "Wall1", 4, true, both);
    patch(2, "Solid", 5, false, signedContact);
    patch(3, "Open", 4, false, lowZ);
    patch(4, "Unused", 5, false, signedContact).active = 0;
  }

  TPatch& patch(i32 i, const char* name, i32 type, bool wall, const std::vector<i32>& faces) {
    TPatch& p = c.cas.Patches(i);
    p.Name = name;
    p.Name.resize(16, ' ');
    p.Type = type;
    p.IsWall = wall;
    p.active = 1;
    p.fcLIst = faces;
    p.NoFaces = static_cast<i32>(faces.size());
    return p;
  }

  // The flow cell of contact face f and its distance from the face along the normal.
  i32 flowCell(i32 f) const {
    const i32 flow = uskContactSides(g().facexyz(f)).flow;
    return flow < 0 ? -flow : flow;
  }
  float contactDist(i32 f) const {
    const UskFaceXYZ& r = g().facexyz(f);
    return std::abs(r.Centre[2] - g().cells(flowCell(f)).Centre[2]);
  }
};

TEST(UskForEachWallFace, BoundaryFacesOfFlowCellsAndEveryContactFace) {
  WallCase w;
  const UskGrid& g = w.g();
  ASSERT_FALSE(w.lowZ.empty());
  ASSERT_FALSE(w.highZ.empty());
  ASSERT_FALSE(w.contact.empty());
  ASSERT_EQ(g.usmatf(g.facebs(w.highZ[0]).Cell), 0);
  UskIterCur it;
  using Visit = std::tuple<bool, i32, i32, float, float, float>;  // face, cell, dist, nz, area
  std::vector<Visit> seen;
  uskForEachWallFace(w.c, it, [&](const UskWallPos& at, bool isBoundary) {
    seen.emplace_back(isBoundary, at.face, at.cell, it.WallDist, it.WallNormZ, it.WallArea);
  });
  std::vector<Visit> want;
  for (i32 f : w.lowZ) {
    const UskFaceBS& r = g.facebs(f);
    want.emplace_back(true, f, r.Cell, r.Dist, -1.0f, r.Area);
  }
  for (std::size_t k = 0; k < w.contact.size(); ++k) {
    const i32 f = w.contact[k];
    const UskFaceXYZ& r = g.facexyz(f);
    want.emplace_back(false, w.signedContact[k], w.flowCell(f), w.contactDist(f), r.Normal[2],
                      r.Area);
  }
  EXPECT_EQ(seen, want);
  // The contact faces' distance is half the flow cell's height.
  EXPECT_FLOAT_EQ(std::get<3>(want.back()), 1.0f / 6.0f);

  // The face centres of the same faces.
  std::vector<std::array<float, 3>> centres, wantCentres;
  uskForEachWallFaceNodes(w.c, [&](float x, float y, float z) { centres.push_back({x, y, z}); });
  for (i32 f : w.lowZ) wantCentres.push_back(g.facebs(f).Centre);
  for (i32 f : w.contact) wantCentres.push_back(g.facexyz(f).Centre);
  EXPECT_EQ(centres, wantCentres);
}

TEST(UskForEachWallPatchHR, RoughnessAxisAndVelocityConditions) {
  WallCase w;
  const UskGrid& g = w.g();
  // Boundary conditions of UGX and UGZ on patch 1 (rows 1 and 2); none of UGY.
  AcCase& cas = w.c.cas;
  cas.PhiIdx.IUGX = 1;
  cas.PhiIdx.IUGY = 2;
  cas.PhiIdx.IUGZ = 3;
  cas.Main.NoBound = 2;
  cas.VBound.e.resize(4);
  cas.VBound(1).IPATCH = 1;
  cas.VBound(1).IPHI = 1;
  cas.VBound(2).IPATCH = 1;
  cas.VBound(2).IPHI = 3;

  struct Call {
    bool isBoundary;
    i32 axis, bcx, bcy, bcz, patch, face;
    float HRPatch;
    bool IsHRPatch;
    float dist, nz;
    bool operator==(const Call&) const = default;
  };
  const auto run = [&](UskIterCur& it) {
    std::vector<Call> calls;
    uskForEachWallPatchHR(
        w.c, it, [&](const UskWallPos& at, bool b, i32 axis, i32 bx, i32 by, i32 bz, i32 patch) {
          calls.push_back({b, axis, bx, by, bz, patch, at.face, it.HRPatch, it.IsHRPatch,
                           it.HRWallDist, it.HRWallNormZ});
        });
    return calls;
  };
  const auto expected = [&](float hr1) {
    std::vector<Call> want;
    for (i32 f : w.lowZ)
      want.push_back({true, 3, 1, 0, 2, 1, f, hr1, hr1 != 0, g.facebs(f).Dist, -1.0f});
    for (std::size_t k = 0; k < w.contact.size(); ++k) {
      const i32 f = w.contact[k];
      want.push_back({false, 3, 0, 0, 0, 2, w.signedContact[k], 0.0f, false, w.contactDist(f),
                      g.facexyz(f).Normal[2]});
    }
    return want;
  };

  // No ".HR" datum: not rough, every patch's height 0, HRMax left as the set-up cleared it.
  UskIterCur plain;
  EXPECT_EQ(run(plain), expected(0.0f));
  EXPECT_FALSE(plain.IsRough);
  EXPECT_EQ(plain.HRMax, 0.0f);

  // "Wall1.HR" (looked up without regard to case) gives patch 1 its height; a NaN HRMax takes
  // it, a larger HRMax stays.
  cas.SpeDat.r.names.push_back("WALL1.hr");
  cas.SpeDat.r.values.push_back(0.002f);
  UskIterCur rough;
  rough.HRMax = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(run(rough), expected(0.002f));
  EXPECT_TRUE(rough.IsRough);
  EXPECT_EQ(rough.HRMax, 0.002f);
  UskIterCur higher;
  higher.HRMax = 0.5f;
  run(higher);
  EXPECT_EQ(higher.HRMax, 0.5f);
}

// The contact resistances go to the faces of the kind-7 patches whose source is the current
// variable's, evaluated at the face's POS cell (a table of the centre's z: the value is that z,
// which tells POS from NEG on these Z faces).
TEST(UskSetContResFaces, FacesOfTheCurrentVariablesContactPatches) {
  WallCase w;
  const UskGrid& g = w.g();
  AcCase& cas = w.c.cas;
  w.c.cas.IsUnstructured = true;
  // Patch 2 becomes a contact-resistance patch (entries signed as before); patch 4 as well,
  // but not in use; patch 3 is of another kind.
  cas.Patches(2).Type = 7;
  cas.Patches(4).Type = 7;
  TVariant x;
  x.kind = cf::VariantKind::MyTable;
  x.TableArg = -3;
  x.TablePoints = 2;
  x.Table = std::vector<float>{0.0f, 0.0f, 10.0f, 10.0f};
  cas.VSource.e.resize(4);
  const auto source = [&](i32 row, i32 patch, i32 phi) {
    cas.VSource(row).IPATCH = patch;
    cas.VSource(row).IPHI = phi;
    cas.VSource(row).Value = x;
  };
  source(1, 2, 7);
  source(2, 4, 7);
  source(3, 3, 7);
  source(4, 2, 8);  // another variable
  w.c.solve.iCurPHI = 7;
  std::vector<float> res(static_cast<std::size_t>(g.IFXYZ_P), 9.0f);
  uskSetContResFaces(w.c, res);
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const bool onPatch = std::find(w.contact.begin(), w.contact.end(), f) != w.contact.end();
    const float want = onPatch ? g.cells(g.posCell(f)).Centre[2] : 0.0f;
    EXPECT_FLOAT_EQ(res[static_cast<std::size_t>(f - 1)], want) << f;
  }
}

}  // namespace
