/*
 * Computes sizes, distances, normals, weights and boundary values of the cells and faces, and
 * reorders arrays by a permutation. The face routines start from the stored centres and let
 * periodicShifts move one cell next to the face as CycFlags demands. Those flags and the weights
 * come from uskFaceRules, so it must have run before distances or interpolated points of periodic
 * faces are asked for. The level masks must likewise be set before the box of an ordinary cell is
 * read. The kits gather what the per-face and per-cell routines need from the context.
 */
#include "core/grid/uskGeom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/base/acContext.h"
#include "core/grid/uskLists.h"
#include "ftools/atVector.h"

namespace hc {

namespace {

using i32 = std::int32_t;

constexpr std::uint16_t kUskPoorCellBits = 0x7;  // clflags bits 0-2: a cell of poor quality

std::size_t at(int axis) {
  return static_cast<std::size_t>(axis);
}

float dot(const UskVec3& a, const UskVec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The periodic shifts of inner face r, in the order X, Y, Z, the generator zone, pair A, pair
// B: move(true, axis, s) moves the POS centre by +s along the axis, move(false, axis, s) the
// NEG centre by -s. dP = P - C decides which side moves along an axis (P moves when C lies
// beyond it), taken again after the Z shift for the generator zone.
template <class V, class Move>
void periodicShifts(const UskFaceKit& k, const UskFaceXYZ& r, V dP, Move&& move) {
  const std::uint16_t cyc = r.CycFlags;
  // With Size 10 and a face at x = 0 between P at 0.5 and N at 9.5, dP is 0.5 and N moves to -0.5.
  // With the face at x = 10, dP is -9.5 and P moves to 10.5. dP is a copy, updated here so that a
  // second shift along the same axis sees the moved P.
  const auto shift = [&](int axis, float size) {
    if (dP[at(axis)] < 0) {
      dP[at(axis)] += size;
      move(true, axis, size);
    } else {
      move(false, axis, size);
    }
  };
  for (int a = 0; a < 3; ++a)
    if (cyc & kUskCycAxis[at(a)]) shift(a, k.g->Size[at(a)]);
  if (cyc & kUskCycPIG) shift(2, k.SizePIG);
  // The pair vectors carry their own direction, so there is no test of sides: the NEG centre is
  // the one that moves.
  for (const auto& [bit, vec] : {std::pair{kUskCycPairA, &k.VEC_AC}, {kUskCycPairB, &k.VEC_BD}})
    if (cyc & bit)
      for (int a = 0; a < 3; ++a) move(false, a, (*vec)[at(a)]);
}

// P - C and C - N of the face before the shifts.
template <class V>
void centreDistances(const UskGrid& g, const UskFaceXYZ& r, i32 face, V& dP, V& dN) {
  const UskVec3& P = g.cells(g.posCell(face)).Centre;
  const UskVec3& N = g.cells(g.negCell(face)).Centre;
  for (std::size_t a = 0; a < 3; ++a) {
    // Widening before the subtraction lets the double version keep digits that a single-precision
    // difference of two near coordinates would round away.
    dP[a] = typename V::value_type{P[a]} - r.Centre[a];
    dN[a] = typename V::value_type{r.Centre[a]} - N[a];
  }
}

// Moves element i to position perm[i] in place, one cycle at a time: {10, 20, 30} with perm {2, 3,
// 1} becomes {30, 10, 20}. A negated entry marks an element already moved, which ends a cycle and
// keeps later starts from repeating it. perm must hold each of 1..n exactly once; a zero or a
// number beyond n would index outside the array.
template <class T>
void permute(std::span<T> a, std::span<i32> perm) {
  const i32 n = static_cast<i32>(std::min(a.size(), perm.size()));
  const auto p = [&](i32 i) -> i32& { return perm[static_cast<std::size_t>(i - 1)]; };
  const auto v = [&](i32 i) -> T& { return a[static_cast<std::size_t>(i - 1)]; };
  for (i32 i = 1; i <= n; ++i) {
    if (p(i) < 0) continue;
    i32 cur = i;
    T carried = v(i);
    for (;;) {
      const i32 b = p(cur);
      const T kept = v(b);
      v(b) = carried;
      p(cur) = -b;
      cur = b;
      carried = kept;
      if (p(cur) < 0) break;
    }
  }
  // Removes the marks, so the caller gets its list back unchanged.
  for (i32 i = 1; i <= n; ++i) p(i) = std::abs(p(i));
}

template <class Nodes>
void copyNodes(const UskArray<Nodes>& whole, const UskArray<Nodes>& own, bool parallel, i32 i,
               Nodes& nodes) {
  nodes = parallel ? own(i) : whole(i);
}

}  // namespace

// ---- cells --------------------------------------------------------------------------------

void uskSetLevelMasks(UskGrid& g) {
  g.usLevelMaskX.fill(0);
  g.usLevelMaskY.fill(0);
  g.usLevelMaskZ.fill(0);
  for (i32 L = 0; L <= g.MaxLevel && L < kUskMaxLevels; ++L) {
    // The finest boxes a cell of level L spans beyond its first: with MaxLevel 3 the levels 0 to 3
    // give 7, 3, 1, 0. A direction that is one box thick, or Z without refinement, keeps 0.
    const i32 m = (i32{1} << (g.MaxLevel - L)) - 1;
    const std::size_t l = static_cast<std::size_t>(L);
    g.usLevelMaskX[l] = g.NFX == 1 ? 0 : m;
    g.usLevelMaskY[l] = g.NFY == 1 ? 0 : m;
    g.usLevelMaskZ[l] = g.NFZ == 1 || g.IsNoRefZ ? 0 : m;
  }
}

void uskCellBoundingBox(const UskGrid& g, std::int32_t cell, UskVec3& min, UskVec3& max) {
  const UskCell& r = g.cells(cell);
  if (g.clflags(cell) & kUskCellBox) {
    for (std::size_t a = 0; a < 3; ++a) {
      min[a] = r.Centre[a] - 0.5f * r.size[a];
      max[a] = r.Centre[a] + 0.5f * r.size[a];
    }
    return;
  }
  const std::size_t L = static_cast<std::size_t>(r.level);
  min = {g.usxf(r.ix), g.usyf(r.iy), g.uszf(r.iz)};
  // The cell starts at its own index and ends at the upper side of its last fine box: ix = 5 with
  // mask 3 runs from usxf(5) to usxl(8).
  max = {g.usxl(r.ix + g.usLevelMaskX[L]), g.usyl(r.iy + g.usLevelMaskY[L]),
         g.uszl(r.iz + g.usLevelMaskZ[L])};
}

UskVec3 uskCellSize(const UskGrid& g, std::int32_t cell) {
  if (g.clflags(cell) & kUskCellBox) return g.cells(cell).size;
  UskVec3 lo{}, hi{};
  uskCellBoundingBox(g, cell, lo, hi);
  return {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
}

// Flattens the face by zeroing the second coordinate of its points, takes the area there and
// multiplies it by the largest second coordinate found. The caller's points are overwritten, so a
// second call on them returns 0. Kind 12 is the quadrilateral 1, 2, 6, 5 cut along 1-6, so it
// needs six points in the array; an unlisted kind gives 0.
float uskCylFaceArea(int kind, int n, const ft::CutCode& code, float* points) {
  float A = 0.0f;
  for (int k = 0; k < n; ++k) {
    A = std::max(A, points[3 * k + 1]);
    points[3 * k + 1] = 0.0f;
  }
  const auto p = [points](int node) { return points + 3 * (node - 1); };
  float area = 0.0f;
  switch (kind) {
    case 12:
      area = std::fabs(ft::areatri(p(1), p(2), p(6))) + std::fabs(ft::areatri(p(1), p(6), p(5)));
      break;
    case 13:
      area = std::fabs(ft::areatri(p(1), p(2), p(3)));
      break;
    case 25:
      area = ft::areacutface(3, n, points, code);
      break;
    default:
      break;
  }
  return area * A;
}

// ---- inner faces --------------------------------------------------------------------------

UskFaceKit uskFaceKit(const HcContext& c) {
  const cf::KidMain& m = c.cas.Main;
  // The grid is pointed to but the zone size and pair vectors are copied, so a kit made before
  // those change keeps the old values.
  UskFaceKit k;
  k.g = &c.ugrid.grid;
  k.SizePIG = c.pig.SizePIG;
  k.VEC_AC = {m.VEC_AC_X, m.VEC_AC_Y, m.VEC_AC_Z};
  k.VEC_BD = {m.VEC_BD_X, m.VEC_BD_Y, m.VEC_BD_Z};
  return k;
}

namespace {

template <class V>
void dist2XYZ(const UskFaceKit& k, std::int32_t face, V& DistPOS, V& DistNEG) {
  const UskFaceXYZ& r = k.g->facexyz(face);
  centreDistances(*k.g, r, face, DistPOS, DistNEG);
  // Both distances grow by s: P moves by +s in P - C, and N moves by -s in C - N.
  periodicShifts(k, r, DistPOS,
                 [&](bool pos, int a, float s) { (pos ? DistPOS : DistNEG)[at(a)] += s; });
}

}  // namespace

void uskDist2XYZ(const UskFaceKit& k, std::int32_t face, UskVec3& DistPOS, UskVec3& DistNEG) {
  dist2XYZ(k, face, DistPOS, DistNEG);
}

void uskDist2XYZ(const UskFaceKit& k, std::int32_t face, UskVec3d& DistPOS, UskVec3d& DistNEG) {
  dist2XYZ(k, face, DistPOS, DistNEG);
}

void uskDist2Face(const UskFaceKit& k, std::int32_t face, UskVec3& DistPOS, UskVec3& DistNEG) {
  const UskFaceXYZ& r = k.g->facexyz(face);
  UskVec3 dP{};
  centreDistances(*k.g, r, face, dP, DistNEG);
  // Both results run from the cell centre to the face here, so DistPOS has the opposite sign to
  // uskDist2XYZ and a shift of P is subtracted. dP keeps the unflipped sign for the choice of
  // side.
  for (std::size_t a = 0; a < 3; ++a) DistPOS[a] = -dP[a];
  periodicShifts(k, r, dP, [&](bool pos, int a, float s) {
    if (pos)
      DistPOS[at(a)] -= s;
    else
      DistNEG[at(a)] += s;
  });
}

void uskFaceVectors(const UskFaceKit& k, std::int32_t face, UskVec3& PFace_LIN, UskVec3& Delta_FACE,
                    UskVec3& Dist_PN) {
  const UskGrid& g = *k.g;
  const UskFaceXYZ& r = g.facexyz(face);
  UskVec3 P = g.cells(g.posCell(face)).Centre;
  UskVec3 N = g.cells(g.negCell(face)).Centre;
  const UskVec3 dP{P[0] - r.Centre[0], P[1] - r.Centre[1], P[2] - r.Centre[2]};
  periodicShifts(k, r, dP, [&](bool pos, int a, float s) {
    if (pos)
      P[at(a)] += s;
    else
      N[at(a)] -= s;
  });
  const float w = r.Weight;
  for (std::size_t a = 0; a < 3; ++a) {
    // The weight belongs to the NEG cell: with P at distance 1 and N at distance 3 it is 0.25, so
    // the nearer P counts 0.75. Both centres are already shifted.
    PFace_LIN[a] = w * N[a] + (1.0f - w) * P[a];
    Delta_FACE[a] = r.Centre[a] - PFace_LIN[a];
    Dist_PN[a] = P[a] - N[a];
  }
}

// A contact face whose flow cell is not POS gets its normal reversed; the stored record stays as
// it is.
UskVec3 uskFaceNormal(const UskGrid& g, std::int32_t face) {
  const UskFaceXYZ& r = g.facexyz(face);
  if ((r.flags & kUskFaceContact) && !uskContactSides(r).flowIsPOS)
    return {-r.Normal[0], -r.Normal[1], -r.Normal[2]};
  return r.Normal;
}

void uskFaceNormalDistances(const UskFaceKit& k, std::int32_t face, UskVec3& corrP,
                            UskVec3& corrN) {
  UskVec3 DistPOS{}, DistNEG{};
  uskDist2XYZ(k, face, DistPOS, DistNEG);
  const UskVec3 n = uskFaceNormal(*k.g, face);
  const float dP = std::fabs(dot(DistPOS, n)), dN = std::fabs(dot(DistNEG, n));
  // Where n points from NEG to POS, these lead from each cell centre to the line through the face
  // centre along n: DistPOS (1, 0.2, 0) with n = (1, 0, 0) gives corrP (0, -0.2, 0).
  for (std::size_t a = 0; a < 3; ++a) {
    corrP[a] = dP * n[a] - DistPOS[a];
    corrN[a] = DistNEG[a] - dN * n[a];
  }
}

// Accepts a signed face number. The solid cell comes back without its sign, which IsStructOwn
// reports instead: a solid side of -57 returns 57 and false. Zero means the face is no contact
// face.
std::int32_t uskBSFaceSide(const UskGrid& g, std::int32_t face, bool& IsStructOwn,
                           bool& IsFlowOwn) {
  const UskFaceXYZ& r = g.facexyz(std::abs(face));
  IsStructOwn = IsFlowOwn = false;
  if (!(r.flags & kUskFaceContact)) return 0;
  const UskContactSides side = uskContactSides(r);
  IsStructOwn = side.solid > 0;
  IsFlowOwn = side.flow > 0;
  return std::abs(side.solid);
}

UskFaceRuleKit uskFaceRuleKit(const HcContext& c) {
  const cf::KidMain& m = c.cas.Main;
  UskFaceRuleKit k;
  k.geom = uskFaceKit(c);
  k.IsCycleBC = {m.IsCycleBCX, m.IsCycleBCY, m.IsCycleBCZ};
  k.CycleBC_ID = {m.CycleBC_ID_X, m.CycleBC_ID_Y, m.CycleBC_ID_Z};
  k.ISCYCLEBC_INCL = m.ISCYCLEBC_INCL;
  k.CycleBC_ID_AXY = m.CycleBC_ID_AXY;
  k.CycleBC_ID_BXY = m.CycleBC_ID_BXY;
  k.IsPOOR_MESH = c.usk.IsPOOR_MESH;
  return k;
}

bool uskFaceRules(const UskFaceRuleKit& k, UskGrid& g, std::int32_t face) {
  UskFaceXYZ& r = g.facexyz(face);
  const i32 P = g.posCell(face), N = g.negCell(face);
  std::uint16_t cyc = 0;
  if ((r.flags & kUskFaceContact) && g.usmatf(P) > 0) cyc |= kUskCycContactFlowPOS;
  for (std::size_t a = 0; a < 3; ++a)
    if (k.IsCycleBC[a] && r.ObjID == k.CycleBC_ID[a]) cyc |= kUskCycAxis[a];
  if (k.ISCYCLEBC_INCL) {
    if (r.ObjID == k.CycleBC_ID_AXY) cyc |= kUskCycPairA;
    if (r.ObjID == k.CycleBC_ID_BXY) cyc |= kUskCycPairB;
  }
  // Must be stored before uskDist2XYZ, which reads these flags to shift the centres; otherwise the
  // weight of a periodic face would use the distance across the whole domain.
  r.CycFlags = cyc;
  UskVec3 dP{}, dN{};
  uskDist2XYZ(k.geom, face, dP, dN);
  const float p = std::fabs(dot(dP, r.Normal)), n = std::fabs(dot(dN, r.Normal));
  // Distances along the normal, so skewness does not enter. At least one centre must lie off the
  // face plane, or the division is 0 by 0.
  r.Weight = p / (n + p);
  const bool poor =
      k.IsPOOR_MESH && ((g.clflags(P) & kUskPoorCellBits) || (g.clflags(N) & kUskPoorCellBits));
  // Adding equals setting the bit, since the flags were rebuilt above without it.
  if (poor) r.CycFlags += kUskCycPoor;
  return poor;
}

// ---- boundary faces -----------------------------------------------------------------------

UskVec3 uskBSFaceProjPoint(const UskGrid& g, std::int32_t face) {
  const UskFaceBS& b = g.facebs(face);
  const UskVec3& C = g.cells(b.Cell).Centre;
  const UskVec3 d{b.Centre[0] - C[0], b.Centre[1] - C[1], b.Centre[2] - C[2]};
  const float s = std::fabs(dot(d, b.Normal));
  // Where the normal points from the face into the cell, this cancels the normal part of d: d =
  // (1, 0.2, 0) with normal (-1, 0, 0) gives (0, 0.2, 0). The result is an offset from the cell
  // centre, not a position.
  return {d[0] + s * b.Normal[0], d[1] + s * b.Normal[1], d[2] + s * b.Normal[2]};
}

UskBSValueKit uskBSValueKit(const HcContext& c) {
  return {&c.ugrid.grid, &c.fields.usF8, &c.fields.clgrad, c.fields.IsPHI_BNCV_2ORDER};
}

double uskValueOnBSFace(const UskBSValueKit& k, std::int32_t face, std::int32_t cell,
                        std::int32_t iphi) {
  if (iphi == 0) return 0.0;
  const double v = (*k.usF8)(cell, iphi);
  if (!k.IsPHI_BNCV_2ORDER) return v;
  const UskVec3 d = uskBSFaceProjPoint(*k.g, face);
  const cf::Array<double, 3>& G = *k.clgrad;
  // Relies on the three components lying next to each other in memory, as the first index runs
  // fastest. A value of 300 with gradient (50, 10, 0) and offset (0, 0.2, 0) gives 302.
  const double* g = &G(1, cell, iphi);
  return v + (g[0] * d[0] + g[1] * d[1] + g[2] * d[2]);
}

// ---- per-cell quantities ------------------------------------------------------------------

UskStrainKit uskStrainKit(const HcContext& c) {
  const AcPhiIndex& p = c.cas.PhiIdx;
  return {&c.fields.clgrad, {p.IUGX, p.IUGY, p.IUGZ}};
}

void uskCellStrainRate(const UskStrainKit& k, std::int32_t cell, UskMat3& S) {
  UskMat3 G{};
  for (std::size_t i = 0; i < 3; ++i) {
    const i32 iphi = k.IUG[i];
    // A velocity component that is not solved has index 0; its row stays zero instead of reading a
    // column that does not exist.
    if (iphi == 0) continue;
    const double* g = &(*k.clgrad)(1, cell, iphi);
    for (std::size_t j = 0; j < 3; ++j) G[i][j] = g[j];
  }
  // The symmetric half of the gradient: a lone G[0][1] = 4 gives S[0][1] = S[1][0] = 2.
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) S[i][j] = 0.5 * (G[i][j] + G[j][i]);
}

std::int32_t uskCurVOFMapBit1(const cf::Array<std::int32_t, 2>& clMapVOFCV, std::int32_t cell) {
  // Bit 1 is the one worth 2: a map value of 6 gives 1, a value of 5 gives 0.
  return (clMapVOFCV(cell, 1) >> 1) & 1;
}

// ---- face density -------------------------------------------------------------------------

UskFaceDensKit uskFaceDensKit(const HcContext& c) {
  UskFaceDensKit k;
  k.g = &c.ugrid.grid;
  k.RhoG = &c.marr.u.RhoG;
  k.usF8 = &c.fields.usF8;
  k.fcFracVOF = &c.marr.u.fcFracVOF;
  k.IVOF = c.cas.PhiIdx.IVOF;
  k.ComprsPF = c.fields.ComprsPF;
  k.AlfaPF_CDS = c.fields.AlfaPF_CDS;
  k.IsSMO_VOFPROP = c.model.IsSMO_VOFPROP;
  // The text option becomes a bool here; any other text gives false.
  k.FracTrue = c.model.VofForFMassID == "FRACTRU";
  k.RhoFaceModel = c.solver.Set.RhoFaceModel;
  k.DensFLU = c.model.DensFLU;
  k.DensGAS = c.model.DensGAS;
  return k;
}

// ---- node numbers and permutations ----------------------------------------------------------

void uskGetCellNodes(const UskGrid& g, bool parallel, std::int32_t cell, UskCellNodes& nodes) {
  // The same index goes to either array, so the cell number must be in the numbering of the one
  // that parallel selects.
  copyNodes(g.cell_nodes, g.cell_nodes_sd, parallel, cell, nodes);
}

void uskGetFaceXYZNodes(const UskGrid& g, bool parallel, std::int32_t face, UskFaceNodes& nodes) {
  copyNodes(g.face_xyz_nodes, g.face_xyz_nodes_sd, parallel, face, nodes);
}

void uskGetFaceBSNodes(const UskGrid& g, bool parallel, std::int32_t face, UskFaceNodes& nodes) {
  copyNodes(g.face_bs_nodes, g.face_bs_nodes_sd, parallel, face, nodes);
}

// The list is marked during the call and restored at its end, so one list can reorder several
// arrays in turn but not at the same time from several threads.
void uskPermuteByList(std::span<double> a, std::span<std::int32_t> perm) {
  permute(a, perm);
}

void uskPermuteIntByList(std::span<std::int32_t> a, std::span<std::int32_t> perm) {
  permute(a, perm);
}

void uskPermuteR4ByList(std::span<float> a, std::span<std::int32_t> perm) {
  permute(a, perm);
}

}  // namespace hc
