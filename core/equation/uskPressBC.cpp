// The conditions and sources of the pressure correction on the unstructured grid.
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acVariant.h"
#include "core/equation/acPressTerm.h"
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

PressEntry entryAt(const HcContext& c, i32 cell) {
  const UskSrcState& s = c.usrc;
  const AcUskModelArrays& m = c.marr.u;
  PressEntry e;
  e.Pc = c.fields.usF8(cell, c.cas.PhiIdx.IPF);
  e.Value =
      s.IsConstValue ? double{s.ConstValue} : double{m.clAUX(cell, auxColumn(AuxCol::BCValue))};
  e.Coef = s.IsConstCoef ? double{s.ConstCoef} : double{m.clAUX(cell, auxColumn(AuxCol::BCCoef))};
  if (stkBCIsSame(e.Value)) e.Value = e.Pc;
  e.kind = stkBCKindOf(e.Coef);
  return e;
}

// The opening with a quadratic loss at the boundary face of position q: the pressure
// extrapolated to the face gives the size of the flux, the cell's pressure its sign.
AcPressTerm opening(const HcContext& c, const UskPos& q, const PressEntry& e, double w) {
  const UskGrid& g = c.ugrid.grid;
  const UskVec3& xf = g.facebs(q.face).Centre;
  const UskVec3& xc = g.cells(q.cell).Centre;
  const UskVec3 d{xf[0] - xc[0], xf[1] - xc[1], xf[2] - xc[2]};
  const double Pb = e.Pc + uskGradView(c.fields.clgrad, c.cas.PhiIdx.IPF).dot(q.cell, d);
  double K = std::sqrt(2 * std::abs(e.Coef) * std::abs(e.Value - Pb));
  if (e.Value < e.Pc) K = -K;
  return {w * std::abs(e.Coef / (K + 1e-40)), w * K, true};
}

AcPressTerm conditionTerm(const HcContext& c, const UskPos& q, const PressEntry& e, double w) {
  if (e.kind == BC_OUTPRESS) {
    double flux = 0, coef = 0;
    uskBoundPressFlux(c, q, e.Value, flux, coef);
    return {coef * w, flux * w, true};
  }
  if (e.kind != BC_FIXMASS && e.kind != BC_FIXPRESS && e.Coef < 0) return opening(c, q, e, w);
  return acPressTerm(e.kind, e.Value, e.Coef, e.Pc, w);
}

// The mixture density of a free-surface entry at cell `cell`: the liquid fraction that
// vofValue() gives, the value of the VOF entry of the same zone, while mass flows in and the
// zone has such an entry (hasVof) giving a value, else the cell's.
template <class Value>
double entryDensity(HcContext& c, i32 cell, double DMASS, bool hasVof, Value&& vofValue) {
  double u = c.fields.usF8(cell, c.cas.PhiIdx.IVOF);
  if (DMASS > 0 && hasVof) {
    const double v = vofValue();
    if (!stkBCIsSame(v)) u = v;
  }
  return acMixtureDensity(acClipVOF(u), c.model.DensFLU, c.model.DensGAS);
}

// The term at cell P into the coefficient set: the mass of a free-surface run turned into volume
// by rho (1 otherwise).
void addTerm(HcContext& c, i32 P, const AcPressTerm& t, double rho) {
  UskSrcState& s = c.usrc;
  TResidual& r = c.res;
  s.sys.Ap(P) += t.DCOEF / rho;
  s.sys.Rp(P) += t.DMASS / rho;
  c.uskWork.clMassCV(P, 1) += t.DMASS;
  r.CurRefTotRes += std::abs(t.DMASS / rho);
  r.RefMassBal += std::abs(t.DMASS);
  if (c.model.IsGALA) r.RefVolBal += std::abs(t.DMASS / rho);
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

void uskBoundPressFlux(const HcContext& c, const UskPos& q, double Value, double& flux,
                       double& coef) {
  const UskGrid& g = c.ugrid.grid;
  const UskFaceBS& b = g.facebs(q.face);
  const std::size_t d = boundaryAxis(b);
  const UskWorkArrays& w = c.uskWork;
  const AcUskModelArrays& m = c.marr.u;
  const i32 P = q.cell;
  const i32 iu = c.cas.PhiIdx.UG(axisOf(static_cast<int>(d)));
  const double U = iu != 0 ? c.fields.usF8(P, iu) : 0.0;
  const double por = m.Porous.allocated() ? double{m.Porous(P, 1)} : 1.0;
  const double V = g.cells(P).Volume;
  double M = w.clAPUXYZ(P, 1) + w.clSourceMINUS[d](P, 1);
  if (c.loop.set.IsBodyForce && w.clForceMINUS[d].allocated())
    M += V * por * w.clForceMINUS[d](P, 1);
  const double rho = m.RhoG.allocated() ? double{m.RhoG(P, 1)} : 1.0;
  const double n = b.Normal[d];
  if (std::abs(M) < 1e-30) {
    coef = kPressFixCoef;
    flux = rho * U * n;
    return;
  }
  const double H = m.clAUX(P, auxColumn(auxMomRes(static_cast<int>(d))));
  const double dx = double{g.cells(P).Centre[d]} - b.Centre[d];
  const double gx = uskGradView(c.fields.clgrad, c.cas.PhiIdx.IPF).at(P)[d];
  const double Pc = c.fields.usF8(P, c.cas.PhiIdx.IPF);
  coef = rho * V * por / (std::abs(dx) * M);
  flux = (U + H / M) * rho * n - (Pc - Value - dx * gx) * coef;
}

double uskPFEntryMassRate(const HcContext& c, const UskPos& q) {
  return conditionTerm(c, q, entryAt(c, q.cell), 1.0).DMASS;
}

void usBC_PF(HcContext& c, std::int32_t patch, const UskPos& q, double w) {
  UskSrcState& s = c.usrc;
  const PressEntry e = entryAt(c, q.cell);
  const AcPressTerm t = conditionTerm(c, q, e, w);
  if (t.fixes) c.loop.sweep.IsPLevelFree = false;
  trace(c, q.cell, t);
  if (!c.model.IsGALA) {
    if (s.ResidualOnly) {
      s.sys.Rp(q.cell) += t.DMASS;
    } else {
      addTerm(c, q.cell, t, 1.0);
    }
  } else {
    const i32 vof = c.ubc.vofBC;
    const double rho = entryDensity(c, q.cell, t.DMASS, vof != 0, [&] {
      return acGetVariantValue(c, c.cas.VBound(vof).Value, q, patch);
    });
    if (s.ResidualOnly) {
      s.sys.Rp(q.cell) += t.DMASS;
    } else {
      addTerm(c, q.cell, t, rho);
    }
    // The face's volume flow: DMASS already carries the face's weight.
    if (c.uskWork.fcVolFlowBV.allocated())
      c.uskWork.fcVolFlowBV(q.face, 1) = static_cast<float>(t.DMASS / rho);
  }
  if (s.ResidualOnly) return;
  c.fields.usFBV(q.face, c.cas.PhiIdx.IPF) = e.kind == BC_FIXMASS ? e.Pc : e.Value;
}

void uskAddSourcePF(HcContext& c, const UskPos& q, double w) {
  UskSrcState& s = c.usrc;
  const PressEntry e = entryAt(c, q.cell);
  const AcPressTerm t = acPressTerm(e.kind, e.Value, e.Coef, e.Pc, w);
  if (t.fixes) c.loop.sweep.IsPLevelFree = false;
  if (!c.model.IsGALA) {
    if (s.ResidualOnly) {
      s.sys.Rp(q.cell) += t.DMASS;
    } else {
      addTerm(c, q.cell, t, 1.0);
    }
    return;
  }
  if (s.ResidualOnly) {
    s.sys.Rp(q.cell) += t.DMASS;
    return;
  }
  const AcPhiIndex& x = c.cas.PhiIdx;
  const i32 vof = x.IVOF != 0 ? acFindSource(c.cas, s.zone, x.IVOF) : 0;
  const double rho = entryDensity(c, q.cell, t.DMASS, vof != 0, [&] {
    return acGetVariantValue(c, c.cas.VSource(vof).Value, q.cell);
  });
  addTerm(c, q.cell, t, rho);
}

}  // namespace hc
