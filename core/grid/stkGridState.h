// The state of the module of core/grid/stkGrid.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/stkgrid.h"
#include "core/case/acCaseState.h"
#include "core/grid/stkResultsState.h"
#include "les/stkLES.h"
#include "parall/stkSplit.h"

namespace hc {

// Bits of mapcv.
inline constexpr std::int32_t kMapEmpty = 1;
inline constexpr std::int32_t kMapFlow = 2;
inline constexpr std::int32_t kMapStruct = 4;

// Flow neighbour bits W, E, S, N, L, H; structure neighbour bits are these times 64.
inline constexpr std::array<std::int32_t, 6> kMapFlowNb{16, 32, 64, 128, 256, 512};
inline constexpr std::int32_t kMapStructShift = 64;

// Boundary bits W, E, S, N, L, H.
inline constexpr std::array<std::int32_t, 6> kMapBound{65536,  131072,  262144,
                                                       524288, 1048576, 2097152};

// The names of the arrays an allocator created, in order; releasing removes the name.
struct StkRegistry {
  std::vector<std::string> names;
  void add(std::string_view n) { names.emplace_back(n); }
  void drop(std::string_view n);
  bool has(std::string_view n) const;
};

// The grid of this process.
struct StkGridState {
  // The case values the grid is built from (copied by stkAllocGrid).
  cf::StkGrid g;  // TypeMesh, NX, NY, NZ, the axes, matf (MatF), mats (MatS), modelfs (ModelFS)
  std::array<bool, 3> IsCycleBC{};
  std::int32_t NoFMat = 0, NoSMat = 0, NoFSModel = 0;
  std::array<StkRange, 3> R;  // the ranges of X, Y, Z as the split (or serial run) set them

  cf::Array1<float> cxp, cxe, cyp, cyn, czp, czh;  // interpolation factors of the high faces
  cf::Array3<float> volume, areaw, areas, areal;
  cf::Array3<std::int32_t> mapcv;
  std::vector<std::int8_t> i1buf;
  std::vector<std::int16_t> i2buf;
  StkResultBuffers buf;  // r4buf, r4bufxy
  std::vector<std::int32_t> sglvertex;
  std::vector<float> sglphi;
  bool IsLineX = false;
  bool IsBufXY = false;

  // Totals (stkCalcGridTotals): this process's volumes, and the global volumes and counts.
  float VolFlow = 0, VolStruct = 0, VolSpace = 0;
  float glVolFlow = 0, glVolStruct = 0, glVolSpace = 0;
  float glNoCVFlow = 0, glNoCVStruct = 0, glNoCVSpace = 0;
  float glNoFaceX = 0, glNoFaceY = 0, glNoFaceZ = 0;

  StkRegistry reg;

  // Position of a CV in every array over the held CVs (X fastest): base + ix + sy*iy + sz*iz.
  std::ptrdiff_t HeldSY = 0, HeldSZ = 0, HeldBase = 0;
  std::ptrdiff_t held(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return HeldBase + ix + HeldSY * iy + HeldSZ * iz;
  }

  std::int32_t N(int d) const { return d == 0 ? g.NX : d == 1 ? g.NY : g.NZ; }
  std::int32_t N(cf::Axis a) const { return N(cf::ax(a)); }
  bool cartesian() const { return g.cartesian(); }
};

// ---- the arrays of an axis ------------------------------------------------------------------

// The CV centres, sizes and low faces along axis a (element 1 the first CV).
inline const cf::Array1<float>& stkCentres(const StkGridState& s, cf::Axis a) {
  return a == cf::Axis::X ? s.g.x : a == cf::Axis::Y ? s.g.y : s.g.z;
}
inline const cf::Array1<float>& stkWidths(const StkGridState& s, cf::Axis a) {
  return a == cf::Axis::X ? s.g.dx : a == cf::Axis::Y ? s.g.dy : s.g.dz;
}
inline const cf::Array1<float>& stkFaces(const StkGridState& s, cf::Axis a) {
  return a == cf::Axis::X ? s.g.xface : a == cf::Axis::Y ? s.g.yface : s.g.zface;
}
// The interpolation factors of the high faces along axis a: the weight of the low CV
// (cxp/cyp/czp) and of the high CV (cxe/cyn/czh).
inline const cf::Array1<float>& stkLowWeights(const StkGridState& s, cf::Axis a) {
  return a == cf::Axis::X ? s.cxp : a == cf::Axis::Y ? s.cyp : s.czp;
}
inline const cf::Array1<float>& stkHighWeights(const StkGridState& s, cf::Axis a) {
  return a == cf::Axis::X ? s.cxe : a == cf::Axis::Y ? s.cyn : s.czh;
}
// The areas of the faces normal to axis a (areaw/areas/areal), over the held CVs.
inline const cf::Array3<float>& stkAreas(const StkGridState& s, cf::Axis a) {
  return a == cf::Axis::X ? s.areaw : a == cf::Axis::Y ? s.areas : s.areal;
}
// The neighbour coefficients of a seven-point set (the system views, or a coefficient set) along
// axis a: the low neighbour's (Aw/As/Al) and the high neighbour's (Ae/An/Ah).
template <class Set>
inline auto& stkLowCoef(Set& set, cf::Axis a) {
  return a == cf::Axis::X ? set.Aw : a == cf::Axis::Y ? set.As : set.Al;
}
template <class Set>
inline auto& stkHighCoef(Set& set, cf::Axis a) {
  return a == cf::Axis::X ? set.Ae : a == cf::Axis::Y ? set.An : set.Ah;
}

// ---- work arrays of the structured equations ----------------------------------------------

// What decides which work arrays a case needs.
struct StkWorkNeeds {
  std::int32_t NoFMat = 0, NoSMat = 0, NoFSModel = 0;
  bool HasTG = false, HasTS = false, HasPairPHI = false;  // a coupled pair can occur
  bool IsPISO = false;                                    // WayOfSolve 3
  std::array<bool, 3> HasUG{};                            // UGX, UGY, UGZ exist
  std::int32_t ConcCount = 0;
  bool IsConc = false;
  bool IsContRes = false;  // the contact-resistance flag
};

// A 4-D table over the held CVs (X fastest) with a last index 1..n: a field table (the
// variable as fourth index) or a table of columns.
template <class T>
using StkTable4 = cf::Array4<T>;
using StkTable4R4 = StkTable4<float>;

// A table over the 3-D bounds lo..hi with n arrays, filled with value.
template <class T>
StkTable4<T> stkTable4(const std::array<std::int32_t, 3>& lo, const std::array<std::int32_t, 3>& hi,
                       std::int32_t n, T value = T{}) {
  return StkTable4<T>({lo[0], lo[1], lo[2], 1}, {hi[0], hi[1], hi[2], n}, value);
}

// Per direction X, Y, Z (index 0, 1, 2).
struct StkDirArrays {
  cf::Array3<float> GamS, ContRes;
  cf::Array3<double> MFlow;
  cf::Array3<double> ApUG, H_VEC, Corr_UG;
  StkTable4R4 CoFlux;
  // Neighbour coefficients of the three velocity components along this direction (PISO):
  // [component][low, high], e.g. X: Aw_UGX, Ae_UGX; Y: As_UGX, An_UGX.
  std::array<std::array<cf::Array3<double>, 2>, 3> A_UG;
};

struct StkWorkArrays {
  StkWorkNeeds need;
  cf::Array3<double> Dwork1, Dwork2, MassCV, Coef12G, Coef12S;
  cf::Array3<float> GamG;
  // Flow, structure and coupled-pair coefficients (of the pair only Ap and Rp).
  StkCoefSet G, S, ZZ;
  std::array<StkDirArrays, 3> dir;
  StkRegistry reg;
};

}  // namespace hc
