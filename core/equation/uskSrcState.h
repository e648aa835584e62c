// The state of the module of core/equation/uskSrc.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>

#include "core/case/acCoreState.h"
#include "core/equation/uskFlux.h"

namespace hc {

struct TPhiInfo;

// The current variable of the sources and conditions (uskSetSourcePHI), the modes of the
// assembly, the current cell and face of the cell loops, and the entry being applied.
struct UskSrcState {
  std::int32_t iphi = 0;
  const TPhiInfo* rec = nullptr;
  bool isVel = false;
  Axis vel = Axis::X;
  std::int32_t PhaseMode = 0;  // 0 all cells, 1 flow cells, 2 structure cells
  UskSystem sys;               // the coefficient set of the phase
  // The implicit momentum sinks and the body-force arrays of X, Y, Z (null: none).
  std::array<UskView<double>, 3> SourceMINUS, ForceMINUS, ForcePLUS;
  // Residual-only: every term into Rp alone; boundary: the species sums read DH_BC; force
  // split: momentum sources into the body-force arrays.
  bool ResidualOnly = false, BoundaryMode = false, ForceSplit = false;
  std::int32_t cell = 0, face = 0;  // the current cell; the current face (0: none)
  // The entry: its zone, whether the zone lies between flow and structure, the paired PF
  // entry, the constants of its variants.
  std::int32_t entry = 0, zone = 0, pairPF = 0;
  bool zoneFS = false;
  float ConstValue = 0, ConstCoef = 0;
  bool IsConstValue = true, IsConstCoef = true;
};

}  // namespace hc
