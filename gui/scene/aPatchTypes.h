// The patch-type table of the GUIs: 42 slots of patch colours, each a name (the key of its
// colour in the settings and colour schemes), a class and a sub-index. A patch's view code is
// 99 + 16 × class + sub-index.
#pragma once

#include <QString>
#include <array>

#include "gui/scene/aTypes.h"

namespace scene {

struct TPatchType {
  QString Name;
  int Class = 0, SubIndex = 0;
  TColor Color = 0x007FFF;  // orange
  bool Transparent = false;
};

constexpr int kPatchTypeCount = 42;
using TPatchTypes = std::array<TPatchType, kPatchTypeCount + 1>;  // slots 1..42

// The one table of the program (names filled at start).
extern TPatchTypes PatchTypes;

// Fills the names, classes and sub-indices of the slots (colours stay).
void InitPatchTypeNames(TPatchTypes& types);
// The slot 1..42 of the view code: with d = code − 100, class d / 16 and sub-index d mod 16 + 1
// (truncating); 1 when no slot matches.
int PatchTypeIndex(int code);

}  // namespace scene
