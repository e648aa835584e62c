/*
 * Maps the phase codes of the variable table to the space, flow or structure lists, and stores the
 * chosen view as the service's current one. A stored view points into the vectors of the lists, so
 * it must be selected again after they are rebuilt.
 */
#include "core/grid/uskService.h"

#include <string>
#include <vector>

#include "ftools/atStop.h"

namespace hc {

void uskNoPhaseList(const char* what, int phase) {
  throw ft::StopError(777, std::string(what) + ": no list of phase " + std::to_string(phase));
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
      // The empty view makes loops run zero times, where uskCellList would stop.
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
