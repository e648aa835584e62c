// The state of the module of core/base/acProf.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hc {

// The profiling switches, read by the run's prologue (acRunPrologue) so that profiling covers
// the loops and not the start-up.
struct AcProf {
  bool IsSweepProf = false;  // special datum IsSweepProf
  std::int32_t LesProf = 0;  // special datum LesProf: the linear-solver iteration timed, 0 off
};

}  // namespace hc
