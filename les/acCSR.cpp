/*
 * Turns a linear system given as structured grid coefficients or as unstructured faces into
 * compressed sparse rows, prepares its ILU factors and hands the solution back to the solver's
 * fields. Sizes are computed first, acCSRAlloc reserves the arrays and acCSRReadSettings follows,
 * since it needs the row count. For a solve, acCSRFillILU clears, fills, scales and factorises;
 * acCSRStoreSolution copies the result out afterwards. The shared state is AcCSR, whose arrays are
 * indexed from 1. Couplings to cells of other processes stay outside the rows, in mHA, mISOL and
 * mIHALO, and enter through the residual and the exchange of halo values.
 */
#include "les/acCSR.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "les/stkStencil.h"
#include "parall/stkExchange.h"
#include "sparskit2/csrKernels.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;

// A size that does not fit in an integer is given as the largest integer, whose allocation
// then fails and is reported.
i32 clampSize(i64 v) {
  if (v < 0) return 0;
  return v > INT32_MAX ? INT32_MAX : static_cast<i32>(v);
}

// Extent of a direction for the sizes: the calculated CVs of the block (1 for a single layer),
// at most the CVs this process holds.
i64 extentOf(const StkLES& L, int d) {
  if (L.N[d] <= 1) return 1;
  // N counts two end layers that are not calculated, hence the 2. With N = 42 and a process
  // holding 1 .. 20 the extent is min(40, 20) = 20.
  return std::min<i64>(i64{L.N[d]} - 2, std::max<i64>(i64{L.IDL[d]} - L.IDF[d] + 1, 1));
}

// Called before a write that would pass the end of an array, so a system larger than its
// allocation stops the run instead of spoiling memory.
[[noreturn]] void overflow(const char* what) {
  throw ft::StopError(777, std::string("CSR store: the system exceeds the allocated ") + what);
}

// Gives a the wanted length, filled with zeros. A failure is passed to acCheckAlloc and returned
// as false, which lets callers chain allocations with && and stop at the first that fails. An
// array of length 0 still counts as allocated.
template <class T>
bool allocArray(const AcHYPREDriver& d, std::string_view text, CsrArray<T>& a, i64 length) {
  // The old contents are given up before the new request, so that both need not fit in memory
  // together.
  a.v.clear();
  a.v.shrink_to_fit();
  a.allocated = false;
  int status = 0;
  try {
    a.v.assign(static_cast<std::size_t>(length > 0 ? length : 0), T{});
    a.allocated = true;
  } catch (const std::bad_alloc&) {
    // A vector reports a length beyond its maximum with length_error and a lack of memory with
    // bad_alloc; both count as a failed allocation.
    status = 1;
  } catch (const std::length_error&) {
    status = 1;
  }
  if (status != 0 && d.acCheckAlloc) d.acCheckAlloc(status, text);
  return status == 0;
}

template <class T>
void freeArray(CsrArray<T>& a) {
  // Swapping with an empty vector gives the memory back, which clear alone would not do.
  std::vector<T>().swap(a.v);
  a.allocated = false;
}

// The structured row of (i, j, k) in the solve range.
struct StkRows {
  i32 i0, j0, k0, nx, ny, nz;
  // Rows count from 1 with i running fastest, then j, then k. With nx = 4 and ny = 3 the CV (i0 +
  // 1, j0 + 2, k0 + 1) has row 1 + 1 + 4 * (2 + 3 * 1) = 22.
  i32 row(i32 i, i32 j, i32 k) const { return 1 + (i - i0) + nx * ((j - j0) + ny * (k - k0)); }
};

StkRows stkRows(const StkLES& L) {
  StkRows r{L.SolveF[0], L.SolveF[1], L.SolveF[2], 0, 0, 0};
  // An inverted range gives 0 here, so the product of the extents, the number of rows, becomes 0
  // as well.
  r.nx = std::max(0, L.SolveL[0] - L.SolveF[0] + 1);
  r.ny = std::max(0, L.SolveL[1] - L.SolveF[1] + 1);
  r.nz = std::max(0, L.SolveL[2] - L.SolveF[2] + 1);
  return r;
}

// A periodic direction joins the two ends of the range inside the block only when one
// process holds the whole direction; split, the partner is a halo CV.
bool wraps(const StkLES& L, int d) {
  return L.IsCycleBC[d] && L.IDF[d] == 1 && L.IDL[d] == L.N[d];
}

// Writes the rows directly in their final order, without sorting: the neighbours are visited from
// the lowest column to the highest, with the cyclic partners at the places their row numbers
// demand. Neighbour coefficients change sign, because the equation has them on its right-hand
// side.
void fillStk(AcCSR& s, StkLES& L, bool IsParallel) {
  const StkRows R = stkRows(L);
  const i32 n = R.nx * R.ny * R.nz;
  s.mNRow = n;
  s.mNCoup = 0;
  // Couplings are counted and appended below, so those of an earlier fill must go first.
  s.haloCV.clear();
  if (n == 0) return;
  // The row pointers need one place more than the rows, for the end of the last row.
  if (n > s.size.rows || s.mIA.v.size() < static_cast<std::size_t>(n) + 1) overflow("rows");
  // The halo sides of the sub-domain (a parallel run only).
  const stk::Stencil st = stk::stencil(L, IsParallel, false);
  const i32 i1 = L.SolveL[0], j1 = L.SolveL[1], k1 = L.SolveL[2];
  const i32 nxy = R.nx * R.ny;
  const bool onX = L.N[0] > 1, onY = L.N[1] > 1, onZ = L.N[2] > 1;
  const bool cX = wraps(L, 0), cY = wraps(L, 1), cZ = wraps(L, 2);
  i32 pos = 0;
  for (i32 k = R.k0; k <= k1; ++k)
    for (i32 j = R.j0; j <= j1; ++j)
      for (i32 i = R.i0; i <= i1; ++i) {
        const i32 row = R.row(i, j, k);
        const double aw = L.Aw(i, j, k), ae = L.Ae(i, j, k), as = L.As(i, j, k);
        const double an = L.An(i, j, k), al = L.Al(i, j, k), ah = L.Ah(i, j, k);
        const auto put = [&](double v, i32 col) {
          // pos is the number of entries written so far, so the test comes before the step to the
          // next one.
          if (static_cast<std::size_t>(pos) >= s.mA.v.size()) overflow("entries");
          ++pos;
          s.mA(pos) = v;
          s.mJA(pos) = col;
        };
        s.mIA(row) = pos + 1;
        // The last layer's high neighbour is the first layer. With nx = 4, ny = 3 and nz = 5, row
        // 50 in the last layer gets column 50 - 4 * 12 = 2. Cyclic entries are stored whatever
        // their size, while the inner ones are left out at 1e-40 or less.
        if (cZ && k == k1) put(-ah, row - (R.nz - 1) * nxy);
        if (onZ && k != R.k0 && al > 1e-40) put(-al, row - nxy);
        if (cY && j == j1) put(-an, row - (R.ny - 1) * R.nx);
        if (onY && j != R.j0 && as > 1e-40) put(-as, row - R.nx);
        if (cX && i == i1) put(-ae, row - (R.nx - 1));
        if (onX && i != R.i0 && aw > 1e-40) put(-aw, row - 1);
        put(L.Ap(i, j, k), row);
        if (onX && i != i1 && ae > 1e-40) put(-ae, row + 1);
        if (cX && i == R.i0) put(-aw, row + R.nx - 1);
        if (onY && j != j1 && an > 1e-40) put(-an, row + R.nx);
        if (cY && j == R.j0) put(-as, row + (R.ny - 1) * R.nx);
        if (onZ && k != k1 && ah > 1e-40) put(-ah, row + nxy);
        if (cZ && k == R.k0) put(-al, row + (R.nz - 1) * nxy);
        s.mRP(row) = L.Rp(i, j, k);
        // The unknown is a correction, and its start value is 0.
        s.mSOL(row) = 0;
        if (!IsParallel) continue;
        // Couplings across the sub-domain's sides, to the halo CVs beyond the range's ends.
        const stk::Idx p = st.at(i, j, k);
        const std::array<i32, 3> at{i, j, k};
        const std::array<i32, 3> last{i1, j1, k1};
        const std::array<double, 3> lowC{aw, as, al}, highC{ae, an, ah};
        for (int d = 0; d < 3; ++d) {
          // Records one coupling to a halo CV, skipping sides without a neighbour and negligible
          // coefficients. The halo value of coupling c gets its place in mSOL at n + c, after the
          // rows, and haloCV keeps where acCSRExchangeVec finds that value in the field.
          const auto couple = [&](const stk::Nb& nb, double c) {
            if (!nb.has || c <= 1e-40) return;
            if (s.mNCoup >= s.size.halo || s.mHA.v.size() < static_cast<std::size_t>(s.size.halo))
              overflow("halo couplings");
            ++s.mNCoup;
            s.mISOL(s.mNCoup) = row;
            s.mHA(s.mNCoup) = -c;
            s.mIHALO(s.mNCoup) = n + s.mNCoup;
            s.mSOL(n + s.mNCoup) = 0;
            s.haloCV.push_back(p + nb.off);
          };
          if (at[d] == st.first[d]) couple(st.low[d], lowC[d]);
          if (at[d] == last[d]) couple(st.high[d], highC[d]);
        }
      }
  // The pointer after the last row closes it, so that row i is read as mIA(i) .. mIA(i + 1) - 1
  // for the last row too.
  s.mIA(n + 1) = pos + 1;
}

// Faces come in no particular column order, so entries are sorted into each row's slots by
// acCSRInsertColumn. That relies on mJA and mIA being zero beforehand, which acCSRFillILU ensures
// by calling acCSRClear first.
void fillUsk(AcCSR& s, const UskCSRInput& u) {
  const i32 n = u.n;
  s.mNRow = n;
  s.mNCoup = 0;
  if (n == 0) return;
  const i32 nInner = static_cast<i32>(u.innerFace.size());
  if (n > s.size.rows || u.posCell.size() < static_cast<std::size_t>(u.nExt) ||
      u.slotBeg.size() < static_cast<std::size_t>(n) + 1 || u.innerP.size() < u.innerFace.size() ||
      u.innerN.size() < u.innerFace.size())
    overflow("rows");
  if (u.slotBeg[static_cast<std::size_t>(n)] - 1 > s.size.entries) overflow("entries");
  // mSOL must hold the halo cells as well as the rows, nExt values in all.
  if (static_cast<i64>(u.nExt) > static_cast<i64>(s.mSOL.v.size())) overflow("solution");
  if (!u.haloFace.empty() &&
      (static_cast<i64>(u.haloFace.size()) > s.size.halo || !s.mHA.allocated ||
       u.haloP.size() < u.haloFace.size() || u.haloN.size() < u.haloFace.size()))
    overflow("halo couplings");
  // Each inner face gives an entry to both of its cells and each cell has a diagonal: 10 cells
  // with 13 faces make 36 entries.
  s.mNNZ = 2 * nInner + n;
  s.mNExt = u.nExt;
  if (s.mHA.allocated) {
    std::ranges::fill(s.mHA.v, 0.0);
    std::ranges::fill(s.mISOL.v, 0);
    std::ranges::fill(s.mIHALO.v, 0);
  }
  // slotBeg holds 1-based starts, and a row ends just before the next one begins: with 1, 4, 8 row
  // 1 has slots 1 .. 3 and row 2 has 4 .. 7.
  const auto slots = [&](i32 row) {
    return std::pair<i32, i32>{u.slotBeg[static_cast<std::size_t>(row - 1)],
                               u.slotBeg[static_cast<std::size_t>(row)] - 1};
  };
  const auto insert = [&](i32 row, i32 col, double v) {
    const auto [first, last] = slots(row);
    s.mA(acCSRInsertColumn(s, row, first, last, col)) = v;
  };
  for (i32 f = 0; f < nInner; ++f) {
    const std::size_t fi = static_cast<std::size_t>(f);
    const std::size_t face = static_cast<std::size_t>(u.innerFace[fi] - 1);
    const i32 P = u.innerP[fi], N = u.innerN[fi];
    // The two sides of a face have their own coefficients: fcAneg belongs to the equation of N,
    // fcApos to that of P.
    insert(N, P, -u.fcAneg[face]);
    insert(P, N, -u.fcApos[face]);
  }
  // posCell leads from a row to its cell number, counted from 1. The diagonal may come last, as
  // the insertion moves it to its place among the columns.
  for (i32 i = 1; i <= n; ++i)
    insert(i, i, u.clAp[static_cast<std::size_t>(u.posCell[static_cast<std::size_t>(i - 1)] - 1)]);
  s.mIA(n + 1) = s.mNNZ + 1;
  if (s.mHA.allocated) {
    for (std::size_t f = 0; f < u.haloFace.size(); ++f) {
      const std::size_t face = static_cast<std::size_t>(u.haloFace[f] - 1);
      const i32 P = u.haloP[f], N = u.haloN[f];
      ++s.mNCoup;
      // Positions up to n are this process's rows, so the other end of the face is the halo cell.
      // The coefficient taken is the one in the own cell's equation.
      const bool posOwn = P <= n;
      s.mISOL(s.mNCoup) = posOwn ? P : N;
      s.mHA(s.mNCoup) = posOwn ? -u.fcApos[face] : -u.fcAneg[face];
      s.mIHALO(s.mNCoup) = posOwn ? N : P;
    }
  }
  for (i32 i = 1; i <= n; ++i)
    s.mRP(i) = u.clRp[static_cast<std::size_t>(u.posCell[static_cast<std::size_t>(i - 1)] - 1)];
  for (i32 i = 1; i <= s.mNExt; ++i) s.mSOL(i) = 0;
}

std::string trimmedInt(i32 v) {
  return ft::trimr(ft::inttostr(v));
}

std::string phiName(const AcCSRCurrent& cur) {
  return cur.cur.les.CurPHI ? ft::trimr(cur.cur.les.CurPHI->Name) : std::string();
}

}  // namespace

AcCSRSizes acCSRStkSizes(const StkLES& L) {
  const i64 nx = extentOf(L, 0), ny = extentOf(L, 1), nz = extentOf(L, 2);
  const i64 rows = nx * ny * nz;
  // A direction has (nx - 1) * ny * nz = rows - ny * nz inner faces, each with two entries. For 4
  // x 3 x 2 CVs this gives 24 + 36 + 32 + 24 = 116. A cyclic direction adds two entries for each
  // pair of opposite end CVs.
  i64 entries = rows + 2 * (rows - ny * nz) + 2 * (rows - nx * nz) + 2 * (rows - nx * ny);
  if (L.IsCycleBC[0]) entries += 2 * ny * nz;
  if (L.IsCycleBC[1]) entries += 2 * nx * nz;
  if (L.IsCycleBC[2]) entries += 2 * nx * ny;
  AcCSRSizes s;
  s.rows = clampSize(rows);
  s.entries = clampSize(entries);
  // An upper bound: a halo neighbour for every CV on all six sides of the block.
  if (L.IsParallel) s.halo = clampSize(2 * (ny * nz + nx * nz + nx * ny));
  return s;
}

AcCSRSizes acCSRUskSizes(bool IsParallel, i32 cells, i32 innerFaces, i32 haloFaces) {
  AcCSRSizes s;
  s.rows = cells;
  s.entries = clampSize(i64{cells} + 2 * i64{innerFaces});
  s.halo = IsParallel ? haloFaces : 0;
  return s;
}

bool acCSRAllocReal(const AcHYPREDriver& d, std::string_view text, CsrArray<double>& a,
                    i64 length) {
  return allocArray(d, text, a, length);
}

bool acCSRAllocInt(const AcHYPREDriver& d, std::string_view text, CsrArray<i32>& a, i64 length) {
  return allocArray(d, text, a, length);
}

void acCSRFreeReal(CsrArray<double>& a) {
  freeArray(a);
}

void acCSRFreeInt(CsrArray<i32>& a) {
  freeArray(a);
}

void acCSRAlloc(AcCSR& s, const AcHYPREDriver& d, const AcCSRSizes& size) {
  s.size = size;
  const i64 rows = size.rows;
  // The chain stops at the first array that cannot be had; the failure has been passed on by then,
  // and acCheckErrors below acts on it.
  acCSRAllocReal(d, "CSR:mA()", s.mA, size.entries) &&
      acCSRAllocInt(d, "CSR:mJA()", s.mJA, size.entries) &&
      acCSRAllocInt(d, "CSR:mIA()", s.mIA, rows + 1) &&
      acCSRAllocReal(d, "CSR:mRP()", s.mRP, rows) &&
      acCSRAllocReal(d, "CSR:mSOL()", s.mSOL, rows + size.halo);
  // Without couplings the three arrays are freed, and fillUsk takes their allocated flag as the
  // sign of whether there are halo faces to store.
  if (size.halo > 0 && s.mSOL.allocated) {
    acCSRAllocReal(d, "CSR:mHA()", s.mHA, size.halo) &&
        acCSRAllocInt(d, "CSR:mISOL()", s.mISOL, size.halo) &&
        acCSRAllocInt(d, "CSR:mIHALO()", s.mIHALO, size.halo);
  } else {
    acCSRFreeReal(s.mHA);
    acCSRFreeInt(s.mISOL);
    acCSRFreeInt(s.mIHALO);
  }
  if (d.acCheckErrors) d.acCheckErrors();
}

// Must follow acCSRAlloc, because the settings depend on size.rows. A key that is not given leaves
// its optional empty, so spktSettings can tell an absent value from a zero.
void acCSRReadSettings(AcCSR& s, const AcHYPREDriver& d) {
  std::optional<int> lfil;
  std::optional<double> tol;
  if (float v = 0; d.acGetRSpeDat && d.acGetRSpeDat(kSpktTolKey, v)) tol = v;
  if (i32 v = 0; d.acGetISpeDat && d.acGetISpeDat(kSpktLfilKey, v)) lfil = v;
  s.ilu = spktSettings(lfil, tol, s.size.rows);
}

void acCSRFree(AcCSR& s) {
  acCSRFreeReal(s.mA);
  acCSRFreeInt(s.mJA);
  acCSRFreeInt(s.mIA);
  acCSRFreeReal(s.mRP);
  acCSRFreeReal(s.mSOL);
  acCSRFreeReal(s.mHA);
  acCSRFreeInt(s.mISOL);
  acCSRFreeInt(s.mIHALO);
  // With the sizes at 0, filling a system that has rows stops in overflow instead of using freed
  // arrays.
  s.size = {};
}

void acCSRPrecondFree(AcCSR& s) {
  acCSRFree(s);
  acCSRFreeReal(s.mALU);
  acCSRFreeInt(s.mJLU);
  acCSRFreeInt(s.mJU);
  acCSRFreeInt(s.mJWORK);
  acCSRFreeReal(s.mWORK);
}

// The zeros carry meaning for acCSRInsertColumn: a column of 0 marks a free slot, and a pointer of
// 0 marks a row without a start.
void acCSRClear(AcCSR& s) {
  std::ranges::fill(s.mA.v, 0.0);
  std::ranges::fill(s.mJA.v, 0);
  std::ranges::fill(s.mIA.v, 0);
}

// Keeps the used slots of a row sorted by column and returns the slot for the value, which the
// caller writes. With columns 2, 5, 0, 0 a new column 3 moves 5 one slot on and gives 2, 3, 5, 0.
// The row must still have a free slot, since the shift overwrites the last one.
i32 acCSRInsertColumn(AcCSR& s, i32 row, i32 first, i32 last, i32 col) {
  i32 slot = last;
  for (i32 k = first; k < last; ++k) {
    const i32 c = s.mJA(k);
    if (c == 0) {
      slot = k;
      break;
    }
    if (c > col) {
      // Runs from the end backwards, so that an entry is copied before its slot is overwritten;
      // column and value move together.
      for (i32 m = last - 1; m >= k; --m) {
        s.mJA(m + 1) = s.mJA(m);
        s.mA(m + 1) = s.mA(m);
      }
      slot = k;
      break;
    }
  }
  s.mJA(slot) = col;
  if (s.mIA(row) == 0 || slot < s.mIA(row)) s.mIA(row) = slot;
  return slot;
}

// Brings rows with a very large diagonal, which fix a value, to the size of ordinary ones. A row
// with diagonal A and right side 5 A ends with diagonal 1 and right side 5, and its solution is
// unchanged.
void acCSRScaleFixedRows(AcCSR& s) {
  const i32 n = s.mNRow;
  for (i32 i = 1; i <= n; ++i) {
    const i32 beg = s.mIA(i), end = s.mIA(i + 1);
    for (i32 k = beg; k < end; ++k) {
      if (s.mJA(k) != i) continue;
      // Copied first, because the loop below divides the diagonal entry itself too.
      const double ap = s.mA(k);
      if (ap >= kStkFixedAp) {
        for (i32 m = beg; m < end; ++m) s.mA(m) /= ap;
        s.mRP(i) /= ap;
        // The row's couplings to halo values belong to the same equation.
        for (i32 c = 1; c <= s.mNCoup; ++c)
          if (s.mISOL(c) == i) s.mHA(c) /= ap;
      }
      break;
    }
  }
}

// Structured input is taken first if both are present, and a system with neither has no rows. The
// arrays are not cleared here; callers with unstructured input have to do that before.
void acCSRFill(AcCSR& s, const AcCSRSystem& sys) {
  if (sys.stk)
    fillStk(s, *sys.stk, sys.IsParallel);
  else if (sys.usk)
    fillUsk(s, *sys.usk);
  else
    s.mNRow = 0;
  acCSRScaleFixedRows(s);
}

void acCSRStoreSolution(const AcCSR& s, const AcCSRSystem& sys) {
  if (s.mNRow == 0) return;
  if (sys.stk) {
    StkLES& L = *sys.stk;
    const StkRows R = stkRows(L);
    for (i32 k = R.k0; k <= L.SolveL[2]; ++k)
      for (i32 j = R.j0; j <= L.SolveL[1]; ++j)
        for (i32 i = R.i0; i <= L.SolveL[0]; ++i) L.FCOR(i, j, k) = s.mSOL(R.row(i, j, k));
  } else if (sys.usk) {
    const UskCSRInput& u = *sys.usk;
    // For unstructured cells the halo positions are copied back too, up to mNExt; the structured
    // branch writes the solve range alone.
    for (i32 i = 1; i <= s.mNExt; ++i)
      u.clFCOR[static_cast<std::size_t>(u.posCell[static_cast<std::size_t>(i - 1)] - 1)] =
          s.mSOL(i);
  }
}

// The inverse of StkRows::row, by division rounded up. With nx = 4 and ny = 3, row 22 gives k = 33
// / 12 = 2, remainder 10, j = 13 / 4 = 3 and i = 10 - 8 = 2, so the CV is (i0 + 1, j0 + 2, k0 +
// 1). The solve range must not be empty, since its extents are divisors.
std::array<i32, 3> acCSRRowToIJK(const StkLES& L, i32 row) {
  const StkRows R = stkRows(L);
  const i32 nxy = R.nx * R.ny;
  const i32 k = (row + nxy - 1) / nxy;
  const i32 rem = row - nxy * (k - 1);
  const i32 j = (rem + R.nx - 1) / R.nx;
  const i32 i = rem - R.nx * (j - 1);
  return {i + R.i0 - 1, j + R.j0 - 1, k + R.k0 - 1};
}

void acCSRFillILU(AcCSR& s, const AcHYPREDriver& d, const AcCSRSystem& sys,
                  const AcCSRCurrent& cur) {
  const std::string name = phiName(cur);
  {
    HypreProfPhase ph(d, name + "KIVA_ILU::FillCSR.");
    acCSRClear(s);
    acCSRFill(s, sys);
  }
  const i32 n = s.mNRow;
  // A process without rows skips the factorisation but still reaches acCheckErrors at the end.
  if (n > 0) {
    int r = 0;
    {
      HypreProfPhase ph(d, name + "KIVA_ILU::ilut.");
      r = ilut(n, s.mA.span(), s.mJA.span(), s.mIA.span(), s.ilu.mLFIL, s.ilu.mDropTol,
               s.mALU.span(), s.mJLU.span(), s.mJU.span(), s.ilu.mIWK, s.mWORK.span(),
               s.mJWORK.span());
    }
    if (r != 0) {
      if (r == kIlutZeroRow && sys.usk && cur.console) {
        const UskCSRInput& u = *sys.usk;
        // The message uses the numbers of reportCell where they are given, while the coefficient
        // itself is looked up through posCell.
        const std::span<const i32> report = u.reportCell.empty() ? u.posCell : u.reportCell;
        for (i32 i = 1; i <= n; ++i) {
          const std::size_t p = static_cast<std::size_t>(i - 1);
          // The first cell with a vanishing diagonal is named and the search ends; further ones
          // are not listed.
          if (std::abs(u.clAp[static_cast<std::size_t>(u.posCell[p] - 1)]) < 1e-30) {
            const std::string text =
                "KIVA_ILU: Coefficient of AP is ZERO ! iCELL = " + trimmedInt(report[p]);
            const ft::FArg args[] = {std::string_view(text), std::string_view(", iSWEEP="),
                                     std::int64_t{cur.cur.iSWEEP}};
            cur.console(ft::listwrite(args));
            break;
          }
        }
      }
      d.acError("ERROR of KIVA_ILU:iLUT, RetCode = " + trimmedInt(r),
                "PHI=" + ft::fixlen(cur.cur.les.CurPHI ? cur.cur.les.CurPHI->Name : "", 16),
                " isweep=" + ft::inttostr(cur.cur.iSWEEP));
    }
  }
  d.acCheckErrors();
}

// Writes r = b - A x for the rows and returns a sum of magnitudes. The halo part of mSOL has to be
// up to date, which is the task of acCSRExchangeSol. Halo terms add their own magnitude to the
// sum: a row with h = 3 and t = 1 leaves r = 2 and adds 4.
double acCSRResidual(const AcCSR& s, std::span<double> r) {
  const i32 n = s.mNRow;
  if (n == 0) return 0;
  double sum = 0;
  for (i32 i = 1; i <= n; ++i) {
    double h = s.mRP(i);
    for (i32 k = s.mIA(i); k < s.mIA(i + 1); ++k) h -= s.mA(k) * s.mSOL(s.mJA(k));
    r[static_cast<std::size_t>(i - 1)] = h;
    sum += std::abs(h);
  }
  for (i32 c = 1; c <= s.mNCoup; ++c) {
    const double t = s.mHA(c) * s.mSOL(s.mIHALO(c));
    r[static_cast<std::size_t>(s.mISOL(c) - 1)] -= t;
    sum += std::abs(t);
  }
  return sum;
}

// Refreshes the halo part of v from the neighbouring processes by way of the solver's own
// correction field, whose exchange already exists. v must reach past the rows to the highest
// position in mIHALO.
void acCSRExchangeVec(AcCSR& s, const AcCSRSystem& sys, std::span<double> v) {
  if (!sys.IsParallel) return;
  const auto at = [&](i32 p) -> double& { return v[static_cast<std::size_t>(p - 1)]; };
  if (sys.stk) {
    // FCOR carries the values; the store-back at the end of the solve overwrites it.
    StkLES& L = *sys.stk;
    const StkRows R = stkRows(L);
    // Only the copy depends on having rows; the exchange below is called by a process without rows
    // too.
    if (s.mNRow > 0)
      for (i32 k = R.k0; k <= L.SolveL[2]; ++k)
        for (i32 j = R.j0; j <= L.SolveL[1]; ++j)
          for (i32 i = R.i0; i <= L.SolveL[0]; ++i) L.FCOR(i, j, k) = at(R.row(i, j, k));
    stkReal8Exchange(*L.split, stkView(L.FCOR), false);
    const double* f = L.FCOR.span().data();
    for (i32 c = 1; c <= s.mNCoup; ++c)
      at(s.mIHALO(c)) = f[s.haloCV[static_cast<std::size_t>(c - 1)]];
  } else if (sys.usk) {
    // clFCOR carries the values.
    const UskCSRInput& u = *sys.usk;
    const auto cell = [&](i32 p) -> double& {
      return u.clFCOR[static_cast<std::size_t>(u.posCell[static_cast<std::size_t>(p - 1)] - 1)];
    };
    // Only cells next to a halo cell are copied in, as these are the values held in the couplings.
    // A cell with several couplings is simply written again with the same value.
    for (i32 c = 1; c <= s.mNCoup; ++c) cell(s.mISOL(c)) = at(s.mISOL(c));
    u.uskReal8Exchange(u.clFCOR);
    for (i32 c = 1; c <= s.mNCoup; ++c) at(s.mIHALO(c)) = cell(s.mIHALO(c));
  }
}

void acCSRExchangeSol(AcCSR& s, const AcCSRSystem& sys) {
  acCSRExchangeVec(s, sys, s.mSOL.span());
}

}  // namespace hc
