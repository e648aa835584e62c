// The LES model (TurbModel 7): an algebraic sub-grid viscosity recomputed every sweep from the
// resolved velocity gradient, by LesMODEL: Smagorinsky-Lilly (1), WALE (2), the coherent-structure
// model CSM (3) or pseudo-DNS (4, no sub-grid viscosity). The filter width is the cube root of
// the cell volume (ModelSGLS 1) or the wall-adapted width of Shur et al. (2008, ModelSGLS 2);
// Smagorinsky-Lilly may damp the length near walls after Piomelli (IsDumpPiomelli).
//
// acTurbLesGfun and acTurbLesViscosity are kernels of a kit over the flow-cell list (halo cells
// included); the row (AcTurbLesRow) builds the kit once per sweep.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "core/equation/uskFlux.h"
#include "core/grid/uskService.h"
#include "turbulence/acTurLES.h"
#include "turbulence/acTurLESOps.h"
#include "turbulence/acTurbState.h"

namespace hc {

enum class AcLesModel : i32 { Smagorinsky = 1, WALE = 2, CSM = 3, PseudoDNS = 4 };

// The keys of the model as the read leaves them (the defaults and the enforced combinations
// applied; ModelSGLS and IsDumpPiomelli live in the family's record).
struct AcTurbLesSettings {
  AcLesModel LesMODEL = AcLesModel::Smagorinsky;
  float CtConstSGS = kTurbUnset;
  float CtConstCSM = kTurbUnset;
};

// LesMODEL outside 1..4 is 1; WALE and CSM switch the damping off, CSM the width to the volume
// form; the unset constants take their defaults.
void acTurbLesDefaults(i32 LesMODEL, AcTurbLesSettings& s, AcLesFamily& f);

// The optional user variables of the model (columns of the user-variable table; null: none).
struct AcTurbLesUserVars {
  UskView<float> iSGLS, iDLES, iYPLUS, iCSGS_VAR, iF_CS, iF_OMEGA, iQQ, iEE;
};

// What the kernels read and write.
struct AcTurbLesKit {
  AcTurLESKit ops;
  AcLesModel model = AcLesModel::Smagorinsky;
  double C = 0;  // CtConstSGS
  double CtConstCSM = 0;
  double kappa = 0.41;
  bool Shur = false;  // ModelSGLS 2
  bool Piomelli = false;
  UskView<const UskCell> cells;
  UskView<float> GFUN, NuTur;
  UskView<const float> LDIS, RhoG, NuG;
  std::span<const float> tauw;  // the damping's wall shear stress by Z layer (iz 1..)
  // The volume width of each cell, V^0.3333 (V^0.33333 for CSM), made once per run; null: each
  // cell's is taken on the way.
  UskView<const float> width;
  AcTurbLesUserVars user;
};

// GFUN of the cell: |S| for Smagorinsky and CSM, the WALE operator for WALE.
[[gnu::always_inline]] inline void acTurbLesGfunCell(const AcTurbLesKit& k, i32 cell) {
  AcMat3 S, W;
  acTurLESStrainRot(acTurLESVelGradOf(k.ops, cell), S, W);
  const double g = k.model == AcLesModel::WALE ? acTurLESWaleOp(S, acTurLESWaleTensor(S, W))
                                               : acTurLESStrainNorm(S);
  k.GFUN(cell) = static_cast<float>(g);
}

// The mixing length of the cell before the damping: C·Delta with the Shur width
// min(h_max, 0.15·max(h_max, d_w)) bounded by kappa·d_w, or C·V^0.3333.
inline double acTurbLesLength(const AcTurbLesKit& k, i32 cell) {
  const UskCell& r = k.cells(cell);
  if (!k.Shur) return k.C * (k.width ? k.width(cell) : std::pow(r.Volume, 0.3333f));
  const double hmax = std::max({r.size[0], r.size[1], r.size[2]});
  const double dw = k.LDIS(cell);
  const double delta = std::min(hmax, 0.15 * std::max(hmax, dw));
  return std::min(k.C * delta, k.kappa * dw);
}

// NuTur of the cell for Smagorinsky and WALE: l²·GFUN, l damped by Piomelli's factor
// sqrt(1 - exp(-(y+/25)³)) when asked.
[[gnu::always_inline]] inline void acTurbLesViscosityCell(const AcTurbLesKit& k, i32 cell) {
  double l = acTurbLesLength(k, cell);
  if (k.user.iDLES) k.user.iDLES(cell) = static_cast<float>(l);
  if (k.Piomelli) {
    const double tau = k.tauw[static_cast<std::size_t>(k.cells(cell).iz - 1)];
    const double utau = std::sqrt(std::abs(tau) / k.RhoG(cell));
    const double yplus = k.LDIS(cell) * utau / k.NuG(cell);
    if (k.user.iYPLUS) k.user.iYPLUS(cell) = static_cast<float>(yplus);
    const double q = yplus / 25.0;
    l *= std::sqrt(1.0 - std::exp(-q * q * q));
  }
  if (k.user.iSGLS) k.user.iSGLS(cell) = static_cast<float>(l);
  k.NuTur(cell) = static_cast<float>(l * l * k.GFUN(cell));
}

// NuTur of the cell for CSM: (V^0.33333)²·C'·|F_CS|^1.5·(1 - F_CS)·GFUN, F_CS = Q/(E + 1e-20).
[[gnu::always_inline]] inline void acTurbLesCSMCell(const AcTurbLesKit& k, i32 cell) {
  AcMat3 S, W;
  acTurLESStrainRot(acTurLESVelGradOf(k.ops, cell), S, W);
  const double ss = acTurLESDot(S, S), ww = acTurLESDot(W, W);
  const double Q = (ww - ss) / 2.0, E = (ww + ss) / 2.0;
  const double F = Q / (E + 1e-20);
  const double a = std::abs(F);
  const double C = k.CtConstCSM * a * std::sqrt(a) * (1.0 - F);
  const double d = k.width ? k.width(cell) : std::pow(k.cells(cell).Volume, 0.33333f);
  k.NuTur(cell) = static_cast<float>(d * d * C * k.GFUN(cell));
  const AcTurbLesUserVars& u = k.user;
  if (u.iCSGS_VAR) u.iCSGS_VAR(cell) = static_cast<float>(std::sqrt(std::max(C, 0.0)));
  if (u.iF_CS) u.iF_CS(cell) = static_cast<float>(F);
  if (u.iF_OMEGA) u.iF_OMEGA(cell) = static_cast<float>(1.0 - F);
  if (u.iQQ) u.iQQ(cell) = static_cast<float>(Q);
  if (u.iEE) u.iEE(cell) = static_cast<float>(E);
}

// The volume widths of the cells of the grid for the model (k.width).
void acTurbLesWidths(const UskGrid& g, AcLesModel model, std::vector<float>& width);

// GFUN over the cells (not for pseudo-DNS).
void acTurbLesGfun(const AcTurbLesKit& k, const UskListView& cells);

// NuTur over the cells for Smagorinsky, WALE and CSM; pseudo-DNS zeroes NuTur at its first
// update only (first is cleared).
void acTurbLesViscosity(const AcTurbLesKit& k, const UskListView& cells, bool& first);

// The row of TurbModel 7.
class AcTurbLesRow final : public AcLesRow {
 public:
  explicit AcTurbLesRow(std::shared_ptr<AcLesParts> parts = nullptr);

  AcTurbLesSettings set;

  void read(HcContext& c, AcTurbState& s) override;        // acTurbLesRead
  void setup(HcContext& c, AcTurbState& s) override;       // acTurbLesSetup
  void free(HcContext& c, AcTurbState& s) override;        // acTurbLesFree
  void init(HcContext& c, AcTurbState& s) override;        // acTurbLesInit
  void print(HcContext& c, AcTurbState& s) override;       // acTurbLesPrint
  void beginSweep(HcContext& c, AcTurbState& s) override;  // acTurbLesBeginSweep

  // The kit of the sweep: the arrays of the context, the settings and, with the damping, the
  // wall shear stress of every Z layer from the family.
  AcTurbLesKit kit(HcContext& c, const AcTurbState& s);

 private:
  bool firstUpdate_ = true;
  std::vector<float> tauw_, width_;
};

// ---- shared by the family's rows ---------------------------------------------------------------

// The operators' kit of the context: the gradients and values of UGX, UGY, UGZ, the cells, the
// family's polar centre.
AcTurLESKit acTurLESKitOf(HcContext& c, const AcLesFamily& f);

// Column iuser of the user-variable table (null for 0).
UskView<float> acLesUserColumn(HcContext& c, i32 iuser);
// The column of the user variable of the name (null when the case has none).
UskView<float> acLesUserVar(HcContext& c, std::string_view name);
// The same on the structured grid, over the held CVs (null when the case has none).
float* acStkUserVar(HcContext& c, std::string_view name);

// The cell gradients of UGX, UGY, UGZ of the initial fields, as each velocity's solve takes them:
// the first sweep's sub-grid viscosity reads them before any velocity is solved.
void acLesVelocityGradients(HcContext& c);

// What the read hooks of 7, 10 and 11 set: IsUseWallTUR false, NuTVar the constant 1.0,
// SweepBeforeKE 0.
void acLesRowDefaults(HcContext& c, AcTurbState& s);

// ModelSGLS as listed: "VOL^0.333" for 1, "Shur 2008" for any other value.
std::string_view acLesWidthName(i32 ModelSGLS);

// Process 0 with a [Turbulence] section: true, its lines next (acKidNextLine); the caller sends
// what it read.
bool acLesSeekTurbulence(HcContext& c);

}  // namespace hc
