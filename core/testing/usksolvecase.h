// The unstructured test system of uskpoisson with variable PF solved through the solver entries
// of the run: the solvers named set up on the lists of one phase, the unstructured driver calls
// in place and the stop test of PF relative to the summed free right-hand side. Serial or as
// one process's part of a cut.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/equation/acSolvers.h"
#include "core/testing/uskpoisson.h"
#include "les/tests/hypreDriver.h"
#include "parall/mpReduce.h"

namespace uskpoisson {

struct SolveCase {
  System S;
  hc::TPhiInfo& pf;

  // The system of sp (serially when run is null, else this rank's part) in the lists of the
  // phase, PF solved by the solver named with its stop test at Eps; "SPKT.LFIL" is lfil (absent
  // when negative).
  SolveCase(const hc::NtRun* run, const hc::MgUnstructSpec& sp, int phase, const char* solver,
            i32 lfil, float Eps)
      : S(run, sp), pf(var(S.c, solver, Eps)) {
    hc::HcContext& c = S.c;
    hc::uskSetPhaseCellList(c.ugrid, phase);
    hc::uskSetPhaseFaceList(c.ugrid, phase);
    c.solver.CorrEpsStopLES = 1;
    c.solver.Set.SpeedRES = 1e-15f;
    double ref = S.refRes();
    if (c.run.IsParallel) hc::mpSUM_8(ref);
    c.res.CurRefTotRes = ref;
    hc::acRegisterSolvers(c);
    c.solver.LESNames = {solver};
    if (lfil >= 0) hypretest::add(c.cas.SpeDat.i, "SPKT.LFIL", lfil);
    // The SPKT solvers stop at the absolute tolerance SPKT.TOL too: out of the way here.
    hypretest::add(c.cas.SpeDat.r, "SPKT.TOL", 1e-14f);
    hc::acSetupSolvers(c, 1);
  }
  ~SolveCase() { hc::acSetupSolvers(S.c, 2); }
  SolveCase(const SolveCase&) = delete;
  SolveCase& operator=(const SolveCase&) = delete;

  // One solve of PF from a correction that held start in every cell.
  void solve(double start) {
    std::ranges::fill(S.x, start);
    hc::acRunLES(S.c);
  }

  // The correction of this rank's own cells (all of them, in or out of the list), by global
  // cell; 0 for the cells this rank does not own.
  std::vector<double> byGlobal(i32 cells) const {
    std::vector<double> v(static_cast<std::size_t>(cells), 0.0);
    const hc::UskGrid& g = S.c.ugrid.grid;
    for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell)
      v[static_cast<std::size_t>(S.global[S.idx(cell)] - 1)] = S.x[S.idx(cell)];
    return v;
  }

  static hc::TPhiInfo& var(hc::HcContext& c, const char* solver, float Eps) {
    c.cas.PhiINFO.e.resize(1);
    hc::TPhiInfo& p = c.cas.PhiINFO(1);
    p = hypretest::variable("PF", solver, Eps, 1.0f, 400);
    p.LConv = true;
    c.solve.iCurPHI = 1;
    c.solve.CurPHI = &p;
    return p;
  }
};

}  // namespace uskpoisson
