/*
 * Copies field values between neighbouring processes so that linked halo CVs hold their owners'
 * values. A Target packs a link's send rectangle into a buffer of the split, an nt call carries it
 * to the partner, and the partner unpacks it into its receive rectangle. A whole exchange runs the
 * sides one at a time, ordered by the parity of the process position, and then the diagonals
 * together; a face exchange passes values one way, towards the high side. The side buffers are
 * reused from link to link, and both ends of a link must enter the same exchange.
 */
#include "parall/stkExchange.h"

#include <string>
#include <vector>

#include "fmpich/ntMpich.h"
#include "ftools/atStop.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;
using Rect = std::array<i32, 6>;

// Side and face messages of every element type share this tag, so only the partner and the order
// of calls tell them apart.
constexpr int kSideTag = 1000;

[[noreturn]] void misuse(const std::string& what) {
  throw ft::StopError(777, "structured exchange: " + what);
}

// The buffers and the diagonal tag of each element type. 32-bit reals travel through 64-bit
// diagonal buffers.
template <class T>
struct Bufs;
// The general template has no body, so an element type without its own specialisation does not
// compile.
template <>
struct Bufs<double> {
  using Diag = double;
  static constexpr int kDiagTag = 1001;
  static std::vector<double>& send(StkSplit& s) { return s.sendbuf8; }
  static std::vector<double>& recv(StkSplit& s) { return s.recvbuf8; }
  static std::vector<double>& diagSend(StkSplit& s) { return s.sendbuf8_diag; }
  static std::vector<double>& diagRecv(StkSplit& s) { return s.recvbuf8_diag; }
};
// A float converted to double and back keeps its value, so the wider diagonal buffers lose
// nothing.
template <>
struct Bufs<float> {
  using Diag = double;
  static constexpr int kDiagTag = 1002;
  static std::vector<float>& send(StkSplit& s) { return s.sendbuf; }
  static std::vector<float>& recv(StkSplit& s) { return s.recvbuf; }
  static std::vector<double>& diagSend(StkSplit& s) { return s.sendbuf8_diag; }
  static std::vector<double>& diagRecv(StkSplit& s) { return s.recvbuf8_diag; }
};
template <>
struct Bufs<i32> {
  using Diag = i32;
  static constexpr int kDiagTag = 1003;
  static std::vector<i32>& send(StkSplit& s) { return s.isendbuf; }
  static std::vector<i32>& recv(StkSplit& s) { return s.irecvbuf; }
  static std::vector<i32>& diagSend(StkSplit& s) { return s.isendbuf_diag; }
  static std::vector<i32>& diagRecv(StkSplit& s) { return s.irecvbuf_diag; }
};

// A view and the shift from CV to element indices: the index shifts with fromOne, else 0.
template <class T>
struct Target {
  // Held by reference, so the view must outlive this object. The shift is subtracted from a CV
  // number: with a shift of 3, CV 4 is element 1.
  const StkArray3<T>& a;
  std::array<i32, 3> shift;

  Target(const StkSplit& s, const StkArray3<T>& view, bool fromOne)
      : a(view), shift(fromOne ? s.Shift : std::array<i32, 3>{}) {}

  // Throws unless the view holds the CVs of the rectangle (an empty one always fits).
  void check(const Rect& r) const {
    // A rectangle keeps the inclusive first and last CV of direction d at 2d and 2d + 1.
    for (int d = 0; d < 3; ++d) {
      if (r[2 * d + 1] < r[2 * d]) return;
      if (r[2 * d] - shift[d] < a.lo[d] || r[2 * d + 1] - shift[d] > a.hi[d])
        misuse("the array does not hold the CVs " + std::to_string(r[2 * d]) + ".." +
               std::to_string(r[2 * d + 1]) + " of direction " + std::string(1, char('X' + d)));
    }
  }
  // First element of the row (r[0]..r[1], iy, iz).
  T* row(const Rect& r, i32 iy, i32 iz) const {
    // Callers step on from this address, so CVs adjacent in x must be adjacent in memory.
    return &a(r[0] - shift[0], iy - shift[1], iz - shift[2]);
  }

  // Throws unless the view holds both rectangles of the link.
  void check(const TSplitLink& l) const {
    if (!l.IsLINK) return;
    check(l.SendRect);
    check(l.RecvRect);
  }

  // The CVs of the rectangle into buf (z outermost, x fastest); returns the values packed.
  template <class B>
  i64 pack(const Rect& r, B* buf) const {
    // Both ends count, so 3..5 gives 3 values. A range 5..3 gives -1 and needs the early return,
    // because p would move backwards; an empty y or z range simply ends its loop.
    const i64 nx = i64{r[1]} - r[0] + 1;
    B* p = buf;
    if (nx <= 0) return 0;
    for (i32 iz = r[4]; iz <= r[5]; ++iz)
      for (i32 iy = r[2]; iy <= r[3]; ++iy) {
        const T* src = row(r, iy, iz);
        for (i64 i = 0; i < nx; ++i) p[i] = static_cast<B>(src[i]);
        p += nx;
      }
    // The exchanges send l.NoSend values, not this count, so the split must keep NoSend equal to
    // the number of CVs in SendRect.
    return p - buf;
  }
  // buf into the CVs of the rectangle, in the order of pack.
  template <class B>
  void unpack(const Rect& r, const B* buf) const {
    const i64 nx = i64{r[1]} - r[0] + 1;
    if (nx <= 0) return;
    for (i32 iz = r[4]; iz <= r[5]; ++iz)
      for (i32 iy = r[2]; iy <= r[3]; ++iy) {
        T* dst = row(r, iy, iz);
        for (i64 i = 0; i < nx; ++i) dst[i] = static_cast<T>(buf[i]);
        buf += nx;
      }
  }
};

// Throws unless a buffer holds n values (the split has set it up for this link).
template <class B>
void needBuffer(const std::vector<B>& b, i64 n, const char* name) {
  if (static_cast<i64>(b.size()) < n)
    misuse(std::string(name) + " holds " + std::to_string(b.size()) + " values, " +
           std::to_string(n) + " needed");
}

}  // namespace

// Serves one link in both directions. The partner must pass the opposite sendFirst: if both
// received first, each would wait for a message the other has not sent.
template <class T>
void stkSideSendRecv(StkSplit& s, const TSplitLink& l, bool sendFirst, const StkArray3<T>& a,
                     bool fromOne) {
  if (!l.IsLINK) return;
  const Target<T> t(s, a, fromOne);
  t.check(l);
  std::vector<T>& sb = Bufs<T>::send(s);
  std::vector<T>& rb = Bufs<T>::recv(s);
  needBuffer(sb, l.NoSend, "send buffer");
  needBuffer(rb, l.NoRecv, "receive buffer");
  const auto sendPart = [&] {
    t.pack(l.SendRect, sb.data());
    ntSend(kSideTag, sb.data(), l.NoSend, l.LinkID);
  };
  const auto recvPart = [&] {
    ntRecv(kSideTag, rb.data(), l.NoRecv, l.LinkID);
    t.unpack(l.RecvRect, rb.data());
  };
  if (sendFirst) {
    sendPart();
    recvPart();
  } else {
    recvPart();
    sendPart();
  }
}

template <class T>
void stkDiagExchange(StkSplit& s, const StkArray3<T>& a, bool fromOne) {
  using D = typename Bufs<T>::Diag;
  constexpr int tag = Bufs<T>::kDiagTag;
  const Target<T> t(s, a, fromOne);
  for (const TSplitLink& l : s.BI_DIAG) t.check(l);
  std::vector<D>& sb = Bufs<T>::diagSend(s);
  std::vector<D>& rb = Bufs<T>::diagRecv(s);
  // Each diagonal link gets its own column because all the messages are under way together. With
  // MaxNoDiag = 5 a column is 6 values, so the first three links start at 0, 6 and 12. NoDiag must
  // count the linked entries of BI_DIAG, since the size checks rest on it.
  const i64 col = i64{s.MaxNoDiag} + 1;
  needBuffer(sb, col * s.NoDiag, "diagonal send buffer");
  needBuffer(rb, col * s.NoDiag, "diagonal receive buffer");
  std::array<MPI_Request, 2 * 20> req;
  int nreq = 0;
  i64 b = 0;
  for (const TSplitLink& l : s.BI_DIAG) {
    if (!l.IsLINK) continue;
    // MaxNoDiag is an upper limit for the receive; MPI accepts a shorter message.
    ntIrecv(tag, rb.data() + b * col, s.MaxNoDiag, l.LinkID, req[nreq++]);
    t.pack(l.SendRect, sb.data() + b * col);
    ntIsend(tag, sb.data() + b * col, l.NoSend, l.LinkID, req[nreq++]);
    ++b;
  }
  // Until the requests complete, received values may be missing and the send buffer must stay
  // untouched, so unpacking needs a second loop.
  ntWaitAll(nreq, req.data());
  b = 0;
  for (const TSplitLink& l : s.BI_DIAG) {
    if (!l.IsLINK) continue;
    t.unpack(l.RecvRect, rb.data() + b * col);
    ++b;
  }
}

template <class T>
void stkExchange(StkSplit& s, const StkArray3<T>& a, bool fromOne) {
  // Every link is checked before the first message, so a bad view stops the process before it
  // leaves a neighbour waiting halfway through.
  const Target<T> t(s, a, fromOne);
  for (int d = 0; d < 3; ++d) {
    t.check(s.lowLink(d));
    t.check(s.highLink(d));
  }
  for (const TSplitLink& l : s.BI_DIAG) t.check(l);
  // Side neighbours differ by one in one position index, so their parities differ: (0,0,0) sends
  // first while (1,0,0) receives first. The odd list swaps each pair, so both partners of a link
  // take it up in the same step.
  if ((s.IxSD + s.IySD + s.IzSD) % 2 == 0) {
    for (const TSplitLink* l : {&s.H_Side, &s.L_Side, &s.N_Side, &s.S_Side, &s.E_Side, &s.W_Side})
      stkSideSendRecv(s, *l, true, a, fromOne);
  } else {
    for (const TSplitLink* l : {&s.L_Side, &s.H_Side, &s.S_Side, &s.N_Side, &s.W_Side, &s.E_Side})
      stkSideSendRecv(s, *l, false, a, fromOne);
  }
  if (s.NoDiag > 0) stkDiagExchange(s, a, fromOne);
}

// One half of a face transfer: a process sends across its high link and receives across its low
// one. Each link thus carries a single message, and each call needs only one of the two buffers.
template <class T>
void stkFaceSide(StkSplit& s, const TSplitLink& l, bool highSide, const StkArray3<T>& a) {
  if (!l.IsLINK) return;
  const Target<T> t(s, a, false);
  t.check(l);
  if (highSide) {
    std::vector<T>& sb = Bufs<T>::send(s);
    needBuffer(sb, l.NoSend, "send buffer");
    t.pack(l.SendRect, sb.data());
    ntSend(kSideTag, sb.data(), l.NoSend, l.LinkID);
  } else {
    std::vector<T>& rb = Bufs<T>::recv(s);
    needBuffer(rb, l.NoRecv, "receive buffer");
    ntRecv(kSideTag, rb.data(), l.NoRecv, l.LinkID);
    t.unpack(l.RecvRect, rb.data());
  }
}

template <class T>
void stkExchangeFace(StkSplit& s, const StkArray3<T>& a, cf::Axis d) {
  const TSplitLink& low = s.lowLink(cf::ax(d));
  const TSplitLink& high = s.highLink(cf::ax(d));
  const Target<T> t(s, a, false);
  t.check(low);
  t.check(high);
  // In a pipe of 4, process 0 sends to 1 while 2 sends to 3, and then 1 sends to 2.
  if ((s.IxSD + s.IySD + s.IzSD) % 2 == 0) {
    stkFaceSide(s, high, true, a);
    stkFaceSide(s, low, false, a);
  } else {
    stkFaceSide(s, low, false, a);
    stkFaceSide(s, high, true, a);
  }
}

// The template bodies are visible only in this source, so each element type must be instantiated
// here for other sources to link to.
#define KV_EXCHANGE_TYPES(T)                                                                       \
  template void stkExchange<T>(StkSplit&, const StkArray3<T>&, bool);                              \
  template void stkSideSendRecv<T>(StkSplit&, const TSplitLink&, bool, const StkArray3<T>&, bool); \
  template void stkDiagExchange<T>(StkSplit&, const StkArray3<T>&, bool);                          \
  template void stkExchangeFace<T>(StkSplit&, const StkArray3<T>&, cf::Axis);                      \
  template void stkFaceSide<T>(StkSplit&, const TSplitLink&, bool, const StkArray3<T>&);
KV_EXCHANGE_TYPES(double)
KV_EXCHANGE_TYPES(float)
KV_EXCHANGE_TYPES(std::int32_t)
#undef KV_EXCHANGE_TYPES

namespace {

// Array N of a table held over the All-CV ranges, as a view with lower bounds 1.
template <class T>
StkArray3<T> relativeColumn(const StkSplit& s, const StkArray4<T>& table, i32 N) {
  const StkArray3<T> c = table.column(N);
  StkArray3<T> v{c.data, {1, 1, 1}, {}};
  // An All-CV range of 4..9 becomes 1..6. The table's own extent must match, because the view
  // finds its elements from these bounds.
  for (int d = 0; d < 3; ++d) {
    const StkRange& r = s.range(d);
    v.hi[d] = r.IDL - r.IDF + 1;
    if (c.extent(d) != v.hi[d])
      misuse("the field table's extent " + std::to_string(c.extent(d)) + " in direction " +
             std::string(1, char('X' + d)) + " is not that of the All-CV range " +
             std::to_string(v.hi[d]));
  }
  return v;
}

}  // namespace

void stkReal8Exchange(StkSplit& s, const StkArray3<double>& a, bool fromOne) {
  stkExchange(s, a, fromOne);
}
void stkReal4Exchange(StkSplit& s, const StkArray3<float>& a, bool fromOne) {
  stkExchange(s, a, fromOne);
}
void stkIntExchange(StkSplit& s, const StkArray3<std::int32_t>& a, bool fromOne) {
  stkExchange(s, a, fromOne);
}

void stkSideSendRecvR8(StkSplit& s, const TSplitLink& link, bool sendFirst,
                       const StkArray3<double>& a, bool fromOne) {
  stkSideSendRecv(s, link, sendFirst, a, fromOne);
}
void stkSideSendRecvR4(StkSplit& s, const TSplitLink& link, bool sendFirst,
                       const StkArray3<float>& a, bool fromOne) {
  stkSideSendRecv(s, link, sendFirst, a, fromOne);
}
void stkSideSendRecvI4(StkSplit& s, const TSplitLink& link, bool sendFirst,
                       const StkArray3<std::int32_t>& a, bool fromOne) {
  stkSideSendRecv(s, link, sendFirst, a, fromOne);
}

// Exchanges the diagonals alone, for a caller that runs the sides itself. It waits for the
// messages of its linked diagonal partners, so they must make the call too.
void stkDiagExchangeR8(StkSplit& s, const StkArray3<double>& a, bool fromOne) {
  stkDiagExchange(s, a, fromOne);
}
void stkDiagExchangeR4(StkSplit& s, const StkArray3<float>& a, bool fromOne) {
  stkDiagExchange(s, a, fromOne);
}
void stkDiagExchangeI4(StkSplit& s, const StkArray3<std::int32_t>& a, bool fromOne) {
  stkDiagExchange(s, a, fromOne);
}

// The relative view and fromOne = true belong together: the column starts at 1, so CV numbers need
// the split's shift.
void stkExchangePhi(StkSplit& s, const StkArray4<double>& F8, std::int32_t N) {
  stkReal8Exchange(s, relativeColumn(s, F8, N), true);
}
void stkExchangeUserVar(StkSplit& s, const StkArray4<float>& F4, std::int32_t N) {
  stkReal4Exchange(s, relativeColumn(s, F4, N), true);
}

void stkExchangeFaceR4(StkSplit& s, const StkArray3<float>& a, cf::Axis d) {
  stkExchangeFace(s, a, d);
}
void stkExchangeFaceR4(StkSplit& s, const StkArray3<std::int32_t>& a, cf::Axis d) {
  stkExchangeFace(s, a, d);
}
// The face exchange applies no shift, so the column must be indexed by CV numbers, unlike the
// relative view of stkExchangePhi.
void stkExchangeFaceR8(StkSplit& s, const StkArray4<double>& a, std::int32_t N, cf::Axis d) {
  stkExchangeFace(s, a.column(N), d);
}

// The direction follows from highSide alone: true sends, false receives. The unnamed flag has no
// effect, since a single one-way message leaves nothing to order.
void stkFaceSideR4(StkSplit& s, const TSplitLink& link, bool, bool highSide,
                   const StkArray3<float>& a) {
  stkFaceSide(s, link, highSide, a);
}
void stkFaceSideR4(StkSplit& s, const TSplitLink& link, bool, bool highSide,
                   const StkArray3<std::int32_t>& a) {
  stkFaceSide(s, link, highSide, a);
}
void stkFaceSideR8(StkSplit& s, const TSplitLink& link, bool, bool highSide,
                   const StkArray3<double>& a) {
  stkFaceSide(s, link, highSide, a);
}

}  // namespace hc
