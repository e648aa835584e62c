/*
 * Builds the volume and wall terms of the momentum equations for one velocity component at a time
 * and hands them to uskAddCellSource as a sink coefficient Sp and an explicit part Su. The main
 * routine walks the flow cells once per term and ends in the viscosity-gradient stress, which
 * reads clGradMuG, so uskCalcViscosityGradient has to have filled that array earlier in the sweep.
 * Porous resistance and contact friction are separate entry points that work on the phase cell
 * list and on the contact faces. Small helpers let an absent variable count as 0 and an absent
 * porosity as 1.
 */
#include "core/equation/uskMomSrc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/equation/acFlowProp.h"
#include "core/equation/uskGrad.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskLists.h"

namespace hc {

namespace {

// V·Por of cell k (Por 1 without the porosity array).
double volPor(const HcContext& c, i32 k) {
  const cf::Array<float, 2>& por = c.marr.u.Porous;
  return double{c.ugrid.grid.cells(k).Volume} * (por.allocated() ? double{por(k, 1)} : 1.0);
}

// The value of PHI variable iphi at cell k, 0 for an absent variable.
double phiOr0(const HcContext& c, i32 iphi, i32 k) {
  return iphi != 0 ? c.fields.usF8(k, iphi) : 0.0;
}

// ∂(variable iphi)/∂x_j at cell k (j 1..3), 0 for an absent variable.
double gradOr0(HcContext& c, i32 iphi, i32 j, i32 k) {
  return iphi != 0 ? c.fields.clgrad(j, k, iphi) : 0.0;
}

// f(k) for every flow cell k of the process, own and halo.
template <class F>
void forFlowCells(const HcContext& c, F&& f) {
  // List positions run from 1 to size(). Halo cells are visited too, so whatever f reads has to be
  // current there as well.
  const UskListView l = uskCellList(c.ugrid, kUskPhaseFlow);
  for (i32 i = 1; i <= l.size(); ++i) f(l.at(i));
}

// The user variable of the name, 0 when the case has none.
i32 userVar(const HcContext& c, std::string_view name) {
  return acFindUserVar(c.cas, c.tools.os, name);
}

constexpr std::array<const char*, 3> kStress{"iIntStressX", "iIntStressY", "iIntStressZ"};
constexpr std::array<const char*, 3> kDMu{"iDMuDX", "iDMuDY", "iDMuDZ"};

// The porous model's stages of the resistance.
constexpr int kFSStagePermeability = 7;
constexpr int kFSStageResistance = 10;

}  // namespace

// The conditions are independent of each other except for buoyancy, where at most one form
// applies. Only the curvature terms bring an Sp; the others are explicit.
void uskMomentumSources(HcContext& c, i32 d) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcIntSources& src = c.cas.Src;
  AcUskModelArrays& m = c.marr.u;
  c.usrc.ForceSplit = false;
  const UskCellSourceKit sk = uskCellSourceKit(c.usrc);
  double& term = c.res.CurRefTotRes;
  const std::array<float, 3> g{src.AGravX, src.AGravY, src.AGravZ};
  const double gd = g[static_cast<std::size_t>(d - 1)];
  const auto rho = [&](i32 k) { return m.RhoG.allocated() ? double{m.RhoG(k, 1)} : 1.0; };
  // 2: buoyancy; a VOF case takes the free-surface model's force instead (a term model).
  if (x.IVOF != 0) {
  } else if (src.ArxForce == 3) {
    // Only the excess over DensArx is driven, so a cell at that density gets nothing. With V·Por
    // 0.5, density 1.2, DensArx 1.0 and gravity −9.81 the source is 0.5·0.2·(−9.81) = −0.981.
    forFlowCells(c, [&](i32 k) {
      uskAddCellSource(sk, k, true, 0, 0, volPor(c, k) * (rho(k) - src.DensArx) * gd, term);
    });
  } else if (src.ArxForce == 2 && x.ITG != 0) {
    // The loop below reads the BetaT column of clAUX, so the coefficient has to be computed first.
    uskCalcBeta(c);
    forFlowCells(c, [&](i32 k) {
      const double beta = m.clAUX(k, auxColumn(AuxCol::BetaT));
      const double dT = c.fields.usF8(k, x.ITG) - src.TArx;
      // The minus sign makes a cell warmer than TArx rise against gravity: V·Por 1, density 1.2,
      // gravity −9.81, dT 10 and beta 0.003 give about +0.353.
      uskAddCellSource(sk, k, true, 0, 0, -volPor(c, k) * rho(k) * gd * dT * beta, term);
    });
  }
  // 3: the pressure gradient.
  if (x.IPF != 0)
    forFlowCells(c, [&](i32 k) {
      uskAddCellSource(sk, k, true, 0, 0, -volPor(c, k) * gradOr0(c, x.IPF, d, k), term);
    });
  // 4: the developed flow's pressure gradient.
  if (src.DEV_MODE == 2 && d == 3)
    forFlowCells(
        c, [&](i32 k) { uskAddCellSource(sk, k, true, 0, 0, src.DEV_DPDZ * volPor(c, k), term); });
  // 5: the curvature terms, r the centre's X.
  if (c.cas.IsCylindrical && d != 3) {
    const cf::Array<float, 2>& gam = c.uskWork.clGamG;
    forFlowCells(c, [&](i32 k) {
      // The radius divides every term below, so the centres need a nonzero X.
      const double r = c.ugrid.grid.cells(k).Centre[0];
      const double vp = volPor(c, k), G = gam.allocated() ? double{gam(k, 1)} : 0.0;
      const double ux = phiOr0(c, x.IUGX, k), uy = phiOr0(c, x.IUGY, k);
      if (d == 1) {
        uskAddCellSource(sk, k, false, vp * G / (r * r), 0, vp * rho(k) * uy * uy / r, term);
      } else {
        // The term −q·u_y is split by the sign of q to keep Sp from going negative. With density
        // 1, u_x 2 and r 0.5, q is 4 and adds 4 to the sink; with u_x −2 the sink part is 0 and
        // 4·u_y goes into the explicit source.
        const double q = rho(k) * ux / r;
        uskAddCellSource(sk, k, false, vp * (std::max(q, 0.0) + G / (r * r)), 0,
                         vp * uy * std::max(-q, 0.0), term);
      }
    });
  }
  uskIntStressSource(c, d);
}

// Works from gradients already stored: the velocity gradients clgrad and the viscosity gradient
// clGradMuG. A velocity component the case lacks adds 0 to both sums.
void uskIntStressSource(HcContext& c, i32 d) {
  if (!c.fields.IsIntStressSource) return;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const std::array<i32, 3> ug{x.IUGX, x.IUGY, x.IUGZ};
  const i32 user = userVar(c, kStress[static_cast<std::size_t>(d - 1)]);
  const UskCellSourceKit sk = uskCellSourceKit(c.usrc);
  double& term = c.res.CurRefTotRes;
  forFlowCells(c, [&](i32 k) {
    double S = 0, div = 0;
    for (i32 j = 1; j <= 3; ++j) {
      // The derivative direction is fixed at d while the component j varies, the transposed
      // gradient; the divergence below takes component j along its own direction j.
      S += double{c.fields.clGradMuG(j, k, 1)} *
           gradOr0(c, ug[static_cast<std::size_t>(j - 1)], d, k);
      div += gradOr0(c, ug[static_cast<std::size_t>(j - 1)], j, k);
    }
    // Stands after the loop because the divergence is complete only once all three components are
    // added.
    S -= div * c.fields.clGradMuG(d, k, 1);
    // The user variable keeps the value per unit volume, before the factor V·Por of the source.
    if (user != 0) c.fields.usF4(k, user) = static_cast<float>(S);
    uskAddCellSource(sk, k, true, 0, 0, volPor(c, k) * S, term);
  });
}

void uskCalcViscosityGradient(HcContext& c) {
  if (!c.fields.IsIntStressSource) return;
  AcUskModelArrays& m = c.marr.u;
  const UskGrid& g = c.ugrid.grid;
  cf::Array<float, 2>& mu = m.clWork3D;
  cf::Array<float, 3>& G = c.fields.clGradMuG;
  const bool turb = c.turb.on() && m.NuTur.allocated();
  // Runs over the whole cell range, not just the flow cells: uskCalcFieldGrad gets the full field,
  // and clGradMuG is zeroed everywhere so that cells outside the flow list hold 0 rather than
  // values of an earlier sweep.
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    const float nu = turb ? m.NuG(k, 1) + m.NuTur(k, 1) : m.NuG(k, 1);
    mu(k, 1) = nu * m.RhoG(k, 1);
    for (i32 j = 1; j <= 3; ++j) G(j, k, 1) = 0.0f;
  }
  uskCalcFieldGrad(c, mu.span());
  std::array<i32, 3> user{};
  for (std::size_t j = 0; j < 3; ++j) user[j] = userVar(c, kDMu[j]);
  forFlowCells(c, [&](i32 k) {
    // uskCalcFieldGrad leaves its result in usgradbuf, which is copied out here straight after the
    // call.
    const UskVec3& d = g.usgradbuf(k);
    for (std::size_t j = 0; j < 3; ++j) {
      G(static_cast<i32>(j + 1), k, 1) = d[j];
      if (user[j] != 0) c.fields.usF4(k, user[j]) = d[j];
    }
  });
}

// Asks the model for the resistance and the permeabilities, then picks one of three forms by
// RotDir and axis. Only the form without rotation uses the stage-10 result a.
UskPorousTerm uskPorousCellTerm(HcContext& c, i32 C, std::size_t i) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcUskModelArrays& m = c.marr.u;
  const UskGrid& g = c.ugrid.grid;
  const i32 model = g.usmodelfs(C);
  const TFSModel& fs = c.cas.FSmodel(model);
  float a = 0.0f, unused = 0.0f;
  std::array<float, 3> K{}, unusedVec{};
  acCallFSModel(c, model, kFSStageResistance, C, a, unusedVec);
  acCallFSModel(c, model, kFSStagePermeability, C, unused, K);
  const double V = g.cells(C).Volume;
  const double W = double{m.RhoG(C, 1)} * m.Porous(C, 1) * m.NuG(C, 1) * V;
  std::array<double, 3> mk{};
  // The 1e-20 keeps a zero permeability from dividing by zero; the resistance then becomes huge (W
  // = 1 gives 1e20) and practically stops the flow.
  for (std::size_t k = 0; k < 3; ++k) mk[k] = W / (double{K[k]} + 1e-20);
  // This start value stays for the Y axis under rotation 2 and for the other rotations.
  UskPorousTerm t{mk[i], 0};
  if (fs.RotDir == 0) {
    if (!(a >= 0.0f)) a = 0.0f;  // negative or not a number
    t.Sp = (double{m.Porous(C, 1)} * m.RhoG(C, 1) * m.NuG(C, 1) / (double{K[i]} + 1e-20) + a) * V;
  } else if (fs.RotDir == 2 && i != 1) {
    const double c1 = fs.Cos2Rot, c2 = fs.Sin2Rot, c3 = fs.SinCosRot;
    // Axis 0 gives 2 and axis 2 gives 0; axis 1 has been excluded by the condition above.
    const std::size_t o = 2 - i;  // the other axis of the X–Z plane
    t.Sp = c1 * mk[i] + c2 * mk[o];
    // The coupling to the other velocity component has to be explicit, as Sp multiplies only the
    // component being solved. For X with m_x 100, m_z 20, c1 0.75, c2 0.25 and c3 0.4, Sp is 75 +
    // 5 = 80 and Su is −0.4·(20 − 100)·u_z = 32·u_z.
    t.Su = -c3 * (mk[2] - mk[0]) * phiOr0(c, o == 0 ? x.IUGX : x.IUGZ, C);
  }
  return t;
}

void uskPorousResistance(HcContext& c) {
  UskSrcState& s = c.usrc;
  if (!s.isVel) return;
  const std::size_t i = static_cast<std::size_t>(ax(s.vel));
  const UskGrid& g = c.ugrid.grid;
  // The current phase list must already be set by the caller; cells whose model number is 0 are
  // skipped.
  const UskListView l = c.ugrid.PhaseCells;
  const UskCellSourceKit sk = uskCellSourceKit(s);
  double& term = c.res.CurRefTotRes;
  for (i32 n = 1; n <= l.size(); ++n) {
    const i32 C = l.at(n);
    if (g.usmodelfs(C) == 0) continue;
    const UskPorousTerm t = uskPorousCellTerm(c, C, i);
    uskAddCellSource(sk, C, false, t.Sp, 0, t.Su, term);
  }
}

void uskContactFaceFriction(HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  const UskListView l = uskContactFaceList(c.ugrid);
  const cf::Array<float, 2>& gam = c.uskWork.clGamG;
  const cf::Array<float, 2>& por = c.marr.u.Porous;
  // With wall functions their face viscosity, taken on every process.
  const bool turb = uskWallFunctionsOn(c);
  const i32 iphi = c.usrc.iphi;
  const UskCellSourceKit sk = uskCellSourceKit(c.usrc);
  double& term = c.res.CurRefTotRes;
  for (i32 i = 1; i <= l.size(); ++i) {
    const i32 f = l.at(i);
    const UskFaceXYZ& face = g.facexyz(f);
    // The side number can carry a sign, so its magnitude is taken as the cell index.
    const i32 C = std::abs(uskContactSides(face).flow);
    const UskVec3& xc = g.cells(C).Centre;
    double h = 0;
    // Projects the vector from cell centre to face centre onto the normal, so an oblique offset
    // does not lengthen h: offset (0.01, 0.03, 0) with normal (1, 0, 0) gives 0.01. The magnitude
    // is taken next because the normal may point either way.
    for (int a = 0; a < 3; ++a) h += face.Normal[a] * (face.Centre[a] - xc[a]);
    h = std::abs(h);
    const double own = gam.allocated() ? double{gam(C, 1)} : 0.0;
    const double mu = turb ? acWallGamma(c.models, {iphi, {}, C, h, own}) : own;
    const double p = por.allocated() ? double{por(C, 1)} : 1.0;
    // A sink with no explicit part pulls the velocity towards 0, the speed of the wall. Area 0.02,
    // porosity 1, viscosity 0.001 and h 0.01 give Sp = 0.002.
    uskAddCellSource(sk, C, false, face.Area * p * mu / h, 0, 0, term);
  }
}

}  // namespace hc
