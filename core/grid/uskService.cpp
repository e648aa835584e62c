#include "core/grid/uskService.h"

#include <string>
#include <vector>

#include "core/base/acKernel.h"
#include "ftools/atStop.h"

namespace hc {

namespace {

[[noreturn]] void badPhase(const char* what, int phase) {
  throw ft::StopError(777, std::string(what) + ": no list of phase " + std::to_string(phase));
}

UskListView view(i32 count, i32 countOwn, const std::vector<i32>& list, i32 first) {
  return {count, countOwn, list.empty() ? nullptr : list.data(), first};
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

}  // namespace hc
