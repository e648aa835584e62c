// The solve of the gas/structure temperature pair by partial elimination, and the structured
// services of the solve sequence around it: the elimination step, the normalisation of the
// species and the volume-fraction gradient of one CV.
//
// acSolvePairPHI(TG, TS) assembles both temperatures, then solves the gas equation with the
// structure's own-CV equation eliminated into it, corrects TG, and solves the structure
// equation with the gas equation (and the gas correction just found at the neighbours)
// eliminated into it. Only the pair (TG, TS) is accepted. The unstructured elimination is
// uskPairEliminate (core/equation/uskFVE.h).
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"

namespace hc {

struct HcContext;
struct StkGridState;
struct StkWorkArrays;
struct StkLES;

// p the gas temperature TG, q the structure temperature TS; any other pair stops the run.
// Collective in a parallel run. Leaves TS current.
void acSolvePairPHI(HcContext& c, std::int32_t p, std::int32_t q);

// The elimination into the pair's working views (ApZZ, RpZZ) over the calculated CVs. mode not
// 0 (gas pass; ig becomes current, neighbours on the gas set): in flow CVs m = Coef12G /
// (Coef12S + ApS + 1e-40), AP = ApG + m·ApS, RP = RpG + m·RpS. mode 0 (structure pass; is
// becomes current, neighbours on the structure set): in structure CVs h = Coef12S / (Coef12G +
// ApG + 1e-40), AP = ApS + h·ApG, RP = RpS + h·(RpG + the gas neighbour coefficients times the
// gas correction FCOR there, across a cyclic axis CV 2 and CV N-1 being neighbours). Every
// other CV takes the plain equation of the pass's phase.
void stkPairEliminate(HcContext& c, int mode, std::int32_t ig, std::int32_t is);

// What the elimination at one CV reads and writes: the gas and structure equations, the pair
// coefficients, the gas correction, the gas neighbour coefficients of each axis with N > 1 (low
// side first) and the pass's system (AP, RP: the pair's working views).
struct StkPairKit {
  struct Side {
    const double* A = nullptr;
    int axis = 0;
    int dir = 0;  // -1 the low neighbour, +1 the high one
  };
  const double *ApG = nullptr, *RpG = nullptr, *ApS = nullptr, *RpS = nullptr;
  const double *C12G = nullptr, *C12S = nullptr, *dG = nullptr;
  double *AP = nullptr, *RP = nullptr;
  const i32* map = nullptr;
  std::array<Side, 6> sides{};
  int nsides = 0;
  std::array<i32, 3> N{1, 1, 1};
  std::array<Idx, 3> step{1, 1, 1};
  std::array<bool, 3> cyclic{};
};
StkPairKit stkPairKit(const StkGridState& s, StkWorkArrays& w, StkLES& L);
// The elimination at CV q: the gas pass (gas true) or the structure pass.
void stkPairEliminateCV(const StkPairKit& k, const CvPos& q, bool gas);

// The sum s of the species in every flow CV of the property CVs that is not a boundary CV: into
// the saved user variable "SumConcTru" when the case has it (its halo exchanged afterwards),
// and with the special datum "IsSumConcCORR" on and s >= 1e-5 every species there is divided by
// s.
void stkSumConcCorr(HcContext& c);

// The volume-fraction gradient at CV (ix, iy, iz); a component is 0 where its axis has one CV.
void stkVOFGradAt(HcContext& c, std::array<float, 3>& g, std::int32_t ix, std::int32_t iy,
                  std::int32_t iz);

}  // namespace hc
