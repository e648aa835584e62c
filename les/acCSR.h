// The CSR store: the linear system of the variable being solved, one system at a time, in
// compressed sparse rows, for the two solver families that need an explicit matrix (the SPKT
// Krylov solvers and KIVA_ILU), with the ILUT factors they precondition with.
//
// Rows are the unknowns of this process, numbered from 1. Row i holds
//   Ap x_i - sum Anb x_nb = Rp
// so the diagonal is Ap as assembled and every off-diagonal entry is a neighbour coefficient
// negated. Entries of a row stand in non-decreasing column order; a column met twice (two
// faces between one pair of cells, or a neighbour that is also the periodic partner on a block
// two CVs wide) stays as two entries, which the kernels sum.
//
// Couplings of own rows to values this process does not solve (halo cells) are kept apart from
// the matrix: coupling c adds -mHA(c) x(mIHALO(c)) to row mISOL(c), the halo values sitting in
// mSOL behind the n rows. On the structured grid of a parallel run these are the couplings
// across the sub-domain's sides, so the solve over all processes is the solve of the whole
// block.
//
// Every array is allocated once at set-up for the largest system and reused by every fill (a
// fill uses a prefix). The routines reach the driver (error service, listing, profiler,
// special data) through the same set of services as the hypre layer (AcHYPREDriver).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "les/acHYPRE.h"
#include "les/stkLES.h"
#include "sparskit2/spktSettings.h"

namespace hc {

// A store array with its 1-based positions as elements 0..; `allocated` tells a released array
// from one allocated with no positions.
template <class T>
struct CsrArray {
  std::vector<T> v;
  bool allocated = false;
  T& operator()(std::int32_t i) { return v[static_cast<std::size_t>(i - 1)]; }
  T operator()(std::int32_t i) const { return v[static_cast<std::size_t>(i - 1)]; }
  std::span<T> span() { return v; }
  std::span<const T> span() const { return v; }
};

// Allocation sizes of the store.
struct AcCSRSizes {
  std::int32_t rows = 0;     // nmax
  std::int32_t entries = 0;  // entry capacity
  std::int32_t halo = 0;     // halo couplings (no halo arrays when 0)
};

// The unstructured system of the current equation, as the grid service selects it for the
// phase (the cell and face lists), over plain arrays. Positions are the row numbering: own
// cells 1..n, then the halo cells of the list up to nExt.
struct UskCSRInput {
  std::int32_t n = 0;     // own cells of the current list
  std::int32_t nExt = 0;  // own and halo cells of the current list
  // Cell number of each position 1..nExt (element p - 1): the index of clAp, clRp, clFCOR.
  std::span<const std::int32_t> posCell;
  // Cell number printed for a row in the zero-row report (its position among the own cells
  // when the system spans all cells, its cell number otherwise); empty: posCell.
  std::span<const std::int32_t> reportCell;
  // Row-slot index of the current list: the slots of row r are slotBeg(r)..slotBeg(r+1)-1
  // (n + 1 values; slotBeg(n+1) - 1 = 2 x inner faces + n).
  std::span<const std::int32_t> slotBeg;
  // Inner faces in the order of the face list: face number and the positions of its positive-
  // side (first) and negative-side (second) cells.
  std::span<const std::int32_t> innerFace, innerP, innerN;
  // Faces joining an own cell and a halo cell, in order, with the positions of both cells.
  std::span<const std::int32_t> haloFace, haloP, haloN;
  // Current-phase coefficients: by cell (clAp, clRp) and by face (fcApos, fcAneg), element
  // number - 1; the correction clFCOR by cell.
  std::span<const double> clAp, clRp, fcApos, fcAneg;
  std::span<double> clFCOR;
  // The halo exchange of clFCOR (uskReal8Exchange); needed in a parallel run.
  std::function<void(std::span<double>)> uskReal8Exchange;
};

// The system the store is filled from: a structured one (stk) or an unstructured one (usk).
struct AcCSRSystem {
  StkLES* stk = nullptr;
  const UskCSRInput* usk = nullptr;
  bool IsParallel = false;
};

struct AcCSR {
  AcCSRSizes size;  // as allocated
  CsrArray<double> mA;
  CsrArray<std::int32_t> mJA, mIA;
  CsrArray<double> mRP, mSOL;
  CsrArray<double> mHA;
  CsrArray<std::int32_t> mISOL, mIHALO;
  // ILUT factors and work arrays, allocated by the solver family that factorises.
  CsrArray<double> mALU, mWORK;
  CsrArray<std::int32_t> mJLU, mJU, mJWORK;
  // mLFIL, mDropTol, mIWK: one state for both families.
  SpktSettings ilu;
  // Of the current fill.
  std::int32_t mNRow = 0;   // rows n
  std::int32_t mNNZ = 0;    // entry slots (unstructured)
  std::int32_t mNCoup = 0;  // halo couplings
  std::int32_t mNExt = 0;   // positions of mSOL the store-back copies (unstructured)
  // Structured halo couplings: the element of FCOR (over the held CVs) each coupling's halo
  // value comes from.
  std::vector<std::ptrdiff_t> haloCV;
};

// The allocation sizes: on the structured grid from the block (nx = NX - 2 when NX > 1, else
// 1, likewise ny, nz; entries rows + 2(rows - ny nz) + 2(rows - nx nz) + 2(rows - nx ny) plus
// 2 ny nz per periodic X, ...; in a parallel run the couplings across the block's six sides);
// on the unstructured grid from the cell and face counts.
AcCSRSizes acCSRStkSizes(const StkLES& L);
AcCSRSizes acCSRUskSizes(bool IsParallel, std::int32_t cells, std::int32_t innerFaces,
                         std::int32_t haloFaces);

// Allocation of one array with positions 1..length (zero or negative: empty), cleared to 0;
// an array already allocated is replaced. A failure is reported through acCheckAlloc with the
// text; false then.
bool acCSRAllocReal(const AcHYPREDriver& d, std::string_view text, CsrArray<double>& a,
                    std::int64_t length);
bool acCSRAllocInt(const AcHYPREDriver& d, std::string_view text, CsrArray<std::int32_t>& a,
                   std::int64_t length);
void acCSRFreeReal(CsrArray<double>& a);
void acCSRFreeInt(CsrArray<std::int32_t>& a);

// The ILUT settings of the case: mLFIL from "SPKT.LFIL" (default 9), mDropTol from "SPKT.TOL"
// (the 4-byte value widened; default 1e-8) and mIWK for the store's allocated rows.
void acCSRReadSettings(AcCSR& s, const AcHYPREDriver& d);

// Allocates mA, mJA, mIA, mRP, mSOL and, with halo couplings, mHA, mISOL, mIHALO for these
// sizes; then the collective error check.
void acCSRAlloc(AcCSR& s, const AcHYPREDriver& d, const AcCSRSizes& size);
// Releases the store; acCSRPrecondFree the factor arrays too. Unallocated arrays are skipped.
void acCSRFree(AcCSR& s);
void acCSRPrecondFree(AcCSR& s);

// Fills the store for the current equation; the caller has cleared mA, mJA and mIA. Ends with
// the fixed-value rows scaled (acCSRScaleFixedRows).
void acCSRFill(AcCSR& s, const AcCSRSystem& sys);
// Clears mA, mJA and mIA.
void acCSRClear(AcCSR& s);
// Takes a slot for column col in the slot range first..last of row (unstructured fill): the
// first empty slot (column 0), or the first slot holding a larger column after moving the
// entries from there up one place, or the last slot whatever it holds. Returns the slot; mIA of
// the row follows the lowest slot written.
std::int32_t acCSRInsertColumn(AcCSR& s, std::int32_t row, std::int32_t first, std::int32_t last,
                               std::int32_t col);
// Rows whose diagonal (the first entry in the row's own column) is at least the fixed-value
// marker are divided, right-hand side included, by it.
void acCSRScaleFixedRows(AcCSR& s);
// Copies mSOL into the correction: FCOR over the solve range in row order, or clFCOR of every
// position 1..mNExt. Nothing when n = 0.
void acCSRStoreSolution(const AcCSR& s, const AcCSRSystem& sys);
// (i, j, k) of a structured row.
std::array<std::int32_t, 3> acCSRRowToIJK(const StkLES& L, std::int32_t row);

// The variable being solved with where the run is (iSWEEP), and the console for the zero-row
// report.
struct AcCSRCurrent {
  HypreCurrent cur;
  std::function<void(std::string_view line)> console;
};

// Fill and ILUT factorisation for KIVA_ILU, each under its sweep-profiler timer; a failed
// factorisation is reported (a zero row of the unstructured grid with a console line first),
// and every process meets the collective error check.
void acCSRFillILU(AcCSR& s, const AcHYPREDriver& d, const AcCSRSystem& sys,
                  const AcCSRCurrent& cur);

// r = b - A x over the n rows, the halo couplings included; returns the sum of the magnitudes
// of the own-row residuals before their halo terms plus those of the halo terms (the L1 norm
// of r without couplings). 0 and nothing else when n = 0.
double acCSRResidual(const AcCSR& s, std::span<double> r);
// Refreshes the halo positions n+1.. of v from the processes that own them (nothing without
// halo couplings); every process of a parallel run calls it together.
void acCSRExchangeVec(AcCSR& s, const AcCSRSystem& sys, std::span<double> v);
void acCSRExchangeSol(AcCSR& s, const AcCSRSystem& sys);

}  // namespace hc
