// The state of the periodic inlet generator of the unstructured grid (core/grid/uskPIG.h), as
// the solver context holds it: the same on every process but for the links of the patches'
// faces (TPatch::LinkPIG) and the work array.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hc {

// The generated variables in the order of their binding, each with its profile.
enum class PigVar : int { UGX, UGY, UGZ, PF, TG, KTUR, EPSTUR, OMTUR, HG, KSGS };
inline constexpr std::size_t kPigVars = 10;

// One profile: per pair, the value of the cycle-section cell (pig_pf a mass-flux density);
// allocated only for a variable whose inlet condition is bound.
struct PigProfile {
  bool allocated = false;
  std::vector<double> v;  // 1..NoPIGCells at v[k - 1]
};

struct UskPIGState {
  bool IsPIG = false;  // the generator is set up and active
  // The zone's length along Z; 1e20 while no generator is set up.
  float SizePIG = 1e20f;
  std::int32_t NoPIGCells = 0;
  // Pair k joins the cycle-section cell pigCellID_CYCLE[k - 1] with the inlet cell
  // pigCellID_IN[k - 1] (global cell numbers).
  std::vector<std::int32_t> pigCellID_CYCLE, pigCellID_IN;
  // The largest Z index (cell iz) of the negative-side cells of the Z-periodic faces over all
  // processes: the last plane of the generator zone.
  std::int32_t IzLastPIG = 0;
  // The inlet patch and the patch "CYCLE_BS_Z" (0 while not set up).
  std::int32_t PatchIN = 0, PatchCYCLE = 0;
  std::array<PigProfile, kPigVars> profiles;
  std::vector<double> clWorkPIG;  // the sum of a profile over the processes

  PigProfile& profile(PigVar v) { return profiles[static_cast<std::size_t>(v)]; }
  const PigProfile& profile(PigVar v) const { return profiles[static_cast<std::size_t>(v)]; }
};

}  // namespace hc
