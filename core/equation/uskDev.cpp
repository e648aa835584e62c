/*
 * Drives a flow periodic in Z towards its prescribed mass rate by adjusting the pressure gradient
 * DevDPDZCur. uskCalcDevVel hands each stage of a sweep to the chosen model: mode 1 puts the
 * gradient into the assembled UGZ equation, mode 2 applies the solved correction, and later modes
 * measure the rate through the cyclic section. Default instead solves for a unit gradient and
 * rescales the velocity in mode 2, so its two modes belong together. The models leave their
 * measures in c.stkDev, from where uskPeriodicDrive passes the friction factor and the rate error
 * to the loops.
 */
#include "core/equation/uskDev.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "core/equation/stkDev.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atOS.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr int kMsgNoPatch = 49;
constexpr std::string_view kCycle = "CYCLE_BS_Z";

float special(const HcContext& c, std::string_view key, float def) {
  float v = def;
  if (!acGetRSpeDat(c.cas.SpeDat, c.tools.os, key, v)) v = def;
  return v;
}

// The section "CYCLE_BS_Z" (0 without it).
i32 cyclePatch(const HcContext& c) {
  return acFindPatch(c.cas, c.tools.os, kCycle);
}

// Without a porosity array a cell counts as fully open, 1.
double porAt(const HcContext& c, i32 k) {
  const cf::Array<float, 2>& p = c.marr.u.Porous;
  return p.allocated() ? double{p(k, 1)} : 1.0;
}

// Mode 1 of models 2 to 5: the gradient in force as the source Por·G·V of the own phase cells.
void addGradient(HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  const UskView<double> Rp{c.uskWork.clRpCur.data(), g.IpCVF};
  const double G = c.cas.Src.DevDPDZCur;
  uskForOwnCells(c.ugrid.PhaseCells, g.IsCVL, [&](i32 k) {
    const double s = porAt(c, k) * G * g.cells(k).Volume;
    Rp(k) += s;
    c.res.CurRefTotRes += std::abs(s);
  });
}

// The correction of UGZ over the phase cells (own and halo): UGZ = scale·UGZ + corr(δ) within
// the variable's limits, the correction and field extremes of the residual bookkeeping, and
// the stop of a NaN correction.
template <class Corr>
void correctUGZ(HcContext& c, double scale, Corr corr) {
  const i32 iu = c.cas.PhiIdx.IUGZ;
  const TPhiInfo& p = c.cas.PhiINFO(iu);
  TResidual& r = c.res;
  const UskView<double> u = uskView(c.fields.usF8, iu);
  const UskView<const double> fcor = uskView(std::as_const(c.uskWork.clFCOR));
  r.CurMaxCor = 0;
  r.CurMinPHI = 1e40;
  r.CurMaxPHI = -1e40;
  bool nan = false;
  const UskListView l = c.ugrid.PhaseCells;
  for (i32 i = 1; i <= l.size(); ++i) {
    const i32 k = l.at(i);
    const double d = corr(fcor(k));
    if (std::isnan(d)) {
      nan = true;
      continue;
    }
    r.CurMaxCor = std::max(r.CurMaxCor, std::abs(d));
    // The limits apply to the final value: with scale 2, u 1.5 and d 0.5 the sum is 3.5, and
    // CurMaxCor keeps 0.5 whatever the clip does.
    const double v = std::max(p.MinValue, std::min(p.MaxValue, scale * u(k) + d));
    u(k) = v;
    r.CurMinPHI = std::min(r.CurMinPHI, v);
    r.CurMaxPHI = std::max(r.CurMaxPHI, v);
  }
  if (nan)
    acError(c, " Correction NAN detected!", " PHI=" + ft::trimr(p.Name),
            "iSWEEP= " + std::to_string(c.loop.iSweep));
  acCheckErrors(c);
}

// An update of models 2 to 4 is due: mode 3 of every StepDPDZ-th sweep.
bool updateDue(const HcContext& c, int mode) {
  // The test for a positive StepDPDZ also guards the remainder against a zero divisor; a step of 5
  // updates in sweeps 5, 10 and so on.
  return mode == 3 && c.cas.Src.StepDPDZ > 0 && c.loop.iSweep % c.cas.Src.StepDPDZ == 0;
}

// The diameter of the friction factor: twice the radial extent of a cylindrical grid, else the
// larger of the X and Y extents.
float frictionDiameter(const UskGrid& g) {
  const float x = g.usxl(g.NFX) - g.usxf(1);
  if (g.cylindrical()) return 2.0f * x;
  const float y = g.usyl(g.NFY) - g.usyf(1);
  // std::max would hand back a NaN x, so y is taken then.
  return std::isnan(x) ? y : std::max(x, y);
}

}  // namespace

i32 uskRequireCycle(HcContext& c, std::string_view routine) {
  const i32 ip = cyclePatch(c);
  if (ip == 0) acError(c, acMsg(c.msg, kMsgNoPatch), kCycle, "subroutine " + std::string(routine));
  acCheckErrors(c);
  return ip;
}

float uskDevTargetRate(HcContext& c) {
  return acGetVariantValue(c, c.cas.MassRateZ, c.ugrid.grid.IsCVF);
}

void uskCalcCycleMassRate(HcContext& c, float& M) {
  M = 0;
  const i32 ip = cyclePatch(c);
  double m = 0;
  if (ip != 0) {
    const cf::Array<double, 2>& f = c.uskWork.fcMflow;
    uskForCycleFaces(c, ip, [&](i32 face, i32, i32) { m += f(face, 1); });
  }
  // Outside the patch test, because each process has to join the sum, one without section faces
  // too; narrowing to float waits until the total is complete.
  if (c.run.IsParallel) mpSUM_8(m);
  M = static_cast<float>(m);
}

void uskCalcDevVel(HcContext& c, int mode) {
  switch (c.cas.Src.ModelMassRateID) {
    case 2:
    case 3:
      uskDevVelNewton(c, mode);
      return;
    case 4:
      uskDevVelSimple(c, mode);
      return;
    case 5:
      uskDevVelTimeStep(c, mode);
      return;
    default:
      uskCalcDevVelRelax(c, mode);
  }
}

void uskCalcDevVelRelax(HcContext& c, int mode) {
  AcIntSources& src = c.cas.Src;
  StkDevState& dev = c.stkDev;
  const UskGrid& g = c.ugrid.grid;
  const i32 iu = c.cas.PhiIdx.IUGZ;
  if (mode == 1) {
    // The field and its equation become those of the unit gradient.
    const double d = double{src.DevDPDZCur} + 1e-40;
    TResidual& r = c.res;
    r.CurRefTotRes /= d;
    const UskView<double> u = uskView(c.fields.usF8, iu);
    const UskView<double> Rp = {c.uskWork.clRpCur.data(), g.IpCVF};
    const UskListView l = c.ugrid.PhaseCells;
    for (i32 i = 1; i <= l.size(); ++i) {
      const i32 k = l.at(i);
      u(k) /= d;
      // Halo cells only need the scaled velocity; rows are formed for own cells.
      if (k > g.IsCVL) continue;
      const double s = porAt(c, k) * g.cells(k).Volume;
      // The assembled equation is linear, so dividing it by the gradient leaves Por·V as the
      // source of a unit gradient: with gradient 4, Rp 8 and Por·V 3 the new right-hand side is 2
      // + 3 = 5.
      Rp(k) = Rp(k) / d + s;
      r.CurRefTotRes += s;
    }
    return;
  }
  if (mode != 2) return;
  // This model reports no rate error, so through uskPeriodicDrive it does not keep the steady loop
  // going.
  dev.DevRateDev = 0;
  const i32 ip = uskRequireCycle(c, "uskCalcDevVelRelax");
  const UskView<const double> u = uskView(std::as_const(c.fields.usF8), iu);
  const UskView<const double> fcor = uskView(std::as_const(c.uskWork.clFCOR));
  const cf::Array<double, 2>& mf = c.uskWork.fcMflow;
  const cf::Array<float, 2>& rho = c.marr.u.RhoG;
  double M = 0, G = 0;
  float rhoP = 0;
  uskForCycleFaces(c, ip, [&](i32 face, i32 P, i32 N) {
    // M is the rate of the face flows and serves the report; G is the rate the corrected unit
    // field would carry, and only G sets the gradient.
    M += mf(face, 1);
    G += 0.5 * ((u(P) + fcor(P)) + (u(N) + fcor(N))) * rho(P, 1) * g.facexyz(face).Area *
         porAt(c, P);
    // Stays 0 when no flow cell lies at the section, which later makes the friction factor 0.
    if (g.usmatf(P) != 0) rhoP = rho(P, 1);
  });
  if (c.run.IsParallel) {
    mpSUM2_8(M, G);
    mpMAX_4(rhoP);
  }
  const float T = uskDevTargetRate(c);
  // With target 10, unit rate 4, gradient 2 and Relax.DPDZ 0.5 the ratio is 2.5 and the gradient
  // moves to 2.25.
  const float r = special(c, "Relax.DPDZ", 1.0f);
  // A unit field without rate (no flow through the section) gives no ratio: the gradient stays.
  if (G != 0) src.DevDPDZCur += static_cast<float>((T / (G + 1e-40) - src.DevDPDZCur) * r);
  // Read after the update, so the field D·(u + f) belongs to the new gradient; the old one was
  // already divided out in mode 1.
  const double D = src.DevDPDZCur;
  correctUGZ(c, D, [D](double f) { return f * D; });
  const float Ub = static_cast<float>(M / (double{c.cas.Patches(ip).AreaMesh} * rhoP)) + 1e-20f;
  dev.DevMassRate = static_cast<float>(M);
  // Gradient times diameter over the dynamic pressure: gradient 2, density 1, bulk velocity 2 and
  // diameter 1 give 2 / 2 = 1.
  dev.DevKsi =
      rhoP > 0 ? std::abs(src.DevDPDZCur) / (rhoP * 0.5f * Ub * Ub) * frictionDiameter(g) : 0.0f;
}

void uskDevVelNewton(HcContext& c, int mode) {
  if (mode == 1) {
    addGradient(c);
  } else if (mode == 2) {
    // The field already belongs to the gradient in force, so the correction is added unscaled.
    correctUGZ(c, 1.0, [](double f) { return f; });
  } else if (updateDue(c, mode)) {
    float M = 0;
    uskCalcCycleMassRate(c, M);
    acDevNewtonUpdate(c, uskDevTargetRate(c), M);
  }
}

void uskDevVelSimple(HcContext& c, int mode) {
  if (mode == 1) {
    addGradient(c);
    return;
  }
  if (mode == 2) {
    correctUGZ(c, 1.0, [](double f) { return f; });
    return;
  }
  if (!updateDue(c, mode)) return;
  StkDevState& dev = c.stkDev;
  AcIntSources& src = c.cas.Src;
  const i32 ip = uskRequireCycle(c, "uskDevVelSimple");
  float M = 0;
  uskCalcCycleMassRate(c, M);
  const UskGrid& g = c.ugrid.grid;
  const UskWorkArrays& w = c.uskWork;
  const cf::Array<float, 2>& rho = c.marr.u.RhoG;
  const bool body = c.ubody.ModelRHIE_CHOW && w.clForceMINUS[2].allocated();
  // Por·V over the momentum diagonal of UGZ with its sinks (and the body-force coefficient).
  const auto L = [&](i32 k) {
    const double pv = porAt(c, k) * g.cells(k).Volume;
    double a = w.clAPUXYZ(k, 1) + (w.clSourceMINUS[2].allocated() ? w.clSourceMINUS[2](k, 1) : 0.0);
    if (body) a += pv * w.clForceMINUS[2](k, 1);
    // The velocity gained per unit of gradient: Por·V 2 over a diagonal of 8 gives 0.25.
    return pv / a;
  };
  double S = 0;
  uskForCycleFaces(c, ip, [&](i32 face, i32 P, i32 N) {
    // Summed over the section this is the rate gained per unit of gradient, so the missing rate
    // divided by S is the gradient still lacking.
    S += 0.5 * (L(P) + L(N)) * rho(P, 1) * g.facexyz(face).Area * porAt(c, P);
  });
  if (c.run.IsParallel) mpSUM_8(S);
  const float T = uskDevTargetRate(c);
  dev.DevMassRate = M;
  dev.DevRateDev = std::abs(T - M) / (std::abs(T) + 1e-10f);
  // With target 12, rate 10, S 4 and Relax.DPDZ 0.5 the gradient grows by 0.25; it acts from the
  // next assembly on, through addGradient.
  src.DevDPDZCur += static_cast<float>((T - M) / (S + 1e-40) * special(c, "Relax.DPDZ", 1.0f));
  dev.DevKsi = 0;
}

void uskDevVelTimeStep(HcContext& c, int mode) {
  StkDevState& dev = c.stkDev;
  AcIntSources& src = c.cas.Src;
  if (mode == 1) {
    addGradient(c);
  } else if (mode == 2) {
    correctUGZ(c, 1.0, [](double f) { return f; });
  } else if (mode == 4) {
    const i32 ip = uskRequireCycle(c, "uskDevVelTimeStep");
    const float A = c.cas.Patches(ip).AreaMesh;
    float M = 0;
    // Comes before the test for process 0, since the sum needs every process.
    uskCalcCycleMassRate(c, M);
    dev.DevRateArea = M / A;
    dev.DevTargetArea = uskDevTargetRate(c) / A;
    if (c.run.MyID == 0 && c.loop.NoStep >= 2 && c.loop.iTime % c.ctl.NoOutTime == 0)
      os::writeconsole(ft::fwrite("(a,1pe12.5,a,1pe12.5,a,1pe12.5)",
                                  {"~GCONST: DPDZ=", double{src.DevDPDZCur}, ", M=",
                                   double{dev.DevRateArea}, ", M0=", double{dev.DevTargetArea}}));
  } else if (mode == 5) {
    if (c.loop.NoStep <= 1 && c.loop.iSweep <= 1) return;
    // The pressure and shear forces of the flow on the wall patches are still to come.
    acStopNotAvailable(c, "acPatchForces", "");
  }
}

void uskDevTimeStepGradient(AcIntSources& src, const StkDevState& dev, double VolFlow, double dTime,
                            float relax, double FpZ, double FtauZ) {
  // Forces of 6 on a volume of 3 give 2; a rate per area 1 below target with relax 1 and dTime 0.5
  // adds 2, so the gradient is 4.
  const float G = static_cast<float>((FpZ + FtauZ) / VolFlow +
                                     (double{dev.DevTargetArea} - dev.DevRateArea) * relax / dTime);
  src.DEV_DPDZ = src.DevDPDZCur = G;
}

void uskPeriodicDrive(HcContext& c, std::int32_t mode) {
  if (mode != 0 || c.cas.PhiIdx.IUGZ == 0) return;
  uskCalcCycleMassRate(c, c.loop.DEV_FLOWRATE);
  c.loop.KSI = c.stkDev.DevKsi;
  // The steady loop goes on while the rate is off its target.
  c.loop.set.DevRateError = c.stkDev.DevRateDev;
}

void uskCheckDevDrive(HcContext& c) {
  const AcIntSources& src = c.cas.Src;
  if (src.DEV_MODE != 1 || src.ModelMassRateID != 5) return;
  uskRequireCycle(c, "uskDevVelTimeStep");
  acStopNotAvailable(c, "acPatchForces", "");
}

}  // namespace hc
