// The boundary conditions of the equation being assembled on the unstructured grid.
// uskAddBoundaryConds walks the boundary-face patches (kind 4) in table order; on each, the
// condition of the current variable is applied face by face by an applier, which adds the
// face's term to the face's cell through uskAddCellSource (core/equation/uskSrc.h) and sets the
// boundary value usFBV that the gradients and fluxes read. A patch without a condition of the
// variable is zero gradient; boundary faces of no patch (ObjID 0) are impermeable walls free of
// shear (uskWallFaces).
//
// The kinds are those of the sources (stkBCKindOf): -1 fixed value, -2 fixed flux, -3 the value
// carried by the mass inflow of the patch's PF condition, -6 the value per unit of that mass;
// any other Coef an exchange coefficient in series with the wall conductance g = Γ/d. The term
// of a face is the one both grid kinds form (acBCFaceTerm, core/equation/acBCTerm.h); a negative
// coefficient adds its size to the diagonal (a velocity's sink) and nothing to Rp.
//
// The walks hand each applier the patch and the position {cell, face, pos} (UskPos) as
// arguments; the pairing of the patch lives in c.ubc, the current variable, the modes and the
// constants of the variants in c.usrc (uskSetSourcePHI).
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acContext.h"
#include "core/case/acSources.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskGeom.h"

namespace hc {

struct TSourceEntry;
struct AcModelRegistry;

// What the face kernel of a condition reads and writes, looked up once per patch
// (uskBCKit): the variable's field and boundary values; the flow cells' diffusion coefficient
// (null in phase mode 2) and the structure's per axis, the wall models where the wall functions
// give the wall's conductance (null: not on this patch), with iso one structure conductivity
// for all axes; Value and Coef (constants, or per cell when their views are set), the mass rate
// of the pairing (null: unpaired), the density (null: 1); the species face flux that the
// species sums read (null: none) and the species; the second-order boundary value and what it
// reads; the residual-only mode, and where the terms go.
struct UskBCKit {
  std::int32_t iphi = 0;
  UskView<const double> phi;
  UskView<double> fbv;
  UskView<const float> gamG, value, coef, mass, rho;
  std::array<UskView<const float>, 3> gamS;
  const AcModelRegistry* wallModels = nullptr;
  UskView<float> coflux;
  std::int32_t species = 0;
  float ConstValue = 0, ConstCoef = 0;
  // The kind of a constant Coef, and whether a constant Value is the cell-value marker.
  StkBCKind ConstKind = StkBCKind::BC_LINEAR;
  bool ConstSame = false;
  bool secondOrder = false;
  bool iso = true;
  bool ResidualOnly = false;
  UskBSValueKit bs;
  // The current variable's coefficient set, as uskAddCellSource finds it.
  UskCellSourceKit src;
};
// The kit of the current variable (c.usrc) and the condition of the patch being applied (c.ubc).
UskBCKit uskBCKit(HcContext& c);

// The conditions of the current variable (c.solve) on every active boundary-face patch, then
// the faces of no patch (uskWallFaces mode 1); the collective error check ends it.
void uskAddBoundaryConds(HcContext& c);
// The condition c.ubc.bc on boundary patch `patch` (its pairing set): the mass rate of the
// pairing into clAUX column 1, the species sums of TG, the variants, the applier by variable
// over the faces.
void uskApplyBoundPatch(HcContext& c, std::int32_t patch);
// usFBV of variable iphi from its conditions (uskBCFaceValue; zero gradient where it has none)
// and on the faces of no patch (uskWallFaces mode 2), no coefficient touched; the current
// variable stays as it was.
void uskSetBoundValuesPHI(HcContext& c, std::int32_t iphi);
// usFBV of variable iphi = the cell value on every patch without a condition of iphi and on the
// faces of no patch; the current variable stays as it was.
void uskSetZeroGradBound(HcContext& c, std::int32_t iphi);

// Whether cell k lies in the current phase (every cell in phase mode 0).
inline bool uskInPhase(const HcContext& c, std::int32_t k) {
  const UskGrid& g = c.ugrid.grid;
  if (c.usrc.PhaseMode == AcPhaseMode::Flow) return g.usmatf(k) != 0;
  if (c.usrc.PhaseMode == AcPhaseMode::Struct) return g.usmats(k) != 0;
  return true;
}

// routine(q) for the cell of each face of boundary patch `patch`, at position q: the cell, the
// face and its place in the patch's face list.
template <class F>
void uskForEachPatchCell(const HcContext& c, std::int32_t patch, F&& routine) {
  const UskGrid& g = c.ugrid.grid;
  const TPatch& p = c.cas.Patches(patch);
  for (std::int32_t k = 0; k < p.NoFaces; ++k) {
    const std::int32_t face = p.fcLIst[static_cast<std::size_t>(k)];
    routine(UskPos{g.facebs(face).Cell, face, k + 1});
  }
}

// applier(q, w, d) for each face of boundary patch `patch` whose cell lies in the current phase,
// at position q (uskForEachPatchCell): w = phase factor x area, d the distance from the cell
// centre.
template <class F>
void uskForEachBoundFace(const HcContext& c, std::int32_t patch, F&& applier) {
  const UskGrid& g = c.ugrid.grid;
  uskForEachPatchCell(c, patch, [&](const UskPos& q) {
    if (!uskInPhase(c, q.cell)) return;
    const UskFaceBS& r = g.facebs(q.face);
    applier(q,
            (c.usrc.PhaseMode == AcPhaseMode::All ? 1.0 : uskPhaseFactor(c.usrc, q.cell)) * r.Area,
            double{r.Dist});
  });
}

// Value and Coef of condition e: a constant once, else per cell of boundary patch `patch` into
// clAUX column 3 (uskCacheBoundValue) or 2 (uskCacheBoundCoef).
void uskPrepBoundVariants(HcContext& c, std::int32_t patch, const TSourceEntry& e);
void uskCacheBoundValue(HcContext& c, std::int32_t patch, const TSourceEntry& e);
void uskCacheBoundCoef(HcContext& c, std::int32_t patch, const TSourceEntry& e);

// The appliers at the face of position q, of weight w and distance d.
// Any variable but PF, VOF and TG, on its kit alone: the face's term into the kit's coefficient
// set (|what Rp received| added to term) and its face value; in the residual-only mode the
// face's flux into Rp alone.
void uskBCGeneral(const UskBCKit& k, const UskPos& q, double w, double d, double& term);
// TG without species on the patch's kit with the heat of the mass of the pairing and the
// condition's first DH coefficient: without a mass flow a fixed value is the conductance alone
// (towards the value at the boundary point in the second-order mode); with one the inflowing
// mass carries the heat capacity and DH, a fixed value is an exchange of 1e20 and the flux kind
// takes the cell's enthalpy out. Kind -6 adds nothing and returns false: the walk stops with
// Solver 118.
struct UskBCTempKit {
  UskBCKit face;
  UskHeatFlowKit heat;
  double DH = 0;
};
// HVal: the enthalpy of the cell's material at Value where the secant applies (the walk
// evaluates it).
bool uskBCTemp(const UskBCTempKit& k, const UskPos& q, double w, double d, double HVal,
               double& term);
// TG with species on the patch's kit with the species sums of the face's cell (clAUX columns
// 4 to 6: Σ c·q+, Σ h·q, Σ DH·q+) in place of the fluid's terms: its term into the kit's
// coefficient set (|what Rp received| added to term) and its face value. Kind -6 adds nothing
// and returns false: the walk stops with Solver 118.
struct UskBCTempConcKit {
  UskBCKit face;
  UskSpeciesSums sums;
};
bool uskBCTempConc(const UskBCTempConcKit& k, const UskPos& q, double w, double d, double& term);
// VOF on the patch's kit with the densities of the liquid and the gas and the volume flow of
// the boundary faces (fcVolFlowBV; null: not kept), kind -3 only: the volume flux of the VOF
// phase into Rp (|what Rp received| added to term) and the face's volume flow, and the face
// value (the inflow's Value, the cell value on outflow). Any other kind adds nothing and
// returns false: the walk stops with Solver 150.
struct UskBCVOFKit {
  UskBCKit face;
  float DensFLU = 0, DensGAS = 0;
  UskView<float> volFlow;
};
UskBCVOFKit uskBCVOFKit(const UskBCKit& k, const AcModel& md, UskWorkArrays& w);
bool uskBCVOF(const UskBCVOFKit& k, const UskPos& q, double w, double& term);
// The face value = the cell value: fbv and phi the current variable's columns of usFBV and usF8.
void uskBCZeroGrad(UskView<const double> phi, UskView<double> fbv, const UskPos& q);
// The face value from the condition alone on patch `patch`: with a PF condition on the patch,
// Value on inflow and the cell value on outflow; without one, Value on a wall patch, else the
// cell value.
void uskBCFaceValue(HcContext& c, std::int32_t patch, const UskPos& q);

// On the kit of the current variable (uskBCKit):
// usFBV of the face of position q = (b x φ + cc) / a when a > 1e-30, else φ.
void uskSetBoundFaceValue(const UskBCKit& k, const UskPos& q, double a, double b, double cc);
// The face value from the applied coefficients: mass rate a, coefficient coef (1e20 a fixed
// value, 0 a flux or carried value), conductance g, Value V, and the flux and fixed marks.
void uskBoundValueByCoefs(const UskBCKit& k, const UskPos& q, double a, double coef, double g,
                          double V, bool isFlux, bool isFixed);
// The same with the value at the boundary point (uskValueOnBSFace) in place of the cell value.
void uskBoundValueByCoefs2(const UskBCKit& k, const UskPos& q, double a, double coef, double g,
                           double V, bool isFlux, bool isFixed);
// uskAddCellSource with the value at the boundary point in place of the cell value in
// Sp·(PHIref − φ), |what Rp received| added to term.
void uskAddBoundCellSource(const UskBCKit& k, const UskPos& q, bool explicitOnly, double Sp,
                           double PHIref, double Su, double& term);

// The boundary faces of no patch, for the current variable: mode 1 the velocity component
// normal to the face in a flow cell gets Sp = Porous·area/distance·clGamG towards 0 and the
// face value 0, mode 2 only the face value 0, any other variable or component the cell value;
// mode 3 the cell value for every variable.
void uskWallFaces(HcContext& c, int mode);

// Once at start-up: bit 15 of the flag word of every face of an active boundary patch with a PF
// condition, and bit 0 of BCFlags (the fixed pressure the gradients read) where that
// condition's Coef is a constant of kind -4 or -7.
void uskMarkPressBoundFaces(HcContext& c);

}  // namespace hc
