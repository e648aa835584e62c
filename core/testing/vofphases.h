// The two phases of the free-surface tests and benchmarks: water and air, the
// vertex-interpolation step in every sweep, no phase change, the properties of VOF itself.
#pragma once

#include "core/equation/acModelState.h"

namespace vofphases {

inline void waterAndAir(hc::AcModel& m) {
  m.IsVOFModel = m.IsGALA = true;
  m.DensFLU = 1000;
  m.DensGAS = 1;
  m.ViscFLU = 1e-6f;
  m.ViscGAS = 1.5e-5f;
  m.ModelVOF = "VOF_TSUI";
  m.SweepVOFModelID = "EXPLICIT";
  m.ModelMassTransfVOF = "MASSGF_NONE";
  m.IsSMO_VOFPROP = false;
}

}  // namespace vofphases
