#include "core/equation/uskMomSrc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/equation/acFlowProp.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskLists.h"

namespace hc {

namespace {

// V·Por of cell k (Por 1 without the porosity array).
double volPor(const HcContext& c, i32 k) {
  const UskTable<float>& por = c.marr.u.Porous;
  return double{c.ugrid.grid.cells(k).Volume} * (por.allocated() ? double{por(k)} : 1.0);
}

// The value of PHI variable iphi at cell k, 0 for an absent variable.
double phiOr0(const HcContext& c, i32 iphi, i32 k) {
  return iphi != 0 ? c.fields.usF8(k, iphi) : 0.0;
}

// ∂(variable iphi)/∂x_j at cell k (j 1..3), 0 for an absent variable.
double gradOr0(HcContext& c, i32 iphi, i32 j, i32 k) {
  return iphi != 0 ? c.fields.clgrad.comp(j, k, iphi) : 0.0;
}

// f(k) for every flow cell of the process, own and halo, k current.
template <class F>
void forFlowCells(HcContext& c, F&& f) {
  const UskListView l = uskCellList(c.ugrid, kUskPhaseFlow);
  for (i32 i = 1; i <= l.size(); ++i) {
    c.usrc.cell = l.at(i);
    f(c.usrc.cell);
  }
  c.usrc.cell = 0;
}

// The user variable of the name, 0 when the case has none.
i32 userVar(const HcContext& c, std::string_view name) {
  return acFindUserVar(c.cas, c.tools.os, name);
}

constexpr std::array<const char*, 3> kStress{"iIntStressX", "iIntStressY", "iIntStressZ"};

}  // namespace

void uskMomentumSources(HcContext& c, i32 d) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcIntSources& src = c.cas.Src;
  AcUskModelArrays& m = c.marr.u;
  c.usrc.ForceSplit = false;
  const std::array<float, 3> g{src.AGravX, src.AGravY, src.AGravZ};
  const double gd = g[static_cast<std::size_t>(d - 1)];
  const auto rho = [&](i32 k) { return m.RhoG.allocated() ? double{m.RhoG(k)} : 1.0; };
  // 2: buoyancy; the free-surface force of a VOF case is the free-surface model's.
  if (x.IVOF != 0) {
    acStopNotAvailable(c, "uskCalcVOFForceVars", "");
  } else if (src.ArxForce == 3) {
    forFlowCells(c, [&](i32 k) {
      uskAddCellSource(c, true, 0, 0, volPor(c, k) * (rho(k) - src.DensArx) * gd);
    });
  } else if (src.ArxForce == 2 && x.ITG != 0) {
    uskCalcBeta(c);
    forFlowCells(c, [&](i32 k) {
      const double beta = m.clAUX(k, auxColumn(AuxCol::BetaT));
      const double dT = c.fields.usF8(k, x.ITG) - src.TArx;
      uskAddCellSource(c, true, 0, 0, -volPor(c, k) * rho(k) * gd * dT * beta);
    });
  }
  // 3: the pressure gradient.
  if (x.IPF != 0)
    forFlowCells(c, [&](i32 k) {
      uskAddCellSource(c, true, 0, 0, -volPor(c, k) * gradOr0(c, x.IPF, d, k));
    });
  // 4: the developed flow's pressure gradient.
  if (src.DEV_MODE == 2 && d == 3)
    forFlowCells(c, [&](i32 k) { uskAddCellSource(c, true, 0, 0, src.DEV_DPDZ * volPor(c, k)); });
  // 5: the curvature terms, r the centre's X.
  if (c.cas.IsCylindrical && d != 3) {
    const UskTable<float>& gam = c.uskWork.clGamG;
    forFlowCells(c, [&](i32 k) {
      const double r = c.ugrid.grid.cells(k).Centre[0];
      const double vp = volPor(c, k), G = gam.allocated() ? double{gam(k)} : 0.0;
      const double ux = phiOr0(c, x.IUGX, k), uy = phiOr0(c, x.IUGY, k);
      if (d == 1) {
        uskAddCellSource(c, false, vp * G / (r * r), 0, vp * rho(k) * uy * uy / r);
      } else {
        const double q = rho(k) * ux / r;
        uskAddCellSource(c, false, vp * (std::max(q, 0.0) + G / (r * r)), 0,
                         vp * uy * std::max(-q, 0.0));
      }
    });
  }
  uskIntStressSource(c, d);
}

void uskIntStressSource(HcContext& c, i32 d) {
  if (!c.fields.IsIntStressSource) return;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const std::array<i32, 3> ug{x.IUGX, x.IUGY, x.IUGZ};
  const i32 user = userVar(c, kStress[static_cast<std::size_t>(d - 1)]);
  forFlowCells(c, [&](i32 k) {
    double S = 0, div = 0;
    for (i32 j = 1; j <= 3; ++j) {
      S += double{c.fields.clGradMuG.comp(j, k)} *
           gradOr0(c, ug[static_cast<std::size_t>(j - 1)], d, k);
      div += gradOr0(c, ug[static_cast<std::size_t>(j - 1)], j, k);
    }
    S -= div * c.fields.clGradMuG.comp(d, k);
    if (user != 0) c.fields.usF4(k, user) = static_cast<float>(S);
    uskAddCellSource(c, true, 0, 0, volPor(c, k) * S);
  });
}

void uskContactFaceFriction(HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  const UskListView l = uskContactFaceList(c.ugrid);
  const UskTable<float>& gam = c.uskWork.clGamG;
  const UskTable<float>& por = c.marr.u.Porous;
  for (i32 i = 1; i <= l.size(); ++i) {
    const i32 f = l.at(i);
    const UskFaceXYZ& face = g.facexyz(f);
    const i32 C = std::abs(uskContactSides(face).flow);
    const UskVec3& xc = g.cells(C).Centre;
    double h = 0;
    for (int a = 0; a < 3; ++a) h += face.Normal[a] * (face.Centre[a] - xc[a]);
    h = std::abs(h);
    const double mu = gam.allocated() ? double{gam(C)} : 0.0;
    const double p = por.allocated() ? double{por(C)} : 1.0;
    c.usrc.cell = C;
    uskAddCellSource(c, false, face.Area * p * mu / h, 0, 0);
  }
  c.usrc.cell = 0;
}

}  // namespace hc
