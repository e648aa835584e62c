// The unstructured grid stage of casebuild: its state (settings, base grid, the stores the
// steps build) and the driver that runs its 37 steps in order, from the boundary layers of the
// contours to the patch coordinate files.
//
// The driver calls every step through one table of named calls (CousCalls), so that a test
// can watch the order; cousStageCalls() holds the compiler's own routines.
#pragma once

#include <cstdint>
#include <functional>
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

// The state of the unstructured grid, from the grid sections to the end of the compilation.
struct CousState {
  CousGridKeys keys;  // [Unstructed Cartesian Grid]
  CousBaseGrid base;  // base grid, level arrays, octree tables
  // medium of the space no object claims: 0 Block domain, 1 flow material 1, 32 structure
  // material 1
  std::int16_t PRPSDomain = 0;
  CousLevelZones zones;        // least levels inside Volume patches
  bool DbgCellTrace = false;   // the leaf walk marks the debug cell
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
};

// The steps' calls, each named after the routine it runs (step numbers in the comments).
struct CousCalls {
  std::function<void(CoContext&, int)> coCutBoundLayers;                // 1, 17, 22 (stage code)
  std::function<void(CoContext&)> cousReadLevelZones;                   // 3
  std::function<int(CoContext&)> cousCastRays;                          // 5
  std::function<void(CoContext&)> cousFreePatchGeometry;                // 6
  std::function<void(CoContext&)> coMoveRayCrossings;                   // 7 (cut grid)
  std::function<int(CoContext&)> cousRefineCells;                       // 8
  std::function<int(CoContext&)> cousFreeRays;                          // 9
  std::function<int(CoContext&)> cousCreateUNCells;                     // 10
  std::function<int(CoContext&)> cousCreateUNFaces;                     // 11
  std::function<void(CoContext&)> cousTestCellsFaces;                   // 12
  std::function<void(CoContext&)> cousFreeOctree;                       // 14
  std::function<void(CoContext&)> coCutNodes;                           // 15 (cut grid)
  std::function<void(CoContext&)> cousCreateUNNodes;                    // 15
  std::function<void(CoContext&)> cousSetFaceNodes;                     // 15
  std::function<void(CoContext&)> coOrientFSFaces;                      // 16
  std::function<void(CoContext&)> cousSetCellObjects;                   // 18
  std::function<void(CoContext&, int)> cousCyclicStage;                 // 19 (step code)
  std::function<void(CoContext&)> cousReadPIG;                          // 20
  std::function<int(CoContext&)> coReorderCells;                        // 21
  std::function<void(CoContext&)> cousPrintObjects;                     // 24
  std::function<void(CoContext&)> cousWritePIG;                         // 25
  std::function<void(CoContext&)> coTestCutCells;                       // 26 (cut grid)
  std::function<void(CoContext&)> cousApplyXPatches;                    // 27
  std::function<void(CoContext&)> cousWriteGrid;                        // 28
  std::function<void(CoContext&, int)> coSplitDomains;                  // 29 (code)
  std::function<void(CoContext&)> unParAddNodes;                        // 30
  std::function<void(CoContext&)> cousWriteCutCellsVTK;                 // 31 (cut grid)
  std::function<void(CoContext&, int)> cousWriteCutFacesVTK;            // 31 (cut grid; mode)
  std::function<void(CoContext&)> cousWriteCellsVTK;                    // 31
  std::function<void(CoContext&, int)> cousWriteFacesVTK;               // 31 (mode)
  std::function<void(CoContext&)> cousWriteVTKGeometry;                 // 32
  std::function<void(CoContext&)> coWriteCellOrder;                     // 33
  std::function<void(CoContext&)> coTestOneCell;                        // 34 (cut grid)
  std::function<void(CoContext&)> coTestOneFace;                        // 34 (cut grid)
  std::function<void(CoContext&)> coWriteCellGraph;                     // 35
  std::function<void(CoContext&)> coSumArea;                            // 36
  std::function<void(CoContext&, std::string_view)> usWriteInPatchXYZ;  // 37 (patch name)
};

// The compiler's routines for the steps.
const CousCalls& cousStageCalls();

// The stage, after the patches and objects are read and the domain is listed: the 37 steps in
// order; a step that gives a non-zero code ends the stage (no later step runs).
void cousBuildUnstructuredGrid(CoContext& c);
void cousBuildUnstructuredGrid(CoContext& c, const CousCalls& calls);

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
