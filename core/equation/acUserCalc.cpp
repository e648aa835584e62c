#include "core/equation/acUserCalc.h"

#include <algorithm>
#include <span>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acUserVars.h"
#include "core/case/acVariant.h"
#include "core/equation/acInitFields.h"
#include "core/grid/uskService.h"

namespace hc {

// Fills the end layers of structured user variable i along each axis of more than one CV: a
// periodic axis gives both end layers the value interpolated on the face between N-1 and 2;
// otherwise the first and last layer, where this process holds them, copy their neighbours.
static void stkSetUserVarBounds(HcContext& c, std::int32_t i);

namespace {

constexpr int kMsgNoPatch = 49;

}  // namespace

void acCalcUserEvent(HcContext& c, int k, std::int32_t curPhi) {
  const AcCase& s = c.cas;
  for (std::int32_t i = 1; i <= s.UserInfo.size(); ++i) {
    const TUserInfo& u = s.UserInfo(i);
    if (!(u.EntryCalc & (1 << k))) continue;
    if (k == kEvFVE && u.IPHI != curPhi) continue;
    CalcUser(c, i);
    // The equation of the current variable goes on over its own cells.
    if (k == kEvFVE && s.IsUnstructured) uskSetPhaseCellList(c.ugrid, s.PhiINFO(curPhi).Phase);
    acCheckErrors(c);
  }
  if (k != kEvFVE) acCalcUserScalars(c, k);
}

namespace {

// Structured: the value of the variant at every CV of the patch's box (z outermost), skipping
// the CVs its mask marks 0.
void stkCalcOnPatch(HcContext& c, const TPatch& p, const TVariant& v, const StkArray3<float>& f) {
  if (!p.active) return;
  std::size_t q = 0;
  for (std::int32_t iz = p.izF; iz <= p.izL; ++iz)
    for (std::int32_t iy = p.iyF; iy <= p.iyL; ++iy)
      for (std::int32_t ix = p.ixF; ix <= p.ixL; ++ix) {
        if (p.IsMapCV && p.PatchMapCV.at(q++) == 0) continue;
        f(ix, iy, iz) = acGetVariantValue(c, v, CvPos{ix, iy, iz, c.stk.held(ix, iy, iz)});
      }
}

// The patch a Phase 7 user variable names; nullptr, with message 49 recorded, when the case has
// no patch of that name.
const TPatch* userPatch(HcContext& c, const TUserInfo& u) {
  const std::int32_t p = acFindPatch(c.cas, c.tools.os, u.SpeName);
  if (p != 0) return &c.cas.Patches(p);
  acError(c, acMsg(c.msg, kMsgNoPatch), u.SpeName, "subroutine CalcUser");
  return nullptr;
}

void stkCalcUser(HcContext& c, std::int32_t i) {
  const AcCase& s = c.cas;
  const TUserInfo& u = s.UserInfo(i);
  const StkArray3<float> f = c.views.F4.column(i);
  if (u.Phase == kPhasePatch) {
    const TPatch* p = userPatch(c, u);
    if (p == nullptr) return;
    // A patch may lie on the boundary layers: they keep what the patch gave them.
    stkCalcOnPatch(c, *p, s.UserValue(i), f);
  } else {
    const StkGridState& g = c.stk;
    const std::int32_t mask = stkPhaseMask(u.Phase);
    for (std::int32_t iz = g.R[2].ISF; iz <= g.R[2].ISL; ++iz)
      for (std::int32_t iy = g.R[1].ISF; iy <= g.R[1].ISL; ++iy)
        for (std::int32_t ix = g.R[0].ISF; ix <= g.R[0].ISL; ++ix) {
          const std::int32_t m = g.mapcv(ix, iy, iz);
          if ((m & 1) || !(m & mask)) continue;
          f(ix, iy, iz) =
              acGetVariantValue(c, s.UserValue(i), CvPos{ix, iy, iz, g.held(ix, iy, iz)});
        }
    stkSetUserVarBounds(c, i);
  }
  if (c.run.IsParallel) stkExchangeUserVar(c.split, c.views.F4, i);
}

// Unstructured: the value of the variant in each cell of the patch's list (when the patch is in
// use here) or in each own cell of the phase's list, then the halo exchange of the column.
void uskCalcUser(HcContext& c, std::int32_t i) {
  const AcCase& s = c.cas;
  const TUserInfo& u = s.UserInfo(i);
  cf::Array<float, 2>& f = c.fields.usF4;
  const TVariant& v = s.UserValue(i);
  const auto calc = [&](std::int32_t cell) { f(cell, i) = acGetVariantValue(c, v, cell); };
  if (u.Phase == kPhasePatch) {
    const TPatch* p = userPatch(c, u);
    if (p == nullptr) return;
    if (p->active) {
      const std::size_t n =
          std::min(p->clLIst.size(), static_cast<std::size_t>(std::max(p->NoCells, 0)));
      for (std::size_t k = 0; k < n; ++k) calc(p->clLIst[k]);
    }
  } else {
    uskForOwnCells(uskPhaseCellList(c.ugrid, u.Phase), c.ugrid.grid.IsCVL, calc);
  }
  if (c.run.IsParallel) uskExchangeUserVar(c, i);
}

}  // namespace

void CalcUser(HcContext& c, std::int32_t i) {
  if (c.cas.IsUnstructured)
    uskCalcUser(c, i);
  else
    stkCalcUser(c, i);
}

void stkSetUserVarBounds(HcContext& c, std::int32_t i) {
  const StkGridState& g = c.stk;
  const StkArray3<float> f = c.views.F4.column(i);
  const cf::Array1<float>* fa[3] = {&g.cxp, &g.cyp, &g.czp};
  const cf::Array1<float>* fb[3] = {&g.cxe, &g.cyn, &g.czh};
  for (int d = 0; d < 3; ++d) {
    const std::int32_t n = g.N(d);
    if (n <= 1) continue;
    const int a = (d + 1) % 3, b = (d + 2) % 3;
    const StkRange& r = g.R[static_cast<std::size_t>(d)];
    // The CV at position k along d, the others at (ja, jb).
    const auto at = [&](std::int32_t k, std::int32_t ja, std::int32_t jb) -> float& {
      std::array<std::int32_t, 3> x{};
      x[static_cast<std::size_t>(d)] = k, x[static_cast<std::size_t>(a)] = ja,
      x[static_cast<std::size_t>(b)] = jb;
      return f(x[0], x[1], x[2]);
    };
    for (std::int32_t jb = g.R[static_cast<std::size_t>(b)].IPF;
         jb <= g.R[static_cast<std::size_t>(b)].IPL; ++jb)
      for (std::int32_t ja = g.R[static_cast<std::size_t>(a)].IPF;
           ja <= g.R[static_cast<std::size_t>(a)].IPL; ++ja) {
        if (g.IsCycleBC[static_cast<std::size_t>(d)]) {
          const float v = at(n - 1, ja, jb) * (*fa[d])(n - 1) + at(2, ja, jb) * (*fb[d])(n - 1);
          at(1, ja, jb) = v;
          at(n, ja, jb) = v;
          continue;
        }
        if (r.IDF == 1) at(1, ja, jb) = at(2, ja, jb);
        if (r.IDL == n) at(n, ja, jb) = at(n - 1, ja, jb);
      }
  }
}

void acCalcUserScalars(HcContext& c, int k) {
  AcCase& s = c.cas;
  for (std::int32_t i = 1; i <= s.UserScalar.size(); ++i) {
    TUserScalar& u = s.UserScalar(i);
    if (!(u.EntryCalc & (1 << k)) || u.IsInternal) continue;
    // A scalar has no position: CV (0, 0, 0), or cell 0.
    const TVariant& v = s.UserScalarForm(i);
    const std::string name = ft::trimr(u.Name);
    u.Value = s.IsUnstructured ? acGetVariantValue(c, v, std::int32_t{0}, name)
                               : acGetVariantValue(c, v, CvPos{0, 0, 0, 0}, name);
  }
  if (s.UserScalar.allocated) acCheckErrors(c);
}

}  // namespace hc
