// The periodic inlet generator zone of the unstructured grid (C(PIG.INLET), R(PIG.Size)).
//
// The stretch z = 0 .. SizePIG of the domain becomes a periodic channel that feeds a developed
// flow into the rest: the faces in the plane z = SizePIG become the faces of the inlet object
// (their cell below leaves them), each inlet face at z = 0 becomes an inner face from the zone's
// cell below that plane to the zone's bottom cell (the object "CYCLE_BS_Z"), the zone's cells
// the object "PIG_VOLUME"; after the reordering <case>.kpig gives, for every inlet face, the
// zone's cell below the plane and the flow cell above it (casefile/kpig.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "casefile/spedat.h"
#include "compile/coGEO.h"
#include "compile/coGrid.h"
#include "compile/coMainSet.h"
#include "compile/cousGEO.h"
#include "compile/cousdata.h"

namespace co {

struct CousState;

// The model's state, kept for the whole compile.
struct CousPIG {
  bool IsPIG = false;           // the zone is set up
  float SizePIG = 0;            // the zone's length along Z, on a plane of Z faces
  std::int32_t NoPIGFaces = 0;  // faces of the inlet object
  std::int32_t IZlastPIG = 0;   // the base Z layer whose top SizePIG is; 0 none (listing only)
  // for inlet face k (in face order): the cell above its plane face and the cell below it
  std::vector<std::int32_t> cellposid_in, cellnegid_in;
};

// What the set-up reads and changes.
struct CousPIGWork {
  CoDiag& d;
  const cf::SpeDatTables& spe;
  const CoDomainBox& dom;
  const CousGridKeys& keys;
  const CousBaseGrid& b;
  bool cyl;
  CousGrid& grid;
  CoObjects& o;
  CoGridCounts& counts;  // CycleBC_ID_Z
  CousPIG& pig;
};

// The set-up, when C(PIG.INLET) exists: the checks of the inlet object and of R(PIG.Size),
// SizePIG moved to the top of its base layer, the plane faces paired with the inlet faces, both
// rewired, the objects "CYCLE_BS_Z" and "PIG_VOLUME", the listing "PIG parameters". Every
// failure stops the compile (172, 173, 1, 72, 174, 175); a zone without cells is warning 103.
void cousReadPIG(CousPIGWork& w);

// The first base Z layer (1 .. NZb) whose cell holds z within 1 % of its height, scanning the
// level-0 entries of the base layers themselves (every 2^MaxLevel-th fine index on a grid refined
// along Z), and its top; 0 and z itself when there is none.
std::int32_t cousPIGLayer(const CousBaseGrid& b, float z, float& top);

// What the writer reads and changes: the zone's lists in us.pig, the grid, the reordering.
struct CousPIGOutput {
  CoDiag& d;
  std::string prefix;  // the case path
  const CoDomainBox& dom;
  CoSolverSet& solver;  // the pressure-reference point and its cell
  CousState& us;
};

// Without the zone: an older <case>.kpig is deleted. With it: the two cell lists in the final
// numbering, the pressure-reference point moved into the zone when no cell holds it or its cell
// lies at or above SizePIG (IDCVPFZERO its cell), <case>.kpig written (76 " .kpig" when it
// cannot be), the lists released.
void cousWritePIG(CousPIGOutput& w);

}  // namespace co
