// The state of the debug aids of the unstructured grid (core/grid/uskDebug.h) and of the
// unstructured solver's debug reports (core/equation/uskInfo.h, core/equation/uskMaxRes.h), as
// the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace hc {

struct UskDebugState {
  // The faces as the nearest-cell search reads them (acFaceCellToward), made from the grid at
  // the first search and kept for the run.
  struct Faces {
    std::vector<std::int32_t> bsCell;
    std::vector<std::array<std::int32_t, 2>> fcCells;
    std::vector<std::array<double, 3>> fcCentre, fcNormal;
    std::vector<std::array<std::uint8_t, 2>> fcFlags;
    bool made = false;
  } search;

  // The single-cell trace: whether its first stage is still to run; the inner faces of the
  // traced cell, signed (positive where the cell is the face's POS), with the neighbour across
  // each as the face stores it (negative a halo cell); its boundary faces.
  bool IsFirstTrace = true;
  std::vector<std::int32_t> TraceFaces, TraceNB, TraceBS;
  // uskInfoCellID: whether it is still to fix its cell, and the cell.
  bool IsFirstCellID = true;
  std::int32_t CellID = 0;
  // The trace cell of the solver steps (uskInfoSelectCell, 0 none) and the unit of the debug
  // file when it was chosen (0 when the file was not open).
  std::int32_t InfoCell = 0, InfoCellUnit = 0;

  // The residual uskCalcResidualAfterSolve recomputes, per local cell from IpCVF: a scratch
  // array, so the system's RP stays as the solve left it.
  std::vector<double> ResAfterSolve;
};

}  // namespace hc
