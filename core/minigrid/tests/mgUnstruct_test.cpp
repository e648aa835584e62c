// The unstructured test box: geometry that closes, the contiguous cut with its halo numbering,
// the phase lists and the sparse-row starts, the nodes, the periodic faces.
#include "core/minigrid/mgUnstruct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ftools/atStop.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

MgUnstructSpec spec(bool refine, bool jitter, bool periodic, bool solid, i32 P = 1, i32 me = 0) {
  MgUnstructSpec s;
  s.origin = {-1.0f, 0.5f, 2.0f};
  s.extent = {2.0f, 1.0f, 1.5f};
  s.refine = refine;
  s.jitter = jitter;
  s.periodicX = periodic;
  s.solid = solid;
  s.NoProc = P;
  s.MyID = me;
  return s;
}

// Every variant of the box, cut into 1, 2 and 4 parts.
struct Variant {
  bool refine, jitter, periodic, solid;
  std::string name() const {
    return std::string(refine ? "refined" : "plain") + (jitter ? " jittered" : "") +
           (periodic ? " periodic" : "") + (solid ? " solid" : "");
  }
};
const std::vector<Variant> kVariants = {{false, false, false, false},
                                        {true, false, false, false},
                                        {true, true, true, true},
                                        {true, false, true, false},
                                        {false, true, false, true}};

UskGridService build(const Variant& v, i32 P = 1, i32 me = 0) {
  UskGridService s;
  mgUnstructBox(spec(v.refine, v.jitter, v.periodic, v.solid, P, me), s);
  return s;
}

// The normal of an inner face pointing from NEG into POS (a contact face stores it pointing
// into its flow cell).
UskVec3 intoPOS(const UskFaceXYZ& f) {
  const bool flip = (f.flags & kUskFaceContact) && !uskContactSides(f).flowIsPOS;
  return flip ? UskVec3{-f.Normal[0], -f.Normal[1], -f.Normal[2]} : f.Normal;
}

TEST(MgUnstruct, VolumesFillTheBoxOnEveryCut) {
  for (const Variant& v : kVariants)
    for (i32 P : {1, 2, 4}) {
      double own = 0, flow = 0;
      for (i32 me = 0; me < P; ++me) {
        const UskGrid g = build(v, P, me).grid;
        for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
          own += g.cells(c).Volume;
          // The cell's volume is its box.
          const UskVec3& sz = g.cells(c).size;
          EXPECT_FLOAT_EQ(g.cells(c).Volume, sz[0] * sz[1] * sz[2]);
        }
        EXPECT_NEAR(g.VolSpace + 0.0, g.VolFlow + g.VolStruct, 1e-5);
        flow += g.VolFlow;
        // Without MPI a part's whole-grid sums are its own.
        EXPECT_EQ(g.glVolSpace, g.VolSpace) << v.name();
        EXPECT_EQ(g.glNoCellStruct, g.NoCellStruct) << v.name();
        if (P == 1) {
          EXPECT_NEAR(g.glVolSpace, 3.0, 1e-5) << v.name();
          EXPECT_NEAR(g.glVolStruct, v.solid ? 0.75 : 0.0, 1e-5) << v.name();
        }
      }
      EXPECT_NEAR(own, 3.0, 1e-5) << v.name() << " P=" << P;
      EXPECT_NEAR(flow, v.solid ? 2.25 : 3.0, 1e-5) << v.name() << " P=" << P;
    }
}

// The sums of the outward area vectors A·n of each own cell's faces (sum) and of their
// magnitudes per axis (absum); every inner face lies between its cells along its normal.
struct FaceSums {
  std::map<i32, std::array<double, 3>> sum, absum;
};
FaceSums faceSums(const UskGrid& g) {
  FaceSums t;
  const auto add = [&](i32 c, const UskVec3& n, float a, double sign) {
    for (std::size_t d = 0; d < 3; ++d) {
      t.sum[c][d] += sign * a * n[d];
      t.absum[c][d] += std::abs(a * n[d]);
    }
  };
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const UskFaceXYZ& r = g.facexyz(f);
    const UskVec3 n = intoPOS(r);
    if (r.NEG > 0 && r.NEG <= g.IsCVL) add(r.NEG, n, r.Area, 1.0);
    if (r.POS > 0 && r.POS <= g.IsCVL) add(r.POS, n, r.Area, -1.0);
    EXPECT_GT(r.Weight, 0.0f);
    EXPECT_LT(r.Weight, 1.0f);
  }
  for (i32 k = 1; k <= g.IFBS_L; ++k)
    add(g.facebs(k).Cell, g.facebs(k).Normal, g.facebs(k).Area, 1.0);
  return t;
}

TEST(MgUnstruct, FacesCloseEveryOwnCell) {
  for (const Variant& v : kVariants)
    for (i32 P : {1, 4})
      for (i32 me = 0; me < P; ++me) {
        const UskGrid g = build(v, P, me).grid;
        const FaceSums t = faceSums(g);
        const auto& sum = t.sum;
        const auto& absum = t.absum;
        ASSERT_EQ(static_cast<i32>(sum.size()), g.IsCVL - g.IsCVF + 1) << v.name();
        for (const auto& [c, s] : sum) {
          const UskVec3& sz = g.cells(c).size;
          const std::array<double, 3> side{sz[1] * sz[2], sz[0] * sz[2], sz[0] * sz[1]};
          for (std::size_t d = 0; d < 3; ++d) {
            EXPECT_NEAR(s[d], 0.0, 1e-6) << v.name() << " cell " << c << " axis " << d;
            EXPECT_NEAR(absum.at(c)[d], 2 * side[d], 1e-6) << v.name() << " cell " << c;
          }
        }
      }
}

// The tilted box (refined octant, periodic X, cut in 1 and 4 parts, tilt 0.3): the faces of the
// middle X plane are oblique, of no axis, normal (1, −t, 0)/√(1 + t²) and area √(1 + t²) times
// their rectangle; every own cell still closes, and the volumes still fill the box; the nodes of
// the plane lie on it.
TEST(MgUnstruct, TiltedPlaneMakesObliqueFacesThatClose) {
  const float t = 0.3f;
  for (i32 P : {1, 4}) {
    double volume = 0;
    i32 oblique = 0;
    for (i32 me = 0; me < P; ++me) {
      MgUnstructSpec sp = spec(true, false, true, false, P, me);
      sp.tilt = t;
      UskGridService s;
      mgUnstructBox(sp, s);
      const UskGrid& g = s.grid;
      for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) volume += g.cells(c).Volume;
      for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
        const UskFaceXYZ& r = g.facexyz(f);
        if ((r.flags & (kUskFaceX | kUskFaceY | kUskFaceZ)) != 0) continue;
        oblique += r.NEG > 0;  // a face between two parts once, where its NEG cell is own
        EXPECT_EQ(r.flags, kUskFaceDiffB);
        const float k = std::sqrt(1 + t * t);
        EXPECT_NEAR(r.Normal[0], 1 / k, 1e-6);
        EXPECT_NEAR(r.Normal[1], -t / k, 1e-6);
        EXPECT_EQ(r.Normal[2], 0.0f);
        // The plane x = 0 + t·(y − 1) through the face centre.
        EXPECT_NEAR(r.Centre[0], t * (r.Centre[1] - 1.0f), 1e-6);
      }
      const FaceSums sums = faceSums(g);
      ASSERT_EQ(static_cast<i32>(sums.sum.size()), g.IsCVL - g.IsCVF + 1);
      for (const auto& [c, v] : sums.sum)
        for (std::size_t d = 0; d < 3; ++d)
          EXPECT_NEAR(v[d], 0.0, 1e-6) << "cell " << c << " " << d;
      if (me == 0)
        for (i32 n = 1; n <= g.NoNodes; ++n) {
          const UskVec3& x = g.nodes(n);
          const float mid = t * (x[1] - 1.0f);
          EXPECT_TRUE(std::abs(x[0] - mid) < 1e-6 || std::abs(x[0]) > 0.2f) << n;
        }
    }
    EXPECT_NEAR(volume, 3.0, 1e-5) << P;
    // The plane's faces: a section of 4 x 4 coarse columns, whose quarter
    // beside the refined octant meets it in 4 fine faces each: 12 + 4·4.
    EXPECT_EQ(oblique, 28) << P;
  }
}

TEST(MgUnstruct, CutIsContiguousAndHaloFacesMatchAcrossParts) {
  const Variant v{true, true, true, true};
  const UskGrid whole = build(v).grid;
  for (i32 P : {2, 4}) {
    std::vector<UskGrid> part;
    for (i32 me = 0; me < P; ++me) part.push_back(build(v, P, me).grid);
    i32 next = 1, inner = 0, halo = 0, bnd = 0;
    std::set<i32> selfIDs;
    for (i32 p = 0; p < P; ++p) {
      const UskGrid& g = part[static_cast<std::size_t>(p)];
      const std::string at = "P=" + std::to_string(P) + " part " + std::to_string(p);
      EXPECT_EQ(g.IsCVF, next) << at;
      EXPECT_GE(g.IsCVL, g.IsCVF) << at;
      next = g.IsCVL + 1;
      EXPECT_EQ(g.IhCVF, g.IsCVL + 1) << at;
      EXPECT_EQ(g.IpCVL, g.IhCVL) << at;
      EXPECT_EQ(g.IFXYZ_H, g.IFXYZ_L + 1) << at;
      inner += g.IFXYZ_L;
      halo += g.NoFaceHALO;
      bnd += g.IFBS_L;
      for (i32 k = 1; k <= g.IFBS_L; ++k) selfIDs.insert(g.facebs(k).SelfID);
      // Every process holds the same sub-domain table, matching each part.
      ASSERT_EQ(static_cast<i32>(g.ussubdominfo.size()), P);
      for (i32 q = 0; q < P; ++q) {
        const UskSubDomInfo& r = g.ussubdominfo(q);
        const UskGrid& o = part[static_cast<std::size_t>(q)];
        EXPECT_EQ(r.IDCF, o.IsCVF);
        EXPECT_EQ(r.IDCL, o.IsCVL);
        EXPECT_EQ(r.NoCell, o.IsCVL - o.IsCVF + 1);
        EXPECT_EQ(r.NoFaceXYZ, o.IFXYZ_L);
        EXPECT_EQ(r.NoFaceBS, o.IFBS_L);
        EXPECT_EQ(r.NoCellHALO, o.NoCellHALO);
        EXPECT_EQ(r.NoFaceHALO, o.NoFaceHALO);
        EXPECT_EQ(r.NoSubDomNB, o.NoSubNB);
      }
      // Own faces join own cells; the k-th halo face has halo cell IsCVL + k, stored negative,
      // a copy of the foreign cell.
      for (i32 f = 1; f <= g.IFXYZ_L; ++f) {
        const UskFaceXYZ& r = g.facexyz(f);
        EXPECT_TRUE(r.POS >= g.IsCVF && r.POS <= g.IsCVL && r.NEG >= g.IsCVF && r.NEG <= g.IsCVL)
            << at;
        EXPECT_EQ(r.POS, whole.facexyz(g.MyFaceXYZ_ID(f)).POS);
      }
      i32 sent = 0;
      for (i32 f = g.IFXYZ_H; f <= g.IFXYZ_P; ++f) {
        const UskFaceXYZ& r = g.facexyz(f);
        const i32 h = g.IsCVL + (f - g.IFXYZ_L);
        ASSERT_TRUE(r.POS == -h || r.NEG == -h) << at << " face " << f;
        const i32 mine = r.POS == -h ? r.NEG : r.POS;
        EXPECT_TRUE(mine >= g.IsCVF && mine <= g.IsCVL) << at;
        const UskHaloFace& hf = g.HaloFaces(f);
        EXPECT_TRUE(hf.Cell < g.IsCVF || hf.Cell > g.IsCVL) << at;
        EXPECT_EQ(hf.SubDom, g.ownerOf(hf.Cell));
        EXPECT_EQ(g.cells(h).Centre, whole.cells(hf.Cell).Centre) << at;
        EXPECT_EQ(g.usmats(h), whole.usmats(hf.Cell)) << at;
      }
      for (i32 i = 1; i <= g.NoSubNB; ++i) sent += g.usnumsubnb(i);
      EXPECT_EQ(sent, g.NoFaceHALO) << at;
      // The faces a pair shares are listed by both, in the same order.
      for (i32 i = 1; i <= g.NoSubNB; ++i) {
        const i32 q = g.usidsubnb(i);
        const UskGrid& o = part[static_cast<std::size_t>(q)];
        std::vector<i32> mineIDs, theirIDs;
        for (i32 f = g.IFXYZ_H; f <= g.IFXYZ_P; ++f)
          if (g.HaloFaces(f).SubDom == q) mineIDs.push_back(g.MyFaceXYZ_ID(f));
        for (i32 f = o.IFXYZ_H; f <= o.IFXYZ_P; ++f)
          if (o.HaloFaces(f).SubDom == p) theirIDs.push_back(o.MyFaceXYZ_ID(f));
        EXPECT_EQ(mineIDs, theirIDs) << at << " with " << q;
        EXPECT_FALSE(mineIDs.empty());
      }
    }
    EXPECT_EQ(next, whole.NoCells + 1);
    EXPECT_EQ(inner + halo / 2, whole.NoFaceXYZ) << P;
    EXPECT_EQ(bnd, whole.NoFaceBS);
    EXPECT_EQ(static_cast<i32>(selfIDs.size()), whole.NoFaceBS);
  }
}

TEST(MgUnstruct, SerialRangesAndCounts) {
  const UskGrid g = build({true, false, false, false}).grid;
  // 4 x 4 x 4 coarse cells, the low octant's 8 in eight each.
  EXPECT_EQ(g.NoCells, 56 + 64);
  EXPECT_EQ(g.IsCVF, 1);
  EXPECT_EQ(g.IsCVL, g.NoCells);
  EXPECT_EQ(g.IpCVL, g.NoCells);
  EXPECT_EQ(g.IhCVF, 0);
  EXPECT_EQ(g.IFXYZ_H, 0);
  EXPECT_EQ(g.IFXYZ_P, g.NoFaceXYZ);
  EXPECT_EQ(g.NoSubNB, 0);
  EXPECT_TRUE(g.ussubdominfo.empty());
  EXPECT_EQ(g.facebs.size(), g.IFBS_L + 1);
  // Boundary: each of the six sides has 16 coarse faces, 4 of which on the three low sides
  // split into 4.
  EXPECT_EQ(g.NoFaceBS, 3 * 16 + 3 * (12 + 16));
  EXPECT_EQ(g.NFX, 8);
  EXPECT_EQ(g.MaxLevel, 1);
  EXPECT_EQ(g.usLevelMaskX[0], 1);
  EXPECT_EQ(g.usLevelMaskZ[1], 0);
  EXPECT_FLOAT_EQ(g.usxf(1), -1.0f);
  EXPECT_FLOAT_EQ(g.usxl(8), 1.0f);
  EXPECT_FLOAT_EQ(g.usz(8), 3.5f - 0.75f / 8.0f);
  // A cell spans its level's mask on the background grid.
  for (i32 c = 1; c <= g.NoCells; ++c) {
    const UskCell& r = g.cells(c);
    const i32 m = g.usLevelMaskX[static_cast<std::size_t>(r.level)];
    EXPECT_FLOAT_EQ(g.usxl(r.ix + m) - g.usxf(r.ix), r.size[0]);
    EXPECT_FLOAT_EQ((g.usxl(r.ix + m) + g.usxf(r.ix)) / 2, r.Centre[0]);
  }
  const UskGrid plain = build({false, false, false, false}).grid;
  EXPECT_EQ(plain.NoCells, 64);
  EXPECT_EQ(plain.NoFaceXYZ, 3 * 48);
  EXPECT_EQ(plain.usLevelMaskX[0], 0);
}

// The mean of the first count nodes of a node list.
UskVec3 meanNode(const UskGrid& g, const i32* n, int count) {
  UskVec3 mean{};
  for (int k = 0; k < count; ++k)
    for (std::size_t d = 0; d < 3; ++d) mean[d] += g.nodes(n[k])[d] / static_cast<float>(count);
  return mean;
}

TEST(MgUnstruct, NodesAreTheCellCornersInHexahedronOrder) {
  for (const Variant& v :
       {Variant{true, false, false, false}, Variant{false, false, false, false}}) {
    const UskGrid g = build(v).grid;
    // The corners of the background lattice that some cell uses.
    EXPECT_EQ(g.NoNodes, v.refine ? 125 + 125 - 27 : 125) << v.name();
    for (i32 c = 1; c <= g.NoCells; ++c) {
      const UskCellNodes& n = g.cell_nodes(c);
      EXPECT_EQ(n[8], 0);
      EXPECT_EQ(n[9], 0);
      const UskCell& r = g.cells(c);
      const UskVec3 mean = meanNode(g, n.data(), 8);
      for (std::size_t d = 0; d < 3; ++d) {
        EXPECT_NEAR(mean[d], r.Centre[d], 1e-6);
        EXPECT_FLOAT_EQ(g.nodes(n[6])[d] - g.nodes(n[0])[d], r.size[d]);
      }
      // Nodes 1, 2, 4, 5 span a right-handed frame (positive VTK hexahedron).
      const auto e = [&](int k, std::size_t d) {
        return g.nodes(n[static_cast<std::size_t>(k)])[d] - g.nodes(n[0])[d];
      };
      EXPECT_GT(e(1, 0), 0);
      EXPECT_GT(e(3, 1), 0);
      EXPECT_GT(e(4, 2), 0);
      EXPECT_FLOAT_EQ(e(2, 0), e(1, 0));
      EXPECT_FLOAT_EQ(e(2, 1), e(3, 1));
    }
    // Face nodes: four, their mean the face centre, turning about the normal.
    for (i32 f = 1; f <= g.NoFaceXYZ; ++f) {
      const UskFaceNodes& n = g.face_xyz_nodes(f);
      EXPECT_EQ(n[4], 0);
      const UskFaceXYZ& r = g.facexyz(f);
      const UskVec3 mean = meanNode(g, n.data(), 4);
      for (std::size_t d = 0; d < 3; ++d) EXPECT_NEAR(mean[d], r.Centre[d], 1e-6);
      const UskVec3 &a = g.nodes(n[0]), &b = g.nodes(n[1]), &c = g.nodes(n[2]);
      const UskVec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
          w{c[0] - b[0], c[1] - b[1], c[2] - b[2]};
      const UskVec3 x{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                      u[0] * w[1] - u[1] * w[0]};
      EXPECT_NEAR(x[0] * r.Normal[0] + x[1] * r.Normal[1] + x[2] * r.Normal[2], r.Area, 1e-6);
    }
  }
}

TEST(MgUnstruct, NodesLiveOnProcessZeroUnlessVOF) {
  for (bool vof : {false, true}) {
    MgUnstructSpec s = spec(true, false, false, false, 2, 1);
    s.usIsVOF = vof;
    UskGridService g1, g0;
    mgUnstructBox(s, g1);
    s.MyID = 0;
    mgUnstructBox(s, g0);
    EXPECT_EQ(g0.grid.nodes.size(), g0.grid.NoNodes);
    EXPECT_EQ(g0.grid.cell_nodes.size(), g0.grid.NoCells);
    EXPECT_EQ(g1.grid.nodes.size(), vof ? g1.grid.NoNodes : 0);
    EXPECT_TRUE(g1.grid.cell_nodes.empty());
    EXPECT_EQ(g1.grid.cell_nodes_sd.empty(), !vof);
    if (!vof) continue;
    // The local node lists are the whole grid's, halo cells included.
    for (const UskGridService* p : {&g0, &g1}) {
      const UskGrid& g = p->grid;
      for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
        const i32 gc = c <= g.IsCVL ? c : g.HaloFaces(g.IFXYZ_L + (c - g.IsCVL)).Cell;
        EXPECT_EQ(g.cell_nodes_sd(c), g0.grid.cell_nodes(gc));
      }
      for (i32 f = 1; f <= g.IFXYZ_P; ++f)
        EXPECT_EQ(g.face_xyz_nodes_sd(f), g0.grid.face_xyz_nodes(g.MyFaceXYZ_ID(f)));
      for (i32 k = 1; k <= g.IFBS_L; ++k)
        EXPECT_EQ(g.face_bs_nodes_sd(k), g0.grid.face_bs_nodes(g.facebs(k).SelfID));
    }
  }
}

TEST(MgUnstruct, PeriodicFacesJoinTheXEndsWithTheirWeights) {
  const UskGrid g = build({true, false, true, false}).grid;
  // Coarse rows meet coarse rows (12) or the four fine cells of the refined octant (4 x 4).
  i32 periodic = 0;
  for (i32 f = 1; f <= g.NoFaceXYZ; ++f) {
    const UskFaceXYZ& r = g.facexyz(f);
    if (!(r.CycFlags & kUskCycAxis[0])) {
      EXPECT_EQ(r.ObjID, 0);
      continue;
    }
    ++periodic;
    EXPECT_EQ(r.ObjID, kMgObjPeriodic);
    EXPECT_FLOAT_EQ(r.Centre[0], 1.0f);
    EXPECT_LT(g.cells(r.POS).Centre[0], -0.5f);
    EXPECT_GT(g.cells(r.NEG).Centre[0], 0.5f);
    // Distances across the period: a coarse NEG cell is twice as deep as a fine POS cell.
    EXPECT_NEAR(r.Weight, g.cells(r.POS).level == 1 ? 1.0f / 3.0f : 0.5f, 1e-6);
  }
  EXPECT_EQ(periodic, 12 + 16);
  // No boundary faces on the X sides.
  for (i32 k = 1; k <= g.IFBS_L; ++k) EXPECT_EQ(g.facebs(k).Normal[0], 0.0f);
  EXPECT_EQ(g.NoFaceBS, 16 + 28 + 16 + 28);
}

TEST(MgUnstruct, JitteredCentresMoveWeightsAndDistances) {
  const UskGrid plain = build({true, false, false, false}).grid;
  const UskGrid g = build({true, true, false, false}).grid;
  i32 moved = 0;
  for (i32 c = 1; c <= g.NoCells; ++c)
    for (std::size_t d = 0; d < 3; ++d) {
      const float off = g.cells(c).Centre[d] - plain.cells(c).Centre[d];
      EXPECT_LE(std::abs(off), 0.15f * g.cells(c).size[d] + 1e-6f);
      moved += off != 0.0f;
    }
  EXPECT_GT(moved, 3 * g.NoCells / 2);
  i32 changed = 0;
  for (i32 f = 1; f <= g.NoFaceXYZ; ++f) {
    const UskFaceXYZ& r = g.facexyz(f);
    const std::size_t d = r.flags & kUskFaceX ? 0 : r.flags & kUskFaceY ? 1 : 2;
    const float dp = g.cells(r.POS).Centre[d] - r.Centre[d],
                dn = r.Centre[d] - g.cells(r.NEG).Centre[d];
    EXPECT_NEAR(r.Weight, dp / (dp + dn), 1e-6);
    changed += r.Weight != plain.facexyz(f).Weight;
  }
  EXPECT_GT(changed, g.NoFaceXYZ / 2);
  for (i32 k = 1; k <= g.IFBS_L; ++k) {
    const UskFaceBS& b = g.facebs(k);
    const std::size_t d = b.Normal[0] != 0 ? 0 : b.Normal[1] != 0 ? 1 : 2;
    EXPECT_NEAR(b.Dist, std::abs(b.Centre[d] - g.cells(b.Cell).Centre[d]), 1e-6);
  }
}

TEST(MgUnstruct, PhaseListsOwnEntriesFirstImplicitWhenWhole) {
  {
    const UskGridService s = build({true, false, false, false});
    const UskLists& l = s.lists;
    EXPECT_TRUE(l.clFlowList.empty());
    EXPECT_EQ(l.NoFlowCells, -s.grid.NoCells);
    EXPECT_EQ(l.NoFlowCellsOwn, -s.grid.NoCells);
    EXPECT_EQ(l.NoFlowFaces, -s.grid.NoFaceXYZ);
    EXPECT_EQ(l.NoStructCells, 0);
    EXPECT_EQ(l.NoStructFaces, 0);
    EXPECT_TRUE(l.clStructList.empty() && l.fcStructList.empty() && l.fcFCList.empty());
    EXPECT_EQ(l.NoFCFaces, 0);
    // The low X side is object 4; the other boundary faces have none.
    EXPECT_EQ(l.NoFaceBS0, s.grid.NoFaceBS - 28);
    const UskListView flow = uskCellList(s, kUskPhaseFlow);
    EXPECT_EQ(flow.size(), s.grid.NoCells);
    EXPECT_EQ(flow.at(5), 5);
    EXPECT_EQ(uskFaceList(s, kUskPhaseSpace).size(), s.grid.NoFaceXYZ);
    EXPECT_EQ(uskCellList(s, kUskPhaseStruct).size(), 0);
    EXPECT_THROW(uskCellList(s, 3), ft::StopError);
    EXPECT_THROW(uskFaceList(s, 7), ft::StopError);
  }
  for (i32 P : {1, 2, 4})
    for (i32 me = 0; me < P; ++me) {
      const UskGridService s = build({true, true, true, true}, P, me);
      const UskGrid& g = s.grid;
      const UskLists& l = s.lists;
      const std::string at = std::to_string(me) + "/" + std::to_string(P);
      const UskListView flow = uskCellList(s, kUskPhaseFlow),
                        solid = uskCellList(s, kUskPhaseStruct);
      // Each cell is in one phase; own entries come first; lists ascend.
      std::set<i32> seen;
      for (const UskListView* lv : {&flow, &solid}) {
        for (i32 k = 1; k <= lv->size(); ++k) {
          const i32 c = lv->at(k);
          EXPECT_TRUE(seen.insert(c).second) << at;
          EXPECT_EQ(k <= lv->own(), c <= g.IsCVL) << at;
          if (k > 1) {
            EXPECT_LT(lv->at(k - 1), c);
          }
        }
      }
      EXPECT_EQ(static_cast<i32>(seen.size()), g.IpCVL - g.IpCVF + 1) << at;
      for (i32 k = 1; k <= l.NoStructCells; ++k)
        EXPECT_EQ(g.usmats(l.clStructList[static_cast<std::size_t>(k - 1)]), 1);
      // Faces: flow, structure and contact faces split the local faces.
      const UskListView ff = uskFaceList(s, kUskPhaseFlow), fs = uskFaceList(s, kUskPhaseStruct),
                        fc = uskContactFaceList(s);
      EXPECT_EQ(ff.size() + fs.size() + fc.size(), g.IFXYZ_P) << at;
      for (const UskListView* lv : {&ff, &fs, &fc})
        for (i32 k = 1; k <= lv->size(); ++k)
          EXPECT_EQ(k <= lv->own(), lv->at(k) <= g.IFXYZ_L) << at;
      for (i32 k = 1; k <= fc.size(); ++k) {
        const UskFaceXYZ& r = g.facexyz(fc.at(k));
        // The solid layer lies above: POS is the structure cell, the normal points down into NEG.
        EXPECT_EQ(g.usmats(g.posCell(fc.at(k))), 1);
        EXPECT_FALSE(uskContactSides(r).flowIsPOS);
        EXPECT_EQ(r.Normal[2], -1.0f);
      }
    }
  // The 16 coarse faces under the solid layer; a part shares a halo contact face with one other.
  EXPECT_EQ(build({true, true, true, true}).lists.NoFCFaces, 16);
  i32 contact2 = 0;
  for (i32 me = 0; me < 4; ++me) {
    const UskLists l = build({true, true, true, true}, 4, me).lists;
    contact2 += 2 * l.NoFCFacesOwn + (l.NoFCFaces - l.NoFCFacesOwn);
  }
  EXPECT_EQ(contact2, 2 * 16);
}

TEST(MgUnstruct, SparseRowStarts) {
  {
    const UskGridService s = build({true, false, false, false});
    const UskArray<i32>& a = s.csr.csrSpaceBeg.AINDEX;
    ASSERT_EQ(a.size(), s.grid.NoCells + 1);
    EXPECT_EQ(a(1), 1);
    EXPECT_EQ(a(s.grid.NoCells + 1) - 1, s.grid.NoCells + 2 * s.grid.NoFaceXYZ);
    EXPECT_FALSE(s.csr.csrFlowBeg.exists());
    EXPECT_FALSE(s.csr.csrStructBeg.exists());
    EXPECT_TRUE(s.csr.flowles_pos.empty());
  }
  for (i32 P : {1, 2, 4})
    for (i32 me = 0; me < P; ++me) {
      const UskGridService s = build({true, true, true, true}, P, me);
      const UskGrid& g = s.grid;
      const UskLists& l = s.lists;
      const UskCSRIndex& csr = s.csr;
      const std::string at = std::to_string(me) + "/" + std::to_string(P);
      // Rows hold the diagonal and the own faces inside the phase; halo faces add nothing.
      std::map<i32, i32> all, flow, solid;
      for (i32 f = 1; f <= g.IFXYZ_L; ++f) {
        const i32 p = g.posCell(f), n = g.negCell(f);
        ++all[p];
        ++all[n];
        if (g.usmatf(p) > 0 && g.usmatf(n) > 0) ++flow[p], ++flow[n];
        if (g.usmats(p) > 0 && g.usmats(n) > 0) ++solid[p], ++solid[n];
      }
      for (i32 k = 1; k <= g.IsCVL - g.IsCVF + 1; ++k)
        EXPECT_EQ(csr.csrSpaceBeg.AINDEX(k + 1) - csr.csrSpaceBeg.AINDEX(k),
                  all[g.IsCVF - 1 + k] + 1)
            << at;
      const struct {
        const UskRowIndex& r;
        i32 count;
        const std::vector<i32>& cells;
        i32 own;
        std::map<i32, i32>& faces;
        const std::vector<i32>& fl;
        const std::vector<i32>& pos;
        const std::vector<i32>& neg;
      } phases[2] = {{csr.csrFlowBeg, l.NoFlowCells, l.clFlowList, l.NoFlowCellsOwn, flow,
                      l.fcFlowList, csr.flowles_pos, csr.flowles_neg},
                     {csr.csrStructBeg, l.NoStructCells, l.clStructList, l.NoStructCellsOwn, solid,
                      l.fcStructList, csr.structles_pos, csr.structles_neg}};
      for (const auto& ph : phases) {
        // Only an explicit cell list has rows of its own.
        ASSERT_EQ(ph.r.exists(), ph.count > 0) << at;
        if (ph.count <= 0) continue;
        ASSERT_EQ(ph.r.AINDEX.size(), ph.own + 1) << at;
        if (ph.own > 0) {
          EXPECT_EQ(ph.r.AINDEX(1), 1);
        }
        for (i32 k = 1; k <= ph.own; ++k)
          EXPECT_EQ(ph.r.AINDEX(k + 1) - ph.r.AINDEX(k),
                    ph.faces[ph.cells[static_cast<std::size_t>(k - 1)]] + 1)
              << at;
        ASSERT_EQ(ph.pos.size(), ph.fl.size());
        for (std::size_t i = 0; i < ph.fl.size(); ++i) {
          EXPECT_EQ(ph.cells[static_cast<std::size_t>(ph.pos[i] - 1)], g.posCell(ph.fl[i])) << at;
          EXPECT_EQ(ph.cells[static_cast<std::size_t>(ph.neg[i] - 1)], g.negCell(ph.fl[i])) << at;
        }
      }
    }
}

TEST(MgUnstruct, SerialExchangeTouchesNothing) {
  UskGridService s = build({true, false, false, false});
  std::vector<double> a(static_cast<std::size_t>(s.grid.NoCells), 7.0);
  std::vector<float> b(a.size(), 3.0f);
  std::vector<i32> c(a.size(), -2);
  uskReal8Exchange(s.grid, a);
  uskReal4Exchange(s.grid, b);
  uskIntExchange(s.grid, c);
  EXPECT_EQ(a, std::vector<double>(a.size(), 7.0));
  EXPECT_EQ(b, std::vector<float>(a.size(), 3.0f));
  EXPECT_EQ(c, std::vector<i32>(a.size(), -2));
}

TEST(MgUnstruct, LineOfCells) {
  for (bool periodic : {false, true}) {
    MgUnstructSpec sp;
    sp.coarse = {10, 1, 1};
    sp.extent = {5.0f, 1.0f, 1.0f};
    sp.refine = false;
    sp.periodicX = periodic;
    UskGridService s;
    mgUnstructBox(sp, s);
    const UskGrid& g = s.grid;
    EXPECT_EQ(g.NoCells, 10);
    EXPECT_EQ(g.NoFaceXYZ, periodic ? 10 : 9);
    EXPECT_EQ(g.NoFaceBS, 4 * 10 + (periodic ? 0 : 2));
    EXPECT_EQ(g.NFY, 1);
    EXPECT_EQ(g.usLevelMaskX[0] + g.usLevelMaskY[0] + g.usLevelMaskZ[0], 0);
    for (i32 f = 1; f <= g.NoFaceXYZ; ++f) {
      const UskFaceXYZ& r = g.facexyz(f);
      EXPECT_EQ(r.POS, f == 10 ? 1 : r.NEG + 1);
      EXPECT_FLOAT_EQ(r.Weight, 0.5f);
      EXPECT_FLOAT_EQ(r.Area, 1.0f);
      EXPECT_FLOAT_EQ(r.Centre[0], 0.5f * static_cast<float>(f));
    }
    EXPECT_FLOAT_EQ(g.cells(3).Centre[0], 1.25f);
    EXPECT_EQ(s.csr.csrSpaceBeg.AINDEX(11) - 1, 10 + 2 * g.NoFaceXYZ);
  }
}

TEST(MgUnstruct, BadSpecsStop) {
  UskGridService s;
  MgUnstructSpec sp;
  sp.coarse = {3, 4, 4};
  EXPECT_THROW(mgUnstructBox(sp, s), ft::StopError);
  sp.refine = false;
  EXPECT_NO_THROW(mgUnstructBox(sp, s));
  sp.coarse = {1, 4, 4};
  EXPECT_NO_THROW(mgUnstructBox(sp, s));
  sp.periodicX = true;  // a cell would be its own periodic neighbour
  EXPECT_THROW(mgUnstructBox(sp, s), ft::StopError);
  sp.periodicX = false;
  sp.tilt = 0.5f;  // no middle X plane to tilt
  EXPECT_THROW(mgUnstructBox(sp, s), ft::StopError);
  sp.coarse = {4, 4, 4};
  sp.tilt = 1.0f;  // ±0.5 along X, past the planes 0.25 beside it
  EXPECT_THROW(mgUnstructBox(sp, s), ft::StopError);
  sp.tilt = 0.4f;
  EXPECT_NO_THROW(mgUnstructBox(sp, s));
  sp.tilt = 0;
  sp.coarse = {4, 0, 4};
  EXPECT_THROW(mgUnstructBox(sp, s), ft::StopError);
  sp.coarse = {4, 4, 4};
  sp.NoProc = 2;
  sp.MyID = 2;
  EXPECT_THROW(mgUnstructBox(sp, s), ft::StopError);
}

}  // namespace
