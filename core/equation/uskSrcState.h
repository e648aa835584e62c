// The state of the module of core/equation/uskSrc.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/case/acCoreState.h"
#include "core/case/acSources.h"
#include "core/equation/uskFlux.h"

namespace hc {

struct TPhiInfo;

// The model exchange block of uskCallModelProc: what the caller stores (code, i, r1, r2) and
// the two results the procedure leaves (out1, out2), and the cell (CV) of a call made per cell
// (0: none), which a user routine reads.
struct UskModelCall {
  std::int32_t code = 0, i = 0;
  std::int32_t cell = 0;
  CvPos cv;               // the structured CV of a call made per CV ((0, 0, 0): none)
  void* model = nullptr;  // the calling model's state, which its own routines read
  double r1 = 0, r2 = 0, out1 = 0, out2 = 0;
};

// The current variable of the sources and conditions (uskSetSourcePHI), the modes of the
// assembly and the entry being applied (the cell and the face are the walks' arguments).
struct UskSrcState {
  std::int32_t iphi = 0;
  const TPhiInfo* rec = nullptr;
  bool isVel = false;
  Axis vel = Axis::X;
  AcPhaseMode PhaseMode = AcPhaseMode::All;  // 0 all cells, 1 flow cells, 2 structure cells
  UskSystem sys;                             // the coefficient set of the phase
  UskView<const double> phi;                 // the variable's field
  UskView<const float> porous;               // the flow fraction (null: none)
  // The implicit momentum sinks and the body-force arrays of X, Y, Z (null: none).
  std::array<UskView<double>, 3> SourceMINUS, ForceMINUS, ForcePLUS;
  // Residual-only: every term into Rp alone; boundary: the species sums read DH_BC; force
  // split: momentum sources into the body-force arrays.
  bool ResidualOnly = false, BoundaryMode = false, ForceSplit = false;
  std::int32_t species = 0;  // the species whose sums are being formed (0: none)
  // The entry: its zone, whether the zone lies between flow and structure, the paired PF
  // entry, the constants of its variants.
  std::int32_t entry = 0, zone = 0, pairPF = 0;
  bool zoneFS = false;
  float ConstValue = 0, ConstCoef = 0;
  bool IsConstValue = true, IsConstCoef = true;
  // A constant Coef's kind, and whether a constant Value is the cell-value marker.
  StkBCKind ConstKind = StkBCKind::BC_LINEAR;
  bool ConstSame = false;
  UskModelCall call;
  // Whether each local cell lies in the phase of a zone walk (uskForEachZoneCell), kept for the
  // run so that a walk allocates nothing.
  std::vector<char> zoneIn;
};

}  // namespace hc
