/*
 * Solves a process's own linear system with an ILUT-preconditioned Krylov method picked by name.
 * Set-up writes the tolerances and preconditioning mode into the parameter arrays and sizes the
 * storage, so it must precede a solve. A solve fills the matrix, factorises it, then loops in the
 * driver: the solver routine returns whenever it needs a matrix product or a triangular solve,
 * finds the answer in the shared work array and resumes from its saved state. Errors take effect
 * at collective checks.
 */
#include "les/acSPARSKIT.h"

#include <algorithm>
#include <climits>
#include <string>

#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "sparskit2/csrKernels.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;

SpktMethod methodOrStop(std::string_view text) {
  const std::optional<SpktMethod> m = spktMethod(text);
  if (!m) throw ft::StopError(777, "SPKT: unknown method " + ft::trimr(text));
  return *m;
}

// A solver routine bound to its saved state.
template <class State, class Fn>
SpktSolver bound(State& st, Fn fn) {
  // The state is captured by reference because it must survive between calls: the routine returns
  // in mid-iteration for each request. The AcSPARSKIT object must therefore outlive the solver
  // made from it.
  return [&st, fn](int n, std::span<const double> b, std::span<double> x, SpktIPar& ip,
                   SpktFPar& fp, std::span<double> w) { fn(st, n, b, x, ip, fp, w); };
}

// FOM, GMRES and FGMRES share one Arnoldi state, so two of their solves cannot be interleaved on
// the same object.
SpktSolver solverOf(AcSPARSKIT& k, SpktMethod m) {
  switch (m) {
    case SpktMethod::CG:
      return bound(k.cg, spktCG);
    case SpktMethod::BCGSTAB:
      return bound(k.bcgstab, spktBCGSTAB);
    case SpktMethod::FOM:
      return bound(k.arnoldi, spktFOM);
    case SpktMethod::GMRES:
      return bound(k.arnoldi, spktGMRES);
    case SpktMethod::FGMRES:
      break;
  }
  return bound(k.arnoldi, spktFGMRES);
}

const char* precondText(i32 mode) {
  return mode == 0 ? "no" : mode == 2 ? "right only" : "left only";
}

}  // namespace

std::optional<SpktMethod> spktMethod(std::string_view text) {
  const std::string t = ft::trimr(text);
  if (t == "CG") return SpktMethod::CG;
  if (t == "BCGSTAB") return SpktMethod::BCGSTAB;
  if (t == "FOM") return SpktMethod::FOM;
  if (t == "GMRES") return SpktMethod::GMRES;
  if (t == "FGMRES") return SpktMethod::FGMRES;
  return std::nullopt;
}

// The sum is formed in 64 bits because 32 * n overflows an int from about 67 million rows;
// 70,000,000 rows with FGMRES give 2,240,000,167, which is cut to INT_MAX. The factors 17 and 32
// belong to a Krylov dimension of 15 (15 + 2 and 2 * 16), so they must change together with
// kSpktKrylovDefault.
i32 spktMethodWork(SpktMethod m, i32 nmax) {
  const i64 n = std::max<i64>(nmax, 0);
  i64 w = 0;
  switch (m) {
    case SpktMethod::CG:
      w = 5 * n;
      break;
    case SpktMethod::BCGSTAB:
      w = 8 * n;
      break;
    case SpktMethod::FOM:
    case SpktMethod::GMRES:
      w = 17 * n + 171;
      break;
    case SpktMethod::FGMRES:
      w = 32 * n + 167;
      break;
  }
  return w > INT_MAX ? INT_MAX : static_cast<i32>(w);
}

void acSPARSKITInit(AcSPARSKIT& k, AcCSR& s, const AcHYPREDriver& d, const AcCSRSizes& size,
                    std::string_view method, float SpeedRES) {
  // Resolved first, so an unknown method stops before anything is allocated.
  const SpktMethod m = methodOrStop(method);
  acCSRAlloc(s, d, size);
  acCSRClear(s);
  acCSRReadSettings(s, d);
  k.mIPAR(kIpReq) = 0;
  i32 mode = 1;
  // A missing key or a value outside 0 to 2 leaves left preconditioning in force.
  if (i32 v = 0; d.acGetISpeDat && d.acGetISpeDat(kSpktPrecondKey, v) && v >= 0 && v <= 2) mode = v;
  k.mIPAR(kIpPrecond) = mode;
  if (d.MyID == 0 && d.acPrintHeader) {
    d.acPrintHeader(40, "Солвер SparsKit2");
    d.acPrintItemInt(kSpktLfilKey, s.ilu.mLFIL);
    d.acPrintItemReal8(kSpktTolKey, s.ilu.mDropTol, " ");
    d.acPrintItemText("Status of the preconditioning", precondText(mode));
  }
  k.mIPAR(kIpStopKind) = 1;
  k.mFPAR(11) = 0;
  k.mIPAR(kIpKrylov) = kSpktKrylovDefault;
  k.mFPAR(kFpRtol) = static_cast<double>(SpeedRES);
  // The ILUT drop tolerance doubles as the absolute tolerance, so changing that setting alters
  // both the factors and the point where the iteration stops.
  k.mFPAR(kFpAtol) = s.ilu.mDropTol;
  // Several methods in one case share the work array: it keeps the largest requirement.
  k.mNWork = std::max({k.mNWork, spktMethodWork(m, size.rows), s.ilu.mIWK});
  k.mIPAR(kIpWorkLen) = k.mNWork;
  const i64 nmax = size.rows;
  // The chain ends at the first allocation that fails, yet every process still reaches the
  // collective check below.
  acCSRAllocReal(d, "SparsKit2:mALU()", s.mALU, s.ilu.mIWK) &&
      acCSRAllocInt(d, "SparsKit2:mJLU()", s.mJLU, s.ilu.mIWK) &&
      acCSRAllocInt(d, "SparsKit2:mJU()", s.mJU, nmax + 1) &&
      acCSRAllocInt(d, "SparsKit2:mJWORK()", s.mJWORK, 2 * nmax + 2) &&
      acCSRAllocReal(d, "SparsKit2:mWORK()", s.mWORK, k.mNWork);
  d.acCheckErrors();
}

void acSPARSKITSolve(AcSPARSKIT& k, AcCSR& s, const AcHYPREDriver& d, const AcCSRSystem& sys,
                     const AcCSRCurrent& cur, std::string_view method) {
  const SpktMethod m = methodOrStop(method);
  const LesCurrent& les = cur.cur.les;
  const std::string name = les.CurPHI ? ft::trimr(les.CurPHI->Name) : std::string();
  k.mIPAR(kIpReq) = 0;
  // A limit of 0 would mean "no limit" to the solvers, and a stagnating restarted solver would
  // never end: it makes one product instead.
  k.mIPAR(kIpLimit) = std::max(les.acGetPHIMaxIter(), 1);
  {
    HypreProfPhase ph(d, name + "SparsKit::FillCSR.");
    acCSRClear(s);
    acCSRFill(s, sys);
  }
  const i32 n = s.mNRow;
  const bool solves = !sys.IsParallel || n > 0;
  if (solves) {
    int r = 0;
    {
      HypreProfPhase ph(d, name + "SparsKit::ilut.");
      // mWORK is only scratch space here; the Krylov solver overwrites the same array afterwards,
      // so the factorisation has to be complete before the run starts.
      r = ilut(n, s.mA.span(), s.mJA.span(), s.mIA.span(), s.ilu.mLFIL, s.ilu.mDropTol,
               s.mALU.span(), s.mJLU.span(), s.mJU.span(), s.ilu.mIWK, s.mWORK.span(),
               s.mJWORK.span());
    }
    if (r != 0)
      d.acError("ERROR of SparsKit2:iLUT, RetCode = " + ft::trimr(ft::inttostr(r)), " ", " ");
  }
  // Checked before the run so that no process iterates with factors that failed on it or
  // elsewhere.
  d.acCheckErrors();
  if (solves) {
    HypreProfPhase ph(d, name + "SparsKit::RUN.");
    const i32 calls =
        acSPARSKITRun(n, std::span<const double>(s.mRP.v).first(static_cast<std::size_t>(n)),
                      s.mSOL.span().first(static_cast<std::size_t>(n)), k.mIPAR, k.mFPAR,
                      s.mWORK.span(), s.mA.span(), s.mJA.span(), s.mIA.span(), s.mALU.span(),
                      s.mJLU.span(), s.mJU.span(), solverOf(k, m));
    if (les.CurPHI) les.CurPHI->LESIter = calls;
    const i32 status = k.mIPAR(kIpReq);
    // Other endings, such as reaching the product limit, are not errors: the approximation
    // obtained so far is stored as the correction.
    if (status == kSpktShortWork || status == kSpktBadTolerance)
      d.acError(d.acMsg(kMsgSpktFailed), "SPKT." + ft::trimr(method),
                "Status = " + ft::trimr(ft::inttostr(status)));
    acCSRStoreSolution(s, sys);
  }
  // Every process meets here (the closing barrier of the solve), so a failed solve on any of
  // them stops all of them together.
  d.acCheckErrors();
}

// Only the store is released; mNWork keeps its value, so a later set-up still reserves at least
// that length.
void acSPARSKITFree(AcCSR& s) {
  acCSRPrecondFree(s);
}

// Between calls the solver's progress lives in ipar, fpar, work and its bound state, so the loop
// writes nothing but the requested output vector.
i32 acSPARSKITRun(int n, std::span<const double> rhs, std::span<double> sol, SpktIPar& ipar,
                  SpktFPar& fpar, std::span<double> work, std::span<const double> a,
                  std::span<const i32> ja, std::span<const i32> ia, std::span<const double> alu,
                  std::span<const i32> jlu, std::span<const i32> ju, const SpktSolver& solver) {
  ipar(kIpReq) = 0;
  i32 calls = 0;
  const std::size_t len = static_cast<std::size_t>(std::max(n, 0));
  for (;;) {
    solver(n, rhs, sol, ipar, fpar, work);
    ++calls;
    const int req = ipar(kIpReq);
    if (req <= 0) return calls;
    // The solver gives positions counted from 1: with n = 100 and a position of 201, the vector is
    // work[200] to work[299].
    const auto in =
        std::span<const double>(work).subspan(static_cast<std::size_t>(ipar(kIpIn) - 1), len);
    const auto out = work.subspan(static_cast<std::size_t>(ipar(kIpOut) - 1), len);
    // Every positive request other than the plain product ends in the LU solve, so a method that
    // asks for transposed products would need a branch of its own.
    if (req == kSpktMatVec)
      csrMatVec(n, in, out, a, ja, ia);
    else
      csrLUSolve(n, in, out, alu, jlu, ju);
  }
}

}  // namespace hc
