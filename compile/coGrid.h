// The grid tables of casebuild: the counts the grid stages leave behind (zero until a grid is
// built).
#pragma once

#include <cstdint>

#include "compile/costGEO.h"

namespace co {

struct CoGridCounts {
  // structured grid: cells per axis including the two boundary cells (1 on a degenerate axis)
  std::int32_t NX = 0, NY = 0, NZ = 0;
  // unstructured grid
  std::int32_t NoCELLS = 0, NoFaceALL = 0, NoFaceXYZ = 0, NoFaceBS = 0, NoFaceFS = 0;
  std::int32_t NoNodes = 0;
  std::int32_t NFX = 0, NFY = 0, NFZ = 0;
  std::int32_t MaxLevel = 0;  // [Unstructed Cartesian Grid] MaxLevel
  bool IsCUTCELL = false;     // [Unstructed Cartesian Grid] IsCUTCELL
  // cyclic boundaries (-1: not set)
  std::int32_t CycleBC_ID_X = -1, CycleBC_ID_Y = -1, CycleBC_ID_Z = -1;
  bool IsCycleBC_Incl = false;
  std::int32_t CycleBC_ID_AXY = -1, CycleBC_ID_BXY = -1;
  float VecAC[3] = {0, 0, 0};
  float VecBD[3] = {0, 0, 0};
};

}  // namespace co
