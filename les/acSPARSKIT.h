// The SPKT linear solvers ("SPKT.CG", "SPKT.BCGSTAB", "SPKT.FOM", "SPKT.GMRES",
// "SPKT.FGMRES"): set-up of the CSR store and the ILUT storage, one solve per call (fill,
// factorisation, the Krylov solve in reverse communication, copy of the correction), and the
// driver that answers the Krylov solvers' requests with the store and its factors.
//
// Each process solves its own rows alone: the matrix holds only the couplings between its own
// unknowns and the inner products are local. The solve is collective only through its error
// checks, which every process reaches, also one without rows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "les/acCSR.h"
#include "sparskit2/spktKrylov.h"

namespace hc {

enum class SpktMethod { CG, BCGSTAB, FOM, GMRES, FGMRES };

// The method of a method text (the part of LESSolver after "SPKT.", trailing blanks ignored);
// nullopt for another text.
std::optional<SpktMethod> spktMethod(std::string_view text);
// The work length reserved for the method with nmax rows: 5n, 8n, 17n + 171 (FOM and GMRES),
// 32n + 167 (FGMRES); the largest integer when it does not fit.
std::int32_t spktMethodWork(SpktMethod m, std::int32_t nmax);

// "Solver" text of a failed Krylov solve.
inline constexpr int kMsgSpktFailed = 480;
inline constexpr const char* kSpktPrecondKey = "SPKT.PRECOND";

struct AcSPARSKIT {
  SpktIPar mIPAR;
  SpktFPar mFPAR;
  std::int32_t mNWork = 0;  // length of mWORK
  // Saved states of the solvers.
  SpktCGState cg;
  SpktBCGSTABState bcgstab;
  SpktArnoldiState arnoldi;
};

// One solver routine with its argument list (n, rhs, sol, ipar, fpar, work).
using SpktSolver = std::function<void(int, std::span<const double>, std::span<double>, SpktIPar&,
                                      SpktFPar&, std::span<double>)>;

// Set-up (mode 1) for one method in use: the store, the ILUT settings, the protocol values
// (preconditioning from "SPKT.PRECOND": 0 none, 1 left, 2 right, any other value left; rtol =
// SpeedRES, atol = mDropTol, Krylov dimension 15), the listing block "Солвер SparsKit2" on
// process 0, and the factor and work arrays. The work array holds the largest requirement of
// every method set up so far and at least mIWK: a later set-up never shrinks it.
void acSPARSKITInit(AcSPARSKIT& k, AcCSR& s, const AcHYPREDriver& d, const AcCSRSizes& size,
                    std::string_view method, float SpeedRES);
// One solve of the current variable with the method. The correction goes to FCOR or clFCOR;
// LESIter = the number of calls of the solver routine. A failed factorisation, or a solve
// ending with status -2 or -4, stops the run (at the collective check that closes the solve).
void acSPARSKITSolve(AcSPARSKIT& k, AcCSR& s, const AcHYPREDriver& d, const AcCSRSystem& sys,
                     const AcCSRCurrent& cur, std::string_view method);
// Release (mode 2); a second release does nothing.
void acSPARSKITFree(AcCSR& s);
// The driver: runs the solver from ipar(1) = 0, answering products with csrMatVec and both
// preconditioner requests with csrLUSolve, until it ends. Returns the number of calls of the
// solver, the final one included.
std::int32_t acSPARSKITRun(int n, std::span<const double> rhs, std::span<double> sol,
                           SpktIPar& ipar, SpktFPar& fpar, std::span<double> work,
                           std::span<const double> a, std::span<const std::int32_t> ja,
                           std::span<const std::int32_t> ia, std::span<const double> alu,
                           std::span<const std::int32_t> jlu, std::span<const std::int32_t> ju,
                           const SpktSolver& solver);

}  // namespace hc
