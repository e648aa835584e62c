// The unstructured grid stage of casebuild: its state (settings, base grid, the stores the
// steps build) and the driver that runs its 37 steps in order, from the boundary layers of the
// contours to the patch coordinate files, each step a direct call of its routine.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "compile/coCutBoundLayer.h"
#include "compile/coGEO.h"
#include "compile/coPOLYHED.h"
#include "compile/cousCELL.h"
#include "compile/cousCycBC.h"
#include "compile/cousGEO.h"
#include "compile/cousPIZ.h"
#include "compile/cousRAY.h"
#include "compile/cousREFI.h"
#include "compile/cousdata.h"

namespace co {

struct CoContext;

inline constexpr int kCousSteps = 37;  // the steps of the stage

// The state of the unstructured grid, from the grid sections to the end of the compilation.
struct CousState {
  CousGridKeys keys;  // [Unstructed Cartesian Grid]
  CousBaseGrid base;  // base grid, level arrays, octree tables
  // medium of the space no object claims: 0 Block domain, 1 flow material 1, 32 structure
  // material 1
  std::int16_t PRPSDomain = 0;
  CousLevelZones zones;        // least levels inside Volume patches
  bool DbgCellTrace = false;   // the cut pass traces the debug cell
  bool IsOutFaceALL = false;   // L(IsOutFaceALL): every face into the VTK face file
  CousRays rays;               // crossings of the fine grid lines with the objects
  CousOctree oct;              // the octree, from the refinement to the faces
  CousRefineState refi;        // the refinement's work values and counters
  CousGrid grid;               // cells, cell flags, faces and nodes of the flat grid
  CousNodeKeys nodekeys;       // node keys of the node builders, cut nodes
  CousCutFaceCounts cutfaces;  // counters of the cut grid's face builder
  CoPHOutput ph;               // polyhedral output counts
  CoCBL cbl;                   // cut boundary layers
  CousInclined incl;           // the inclined cyclic pair
  CousPIG pig;                 // the periodic inlet generator zone
  // the reordering: new number of old cell c at c - 1, and the inverse (empty: no reordering)
  std::vector<std::int64_t> NewCellID, OldCellID;
  // the last step the stage runs: kCousSteps, all of them; a test of a step ends it there
  // (16: before the boundary layers are built, 17: after it)
  int LastStep = kCousSteps;
};

// The stage, after the patches and objects are read and the domain is listed: the 37 steps in
// order; a step that gives a non-zero code ends the stage (no later step runs), as does the
// step s.LastStep.
void cousBuildUnstructuredGrid(CoContext& c);

// The medium of the domain's free space for the kind of its Domain statement.
std::int16_t cousDomainMedium(CoDomainKind kind);
// The new number of cell c after the reordering (c itself while there is none, and for a
// number outside the cells).
std::int32_t cousNewCellID(const CousState& s, std::int32_t c);
// Drops the contour segments of the 2DBody patches and the triangles of the 3DBody patches of
// the first table, which the rays no longer need; the #X_ table keeps its geometry.
void cousFreePatchGeometry(CoPatches& p);
// Releases what the stage leaves allocated, in its order: level arrays, the octree and node
// keys when a step ended the stage before they were released, cells with their flags, faces,
// nodes, the level zones, the reordering.
void cousReleaseGrid(CousState& s);

}  // namespace co
