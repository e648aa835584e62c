/*
 * Hands out views of a phase's cell and face lists, and refreshes the halo cells of a field from
 * the neighbouring subdomains. The public exchanges differ only in element type, whose small
 * struct picks the grid's buffers, the tag and the message calls for one shared template. That
 * template packs a column per neighbour, waits for all messages and then unpacks, so the grid's
 * buffers are working space overwritten by later calls.
 */
#include "core/uskService.h"

#include <string>
#include <vector>

#include "fmpich/ntMpich.h"
#include "ftools/atStop.h"

namespace hc {

namespace {

using i32 = std::int32_t;

// Being noreturn, it lets the default branches of the list functions end without a return value.
[[noreturn]] void badPhase(const char* what, int phase) {
  throw ft::StopError(777, std::string(what) + ": no list of phase " + std::to_string(phase));
}

UskListView view(i32 count, i32 countOwn, const std::vector<i32>& list, i32 first) {
  return {count, countOwn, list.empty() ? nullptr : list.data(), first};
}

// The buffers and the message calls of each element type.
struct R8 {
  // Each element type has its own tag, so a receive of one type can't match a message of another.
  static constexpr int kTag = 1001;
  static std::vector<double>& send(UskGrid& g) { return g.ussendbufr8; }
  static std::vector<double>& recv(UskGrid& g) { return g.usrecvbufr8; }
  static void isend(const double* b, int n, int peer, MPI_Request& r) {
    ntIsendR8(kTag, b, n, peer, r);
  }
  static void irecv(double* b, int n, int peer, MPI_Request& r) { ntIrecvR8(kTag, b, n, peer, r); }
};
struct R4 {
  static constexpr int kTag = 1002;
  static std::vector<float>& send(UskGrid& g) { return g.ussendbufr; }
  static std::vector<float>& recv(UskGrid& g) { return g.usrecvbufr; }
  static void isend(const float* b, int n, int peer, MPI_Request& r) {
    ntIsendR4(kTag, b, n, peer, r);
  }
  static void irecv(float* b, int n, int peer, MPI_Request& r) { ntIrecvR4(kTag, b, n, peer, r); }
};
struct I4 {
  static constexpr int kTag = 1005;
  static std::vector<i32>& send(UskGrid& g) { return g.ussendbufi; }
  static std::vector<i32>& recv(UskGrid& g) { return g.usrecvbufi; }
  static void isend(const i32* b, int n, int peer, MPI_Request& r) {
    ntIsendI4(kTag, b, n, peer, r);
  }
  static void irecv(i32* b, int n, int peer, MPI_Request& r) { ntIrecvI4(kTag, b, n, peer, r); }
};

// The span starts at cell IpCVF and must reach the highest halo cell. The neighbours must make the
// same call, or the wait can't finish.
template <class Kind, class T>
void exchange(UskGrid& g, std::span<T> a) {
  if (g.NoSubNB == 0) return;
  const std::size_t rows = static_cast<std::size_t>(g.NoCellHALO) + 1;
  std::vector<T>& sb = Kind::send(g);
  std::vector<T>& rb = Kind::recv(g);
  const std::size_t need = rows * (static_cast<std::size_t>(g.NoSubNB) + 1);
  if (sb.size() < need) sb.assign(need, T{});
  if (rb.size() < need) rb.assign(need, T{});
  std::vector<MPI_Request> req(2 * static_cast<std::size_t>(g.NoSubNB));
  const auto at = [&](i32 cell) -> T& { return a[static_cast<std::size_t>(cell - g.IpCVF)]; };
  for (i32 i = 1; i <= g.NoSubNB; ++i) {
    const i32 peer = g.usidsubnb(i);
    T* scol = sb.data() + rows * static_cast<std::size_t>(i - 1);
    T* rcol = rb.data() + rows * static_cast<std::size_t>(i - 1);
    // NoCellHALO is only an upper bound here, as the sender sets the real length and a shorter
    // message is allowed.
    Kind::irecv(rcol, g.NoCellHALO, peer, req[2 * static_cast<std::size_t>(i - 1)]);
    std::size_t k = 0;
    for (i32 f = g.IFXYZ_L + 1; f <= g.IFXYZ_P; ++f) {
      if (g.HaloFaces(f).SubDom != peer) continue;
      const UskFaceXYZ& r = g.facexyz(f);
      // The halo side of a face is stored negated: with POS = -25 and NEG = 7, cell 7 is sent here
      // and cell 25 is filled after the wait.
      scol[k++] = at(r.POS >= 1 ? r.POS : r.NEG);
    }
    Kind::isend(scol, g.usnumsubnb(i), peer, req[2 * static_cast<std::size_t>(i - 1) + 1]);
  }
  ntWaitAll(static_cast<int>(req.size()), req.data());
  for (i32 i = 1; i <= g.NoSubNB; ++i) {
    const i32 peer = g.usidsubnb(i);
    const T* rcol = rb.data() + rows * static_cast<std::size_t>(i - 1);
    std::size_t k = 0;
    // The k-th value belongs to the k-th face shared with this peer, so both ranks must hold their
    // common faces in the same order.
    for (i32 f = g.IFXYZ_L + 1; f <= g.IFXYZ_P; ++f) {
      if (g.HaloFaces(f).SubDom != peer) continue;
      const UskFaceXYZ& r = g.facexyz(f);
      at(r.POS < 0 ? -r.POS : -r.NEG) = rcol[k++];
    }
  }
}

}  // namespace

UskListView uskCellList(const UskGridService& s, int phase) {
  const UskLists& l = s.lists;
  const UskGrid& g = s.grid;
  switch (phase) {
    case kUskPhaseFlow:
      return view(l.NoFlowCells, l.NoFlowCellsOwn, l.clFlowList, g.IpCVF);
    case kUskPhaseStruct:
      return view(l.NoStructCells, l.NoStructCellsOwn, l.clStructList, g.IpCVF);
    case kUskPhaseSpace:
      // This phase has no list: the pointer is null and the counts are negated, so cells 1 to 10
      // give -10 with first = 1.
      return {-(g.IpCVL - g.IpCVF + 1), -(g.IsCVL - g.IsCVF + 1), nullptr, g.IpCVF};
    default:
      badPhase("uskCellList", phase);
  }
}

UskListView uskFaceList(const UskGridService& s, int phase) {
  const UskLists& l = s.lists;
  switch (phase) {
    case kUskPhaseFlow:
      return view(l.NoFlowFaces, l.NoFlowFacesOwn, l.fcFlowList, 1);
    case kUskPhaseStruct:
      return view(l.NoStructFaces, l.NoStructFacesOwn, l.fcStructList, 1);
    case kUskPhaseSpace:
      return {-s.grid.IFXYZ_P, -s.grid.IFXYZ_L, nullptr, 1};
    default:
      badPhase("uskFaceList", phase);
  }
}

UskListView uskContactFaceList(const UskGridService& s) {
  return view(s.lists.NoFCFaces, s.lists.NoFCFacesOwn, s.lists.fcFCList, 1);
}

void uskReal8Exchange(UskGrid& g, std::span<double> a) {
  exchange<R8>(g, a);
}
void uskReal4Exchange(UskGrid& g, std::span<float> a) {
  exchange<R4>(g, a);
}
void uskIntExchange(UskGrid& g, std::span<std::int32_t> a) {
  exchange<I4>(g, a);
}

}  // namespace hc
