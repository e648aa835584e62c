// The unstructured box the benchmarks of the unstructured equation terms run on: n x n x n
// hexahedra without refinement, the field usF8 allocated over their cells, and later the work
// arrays of the flow set with one variable T of the given phase as the current variable.
#pragma once

#include <cstdint>

#include "core/base/acContext.h"
#include "core/equation/acFields.h"
#include "core/equation/uskWork.h"
#include "core/minigrid/mgUnstruct.h"

namespace bench {

inline void uskBenchBox(hc::HcContext& c, std::int32_t n) {
  c.cas.IsUnstructured = true;
  hc::MgUnstructSpec sp;
  sp.coarse = {n, n, n};
  sp.refine = false;
  hc::mgUnstructBox(c, sp);
  const hc::UskRanges& r = c.uskr;
  hc::AcFields& f = c.fields;
  hc::uskAllocArray(c, f.reg, "usF8", f.usF8, r.IpCVF, r.IpCVL, 1, 1, 5014);
}

// The work arrays of the flow set and the variable T (PHI 1) of phase `phase`, current.
inline hc::TPhiInfo& uskBenchVariable(hc::HcContext& c, std::int32_t phase) {
  const hc::UskRanges& r = c.uskr;
  hc::UskWorkNeeds& n = c.uskWork.need;
  n.IsFlow = true;
  n.NF = {r.NFX, r.NFY, r.NFZ};
  hc::uskInitWorkArrays(c, r, c.uskWork, c.ules);
  c.cas.PhiINFO.e.assign(1, {});
  hc::TPhiInfo& p = c.cas.PhiINFO(1);
  p.Name.assign(1, 'T');
  p.Phase = phase;
  c.solve.iCurPHI = 1;
  c.solve.CurPHI = &p;
  return p;
}

}  // namespace bench
