// The correction loop of over- and underfilled CVs after the explicit VOF step on the structured
// grid: the passes of core/vof/uskVOFTsui.h in the same order, with the vertex values VertexF8
// in place of the node values. With IsDefferedCorrTSUI the corrections of a pass gather in the
// accumulator stVOF_A2V and reach VOF only when stkTsuiApplyDeferred adds them: after pass 1,
// after pass 2 and after pass 4 (so passes 3 and 4 of one iteration decide on the same field),
// and the vertex values follow the last every time.
//
// The pass, the deferred sum and the vertex values go through the seam StkTsuiSteps, each a
// stop naming it until it is built; tests replace them.
//
// The developer trace of a serial run: the settings file "VOF_TSUI.ideb" of the working folder,
// read at the first call (the time step, the sweep and the iteration to trace, a logical, ten
// whole numbers, then the first and last IX and the first and last IY of the window printed);
// a missing or unreadable file leaves the trace off for the run, a parallel run never reads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/equation/acModelState.h"

namespace hc {

struct HcContext;
struct StkVOFState;

// The parts of the loop still to come, each defaulting to a stop naming it; a test derives
// and overrides them.
class StkTsuiSteps {
 public:
  virtual ~StkTsuiSteps() = default;
  // VertexF8 from the CVs' values by mode (1 old, 2 current, else stVOF_SMO).
  virtual void stkCalcVertexVOF(HcContext& c, StkVOFState& s, int mode);
  // One pass (1..6): n the changes, summed over the processes.
  virtual void stkCorrVOF_TSUI(HcContext& c, StkVOFState& s, int pass, std::int32_t& n,
                               int iteration);
  // With IsDefferedCorrTSUI: stVOF_A2V added to VOF and cleared; else nothing.
  virtual void stkTsuiApplyDeferred(HcContext& c, StkVOFState& s);
};

// The solver's own parts.
StkTsuiSteps& stkTsuiSolverSteps();

// The settings of the developer trace and whether it is on.
struct StkTsuiTrace {
  bool read = false;  // the settings file was looked for
  bool on = false;
  std::int32_t iTime = 0, iSweep = 0, iter = 0;
  bool flag = false;
  std::array<std::int32_t, 10> list{};
  std::array<std::int32_t, 4> window{};  // IX first, last; IY first, last
};

// The free surface's structured state: its arrays, the seam and the trace.
struct StkVOFState {
  AcVOFArrays* a = nullptr;
  StkTsuiSteps* steps = &stkTsuiSolverSteps();
  StkTsuiTrace trace;
};

// Reads the trace settings of the file into t; false (t unchanged) when the file is missing or
// a value cannot be read.
bool stkTsuiReadTrace(const std::string& path, StkTsuiTrace& t);

// The lines of the trace block under the title (none when the trace is off or another step
// is traced): the values of the window of column `last` of table a (VOF of the field table, or
// layer 1 of the vertex values), every IZ, when the time step and the sweep match and the
// iteration is the traced one (0: the start of the call, which any traced iteration matches).
struct StkTsuiDumpAt {
  std::int32_t iTime = 0, iSweep = 0, iteration = 0;
};
std::vector<std::string> stkTsuiTraceDump(const StkTsuiTrace& t, const StkTsuiDumpAt& at,
                                          std::string_view title, const StkTable4<double>& a,
                                          std::int32_t last);
std::vector<std::string> stkTsuiTraceDump(const StkTsuiTrace& t, const StkTsuiDumpAt& at,
                                          std::string_view title, const StkTable4R4& a,
                                          std::int32_t last);

// The loop (the step's "AfterSolve::"): NoCorIter into c.loop.set.VofCorIter.
void stkCalcVOFFlux(HcContext& c, StkVOFState& s);

}  // namespace hc
