// Patches of the unstructured grid's tests, made by hand as the patch reader stores them.
#pragma once

#include <string>

#include "compile/coGEO.h"

namespace cbtest {

// A patch with its box from (x0, y0, z0) with the sizes and its direction; a Flow patch of flow
// material 1.
inline co::CoPatch uspatch(const std::string& name, co::CoPatchType type, co::CoPatchShape shape,
                           float x0, float y0, float z0, float dx, float dy, float dz,
                           int axis = 0) {
  co::CoPatch r;
  r.Name = name;
  r.Type = type;
  r.Shape = shape;
  r.Axis = axis;
  r.MatF = type == co::CoPatchType::Flow ? 1 : 0;
  co::coSetPatchBox(r, x0, dx, y0, dy, z0, dz);
  return r;
}

}  // namespace cbtest
