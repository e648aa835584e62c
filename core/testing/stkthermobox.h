// A line of 20 CVs with a fixed linear temperature TG (PHI 1) and two species C1, C2 (PHI 2,
// 3) with thermodiffusion, and the Soret profile its closed box reaches: the integral of
// dY/dT = −ConstTD·Y·(1 − Y)·(Mc − Mo) / (Mmix·(T0 + T)).
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/acIO.h"
#include "core/base/acKernel.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/equation/stkAsm.h"
#include "core/testing/stkasmbox.h"

namespace thermobox {

using namespace hc;
using asmtest::AsmBox;
using hc::i32;

constexpr i32 kN = 20;  // calculated CVs of the line
constexpr double kT0 = 273.0, kDT = 300.0, kTD = 0.05;

// The case of the Soret box on either grid: TG (1) and PF (4) indexed, T0 and P0, the species C1
// and C2 (2, 3) without convection and of the diffusivity property "Dif", thermodiffusion on
// with ConstTD kTD.
inline void soretCase(HcContext& c) {
  AcCase& s = c.cas;
  s.SpeDat.r.names.assign(8, "");
  s.SpeDat.r.values.assign(8, 0.0f);
  s.PhiIdx.ITG = 1;
  s.PhiIdx.IPF = 4;
  s.T0 = static_cast<float>(kT0);
  s.P0 = 1e5f;
  AcModel& m = c.model;
  m.IsConc = true;
  m.ConcCount = 2;
  m.ConcPhi = {2, 3};
  m.ConcNo = {1, 2};
  m.ConcName[0] = "C1";
  m.ConcName[1] = "C2";
  m.IsSrcConc_TERMO = true;
  for (i32 i = 2; i <= 3; ++i) {
    TPhiInfo& p = s.PhiINFO(i);
    p.LConv = false;
    p.TypeDiff = 3;
    p.NamDiffX = "Dif";
  }
  acSetRSpeDat(c, "ConstTD", static_cast<float>(kTD));
}

// TG (PHI 1, fixed, linear from 0 to kDT over the line), species C1 and C2 (PHI 2, 3) with molar
// masses Mc and Mo, diffusivity 1, density 1; optionally PF (PHI 4).
struct Soret : AsmBox {
  Soret(float Mc, float Mo, bool withMolW2 = true, const NtRun* run = nullptr)
      : AsmBox(spec(run), {"TG", "C1", "C2", "PF"}, run) {
    soretCase(c);
    property("Dif", 1.0f);
    property("MolW.C1", Mc);
    if (withMolW2) property("MolW.C2", Mo);
    for (StkDirArrays& d : c.stkWork.dir) table(d.CoFlux, 2);
    c.stkWork.need.IsConc = true;
    const StkGridState& g = c.stk;
    const double x0 = g.g.x(2), x1 = g.g.x(kN + 1);
    for (i32 ix = c.les.IDF[0]; ix <= c.les.IDL[0]; ++ix) {
      phi(1, ix, 1) = kDT * (g.g.x(ix) - x0) / (x1 - x0);
      phi(2, ix, 1) = 0.5;
      phi(3, ix, 1) = 0.5;
    }
  }
  static MgStructSpec spec(const NtRun* run) {
    MgStructSpec sp;
    if (run) sp.NoSD = {run->NoProc, 1, 1};
    sp.calc = {kN, 1, 1};
    sp.width = {1.0f / kN, 1.0f, 1.0f};
    return sp;
  }
  // Implicit steps of C1 with a long time step, each solved as the solve sequence solves it
  // (assembly, reference residuals over every process, KIVA, correction); C2 = 1 − C1 after
  // each.
  void relax(int steps) {
    c.cas.Main.isSteady = false;
    c.model.TemporalSheme = hc::TimeScheme::TTS_IMPLICIT;
    c.tgrid.dTime = 1.0;
    TPhiInfo& p = var(2);
    p.LESSolver = "KIVA";
    p.MaxIter = 2000;
    p.Eps = 1e-10f;
    c.solver.LESNames = {"KIVA"};
    acRegisterSolvers(c);
    acCheckSolvers(c);
    acSetupSolvers(c, 1);
    for (int n = 0; n < steps; ++n) {
      c.fields.F8OLD = c.fields.F8;
      acSolvePHI(c, 2);
      for (i32 ix = c.les.IDF[0]; ix <= c.les.IDL[0]; ++ix) phi(3, ix, 1) = 1.0 - phi(2, ix, 1);
    }
    acSetupSolvers(c, 2);
  }
};

// dY/dT = −ConstTD·Y·(1 − Y)·(Mc − Mo) / (Mmix·(T0 + T)) from (T(2), y0) by RK4 to each CV
// centre's temperature.
inline std::vector<double> integral(double y0, double Mc, double Mo, const std::vector<double>& T) {
  const auto f = [&](double t, double y) {
    const double mix = 1.0 / (y / Mc + (1 - y) / Mo);
    return -kTD * y * (1 - y) * (Mc - Mo) / (mix * (kT0 + t));
  };
  std::vector<double> out{y0};
  double y = y0;
  for (std::size_t i = 1; i < T.size(); ++i) {
    const int sub = 50;
    const double h = (T[i] - T[i - 1]) / sub;
    double t = T[i - 1];
    for (int k = 0; k < sub; ++k, t += h) {
      const double k1 = f(t, y), k2 = f(t + h / 2, y + h / 2 * k1),
                   k3 = f(t + h / 2, y + h / 2 * k2), k4 = f(t + h, y + h * k3);
      y += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    out.push_back(y);
  }
  return out;
}

}  // namespace thermobox
