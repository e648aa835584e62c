/*
 * Solves the linear system of an unstructured grid with hypre, every process holding the
 * contiguous rows of its own cells. Set-up counts the entries per row, then allocates the arrays
 * and creates the IJ matrix and vectors; these stay in place between solves. Each solve refills
 * the arrays from the face coefficients, packs them, sends them to hypre, runs BoomerAMG or GMRES
 * and reads the correction back. The row layout must exist before the matrix is created, and the
 * matrix before the first solve. Error checks between the steps keep a failed step from going
 * unreported.
 */
#include "les/uskHYPRE.h"

#include <HYPRE_utilities.h>
#include <mpi.h>

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

using i32 = std::int32_t;

// Allocates a over lo..hi, zeroed; a failure is an allocation error under the name. True when
// the array is there.
template <class T>
bool allocate(AcHYPRE& h, UskArray<T>& a, i32 lo, i32 hi, std::string_view name) {
  int status = 0;
  try {
    a = UskArray<T>(cf::Range{lo, hi});
  } catch (const std::bad_alloc&) {
    status = 1;
  } catch (const std::length_error&) {
    status = 1;
  }
  // A failed allocation leaves the array released, so code that tests empty() sees no storage of
  // an earlier size.
  if (status != 0) a.release();
  h.drv.acCheckAlloc(status, name);
  return status == 0;
}

// The offset of cell c in the cell arrays of a system.
std::size_t at(const UskGrid& g, i32 c) {
  return static_cast<std::size_t>(c - g.IpCVF);
}

}  // namespace

// Builds the row layout for mode 1 and releases it for any other mode. kIA(r) is the first slot of
// row r and kIA(r + 1) - 1 its last, with one slot for the diagonal and one per neighbour entry.
// Example: three cells in a line with two inner faces, and a halo face on the last cell, have 1, 2
// and 2 neighbour entries, so kIA is 1, 3, 6, 9 and the size is 3 + 2 * 2 + 1 = 8.
void acHYPRERows(AcHYPRE& h, UskHYPRE& u, const UskGrid& g, int mode) {
  if (mode != 1) {
    u.kIA.release();
    u.kROWS.release();
    return;
  }
  u.IsCVF = g.IsCVF;
  u.IsCVL = g.IsCVL;
  // A process without cells has n = 0; the loops over rows then do nothing, and kIA keeps its
  // single entry.
  u.n = g.IsCVL - g.IsCVF + 1;
  if (u.n < 0) u.n = 0;
  // Summed in 64 bits, so that a total beyond the 32-bit range can still be detected below.
  const std::int64_t size = std::int64_t{u.n} + 2 * std::int64_t{g.IFXYZ_L} + g.NoFaceHALO;
  u.kASize = static_cast<i32>(size);
  allocate(h, u.kIA, 1, u.n + 1, "kIA()");

  // The neighbour entries of each own cell: one per inner face on either side, one per halo
  // face on its own side. Counted in 32 bits: a cell of a refined grid may have many faces.
  UskArray<i32> lesfaces;
  allocate(h, lesfaces, g.IsCVF, g.IsCVL, "lesfaces");
  acHYPRECheckErrors(h);
  for (i32 f = 1; f <= g.IFXYZ_L; ++f) {
    ++lesfaces(g.posCell(f));
    ++lesfaces(g.negCell(f));
  }
  for (i32 f = g.IFXYZ_L + 1; f <= g.IFXYZ_L + g.NoFaceHALO; ++f) {
    const UskFaceXYZ& face = g.facexyz(f);
    // A positive side is the one that gets a row entry here; the other side is reached through its
    // column number only.
    if (face.POS > 0) ++lesfaces(face.POS);
    if (face.NEG > 0) ++lesfaces(face.NEG);
  }
  std::int64_t iCC = 0;
  if (!u.kIA.empty()) {
    u.kIA(1) = 1;
    // Each row starts after the previous row's diagonal and neighbours; IsCVF - 1 + r is the cell
    // of row r.
    for (i32 r = 1; r <= u.n; ++r) u.kIA(r + 1) = u.kIA(r) + 1 + lesfaces(u.IsCVF - 1 + r);
    iCC = std::int64_t{u.kIA(u.n + 1)} - 1;
  }
  lesfaces.release();

  // The slots counted cell by cell must equal the total from the face counts. They differ, for
  // instance, when a halo face has no positive side or two of them.
  if (iCC != size || size > INT32_MAX) {
    const std::string text = ft::fwrite(
        "(a,i4,a,i10,a,i10)", {"myID=", std::int64_t{h.drv.MyID}, " iCC=", iCC, " kSize=", size});
    h.drv.acError("HYPRE: {iCC /= kASize}", text + std::string(60 - text.size(), ' '), " ");
  }
  acHYPRECheckErrors(h);

  allocate(h, u.kROWS, 1, u.n, "HYPRE:kROWS()");
  acHYPRECheckErrors(h);
  // Cell numbers serve directly as hypre's global row and column numbers, so no renumbering is
  // needed when filling.
  for (i32 r = 1; r <= u.n; ++r) u.kROWS(r) = u.IsCVF - 1 + r;
}

// Needs kASize, n and the cell range from acHYPRERows. The matrix is square, with the same range
// for rows and columns, and both vectors use that range too, so that matrix and vectors are split
// alike over the processes.
void acHYPRECreateIJ(AcHYPRE& h, UskHYPRE& u) {
  const HypreCurrent none;  // no variable is being solved at set-up
  allocate(h, u.kA, 1, u.kASize, "HYPRE:kA()");
  allocate(h, u.kJA, 1, u.kASize, "HYPRE:kJA()");
  allocate(h, u.kNCOLS, 1, u.n, "HYPRE:kNCOLS()");
  allocate(h, u.kRHS, 1, u.n, "HYPRE:kRHS()");
  acHYPRECheckErrors(h);

  const MPI_Comm world = MPI_COMM_WORLD;
  acHYPRECheck(h, none, "IJMatrixCreate",
               HYPRE_IJMatrixCreate(world, u.IsCVF, u.IsCVL, u.IsCVF, u.IsCVL, &u.A));
  acHYPRECheck(h, none, "IJMatrixSetObjectType", HYPRE_IJMatrixSetObjectType(u.A, HYPRE_PARCSR));
  acHYPRECheck(h, none, "IJMatrixInitialize", HYPRE_IJMatrixInitialize(u.A));
  const auto vector = [&](HYPRE_IJVector& v, const std::string& tag) {
    acHYPRECheck(h, none, "IJVectorCreate:" + tag,
                 HYPRE_IJVectorCreate(world, u.IsCVF, u.IsCVL, &v));
    acHYPRECheck(h, none, "IJVectorSetObjectType:" + tag,
                 HYPRE_IJVectorSetObjectType(v, HYPRE_PARCSR));
    acHYPRECheck(h, none, "IJVectorInitialize:" + tag, HYPRE_IJVectorInitialize(v));
  };
  vector(u.B, "B");
  vector(u.X, "X");
  acHYPRECheckErrors(h);
}

// The null tests and the resets at the end let this run on a partly created system or a second
// time. parA, parB and parX are only references into the IJ objects, so they are cleared and not
// destroyed.
void acHYPREFreeIJ(UskHYPRE& u) {
  u.kA.release();
  u.kJA.release();
  u.kNCOLS.release();
  u.kRHS.release();
  if (u.A) HYPRE_IJMatrixDestroy(u.A);
  if (u.B) HYPRE_IJVectorDestroy(u.B);
  if (u.X) HYPRE_IJVectorDestroy(u.X);
  u.A = nullptr;
  u.B = u.X = nullptr;
  u.parA = nullptr;
  u.parB = u.parX = nullptr;
}

// Finds the slot for a column in a row kept in ascending order, and returns it, or 0 when the row
// has no room. Column 0 marks a free slot, so real columns must be positive. Example: inserting 5
// into columns 3, 7, 0 stops at 7, moves it one place on and gives 3, 5, 7. The caller stores the
// value.
i32 acHYPREInsertColumn(UskHYPRE& u, i32 row, HYPRE_BigInt col) {
  const i32 r = row - u.IsCVF + 1;
  const i32 first = u.kIA(r), last = u.kIA(r + 1) - 1;
  for (i32 s = first; s <= last; ++s) {
    const HYPRE_BigInt held = u.kJA(s);
    if (held == 0) {
      u.kJA(s) = col;
      return s;
    }
    // An equal column is passed over as well, so two faces between the same pair of cells get a
    // slot each; acHYPREFillIJ sums them later.
    if (held <= col) continue;
    // The first greater column: the slots from here move one place towards the row's end
    // (the last slot is lost only when the row is already full).
    for (i32 k = last; k > s; --k) {
      // Runs from the row's end downwards, so each entry is copied before it is overwritten; the
      // value moves with its column.
      u.kJA(k) = u.kJA(k - 1);
      u.kA(k) = u.kA(k - 1);
    }
    u.kJA(s) = col;
    u.kA(s) = 0.0;
    return s;
  }
  return 0;
}

// Writes the equation Ap * x minus the sum of coefficient * neighbour = Rp, hence the negated face
// coefficients off the diagonal. Entries are first sorted into the slots given by kIA, then packed
// without gaps. After packing, the rows are found by adding up kNCOLS, no longer through kIA.
void acHYPREFillIJ(UskHYPRE& u, const UskGrid& g, const UskLES& L) {
  std::span<HYPRE_BigInt> ja = u.kJA.span();
  std::span<double> a = u.kA.span();
  // The previous fill left packed rows that do not match kIA; without clearing, their columns
  // would be taken as occupied slots.
  std::fill(ja.begin(), ja.end(), HYPRE_BigInt{0});
  std::fill(a.begin(), a.end(), 0.0);
  const auto put = [&u](i32 row, HYPRE_BigInt col, double v) {
    const i32 p = acHYPREInsertColumn(u, row, col);
    if (p > 0) u.kA(p) = v;
  };
  const double* apos = L.fcApos.data();
  const double* aneg = L.fcAneg.data();
  for (i32 f = 1; f <= g.IFXYZ_L; ++f) {
    const i32 c1 = g.posCell(f), c2 = g.negCell(f);
    // Each side's coefficient goes into that side's own row, with the opposite cell as column; the
    // two may differ, so the matrix need not be symmetric.
    put(c2, c1, -aneg[f - 1]);
    put(c1, c2, -apos[f - 1]);
  }
  for (i32 f = g.IFXYZ_L + 1; f <= g.IFXYZ_L + g.NoFaceHALO; ++f) {
    const UskFaceXYZ& face = g.facexyz(f);
    // The column of a halo face is the Cell of its halo record, which stands for the neighbour
    // across the face.
    const HYPRE_BigInt col = g.HaloFaces(f).Cell;
    if (face.POS > 0) put(face.POS, col, -apos[f - 1]);
    if (face.NEG > 0) put(face.NEG, col, -aneg[f - 1]);
  }
  for (i32 c = u.IsCVF; c <= u.IsCVL; ++c) put(c, c, L.clAp[at(g, c)]);

  // One entry per column: equal neighbours of a row summed, the rows packed from slot 1.
  i32 w = 1;
  // Packing in place works because w never passes s. Example: a row with columns 4, 4, 6, 0 and
  // values -1, -2, 5, 0 becomes columns 4, 6 with values -3, 5 and a count of 2.
  for (i32 r = 1; r <= u.n; ++r) {
    const i32 start = w;
    for (i32 s = u.kIA(r); s < u.kIA(r + 1); ++s) {
      if (u.kJA(s) == 0) continue;
      // The test w > start keeps the first entry of a row from being added to the last entry of
      // the row before.
      if (w > start && u.kJA(w - 1) == u.kJA(s)) {
        u.kA(w - 1) += u.kA(s);
        continue;
      }
      u.kJA(w) = u.kJA(s);
      u.kA(w) = u.kA(s);
      ++w;
    }
    u.kNCOLS(r) = w - start;
  }
  for (i32 s = w; s <= u.kASize; ++s) {
    u.kJA(s) = 0;
    u.kA(s) = 0.0;
  }
}

namespace {

// The report of a failed SetValues of the matrix: the first row that hypre refuses, with its
// values and columns on the INFO debug file when it is open.
void reportSetValues(AcHYPRE& h, UskHYPRE& u, const HypreCurrent& cur, HYPRE_Int code) {
  // hypre's calls return the accumulated error flag, so without clearing it the first row would
  // seem refused whatever its values.
  HYPRE_ClearAllErrors();
  i32 first = 1;
  for (i32 r = 1; r <= u.n; ++r) {
    const HYPRE_Int nc = u.kNCOLS(r);
    const HYPRE_Int rc =
        HYPRE_IJMatrixSetValues(u.A, 1, &u.kNCOLS(r), &u.kROWS(r), &u.kJA(first), &u.kA(first));
    if (rc != 0) {
      // When every row is accepted on its own, code keeps the error of the call for all rows, and
      // that one is reported.
      code = rc;
      if (h.drv.acWriteDebug) {
        const std::int64_t id = h.drv.MyID;
        const ft::FArg head[] = {" myID/iCELL/ierr=", id, std::int64_t{u.kROWS(r)},
                                 std::int64_t{rc}};
        h.drv.acWriteDebug(ft::listwrite(head));
        std::vector<ft::FArg> values{"   KA =", id};
        std::vector<ft::FArg> cols{"   KJA=", id};
        for (i32 s = first; s < first + nc; ++s) {
          values.emplace_back(u.kA(s));
          cols.emplace_back(std::int64_t{u.kJA(s)});
        }
        h.drv.acWriteDebug(ft::listwrite(values));
        h.drv.acWriteDebug(ft::listwrite(cols));
      }
      break;
    }
    first += nc;
  }
  acHYPRECheck(h, cur, "IJMatrixSetValues", code);
}

// A singular system (acHYPRESingularMean): the diagonals of the filled rows raised and the
// right-hand side less its mean in kRHS; false, the rows as they are, otherwise.
bool singularRows(UskHYPRE& u, const double* rhs) {
  // The first pass only gathers the number of rows whose sum does not count as zero and the sum of
  // the right-hand side; nothing is changed until acHYPRESingularMean has decided. Both passes
  // walk the packed rows with a running s.
  double nonZero = 0, sum = 0;
  i32 s = 1;
  for (i32 r = 1; r <= u.n; ++r) {
    double row = 0, diagonal = 0;
    for (const i32 end = s + u.kNCOLS(r); s < end; ++s) {
      row += u.kA(s);
      if (u.kJA(s) == u.kROWS(r)) diagonal = u.kA(s);
    }
    if (!acHYPREZeroRowSum(row, diagonal)) ++nonZero;
    sum += rhs[r - 1];
  }
  double mean = 0;
  if (!acHYPRESingularMean(nonZero, sum, u.n, mean)) return false;
  s = 1;
  for (i32 r = 1; r <= u.n; ++r) {
    for (const i32 end = s + u.kNCOLS(r); s < end; ++s)
      if (u.kJA(s) == u.kROWS(r)) u.kA(s) *= 1 + kHypreSingularShift;
    // The shifted values go to kRHS, so the caller's right-hand side stays intact. With a mean of
    // 3, the values 1, 2, 6 become -2, -1, 3, which sum to zero.
    u.kRHS(r) = rhs[r - 1] - mean;
  }
  return true;
}

}  // namespace

void acHYPRESetIJValues(AcHYPRE& h, UskHYPRE& u, const UskGrid& g, const UskLES& L,
                        const HypreCurrent& cur) {
  const std::string name = ft::trimr(cur.les.CurPHI->Name);
  // The cell arrays start at IpCVF and the own cells at IsCVF; this offset skips whatever lies
  // between.
  const std::size_t own = u.n > 0 ? at(g, u.IsCVF) : 0;
  const double* rhs = L.clRp.data() + own;
  {
    HypreProfPhase phase(h, "HYPRE::FillMatrix." + name);
    acHYPREFillIJ(u, g, L);
    // For a singular system the right-hand side sent to hypre is the one in kRHS; the raised
    // diagonals are already in kA.
    if (singularRows(u, rhs)) rhs = u.kRHS.span().data();
  }
  {
    HypreProfPhase phase(h, "HYPRE::SendToMatrix." + name);
    // The assembled matrix takes new values after it is initialised again; all rows go in one
    // call.
    acHYPRECheck(h, cur, "IJMatrixInitialize", HYPRE_IJMatrixInitialize(u.A));
    // A process without rows skips only the values; the assembly below is collective and must be
    // reached by all processes.
    if (u.n > 0) {
      const HYPRE_Int code =
          HYPRE_IJMatrixSetValues(u.A, u.n, u.kNCOLS.span().data(), u.kROWS.span().data(),
                                  u.kJA.span().data(), u.kA.span().data());
      if (code != 0) reportSetValues(h, u, cur, code);
    }
    acHYPRECheckErrors(h);
    HYPRE_IJMatrixAssemble(u.A);
    void* obj = nullptr;
    HYPRE_IJMatrixGetObject(u.A, &obj);
    // Fetched after the assembly, as the solvers work on the ParCSR object and not on the IJ
    // matrix.
    u.parA = static_cast<HYPRE_ParCSRMatrix>(obj);
  }
  // The right-hand side and the initial guess (the zero correction) over the own cells.
  const auto setVector = [&](HYPRE_IJVector v, const char* tag, const double* values,
                             const char* text) {
    acHYPRECheck(h, cur, std::string("IJVectorInitialize:") + tag, HYPRE_IJVectorInitialize(v));
    acHYPRECheck(h, cur, text, HYPRE_IJVectorSetValues(v, u.n, u.kROWS.span().data(), values));
    acHYPRECheckErrors(h);
  };
  const auto parVector = [](HYPRE_IJVector v) {
    void* obj = nullptr;
    HYPRE_IJVectorGetObject(v, &obj);
    return static_cast<HYPRE_ParVector>(obj);
  };
  {
    HypreProfPhase phase(h, "HYPRE::SetB." + name);
    setVector(u.B, "B", rhs, "IJVectorSetValues:RP");
  }
  HYPRE_IJVectorAssemble(u.B);
  u.parB = parVector(u.B);
  {
    HypreProfPhase phase(h, "HYPRE::SetX." + name);
    setVector(u.X, "X", L.clFCOR.data() + own, "IJVectorSetValues:FCOR");
    HYPRE_IJVectorAssemble(u.X);
    u.parX = parVector(u.X);
  }
}

void acHYPRESolveIJ(AcHYPRE& h, UskHYPRE& u, const UskGrid& g, const UskLES& L,
                    const HypreCurrent& cur) {
  // hypre's error flags stay set until cleared: each solve starts clean.
  HYPRE_ClearAllErrors();
  const std::string name = ft::trimr(cur.les.CurPHI->Name);
  acHYPRESetIJValues(h, u, g, L, cur);

  // Sets HYPRESolverName for this variable, so it has to come before the name is read.
  acHYPRESetSolverName(h, name, true);
  const std::string& solver = h.HYPRESolverName;
  if (solver == "BOOMERAMG") {
    HypreProfPhase phase(h, "HYPRE::BoomerAMG." + name);
    uskHYPRESolveAMG(h, u, cur);
  } else if (solver == "GMRES") {
    HypreProfPhase phase(h, "HYPRE::GMRES." + name);
    uskHYPRESolveGMRES(h, u, cur);
  } else {
    h.drv.acError("HYPRE Solver:", "\"" + solver + "\"", h.drv.acMsg(kMsgHypreSolver));
  }
  acHYPRECheckErrors(h);

  HypreProfPhase phase(h, "HYPRE::GetCOR." + name);
  // Only the own cells receive the solution; other entries of clFCOR keep their values.
  if (u.n > 0)
    HYPRE_IJVectorGetValues(u.X, u.n, u.kROWS.span().data(), L.clFCOR.data() + at(g, u.IsCVF));
}

// The solver is created, set up and destroyed within each call, so the multigrid hierarchy always
// belongs to the matrix just assembled. Iteration count and final relative residual go into the
// variable's record before the solver is destroyed.
void uskHYPRESolveAMG(AcHYPRE& h, UskHYPRE& u, const HypreCurrent& cur) {
  HYPRE_Solver solver = nullptr;
  acHYPRECheck(h, cur, "BoomerAMGCreate", HYPRE_BoomerAMGCreate(&solver));
  acHYPRECheckErrors(h);
  const HypreAMGParams p = acHYPREAMGParams(h, cur);
  if (p.PrintLevel != 0) HYPRE_BoomerAMGSetPrintLevel(solver, p.PrintLevel);
  HYPRE_BoomerAMGSetCoarsenType(solver, p.CoarsenType);
  HYPRE_BoomerAMGSetRelaxType(solver, p.RelaxType);
  HYPRE_BoomerAMGSetMaxLevels(solver, p.MaxLevels);
  HYPRE_BoomerAMGSetNumSweeps(solver, p.NumSweeps);
  HYPRE_BoomerAMGSetAggNumLevels(solver, p.AggNumLevels);
  HYPRE_BoomerAMGSetInterpType(solver, p.InterpType);
  HYPRE_BoomerAMGSetPMaxElmts(solver, p.PMaxElmts);
  HYPRE_BoomerAMGSetMaxIter(solver, p.NumIter);
  HYPRE_BoomerAMGSetTol(solver, p.Tol);
  acHYPRECheck(h, cur, "BoomerAMGSetup", HYPRE_BoomerAMGSetup(solver, u.parA, u.parB, u.parX));
  acHYPRECheckErrors(h);
  // The solve goes through a callable held in u, so what runs is whatever was put there.
  acHYPRESolveCheck(h, cur, "BoomerAMGSolve", u.amgSolve(solver, u.parA, u.parB, u.parX));
  HYPRE_Int iter = -1;
  HYPRE_BoomerAMGGetNumIterations(solver, &iter);
  LesPhi& phi = *cur.les.CurPHI;
  phi.LESIter = iter;
  HYPRE_BoomerAMGGetFinalRelativeResidualNorm(solver, &phi.FinalRelRes);
  HYPRE_BoomerAMGDestroy(solver);
}

void uskHYPRESolveGMRES(AcHYPRE& h, UskHYPRE& u, const HypreCurrent& cur) {
  HYPRE_Solver solver = nullptr;
  acHYPRECheck(h, cur, "GMRESCreate", HYPRE_ParCSRGMRESCreate(MPI_COMM_WORLD, &solver));
  acHYPRECheckErrors(h);
  const HypreGMRESParams p = acHYPREGMRESParams(h, cur);
  HYPRE_ParCSRGMRESSetMaxIter(solver, p.NumIter);
  HYPRE_ParCSRGMRESSetTol(solver, p.Tol);
  HYPRE_ParCSRGMRESSetKDim(solver, p.KDim);
  // The preconditioner must exist before its handle is passed to GMRES, whose setup then runs the
  // Pilut setup on the same matrix.
  uskHYPREPilut(h, u, cur, 1);
  acHYPRECheck(
      h, cur, "FlexGMRESPrecond",
      HYPRE_ParCSRGMRESSetPrecond(solver, HYPRE_ParCSRPilutSolve, HYPRE_ParCSRPilutSetup, u.pilut));
  acHYPRECheckErrors(h);
  acHYPRECheck(h, cur, "GMRESSetup", HYPRE_ParCSRGMRESSetup(solver, u.parA, u.parB, u.parX));
  acHYPRECheckErrors(h);
  // Every process reaches the check after the solve, so a failure on one of them stops all.
  acHYPRESolveCheck(h, cur, "GMRESSolve", u.gmresSolve(solver, u.parA, u.parB, u.parX));
  HYPRE_Int iter = 0;
  HYPRE_ParCSRGMRESGetNumIterations(solver, &iter);
  LesPhi& phi = *cur.les.CurPHI;
  phi.LESIter = iter;
  HYPRE_ParCSRGMRESGetFinalRelativeResidualNorm(solver, &phi.FinalRelRes);
  // Released only after the solve, which applies it in its iterations; destroying the GMRES solver
  // does not free it.
  uskHYPREPilut(h, u, cur, 2);
  HYPRE_ParCSRGMRESDestroy(solver);
}

// Mode 1 creates the preconditioner and any other mode destroys it. Mode 1 overwrites the handle,
// so a previous one must have been destroyed first; destroying without a handle does nothing.
void uskHYPREPilut(AcHYPRE& h, UskHYPRE& u, const HypreCurrent& cur, int mode) {
  if (mode == 1) {
    u.Precond = 3;
    acHYPRECheck(h, cur, "CSRPilutCreate", HYPRE_ParCSRPilutCreate(MPI_COMM_WORLD, &u.pilut));
    acHYPRECheckErrors(h);
  } else {
    if (u.pilut) HYPRE_ParCSRPilutDestroy(u.pilut);
    u.pilut = nullptr;
  }
}

}  // namespace hc
