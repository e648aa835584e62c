/*
 * Carries process 0's values to the other processes, works out places in process grids and owners
 * of cells, and gathers errors across processes. The array members first narrow their span with
 * firstn or section, then bcastspan picks the bcast overload for the element type; scalars go
 * through bcastpack or bcastlogicals, which pack, send and unpack in one order. These paths send
 * nothing in a serial run. acGatherErrors makes no such test itself, so its caller must:
 * acCheckErrors returns early when the run is serial.
 */
#include "core/base/acBcast.h"

#include <stdexcept>
#include <vector>

#include "os/atEncoding.h"

namespace hc {

namespace {

// The first n elements of a (none for n <= 0).
template <class T>
std::span<T> firstn(std::span<T> a, int n) {
  // Tested before the cast below, where a negative n would turn into a huge unsigned count and
  // throw instead of meaning "none".
  if (n <= 0) return a.first(0);
  // Callers evaluate this before bcastspan looks at IsParallel, so a wrong count throws in a
  // serial run too.
  if (static_cast<std::size_t>(n) > a.size())
    throw std::out_of_range("broadcast of " + std::to_string(n) + " elements of an array of " +
                            std::to_string(a.size()));
  return a.first(static_cast<std::size_t>(n));
}

// Elements lo..hi of a whose first element has the index first (none for hi < lo).
template <class T>
std::span<T> section(std::span<T> a, int first, int lo, int hi) {
  if (hi < lo) return a.first(0);
  // Here hi >= lo, so once lo >= first holds, hi - first cannot be negative and the cast is exact.
  // With first = 1, ten elements and the section 3..5, the result is subspan(2, 3).
  if (lo < first || static_cast<std::size_t>(hi - first) >= a.size())
    throw std::out_of_range("broadcast of elements " + std::to_string(lo) + ".." +
                            std::to_string(hi) + " of an array " + std::to_string(first) + ".." +
                            std::to_string(first + static_cast<int>(a.size()) - 1));
  return a.subspan(static_cast<std::size_t>(lo - first), static_cast<std::size_t>(hi - lo + 1));
}

// The broadcast of the binding layer for each element type.
void bcast(std::int32_t* p, int n) {
  ntBcastI4(p, n, 0);
}
void bcast(std::int16_t* p, int n) {
  ntBcastI2(p, n, 0);
}
void bcast(std::int8_t* p, int n) {
  ntBcastI1(p, n, 0);
}
void bcast(float* p, int n) {
  ntBcastR4(p, n, 0);
}

template <class T>
void bcastspan(const NtRun& r, std::span<T> a) {
  // An empty span sends no message at all, so the processes must agree on whether it is empty or
  // their collective calls fall out of step.
  if (!r.IsParallel || a.empty()) return;
  bcast(a.data(), static_cast<int>(a.size()));
}

// Several scalars of one type as one message.
template <class T, class... Ts>
void bcastpack(const NtRun& r, T& first, Ts&... rest) {
  if (!r.IsParallel) return;
  // Scalars lie anywhere in memory, so they are copied side by side first. On a receiver these are
  // its own old values, which the broadcast overwrites.
  std::array<T, 1 + sizeof...(Ts)> buf{first, rest...};
  bcast(buf.data(), static_cast<int>(buf.size()));
  std::size_t i = 0;
  // The comma fold runs left to right, so each scalar reads back the slot it was packed into.
  first = buf[i++];
  ((rest = buf[i++]), ...);
}

// Logicals travel as 32-bit integers, 0 false and 1 true.
template <class... Bs>
void bcastlogicals(const NtRun& r, Bs&... b) {
  if (!r.IsParallel) return;
  std::array<std::int32_t, sizeof...(Bs)> buf{static_cast<std::int32_t>(b ? 1 : 0)...};
  ntBcastL(buf.data(), static_cast<int>(buf.size()), 0);
  std::size_t i = 0;
  ((b = buf[i++] != 0), ...);
}

}  // namespace

void acBcastLogical(const NtRun& r, bool& a) {
  bcastlogicals(r, a);
}
void acBcastLogical2(const NtRun& r, bool& a, bool& b) {
  bcastlogicals(r, a, b);
}
void acBcastLogical3(const NtRun& r, bool& a, bool& b, bool& c) {
  bcastlogicals(r, a, b, c);
}
void acBcastLogical4(const NtRun& r, bool& a, bool& b, bool& c, bool& d) {
  bcastlogicals(r, a, b, c, d);
}
void acBcastLogicalArr(const NtRun& r, std::span<bool> a, int n) {
  const std::span<bool> s = firstn(a, n);
  if (!r.IsParallel || s.empty()) return;
  // The elements are widened to 0 or 1 in a copy, because ntBcastL takes 32-bit integers and
  // cannot work on the bool storage directly.
  std::vector<std::int32_t> buf(s.begin(), s.end());
  ntBcastL(buf.data(), static_cast<int>(buf.size()), 0);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = buf[i] != 0;
}

void acBcastInt(const NtRun& r, std::int32_t& a) {
  bcastpack(r, a);
}
void acBcastInt2(const NtRun& r, std::int32_t& a, std::int32_t& b) {
  bcastpack(r, a, b);
}
void acBcastInt3(const NtRun& r, std::int32_t& a, std::int32_t& b, std::int32_t& c) {
  bcastpack(r, a, b, c);
}
void acBcastInt4(const NtRun& r, std::int32_t& a, std::int32_t& b, std::int32_t& c,
                 std::int32_t& d) {
  bcastpack(r, a, b, c, d);
}
void acBcastIntArr(const NtRun& r, std::span<std::int32_t> a, int n) {
  bcastspan(r, firstn(a, n));
}
void acBcastShort(const NtRun& r, std::int16_t& a) {
  bcastpack(r, a);
}
void acBcastShortArr(const NtRun& r, std::span<std::int16_t> a, int n) {
  bcastspan(r, firstn(a, n));
}
void acBcastInt2Section(const NtRun& r, std::span<std::int16_t> a, int first, int lo, int hi) {
  bcastspan(r, section(a, first, lo, hi));
}
void acBcastInt1Section(const NtRun& r, std::span<std::int8_t> a, int first, int lo, int hi) {
  bcastspan(r, section(a, first, lo, hi));
}
void acBcastReal(const NtRun& r, float& a) {
  bcastpack(r, a);
}
void acBcastReal2(const NtRun& r, float& a, float& b) {
  bcastpack(r, a, b);
}
void acBcastReal3(const NtRun& r, float& a, float& b, float& c) {
  bcastpack(r, a, b, c);
}
void acBcastReal4(const NtRun& r, float& a, float& b, float& c, float& d) {
  bcastpack(r, a, b, c, d);
}
void acBcastReal8(const NtRun& r, double& a) {
  // bcast has no overload for double, so this calls the layer directly and makes its own parallel
  // test.
  if (r.IsParallel) ntBcastR8(&a, 1, 0);
}
void acBcastRealArr(const NtRun& r, std::span<float> a, int n) {
  bcastspan(r, firstn(a, n));
}
void acBcastRealSection(const NtRun& r, std::span<float> a, int first, int lo, int hi) {
  bcastspan(r, section(a, first, lo, hi));
}
void acBcastText(const NtRun& r, std::string& text, int length) {
  if (r.IsParallel) ntBcastText(text, length, 0);
}

void acBcastString(const NtRun& r, std::string& text) {
  if (!r.IsParallel) return;
  std::int32_t n = static_cast<std::int32_t>(text.size());
  // The length goes first so that receivers can size their text before the bytes arrive. All
  // processes then hold the same n and agree on skipping the second message when it is 0.
  ntBcastI4(&n, 1, 0);
  text.resize(static_cast<std::size_t>(n));
  if (n > 0) ntBcastI1(reinterpret_cast<std::int8_t*>(text.data()), n, 0);
}

void acBarrier(const NtRun& r) {
  if (r.IsParallel) ntBarrier();
}

// ---- process grids ----------------------------------------------------------------------------

std::int32_t acProcIndex3D(int ix, int iy, int iz, int NX, int NY, int NZ) {
  // Without this test a step past the edge would name a wrong process: in a grid with NX = 4, (4,
  // 0, 0) would give 4, which is really (0, 1, 0).
  if (ix < 0 || ix >= NX || iy < 0 || iy >= NY || iz < 0 || iz >= NZ) return -1;
  return ix + NX * (iy + NY * iz);
}

ProcNeighbours3D acProcNeighbours3D(std::int32_t MyID, int NX, int NY, int NZ) {
  ProcNeighbours3D p;
  // Undoes the numbering of acProcIndex3D. In a 4 x 3 x 2 grid MyID 21 gives iz = 21 / 12 = 1, iy
  // = 9 / 4 = 2 and ix = 21 % 4 = 1, and back again 1 + 4 * (2 + 3 * 1) = 21.
  p.iz = MyID / (NX * NY);
  p.iy = (MyID % (NX * NY)) / NX;
  p.ix = MyID % NX;
  const auto at = [&](int dx, int dy, int dz) {
    return acProcIndex3D(p.ix + dx, p.iy + dy, p.iz + dz, NX, NY, NZ);
  };
  p.face = {at(-1, 0, 0), at(1, 0, 0), at(0, -1, 0), at(0, 1, 0), at(0, 0, -1), at(0, 0, 1)};
  for (std::size_t k = 0; k < kStkDiagOffsets.size(); ++k)
    p.diag[k] = at(kStkDiagOffsets[k][0], kStkDiagOffsets[k][1], kStkDiagOffsets[k][2]);
  return p;
}

ProcNeighbours2D acProcNeighbours2D(std::int32_t MyID, int NX, int NY) {
  ProcNeighbours2D p;
  p.ix = MyID % NX;
  p.iy = MyID / NX;
  // A plane grid is a single layer, iz = 0 of NZ = 1, so the edge test and the -1 are shared with
  // the 3D form.
  const auto at = [&](int dx, int dy) { return acProcIndex3D(p.ix + dx, p.iy + dy, 0, NX, NY, 1); };
  p.face = {at(-1, 0), at(1, 0), at(0, -1), at(0, 1)};
  p.diag = {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)};
  return p;
}

// ---- owners of global cells ------------------------------------------------------------------

std::int32_t acFindOwnerProc(std::span<const SubDomRange> ranges, std::int32_t NoPROC,
                             std::int32_t cell) {
  // The smaller of the two sizes keeps the scan inside ranges even if NoPROC is larger. Both ends
  // of a range count as inside, and a default range 0..-1 matches no cell.
  const std::size_t n = NoPROC < 1 ? 0 : std::min(ranges.size(), static_cast<std::size_t>(NoPROC));
  for (std::size_t p = 0; p < n; ++p)
    if (cell >= ranges[p].FirstCell && cell <= ranges[p].LastCell)
      return static_cast<std::int32_t>(p);
  return -1;
}

bool acOwnsCell(const NtRun& r, std::span<const SubDomRange> ranges, std::int32_t cell) {
  // Returns before ranges is touched, so a serial run may pass it empty; a parallel run needs an
  // entry at index MyID.
  if (!r.IsParallel) return true;
  const SubDomRange& own = ranges[static_cast<std::size_t>(r.MyID)];
  return cell >= own.FirstCell && cell <= own.LastCell;
}

// ---- exchange links ---------------------------------------------------------------------------

void acInitSplitInfo(TSplitLink& link) {
  link = TSplitLink{};
}

void acSetSplitInfo(std::array<std::int32_t, 6>& box, std::int32_t ix1, std::int32_t ix2,
                    std::int32_t iy1, std::int32_t iy2, std::int32_t iz1, std::int32_t iz2) {
  box = {ix1, ix2, iy1, iy2, iz1, iz2};
}

// ---- the parallel error gather --------------------------------------------------------------

std::int32_t acGatherErrors(const NtRun& r, ErrorState& e) {
  const std::int32_t flag = e.ErrorFlag ? 1 : 0;
  std::int32_t count = 0;
  // Every process receives the same sum, so all leave at the next test or all go on to the
  // collective calls below.
  ntAllReduceSumI4(&flag, &count, 1);
  if (count == 0) return 0;

  std::vector<std::int32_t> flags(static_cast<std::size_t>(r.NoProc), 0);
  ntGatherI4(&flag, 1, flags.data());
  if (r.MyID == 0) {
    // The search needs no upper bound: count is above 0, so some flag is 1. Flags 0, 0, 1, 1 give
    // process 2.
    e.ErrorProcID = 0;
    while (flags[static_cast<std::size_t>(e.ErrorProcID)] <= 0) ++e.ErrorProcID;
  }
  ntBcastI4(&e.ErrorProcID, 1, 0);

  // The failing process sends its code and the byte lengths of its texts in one message, then
  // each text; a text of more than the layer's 512 bytes is cut at its last whole character.
  if (e.ErrorProcID != 0 && (r.MyID == e.ErrorProcID || r.MyID == 0)) {
    // Skipped when process 0 is itself the lowest failing process, since its code and texts are
    // already in place. Slot 0 holds the code, slots 1 to 4 the text lengths.
    std::array<std::int32_t, 5> head{};
    if (r.MyID == e.ErrorProcID) {
      head[0] = e.StopCode;
      for (std::size_t i = 0; i < 4; ++i)
        head[i + 1] = static_cast<std::int32_t>(
            os::utf8_cutbytes(e.ErrorText[i], static_cast<std::size_t>(kNtTextMax)));
      ntSendI4(kErrorTag, head.data(), 5, 0);
      for (std::size_t i = 0; i < 4; ++i) ntSendText(kErrorTag, e.ErrorText[i], head[i + 1], 0);
    } else {
      // Receives mirror the sends in order; the lengths must come first because each ntRecvText
      // needs its own. Process 0's own code and texts, if it failed too, are replaced.
      ntRecvI4(kErrorTag, head.data(), 5, e.ErrorProcID);
      e.StopCode = head[0];
      for (std::size_t i = 0; i < 4; ++i) {
        std::string t;
        ntRecvText(kErrorTag, t, head[i + 1], e.ErrorProcID);
        e.ErrorText[i] = t.substr(0, static_cast<std::size_t>(head[i + 1]));
      }
    }
  }
  // No process returns, and so reaches the stop in acCheckErrors, until process 0 has received the
  // texts and arrived here as well.
  ntBarrier();
  return count;
}

}  // namespace hc
