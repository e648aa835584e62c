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

// A point contribution of a least-squares gradient into cell `cell`: at the centre of a face
// (source b > 0 a boundary face, -f an inner face), or (innerFace) inner face f = -source as
// lsmInnerFace adds it to that one of its cells, the value being the other cell's.
struct UskLSMPointId {
  std::int32_t source = 0, cell = 0;
  bool innerFace = false;
  bool operator==(const UskLSMPointId&) const = default;
};

// The fit of the least-squares gradients over one face list, one cell list and one sequence of
// points, which every gradient of the same lists and points shares: per own cell of the cell
// list (rows in list order) the matrix of its normal equations, summed as its contributions come
// (the inner faces of the face list in list order, then the points in order), and those
// contributions: the other cell of each face or the place of each point in the sequence, with
// its weighted distance (weight times the collapsed distance, 32 bits). Made at the first
// gradient of a key and kept while the key holds.
struct UskLSMPlan {
  struct Key {
    const std::int32_t* faceList = nullptr;
    std::int32_t faceFirst = 0, faceCount = -1;
    const std::int32_t* cellList = nullptr;
    std::int32_t cellFirst = 0, cellCount = -1;
    std::int32_t weight = 0;
    bool zx = false, zy = false, zz = false;
    const void* faces = nullptr;
    const void* cells = nullptr;
    const void* bfaces = nullptr;
    std::int32_t IpCVF = 0, IpCVL = -1, IsCVL = -1, IFXYZ_P = -1, IFBS_L = -1;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    std::int32_t other = 0;  // the other cell (faces), the place of the point (points)
    UskVec3 w{};
  };
  Key key;
  std::vector<UskLSMPointId> points;
  bool made = false;
  std::vector<std::int32_t> cells;              // the cell of each row
  std::vector<std::int32_t> faceOff, pointOff;  // rows + 1 each: the row's entries
  std::vector<Entry> faceEntries, pointEntries;
  // Planar: every row solves the unknowns pi, pj alone (the third diagonal is at most
  // kSolveTiny), and mat holds per row a(pi, pi), a(pj, pj), a(pi, pj) and the determinant of
  // the pair; else the diagonal and the upper part (1,2), (1,3), (2,3).
  bool planar = false;
  std::int32_t pi = 0, pj = 1;
  std::vector<double> mat;
};

struct UskGradState {
  UskGradLists lists;
  UskLSMWork ls;
  // The fits of the gradients made last (the variables', the correction's, a field's).
  std::array<UskLSMPlan, 3> lsmPlans;
  std::int32_t lsmPlansNext = 0;  // the slot the next new fit takes
  // The points of the gradient being formed (uskLSMPoint) and their values.
  std::vector<UskLSMPointId> lsmPoints;
  std::vector<double> lsmPointValues;
};

}  // namespace hc
