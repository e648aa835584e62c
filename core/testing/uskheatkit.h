// The heat a temperature condition's or source's inflow carries, as the face and cell kernels of
// the unstructured grid read it (UskHeatFlowKit), over cell 1 of views that start at 0: CpG 1,
// flow material 1 with the enthalpy of slot 1, DELTMIN 0.01, the reference enthalpy 0.5; while
// the specific heats vary, the stored enthalpy 1.
#pragma once

#include <array>
#include <cstdint>

#include "core/equation/uskSrc.h"

namespace uskheat {

struct HeatKit {
  std::array<float, 2> cp{0, 1}, HHG{0, 1};
  std::array<std::int8_t, 2> mat{0, 1};
  std::array<std::int32_t, 8> slots{1, 0, 0, 0, 0, 0, 0, 0};
  hc::UskHeatFlowKit kit;
  explicit HeatKit(bool varying) {
    kit.CpG = {cp.data(), 0};
    if (varying) kit.HHG = {HHG.data(), 0};
    kit.mat = {mat.data(), 0};
    kit.HgId = &slots;
    kit.NoHgId = 1;
    kit.DELTMIN = 0.01;
    kit.H0 = 0.5;
  }
  HeatKit(const HeatKit&) = delete;
};

}  // namespace uskheat
