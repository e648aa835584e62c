// The test block of the momentum-source tests, serial or split over the run's processes: the
// variables of the given names (UGX, UGY, UGZ, PF, TG, VOF become the standard variables, the
// velocities on their faces), the work arrays and the flow system views, and the model arrays
// the sources read over the held CVs (density, viscosity and porosity 1, stAUX), with flow
// material 1 for the properties.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/acKernel.h"
#include "core/case/acVariant.h"
#include "core/equation/stkAsm.h"
#include "core/grid/stkGrid.h"
#include "core/testing/stkheld.h"
#include "core/testing/stkiterbox.h"

namespace momsrctest {

using hc::i32;

struct MomBox : stkitertest::Block {
  MomBox(const hc::MgStructSpec& sp, const std::vector<std::string>& names,
         const hc::NtRun* run = nullptr)
      : Block(sp, run, static_cast<i32>(names.size())) {
    hc::AcCase& s = c.cas;
    hc::AcPhiIndex& x = s.PhiIdx;
    for (std::size_t i = 0; i < names.size(); ++i) {
      hc::TPhiInfo p;
      p.Name = names[i];
      const i32 k = static_cast<i32>(i) + 1;
      const std::string& n = names[i];
      if (n == "PF") x.IPF = k;
      if (n == "TG") x.ITG = k;
      if (n == "HG") x.IHG = k;
      if (n == "WDIS") x.IWDIS = k;
      const char* const velocities[3] = {"UGX", "UGY", "UGZ"};
      i32* const vidx[3] = {&x.IUGX, &x.IUGY, &x.IUGZ};
      for (i32 d = 0; d < 3; ++d)
        if (n == velocities[d]) {
          *vidx[d] = k;
          p.Ppoint = d + 1;
        }
      if (n == "TS") {
        x.ITS = k;
        p.Phase = 5;
      }
      if (n == "VOF") {
        x.IVOF = k;
        x.IsVOF = true;
      }
      s.PhiINFO.e.push_back(p);
    }
    s.PhiINFO.allocated = true;
    s.SigmaTur.e.assign(names.size(), {});
    for (hc::TVariant& v : s.SigmaTur.e) hc::acInitVariant(v, 1.0f);
    s.FlowMat.e = {"Fluid"};
    s.StructMat.e = {"Solid"};
    hc::StkWorkNeeds& n = c.stkWork.need;
    n.NoFMat = 1;
    n.NoSMat = s.Main.NoSMat;
    hc::stkInitWorkArrays(c, c.stk, c.stkWork, c.les);
    const hc::StkGridState& g = c.stk;
    lo = {g.R[0].IDF, g.R[1].IDF, g.R[2].IDF};
    hi = {g.R[0].IDL, g.R[1].IDL, g.R[2].IDL};
    hc::AcStkModelArrays& m = c.marr.s;
    for (cf::Array3<float>* a : {&m.RhoG, &m.NuG, &m.Porous, &m.NuTur})
      *a = cf::Array3<float>(lo, hi, 1.0f);
    std::fill(c.stkWork.GamG.span().begin(), c.stkWork.GamG.span().end(), 0.0f);
    stkheld::table(c, m.stAUX, 11);
  }

  // Variable iphi current, the flow phase, an empty equation.
  void current(i32 iphi) {
    c.solve.iCurPHI = iphi;
    c.solve.CurPHI = &c.cas.PhiINFO(iphi);
    c.cur.PhaseMask = hc::kMapFlow;
    clear();
  }
  void clear() {
    for (cf::Array3<double>* a : {&c.stkWork.G.Ap, &c.stkWork.G.Rp})
      std::fill(a->span().begin(), a->span().end(), 0.0);
    c.res.CurRefTotRes = 0.0;
  }
  double ap(i32 ix, i32 iy, i32 iz) const { return c.les.Ap(ix, iy, iz); }
  double rp(i32 ix, i32 iy, i32 iz) const { return c.les.Rp(ix, iy, iz); }
  double vol(i32 ix, i32 iy, i32 iz) const { return c.stk.volume(ix, iy, iz); }
  // Variable iphi at every held CV.
  void set(i32 iphi, double v) {
    const hc::StkArray3<double> a = c.views.F8.column(iphi);
    std::fill(a.data, a.data + a.size(), v);
  }
  template <class A>
  void fill(A& a, float v) {
    std::fill(a.span().begin(), a.span().end(), v);
  }
  // A constant property of flow material 1.
  void property(const std::string& name, float v) { stkheld::property(c.cas, name, v); }

  std::array<i32, 3> lo{}, hi{};
};

}  // namespace momsrctest
