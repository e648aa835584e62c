// The assembly block of the momentum tests: the velocity components UGX, UGY, UGZ as variables
// 1, 2, 3 (flow phase, staggered on their own axes, no time term, relaxation 1, upwind), a
// steady run, density 1 and kinematic viscosity nu (so GamG = nu); every face mass flux 0.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/testing/stkasmbox.h"
#include "core/testing/stkiterbox.h"

namespace momtest {

using hc::i32;

struct MomBox : asmtest::AsmBox {
  explicit MomBox(const hc::MgStructSpec& spec, float nu = 1.0f, const hc::NtRun* run = nullptr)
      : AsmBox(spec, {"UGX", "UGY", "UGZ"}, run) {
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.IUGX = 1;
    x.IUGY = 2;
    x.IUGZ = 3;
    for (i32 k = 1; k <= 3; ++k) {
      hc::TPhiInfo& p = var(k);
      p.Phase = 4;
      p.Ppoint = k;
      p.LTrans = false;
      p.FVESheme = 1;
    }
    c.cas.Main.isSteady = true;
    std::ranges::fill(c.marr.s.NuG.span(), nu);
  }

  // Component k current as stkPrepareFVE leaves it before the face terms: the flow views and
  // the component's solve range, every coefficient 0, GamG filled.
  void arm(i32 k) {
    current(k);
    c.cur.PhaseMask = hc::kMapFlow;
    hc::stkSetPhaseArrays(c.stk, c.stkWork, c.les, hc::AcCoefSet::Flow);
    hc::stkLESSetSolveRange(c.les, c.split, k);
    for (cf::Array3<double>* a :
         {&c.stkWork.G.Ap, &c.stkWork.G.Rp, &c.stkWork.G.Aw, &c.stkWork.G.Ae, &c.stkWork.G.As,
          &c.stkWork.G.An, &c.stkWork.G.Al, &c.stkWork.G.Ah})
      std::ranges::fill(a->span(), 0.0);
    c.res.CurRefTotRes = 0.0;
    hc::stkCalcGamVel(c);
  }

  // Every held value of component k (or of a mass flux) from f(ix, iy, iz).
  template <class F>
  void fill(i32 k, F f) {
    hc::StkArray3<double> a = c.fields.F8.view().column(k);
    stkitertest::fillHeld(a, c.stk, f);
  }
  template <class F>
  void flux(int axis, F f) {
    stkitertest::fillHeld(
        c.stkWork.dir[static_cast<std::size_t>(axis - 1)].MFlow, c.stk,
        [&](i32 ix, i32 iy, i32 iz) { return static_cast<double>(f(ix, iy, iz)); });
  }
};

}  // namespace momtest
