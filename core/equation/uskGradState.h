// The state of the module of core/equation/uskGrad.h, as the solver context holds it: the
// gradient lists of the variable of the most recent cell gradient, and the work values of the
// least-squares contributions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

// The least-squares geometry of the inner faces of one face list, which every variable's
// gradient over the list shares: per face (in list order) its POS and NEG cells and the weighted
// distances of both sides (weight times the collapsed distance, 32 bits), per local cell the
// matrix sums of those faces in the layout of the store. Made at the first gradient over the
// list and kept while the key holds.
struct UskLSMFaces {
  struct Key {
    const std::int32_t* list = nullptr;
    std::int32_t first = 0, count = -1, weight = 0;
    bool zx = false, zy = false, zz = false;
    const void* faces = nullptr;
    const void* cells = nullptr;
    std::int32_t IpCVF = 0, IpCVL = -1, IFXYZ_P = -1;
    bool operator==(const Key&) const = default;
  };
  Key key;
  bool made = false;
  std::vector<std::int32_t> P, N;
  std::vector<float> wNEG, wPOS;  // three a face
  std::vector<double> d, lu;      // three a cell, as cllsm_d and cllsm_lu
};

struct UskGradState {
  UskGradLists lists;
  UskLSMWork ls;
  // The face geometry of the lists of the variables' gradients and of the correction's.
  std::array<UskLSMFaces, 2> lsmFaces;
  std::int32_t lsmFacesNext = 0;  // the slot the next new list takes
};

}  // namespace hc
