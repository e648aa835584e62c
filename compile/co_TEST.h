// Predicates of the cut-cell builder on the faces and edges of the cell it cuts.
#pragma once

#include "compile/coCutCell.h"

namespace co {

// Positions a, b (1-8) of the points around one hexahedron face, in cyclic order corner, edge
// point, corner, ...: true when one side of the face, the positions (1, 2, 3), (3, 4, 5),
// (5, 6, 7) or (7, 8, 1), holds both.
bool coOnSameFaceSide(int a, int b);

// Where the surface crosses edge (1-4) of direction dir (0-2) of the cell:
// cousFractionKind of its fraction.
int coEdgeCutKind(const CutInfo& cut, int dir, int edge);

}  // namespace co
