// How process 0 shares what it reads, where a process sits in a process grid, and the
// collective part of the error check.
//
// The broadcast family sends from process 0 to all processes and does nothing in a serial
// run. Members that take several scalars send them as one message. Every member, acBarrier and
// acGatherErrors are collective in a parallel run: every process calls them in the same order
// with the same counts; process 0's values replace those of the others.
//
// Arrays: the "Arr" members send the first n elements of the array; the "Section" members send
// the elements lo..hi of an array whose first element has the index `first` (none when
// hi < lo). A count or section outside the array is a caller's fault: std::out_of_range.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "casefile/kid.h"
#include "core/base/acError.h"
#include "fmpich/ntMpich.h"
#include "parall/stkSplit.h"

namespace hc {

// ---- broadcasts from process 0 ------------------------------------------------------------

void acBcastLogical(const NtRun& r, bool& a);
void acBcastLogical2(const NtRun& r, bool& a, bool& b);
void acBcastLogical3(const NtRun& r, bool& a, bool& b, bool& c);
void acBcastLogical4(const NtRun& r, bool& a, bool& b, bool& c, bool& d);
void acBcastLogicalArr(const NtRun& r, std::span<bool> a, int n);
void acBcastInt(const NtRun& r, std::int32_t& a);
void acBcastInt2(const NtRun& r, std::int32_t& a, std::int32_t& b);
void acBcastInt3(const NtRun& r, std::int32_t& a, std::int32_t& b, std::int32_t& c);
void acBcastInt4(const NtRun& r, std::int32_t& a, std::int32_t& b, std::int32_t& c,
                 std::int32_t& d);
void acBcastIntArr(const NtRun& r, std::span<std::int32_t> a, int n);
void acBcastShort(const NtRun& r, std::int16_t& a);
void acBcastShortArr(const NtRun& r, std::span<std::int16_t> a, int n);
void acBcastInt2Section(const NtRun& r, std::span<std::int16_t> a, int first, int lo, int hi);
void acBcastInt1Section(const NtRun& r, std::span<std::int8_t> a, int first, int lo, int hi);
void acBcastReal(const NtRun& r, float& a);
void acBcastReal2(const NtRun& r, float& a, float& b);
void acBcastReal3(const NtRun& r, float& a, float& b, float& c);
void acBcastReal4(const NtRun& r, float& a, float& b, float& c, float& d);
void acBcastReal8(const NtRun& r, double& a);
void acBcastRealArr(const NtRun& r, std::span<float> a, int n);
void acBcastRealSection(const NtRun& r, std::span<float> a, int first, int lo, int hi);
// The first `length` bytes of the text (at most 512); a receiver's text is blank-padded to
// that length and takes process 0's bytes.
void acBcastText(const NtRun& r, std::string& text, int length);

// The whole text, of any length and encoding: its byte count, then its bytes.
void acBcastString(const NtRun& r, std::string& text);

// Every field of a record of a casefile key table: each text whole, then the integers, the
// reals and the logicals of the table, each kind in one message.
template <class R>
void acBcastRecord(const NtRun& r, std::span<const cf::KidField<R>> fields, R& rec) {
  if (!r.IsParallel) return;
  std::vector<std::int32_t> ints;
  std::vector<float> reals;
  std::vector<bool*> logs;
  for (const cf::KidField<R>& f : fields) {
    if (auto m = std::get_if<std::string R::*>(&f.member)) acBcastString(r, rec.**m);
    if (auto m = std::get_if<std::int32_t R::*>(&f.member)) ints.push_back(rec.**m);
    if (auto m = std::get_if<float R::*>(&f.member)) reals.push_back(rec.**m);
    if (auto m = std::get_if<bool R::*>(&f.member)) logs.push_back(&(rec.**m));
  }
  std::vector<std::int32_t> logvals;
  for (const bool* l : logs) logvals.push_back(*l ? 1 : 0);
  acBcastIntArr(r, ints, static_cast<int>(ints.size()));
  acBcastRealArr(r, reals, static_cast<int>(reals.size()));
  acBcastIntArr(r, logvals, static_cast<int>(logvals.size()));
  std::size_t i = 0, k = 0;
  for (const cf::KidField<R>& f : fields) {
    if (auto m = std::get_if<std::int32_t R::*>(&f.member)) rec.** m = ints[i++];
    if (auto m = std::get_if<float R::*>(&f.member)) rec.** m = reals[k++];
  }
  for (std::size_t j = 0; j < logs.size(); ++j) *logs[j] = logvals[j] != 0;
}

// An MPI barrier in a parallel run.
void acBarrier(const NtRun& r);

// ---- process grids ----------------------------------------------------------------------------

// Number of the process at (ix, iy, iz) of an NX x NY x NZ grid (X fastest), -1 outside it.
std::int32_t acProcIndex3D(int ix, int iy, int iz, int NX, int NY, int NZ);

// Position of this process (MyID) in a process grid and the numbers of its neighbours, -1 where
// the grid ends.
struct ProcNeighbours3D {
  int ix = 0, iy = 0, iz = 0;
  std::array<std::int32_t, 6> face{};   // west, east, south, north, low, high
  std::array<std::int32_t, 20> diag{};  // edges and corners, in the order of kStkDiagOffsets
};
struct ProcNeighbours2D {
  int ix = 0, iy = 0;
  std::array<std::int32_t, 4> face{};  // west, east, south, north
  std::array<std::int32_t, 4> diag{};  // (-1,-1), (+1,-1), (+1,+1), (-1,+1)
};

ProcNeighbours3D acProcNeighbours3D(std::int32_t MyID, int NX, int NY, int NZ);
ProcNeighbours2D acProcNeighbours2D(std::int32_t MyID, int NX, int NY);

// ---- owners of global cells ------------------------------------------------------------------

// The first and last global cell of one process of the unstructured split.
struct SubDomRange {
  std::int32_t FirstCell = 0;
  std::int32_t LastCell = -1;
};
// The first process (0, 1, ...) whose range holds the global cell; -1 when none does or NoPROC
// is below 1. ranges holds the processes 0..NoPROC-1.
std::int32_t acFindOwnerProc(std::span<const SubDomRange> ranges, std::int32_t NoPROC,
                             std::int32_t cell);
// True in a serial run; otherwise whether this process's range holds the global cell.
bool acOwnsCell(const NtRun& r, std::span<const SubDomRange> ranges, std::int32_t cell);

// ---- exchange links of the structured split -------------------------------------------------

// The link record TSplitLink is the split's own (parall/stkSplit.h).
// An empty link: no neighbour (-1), zero boxes and counts.
void acInitSplitInfo(TSplitLink& link);
// Stores the first and last index along X, Y and Z into a box.
void acSetSplitInfo(std::array<std::int32_t, 6>& box, std::int32_t ix1, std::int32_t ix2,
                    std::int32_t iy1, std::int32_t iy2, std::int32_t iz1, std::int32_t iz2);

// ---- the parallel error gather --------------------------------------------------------------

// The collective part of acCheckErrors: returns the number of processes whose ErrorFlag is
// set. When it is not 0, every process gets ErrorProcID (the lowest failing process), and
// process 0 receives that process's StopCode and ErrorText when it is another process.
std::int32_t acGatherErrors(const NtRun& r, ErrorState& e);

}  // namespace hc
