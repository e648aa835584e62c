// The state of the module of core/equation/uskKIVA.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/equation/acFieldsState.h"
#include "core/grid/uskService.h"
#include "les/stkLES.h"
#include "les/uskLES.h"

namespace hc {

// Rows first..first + count - 1 of the rows below: with n 4 or 6, rows of n entries each, whose
// other elements are the row's element plus off(k), k = 0..n - 1; with n 0 rows of any kind.
struct UskKIVARun {
  std::int32_t first = 0, count = 0, n = 0;
  std::array<std::int32_t, 6> off{};
};

// The rows of the system over the lists a solve walks: for the own cells of the cell list in
// its order (row r: element elem[r]), entries start[r]..start[r + 1] - 1 hold the cell's face
// terms in the order of the face list, each the element of the other cell (other) and its
// coefficient of the current solve (val); slot(2k), slot(2k + 1) are the entries of fcApos and
// fcAneg of face k of the list (k from 0), the spare entry val(n) at the end for a side that is
// no row. Made at the first solve over the lists and kept while they stay the same.
struct UskKIVARows {
  // The lists and the grid ranges the rows were made for.
  struct Key {
    std::int32_t cellCount = 0, cellFirst = 0, faceCount = 0, faceFirst = 0;
    const std::int32_t* cellList = nullptr;
    const std::int32_t* faceList = nullptr;
    std::int32_t IpCVF = 0, IpCVL = -1, IFXYZ_P = -1, IsCVL = 0;
    bool operator==(const Key&) const = default;
  };
  Key key;
  bool made = false;
  bool contiguous = false;  // the rows are the elements elem[0], elem[0] + 1, ... in order
  std::size_t lag = 0;      // the largest distance from a row to a later row its terms read
  std::vector<std::int32_t> elem, start, other, slot;
  std::vector<std::int32_t> rowOf;  // the row of each local element, -1 for none
  std::vector<std::int32_t> fill;   // work of the making: the next entry of each row
  std::vector<double> val;
  std::vector<UskKIVARun> runs;  // the rows in order, run by run
};

// The work vectors over the local cells IpCVF..IpCVL, allocated once per run.
struct UskKIVA {
  cf::Array<double, 2> KIV_B;    // current residual r
  cf::Array<double, 2> KIV_FB;   // preconditioned residual
  cf::Array<double, 2> KIV_Q;    // product vector of the search direction, -A·KIV_PK
  cf::Array<double, 2> KIV_QB;   // preconditioned product vector
  cf::Array<double, 2> KIV_PK;   // search direction
  cf::Array<double, 2> KIV_RK;   // residual saved before the trial update
  cf::Array<double, 2> KIV_WRK;  // previous sweep of the Jacobi preconditioner
  UskKIVARows rows;              // the rows of the diagonally scaled iteration
};

}  // namespace hc
