// The small services through which the structured solver reads its grid in the innermost
// loops: flag-word and material tests, neighbour materials across cyclic boundaries,
// sub-domain tests, index conversions, face values of the volume fraction, the velocity at a
// CV centre, the mixture of the species, the CV chosen for debug traces, the side code of side
// flags, two temperature means and the allocators of per-CV arrays.
//
// Most of them work on one CV, the position an iterator hands (CvPos: ix, iy, iz and the held
// position p). All are inline, allocate nothing (except the allocators) and read the grid
// through plain arrays.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/base/acKernel.h"
#include "core/case/acCase.h"
#include "core/case/acCore.h"
#include "core/equation/acModelState.h"
#include "core/grid/stkAccessState.h"
#include "core/grid/stkGrid.h"

namespace hc {

// ---- positions -------------------------------------------------------------------------------

// CV (ix, iy, iz) with its position in the arrays over the held CVs (StkGridState::held).
inline CvPos stkCvPos(const StkGridState& s, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  return {ix, iy, iz, s.held(ix, iy, iz)};
}

// ---- flag-word and material tests --------------------------------------------------------------

inline std::int32_t stkCurMap(const StkGridState& s, const CvPos& q) {
  return s.mapcv.span()[static_cast<std::size_t>(q.p)];
}

inline bool stkCurMapBit0(const StkGridState& s, const CvPos& q) {
  return (stkCurMap(s, q) & kMapEmpty) != 0;
}

inline bool stkCurMapBit1(const StkGridState& s, const CvPos& q) {
  return (stkCurMap(s, q) & kMapFlow) != 0;
}

inline bool stkCurMapBit2(const StkGridState& s, const CvPos& q) {
  return (stkCurMap(s, q) & kMapStruct) != 0;
}

inline bool stkCurIsFlowCV(const StkGridState& s, const CvPos& q) {
  return (stkCurMap(s, q) & 6) == kMapFlow;
}

inline bool stkCurIsStructCV(const StkGridState& s, const CvPos& q) {
  return (stkCurMap(s, q) & 6) == kMapStruct;
}

inline bool stkIsPlainFlowCV(const StkModelArrays& m, std::int32_t ix, std::int32_t iy,
                             std::int32_t iz) {
  return (m.MapVOFCV(ix, iy, iz) & 14) == 2;
}

inline bool stkCurIsPlainFlowCV(const StkModelArrays& m, const CvPos& q) {
  return stkIsPlainFlowCV(m, q.ix, q.iy, q.iz);
}

inline bool stkCurNoMatF(const StkGridState& s, const CvPos& q) {
  return s.g.MatF(q.ix, q.iy, q.iz) == 0;
}

// ---- neighbour materials ------------------------------------------------------------------------

// i moved by step within lo..hi: past hi a cyclic direction continues at lo + 1, past lo at
// hi - 1; otherwise 0 there.
inline std::int32_t stkShiftIndex(std::int32_t i, std::int32_t lo, std::int32_t hi,
                                  std::int32_t step, bool cyclic) {
  if (step == 0) return i;
  if (step > 0) return i < hi ? i + step : (cyclic ? lo + 1 : 0);
  return i > lo ? i + step : (cyclic ? hi - 1 : 0);
}

// The byte of a material array at CV c shifted by (dx, dy, dz) over the held CVs; 0 when the
// case has no material of the kind or the shift leaves the held CVs.
inline std::int32_t stkNeighbourMat(const StkGridState& s, const cf::Array3<std::int8_t>& mat,
                                    std::int32_t count, const CvPos& c, std::int32_t dx,
                                    std::int32_t dy, std::int32_t dz) {
  if (count == 0) return 0;
  const std::int32_t i = stkShiftIndex(c.ix, s.R[0].IDF, s.R[0].IDL, dx, s.IsCycleBC[0]);
  const std::int32_t j = stkShiftIndex(c.iy, s.R[1].IDF, s.R[1].IDL, dy, s.IsCycleBC[1]);
  const std::int32_t k = stkShiftIndex(c.iz, s.R[2].IDF, s.R[2].IDL, dz, s.IsCycleBC[2]);
  if (i == 0 || j == 0 || k == 0) return 0;
  return mat(i, j, k);
}

inline std::int32_t stkNeighbourMatF(const StkGridState& s, const CvPos& c, std::int32_t dx,
                                     std::int32_t dy, std::int32_t dz) {
  return stkNeighbourMat(s, s.g.MatF, s.NoFMat, c, dx, dy, dz);
}

inline std::int32_t stkNeighbourMatS(const StkGridState& s, const CvPos& c, std::int32_t dx,
                                     std::int32_t dy, std::int32_t dz) {
  return stkNeighbourMat(s, s.g.MatS, s.NoSMat, c, dx, dy, dz);
}

// ---- sub-domain tests ---------------------------------------------------------------------------

// The CV lies in the halo layer of a linked side of the sub-domain.
inline bool stkIsAtSubdomainLink(const StkGridState& s, std::int32_t ix, std::int32_t iy,
                                 std::int32_t iz) {
  const std::int32_t idx[3] = {ix, iy, iz};
  for (int d = 0; d < 3; ++d) {
    const std::int32_t n = s.N(d);
    if (n <= 1) continue;
    const StkRange& r = s.R[d];
    if ((idx[d] == r.IPF && r.IPF != 2) || (idx[d] == r.IPL && r.IPL != n - 1)) return true;
  }
  return false;
}

inline bool stkCurIsAtSubdomainLink(const StkGridState& s, const CvPos& c) {
  return stkIsAtSubdomainLink(s, c.ix, c.iy, c.iz);
}

// Clips i1..i2 to the property CVs of axis dir; false with both 0 when the range misses them.
inline bool stkClipToPropRange(const StkGridState& s, Axis dir, std::int32_t& i1,
                               std::int32_t& i2) {
  const StkRange& r = s.R[ax(dir)];
  if (i2 < r.IPF || i1 > r.IPL || i1 > i2) {
    i1 = 0;
    i2 = 0;
    return false;
  }
  i1 = std::max(i1, r.IPF);
  i2 = std::min(i2, r.IPL);
  return true;
}

// The line (iy, iz) of CV c in a line-wise read belongs to this process.
inline bool stkCurInHeldYZ(const StkGridState& s, const CvPos& c) {
  if (c.iz < s.R[2].IDF || c.iz > s.R[2].IDL) return false;
  return !s.IsLineX || (c.iy >= s.R[1].IDF && c.iy <= s.R[1].IDL);
}

// ---- index conversions --------------------------------------------------------------------------

inline std::int64_t stkLinearIndex(const StkGridState& s, std::int32_t ix, std::int32_t iy,
                                   std::int32_t iz) {
  return ix + std::int64_t{s.g.NX} * (iy - 1) + std::int64_t{s.g.NX} * s.g.NY * (iz - 1);
}

inline void stkIndexToIJK(const StkGridState& s, std::int64_t n, std::int32_t& ix, std::int32_t& iy,
                          std::int32_t& iz) {
  const std::int64_t plane = std::int64_t{s.g.NX} * s.g.NY;
  iz = static_cast<std::int32_t>((n + plane - 1) / plane);
  const std::int64_t r = n % plane;
  if (r == 0) {
    ix = s.g.NX;
    iy = s.g.NY;
    return;
  }
  iy = static_cast<std::int32_t>((r + s.g.NX - 1) / s.g.NX);
  ix = static_cast<std::int32_t>(r % s.g.NX);
  if (ix == 0) ix = s.g.NX;
}

// The interval of the ascending table t(1..n) that holds x, kept within 2..n-1 (a linear scan:
// the tables are short axes).
inline std::int32_t acFindInterval(std::int32_t n, std::span<const float> t, float x) {
  if (n == 1) return 1;
  if (x <= t[1]) return 2;
  if (x >= t[static_cast<std::size_t>(n - 1)]) return n - 1;
  if (n <= 2) return 1;
  for (std::int32_t i = 3; i <= n; ++i)
    if (x <= t[static_cast<std::size_t>(i - 1)]) return i - 1;
  return 1;
}

// ---- values at a CV -------------------------------------------------------------------------

// The field value of variable iphi at a CV (F8 over the held CVs).
inline double stkF8(const StkArray4<double>& F8, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                    std::int32_t iphi) {
  const std::int64_t n3 = (std::int64_t{F8.hi[0]} - F8.lo[0] + 1) *
                          (std::int64_t{F8.hi[1]} - F8.lo[1] + 1) *
                          (std::int64_t{F8.hi[2]} - F8.lo[2] + 1);
  const StkArray3<double> a{F8.data + n3 * (iphi - 1), F8.lo, F8.hi};
  return a(ix, iy, iz);
}

// The volume fraction limited to 0..1.
inline double stkGetVOFClipped(const StkArray4<double>& F8, std::int32_t IVOF, std::int32_t ix,
                               std::int32_t iy, std::int32_t iz) {
  const double v = stkF8(F8, ix, iy, iz, IVOF);
  return v <= 0 ? 0.0 : std::min(v, 1.0);
}

// The volume fraction on the face between CV i1 and the next CV i2 along axis dir,
// the other indices those of CV c: the stored face fraction (limited to 0..1, NaN as 0) when
// fracTrue, else interpolated from the CV values.
inline float stkFaceValueInterp(const StkGridState& s, const StkModelArrays& m,
                                const StkArray4<double>& F8, std::int32_t IVOF, bool fracTrue,
                                const CvPos& c, Axis dir, std::int32_t i1, std::int32_t i2) {
  std::array<std::int32_t, 3> at1{c.ix, c.iy, c.iz};
  std::array<std::int32_t, 3> at2 = at1;
  at1[ax(dir)] = i1;
  at2[ax(dir)] = i2;
  if (fracTrue) {
    const float f = dir == Axis::X   ? m.FracVOFX(at2[0], at2[1], at2[2])
                    : dir == Axis::Y ? m.FracVOFY(at2[0], at2[1], at2[2])
                                     : m.FracVOFZ(at2[0], at2[1], at2[2]);
    if (!(f > 0)) return 0.0f;
    return f > 1 ? 1.0f : f;
  }
  return static_cast<float>(stkLowWeights(s, dir)(i1) * stkF8(F8, at1[0], at1[1], at1[2], IVOF) +
                            double{stkHighWeights(s, dir)(i1)} *
                                stkF8(F8, at2[0], at2[1], at2[2], IVOF));
}

// The velocity at the centre of CV c from the staggered components: the mean of the low and
// high face, or the low face alone at the last property CV or along a degenerate direction; 0
// for a component the case does not have.
inline void stkCurVelocity8(const StkGridState& s, const StkArray4<double>& F8,
                            const AcPhiIndex& idx, const CvPos& c, double& u, double& v,
                            double& w) {
  const std::int32_t iphi[3] = {idx.IUGX, idx.IUGY, idx.IUGZ};
  double out[3] = {0, 0, 0};
  const std::int32_t at[3] = {c.ix, c.iy, c.iz};
  for (int d = 0; d < 3; ++d) {
    if (iphi[d] == 0) continue;
    const double low = stkF8(F8, c.ix, c.iy, c.iz, iphi[d]);
    if (s.N(d) == 1 || at[d] == s.R[d].IPL) {
      out[d] = low;
      continue;
    }
    const double high = stkF8(F8, c.ix + (d == 0), c.iy + (d == 1), c.iz + (d == 2), iphi[d]);
    out[d] = 0.5 * (low + high);
  }
  u = out[0];
  v = out[1];
  w = out[2];
}

inline void stkCurVelocity4(const StkGridState& s, const StkArray4<double>& F8,
                            const AcPhiIndex& idx, const CvPos& c, float& u, float& v, float& w) {
  double u8 = 0, v8 = 0, w8 = 0;
  stkCurVelocity8(s, F8, idx, c, u8, v8, w8);
  u = static_cast<float>(u8);
  v = static_cast<float>(v8);
  w = static_cast<float>(w8);
}

// ---- side flags ---------------------------------------------------------------------------------

// The side index of side flags (1 W, 2 E, 4 S, 8 N, 16 L, 32 H): 0 W ... 5 H, Z sides before Y
// sides before X sides.
inline std::int32_t stkSetSideCode(std::int16_t flags) {
  std::int32_t code = (flags & 2) ? 1 : 0;
  if (flags & 1) code = 0;
  if (flags & 8) code = 3;
  if (flags & 4) code = 2;
  if (flags & 32) code = 5;
  if (flags & 16) code = 4;
  return code;
}

// The mixture at the CV (or unstructured cell) last evaluated.
struct AcMixState {
  std::array<float, kMaxConc> ConcMolFrac{};
  float MixMolW = 0;
};

using StkMixState = AcMixState;

// The molar mass of the mixture of the species mass fractions Y (the first ConcCount used),
// 1 / sum(Y/M) in single precision, with the mole fractions into m.ConcMolFrac. Without
// species the sum is 0 and the result 0 (no division). Both grid kinds use it.
float acMixtureMolarMass(const AcModel& sp, const std::array<float, kMaxConc>& Y, AcMixState& m);

// The argument block of a cell: the reference values of the case, the cell's temperature and
// pressure, and its mass fractions (all eight 0 without species).
void acSetMixPropArgs(const AcCase& cas, const AcModel& sp, const std::array<float, kMaxConc>& Y,
                      float T, float P, MixPropArgs& a);

// The molar mass of the mixture at CV q, 1 / sum(Y/M), with the mole fractions into
// m.ConcMolFrac. Without species the sum is 0 and the result 0 (no division).
float stkCalcMixtureMolarMass(const StkArray4<double>& F8, const AcModel& sp, const CvPos& q,
                              StkMixState& m);

// The value of the variant at CV q; for Ext and Int variants the argument block of the property
// routines (c.matprop.acPropArgs) is filled first (reference values, mass fractions,
// temperature, pressure).
float stkCalcMixtureProps(HcContext& c, const AcModel& sp, const TVariant& v, const CvPos& q);

// Selects the CV of the debug traces from INFO.IX, INFO.IY, INFO.IZ (within the calculated
// CVs; a direction of one CV takes 1 and needs no key, but one of the three keys must be
// given), for the variable INFO.PHI (when iphi is not 0) and the time step INFO.TimeStep of an
// unsteady run; all three 0 when none. debugUnit is the debug-trace unit flag.
void stkInfoSelectCell(HcContext& c, const StkGridState& s, StkInfo& info, std::int32_t debugUnit,
                       std::int32_t timeStep, std::int32_t iphi = 0);

// ---- temperature means --------------------------------------------------------------------------

// Mass-flux weighted TG over the plane iz = 1 (flow CVs).
double stkCalcTBulkInlet(const StkGridState& s, const StkModelArrays& m,
                         const StkArray4<double>& F8, const AcPhiIndex& idx);

// Porosity-and-volume weighted TG over the calculated flow CVs of this process.
double stkCalcTVolMean(const StkGridState& s, const StkModelArrays& m, const StkArray4<double>& F8,
                       const AcPhiIndex& idx);

// ---- allocators ---------------------------------------------------------------------------------

// Allocates a over the held CVs filled with value, and records the name; nothing when not
// wanted. A failure records message 20 with the name and leaves a as it was.
template <class T>
bool stkAllocArray(HcContext& c, StkRegistry& reg, const StkGridState& s, std::string_view name,
                   cf::Array3<T>& a, bool wanted, T value = T{});

inline bool stkAllocArrayR8(HcContext& c, StkRegistry& reg, const StkGridState& s,
                            std::string_view name, cf::Array3<double>& a, bool wanted) {
  return stkAllocArray<double>(c, reg, s, name, a, wanted);
}

inline bool stkAllocArrayR4(HcContext& c, StkRegistry& reg, const StkGridState& s,
                            std::string_view name, cf::Array3<float>& a, bool wanted,
                            float value = 0.0f) {
  return stkAllocArray<float>(c, reg, s, name, a, wanted, value);
}

bool stkAllocArray4DR4(HcContext& c, StkRegistry& reg, const StkGridState& s, std::string_view name,
                       StkTable4R4& a, std::int32_t n, bool wanted);

// Release an allocated array and drop its name; nothing otherwise. The typed entries are the
// template for their type.
template <class T>
void stkFreeArray(StkRegistry& reg, std::string_view name, cf::Array3<T>& a);
inline void stkFreeArrayR8(StkRegistry& reg, std::string_view name, cf::Array3<double>& a) {
  stkFreeArray(reg, name, a);
}
inline void stkFreeArrayR4(StkRegistry& reg, std::string_view name, cf::Array3<float>& a) {
  stkFreeArray(reg, name, a);
}

void stkFreeArray(StkRegistry& reg, std::string_view name, StkTable4R4& a);

}  // namespace hc
