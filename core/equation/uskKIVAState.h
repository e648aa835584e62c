// The state of the module of core/equation/uskKIVA.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <span>

#include "core/equation/acFieldsState.h"
#include "core/grid/uskService.h"
#include "les/stkLES.h"
#include "les/uskLES.h"

namespace hc {

// The work vectors over the local cells IpCVF..IpCVL, allocated once per run.
struct UskKIVA {
  UskTable<double> KIV_B;    // current residual r
  UskTable<double> KIV_FB;   // preconditioned residual
  UskTable<double> KIV_Q;    // product vector of the search direction, -A·KIV_PK
  UskTable<double> KIV_QB;   // preconditioned product vector
  UskTable<double> KIV_PK;   // search direction
  UskTable<double> KIV_RK;   // residual saved before the trial update
  UskTable<double> KIV_WRK;  // previous sweep of the Jacobi preconditioner
};

}  // namespace hc
