// Halo exchange of the structured split: after a process has computed values on its
// calculated CVs, its halo CVs receive the values its neighbours computed, one plane per side
// link, one line per edge link and one CV per corner link (parall/stkSplit.h).
//
// Every routine is collective between neighbours: all processes call the same routine with an
// array of the same kind at the same point. Side exchanges go in an order fixed by the parity
// of the process's position, so blocking sends and receives pair up without deadlock; the
// diagonal links post all their messages and wait for them together. Nothing is allocated: the
// buffers of the split are reused. In a serial run (no link) a call communicates nothing.
//
// Message tags: 1000 every side exchange; diagonal exchanges 1001 (64-bit reals), 1002 (32-bit
// reals, sent widened to 64 bits) and 1003 (integers).
//
// Arrays are views over values stored x fastest, then y, then z. With fromOne false the view
// addresses CV (ix, iy, iz) as element (ix, iy, iz) (its bounds are the All-CV ranges); with
// fromOne true its lower bounds are 1 and the CV is element (ix - (IDXF - 1), iy - (IDYF - 1),
// iz - (IDZF - 1)). A view that does not hold a rectangle the exchange reads or writes throws
// ft::StopError (777) instead of touching memory outside it.
#pragma once

#include <array>
#include <cstdint>

#include "casefile/field.h"
#include "casefile/stkgrid.h"
#include "parall/stkSplit.h"

namespace hc {

// The arrays the exchange reads and writes: views over 3-D values, and tables of n such arrays
// of equal bounds stored one after another (a field table with the variable number as fourth
// index, or a face array with a fourth index); one view type serves both.
template <class T>
using StkArray3 = cf::View<T>;
template <class T>
using StkArray4 = cf::View<T>;

// Every routine below is one template over the element type (64-bit reals, 32-bit reals, 32-bit
// integers); the typed entries (R8, R4, I4, Real8, Real4, Int) are it for their type.

// Whole-array exchanges: side links by parity, then the diagonal links when there are any.
template <class T>
void stkExchange(StkSplit& s, const StkArray3<T>& a, bool fromOne);
void stkReal8Exchange(StkSplit& s, const StkArray3<double>& a, bool fromOne);
void stkReal4Exchange(StkSplit& s, const StkArray3<float>& a, bool fromOne);
void stkIntExchange(StkSplit& s, const StkArray3<std::int32_t>& a, bool fromOne);

// One side link: with sendFirst pack SendRect, send, receive, unpack into RecvRect; without,
// receive and unpack first. An empty link returns at once.
template <class T>
void stkSideSendRecv(StkSplit& s, const TSplitLink& link, bool sendFirst, const StkArray3<T>& a,
                     bool fromOne);
void stkSideSendRecvR8(StkSplit& s, const TSplitLink& link, bool sendFirst,
                       const StkArray3<double>& a, bool fromOne);
void stkSideSendRecvR4(StkSplit& s, const TSplitLink& link, bool sendFirst,
                       const StkArray3<float>& a, bool fromOne);
void stkSideSendRecvI4(StkSplit& s, const TSplitLink& link, bool sendFirst,
                       const StkArray3<std::int32_t>& a, bool fromOne);

// All diagonal links at once.
template <class T>
void stkDiagExchange(StkSplit& s, const StkArray3<T>& a, bool fromOne);
void stkDiagExchangeR8(StkSplit& s, const StkArray3<double>& a, bool fromOne);
void stkDiagExchangeR4(StkSplit& s, const StkArray3<float>& a, bool fromOne);
void stkDiagExchangeI4(StkSplit& s, const StkArray3<std::int32_t>& a, bool fromOne);

// Variable N of the 64-bit field table F8, or user variable N of the 32-bit table F4, each held
// over the All-CV ranges: exchanged through a view with lower bounds 1 (fromOne). Throws
// ft::StopError (777) when the table's extents are not those of the All-CV ranges.
void stkExchangePhi(StkSplit& s, const StkArray4<double>& F8, std::int32_t N);
void stkExchangeUserVar(StkSplit& s, const StkArray4<float>& F4, std::int32_t N);

// Face arrays normal to axis d, addressed absolutely: face i lies between CVs i-1 and i. Only
// the two links along d take part; each process sends its faces of the plane ISxL to the high
// neighbour and receives the plane ISxF-1 from the low neighbour.
template <class T>
void stkExchangeFace(StkSplit& s, const StkArray3<T>& a, cf::Axis d);
void stkExchangeFaceR4(StkSplit& s, const StkArray3<float>& a, cf::Axis d);
void stkExchangeFaceR4(StkSplit& s, const StkArray3<std::int32_t>& a, cf::Axis d);
// Array N of a face table.
void stkExchangeFaceR8(StkSplit& s, const StkArray4<double>& a, std::int32_t N, cf::Axis d);

// One link of a face exchange: on the high side pack SendRect and send, on the low side
// receive and unpack into RecvRect (sendFirst plays no part).
template <class T>
void stkFaceSide(StkSplit& s, const TSplitLink& link, bool highSide, const StkArray3<T>& a);
void stkFaceSideR4(StkSplit& s, const TSplitLink& link, bool sendFirst, bool highSide,
                   const StkArray3<float>& a);
void stkFaceSideR4(StkSplit& s, const TSplitLink& link, bool sendFirst, bool highSide,
                   const StkArray3<std::int32_t>& a);
void stkFaceSideR8(StkSplit& s, const TSplitLink& link, bool sendFirst, bool highSide,
                   const StkArray3<double>& a);

}  // namespace hc
