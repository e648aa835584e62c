/*
 * Reads velocities, force parts and averages out of the solver's tables for other modules. The
 * cell getters share component and forceParts, so an absent velocity or an unallocated table
 * yields 0. The means hand flowMean a sampler that adds one cell's value and weight; the patch
 * values find their patch with innerFacePatch and walk its faces with forPatchFaces. The fields
 * are only read, but in a parallel run the processes must call the means and patch values in the
 * same order, since these sum over all of them.
 */
#include "core/equation/uskFlowAccess.h"

#include <array>
#include <cmath>
#include <string>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "ftools/atString.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr int kMsgNoPatch = 49;
constexpr int kMsgNoInnerFaces = 528;
// The guard of the quotients: the single-precision 1e-20.
constexpr double kTiny = 1e-20f;

// Component d of the velocity of cell k in table t (0 for an absent component or table).
double component(const HcContext& c, const cf::Array<double, 2>& t, int d, i32 k) {
  // UG gives the table column of the component, and 0 stands for an absent velocity, so it has to
  // be tested before t is indexed.
  const i32 iu = c.cas.PhiIdx.UG(static_cast<Axis>(d));
  return iu != 0 && t.allocated() ? t(k, iu) : 0.0;
}

void velocityOf(const HcContext& c, const cf::Array<double, 2>& t, UskVec3& v, i32 cell) {
  for (int d = 0; d < 3; ++d)
    v[static_cast<std::size_t>(d)] = static_cast<float>(component(c, t, d, cell));
}

// f(d, F⁻_d, F⁺_d, u_d) for each present velocity component d, 0 for the others.
template <class T, class F>
void forceParts(const HcContext& c, std::array<T, 3>& out, i32 cell, F&& f) {
  // A force array that is not allocated counts as 0, but f is still called, so a present component
  // gets its value either way. The velocity is the current one in double; only the result of f is
  // narrowed to T.
  const UskWorkArrays& w = c.uskWork;
  for (std::size_t d = 0; d < 3; ++d) {
    out[d] = 0;
    if (c.cas.PhiIdx.UG(static_cast<Axis>(d)) == 0) continue;
    const double m = w.clForceMINUS[d].allocated() ? w.clForceMINUS[d](cell, 1) : 0.0;
    const double p = w.clForcePLUS[d].allocated() ? w.clForcePLUS[d](cell, 1) : 0.0;
    out[d] = static_cast<T>(f(m, p, component(c, c.fields.usF8, static_cast<int>(d), cell)));
  }
}

// Σ weight·value and Σ weight over the own flow cells, summed over the processes; the quotient.
template <class F>
double flowMean(HcContext& c, F&& sample) {
  // sample adds to s and w by reference. Both sums are joined before the division: two processes
  // with s/w of 10/1 and 60/3 give 70/4 = 17.5, not the mean of 10 and 20.
  const UskListView l = uskCellList(c.ugrid, kUskPhaseFlow);
  double s = 0, w = 0;
  uskForOwnCells(l, c.ugrid.grid.IsCVL, [&](i32 k) { sample(k, s, w); });
  if (c.run.IsParallel) mpSUM2_8(s, w);
  return s / (w + kTiny);
}

// The patch of the name whose inner faces the patch values walk; the run stops (collectively)
// with Solver 49 when there is none, with 528 when its faces are not inner faces.
i32 innerFacePatch(HcContext& c, std::string_view name, std::string_view routine) {
  const i32 ip = acFindPatch(c.cas, c.tools.os, name);
  const std::string where = "subroutine " + std::string(routine);
  if (ip == 0) {
    acError(c, acMsg(c.msg, kMsgNoPatch), ft::trimr(std::string(name)), where);
  } else if (c.cas.Patches(ip).Type != cf::kObjSurface) {
    acError(c, acMsg(c.msg, kMsgNoInnerFaces), ft::trimr(std::string(name)), where);
  }
  // Stays outside the branches because the check is collective: a process without an error of its
  // own has to reach it too.
  acCheckErrors(c);
  return ip;
}

// f(face, POS cell) for each face of patch ip whose POS cell is an own flow cell.
template <class F>
void forPatchFaces(const HcContext& c, i32 ip, F&& f) {
  const TPatch& p = c.cas.Patches(ip);
  // An inactive patch contributes no faces, yet the caller still goes on to its parallel sum.
  if (p.active != 1) return;
  const UskGrid& g = c.ugrid.grid;
  for (i32 i = 0; i < p.NoFaces; ++i) {
    // List entries may carry a sign, which plays no part here: the flux direction is that of the
    // face's own POS and NEG cells.
    const i32 face = std::abs(p.fcLIst[static_cast<std::size_t>(i)]);
    const i32 P = g.facexyz(face).POS;
    if (P >= 1 && g.usmatf(P) != 0) f(face, P);
  }
}

// The bulk value of variable iphi on the patch (0 without it, no lookup).
double bulk(HcContext& c, std::string_view name, i32 iphi, std::string_view routine) {
  if (iphi == 0) return 0;
  const i32 ip = innerFacePatch(c, name, routine);
  if (ip == 0) return 0;
  const UskGrid& g = c.ugrid.grid;
  const cf::Array<double, 2>& m = c.uskWork.fcMflow;
  double s = 0, w = 0;
  forPatchFaces(c, ip, [&](i32 face, i32 P) {
    // f keeps its sign, positive from NEG to POS, so the weight is the net flux. With f = 2 out of
    // a cell at 300 and f = 1 out of one at 330, s = 930 and w = 3, a bulk value of 310.
    const double f = m(face, 1);
    w += f;
    s += f * c.fields.usF8(f > 0 ? g.negCell(face) : P, iphi);
  });
  if (c.run.IsParallel) mpSUM2_8(s, w);
  return s / (w + kTiny);
}

}  // namespace

void uskGetCellVelocity(const HcContext& c, UskVec3& v, std::int32_t cell) {
  velocityOf(c, c.fields.usF8, v, cell);
}

void uskGetCellVelocityOld(const HcContext& c, UskVec3& v, std::int32_t cell) {
  v = {};
  if (!c.cas.Main.isSteady) velocityOf(c, c.fields.usF8OLD, v, cell);
}

void uskGetCellVelocityOld2(const HcContext& c, UskVec3& v, std::int32_t cell) {
  v = {};
  if (!c.cas.Main.isSteady && c.model.TemporalSheme == TimeScheme::TTS_3LEVEL)
    velocityOf(c, c.fields.usF8OLD_2, v, cell);
}

void uskCurCellVelocity4(const HcContext& c, const UskPos& at, float& u, float& v, float& w) {
  UskVec3 x{};
  uskGetCellVelocity(c, x, at.cell);
  u = x[0];
  v = x[1];
  w = x[2];
}

void uskGetForceMinusU8(const HcContext& c, std::array<double, 3>& f, std::int32_t cell) {
  forceParts(c, f, cell, [](double m, double, double u) { return m * u; });
}

void uskGetForceMinusU8b(const HcContext& c, std::array<double, 3>& f, std::int32_t cell) {
  uskGetForceMinusU8(c, f, cell);
}

void uskGetForceMinus8(const HcContext& c, std::array<double, 3>& f, std::int32_t cell) {
  f = {};
  if (c.ubody.ModelRHIE_CHOW) forceParts(c, f, cell, [](double m, double, double) { return m; });
}

void uskGetForceMinusU4(const HcContext& c, UskVec3& f, std::int32_t cell) {
  f = {};
  // The product is formed in double and narrowed once, in forceParts.
  if (c.ubody.ModelRHIE_CHOW)
    forceParts(c, f, cell, [](double m, double, double u) { return m * u; });
}

void uskGetForceMinus4(const HcContext& c, UskVec3& f, std::int32_t cell) {
  f = {};
  if (c.ubody.ModelRHIE_CHOW) forceParts(c, f, cell, [](double m, double, double) { return m; });
}

void uskGetForcePlus4(const HcContext& c, UskVec3& f, std::int32_t cell) {
  f = {};
  if (c.ubody.ModelRHIE_CHOW) forceParts(c, f, cell, [](double, double p, double) { return p; });
}

void uskGetSourceMinus4(const HcContext& c, UskVec3& f, std::int32_t cell) {
  const UskWorkArrays& w = c.uskWork;
  for (std::size_t d = 0; d < 3; ++d)
    f[d] = c.cas.PhiIdx.UG(static_cast<Axis>(d)) != 0 && w.clSourceMINUS[d].allocated()
               ? static_cast<float>(w.clSourceMINUS[d](cell, 1))
               : 0.0f;
}

double uskCalcMeanKE(HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  return flowMean(c, [&](i32 k, double& s, double& w) {
    const double V = g.cells(k).Volume;
    // A cell with the velocity (3, 4, 0) has e = 25 and adds 12.5·V to s.
    double e = 0;
    for (int d = 0; d < 3; ++d) {
      const double u = component(c, c.fields.usF8, d, k);
      e += u * u;
    }
    s += 0.5 * e * V;
    w += V;
  });
}

double uskCalcTVolume(HcContext& c) {
  const i32 itg = c.cas.PhiIdx.ITG;
  if (itg == 0) return 0;
  const UskGrid& g = c.ugrid.grid;
  return flowMean(c, [&](i32 k, double& s, double& w) {
    const double V = g.cells(k).Volume;
    s += V * c.fields.usF8(k, itg);
    w += V;
  });
}

double uskCalcHVolume(HcContext& c) {
  const i32 ihg = c.cas.PhiIdx.IHG;
  if (ihg == 0) return 0;
  const UskGrid& g = c.ugrid.grid;
  const cf::Array<float, 2>& rho = c.marr.u.RhoG;
  return flowMean(c, [&](i32 k, double& s, double& w) {
    // The density is widened first, so the cell mass is formed in double; it is both the weight
    // and the factor of HG.
    const double m = double{rho(k, 1)} * g.cells(k).Volume;
    s += m * c.fields.usF8(k, ihg);
    w += m;
  });
}

double uskCalcUM(HcContext& c, std::string_view name) {
  const i32 ip = innerFacePatch(c, name, "uskCalcUM");
  if (ip == 0) return 0;
  const UskGrid& g = c.ugrid.grid;
  const cf::Array<double, 2>& m = c.uskWork.fcMflow;
  const cf::Array<float, 2>& rho = c.marr.u.RhoG;
  double s = 0, a = 0;
  forPatchFaces(c, ip, [&](i32 face, i32 P) {
    // m/ρ is the volume flux, with the POS density whichever way the flow goes. It is formed in
    // single precision and summed in double: fluxes of 6 and 2 at density 2 through two unit areas
    // give (3 + 1)/2 = 2.
    s += static_cast<float>(m(face, 1)) / rho(P, 1);
    a += g.facexyz(face).Area;
  });
  if (c.run.IsParallel) mpSUM2_8(s, a);
  return s / (a + kTiny);
}

double uskCalcDevHBULK(HcContext& c, std::string_view name) {
  return bulk(c, name, c.cas.PhiIdx.IHG, "uskCalcDevHBULK");
}

double uskCalcDevTBULK(HcContext& c, std::string_view name) {
  // Without TG, bulk returns before the patch is looked up, so an unknown name then raises no
  // error.
  return bulk(c, name, c.cas.PhiIdx.ITG, "uskCalcDevTBULK");
}

}  // namespace hc
