#include "core/grid/uskService.h"

#include <string>
#include <vector>

#include "fmpich/ntMpich.h"
#include "ftools/atStop.h"

namespace hc {

namespace {

using i32 = std::int32_t;

[[noreturn]] void badPhase(const char* what, int phase) {
  throw ft::StopError(777, std::string(what) + ": no list of phase " + std::to_string(phase));
}

UskListView view(i32 count, i32 countOwn, const std::vector<i32>& list, i32 first) {
  return {count, countOwn, list.empty() ? nullptr : list.data(), first};
}

// The non-blocking transfers of each element type.
void isend(const double* b, int n, int peer, int tag, MPI_Request& r) {
  ntIsendR8(tag, b, n, peer, r);
}
void isend(const float* b, int n, int peer, int tag, MPI_Request& r) {
  ntIsendR4(tag, b, n, peer, r);
}
void isend(const i32* b, int n, int peer, int tag, MPI_Request& r) {
  ntIsendI4(tag, b, n, peer, r);
}
void irecv(double* b, int n, int peer, int tag, MPI_Request& r) {
  ntIrecvR8(tag, b, n, peer, r);
}
void irecv(float* b, int n, int peer, int tag, MPI_Request& r) {
  ntIrecvR4(tag, b, n, peer, r);
}
void irecv(i32* b, int n, int peer, int tag, MPI_Request& r) {
  ntIrecvI4(tag, b, n, peer, r);
}

// Column i of the send and receive buffers serves neighbour i.
template <class T>
void exchange(UskGrid& g, std::span<T> a, std::vector<T>& sb, std::vector<T>& rb, int tag) {
  if (g.NoSubNB == 0) return;
  if (a.size() < static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1))
    throw ft::StopError(777, "halo exchange: the array does not hold every local cell");
  const std::size_t rows = static_cast<std::size_t>(g.NoCellHALO) + 1;
  const std::size_t need = rows * (static_cast<std::size_t>(g.NoSubNB) + 1);
  if (sb.size() < need) sb.assign(need, T{});
  if (rb.size() < need) rb.assign(need, T{});
  std::vector<MPI_Request> req(2 * static_cast<std::size_t>(g.NoSubNB));
  const auto at = [&](i32 cell) -> T& { return a[static_cast<std::size_t>(cell - g.IpCVF)]; };
  for (i32 i = 1; i <= g.NoSubNB; ++i) {
    const i32 peer = g.usidsubnb(i);
    T* scol = sb.data() + rows * static_cast<std::size_t>(i - 1);
    T* rcol = rb.data() + rows * static_cast<std::size_t>(i - 1);
    irecv(rcol, g.NoCellHALO, peer, tag, req[2 * static_cast<std::size_t>(i - 1)]);
    std::size_t k = 0;
    for (i32 f = g.IFXYZ_L + 1; f <= g.IFXYZ_P; ++f) {
      if (g.HaloFaces(f).SubDom != peer) continue;
      const UskFaceXYZ& r = g.facexyz(f);
      scol[k++] = at(r.POS >= 1 ? r.POS : r.NEG);
    }
    isend(scol, g.usnumsubnb(i), peer, tag, req[2 * static_cast<std::size_t>(i - 1) + 1]);
  }
  ntWaitAll(static_cast<int>(req.size()), req.data());
  for (i32 i = 1; i <= g.NoSubNB; ++i) {
    const i32 peer = g.usidsubnb(i);
    const T* rcol = rb.data() + rows * static_cast<std::size_t>(i - 1);
    std::size_t k = 0;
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

UskListView uskPhaseCellList(const UskGridService& s, int phase) {
  switch (phase) {
    case 1:
    case kUskPhaseSpace:
      return uskCellList(s, kUskPhaseSpace);
    case 2:
    case 3:
    case kUskPhaseFlow:
      return uskCellList(s, kUskPhaseFlow);
    case kUskPhaseStruct:
      return uskCellList(s, kUskPhaseStruct);
    default:
      return {};
  }
}

void uskSetPhaseCellList(UskGridService& s, int phase) {
  s.PhaseCells = uskPhaseCellList(s, phase);
}

void uskSetPhaseFaceList(UskGridService& s, int phase) {
  switch (phase) {
    case 1:
    case kUskPhaseSpace:
      s.PhaseFaces = uskFaceList(s, kUskPhaseSpace);
      return;
    case 2:
    case 3:
    case kUskPhaseFlow:
      s.PhaseFaces = uskFaceList(s, kUskPhaseFlow);
      return;
    case kUskPhaseStruct:
      s.PhaseFaces = uskFaceList(s, kUskPhaseStruct);
      return;
    default:
      s.PhaseFaces = {};
  }
}

void uskReal8Exchange(UskGrid& g, std::span<double> a) {
  exchange(g, a, g.ussendbufr8, g.usrecvbufr8, 1001);
}
void uskReal4Exchange(UskGrid& g, std::span<float> a) {
  exchange(g, a, g.ussendbufr, g.usrecvbufr, 1002);
}
void uskIntExchange(UskGrid& g, std::span<std::int32_t> a) {
  exchange(g, a, g.ussendbufi, g.usrecvbufi, 1005);
}

}  // namespace hc
