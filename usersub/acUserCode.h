// The runtime of a case's user code: the library <case>_user.so that kvuserlib builds from the
// sources casebuild writes (usersub/acUserLib.h), loaded by every process after the grid is read
// and before the field arrays are allocated, its routines bound and called at the run's events.
//
// The library's side (etc/mn.f90) calls back the entries hydrocore exports (kvor_set_*,
// kvor_*_alloc_cells, kvor_free_cells); those calls carry no context: the runtime keeps the
// context of the running case. Every value goes by reference, REAL(4) as float:
//   a variant's routine        sub(value)             (acSetVarSub: the variant keeps it)
//   an event's routine         sub(code)              codes 1-7 and 8, 9 (below)
//   the user linear solver     sub(mode)              1 set-up, 3 solve, 2 release
//   a porous model's interface sub(stage, value, vec) into c.fscall
//
// The library's procedures 1-7 are the events 1 before the initial state, 2 after it, 3 and 4
// before and after each sweep, 5 and 6 before and after each time step, 7 the step report; 8 is
// the user linear solver ("USER"); 9 (OnStop) runs at the finish with code 8, 10 (OnResume) at
// the end of the time loop with code 9; 11 (TKEFUN) is the turbulence framework's model
// procedure (modelProc).
//
// The library is needed when a variant of the case is Virt or Exter, a porous model's kind is
// exactly "$$VF" or a variable is solved by "USER": a missing or unloadable library then stops
// every process (message 651 with the path and the loader's reason, status 9) before any field
// is allocated; otherwise it is loaded when present. A library older than the compiled case
// stops with 652: it may bind routines to what the case has since moved.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/case/acModelsState.h"
#include "core/equation/acSolversState.h"

namespace hc {

struct HcContext;

// The name the user-code model registers under.
inline constexpr std::string_view kUserCodeModel = "UserCode";

// The loaded library and what it bound.
struct AcUserCode {
  void* lib = nullptr;  // dlopen's handle; null: nothing loaded
  void (*free)() = nullptr;
  // Procedure id 1..11 of the library (element 0 unused), null where the case binds none.
  std::array<void (*)(const int*), 12> proc{};
  // The porous models' interface routines by model number (element 0 unused).
  std::vector<void (*)(const int*, float*, float*)> fsSub;
  // The user fields by name: zero-filled, over the held CVs or the local cells.
  std::map<std::string, std::vector<float>> fields;
};

// Whether the case needs the library (see above).
bool acNeedsUserCode(const HcContext& c);

// Loads the library of the case (the stops above), binds its routines (kvor_user_init) and
// takes its procedures; collective check at the end.
void acUserLoad(HcContext& c, AcUserCode& u);

// Calls procedure id of the library with the code when the case binds one.
void acUserCall(const AcUserCode& u, int id, int code);

// The finish: OnStop with code 8, then the library's release and the unload; harmless when
// nothing was loaded.
void acUserUnload(AcUserCode& u);

// The model: the library's events at the run's moments, and the user linear solver.
class AcUserCodeModel final : public AcNamedModel,
                              public AcRunEvents,
                              public AcLinearSolver,
                              public AcModelValues {
 public:
  AcUserCodeModel();
  void userLoad(HcContext& c) override;
  void beforeInit(HcContext& c) override;
  void afterInit(HcContext& c) override;
  void beforeSweep(HcContext& c) override;
  void afterSweep(HcContext& c) override;
  void beforeTimeStep(HcContext& c) override;
  void afterTimeStep(HcContext& c) override;
  void report(HcContext& c) override;
  void endRun(HcContext& c) override;
  void finish(HcContext& c) override;
  void setup(HcContext& c) override;
  void solve(HcContext& c) override;
  void release(HcContext& c) override;
  // TKEFun's user routine ("$$VF", procedure 11): sub(code, i, r1, r2, out1, out2) by
  // reference, the integers as int and the reals as REAL(4), called through uskCallModelProc.
  bool modelProc(std::string_view name, void (*&proc)(HcContext&)) override;

 private:
  AcUserCode u_;
};

}  // namespace hc
