// The conditions and sources of the pressure correction on the unstructured grid.
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acVariant.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskPress.h"
#include "core/grid/uskIter.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

using enum StkBCKind;

// Value, Coef and the kind of the entry being applied at a cell, Pc the cell's pressure (the
// value marker stands for it).
struct PressEntry {
  StkBCKind kind = BC_LINEAR;
  double Value = 0, Coef = 0, Pc = 0;
};

PressEntry entryAt(const UskPressEntryKit& k, i32 cell) {
  PressEntry e;
  e.Pc = k.P(cell);
  e.Value = k.value ? double{k.value(cell)} : double{k.ConstValue};
  e.Coef = k.coef ? double{k.coef(cell)} : double{k.ConstCoef};
  if (stkBCIsSame(e.Value)) e.Value = e.Pc;
  e.kind = stkBCKindOf(e.Coef);
  return e;
}

// The opening with a quadratic loss at the boundary face of position q: the pressure
// extrapolated to the face gives the size of the flux, the cell's pressure its sign.
AcPressTerm opening(const UskPressEntryKit& k, const UskPos& q, const PressEntry& e, double w) {
  const UskVec3& xf = k.g->facebs(q.face).Centre;
  const UskVec3& xc = k.g->cells(q.cell).Centre;
  const UskVec3 d{xf[0] - xc[0], xf[1] - xc[1], xf[2] - xc[2]};
  const double Pb = e.Pc + k.grad.dot(q.cell, d);
  double K = std::sqrt(2 * std::abs(e.Coef) * std::abs(e.Value - Pb));
  if (e.Value < e.Pc) K = -K;
  return {w * std::abs(e.Coef / (K + 1e-40)), w * K, true};
}

// The mixture density of a free-surface entry at cell `cell`: the liquid fraction of the VOF
// entry's Value while mass flows in and the entry gives a value, else the cell's.
double entryDensity(const UskPressEntryKit& k, i32 cell, double DMASS,
                    const std::optional<double>& vofValue) {
  double u = k.vof(cell);
  if (DMASS > 0 && vofValue && !stkBCIsSame(*vofValue)) u = *vofValue;
  return acMixtureDensity(acClipVOF(u), k.DensFLU, k.DensGAS);
}

// The term at cell P into the coefficient set: the mass of a free-surface run turned into volume
// by rho (1 otherwise).
void addTerm(const UskPressEntryKit& k, i32 P, const AcPressTerm& t, double rho) {
  TResidual& r = *k.sys.res;
  k.sys.Ap(P) += t.DCOEF / rho;
  k.sys.Rp(P) += t.DMASS / rho;
  k.massCV(P) += t.DMASS;
  r.CurRefTotRes += std::abs(t.DMASS / rho);
  r.RefMassBal += std::abs(t.DMASS);
  if (k.gala) r.RefVolBal += std::abs(t.DMASS / rho);
}

// The term of the trace cell (uskInfoSelectCellPhi of the pressure correction's set-up).
void trace(HcContext& c, i32 at, const AcPressTerm& t) {
  const UskDebugState& s = c.udebug;
  const i32 cell = s.InfoCell;
  if (cell == 0 || cell != at) return;
  const int u = s.InfoCellUnit;
  acWriteUnitChar(c, u, "");
  acWriteUnitChar(c, u, "*********** Call usBC_PF *****************************");
  acWriteUnitChar(c, u, ft::fwrite("(a, I12)", {" iCELL...................=", cell}));
  acWriteUnitChar(c, u, ft::fwrite("(a,1pg12.4)", {" DCOEF...................=", t.DCOEF}));
  acWriteUnitChar(c, u, ft::fwrite("(a,1pg12.4)", {" DMASS...................=", t.DMASS}));
}

// The axis of a boundary face, 0..2: from its direction flags, else that of the largest
// component of its normal.
std::size_t boundaryAxis(const UskFaceBS& b) {
  const i32 a = std::abs(uskFaceSignedDir(b.flags));
  if (a > 0) return static_cast<std::size_t>(a - 1);
  std::size_t d = 0;
  for (std::size_t k = 1; k < 3; ++k)
    if (std::abs(b.Normal[k]) > std::abs(b.Normal[d])) d = k;
  return d;
}

}  // namespace

UskPressEntryKit uskPressEntryKit(HcContext& c) {
  const UskSrcState& s = c.usrc;
  const AcPhiIndex& x = c.cas.PhiIdx;
  AcUskModelArrays& m = c.marr.u;
  UskWorkArrays& w = c.uskWork;
  UskPressEntryKit k;
  k.g = &c.ugrid.grid;
  k.P = uskView(std::as_const(c.fields.usF8), x.IPF);
  k.grad = uskGradView(c.fields.clgrad, x.IPF);
  if (!s.IsConstValue) k.value = uskView(m.clAUX, auxColumn(AuxCol::BCValue));
  if (!s.IsConstCoef) k.coef = uskView(m.clAUX, auxColumn(AuxCol::BCCoef));
  k.ConstValue = s.ConstValue;
  k.ConstCoef = s.ConstCoef;
  k.diag = uskMomDiagKit(c);
  for (int d = 0; d < 3; ++d) {
    const std::size_t a = static_cast<std::size_t>(d);
    const i32 iu = x.UG(axisOf(d));
    if (iu != 0) k.U[a] = uskView(std::as_const(c.fields.usF8), iu);
    k.H[a] = uskView(m.clAUX, auxColumn(auxMomRes(d)));
  }
  k.rho = uskView(m.RhoG);
  k.sys = s.sys;
  k.massCV = uskView(w.clMassCV);
  k.fbv = uskView(c.fields.usFBV, x.IPF);
  k.ResidualOnly = s.ResidualOnly;
  k.gala = c.model.IsGALA;
  if (x.IVOF != 0) k.vof = uskView(std::as_const(c.fields.usF8), x.IVOF);
  k.DensFLU = c.model.DensFLU;
  k.DensGAS = c.model.DensGAS;
  k.volFlow = uskView(w.fcVolFlowBV);
  return k;
}

void uskBoundPressFlux(const UskPressEntryKit& k, const UskPos& q, double Value, double& flux,
                       double& coef) {
  const UskGrid& g = *k.g;
  const UskFaceBS& b = g.facebs(q.face);
  const std::size_t d = boundaryAxis(b);
  const i32 P = q.cell;
  const double U = k.U[d] ? k.U[d](P) : 0.0;
  const double por = k.diag.por ? double{k.diag.por(P)} : 1.0;
  const double V = g.cells(P).Volume;
  const double M = k.diag.diag(d, P);
  const double rho = k.rho ? double{k.rho(P)} : 1.0;
  const double n = b.Normal[d];
  if (std::abs(M) < 1e-30) {
    coef = kPressFixCoef;
    flux = rho * U * n;
    return;
  }
  const double H = k.H[d](P);
  const double dx = double{g.cells(P).Centre[d]} - b.Centre[d];
  const double gx = k.grad.at(P)[d];
  const double Pc = k.P(P);
  coef = rho * V * por / (std::abs(dx) * M);
  flux = (U + H / M) * rho * n - (Pc - Value - dx * gx) * coef;
}

namespace {

AcPressTerm boundTerm(const UskPressEntryKit& k, const UskPos& q, const PressEntry& e, double w) {
  if (e.kind == BC_OUTPRESS) {
    double flux = 0, coef = 0;
    uskBoundPressFlux(k, q, e.Value, flux, coef);
    return {coef * w, flux * w, true};
  }
  if (e.kind != BC_FIXMASS && e.kind != BC_FIXPRESS && e.Coef < 0) return opening(k, q, e, w);
  return acPressTerm(e.kind, e.Value, e.Coef, e.Pc, w);
}

}  // namespace

AcPressTerm uskPFBoundTerm(const UskPressEntryKit& k, const UskPos& q, double w) {
  return boundTerm(k, q, entryAt(k, q.cell), w);
}

AcPressTerm uskPFSourceTerm(const UskPressEntryKit& k, const UskPos& q, double w) {
  const PressEntry e = entryAt(k, q.cell);
  return acPressTerm(e.kind, e.Value, e.Coef, e.Pc, w);
}

AcPressTerm usBC_PF(const UskPressEntryKit& k, const UskPos& q, double w,
                    std::optional<double> vofValue) {
  const PressEntry e = entryAt(k, q.cell);
  const AcPressTerm t = boundTerm(k, q, e, w);
  const double rho = k.gala ? entryDensity(k, q.cell, t.DMASS, vofValue) : 1.0;
  if (k.ResidualOnly) {
    k.sys.Rp(q.cell) += t.DMASS;
  } else {
    addTerm(k, q.cell, t, rho);
  }
  if (k.gala && k.volFlow) {
    // The face's volume flow: DMASS already carries the face's weight.
    k.volFlow(q.face) = static_cast<float>(t.DMASS / rho);
  }
  if (k.ResidualOnly) return t;
  k.fbv(q.face) = e.kind == BC_FIXMASS ? e.Pc : e.Value;
  return t;
}

AcPressTerm uskAddSourcePF(const UskPressEntryKit& k, const UskPos& q, double w,
                           std::optional<double> vofValue) {
  const AcPressTerm t = uskPFSourceTerm(k, q, w);
  if (k.ResidualOnly) {
    k.sys.Rp(q.cell) += t.DMASS;
    return t;
  }
  addTerm(k, q.cell, t, k.gala ? entryDensity(k, q.cell, t.DMASS, vofValue) : 1.0);
  return t;
}

void uskApplyPFPatch(HcContext& c, std::int32_t patch) {
  const UskPressEntryKit k = uskPressEntryKit(c);
  const i32 vof = k.gala ? c.ubc.vofBC : 0;
  uskForEachBoundFace(c, patch, [&](const UskPos& q, double w, double) {
    std::optional<double> v;
    if (vof != 0 && uskPFBoundTerm(k, q, w).DMASS > 0)
      v = acGetVariantValue(c, c.cas.VBound(vof).Value, q, patch);
    const AcPressTerm t = usBC_PF(k, q, w, v);
    if (t.fixes) c.loop.sweep.IsPLevelFree = false;
    trace(c, q.cell, t);
  });
}

}  // namespace hc
