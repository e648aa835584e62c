// The test block of the correction tests: variables of the given names (PF, UGX, UGY, ...
// become the standard variables), the correction FCOR, and the velocity coefficients,
// corrections and mass fluxes of every direction over the held CVs.
#pragma once

#include <string>
#include <vector>

#include "core/equation/stkCorr.h"
#include "core/testing/stkiterbox.h"
#include "les/stkLES.h"

namespace stkitertest {

struct CorrBlock : Block {
  CorrBlock(const hc::MgStructSpec& sp, const std::vector<std::string>& names,
            const hc::NtRun* run = nullptr)
      : Block(sp, run, static_cast<std::int32_t>(names.size())) {
    hc::AcCase& s = c.cas;
    for (const std::string& n : names) {
      hc::TPhiInfo p;
      p.Name = n;
      s.PhiINFO.e.push_back(p);
    }
    s.PhiINFO.allocated = true;
    hc::AcPhiIndex& x = s.PhiIdx;
    for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
      const std::string& n = s.PhiINFO(i).Name;
      if (n == "PF") x.IPF = i;
      if (n == "UGX") x.IUGX = i;
      if (n == "UGY") x.IUGY = i;
      if (n == "UGZ") x.IUGZ = i;
      if (n == "TG") x.ITG = i;
    }
    const hc::StkGridState& g = c.stk;
    const std::array<bool, 3> cyc = g.IsCycleBC;
    hc::stkLESSetBlock(c.les, c.split, {g.g.NX, g.g.NY, g.g.NZ}, cyc);
    const std::array<std::int32_t, 3> lo{g.R[0].IDF, g.R[1].IDF, g.R[2].IDF};
    const std::array<std::int32_t, 3> hi{g.R[0].IDL, g.R[1].IDL, g.R[2].IDL};
    for (hc::StkDirArrays& d : c.stkWork.dir) {
      d.ApUG = cf::Array3<double>(lo, hi, 0.0);
      d.Corr_UG = cf::Array3<double>(lo, hi, -5.0);
      d.MFlow = cf::Array3<double>(lo, hi, 0.0);
    }
  }
  hc::TPhiInfo& phi(std::int32_t i) { return c.cas.PhiINFO(i); }
  // Makes variable i current and adds the correction.
  void addCOR(std::int32_t i) {
    c.solve.iCurPHI = i;
    c.solve.CurPHI = &phi(i);
    hc::stkAddCOR(c);
  }
};

}  // namespace stkitertest
