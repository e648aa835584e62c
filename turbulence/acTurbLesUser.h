// The user LES model (TurbModel 10, "LesUSER model"): an LES-family model whose sub-grid viscosity
// comes from the case's TKEFun routine, called through uskCallModelProc with the integer 0 and
// the reals 0, 0 and the codes 1 after the family's start-up, 2 before its release, 3 after its
// listing, 4 once per sweep after GFUN (|S|² per cell), 5 once per flow cell (halo cells
// included; the cell in c.usrc.call.cell, its second result the cell's NuTur) and 6 after the
// family's time-step work. Without a routine the start-up stops (message 179).
//
// acTurbUserDummy is the Read of a TurbModel outside 0..12: it stops the run.
#pragma once

#include <memory>

#include "turbulence/acTurLES.h"
#include "turbulence/acTurbState.h"

namespace hc {

// The model-procedure codes of the user LES routine.
enum class AcLesUserCode : i32 { Init = 1, Free = 2, Print = 3, Sweep = 4, Cell = 5, Step = 6 };

class AcTurbLesUserRow final : public AcLesRow {
 public:
  // routine: a routine bound by the program (in-process user code); otherwise the case's.
  explicit AcTurbLesUserRow(std::shared_ptr<AcLesParts> parts = nullptr,
                            TKEFunProc routine = nullptr);

  void read(HcContext& c, AcTurbState& s) override;        // acTurbLesUserRead
  void setup(HcContext& c, AcTurbState& s) override;       // acTurbLesUserSetup
  void free(HcContext& c, AcTurbState& s) override;        // acTurbLesUserFree
  void init(HcContext& c, AcTurbState& s) override;        // acTurbLesUserInit
  void print(HcContext& c, AcTurbState& s) override;       // acTurbLesUserPrint
  void beginSweep(HcContext& c, AcTurbState& s) override;  // acTurbLesUserBeginSweep
  void step(HcContext& c, AcTurbState& s) override;        // acTurbLesUserStep

 private:
  TKEFunProc routine_ = nullptr;
};

// The placeholder's Read: stops with "trUSER - это модель ПУСТЫШКА" (acStopNamed).
void acTurbUserDummy(HcContext& c);

}  // namespace hc
