/*
 * Keeps the linear solvers in a registry by name and routes set-up, solve and release to them. The
 * order is acRegisterSolvers, then acCheckSolvers, whose flags tell acSetupSolvers which extra
 * unstructured arrays to make, then acRunLES for each variable and acSetupSolvers again with mode
 * 2 for the release. Solver objects carry next to no state: work storage sits in c.lsolv, the
 * system in c.les or c.ules, and the result is left in FCOR or clFCOR. Structured solves are
 * called directly, while most unstructured ones go through the replaceable back-ends in s.usk.
 */
#include "core/equation/acSolvers.h"

#include <algorithm>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/base/acProf.h"
#include "core/case/acModels.h"
#include "core/case/acSpeData.h"
#include "core/case/uskBlockCor.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/uskKIVA.h"
#include "core/grid/stkGrid.h"
#include "core/grid/uskArrays.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskLists.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"
#include "os/atOS.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

constexpr std::string_view kSpkt = "SPKT.";

bool isSpkt(std::string_view name) {
  // substr cuts at the end of the text, so a name shorter than the prefix simply compares unequal.
  return name.substr(0, kSpkt.size()) == kSpkt;
}

// The method text of an "SPKT." name: the characters after the prefix, padded to 27.
std::string spktMethod(std::string_view name) {
  // The start is capped at the name's length because substr throws beyond it. "SPKT.CG" gives "CG"
  // followed by 25 blanks.
  std::string m(name.substr(std::min(name.size(), kSpkt.size())));
  m.resize(kSpktMethodLen, ' ');
  return m;
}

const cf::SpeDatTables& spedat(const HcContext& c) {
  return c.cas.SpeDat;
}

// The linear solver's view of the variable being solved.
LesCurrent lesCurrent(HcContext& c) {
  LesCurrent cur;
  // The callbacks hold the context by reference and read it when called, so they follow the
  // current variable and must not outlive the context.
  cur.acGetPHIMaxIter = [&c] { return acGetPHIMaxIter(c); };
  cur.acLESConverged = [&c](double maxRes, double totRes, double maxCor) {
    return acLESConverged(c, maxRes, totRes, maxCor);
  };
  cur.CurPHI = c.solve.CurPHI;
  cur.IsPF = c.cas.PhiIdx.IPF != 0 && c.solve.iCurPHI == c.cas.PhiIdx.IPF;
  cur.iPressStage = c.solve.iPressStage;
  // The statistics are reached by pointer, so what a solver files lands in c.lsolv and stays there
  // after this view is gone.
  cur.PressStageStat = &c.lsolv.PressStageStat;
  // Without the solver phases timed no profiler is set, so the solvers may fuse their phases.
  if (!c.loop.prof.IsSweepProf || c.loop.prof.LesProf == 0) return cur;
  cur.prof.start = [&c](std::int32_t iter, std::string_view label) {
    acLesProfStart(c, iter, label);
  };
  cur.prof.stop = [&c](std::int32_t iter, std::string_view label) {
    acLesProfStop(c, iter, label);
  };
  return cur;
}

HypreCurrent hypreCurrent(HcContext& c) {
  HypreCurrent h;
  h.les = lesCurrent(c);
  h.iCurPHI = c.solve.iCurPHI;
  h.iSWEEP = c.loop.iSweep;
  h.iTime = c.loop.iTime;
  h.IsSteady = c.cas.Main.isSteady;
  return h;
}

// Points every empty neighbour view of the structured system (a direction with one CV has no
// coefficient arrays) at zero coefficients, so the back-ends read a complete stencil.
void stkCompleteViews(HcContext& c) {
  StkLES& L = c.les;
  cf::Array3<double>& zero = c.lsolv.ZeroCoef;
  for (StkArray3<double>* v : {&L.Aw, &L.Ae, &L.As, &L.An, &L.Al, &L.Ah}) {
    // A view that already has data is left alone, including one pointed at the zeros by an earlier
    // call.
    if (v->data != nullptr) continue;
    // The zero array is rebuilt only when its bounds differ from the system's. It lives in c.lsolv
    // because the views set here go on pointing into it after the function returns, and the
    // directions without coefficients share it.
    if (zero.empty() || zero.lo(0) != L.IDF[0] || zero.hi(0) != L.IDL[0] ||
        zero.lo(1) != L.IDF[1] || zero.hi(1) != L.IDL[1] || zero.lo(2) != L.IDF[2] ||
        zero.hi(2) != L.IDL[2])
      zero = cf::Array3<double>(L.IDF, L.IDL, 0.0);
    *v = stkView(zero);
  }
}

// A back-end allocation that returned the name of the array it could not make (empty: all
// made): the allocation error, then the collective check.
void checkAlloc(HcContext& c, std::string_view failed) {
  // The check below runs whether or not this process failed, because a collective call has to be
  // reached by every process.
  if (!failed.empty()) acCheckAlloc(c, 1, failed);
  acCheckErrors(c);
}

// The structured system as the CSR store reads it.
AcCSRSystem stkCSRSystem(HcContext& c) {
  AcCSRSystem sys;
  sys.stk = &c.les;
  sys.IsParallel = c.run.IsParallel;
  return sys;
}

// The variable being solved as the CSR family sees it; its zero-row report goes to this
// process's console.
AcCSRCurrent csrCurrent(HcContext& c) {
  AcCSRCurrent cur;
  cur.cur = hypreCurrent(c);
  cur.console = [](std::string_view line) { os::writeconsole(line); };
  return cur;
}

void exchangeFCOR(HcContext& c) {
  // A serial run has no neighbours to fetch correction values from.
  if (!c.run.IsParallel) return;
  if (c.cas.IsUnstructured) {
    uskReal8Exchange(c.ugrid.grid, c.ules.clFCOR);
  } else {
    stkReal8Exchange(c.split, stkView(c.les.FCOR), false);
  }
}

// Mode 1 the set-up, 2 the release, any other value a solve.
void byMode(AcLinearSolver& s, HcContext& c, int mode) {
  if (mode == 1) {
    s.setup(c);
  } else if (mode == 2) {
    s.release(c);
  } else {
    s.solve(c);
  }
}

// USER: the linear solver of the first registered model that is one (user code); a set-up
// without one is message 117, its release and a solve skip it.
class UserSolver final : public AcLinearSolver {
 public:
  void setup(HcContext& c) override {
    if (AcLinearSolver* s = user(c)) {
      s->setup(c);
    } else {
      acError(c, acMsg(c.msg, kMsgLesNoUser), "USER", " ");
      acCheckErrors(c);
    }
  }
  void solve(HcContext& c) override {
    if (AcLinearSolver* s = user(c)) s->solve(c);
  }
  void release(HcContext& c) override {
    if (AcLinearSolver* s = user(c)) s->release(c);
  }

 private:
  static AcLinearSolver* user(HcContext& c) {
    // The search is repeated on every call, so set-up, solve and release reach the same model as
    // long as the order of the model list does not change between them.
    for (const std::shared_ptr<AcNamedModel>& m : c.models.models)
      if (auto* s = dynamic_cast<AcLinearSolver*>(m.get())) return s;
    return nullptr;
  }
};

// KIVA on either grid.
class KivaSolver final : public AcLinearSolver {
 public:
  void setup(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    if (c.cas.IsUnstructured) {
      uskKIVAAlloc(c, s.ukiva);
    } else {
      checkAlloc(c, stkKIVAAlloc(s.kiva, c.les));
    }
  }
  void solve(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    acZeroCorrection(c);
    std::int32_t NoJacobi = 0;
    // Set back to 0 on a failed lookup, so the result does not depend on what the lookup leaves in
    // the variable.
    if (!acGetISpeDat(spedat(c), c.tools.os, "KIVA.NoJacobi", NoJacobi)) NoJacobi = 0;
    if (c.cas.IsUnstructured) {
      // TG of the coupled gas/structure temperature solve spans every cell and face.
      const bool allCells = c.fields.IsCoupledSolveTGS && c.cas.PhiIdx.ITG != 0 &&
                            c.solve.iCurPHI == c.cas.PhiIdx.ITG;
      uskKIVASolve(s.ukiva, c.ules, c.ugrid, lesCurrent(c), NoJacobi, allCells);
    } else {
      // Must come before the solve: a direction with one CV has null views, which the solver would
      // otherwise read as coefficients.
      stkCompleteViews(c);
      stkKIVASolve(s.kiva, c.les, lesCurrent(c), NoJacobi);
    }
    exchangeFCOR(c);
  }
  void release(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    if (c.cas.IsUnstructured) {
      uskKIVAFree(c, s.ukiva);
    } else {
      stkKIVAFree(s.kiva);
    }
  }
};

// KIVA_ILU on the CSR store; the unstructured half through the back-ends.
class KivaIluSolver final : public AcLinearSolver {
 public:
  void setup(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    if (c.cas.IsUnstructured) {
      s.usk->acKIVA_ILU(c, 1);
    } else {
      // The driver's callbacks have to be in place first, since the set-up is handed the driver.
      // The same order holds for the SPKT and HYPRE solvers.
      acHYPREBindDriver(c);
      acKIVA_ILUInit(s.kivaIlu, s.csr, s.hypre.drv, acCSRStkSizes(c.les));
    }
  }
  void solve(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    // Zeroing and exchange stay here for both grid kinds; the unstructured back-end itself does
    // neither.
    acZeroCorrection(c);
    if (c.cas.IsUnstructured) {
      s.usk->acKIVA_ILU(c, 3);
    } else {
      stkCompleteViews(c);
      acKIVA_ILUSolve(s.kivaIlu, s.csr, s.hypre.drv, stkCSRSystem(c), csrCurrent(c));
    }
    exchangeFCOR(c);
  }
  void release(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    if (c.cas.IsUnstructured) {
      s.usk->acKIVA_ILU(c, 2);
    } else {
      acKIVA_ILUFree(s.kivaIlu, s.csr);
    }
  }
};

// An SPKT method (the text after "SPKT.", padded to 27) on the CSR store; the unstructured half
// through the back-ends.
class SpktMethodSolver final : public AcLinearSolver {
 public:
  // Keeps its own copy of the method text, so the argument need not outlive the constructor.
  explicit SpktMethodSolver(std::string_view method) : method_(method) {}
  void setup(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    if (c.cas.IsUnstructured) {
      s.usk->acSPARSKIT(c, method_, 1);
    } else {
      acHYPREBindDriver(c);
      acSPARSKITInit(s.spkt, s.csr, s.hypre.drv, acCSRStkSizes(c.les), method_,
                     c.solver.Set.SpeedRES);
    }
  }
  void solve(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    acZeroCorrection(c);
    if (c.cas.IsUnstructured) {
      s.usk->acSPARSKIT(c, method_, 3);
    } else {
      stkCompleteViews(c);
      acSPARSKITSolve(s.spkt, s.csr, s.hypre.drv, stkCSRSystem(c), csrCurrent(c), method_);
    }
    exchangeFCOR(c);
    // Recorded after the exchange, so the residual is formed with the neighbours' corrections up
    // to date. It works on the structured system only.
    if (!c.cas.IsUnstructured) stkRecordLESIter(c);
  }
  void release(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    if (c.cas.IsUnstructured) {
      s.usk->acSPARSKIT(c, method_, 2);
    } else {
      acSPARSKITFree(s.csr);
    }
  }

 private:
  std::string method_;
};

// HYPRE: hypre's structured solvers, or its IJ system on the unstructured grid through the
// back-ends.
class HypreSolver final : public AcLinearSolver {
 public:
  void setup(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    acHYPREBindDriver(c);
    acHYPREParamPrintOn(s.hypre, c.cas.PhiINFO.size());
    if (c.cas.IsUnstructured) {
      s.usk->acHYPREIJ(c, 1);
    } else {
      // Set up for the whole list of variables at once, with the velocity indices passed
      // separately, unlike the solvers that only need the sizes of the system.
      stkHYPREInit(s.hypre, s.stkhypre, c.les, c.split,
                   acHYPREVariables(s.hypre, std::span<const TPhiInfo>(c.cas.PhiINFO.e)),
                   {c.cas.PhiIdx.IUGX, c.cas.PhiIdx.IUGY, c.cas.PhiIdx.IUGZ});
    }
  }
  void solve(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    acZeroCorrection(c);
    if (c.cas.IsUnstructured) {
      s.usk->acHYPREIJ(c, 3);
      exchangeFCOR(c);
    } else {
      stkCompleteViews(c);
      stkHYPRESolve(s.hypre, s.stkhypre, c.les, hypreCurrent(c));
      exchangeFCOR(c);
      stkRecordLESIter(c);
    }
  }
  void release(HcContext& c) override {
    AcSolvers& s = c.lsolv;
    if (c.cas.IsUnstructured) {
      s.usk->acHYPREIJ(c, 2);
    } else {
      stkHYPREFree(s.stkhypre);
    }
  }
};

// A serial back-end of the structured grid, B its state in AcSolvers with its allocation,
// release and solve: storage made and freed with the system, a solve from a zero correction
// without exchange.
template <class B>
class SerialSolver final : public AcLinearSolver {
 public:
  // B names the pieces at compile time: state finds the storage in c.lsolv, and alloc returns the
  // name of an array it could not make, which checkAlloc turns into an error.
  void setup(HcContext& c) override { checkAlloc(c, B::alloc(B::state(c), c.les)); }
  void solve(HcContext& c) override {
    acZeroCorrection(c);
    stkCompleteViews(c);
    B::solve(c, B::state(c));
  }
  void release(HcContext& c) override { B::release(B::state(c)); }
};

struct ATDMA {
  static StkATDMA& state(HcContext& c) { return c.lsolv.atdma; }
  // A constant function pointer, which lets the template write B::alloc(...) as if it were a
  // member function. The other back-end structs follow the same pattern.
  static constexpr auto alloc = stkATDMAAlloc;
  static constexpr auto release = stkATDMAFree;
  static void solve(HcContext& c, StkATDMA& a) { stkATDMASolve(a, c.les, lesCurrent(c)); }
};

struct SIPPHO {
  static StkSIPPHO& state(HcContext& c) { return c.lsolv.sippho; }
  static constexpr auto alloc = stkSIPPHOAlloc;
  static constexpr auto release = stkSIPPHOFree;
  static void solve(HcContext& c, StkSIPPHO& s) { stkSIPPHOSolve(s, c.les, lesCurrent(c)); }
};

struct SIPSOL {
  static StkSIPSOL& state(HcContext& c) { return c.lsolv.sipsol; }
  static constexpr auto alloc = stkSIPSOLAlloc;
  static constexpr auto release = stkSIPSOLFree;
  static void solve(HcContext& c, StkSIPSOL& s) {
    float alfa = 0;
    // The setting is read as a float and widened; without it the built-in kSIPSOLAlfa applies.
    const double a = acGetRSpeDat(spedat(c), c.tools.os, "SIPSOL.Alfa", alfa)
                         ? static_cast<double>(alfa)
                         : kSIPSOLAlfa;
    stkSIPSOLSolve(s, c.les, lesCurrent(c), a);
  }
};

struct CGS {
  static StkCGS& state(HcContext& c) { return c.lsolv.cgs; }
  static constexpr auto alloc = stkCGSAlloc;
  static constexpr auto release = stkCGSFree;
  static void solve(HcContext& c, StkCGS& s) { stkCGSSolve(s, c.les, lesCurrent(c)); }
};

// Takes a name it does not use, so that it has the same signature as makeSpkt and both fit the
// factory column of the registry table.
template <class S>
std::shared_ptr<AcLinearSolver> make(std::string_view) {
  return std::make_shared<S>();
}

std::shared_ptr<AcLinearSolver> makeSpkt(std::string_view name) {
  return std::make_shared<SpktMethodSolver>(spktMethod(name));
}

// The solve or set-up of a solver name with the mode; a name the registry does not have calls
// nothing.
void callSolver(HcContext& c, std::string_view name, int mode) {
  if (AcLinearSolver* s = acFindSolver(c.lsolv, name)) byMode(*s, c, mode);
}

// Appends " /" and Solver text n without trailing blanks, the whole cut to 60 characters.
void addRestriction(const HcContext& c, std::string& text, int n) {
  // Restrictions chain up: an empty text with message "A" becomes " /A", and a second message "B"
  // makes it " /A /B".
  text = ft::trimr(text) + " /" + ft::trimr(acMsg(c.msg, n));
  // Cut by characters, not bytes, so a multi-byte character is not split.
  text = std::string(os::utf8_firstchars(text, kLesRestrictLen));
}

}  // namespace

// ---- registry and checks ------------------------------------------------------------------

void acRegisterSolver(AcSolvers& s, std::string_view name, bool unstructured,
                      bool parallelStructured, bool parallelUnstructured, bool twoPhase,
                      bool cyclic, bool faceArrays, std::shared_ptr<AcLinearSolver> solver) {
  AcSolverEntry e;
  // The name is cut and trimmed before it is stored, as acFindSolver compares it with a trimmed
  // name for exact equality. Structured is not among the parameters and keeps the default of
  // AcSolverEntry.
  e.Name = ft::trimr(name.substr(0, std::min(name.size(), kLesNameLen)));
  e.Unstructured = unstructured;
  e.ParallelStructured = parallelStructured;
  e.ParallelUnstructured = parallelUnstructured;
  e.TwoPhase = twoPhase;
  e.Cyclic = cyclic;
  e.FaceArrays = faceArrays;
  e.solver = std::move(solver);
  s.Registry.push_back(std::move(e));
}

AcLinearSolver* acFindSolver(AcSolvers& s, std::string_view name) {
  const std::string n = ft::trimr(name);
  // The first match wins, so a later registration under the same name is not reached. The
  // comparison is case-sensitive; acCheckSolverName brings the listed names to upper case
  // beforehand.
  for (AcSolverEntry& e : s.Registry)
    if (e.Name == n) return e.solver.get();
  return nullptr;
}

void acRegisterSolvers(HcContext& c) {
  AcSolvers& s = c.lsolv;
  // Starting empty makes a repeated call harmless, but it also drops solvers registered from
  // elsewhere, so those have to be added after this call.
  s.Registry.clear();
  struct Row {
    std::string_view name;
    bool u, ps, pu, two, cyc, face;
    std::shared_ptr<AcLinearSolver> (*make)(std::string_view name);
  };
  // The six flags stand for unstructured grid, parallel structured, parallel unstructured,
  // two-phase, cyclic and face arrays. The ATDMA row 0, 0, 0, 1, 1, 0 is thus refused on
  // unstructured grids and in parallel runs, but accepted for two-phase and cyclic cases.
  static constexpr Row kRows[] = {
      {"USER", 1, 1, 1, 1, 1, 1, make<UserSolver>},
      {"KIVA", 1, 1, 1, 1, 1, 0, make<KivaSolver>},
      {"KIVA_ILU", 1, 1, 1, 1, 1, 1, make<KivaIluSolver>},
      {"ATDMA", 0, 0, 0, 1, 1, 0, make<SerialSolver<ATDMA>>},
      {"SIP_PHO", 0, 0, 0, 1, 0, 0, make<SerialSolver<SIPPHO>>},
      {"P.SIPSOL", 0, 0, 0, 1, 0, 0, make<SerialSolver<SIPSOL>>},
      {"P.CGS", 0, 0, 0, 0, 1, 0, make<SerialSolver<CGS>>},
      {"SPKT.CG", 1, 1, 1, 0, 1, 1, makeSpkt},
      {"SPKT.BCGSTAB", 1, 1, 1, 1, 1, 1, makeSpkt},
      {"SPKT.FOM", 1, 1, 1, 1, 1, 1, makeSpkt},
      {"SPKT.GMRES", 1, 1, 1, 1, 1, 1, makeSpkt},
      {"SPKT.FGMRES", 1, 1, 1, 1, 1, 1, makeSpkt},
      {"HYPRE", 1, 1, 1, 1, 1, 1, make<HypreSolver>},
  };
  // Every row gets a solver object of its own, so each SPKT name carries its own method text.
  for (const Row& r : kRows)
    acRegisterSolver(s, r.name, r.u, r.ps, r.pu, r.two, r.cyc, r.face, r.make(r.name));
}

void acCheckSolverName(HcContext& c, std::string& name) {
  AcSolvers& s = c.lsolv;
  // Changes the caller's string, so the entries of LESNames are in registry form by the time
  // acSetupSolvers looks them up.
  ft::toupper(name, c.tools.os);
  const std::string n = ft::trimr(name);
  const auto e = std::find_if(s.Registry.begin(), s.Registry.end(),
                              [&](const AcSolverEntry& r) { return r.Name == n; });
  if (e == s.Registry.end()) {
    acError(c, acMsg(c.msg, kMsgLesUnknown), n, " ");
    return;
  }
  // The flag is only raised here; acCheckSolvers clears it once before going through the names, so
  // one solver that needs the face arrays is enough.
  if (e->FaceArrays) s.FaceArraysNeeded = true;

  const cf::KidMain& m = c.cas.Main;
  const bool unstructured = c.cas.IsUnstructured;
  std::string text;
  if (unstructured && !e->Unstructured) addRestriction(c, text, kMsgLesUnstruct);
  if (!unstructured && !e->Structured) addRestriction(c, text, kMsgLesStructured);
  // The grid kind selects which parallel flag counts; the other one is ignored.
  if (c.run.IsParallel && !(unstructured ? e->ParallelUnstructured : e->ParallelStructured))
    addRestriction(c, text, kMsgLesParallel);
  if ((m.IsCycleBCX || m.IsCycleBCY || m.IsCycleBCZ) && !e->Cyclic)
    addRestriction(c, text, kMsgLesCyclic);
  if (c.cas.Phases != FlowPhase::ONEPHASE && !e->TwoPhase) addRestriction(c, text, kMsgLesTwoPhase);
  if (n == "HYPRE") {
    // Replaces the text instead of adding to it, as the availability of HYPRE depends on the run
    // and not on the table. The result is padded with blanks, which is why the test below trims
    // it.
    text = acHYPREUnavailable(c, kLesRestrictLen);
    s.HypreUsed = true;
  }
  if (!ft::trimr(text).empty())
    acError(c, std::string(acMsg(c.msg, kMsgLesForbidden)) + " " + n, text, " ");
}

void acCheckSolvers(HcContext& c) {
  AcSolvers& s = c.lsolv;
  // The pressure reference cell stays on the process whose own cells hold it; the listing
  // keeps the number read.
  if (c.cas.IsUnstructured) {
    std::int32_t& id = c.solver.Set.IDCVpfZERO;
    const UskGrid& g = c.ugrid.grid;
    // Outside the process's own range the cell becomes 0. With own cells 101 to 200, cell 150
    // stays and cell 250 turns into 0.
    if (id < g.IsCVF || id > g.IsCVL) id = 0;
  }
  // Cleared before the loop, since acCheckSolverName can only raise them and a value from an
  // earlier check would survive.
  s.FaceArraysNeeded = false;
  s.HypreUsed = false;
  bool spkt = false, kivaIlu = false;
  // The distinct names the [Solver] reader listed, in variable order.
  for (std::string& name : c.solver.LESNames) {
    acCheckSolverName(c, name);
    acCheckErrors(c);
    const std::string n = ft::trimr(name);
    spkt = spkt || isSpkt(n);
    kivaIlu = kivaIlu || n == "KIVA_ILU";
  }
  // Both families set up and release the one CSR store s.csr, so they would overwrite each other's
  // data if used in the same run.
  if (spkt && kivaIlu) {
    acError(c, "Linear Solvers SPKT.XXX and KIVA_ILU ", "cannot be used together!", " ");
    acCheckErrors(c);
  }

  AcRefCounts& k = s.counts;
  if (c.cas.IsUnstructured) {
    // Computes the totals over the processes that are read just below, so it has to run first. The
    // structured branch does the same with stkCalcGridTotals.
    uskCalcVolumeTotals(c);
    // The grid's cell counts, summed over the processes; every node kind counts the flow cells.
    const UskGrid& g = c.ugrid.grid;
    // These counts turn total residual references into means per cell in acCalcPHIResidual.
    k.NoCellsAll = g.glNoCellSpace;
    k.NoCellsFlow = g.glNoCellFlow;
    k.NoCellsStruct = g.glNoCellStruct;
    k.NoNodesX = k.NoNodesY = k.NoNodesZ = g.glNoCellFlow;
  } else {
    stkCalcGridTotals(c.run, c.stk);
    k.NoCellsAll = c.stk.glNoCVSpace;
    k.NoCellsFlow = c.stk.glNoCVFlow;
    k.NoCellsStruct = c.stk.glNoCVStruct;
    k.NoNodesX = c.stk.glNoFaceX;
    k.NoNodesY = c.stk.glNoFaceY;
    k.NoNodesZ = c.stk.glNoFaceZ;
  }

  const ft::OsRule os = c.tools.os;
  AcSolverSet& set = c.solver;
  // Each setting falls back to its default when the lookup fails, so nothing from an earlier case
  // remains. A CorrEpsStopLES of 1 leaves the variable's Eps unscaled in the stop test.
  if (!acGetLSpeDat(spedat(c), os, "IsStopOneIterLES", set.IsStopOneIterLES))
    set.IsStopOneIterLES = false;
  if (!acGetRSpeDat(spedat(c), os, "CorrEpsStopLES", set.CorrEpsStopLES)) set.CorrEpsStopLES = 1.0f;
  if (!acGetRSpeDat(spedat(c), os, "BetaFVES", set.BetaFVES)) set.BetaFVES = 0.1f;
}

void acSetupSolvers(HcContext& c, int mode) {
  AcSolvers& s = c.lsolv;
  if (!c.cas.IsUnstructured) {
    // The system learns of the parallel split before any solver is set up on it.
    c.les.IsParallel = c.run.IsParallel;
    c.les.split = &c.split;
  }
  // Face arrays and hypre rows are handled ahead of the solvers, so both exist when a solver's
  // set-up runs. The same order is used for the release.
  if (c.cas.IsUnstructured && s.FaceArraysNeeded) uskAddLESARRAYS(c, mode);
  if (c.cas.IsUnstructured && s.HypreUsed) s.usk->acHYPRERows(c, mode);
  // The listed names are distinct, so each solver is set up and released once even when several
  // variables use it.
  for (const std::string& name : c.solver.LESNames) callSolver(c, name, mode);
  // The block correction belongs to the unstructured grid only.
  if (c.cas.IsUnstructured) uskBlockCorr(c, mode);
}

void acRunLES(HcContext& c) {
  TPhiInfo& phi = *c.solve.CurPHI;
  // Without convection or diffusion in any direction the variable is treated as purely local, and
  // the quotient of right-hand side and diagonal replaces the linear solver.
  if (!(phi.LConv || phi.LDifX || phi.LDifY || phi.LDifZ)) {
    acSolvePointJacobi(c);
    return;
  }
  bool p2p = false;
  // The same shortcut on request, by a key made of "P2P." and the variable's name. The key must be
  // present and true; present but false keeps the normal solver.
  if (acGetLSpeDat(spedat(c), c.tools.os, "P2P." + ft::trimr(phi.Name), p2p) && p2p) {
    acSolvePointJacobi(c);
    return;
  }
  // A name that is not registered solves nothing and leaves the correction as it was;
  // acCheckSolvers reports such names beforehand.
  if (AcLinearSolver* s = acFindSolver(c.lsolv, phi.LESSolver)) s->solve(c);
  acCheckErrors(c);
}

// Gives the iteration its zero start. On the unstructured grid the block correction runs right
// after the fill, so whatever it puts into clFCOR is not wiped and serves as the starting value.
void acZeroCorrection(HcContext& c) {
  if (c.cas.IsUnstructured) {
    std::ranges::fill(c.ules.clFCOR, 0.0);
    uskBlockCorr(c, kBlockCorrSolve);
  } else {
    std::span<double> f = c.les.FCOR.span();
    std::fill(f.begin(), f.end(), 0.0);
  }
}

// ---- entries -------------------------------------------------------------------------------

void acSolveKIVA(HcContext& c, int mode) {
  // A temporary object is enough, because the storage lives in c.lsolv: what one call sets up,
  // another can solve with and a third release. The entries below rely on the same.
  KivaSolver s;
  byMode(s, c, mode);
}

void acSolveKIVA_ILU(HcContext& c, int mode) {
  KivaIluSolver s;
  byMode(s, c, mode);
}

void acSolveSPARSKIT(HcContext& c, std::string_view method, int mode) {
  // The method is the text after "SPKT."; it is passed on as given, without the padding that
  // spktMethod applies.
  SpktMethodSolver s(method);
  byMode(s, c, mode);
}

void acSolveHYPRE(HcContext& c, int mode) {
  HypreSolver s;
  byMode(s, c, mode);
}

// The default back-end of HypreSolver on the unstructured grid. It neither zeroes nor exchanges
// the correction, which HypreSolver does around it.
void acHYPREIJ(HcContext& c, int mode) {
  AcSolvers& s = c.lsolv;
  if (mode == 1) {
    acHYPRECreateIJ(s.hypre, s.uskhypre);
  } else if (mode == 2) {
    acHYPREFreeIJ(s.uskhypre);
  } else {
    acHYPRESolveIJ(s.hypre, s.uskhypre, c.ugrid.grid, c.ules, hypreCurrent(c));
  }
}

// Rewrites the system of the current phase lists in list positions: cells become 1..nExt and faces
// refer to those positions. It runs anew for every solve, because the lists change with the phase
// of the variable. The vectors in b hold the numbers, and b.in is what the solvers read.
void uskCSRLists(HcContext& c, UskCSRLists& b) {
  const UskGridService& s = c.ugrid;
  const UskGrid& g = s.grid;
  const UskListView& cells = s.PhaseCells;
  const UskListView& faces = s.PhaseFaces;
  UskCSRInput& in = b.in;
  in = UskCSRInput{};
  for (auto* v : {&b.posCell, &b.reportCell, &b.slotBeg, &b.innerFace, &b.innerP, &b.innerN,
                  &b.haloFace, &b.haloP, &b.haloN})
    v->clear();
  // The process's own cells take positions 1..n; the remaining entries up to nExt come after them.
  in.n = cells.own();
  in.nExt = cells.size();
  // Position of each local cell in the list (0: not in it).
  std::vector<std::int32_t> pos(static_cast<std::size_t>(std::max(g.IpCVL - g.IpCVF + 1, 0)), 0);
  for (std::int32_t k = 1; k <= in.nExt; ++k) {
    const std::int32_t cell = cells.at(k);
    // With IpCVF 5 and a list of cells 7 and 9, pos[2] becomes 1 and pos[4] becomes 2, while
    // posCell receives 3 and 5, the places of the cells counted from 1.
    pos[static_cast<std::size_t>(cell - g.IpCVF)] = k;
    b.posCell.push_back(cell - g.IpCVF + 1);
    // Without an explicit list the position itself is reported in place of the cell number.
    b.reportCell.push_back(cells.list ? cell : k);
  }
  const UskRowIndex* index = &s.csr.csrSpaceBeg;
  // The row index is chosen by comparing the list's address, not its contents, so a copy of the
  // flow list would fall back to the index of the whole space.
  if (cells.list != nullptr && cells.list == s.lists.clFlowList.data()) {
    index = &s.csr.csrFlowBeg;
  } else if (cells.list != nullptr && cells.list == s.lists.clStructList.data()) {
    index = &s.csr.csrStructBeg;
  }
  if (in.n > 0 && index->exists()) {
    const std::span<const std::int32_t> a = index->AINDEX.span();
    // n rows need n + 1 start entries, the last one closing the final row; a longer index is cut
    // there. Without an index slotBeg stays empty.
    b.slotBeg.assign(a.begin(), a.begin() + std::min<std::ptrdiff_t>(
                                                static_cast<std::ptrdiff_t>(a.size()), in.n + 1));
  }
  // The first own() faces are inner and the rest halo, so the order of the list matters. In the
  // example above, a face between cells 7 and 9 gets P = 1 and N = 2; a cell outside the list
  // gives 0.
  for (std::int32_t k = 1; k <= faces.size(); ++k) {
    const std::int32_t f = faces.at(k);
    const std::int32_t P = pos[static_cast<std::size_t>(g.posCell(f) - g.IpCVF)];
    const std::int32_t N = pos[static_cast<std::size_t>(g.negCell(f) - g.IpCVF)];
    const bool inner = k <= faces.own();
    (inner ? b.innerFace : b.haloFace).push_back(f);
    (inner ? b.innerP : b.haloP).push_back(P);
    (inner ? b.innerN : b.haloN).push_back(N);
  }
  // Assigned only now that the loops have finished growing the vectors, so that the input sees
  // their final contents.
  in.posCell = b.posCell;
  in.reportCell = b.reportCell;
  in.slotBeg = b.slotBeg;
  in.innerFace = b.innerFace;
  in.innerP = b.innerP;
  in.innerN = b.innerN;
  // In a serial system the halo part of the input stays empty, even if halo faces were collected
  // above.
  if (c.ules.IsParallel) {
    in.haloFace = b.haloFace;
    in.haloP = b.haloP;
    in.haloN = b.haloN;
  }
  in.clAp = c.ules.clAp;
  in.clRp = c.ules.clRp;
  in.fcApos = c.ules.fcApos;
  in.fcAneg = c.ules.fcAneg;
  in.clFCOR = c.ules.clFCOR;
  in.uskReal8Exchange = [&c](std::span<double> a) { uskReal8Exchange(c.ugrid.grid, a); };
}

AcCSRSizes uskCSRSizes(const HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  const bool par = c.run.IsParallel;
  // Sized by the grid, not by the current phase list, so the store does not depend on which
  // variable is solved. A parallel run counts own cells only: IsCVF 11 to IsCVL 20 gives 10, and
  // an empty range gives 0.
  return acCSRUskSizes(par, par ? std::max(g.IsCVL - g.IsCVF + 1, 0) : g.NoCells, g.NoFaceXYZ,
                       g.NoFaceHALO);
}

namespace {

// The unstructured system of the current lists as the CSR family reads it.
AcCSRSystem uskCSRSystem(HcContext& c) {
  // The lists are built in c.lsolv, not in a local, because the returned system points at them.
  uskCSRLists(c, c.lsolv.uskcsr);
  AcCSRSystem sys;
  sys.usk = &c.lsolv.uskcsr.in;
  sys.IsParallel = c.run.IsParallel;
  return sys;
}

}  // namespace

// The default back-end of KivaIluSolver. Set-up needs the grid sizes only, while a solve also
// rebuilds the lists through uskCSRSystem.
void acKIVA_ILUUsk(HcContext& c, int mode) {
  AcSolvers& s = c.lsolv;
  if (mode == 1) {
    acHYPREBindDriver(c);
    acKIVA_ILUInit(s.kivaIlu, s.csr, s.hypre.drv, uskCSRSizes(c));
  } else if (mode == 2) {
    acKIVA_ILUFree(s.kivaIlu, s.csr);
  } else {
    acKIVA_ILUSolve(s.kivaIlu, s.csr, s.hypre.drv, uskCSRSystem(c), csrCurrent(c));
  }
}

// As for KIVA_ILU, but the release frees nothing except the shared CSR store, so it does not need
// the method.
void acSPARSKITUsk(HcContext& c, std::string_view method, int mode) {
  AcSolvers& s = c.lsolv;
  if (mode == 1) {
    acHYPREBindDriver(c);
    acSPARSKITInit(s.spkt, s.csr, s.hypre.drv, uskCSRSizes(c), method, c.solver.Set.SpeedRES);
  } else if (mode == 2) {
    acSPARSKITFree(s.csr);
  } else {
    acSPARSKITSolve(s.spkt, s.csr, s.hypre.drv, uskCSRSystem(c), csrCurrent(c), method);
  }
}

void acHYPRERowsIJ(HcContext& c, int mode) {
  // Bound here as well, because acSetupSolvers calls for the rows before HypreSolver has had its
  // own set-up.
  acHYPREBindDriver(c);
  acHYPRERows(c.lsolv.hypre, c.lsolv.uskhypre, c.ugrid.grid, mode);
}

void stkSolveATDMA(HcContext& c, int mode) {
  SerialSolver<ATDMA> s;
  byMode(s, c, mode);
}

void stkSolveSIPPHO(HcContext& c, int mode) {
  SerialSolver<SIPPHO> s;
  byMode(s, c, mode);
}

void stkSolveSIPSOL(HcContext& c, int mode) {
  SerialSolver<SIPSOL> s;
  byMode(s, c, mode);
}

void stkSolveCGS(HcContext& c, int mode) {
  SerialSolver<CGS> s;
  byMode(s, c, mode);
}

void acSolvePointJacobi(HcContext& c) {
  if (c.cas.IsUnstructured) {
    uskSolvePointJacobi(c.ugrid, c.ules);
  } else {
    stkSolvePointJacobi(c);
  }
}

// Sets the correction to right-hand side over diagonal in each cell of the current phase list: 6
// over 3 gives 2. It overwrites, so no zeroing is needed first, but cells outside the list keep
// their old value. The diagonal must not be zero.
void uskSolvePointJacobi(UskGridService& s, UskLES& L) {
  const std::size_t lo = static_cast<std::size_t>(s.grid.IpCVF);
  for (std::int32_t i = 1; i <= s.PhaseCells.size(); ++i) {
    std::int32_t cell = 0;
    // A true return means there is no cell to work on, which ends the loop.
    if (uskGetPhaseCell(s, i, false, cell)) break;
    // The arrays start at cell IpCVF: with IpCVF 5, cell 7 is element 2.
    const std::size_t k = static_cast<std::size_t>(cell) - lo;
    L.clFCOR[k] = L.clRp[k] / L.clAp[k];
  }
  if (L.IsParallel) uskReal8Exchange(s.grid, L.clFCOR);
}

void stkSolvePointJacobi(HcContext& c) {
  StkLES& L = c.les;
  // Covers the solve range of the system only; the exchange afterwards supplies the values owned
  // by neighbouring processes.
  for (std::int32_t iz = L.SolveF[2]; iz <= L.SolveL[2]; ++iz)
    for (std::int32_t iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy)
      for (std::int32_t ix = L.SolveF[0]; ix <= L.SolveL[0]; ++ix)
        L.FCOR(ix, iy, iz) = L.Rp(ix, iy, iz) / L.Ap(ix, iy, iz);
  if (c.run.IsParallel) stkReal8Exchange(c.split, stkView(L.FCOR), false);
}

// ---- the hypre layer -------------------------------------------------------------------------

std::string acHYPREUnavailable(HcContext& c, std::size_t len) {
  // Returns the reason why HYPRE cannot run, or len blanks when nothing stands in the way, so
  // callers have to trim before testing for empty. A serial run is reported ahead of the porous
  // restriction.
  if (len == 0) return {};
  std::string_view why;
  if (!c.run.IsParallel) {
    why = acMsg(c.msg, kMsgHypreSerial);
  } else if (c.cas.IsUnstructured && c.cas.Main.NoFSModel > 0) {
    why = kHyprePorous;
  }
  // The field counts characters: the reason cut to len of them, padded with blanks.
  std::string text(os::utf8_firstchars(why, len));
  // Padded by characters: a reason of 20 characters in 25 bytes with len 60 gets 40 blanks, which
  // makes 65 bytes.
  text.append(len - static_cast<std::size_t>(ft::strlenchars(text, c.tools.os)), ' ');
  return text;
}

namespace {

template <class T>
void hypreAlloc(HcContext& c, std::string_view name, std::vector<T>& a, std::int64_t count,
                std::int64_t rows) {
  // A negative count stands for the number of rows: count -1 with 50 rows allocates 51 elements,
  // the first of them unused.
  const std::int64_t n = std::max<std::int64_t>(count < 0 ? rows : count, 0);
  int status = 0;
  try {
    a.assign(static_cast<std::size_t>(n) + 1, T{});  // element 0 unused: bounds 1..n
  } catch (const std::bad_alloc&) {
    // The failure becomes a status, so it goes through acCheckAlloc like other allocation errors.
    // That call is made with status 0 too.
    a.clear();
    status = 1;
  }
  acCheckAlloc(c, status, name);
}

}  // namespace

void acHYPREAllocInt(HcContext& c, std::string_view name, std::vector<std::int32_t>& a,
                     std::int64_t count, std::int64_t rows) {
  hypreAlloc(c, name, a, count, rows);
}
void acHYPREAllocReal8(HcContext& c, std::string_view name, std::vector<double>& a,
                       std::int64_t count, std::int64_t rows) {
  hypreAlloc(c, name, a, count, rows);
}
void acHYPREFreeInt(std::vector<std::int32_t>& a) {
  // Swapping with an empty vector gives the memory back; clear would keep the capacity.
  std::vector<std::int32_t>().swap(a);
}
void acHYPREFreeReal8(std::vector<double>& a) {
  std::vector<double>().swap(a);
}

void stkRecordLESIter(HcContext& c) {
  const AcDebugKeys& k = acDebugKeys(c);
  // Without the key nothing is recorded. When it is set, its value decides in a steady run only.
  if (!k.LESIter) return;
  // An unsteady run records at the time step INFO.TimeStep names (none when it is absent),
  // whatever the value.
  const bool record = c.cas.Main.isSteady ? *k.LESIter : k.TimeStep.value_or(-1) == c.loop.iTime;
  if (!record) return;
  TPhiInfo& phi = *c.solve.CurPHI;
  // TotRes still holds the residual filed before the linear solve, as the second bookkeeping does
  // not touch it. EndRes is the sum formed with the new correction; the maximum is dropped.
  phi.BegRes = phi.TotRes;
  double sum = 0, max = 0;
  stkCalcResidual(c.les, sum, max);
  phi.EndRes = sum;
}

namespace {

// A special-data lookup's answer from a debug key: true with its value when set, else false
// with the value cleared.
template <class T>
bool debugvalue(const std::optional<T>& key, T& v) {
  v = key.value_or(T{});
  return key.has_value();
}

}  // namespace

// Connects the hypre driver to the context through callbacks. Each solver that needs the driver
// binds it again, which just replaces the callbacks with equal ones. They refer to the context and
// its special data, so the driver must not be used beyond the context's life.
void acHYPREBindDriver(HcContext& c) {
  AcHYPREDriver& d = c.lsolv.hypre.drv;
  const cf::SpeDatTables& t = c.cas.SpeDat;
  const ft::OsRule os = c.tools.os;
  d.os = os;
  d.MyID = c.run.MyID;
  // A debug key answers from the keys read, any other name from the special data.
  d.acGetCSpeDat = [&c, &t, os](std::string_view k, std::string& v) {
    // A name known as a debug key is answered here even when it is not set: the lookup then fails
    // with a cleared value and does not go on to the special data.
    if (const auto* key = acFindDebugKeyC(acDebugKeys(c), os, k)) return debugvalue(*key, v);
    return acGetCSpeDat(t, os, k, v);
  };
  d.acGetISpeDat = [&c, &t, os](std::string_view k, std::int32_t& v) {
    if (const auto* key = acFindDebugKeyI(acDebugKeys(c), os, k)) return debugvalue(*key, v);
    return acGetISpeDat(t, os, k, v);
  };
  // Real values have no debug keys to consult and go straight to the special data.
  d.acGetRSpeDat = [&t, os](std::string_view k, float& v) { return acGetRSpeDat(t, os, k, v); };
  d.acGetLSpeDat = [&c, &t, os](std::string_view k, bool& v) {
    if (const auto* key = acFindDebugKeyL(acDebugKeys(c), os, k)) return debugvalue(*key, v);
    return acGetLSpeDat(t, os, k, v);
  };
  d.acPrintHeader = [&c](int w, std::string_view title) { acPrintHeader(c, w, title); };
  d.acPrintItemText = [&c](std::string_view l, std::string_view t) { acPrintItemText(c, l, t); };
  d.acPrintItemInt = [&c](std::string_view l, std::int32_t v) { acPrintItemInt(c, l, v); };
  d.acPrintItemReal8 = [&c](std::string_view l, double v, std::string_view u) {
    acPrintItemReal8(c, l, ' ', v, u);
  };
  d.acPrintLine = [&c](std::string_view line) {
    // Lines are dropped when the listing is not open; debug output below follows the same rule for
    // its own unit.
    if (c.units.isOpen(kLuListing)) acWriteUnitChar(c, kLuListing, line);
  };
  d.acError = [&c](std::string_view a, std::string_view b, std::string_view e) {
    acError(c, a, b, e);
  };
  d.acWriteDebug = [&c](std::string_view line) {
    if (c.units.isOpen(kLuDebug)) acWriteUnitChar(c, kLuDebug, line);
  };
  d.acCheckErrors = [&c] { acCheckErrors(c); };
  d.acCheckAlloc = [&c](int status, std::string_view name) {
    return acCheckAlloc(c, status, name);
  };
  d.acMsg = [&c](int n) { return std::string(acMsg(c.msg, n)); };
  d.acSweepProfStart = [&c](std::string_view l, int level) { acSweepProfStart(c, l, level); };
  d.acSweepProfStop = [&c](std::string_view l) { acSweepProfStop(c, l); };
}

void AcUskBackends::acKIVA_ILU(HcContext& c, int mode) {
  acKIVA_ILUUsk(c, mode);
}

void AcUskBackends::acSPARSKIT(HcContext& c, std::string_view method, int mode) {
  acSPARSKITUsk(c, method, mode);
}

void AcUskBackends::acHYPREIJ(HcContext& c, int mode) {
  // The prefix is needed because the method has the same name as the function and would call
  // itself. The neighbouring methods forward to functions with different names.
  hc::acHYPREIJ(c, mode);
}

void AcUskBackends::acHYPRERows(HcContext& c, int mode) {
  acHYPRERowsIJ(c, mode);
}

// A single object without data, made on first use, which contexts can share.
AcUskBackends& acSolverUskBackends() {
  static AcUskBackends backends;
  return backends;
}

void acClearPressStageStat(HcContext& c) {
  c.lsolv.PressStageStat = PressStageStats{};
}

}  // namespace hc
