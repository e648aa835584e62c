// Geometry of the cells and faces of the unstructured grid (parall/uskGrid.h): the box and size
// of a cell, the level masks, the ZR area of a sector cell, the vectors between an inner face
// and its two cell centres with the periodic shifts of cyclic faces, the non-orthogonality
// corrections, the normal of a contact face, the boundary-face offset and boundary value of a
// variable, the strain rate of a cell, the face density of the mass fluxes, the node numbers of
// cells and faces, and two in-place permutations of whole-grid arrays.
//
// Every routine is a kernel: it takes its kit (the arrays and settings it reads) and the cell
// or face it works on, keeps no state and allocates nothing. The volumes of a cell by its kind
// are casefile's (casefile/uskgeom.h), which casebuild shares.
//
// Sides of an inner face (the glossary of parall/uskGrid.h): the unit normal points from NEG
// into POS, a positive flux runs from NEG to POS, and the linear interpolation of a face value
// is Weight * value(NEG) + (1 - Weight) * value(POS). Cell numbers taken from POS and NEG are
// used by absolute value (a negative number is a halo cell).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "core/equation/acFieldsState.h"
#include "ftools/atCutHex.h"
#include "parall/uskGrid.h"

namespace hc {

struct HcContext;

// CycFlags bit 9: a Z-periodic face of the periodic inlet generator's zone.
inline constexpr std::uint16_t kUskCycPIG = 512;
// The CycFlags bits that move a cell centre across a periodic boundary.
inline constexpr std::uint16_t kUskCycShifts =
    kUskCycAxis[0] | kUskCycAxis[1] | kUskCycAxis[2] | kUskCycPIG | kUskCycPairA | kUskCycPairB;
// The generator zone's length while no periodic inlet generator is set up.
inline constexpr float kUskNoPIGSize = 1e20f;

using UskMat3 = std::array<std::array<double, 3>, 3>;
using UskVec3d = std::array<double, 3>;

// ---- cells --------------------------------------------------------------------------------

// The level masks: for level L = 0..MaxLevel, 2^(MaxLevel - L) - 1 along an axis of more than
// one finest column (Z not when IsNoRefZ), else 0.
void uskSetLevelMasks(UskGrid& g);

// The box of the cell: Centre -+ size / 2 when clflags bit 8 is set, else its columns on the
// background grid (usxf(ix)..usxl(ix + usLevelMaskX(level)), and alike along Y and Z).
void uskCellBoundingBox(const UskGrid& g, std::int32_t cell, UskVec3& min, UskVec3& max);
// The extents of that box (the cell's size when bit 8 is set).
UskVec3 uskCellSize(const UskGrid& g, std::int32_t cell);

// The ZR area of a cell of the sector grid from its n vertices (r, angle, z): the vertices are
// laid into the r-z plane (their angles set to 0 in `points`), and the area of the cell's side
// there (kind 12 the triangles of vertices 1, 2, 6 and 1, 6, 5; 13 the triangle 1, 2, 3; 25 its
// face 3; any other kind 0) is scaled by the largest angle of the vertices.
float uskCylFaceArea(int kind, int n, const ft::CutCode& code, float* points);

// ---- inner faces --------------------------------------------------------------------------

// What the face-vector routines read: the grid (cell centres, faces, the periods Size), the
// generator zone's length and the shifts of the two inclined periodic pairs.
struct UskFaceKit {
  const UskGrid* g = nullptr;
  float SizePIG = kUskNoPIGSize;
  UskVec3 VEC_AC{}, VEC_BD{};
};
// The kit of the context's grid and case.
UskFaceKit uskFaceKit(const HcContext& c);

// DistPOS = P - C and DistNEG = C - N (P, N the POS and NEG cell centres, C the face centre),
// the periodic shifts applied to them: for each periodic axis of the face (CycFlags bits 1-3)
// P moves by +Size when C lies beyond P along it, else N by -Size; bit 9 the same along Z with
// SizePIG; pair A moves N by -VEC_AC, pair B by -VEC_BD.
void uskDist2XYZ(const UskFaceKit& k, std::int32_t face, UskVec3& DistPOS, UskVec3& DistNEG);
// The same in double precision (the differences of the single-precision centres exact).
void uskDist2XYZ(const UskFaceKit& k, std::int32_t face, UskVec3d& DistPOS, UskVec3d& DistNEG);
// DistPOS = C - P and DistNEG = C - N, shifted alike.
void uskDist2Face(const UskFaceKit& k, std::int32_t face, UskVec3& DistPOS, UskVec3& DistNEG);
// With the shifted centres and w = Weight: PFace_LIN = w N + (1 - w) P, Delta_FACE = C -
// PFace_LIN, Dist_PN = P - N.
void uskFaceVectors(const UskFaceKit& k, std::int32_t face, UskVec3& PFace_LIN, UskVec3& Delta_FACE,
                    UskVec3& Dist_PN);
// The face's normal pointing into POS: Normal, reversed for a contact face whose POS cell is
// the structure cell (CycFlags bit 0 clear).
UskVec3 uskFaceNormal(const UskGrid& g, std::int32_t face);
// The non-orthogonality corrections: with DistPOS, DistNEG of uskDist2XYZ, n = uskFaceNormal,
// dP = |DistPOS . n|, dN = |DistNEG . n|: corrP = dP n - DistPOS, corrN = DistNEG - dN n.
void uskFaceNormalDistances(const UskFaceKit& k, std::int32_t face, UskVec3& corrP, UskVec3& corrN);
// The structure-side cell of a contact face (the face by its absolute value): POS when CycFlags
// bit 0 is clear, else NEG, by absolute value; whether the structure side and the flow side are
// own cells. 0 (and both false) for a face that is not a contact face.
std::int32_t uskBSFaceSide(const UskGrid& g, std::int32_t face, bool& IsStructOwn, bool& IsFlowOwn);

// The settings of the face rules of the grid reader: the periodic boundaries and pairs of the
// case and the poor-mesh switch.
struct UskFaceRuleKit {
  UskFaceKit geom;
  std::array<bool, 3> IsCycleBC{};
  std::array<std::int32_t, 3> CycleBC_ID{-1, -1, -1};
  bool ISCYCLEBC_INCL = false;
  std::int32_t CycleBC_ID_AXY = -1, CycleBC_ID_BXY = -1;
  bool IsPOOR_MESH = false;
};
UskFaceRuleKit uskFaceRuleKit(const HcContext& c);

// CycFlags and Weight of inner face f from its flags, ObjID and cells: bit 0 a contact face
// whose POS cell has a flow material; bits 1-3 a face of the X, Y, Z periodic boundary (ObjID
// the boundary's id); with ISCYCLEBC_INCL bits 4 and 5 a face of pair A or B; Weight =
// |DistPOS . n| / (|DistNEG . n| + |DistPOS . n|) from uskDist2XYZ and the stored Normal; with
// IsPOOR_MESH +256 when a cell of the face has any of clflags bits 0-2. Returns whether the
// face is poor.
bool uskFaceRules(const UskFaceRuleKit& k, UskGrid& g, std::int32_t face);

// ---- boundary faces -----------------------------------------------------------------------

// (F - C) + |(F - C) . n| n, F the face centre, n its normal, C the centre of its cell: the
// offset of F from the foot of the perpendicular from C when n points into the cell.
UskVec3 uskBSFaceProjPoint(const UskGrid& g, std::int32_t face);

// What uskValueOnBSFace reads: the cell values and gradients of the variables and the switch
// of the second-order boundary value.
struct UskBSValueKit {
  const UskGrid* g = nullptr;
  const cf::Array<double, 2>* usF8 = nullptr;    // (cells, variable)
  const cf::Array<double, 3>* clgrad = nullptr;  // (1..3, cells, variable)
  bool IsPHI_BNCV_2ORDER = false;
};
UskBSValueKit uskBSValueKit(const HcContext& c);
// The value of variable iphi at boundary face `face` of cell `cell`: 0 for iphi 0; the cell's
// value v, with IsPHI_BNCV_2ORDER v + gradient . uskBSFaceProjPoint(face).
double uskValueOnBSFace(const UskBSValueKit& k, std::int32_t face, std::int32_t cell,
                        std::int32_t iphi);

// ---- per-cell quantities ------------------------------------------------------------------

// The velocity gradients: clgrad and the PHI numbers of UGX, UGY, UGZ (0 for a missing one).
struct UskStrainKit {
  const cf::Array<double, 3>* clgrad = nullptr;
  std::array<std::int32_t, 3> IUG{};
};
UskStrainKit uskStrainKit(const HcContext& c);
// S(i, j) = (G(i, j) + G(j, i)) / 2 with G(i, j) = du_i/dx_j of the cell (a missing velocity
// component a zero row of G).
void uskCellStrainRate(const UskStrainKit& k, std::int32_t cell, UskMat3& S);

// Bit 1 of the cell's free-surface flag word clMapVOFCV.
std::int32_t uskCurVOFMapBit1(const cf::Array<std::int32_t, 2>& clMapVOFCV, std::int32_t cell);

// ---- face density -------------------------------------------------------------------------

// What the face density reads.
struct UskFaceDensKit {
  const UskGrid* g = nullptr;
  const cf::Array<float, 2>* RhoG = nullptr;       // cell densities
  const cf::Array<double, 2>* usF8 = nullptr;      // the VOF column of the cell values
  const cf::Array<float, 2>* fcFracVOF = nullptr;  // face liquid fractions (FRACTRU)
  std::int32_t IVOF = 0;                           // 0: no VOF variable
  bool ComprsPF = false;
  float AlfaPF_CDS = 0;
  bool IsSMO_VOFPROP = false;
  bool FracTrue = false;          // VofForFMassID is "FRACTRU"
  std::int32_t RhoFaceModel = 2;  // 1 upwind, else linear
  float DensFLU = 0, DensGAS = 0;
};
UskFaceDensKit uskFaceDensKit(const HcContext& c);
// The density of inner face `face` for a flux: with lin = w rho(NEG) + (1 - w) rho(POS) and
// up = rho(NEG) for flux >= 0, else rho(POS): ComprsPF up + AlfaPF_CDS (lin - up); without VOF
// or with IsSMO_VOFPROP up for RhoFaceModel 1, else lin; otherwise alpha DensFLU + (1 - alpha)
// DensGAS with the face liquid fraction alpha (fcFracVOF for FRACTRU, else interpolated from
// the cells' VOF) clipped to 0..1 (NaN 0). Inline: the face loops of the mass fluxes call it
// on every face. The second form takes what the caller has read of the face already: its POS
// and NEG cells P and N, its Weight w and the densities of P and N.
inline float uskFaceValueInterp(const UskFaceDensKit& k, std::int32_t face, std::int32_t P,
                                std::int32_t N, float w, float rhoP, float rhoN, double flux) {
  const float lin = w * rhoN + (1.0f - w) * rhoP;
  const float up = flux >= 0.0 ? rhoN : rhoP;
  if (k.ComprsPF) return up + k.AlfaPF_CDS * (lin - up);
  if (k.IVOF == 0 || k.IsSMO_VOFPROP) return k.RhoFaceModel == 1 ? up : lin;
  float alpha =
      k.FracTrue ? (*k.fcFracVOF)(face, 1)
                 : static_cast<float>(w * (*k.usF8)(N, k.IVOF) + (1.0f - w) * (*k.usF8)(P, k.IVOF));
  if (std::isnan(alpha) || alpha < 0.0f) alpha = 0.0f;
  if (alpha > 1.0f) alpha = 1.0f;
  return alpha * k.DensFLU + (1.0f - alpha) * k.DensGAS;
}
inline float uskFaceValueInterp(const UskFaceDensKit& k, std::int32_t face, double flux) {
  const UskGrid& g = *k.g;
  const std::int32_t P = g.posCell(face), N = g.negCell(face);
  return uskFaceValueInterp(k, face, P, N, g.facexyz(face).Weight, (*k.RhoG)(P, 1), (*k.RhoG)(N, 1),
                            flux);
}

// ---- node numbers and permutations ----------------------------------------------------------

// The node numbers of a cell or face (empty slots 0): the whole-grid lists in a serial run,
// the process's own in a parallel run (they exist there only when the case has VOF).
void uskGetCellNodes(const UskGrid& g, bool parallel, std::int32_t cell, UskCellNodes& nodes);
void uskGetFaceXYZNodes(const UskGrid& g, bool parallel, std::int32_t face, UskFaceNodes& nodes);
void uskGetFaceBSNodes(const UskGrid& g, bool parallel, std::int32_t face, UskFaceNodes& nodes);

// Moves the element at position i (1..n, a[i - 1]) to position perm(i), in place, following
// the cycles of perm; perm is left as it came. n is the length of both spans.
void uskPermuteByList(std::span<double> a, std::span<std::int32_t> perm);
void uskPermuteIntByList(std::span<std::int32_t> a, std::span<std::int32_t> perm);
void uskPermuteR4ByList(std::span<float> a, std::span<std::int32_t> perm);

}  // namespace hc
