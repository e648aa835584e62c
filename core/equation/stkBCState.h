// The state of the structured boundary loops (core/equation/stkBC.h): the current variable and its
// phase, the current patch and condition, and the per-patch context of the condition being applied.
// One set per process, held by the solver context; the conditions set it and build their kits
// (StkBCKit) from it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/case/acCoreState.h"

namespace hc {

// The structured wall-function map, as the turbulence wall map fills it: per held CV the
// record number (0 none) and the wall distance Dist of each record (element 0 is record 1).
// MapWALLTUR null: no map.
struct StkBCWallMap {
  const std::int32_t* MapWALLTUR = nullptr;  // over the held CVs, like mapcv
  std::span<const float> Dist;
};

struct StkBCState {
  std::int32_t iCurPatch = 0;  // 0: no patch, the whole sub-domain
  std::int32_t iCurBC = 0;     // the condition (or source) record being applied
  std::int32_t iCurPhi = 0;
  const TPhiInfo* CurPhiRec = nullptr;
  // Where the current variable lives: 0 CV centre, 1 X-face, 2 Y-face, 3 Z-face. A velocity
  // component along an axis of one CV is a cell value here (0).
  std::int32_t CurPpoint = 0;
  bool IsVelocityPhi = false;
  std::int32_t PhaseKind = 0;  // 0 all CVs, 1 flow, 2 structure
  std::int32_t PhaseMask = 6;  // mapcv bits a CV must share: 6 all, 2 flow, 4 structure
  // LoopBounds: first and last CV per axis (X, Y, Z) of the whole-sub-domain loops.
  std::array<std::int32_t, 3> LoopFirst{1, 1, 1}, LoopLast{1, 1, 1};
  bool UseWallDist = false;

  // The patch being processed: the PF condition that gives its mass flow, the VOF condition,
  // and the Value and Coef of the condition (constants, or per CV in stAUX BCValue and BCCoef).
  std::int32_t MassBC = 0, VOFBC = 0;
  bool IsConstValue = true, IsConstCoef = true;
  float ConstValue = 0, ConstCoef = 0;
  // Every callback adds the full boundary flux to Rp and changes nothing else.
  bool BCFluxEvalMode = false;
  // Conditions (true) or sources (false) are being applied.
  bool BCApplyingBC = false;
  // The species column whose own condition is being applied (its face fluxes are kept for the
  // temperature condition); 0 otherwise.
  std::int32_t CurSpeciesCol = 0;

  StkBCWallMap wall;
};

}  // namespace hc
