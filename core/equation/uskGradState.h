// The state of the module of core/equation/uskGrad.h, as the solver context holds it: the
// gradient lists of the variable of the most recent cell gradient, and the work values of the
// least-squares contributions.
#pragma once

#include <array>
#include <cstdint>

#include "core/grid/uskService.h"

namespace hc {

// The cells and faces the gradient of one variable walks (uskSetGradLists), kept until the next
// gradient of a variable: the poor-mesh repair of the correction gradients walks them too.
struct UskGradLists {
  std::int32_t iPHI = 0;
  std::int32_t GradPhase = 0;
  bool GradIsAll = false;     // Phase 1 or 6: every cell, every inner face
  bool GradIsFlow = false;    // Phase 2, 3, 4: the flow cells and faces
  bool GradIsStruct = false;  // Phase 5: the structure cells and faces
  std::int32_t GradNoCells = 0, GradNoFaces = 0;
  UskListView GradCellList, GradFaceList;  // list null: the identity
  bool GradHasCells = false;
  bool GradIsVel = false, GradIsTemp = false, GradIsPress = false;
};

// The work values of the least-squares contributions: the distance vector and the weights of
// the contribution being added, the matrix and right-hand side of a contribution (or of a cell
// loaded for its solve) and the cell's solution.
struct UskLSMWork {
  UskVec3 lsDR{};
  float lsWPOINT = 0, lsWNEG2 = 0, lsWPOS2 = 0;
  std::array<double, 9> lsA{};  // column by column
  std::array<double, 3> lsB{}, lsXX{};
};

struct UskGradState {
  UskGradLists lists;
  UskLSMWork ls;
};

}  // namespace hc
