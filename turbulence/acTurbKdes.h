// The KDES model (TurbModel 11, "Hibrid KDES model"): a one-equation hybrid RANS-LES model on the
// sub-grid kinetic energy KSGS. In every cell the length is the smaller of a RANS length
// (kappa·d_w) and an LES length (C·Delta); Wolfshtein or Norris-Reynolds damping acts on the LES
// length (VerKDES 1) or on the RANS length (any other version).
//
// The wall Reynolds number Re_y = sqrt(k)·d_w/nu is floored at 1e-10 in f_eps and psi: a cell
// with KSGS 0 has Re_y 0, where f_eps and psi would be infinite; with the floor its nu_t and
// sink are 0.
#pragma once

#include <cmath>
#include <memory>

#include "core/equation/uskFlux.h"
#include "core/grid/uskService.h"
#include "turbulence/acTurLES.h"
#include "turbulence/acTurLESOps.h"
#include "turbulence/acTurbState.h"

namespace hc {

// The damping functions and their constants.
struct AcKdesDamping {
  bool NorRen = false;  // Norris-Reynolds, else Wolfshtein
  double AMU = 70, AEPS = 5.1;
};

inline constexpr double kKdesReFloor = 1e-10;

inline double acTurLESKdesFEps(const AcKdesDamping& d, double Re) {
  const double r = std::max(Re, kKdesReFloor);
  return d.NorRen ? 1.0 + d.AEPS / (r + 1e-10) : 1.0 / (1.0 - std::exp(-r / d.AEPS));
}

inline double acTurLESKdesFMu(const AcKdesDamping& d, double Re) {
  return 1.0 - std::exp(-Re / d.AMU);
}

inline double acTurLESKdesPsi(const AcKdesDamping& d, double Re) {
  const double r = std::max(Re, kKdesReFloor);
  return std::pow(acTurLESKdesFEps(d, r), 0.25) / std::pow(acTurLESKdesFMu(d, r), 0.75);
}

// The filter width of a cell: V^0.3333 (ModelSGLS 1), else min(h_max, max(0.15·h_max, 0.15·d_w)).
inline double acTurLESKdesWidth(const UskCell& r, bool volume, double dw) {
  if (volume) return std::pow(static_cast<double>(r.Volume), 0.3333);
  const double hmax = std::max({r.size[0], r.size[1], r.size[2]});
  return std::min(hmax, std::max(0.15 * hmax, 0.15 * dw));
}

// The optional user variables (null: none).
struct AcKdesUserVars {
  UskView<float> iRK, iLDES, iLLES, iLRANS, iFLES, iF_PSI;
};

// What the kernels read and write.
struct AcTurbKdesKit {
  AcTurLESKit ops;
  AcKdesDamping damp;
  bool version1 = true;
  bool volume = true;  // ModelSGLS 1
  double C = 0.1, kappa = 0.41, CtMU025 = 0, CtMU075 = 0;
  UskView<const UskCell> cells;
  UskView<const double> k;  // KSGS
  UskView<const float> LDIS, NuG, RhoG, Porous;
  UskView<float> GFUN, NuTur, RETN, LDES, FLES;
  AcKdesUserVars user;
};

// Re_y, the RANS and LES lengths, the length chosen and its flag of the cell.
inline void acTurbKdesLengthsCell(const AcTurbKdesKit& k, i32 cell) {
  const double kk = std::max(k.k(cell), 0.0);
  const double dw = k.LDIS(cell);
  const double Re = std::sqrt(kk) * dw / k.NuG(cell);
  const double delta = acTurLESKdesWidth(k.cells(cell), k.volume, dw);
  double lrans = k.kappa * dw, lles = k.C * delta, psi = 0;
  if (k.version1) {
    psi = acTurLESKdesPsi(k.damp, Re);
    lles *= psi;
  } else {
    lrans /= acTurLESKdesFEps(k.damp, Re);
  }
  const bool les = lrans >= lles;
  const double l = les ? lles : lrans;
  k.RETN(cell) = static_cast<float>(Re);
  k.LDES(cell) = static_cast<float>(l);
  k.FLES(cell) = les ? 1.0f : 0.0f;
  const AcKdesUserVars& u = k.user;
  if (u.iRK) u.iRK(cell) = static_cast<float>(Re);
  if (u.iLDES) u.iLDES(cell) = static_cast<float>(l);
  if (u.iLLES) u.iLLES(cell) = static_cast<float>(lles);
  if (u.iLRANS) u.iLRANS(cell) = static_cast<float>(lrans);
  if (u.iFLES) u.iFLES(cell) = les ? 1.0f : 0.0f;
  if (u.iF_PSI) u.iF_PSI(cell) = static_cast<float>(psi);
}

// nu_t of the cell from RETN, LDES_KDES and FLES_KDES.
inline void acTurbKdesViscosityCell(const AcTurbKdesKit& k, i32 cell) {
  const double sk = std::sqrt(std::max(k.k(cell), 0.0));
  const double fmu = acTurLESKdesFMu(k.damp, k.RETN(cell));
  const double base = k.CtMU025 * sk * k.LDES(cell);
  const double flag = k.FLES(cell);
  const double f = k.version1 ? fmu : (std::isnan(fmu) ? flag : std::max(fmu, flag));
  k.NuTur(cell) = static_cast<float>(f * base);
}

// The KSGS source of own flow cell `cell` of volume-weight w = V·porosity·rho: c =
// CtMU^0.75·sqrt(k)/l (times f_eps in version 1); S = (nu_t·G - k·c)·w into Rp, |S| to the
// source norm, c·w onto the diagonal.
inline void acTurbKdesSourceCell(const AcTurbKdesKit& k, const UskSystem& sys, i32 cell) {
  const double kk = std::max(k.k(cell), 0.0);
  const double w = static_cast<double>(k.cells(cell).Volume) * uskAt1(k.Porous, cell) *
                   static_cast<double>(k.RhoG(cell));
  double cdis = k.CtMU075 * std::sqrt(kk) / k.LDES(cell);
  if (k.version1) cdis *= acTurLESKdesFEps(k.damp, k.RETN(cell));
  const double S = (static_cast<double>(k.NuTur(cell)) * k.GFUN(cell) - kk * cdis) * w;
  sys.Rp(cell) += S;
  if (sys.res != nullptr) sys.res->CurRefTotRes += std::abs(S);
  sys.Ap(cell) += cdis * w;
}

// The row of TurbModel 11.
class AcTurbKdesRow final : public AcLesRow {
 public:
  explicit AcTurbKdesRow(std::shared_ptr<AcLesParts> parts = nullptr);

  float CtConstSGS = 0.1f;
  i32 VerKDES = 1;
  AcKdesDamping damp;
  // RETN, LDES_KDES, FLES_KDES.
  cf::Array<float, 2> RETN, LDES_KDES, FLES_KDES;

  void read(HcContext& c, AcTurbState& s) override;        // acTurbKdesRead
  void setup(HcContext& c, AcTurbState& s) override;       // acTurbKdesSetup
  void free(HcContext& c, AcTurbState& s) override;        // acTurbKdesFree
  void init(HcContext& c, AcTurbState& s) override;        // acTurbKdesInit
  void print(HcContext& c, AcTurbState& s) override;       // acTurbKdesPrint
  void beginSweep(HcContext& c, AcTurbState& s) override;  // acTurbKdesBeginSweep
  void sources(const AcTurbState& s, const UskTermInputs& in, const UskSystem& sys) override;

  // The kit of the sweep.
  AcTurbKdesKit kit(HcContext& c, const AcTurbState& s);

 private:
  AcTurbKdesKit kit_;  // of the last sweep, for the sources
};

}  // namespace hc
