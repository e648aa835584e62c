// Cell marking of the structured grid: every cell gets its flow material, structure material
// and porous model. The domain sets the start state; the patches then paint their materials
// into the cells inside them, in an order of patch types that decides which patch wins, and
// each patch becomes its grid objects (costObj.h). At the end the grid file and, when the case
// asks for them, the debug VTK files are written.
#pragma once

#include <cstdint>

#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/costGEO.h"
#include "compile/costGEO_3D.h"
#include "compile/costObj.h"

namespace co {

// How the inside of a patch is told: every cell of its box, the 2-D body mask cbody2d, or
// the 3-D body mask cbody3d.
enum class CostBodyMode { Box = 1, Body2D = 2, Body3D = 3 };

// The whole stage: the domain's start state (with the cyclic layers) and its listing items,
// the marking of every patch with its objects, the grid file, the debug VTK files.
void costBuildCells(CostMarking& w);

// The domain's start state: every cell without material, then flow material 1 (Flow domain)
// or structure material 1 (Struct domain) in the inner cells and in both boundary layers of
// every cyclic axis of more than one cell. Returns the listing text of the start state.
std::string costInitDomain(CostGrid& g, const CoMainSet& m, CoDomainKind domain);

// The patch passes over the first patch table, then the objects' post-processing and their
// listing.
void costMarkPatches(CostMarking& w);

// The patch's box of cells, within the inner ranges.
CostBox costPatchBox(const CostGrid& g, const CoPatch& p);

// True when the cell lies inside the body of the current patch (patch-box cells only).
bool costInsideBody(const CostGrid& g, CostBodyMode mode, std::int32_t ix, std::int32_t iy,
                    std::int32_t iz);

// The handlers of the patch types: patch number n (1-based) with its body mode.
void costBlockPatch(CostMarking& w, int n, CostBodyMode mode);
void costBSPatch(CostMarking& w, int n, CostBodyMode mode);
void costFlowPatch(CostMarking& w, int n, CostBodyMode mode);
void costStructPatch(CostMarking& w, int n, CostBodyMode mode);
void costPorousPatch(CostMarking& w, int n, CostBodyMode mode);
void costVolumePatch(CostMarking& w, int n, CostBodyMode mode);
void costSurfacePatch(CostMarking& w, int n, CostBodyMode mode);
void costPointPatch(CostMarking& w, int n, CostBodyMode mode);

// The whole grid file of the structured grid (slot 7): the header (coWriteGridFile), the sizes
// and axes, the byte fields MatF, MatS, ModelFS of the kinds the case has, the number of
// active objects and their records. A failed write is message 29.
void costWriteGridStructured(CostMarking& w);
// The rows of one per-cell byte array, and one object record, to the open grid file.
void costWriteByteField(CoDiag& d, bool isbin, const CostGrid& g, const cf::Array3<std::int8_t>& a);
void costWriteGridObject(CoDiag& d, bool isbin, const CostGrid& g, const CoObject& o);

}  // namespace co
