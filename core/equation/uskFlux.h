// The face terms of the equation being assembled on the unstructured grid, one inner face at a
// time: the diffusive conductance of a face with its non-orthogonal correction (usDiFluxZZ),
// the two neighbour coefficients and right-hand-side parts of a face by the variable's scheme
// (usAddFluxZZ), the convective flux of the gas temperature (uskFaceConvTG) and the whole face
// of the gas temperature with species (uskFaceConvTGConc), and the loops over the current
// phase face list that run them.
//
// Sides of a face (parall/uskGrid.h): P is the POS cell, N the NEG cell; a positive flux DConv
// runs from N into P; Apos is the coefficient of N in P's equation, Aneg that of P in N's.
// Every kernel takes its kit (views of the arrays it reads and writes, the settings of the
// pass) and the face; the kits are built once per pass. The rule that turns a flux and a
// conductance into coefficients is the one both grid kinds share (core/equation/acFaceRule.h).
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "core/base/acKernel.h"
#include "core/case/acCoreState.h"
#include "core/equation/acFieldsState.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskService.h"

namespace hc {

struct HcContext;

// A view of a cell array (cell c at element c - lo, lo = IpCVF) or of a face array (face f at
// element f - 1, lo = 1); null when the array is not allocated. The loops index it by cell or
// face number straight (at0 is where number 0 would be).
template <class T>
struct UskView {
  T* p = nullptr;
  i32 lo = 1;
  UskView() = default;
  UskView(T* data, i32 first) : p(data), lo(first), at0(data == nullptr ? nullptr : data - first) {}
  // A view of writable values reads as a view of constant ones.
  template <class U>
  requires std::is_same_v<const U, T> UskView(const UskView<U>& v) : UskView(v.p, v.lo) {}
  T& operator()(i32 i) const { return at0[i]; }
  explicit operator bool() const { return p != nullptr; }

 private:
  T* at0 = nullptr;
};

// v(i), or 1 where the array is not allocated (porosities).
inline float uskAt1(const UskView<const float>& v, i32 i) {
  return v ? v(i) : 1.0f;
}

// Column col of a table of one value per index.
template <class T>
UskView<T> uskView(cf::Array<T, 2>& t, i32 col = 1) {
  if (!t.allocated()) return {};
  return {t.column(col).data(), t.lo(0)};
}
template <class T>
UskView<const T> uskView(const cf::Array<T, 2>& t, i32 col = 1) {
  if (!t.allocated()) return {};
  return {t.column(col).data(), t.lo(0)};
}

// The gradient of one variable: three components per cell (clgrad column iphi).
struct UskGradView {
  UskGradView() = default;
  // The gradients from cell lo on at p.
  UskGradView(const double* p, i32 lo) : at0(p - 3 * static_cast<std::ptrdiff_t>(lo)) {}
  const double* at(i32 c) const { return at0 + 3 * static_cast<std::ptrdiff_t>(c); }
  double dot(i32 c, const UskVec3& v) const {
    const double* g = at(c);
    return g[0] * v[0] + g[1] * v[1] + g[2] * v[2];
  }

 private:
  const double* at0 = nullptr;  // where the gradient of cell 0 would be
};
UskGradView uskGradView(const cf::Array<double, 3>& clgrad, i32 iphi);

// The cell porosities as the face fractions of the fluid phase read them: null (the whole face)
// when every local cell is wholly open (exactly 1), where a fraction of phase mode 0 or 1 is 1
// and the open volume the cell's own.
UskView<const float> uskFluidPorous(const cf::Array<float, 2>& Porous);

// The equation the terms add into: the current views of the coefficient set (the work arrays
// the phase selector points at) and the residual accumulators.
struct UskSystem {
  UskView<double> Ap, Rp, Coef12;  // cells
  UskView<double> Apos, Aneg;      // inner faces
  TResidual* res = nullptr;
};

// What a term model (core/case/acModelsState.h) reads of the unstructured equation it adds to:
// the variable, the grid (cell volumes and centres), the cells of the equation's phase (the
// own ones first, IsCVL the last own cell) and the variable's values. With forceSplit the
// momentum terms of the face-balanced body forces are asked for: the model adds its force on
// the variable's component into the body-force sums of the cells, ForceMINUS (the implicit part,
// a coefficient of the velocity) and ForcePLUS (the explicit part), instead of the system.
struct UskTermInputs {
  i32 iphi = 0;
  const UskGrid* grid = nullptr;
  UskListView cells;
  i32 IsCVL = 0;
  UskView<const double> phi;
  bool forceSplit = false;
  UskView<double> ForceMINUS, ForcePLUS;
};

// The three per-face work values of a pass: DDiff (fcDwork1), DDiff_ADD (fcDwork2) and DConv
// (fcDwork3).
struct UskFaceWork {
  UskView<double> DDiff, DDiffAdd, DConv;
};

// ---- diffusion ----------------------------------------------------------------------------

// What the conductance of a face reads.
struct UskDiffKit {
  UskFaceKit geom;
  // The diffusion coefficient: gam on every face (isotropic), or with aniso the conductivity
  // of the face's axis (of the normal's dominant component on other faces).
  UskView<const float> gam;
  bool aniso = false;
  std::array<UskView<const float>, 3> gamS{};
  UskView<const float> porous;  // null: the whole face
  AcPhaseMode PhaseMode =
      AcPhaseMode::All;  // 1 weights the fluid fraction, 2 the solid fraction, 0 none
  std::array<bool, 3> LDif{};
  // Whether the poor-mesh flag 0x100 suppresses the cross term for this variable.
  bool poorSuppress = true;
  UskGradView grad;              // the variable's cell gradients
  UskView<const float> contRes;  // face contact resistances, null when none
  UskFaceWork work;
};

// DDiff and DDiff_ADD of inner face f (both 0 on a face that carries no diffusion).
void usDiFluxZZ(const UskDiffKit& k, i32 face);
// The same two values of inner face f, stored nowhere: D the conductance and Dadd its part of
// the cross terms, D·(∇φ(N)·rN + ∇φ(P)·rP) with r the offsets of the cell centres from the
// normal through the face centre.
struct UskConductance {
  double D = 0, Dadd = 0;
};
UskConductance uskFaceConductance(const UskDiffKit& k, i32 face);

// usDiFluxZZ for every face of the current phase face list.
void uskAddDiffFluxes(const UskGridService& s, const UskDiffKit& k);

// ---- face coefficients --------------------------------------------------------------------

// The limiter records of the faces of one axis: the POS cell of each face of the axis gets
// the ratio r, the limiter ψ, r/(1 + r) and r again (null views are not written).
struct UskLimiterRecord {
  UskView<float> R, PSI, PHINORM, RZONE;
};

// What usAddFluxZZ reads and writes besides the system.
struct UskFluxKit {
  UskFaceKit geom;
  UskView<const double> phi;  // the variable's current values
  UskGradView grad;
  UskFaceWork work;
  std::int32_t scheme = 1;  // FVESheme 1..9
  AcPhaseMode PhaseMode = AcPhaseMode::All;
  bool LConv = false;
  std::array<bool, 3> LDif{};
  bool IsUPCoefFVE = true;
  float beta = 0.1f;  // BetaFVES
  // OMTUR: the explicit part is dropped on faces of two finest cells where it outweighs the
  // implicit difference.
  bool omega = false;
  std::int32_t MaxLevel = 0;
  UskView<float> coflux;                      // the species' face fluxes (fcCoFlux column), or null
  UskView<double> AposPISO, AnegPISO;         // the velocity copies of SIMPLE + PISO, or null
  std::array<UskLimiterRecord, 3> records{};  // by face axis X, Y, Z
};

// Whether inner face f carries the diffusion terms of the variable.
bool uskFaceTakesDiffusion(const UskFluxKit& k, const UskFaceXYZ& r);

// The coefficients and right-hand-side parts of inner face f; term takes the magnitudes
// added to the two right-hand sides.
void usAddFluxZZ(const UskFluxKit& k, const UskSystem& sys, i32 face, double& term);

// usAddFluxZZ for every face of the current phase face list when the variable has convection
// or diffusion; the magnitudes go to the system's term sum.
void uskAddFaceCoefs(const UskGridService& s, const UskFluxKit& k, const UskSystem& sys);

// DConv = fcMflow for every face of the current phase face list.
void uskAddConvFluxes(const UskGridService& s, UskView<const double> fcMflow, const UskFaceWork& w);

// ---- the gas temperature ------------------------------------------------------------------

// What the TG face routines read: the temperatures, the face mass fluxes, the heat capacities
// and enthalpies (of the gas, or of each species with its face fluxes fcCoFlux) and the
// materials' enthalpy slots.
struct UskTGFaceKit {
  const UskGrid* g = nullptr;
  UskView<const double> TG, mflow;
  UskView<const float> CpG;
  // The enthalpies: null while the heat capacities are constant.
  UskView<const float> HHG;
  std::int32_t nConc = 0;
  std::array<UskView<const float>, 8> CoCP{}, CoHH{}, CoFlux{};
  const std::array<std::int32_t, 8>* HgId = nullptr;  // element m - 1 for flow material m
  std::int32_t NoHgId = 0;
  double DELTMIN = 0;
  std::int32_t scheme = 2;
  bool IsUPCoefFVE = true;
  bool dif = true;  // the variable has diffusion (DDiff, DDiff_ADD are its own)
  UskFaceWork work;
  // Whether flow material m has the enthalpy of slot k (1 the gas, k species k).
  bool hasEnthalpy(std::int32_t m, std::int32_t k) const {
    if (m < 1 || m > NoHgId || k < 1 || k > 8) return false;
    return HgId[m - 1][static_cast<std::size_t>(k - 1)] != 0;
  }
};

// DConv of face f: fcMflow times CpG of the POS cell, or times the enthalpy secant of the two
// cells when the POS cell's material tabulates the enthalpy and |TG(P) - TG(N)| >= DELTMIN.
void uskFaceConvTG(const UskTGFaceKit& k, i32 face);
// The whole face of TG with species: the coefficients from the species' fluxes times their
// heat capacities (or enthalpy secants) and the scheme factor of the conductance; term takes
// the magnitudes added to the two right-hand sides.
void uskFaceConvTGConc(const UskTGFaceKit& k, const UskSystem& sys, i32 face, double& term);
// The two over the current phase face list (the second with the term sum of the system).
void uskAddConvFluxesTG(const UskGridService& s, const UskTGFaceKit& k);
void uskAddConvFluxesTGConc(const UskGridService& s, const UskTGFaceKit& k, const UskSystem& sys);

// ---- the three face steps in one pass -----------------------------------------------------

// Where the pass takes the conductances of a face from.
enum class UskFaceDiff {
  Form,  // formed from the diffusion kit, as usDiFluxZZ does
  Zero,  // DDiff = DDiff_ADD = 0 (a variable without isotropic conductances)
  Work,  // the work values as they stand (no diffusion step in this pass)
};

// What the pass reads: the kits of the steps it joins; DConv (with LConv) from fcMflow, or
// with tg from the TG face routine uskFaceConvTG.
struct UskFaceTermsKit {
  UskFluxKit flux;
  UskDiffKit diff;
  UskFaceDiff conductances = UskFaceDiff::Work;
  UskView<const double> mflow;
  const UskTGFaceKit* tg = nullptr;
};

// The conductances, the convective fluxes and the face coefficients of every face of the
// current phase face list in one pass, each face's record and cell centres read once and the
// scheme fixed for the pass: the values (work values included) that uskAddDiffFluxes,
// uskAddConvFluxes (or uskAddConvFluxesTG) and uskAddFaceCoefs give run in turn.
void uskAddFaceTerms(const UskGridService& s, const UskFaceTermsKit& k, const UskSystem& sys);

}  // namespace hc
