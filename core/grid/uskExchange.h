// The halo exchanges of the unstructured grid: every halo cell receives the value of the cell it
// copies, from the process that owns that cell.
//
// An exchange posts, for each neighbour i = 1..NoSubNB in order, a receive of the largest
// possible message into column i of its receive buffer, packs the values of the own cells of
// the halo faces shared with that neighbour (in halo-face order) into column i of its send
// buffer and posts the send; one ntWaitAll completes the 2 NoSubNB requests, and the values
// received go to the halo cells of the same faces in the same order. Both processes of a pair
// list their shared faces in the same order, so the k-th value of a message lands in the halo
// cell of the k-th shared face. The buffers, the request table and the lists of the own and
// halo cells of each neighbour's faces are the ones uskAllocGrid sized; uskSetExchangeLists
// fills the lists once the halo faces and the neighbours are known, and an exchange allocates
// nothing. A process without neighbours (every serial run) returns at once and makes no MPI
// call. Collective among neighbours: every process calls the same exchanges in the same order.
//
// Message tags: 1001 64-bit arrays, 1002 32-bit arrays, 1003 32-bit values through callbacks
// (reals and integers), 1004 64-bit values through callbacks, 1005 integer arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/equation/acFieldsState.h"
#include "fmpich/ntMpich.h"
#include "ftools/atStop.h"
#include "parall/uskGrid.h"

namespace hc {

struct HcContext;

inline constexpr int kUskTagR8 = 1001;
inline constexpr int kUskTagR4 = 1002;
inline constexpr int kUskTagCallbackR4 = 1003;
inline constexpr int kUskTagCallbackR8 = 1004;
inline constexpr int kUskTagI4 = 1005;

namespace uskx {

inline void isend(const double* b, int n, int peer, int tag, MPI_Request& r) {
  ntIsendR8(tag, b, n, peer, r);
}
inline void isend(const float* b, int n, int peer, int tag, MPI_Request& r) {
  ntIsendR4(tag, b, n, peer, r);
}
inline void isend(const std::int32_t* b, int n, int peer, int tag, MPI_Request& r) {
  ntIsendI4(tag, b, n, peer, r);
}
inline void irecv(double* b, int n, int peer, int tag, MPI_Request& r) {
  ntIrecvR8(tag, b, n, peer, r);
}
inline void irecv(float* b, int n, int peer, int tag, MPI_Request& r) {
  ntIrecvR4(tag, b, n, peer, r);
}
inline void irecv(std::int32_t* b, int n, int peer, int tag, MPI_Request& r) {
  ntIrecvI4(tag, b, n, peer, r);
}

// The send and the receive buffer of an element type.
template <class T>
struct Buffers {
  UskArray<T>& send;
  UskArray<T>& recv;
};
inline Buffers<double> buffers(UskGrid& g, double*) {
  return {g.ussendbufr8, g.usrecvbufr8};
}
inline Buffers<float> buffers(UskGrid& g, float*) {
  return {g.ussendbufr, g.usrecvbufr};
}
inline Buffers<std::int32_t> buffers(UskGrid& g, std::int32_t*) {
  return {g.ussendbufi, g.usrecvbufi};
}

[[noreturn]] void notReady();

}  // namespace uskx

// The exchange lists from the halo faces and the neighbour tables: for each neighbour, in the
// order of the halo faces, the own cell and the halo cell of each face shared with it. The
// parallel read calls it once its halo faces are numbered and its neighbours found; a face of
// a process that is no neighbour, or a count that is not the neighbour's, stops.
void uskSetExchangeLists(UskGrid& g);

// The exchange of K values per entry of the exchange lists of element type T under the tag:
// get(j, q) gives value q (0..K-1) sent for entry j (1-based, the face of HaloOwnCell(j) and
// HaloCell(j)), put(j, q, v) stores the value q received for it. The k-th entry a process
// sends to a neighbour is the k-th it receives from it: the same halo face on both sides.
template <class T, int K, class Get, class Put>
void uskExchangeEntries(UskGrid& g, int tag, Get&& get, Put&& put) {
  if (g.NoSubNB == 0) return;
  const uskx::Buffers<T> buf = uskx::buffers(g, static_cast<T*>(nullptr));
  UskArray<T>& sbuf = buf.send;
  UskArray<T>& rbuf = buf.recv;
  const std::size_t cols = static_cast<std::size_t>(g.NoSubNB) + 1;
  const std::size_t stride = static_cast<std::size_t>(sbuf.size()) / cols;
  if (stride < static_cast<std::size_t>(K) * static_cast<std::size_t>(g.NoCellHALO) ||
      rbuf.size() != sbuf.size() || g.usrequests.size() < 2 * g.NoSubNB ||
      g.HaloStart.size() <= g.NoSubNB || g.HaloStart(g.NoSubNB + 1) != g.NoFaceHALO + 1)
    uskx::notReady();
  T* const send = sbuf.span().data();
  T* const recv = rbuf.span().data();
  MPI_Request* const req = g.usrequests.span().data();
  const int most = K * g.NoCellHALO;
  for (std::int32_t i = 1; i <= g.NoSubNB; ++i) {
    const std::int32_t peer = g.usidsubnb(i);
    T* const s = send + stride * static_cast<std::size_t>(i - 1);
    uskx::irecv(recv + stride * static_cast<std::size_t>(i - 1), most, peer, tag, req[2 * i - 2]);
    std::size_t k = 0;
    for (std::int32_t j = g.HaloStart(i); j < g.HaloStart(i + 1); ++j)
      for (int q = 0; q < K; ++q) s[k++] = get(j, q);
    uskx::isend(s, static_cast<int>(k), peer, tag, req[2 * i - 1]);
  }
  ntWaitAll(2 * g.NoSubNB, req);
  for (std::int32_t i = 1; i <= g.NoSubNB; ++i) {
    const T* const r = recv + stride * static_cast<std::size_t>(i - 1);
    std::size_t k = 0;
    for (std::int32_t j = g.HaloStart(i); j < g.HaloStart(i + 1); ++j)
      for (int q = 0; q < K; ++q) put(j, q, r[k++]);
  }
}

// The exchange of K values per cell of element type T under the tag: get(cell, q) gives value
// q (0..K-1) of an own cell, put(cell, q, v) stores it in a halo cell.
template <class T, int K, class Get, class Put>
void uskExchangeCells(UskGrid& g, int tag, Get&& get, Put&& put) {
  if (g.NoSubNB == 0) return;
  const std::int32_t* const own = g.HaloOwnCell.span().data();
  const std::int32_t* const halo = g.HaloCell.span().data();
  uskExchangeEntries<T, K>(
      g, tag, [&](std::int32_t j, int q) { return get(own[j - 1], q); },
      [&](std::int32_t j, int q, T v) { put(halo[j - 1], q, v); });
}

// ---- cell arrays --------------------------------------------------------------------------

// A cell array over the local cells IpCVF..IpCVL (element c - IpCVF is cell c; the array of
// a column over its own bounds addresses the same elements), updated in place; an array
// shorter than the local cells stops. Tags 1001, 1002 and 1005 by the element type.
template <class T>
void uskExchange(UskGrid& g, std::span<T> a);

void uskReal8Exchange(UskGrid& g, std::span<double> a);
void uskReal4Exchange(UskGrid& g, std::span<float> a);
void uskIntExchange(UskGrid& g, std::span<std::int32_t> a);

// ---- callbacks ----------------------------------------------------------------------------

// The kind of the 32-bit callback exchange: integers through the integer procedures, reals
// through the real ones.
enum class UskExchangeKind : int { Int = 0, Real = 1 };

// 32-bit values through procedures: get(cell) gives the value of an own cell, put(cell, v)
// stores it in a halo cell; the kind chooses the pair used and the buffers. Tag 1003.
template <class GetR, class PutR, class GetI, class PutI>
void uskExchangeByCallbackR4(UskGrid& g, UskExchangeKind kind, GetR&& getReal, PutR&& putReal,
                             GetI&& getInt, PutI&& putInt) {
  if (kind == UskExchangeKind::Real) {
    uskExchangeCells<float, 1>(
        g, kUskTagCallbackR4, [&](std::int32_t c, int) { return getReal(c); },
        [&](std::int32_t c, int, float v) { putReal(c, v); });
  } else {
    uskExchangeCells<std::int32_t, 1>(
        g, kUskTagCallbackR4, [&](std::int32_t c, int) { return getInt(c); },
        [&](std::int32_t c, int, std::int32_t v) { putInt(c, v); });
  }
}

// 64-bit values through procedures. Tag 1004.
template <class Get, class Put>
void uskExchangeByCallbackR8(UskGrid& g, Get&& get, Put&& put) {
  uskExchangeCells<double, 1>(
      g, kUskTagCallbackR8, [&](std::int32_t c, int) { return get(c); },
      [&](std::int32_t c, int, double v) { put(c, v); });
}

// ---- accessors of the field tables --------------------------------------------------------

// What the field accessors read and write: the tables, and the variable (column) selector N
// that the exchange sets. For a gradient N >= 1 is clGrad(comp, cell, N), N = -1 the 32-bit
// usgradbuf(cell)(comp) and any other N clGradCor(comp, cell).
struct UskFieldAccess {
  cf::Array<double, 2>* usF8 = nullptr;
  cf::Array<float, 2>* usF4 = nullptr;
  cf::Array<double, 3>* clGrad = nullptr;
  cf::Array<double, 3>* clGradCor = nullptr;
  UskArray<UskVec3>* usgradbuf = nullptr;
  std::int32_t N = 0;
};

inline double uskGetPhiR8(const UskFieldAccess& a, std::int32_t cell) {
  return (*a.usF8)(cell, a.N);
}
inline void uskPutPhiR8(const UskFieldAccess& a, std::int32_t cell, double v) {
  (*a.usF8)(cell, a.N) = v;
}
inline float uskGetUserVarR4(const UskFieldAccess& a, std::int32_t cell) {
  return (*a.usF4)(cell, a.N);
}
inline void uskPutUserVarR4(const UskFieldAccess& a, std::int32_t cell, float v) {
  (*a.usF4)(cell, a.N) = v;
}
// The integer slots of a real exchange.
inline std::int32_t uskGetNoneI4(const UskFieldAccess&, std::int32_t) {
  return 0;
}
inline void uskPutNoneI4(const UskFieldAccess&, std::int32_t, std::int32_t) {}
// Component comp (1..3) of the gradient N at the cell, as a 64-bit real.
inline double uskGetGradR8(const UskFieldAccess& a, std::int32_t comp, std::int32_t cell) {
  if (a.N >= 1) return (*a.clGrad)(comp, cell, a.N);
  if (a.N == -1) return (*a.usgradbuf)(cell)[static_cast<std::size_t>(comp - 1)];
  return (*a.clGradCor)(comp, cell, 1);
}
inline void uskPutGradR8(const UskFieldAccess& a, std::int32_t comp, std::int32_t cell, double v) {
  if (a.N >= 1) {
    (*a.clGrad)(comp, cell, a.N) = v;
  } else if (a.N == -1) {
    (*a.usgradbuf)(cell)[static_cast<std::size_t>(comp - 1)] = static_cast<float>(v);
  } else {
    (*a.clGradCor)(comp, cell, 1) = v;
  }
}

// Column N of usF8 through uskGetPhiR8 and uskPutPhiR8 (tag 1004).
void uskExchangePhi(HcContext& c, std::int32_t N);
// Column N of usF4 through uskGetUserVarR4 and uskPutUserVarR4, uskGetNoneI4 and uskPutNoneI4
// in the integer slots (tag 1003).
void uskExchangeUserVar(HcContext& c, std::int32_t N);
// The three components of the gradient N (see UskFieldAccess) through uskGetGradR8 and
// uskPutGradR8, in one message per neighbour (tag 1004).
void uskExchangeGrad(HcContext& c, std::int32_t N);

// ---- the cell records (the parallel read) -------------------------------------------------

// The cell field usExchangeField of the grid's records that the cell accessors move:
// - Int: 1 ix, 2 iy, 3 iz, 4 ObjID, 5 level, 6 clflags;
// - Real: 1 Volume, 2..4 Centre x, y, z, 5..7 size x, y, z;
// - Mat: 1 usmatf, 2 usmats, 3 usmodelfs;
// - Node: node slot 1..10 of cell_nodes_sd.
// Another field reads 0 and stores nothing.
struct UskCellAccess {
  UskGrid* g = nullptr;
  std::int32_t usExchangeField = 0;
};

std::int32_t uskGetCellInt(const UskCellAccess& a, std::int32_t cell);
void uskPutCellInt(const UskCellAccess& a, std::int32_t cell, std::int32_t v);
float uskGetCellReal(const UskCellAccess& a, std::int32_t cell);
void uskPutCellReal(const UskCellAccess& a, std::int32_t cell, float v);
std::int32_t uskGetCellMat(const UskCellAccess& a, std::int32_t cell);
void uskPutCellMat(const UskCellAccess& a, std::int32_t cell, std::int32_t v);
std::int32_t uskGetCellNode(const UskCellAccess& a, std::int32_t cell);
void uskPutCellNode(const UskCellAccess& a, std::int32_t cell, std::int32_t v);

}  // namespace hc
