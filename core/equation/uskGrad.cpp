/*
 * Computes cell gradients by Gauss-Green and supplies the kit, cell and face lists, face values,
 * poor-cell repair and stopping test around it. usCalcPHIGrad builds a kit and hands it to the
 * least-squares or the Gauss-Green routine. Gauss-Green needs face values that themselves depend
 * on a gradient estimate, so it repeats its pass with the estimate held in usgradbuf. A pass sums
 * face contributions into clgrad, divides by the volume, repairs poor cells, exchanges the result
 * and compares it with the estimate. The lists sit in state shared through the context and must be
 * set for the variable before the repair or the list tests are used.
 */
#include "core/equation/uskGrad.h"

#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acSources.h"
#include "core/case/acSpeData.h"
#include "core/case/acVariant.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskIter.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

using i32 = std::int32_t;

// ---- the kit -------------------------------------------------------------------------------

UskGradKit uskGradKit(HcContext& c) {
  // The kit points into arrays of the context, so it is valid only while these stay allocated in
  // place; usCalcPHIGrad builds a new one per call.
  UskGradKit k;
  UskGridService& s = c.ugrid;
  AcFields& f = c.fields;
  k.g = &s.grid;
  k.s = &s;
  k.face = uskFaceKit(c);
  k.st = &c.ugrad;
  k.clgrad = &f.clgrad;
  k.clgradcor = &f.clgradcor;
  k.usgradbuf = &s.grid.usgradbuf;
  // These are shared work arrays. uskGradPoorMesh overwrites the first two with its sums and
  // counts, so values kept in them do not survive a repair.
  k.cllsm_d = &f.clVEC[0];
  k.cllsm_lu = &f.clVEC[1];
  k.cllsm_b = &f.clVEC[2];
  k.usF8 = &f.usF8;
  k.usF4 = &f.usF4;
  k.usFBV = &f.usFBV;
  k.usTG_FS = &f.usTG_FS;
  UskWorkArrays& w = c.uskWork;
  k.clFCOR = w.clFCOR.allocated() ? std::span<const double>(w.clFCOR.span()) : c.ules.clFCOR;
  if (w.clGamG.allocated()) k.clGamG = w.clGamG.span();
  k.WALLTUR = &c.turb.WALLTUR;
  k.clMapWALLTUR = &c.turb.clMapWALLTUR;
  k.PhiINFO = &c.cas.PhiINFO.e;
  k.idx = c.cas.PhiIdx;
  k.ModelCALC_GRAD = f.ModelCALC_GRAD;
  k.ModelLSM_WEIGHT = f.ModelLSM_WEIGHT;
  k.IsP_BN_EXT = f.IsP_BN_EXT;
  const AcIntSources& src = c.cas.Src;
  const AcUskModelArrays& m = c.marr.u;
  // RhoG has to be allocated because uskGradWallPressure reads it as soon as buoyancy is set; with
  // VOF in the case this part stays off.
  k.wall.buoyancy = src.ArxForce == 3 && k.idx.IVOF == 0 && m.RhoG.allocated();
  k.wall.g = {src.AGravX, src.AGravY, src.AGravZ};
  k.wall.DensArx = src.DensArx;
  k.wall.RhoG = &m.RhoG;
  k.IsFacePF = c.ubody.IsBodyForceVOF && c.ubody.IsBodyForceVOF_byFACE;
  // A pointer left null here means no cell force of that component in uskGradWallPressure.
  if (c.ubody.ModelRHIE_CHOW && !k.IsFacePF)
    for (std::size_t j = 0; j < 3; ++j)
      if (w.clForcePLUS[j].allocated()) k.wall.ForcePlus[j] = &w.clForcePLUS[j];
  // the velocities' constant explicit sources of the whole domain that the cell sources carry
  // (the body-force model takes them into F⁺ under "BodyForce.*")
  for (std::size_t j = 0; j < 3 && !c.ubody.IsBodyForceDomain; ++j) {
    // The loop is skipped under IsBodyForceDomain, since the same force would otherwise count
    // twice, once through ForcePlus and once through domain. An absent velocity has index 0 and
    // gives no source.
    const i32 iphi = k.idx.UG(static_cast<Axis>(j));
    const i32 e = iphi == 0 ? 0 : acFindSource(c.cas, 0, iphi);
    if (e == 0) continue;
    float value = 0, coef = 0;
    bool constValue = false, constCoef = false;
    acGetVariantConst(c.cas.VSource(e).Value, value, constValue);
    acGetVariantConst(c.cas.VSource(e).Coef, coef, constCoef);
    // A uniform force needs a constant value and a constant coefficient of the fixed-flux kind.
    // Sources that vary, or whose coefficient gives another kind, add nothing to the wall
    // pressure.
    if (!constValue || !constCoef || stkBCKindOf(coef) != StkBCKind::BC_FIXFLUX) continue;
    k.wall.domain[j] = value;
    k.wall.anyDomain = true;
  }
  k.IsPOOR_MESH = c.usk.IsPOOR_MESH;
  k.IsPOOR_MESH_TGS = c.usk.IsPOOR_MESH_TGS;
  i32 n = 0;
  // Ten passes apply unless the case gives MAXGRADITER.
  k.MAXGRADITER = acGetISpeDat(c.cas.SpeDat, c.tools.os, "MAXGRADITER", n) ? n : 10;
  // A null comm or listing also serves as a switch: without comm there is no exchange or
  // reduction, without listing no trace.
  k.comm = c.run.IsParallel ? &c : nullptr;
  k.listing = c.units.isOpen(kLuListing) ? &c.units[kLuListing].file : nullptr;
  k.iSWEEP = c.loop.iSweep;
  return k;
}

// Returns 0 for no trace. A cell is traced if the listing is open, PHIGRAD names this variable and
// the cell lies within IsCVF..IsCVL; an unsteady case must also be at the requested time step.
std::int32_t uskGradTraceCell(HcContext& c, std::int32_t iPHI) {
  const AcDebugKeys& k = acDebugKeys(c);
  const i32 cell = k.CELLID.value_or(0);
  if (!c.units.isOpen(kLuListing)) return 0;
  if (acFindPhi(c.cas, c.tools.os, k.PHIGRAD.value_or("???")) != iPHI) return 0;
  const UskGrid& g = c.ugrid.grid;
  if (cell < g.IsCVF || cell > g.IsCVL) return 0;
  if (!c.cas.Main.isSteady && k.TimeStep.value_or(0) != c.loop.iTime) return 0;
  return cell;
}

// ---- the lists -----------------------------------------------------------------------------

void uskSetGradLists(UskGradKit& k, std::int32_t iPHI) {
  // The lists live in the context's gradient state, not in the kit, so a call for another variable
  // replaces them. uskGradPoorMesh and inLists work with whichever were set last.
  UskGradLists& l = k.st->lists;
  const AcPhiIndex& x = k.idx;
  const UskGrid& g = *k.g;
  l = UskGradLists{};
  l.iPHI = iPHI;
  l.GradIsVel = iPHI != 0 && (iPHI == x.IUGX || iPHI == x.IUGY || iPHI == x.IUGZ);
  l.GradIsTemp = iPHI != 0 && (iPHI == x.ITG || iPHI == x.ITS);
  l.GradIsPress = iPHI != 0 && iPHI == x.IPF;
  l.GradPhase = (*k.PhiINFO)[static_cast<std::size_t>(iPHI - 1)].Phase;
  UskListView cells, faces;
  // Phases 1 and 6 need no index array: the view is a contiguous range given by its length and
  // first number. With IpCVF = 1 and IpCVL = 100 it has 100 cells starting at 1.
  if (l.GradPhase == 1 || l.GradPhase == 6) {
    l.GradIsAll = true;
    cells = {g.IpCVL - g.IpCVF + 1, 0, nullptr, g.IpCVF};
    faces = {g.IFXYZ_P, 0, nullptr, 1};
  } else if (l.GradPhase == 5) {
    l.GradIsStruct = true;
    cells = uskCellList(*k.s, kUskPhaseStruct);
    faces = uskFaceList(*k.s, kUskPhaseStruct);
  } else {
    l.GradIsFlow = true;
    cells = uskCellList(*k.s, kUskPhaseFlow);
    faces = uskFaceList(*k.s, kUskPhaseFlow);
  }
  l.GradNoCells = cells.size();
  l.GradNoFaces = faces.size();
  l.GradCellList = cells;
  l.GradFaceList = faces;
  l.GradHasCells = l.GradNoCells > 0;
}

// ---- face values ---------------------------------------------------------------------------

double uskGradSourceValue(const UskGradKit& k, std::int32_t cell, std::int32_t iPHI,
                          UskGradSource src) {
  // clFCOR is a plain span without a variable column, so iPHI is ignored for it and the cell
  // number is shifted by IpCVF to start at 0.
  switch (src) {
    case UskGradSource::usF4:
      return (*k.usF4)(cell, iPHI);
    case UskGradSource::clFCOR:
      return k.clFCOR[static_cast<std::size_t>(cell - k.g->IpCVF)];
    default:
      return (*k.usF8)(cell, iPHI);
  }
}

namespace {

// CycFlags bits that move a cell centre across a period (uskFaceVectors).
constexpr std::uint16_t kUskCycShifts = 2 | 4 | 8 | 16 | 32 | kUskCycPIG;

// Whether the face value goes through the perpendicular feet (a case with VOF, for VOF, PF and
// the correction).
bool feetForm(const UskGradKit& k, std::int32_t iPHI, UskGradSource src) {
  const i32 IVOF = k.idx.IVOF;
  return IVOF != 0 && (iPHI == IVOF || iPHI == k.idx.IPF || src == UskGradSource::clFCOR);
}

// The value at inner face f (record r) from the values and estimates of its cells, along the
// offset Delta_FACE of uskFaceVectors (computed here from the centres when the face moves no
// centre across a period).
inline double offsetValue(const UskGradKit& k, const UskFaceXYZ& r, std::int32_t f, double phiN,
                          double phiP, const UskVec3& gN, const UskVec3& gP, const UskVec3& xN,
                          const UskVec3& xP) {
  // Weight belongs to N. With w = 0.25, phiN = 8 and phiP = 4 the linear part is 5; an offset of
  // 0.1 in x and a gradient of 2 in both cells add 0.2, giving 5.2. With zero estimates the plain
  // linear value remains.
  const float w = r.Weight, w1 = 1.0f - w;
  double v = w * phiN + w1 * phiP;
  UskVec3 delta;
  if ((r.CycFlags & kUskCycShifts) == 0) {
    for (std::size_t j = 0; j < 3; ++j) delta[j] = r.Centre[j] - (w * xN[j] + w1 * xP[j]);
  } else {
    // Of the three vectors uskFaceVectors fills, delta alone is used; the centres cannot be
    // subtracted directly here because a period lies between them.
    UskVec3 lin, pn;
    uskFaceVectors(k.face, f, lin, delta, pn);
  }
  for (std::size_t j = 0; j < 3; ++j) v += delta[j] * (w * gN[j] + w1 * gP[j]);
  return v;
}

}  // namespace

double uskGradFaceValue(const UskGradKit& k, std::int32_t f, std::int32_t iPHI, UskGradSource src) {
  const UskGrid& g = *k.g;
  const UskFaceXYZ& r = g.facexyz(f);
  const i32 P = g.posCell(f), N = g.negCell(f);
  const UskVec3& gP = (*k.usgradbuf)(P);
  const UskVec3& gN = (*k.usgradbuf)(N);
  const double phiN = uskGradSourceValue(k, N, iPHI, src),
               phiP = uskGradSourceValue(k, P, iPHI, src);
  if (feetForm(k, iPHI, src)) {
    const float w = r.Weight, w1 = 1.0f - w;
    double v = w * phiN + w1 * phiP;
    // Unlike offsetValue, which moves the interpolated point by one shared offset, this carries N
    // and P along their own vectors with their own gradients before weighting.
    UskVec3 rP, rN;
    uskFaceNormalDistances(k.face, f, rP, rN);
    for (std::size_t j = 0; j < 3; ++j) v += gN[j] * rN[j] * w + gP[j] * rP[j] * w1;
    return v;
  }
  return offsetValue(k, r, f, phiN, phiP, gN, gP, g.cells(N).Centre, g.cells(P).Centre);
}

namespace {

// phi + (x - centre) . usgradbuf(cell), the product in 32 bits, the sum in 64.
double extrapolated(const UskGradKit& k, double phi, const UskVec3& x, std::int32_t cell) {
  const UskVec3& c = k.g->cells(cell).Centre;
  const UskVec3& gr = (*k.usgradbuf)(cell);
  for (std::size_t j = 0; j < 3; ++j) phi += (x[j] - c[j]) * gr[j];
  return phi;
}

}  // namespace

// Relies on the estimate in usgradbuf, so while that is still zero, as in the first pass of an
// iterated Gauss-Green run, the result is the cell value itself.
double uskGradBSValue(const UskGradKit& k, std::int32_t b, std::int32_t iPHI, std::int32_t cell) {
  return extrapolated(k, (*k.usF8)(cell, iPHI), k.g->facebs(b).Centre, cell);
}

double uskGradFCValue(const UskGradKit& k, std::int32_t f, std::int32_t iPHI, std::int32_t cell) {
  return extrapolated(k, (*k.usF8)(cell, iPHI), k.g->facexyz(f).Centre, cell);
}

// Extends the cell pressure to the wall so that its gradient balances the body force F, dp = F·(xb
// − xc). With an excess density of 2, g = −9.81 in z and the wall 0.1 below the centre, dp =
// 2·(−9.81)·(−0.1) = 1.962. Without forces the cell pressure is returned unchanged.
double uskGradWallPressure(const UskGradKit& k, std::int32_t b, std::int32_t cell) {
  const double p = (*k.usF8)(cell, k.idx.IPF);
  const UskWallForce& w = k.wall;
  const bool plus = w.ForcePlus[0] || w.ForcePlus[1] || w.ForcePlus[2];
  if (!w.buoyancy && !plus && !w.anyDomain) return p;
  const UskVec3& xb = k.g->facebs(b).Centre;
  const UskVec3& xc = k.g->cells(cell).Centre;
  const double rho = w.buoyancy ? (*w.RhoG)(cell, 1) - w.DensArx : 0.0;
  double dp = 0.0;
  for (std::size_t j = 0; j < 3; ++j) {
    double F = rho * w.g[j] + w.domain[j];
    if (w.ForcePlus[j]) F += (*w.ForcePlus[j])(cell, 1);
    dp += F * (double{xb[j]} - xc[j]);
  }
  return p + dp;
}

// ---- the repair and the stop -----------------------------------------------------------------

namespace {

// The gradient a repair rewrites: clgrad of a variable, usgradbuf or clgradcor, component j
// (1..3) of a cell, read and written as 64-bit reals.
struct GradAccess {
  cf::Array<double, 3>* T = nullptr;  // null: usgradbuf
  UskArray<UskVec3>* buf = nullptr;
  std::int32_t col = 1;
  // Component j is 1-based for both storages; the UskVec3 of usgradbuf starts at 0, hence the
  // shift.
  double get(std::int32_t j, std::int32_t c) const {
    return T != nullptr ? (*T)(j, c, col) : (*buf)(c)[static_cast<std::size_t>(j - 1)];
  }
  void set(std::int32_t j, std::int32_t c, double v) const {
    if (T != nullptr) {
      (*T)(j, c, col) = v;
    } else {
      (*buf)(c)[static_cast<std::size_t>(j - 1)] = static_cast<float>(v);
    }
  }
};

GradAccess gradAccess(const UskGradKit& k, UskGradTarget target, std::int32_t iPHI) {
  if (target == UskGradTarget::clgrad) return {k.clgrad, nullptr, iPHI};
  if (target == UskGradTarget::usgradbuf) return {nullptr, k.usgradbuf, 1};
  return {k.clgradcor, nullptr, 1};
}

}  // namespace

// Replaces the gradient of a poor cell (bit 0 of clflags) by the plain average over its good
// neighbours across the listed inner faces. Neighbours with x components 2 and 4 give 3; a poor
// cell without a good neighbour keeps its own gradient. Poor cells are not used as sources, so a
// repaired value does not feed another repair.
void uskGradPoorMesh(UskGradKit& k, UskGradTarget target, std::int32_t iPHI) {
  if (!k.IsPOOR_MESH) return;
  const AcPhiIndex& x = k.idx;
  // For these three variables IsPOOR_MESH alone is not enough; the repair also needs
  // IsPOOR_MESH_TGS.
  if (iPHI != 0 && (iPHI == x.ITG || iPHI == x.ITS || iPHI == x.IHG) && !k.IsPOOR_MESH_TGS) return;
  const UskGrid& g = *k.g;
  cf::Array<double, 3>& Sum = *k.cllsm_d;
  cf::Array<double, 3>& Cnt = *k.cllsm_lu;
  // Cleared over the full range IpCVF..IpCVL, because the work arrays may hold leftovers and a
  // face can reach a cell outside the lists.
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
    for (i32 j = 1; j <= 3; ++j) Sum(j, c, 1) = 0;
    Cnt(1, c, 1) = 0;
  }
  const UskGradLists& l = k.st->lists;
  if (l.GradNoCells == 0) return;
  const GradAccess T = gradAccess(k, target, iPHI);
  const auto poor = [&](i32 c) { return (g.clflags(c) & 1) != 0; };
  for (i32 i = 1; i <= l.GradNoFaces; ++i) {
    const i32 f = uskGradFace(l, i);
    const UskFaceXYZ& r = g.facexyz(f);
    const i32 P = g.posCell(f), N = g.negCell(f);
    const auto take = [&](i32 to, i32 from) {
      for (i32 j = 1; j <= 3; ++j) Sum(j, to, 1) += T.get(j, from);
      Cnt(1, to, 1) += 1;
    };
    // POS and NEG carry a sign on top of the cell number. A side receives only when its number is
    // positive, while the giving side is not tested for sign.
    if (!poor(N) && poor(P) && r.POS > 0) take(P, N);
    if (!poor(P) && poor(N) && r.NEG > 0) take(N, P);
  }
  for (i32 i = 1; i <= l.GradNoCells; ++i) {
    i32 c = 0;
    if (uskGradCell(l, g.IsCVL, i, c)) break;
    // The count is stored as a real, so 0.5 separates zero contributions from one or more and
    // keeps the division away from zero.
    if (Cnt(1, c, 1) >= 0.5 && poor(c))
      for (i32 j = 1; j <= 3; ++j) T.set(j, c, Sum(j, c, 1) / Cnt(1, c, 1));
  }
}

// Converged when the largest change of each component is below 0.1 % of the length of the vector
// of mean absolute components. Means of 3, 4 and 0 give a length of 5, so changes must stay under
// 0.005. The arguments are copies, so the reductions leave the caller's values alone.
bool uskGradConverged(const UskGradKit& k, std::array<double, 3> MaxChange,
                      std::array<double, 3> SumAbs, std::int32_t N) {
  // The reductions are collective: the processes must reach this test equally often and in the
  // same order, including those without cells.
  if (k.comm != nullptr) {
    mpSUM3_8(SumAbs[0], SumAbs[1], SumAbs[2]);
    mpSUM_I(N);
    mpMAX3_8(MaxChange[0], MaxChange[1], MaxChange[2]);
  }
  double norm = 0;
  for (const double s : SumAbs) norm += (s / N) * (s / N);
  norm = std::sqrt(norm);
  // The negated comparison makes a NaN count as not converged. For a field with zero gradient,
  // 1e-20 avoids 0/0 and the test passes.
  for (const double m : MaxChange)
    if (!(m / (norm + 1e-20) < 0.001)) return false;
  return true;
}

bool uskGradConvergedFlow(const UskGradKit& k, std::array<double, 3> MaxChange,
                          std::array<double, 3> SumAbs) {
  // The stored count can be negative; its magnitude is the number of cells.
  const i32 n = k.s->lists.NoFlowCells;
  return uskGradConverged(k, MaxChange, SumAbs, n < 0 ? -n : n);
}

// ---- the entry -------------------------------------------------------------------------------

void usCalcPHIGrad(HcContext& c, std::int32_t iPHI, bool UseBoundValues) {
  UskGradKit k = uskGradKit(c);
  k.TraceCell = uskGradTraceCell(c, iPHI);
  // No gradient is computed here for the VOF variable; its column of clgrad stays as it is.
  if (iPHI == k.idx.IVOF && iPHI != 0) return;
  // Under IsFacePF the pressure goes to Gauss-Green even when least squares is selected, since the
  // single pass with uncorrected face values is made there.
  if (k.ModelCALC_GRAD == 2 && !(k.IsFacePF && iPHI == k.idx.IPF)) {
    usCalcPHIGrad_LSM(k, iPHI, UseBoundValues);
  } else {
    usCalcPHIGrad_GAUSS(k, iPHI, UseBoundValues);
  }
}

// ---- Gauss-Green -----------------------------------------------------------------------------

namespace {

// The trace lines of the Gauss-Green passes.
void traceLine(const UskGradKit& k, std::string_view fmt, std::initializer_list<ft::FArg> args) {
  k.listing->write_line(ft::fwrite(fmt, args));
}
void traceVector(const UskGradKit& k, std::string_view text, const cf::Array<double, 3>& T,
                 std::int32_t cell, std::int32_t col) {
  traceLine(k, "(a,3(1x,1pg12.5))", {text, T(1, cell, col), T(2, cell, col), T(3, cell, col)});
}

// Whether a contribution to the cell reaches a cell of the variable's lists.
bool inLists(const UskGradKit& k, std::int32_t cell) {
  // The contact and boundary loops run over faces of either phase. Without this filter, cells
  // outside the lists would collect sums that are neither cleared before a pass nor divided by the
  // volume after it.
  const UskGradLists& l = k.st->lists;
  if (l.GradIsAll) return true;
  if (l.GradIsStruct) return k.g->usmats(cell) != 0;
  return k.g->usmatf(cell) != 0;
}

bool hasWallFunction(const UskGradKit& k, std::int32_t cell) {
  const std::vector<i32>& T = *k.WALLTUR;
  const std::vector<i32>& map = *k.clMapWALLTUR;
  if (T.empty()) return false;
  const std::size_t at = static_cast<std::size_t>(cell - k.g->IpCVF);
  const i32 e = at < map.size() ? map[at] : 0;
  return e >= 1 && static_cast<std::size_t>(e) <= T.size() &&
         T[static_cast<std::size_t>(e - 1)] != 0;
}

// The Gauss-Green value of boundary face b of cell c.
double gaussBSValue(const UskGradKit& k, std::int32_t b, std::int32_t c, std::int32_t iPHI,
                    bool UseBoundValues) {
  // Chooses the face value by variable and boundary kind. With boundary values, usFBV is used
  // unless the cell has a wall function; then the cell value (turbulence variables) or an
  // extrapolation replaces it, so the step from cell to wall stays out of the gradient. Pressure
  // takes usFBV only on faces with both 0x8000 and bit 0 of BCFlags, otherwise an extrapolated or
  // force-balanced value.
  const AcPhiIndex& x = k.idx;
  const UskFaceBS& r = k.g->facebs(b);
  const bool press = iPHI == x.IPF;
  const bool bit15 = (r.flags & 0x8000) != 0;
  if (UseBoundValues) {
    if (iPHI == x.IWDIS) return (r.flags & 0x1000) != 0 ? 0.0 : (*k.usF8)(c, iPHI);
    if (!press) {
      if (!hasWallFunction(k, c)) return (*k.usFBV)(b, iPHI);
      if (uskGradIsTurb(x, iPHI)) return (*k.usF8)(c, iPHI);
      return uskGradBSValue(k, b, iPHI, c);
    }
    if (bit15 && (r.BCFlags & 1) != 0) return (*k.usFBV)(b, iPHI);
    if (k.IsP_BN_EXT) return uskGradBSValue(k, b, iPHI, c);
    return uskGradWallPressure(k, b, c);
  }
  // Without boundary values usFBV is not read at all: everything is extrapolated from the cell,
  // except pressure on faces without 0x8000 when IsP_BN_EXT is off.
  if (press && !bit15 && !k.IsP_BN_EXT) return uskGradWallPressure(k, b, c);
  return uskGradBSValue(k, b, iPHI, c);
}

// The Gauss-Green value of the k-th contact face and whether both sides receive it; false in
// `adds` when the face adds nothing.
struct FCValue {
  double v = 0;
  bool both = false;
};
FCValue gaussFCValue(const UskGradKit& k, std::int32_t kf, std::int32_t f, std::int32_t F,
                     std::int32_t S, std::int32_t iPHI, bool UseBoundValues) {
  const AcPhiIndex& x = k.idx;
  const UskGradLists& l = k.st->lists;
  // A zero value makes the contact face add nothing to the velocity gradient.
  if (l.GradIsVel) return {0.0, false};
  if (l.GradIsTemp)
    return {
        // usTG_FS is indexed by the position kf in the contact list, not by the face number f. One
        // temperature holds for both sides of the contact, so both cells receive it.
        UseBoundValues ? (*k.usTG_FS)(kf, 1) : uskGradFaceValue(k, f, iPHI, UskGradSource::usF8),
        true};
  if (l.GradIsPress)
    return {k.IsP_BN_EXT ? uskGradFCValue(k, f, iPHI, F) : (*k.usF8)(F, iPHI), false};
  if (iPHI == x.IWDIS) return {0.0, false};
  if (uskGradIsTurb(x, iPHI)) return {(*k.usF8)(F, iPHI), false};
  // The value is extrapolated from the side that owns the variable: the solid cell for phase 5,
  // the flow cell otherwise.
  return {uskGradFCValue(k, f, iPHI, l.GradPhase == 5 ? S : F), false};
}

}  // namespace

void usCalcPHIGrad_GAUSS(UskGradKit& k, std::int32_t iPHI, bool UseBoundValues) {
  uskSetGradLists(k, iPHI);
  const UskGradLists& l = k.st->lists;
  const UskGrid& g = *k.g;
  // In a parallel run a process without cells must go on, because the others wait for it in the
  // exchanges and reductions.
  if (l.GradNoCells == 0 && k.comm == nullptr) return;
  cf::Array<double, 3>& G = *k.clgrad;
  UskArray<UskVec3>& buf = *k.usgradbuf;
  // Under IsFacePF the pressure's face values are the linear ones, without a correction from
  // an estimate of the gradient.
  const bool plain = k.IsFacePF && iPHI == k.idx.IPF;
  // With boundary values one pass is enough as it starts from the gradient left in clgrad, which
  // therefore has to hold a usable earlier result. Otherwise the estimate starts at zero and is
  // improved pass by pass.
  const i32 passes = UseBoundValues || plain ? 1 : k.MAXGRADITER;
  const i32 T = k.TraceCell;
  const bool trace = T != 0 && k.listing != nullptr;
  if (trace) {
    k.listing->write_line("");
    traceLine(k, "(a,i6,a)",
              {" ======= usCalcPHIGrad_GAUSS: iSWEEP=", std::int64_t{k.iSWEEP},
               ", Перед расчетом ============="});
    traceVector(k, "НА входе Grad(3).................=", G, T, iPHI);
  }
  // Used only when the lists do not cover the whole grid; with GradIsAll the inner-face loop has
  // already run through the contact faces, and adding them again would count them twice.
  const UskListView fc = uskContactFaceList(*k.s);
  const i32 lo = g.IpCVF;
  // The component runs fastest in clgrad, then the cell: with lo = 1, component 2 of cell 5 is
  // Gv[3·4 + 1] = Gv[13].
  double* Gv = &G(1, lo, iPHI);
  const double* phi = &(*k.usF8)(lo, iPHI);
  // est looks into usgradbuf itself, so what the end of a pass writes to buf is the estimate the
  // next pass reads.
  const UskVec3* est = &buf(lo);
  const UskCell* cells = &g.cells(lo);
  const UskFaceXYZ* fx = g.IFXYZ_P > 0 ? &g.facexyz(1) : nullptr;
  if (l.GradHasCells)
    for (i32 i = 1; i <= l.GradNoCells; ++i) {
      const std::size_t c = static_cast<std::size_t>(l.GradCellList.at(i) - lo);
      for (std::size_t j = 0; j < 3; ++j)
        buf(lo + static_cast<i32>(c))[j] =
            UseBoundValues && !plain ? static_cast<float>(Gv[3 * c + j]) : 0.0f;
    }
  for (i32 pass = 1; pass <= passes; ++pass) {
    if (trace) traceLine(k, "(a,i12)", {" IterGRAD..........=", std::int64_t{pass}});
    // A process without cells mirrors the calls of the others in the same order, exchange then
    // convergence test. Its zeros change neither the maxima nor the sums, and it leaves the loop
    // in the same pass as the rest.
    if (!l.GradHasCells) {
      uskExchangeGrad(*k.comm, iPHI);
      if (passes != 1 && uskGradConverged(k, {}, {}, 0)) break;
      continue;
    }
    for (i32 i = 1; i <= l.GradNoCells; ++i) {
      i32 c = 0;
      if (uskGradCell(l, g.IsCVL, i, c)) break;
      for (std::size_t j = 0; j < 3; ++j) Gv[3 * static_cast<std::size_t>(c - lo) + j] = 0;
    }
    // Inner faces, over the raw arrays: clgrad of the variable and the values by local cell.
    const bool feet = feetForm(k, iPHI, UskGradSource::usF8);
    for (i32 i = 1; i <= l.GradNoFaces; ++i) {
      const i32 f = uskGradFace(l, i);
      const UskFaceXYZ& r = fx[f - 1];
      const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
      const std::size_t p = static_cast<std::size_t>(P - lo), q = static_cast<std::size_t>(N - lo);
      const double v = feet ? uskGradFaceValue(k, f, iPHI, UskGradSource::usF8)
                            : offsetValue(k, r, f, phi[q], phi[p], est[q], est[p], cells[q].Centre,
                                          cells[p].Centre);
      // The normal points out of N into P, so N gains what P loses. A cell of volume 1 with unit
      // faces that is P of a face with value 4 and N of one with value 6 gets −4 + 6 = 2.
      const double F = r.Area * v;
      // A nonzero axis means the normal lies along that coordinate, so one component is updated
      // and the normal need not be fetched.
      const i32 axis = uskFaceAxis(r.flags);
      if (axis != 0) {
        if (trace && (N == T || P == T)) {
          const double vol = g.cells(T).Volume;
          traceLine(k, "(a,i2,a,2(1x,1pg12.5))",
                    {"      AddXYZ(", std::int64_t{axis}, N == T ? ",NEG).....=" : ",POS).....=",
                     G(axis, T, iPHI) / vol, (N == T ? F : -F) / vol});
        }
        Gv[3 * q + static_cast<std::size_t>(axis - 1)] += F;
        Gv[3 * p + static_cast<std::size_t>(axis - 1)] -= F;
      } else {
        const UskVec3 n = uskFaceNormal(g, f);
        for (std::size_t j = 0; j < 3; ++j) {
          Gv[3 * p + j] -= n[j] * F;
          Gv[3 * q + j] += n[j] * F;
        }
      }
    }
    // Contact faces.
    if (!l.GradIsAll && fc.size() > 0)
      for (i32 kf = 1; kf <= fc.size(); ++kf) {
        const i32 f = fc.at(kf);
        const UskFaceXYZ& r = g.facexyz(f);
        const UskContactSides sd = uskContactSides(r);
        const i32 F = std::abs(sd.flow), S = std::abs(sd.solid);
        const FCValue v = gaussFCValue(k, kf, f, F, S, iPHI, UseBoundValues);
        // A value valid for both sides goes to both cells; otherwise the solid cell receives it
        // for phase 5 and the flow cell for the other phases.
        const bool toF = (v.both || l.GradPhase != 5) && inLists(k, F);
        const bool toS = (v.both || l.GradPhase == 5) && inLists(k, S);
        for (i32 j = 1; j <= 3; ++j) {
          const double add = r.Normal[static_cast<std::size_t>(j - 1)] * r.Area * v.v;
          if (toF) G(j, F, iPHI) -= add;
          if (toS) G(j, S, iPHI) += add;
        }
      }
    // Boundary faces.
    for (i32 b = 1; b <= g.IFBS_L; ++b) {
      const UskFaceBS& r = g.facebs(b);
      const i32 c = r.Cell;
      if (!inLists(k, c)) continue;
      const double v = gaussBSValue(k, b, c, iPHI, UseBoundValues);
      for (i32 j = 1; j <= 3; ++j) {
        const double add = r.Area * v * r.Normal[static_cast<std::size_t>(j - 1)];
        if (trace && c == T) {
          const double vol = g.cells(T).Volume;
          traceLine(k, "(a,i1,a,2(1x,1pg12.5))",
                    {"      AddBS(", std::int64_t{j}, ").....=", G(j, T, iPHI) / vol, -add / vol});
        }
        // Subtracted because the boundary normal points into the cell, whereas Gauss-Green sums
        // over outward normals.
        Gv[3 * static_cast<std::size_t>(c - lo) + static_cast<std::size_t>(j - 1)] -= add;
      }
    }
    // The axisymmetric term and the volumes.
    const bool zr = g.usAREA_ZR_2D.allocated() && g.cylindrical();
    for (i32 i = 1; i <= l.GradNoCells; ++i) {
      i32 c = 0;
      if (uskGradCell(l, g.IsCVL, i, c)) break;
      double* gc = Gv + 3 * static_cast<std::size_t>(c - lo);
      // In the axisymmetric case the radial face areas do not cancel: a uniform phi leaves phi
      // times usAREA_ZR_2D in the sum. Subtracting it before the division brings the radial
      // gradient of a uniform field back to zero.
      if (zr) gc[0] -= g.usAREA_ZR_2D(c) * phi[c - lo];
      const float vol = cells[c - lo].Volume;
      for (std::size_t j = 0; j < 3; ++j) gc[j] /= vol;
    }
    if (trace) traceVector(k, "      После итерации.........=", G, T, iPHI);
    // The repair comes before the exchange so that neighbouring processes receive the repaired
    // gradients.
    uskGradPoorMesh(k, UskGradTarget::clgrad, iPHI);
    if (k.comm != nullptr) uskExchangeGrad(*k.comm, iPHI);
    if (passes != 1) {
      std::array<double, 3> change{}, sum{};
      // Runs through the whole list, without the early end that uskGradCell gives the other cell
      // loops, and after the exchange, so that usgradbuf also picks up exchanged gradients for the
      // next pass.
      for (i32 i = 1; i <= l.GradNoCells; ++i) {
        const i32 c = l.GradCellList.at(i);
        for (std::size_t j = 0; j < 3; ++j) {
          const double v = G(static_cast<i32>(j + 1), c, iPHI);
          // The change is measured against the old 32-bit estimate, so it has to be taken before
          // buf is overwritten below.
          const double d = std::abs(v - buf(c)[j]);
          if (d > change[j]) change[j] = d;
          sum[j] += std::abs(v);
          buf(c)[j] = static_cast<float>(v);
        }
      }
      // If the passes run out before the test is met, the gradient of the last pass stands without
      // a message.
      if (uskGradConverged(k, change, sum, l.GradNoCells)) break;
    }
  }
  if (trace) traceVector(k, "НА вЫходе Grad(3)................=", G, T, iPHI);
}

}  // namespace hc
