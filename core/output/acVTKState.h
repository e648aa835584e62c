// The state of the module of core/output/acVTK.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace hc {

// Run state of the VTK saves.
struct AcVTKState {
  bool IsFirstVTKSave = true;  // cleared at the first listed save of a run
};

}  // namespace hc
