// The state of the module of core/base/acError.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ftools/atMessages.h"

namespace hc {

// Error state of one process.
struct ErrorState {
  bool ErrorFlag = false;        // set by acError; never cleared (the run ends)
  std::int32_t StopCode = 0;     // exit code of the collective stop
  std::int32_t MaxError = 0;     // failing processes at the last collective check
  std::int32_t ErrorProcID = 0;  // lowest failing process at the last collective check
  // 0: the header (catalogue text 1, with the .kid line when asked); 1-3: the message parts.
  std::array<std::string, 4> ErrorText;
  std::string ExtraLine;  // the collective check's count line, on process 0 only
};

// The catalogue texts; entry n is text n, without trailing blanks.
struct MessageCatalog {
  ft::MsgTable Solver;    // section "Solver"
  ft::MsgTable ByteCode;  // section "atByteCode"
};

}  // namespace hc
