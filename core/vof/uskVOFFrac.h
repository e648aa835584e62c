// The liquid fractions of the faces of the unstructured grid from the node values of the
// volume fraction VOF (the "Vert2Face" step of the free-surface step, core/vof/uskVOF.h):
// the part of each face's area where the values, interpolated linearly along its edges, lie on
// the liquid side of 0.5. Inner faces get it in fcFracVOF, boundary faces of flow cells as the
// boundary value of VOF.
//
// A node's side is that of acVofSide (core/case/acScheme.h): -1 below 0.4999, +1 above 0.5001,
// 0 (counted wet) between. A face whose n nodes (3 to 6) are all dry has the fraction 0, all
// wet 1; any other face its wet polygon's area over the face's area, clipped to 0..1 (NaN 1).
// On the cylindrical-sector grid the wet polygon is measured like the faces themselves
// (cf::uskCylPolygonArea).
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/uskFlux.h"
#include "core/grid/uskService.h"

namespace hc {

// The boundary-face flag that marks a face of the grid's interface (the grid writer sets it).
inline constexpr std::uint16_t kUskFaceVOFMark = 4096;

// Whether the node lists of cells and faces are the sub-domain copies (a grid read for a
// parallel run keeps them; a serial one the lists of the whole grid).
inline bool uskVOFSubDomLists(const UskGrid& g) {
  return !g.face_xyz_nodes_sd.empty();
}

// What the face fractions read: the grid (faces, nodes, node lists), whether the node lists
// are the sub-domain copies, and the node values (CELL_NODES, node n at n).
struct UskVOFFracKit {
  const UskGrid* g = nullptr;
  bool parallel = false;
  UskView<const float> nodeVOF;
};
// The face fractions of grid g read node values nodeVOF (a view from node 1 on).
UskVOFFracKit uskVOFFracKit(const UskGrid& g, UskView<const float> nodeVOF);

// A face's polygon: its n nodes' coordinates and values in list order, the first repeated at
// n (closing the polygon).
struct UskVOFFacePoly {
  int n = 0;
  std::array<UskVec3, kUskFaceNodeSlots + 1> x{};
  std::array<float, kUskFaceNodeSlots + 1> v{};
};

// The class of a face by its nodes' sides.
enum class UskVOFFaceClass : int { Cut = 0, Wet = 1, Dry = 2 };

// Gathers the nodes of the list (up to the first 0 or the sixth) into poly and classifies the
// face: Dry when all n have side -1, Wet when all n have side >= 0, else Cut.
UskVOFFaceClass uskVOFFaceNodes(const UskVOFFracKit& k, const UskFaceNodes& nodes,
                                UskVOFFacePoly& poly);

// The area of the wet part of the face: the polygon of the wet nodes and the points where an
// edge between a node of side -1 and one of side +1 reaches 0.5.
float uskVOFWetArea(const UskVOFFacePoly& poly, bool cylindrical);

// The liquid fraction of inner face `face` (boundary false) or of boundary face `face`.
float uskVOFFaceFraction(const UskVOFFracKit& k, i32 face, bool boundary);

// The lists the fractions are written for: the local inner faces, the contact faces (their
// fraction again, as the inner faces have it), the local boundary faces 1..IFBS_L.
struct UskVOFFaceLists {
  UskListView inner, contact;
  i32 IFBS_L = 0;
};

// The "Vert2Face" step: fcFracVOF zeroed over all of it (fracCount values from face 1), then
// the fraction of every face of lists.inner and lists.contact; FBV (the VOF column of the
// boundary values) gets the fraction of every boundary face whose cell has a flow material
// (the others keep their value).
void uskVOFVertToFace(const UskVOFFracKit& k, const UskVOFFaceLists& lists,
                      UskView<float> fcFracVOF, i32 fracCount, UskView<double> FBV);

}  // namespace hc
