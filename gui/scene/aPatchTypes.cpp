/*
 * Fills the patch-type table at program start and maps view codes to its slots; both sides rely on
 * the same layout, ten slots of class 1 and then eight for each of classes 2 to 5.
 */
#include "gui/scene/aPatchTypes.h"

namespace scene {

namespace {

// Slots 1..10 are class 1; four classes of eight follow.
constexpr int kClassOneCount = 10, kGroupCount = 8;

TPatchTypes MakePatchTypes() {
  TPatchTypes t;
  InitPatchTypeNames(t);
  return t;
}

}  // namespace

TPatchTypes PatchTypes = MakePatchTypes();

void InitPatchTypeNames(TPatchTypes& types) {
  static const char* const kClassOne[kClassOneCount] = {
      "FS_Patch",    "SF_Patch", "SS_Patch",     "VOL_Patch", "SURF_Patch",
      "POINT_Patch", "BS_Patch", "BSWall_Patch", "D_Patch",   "DWall_Patch"};
  static const char* const kGroups[4] = {"BLOCK.", "STRUCT.", "FLOW.", "POROUS."};
  for (int s = 1; s <= kClassOneCount; ++s) {
    types[s].Name = kClassOne[s - 1];
    types[s].Class = 1;
    types[s].SubIndex = s;
  }
  for (int g = 0; g < 4; ++g)
    for (int n = 1; n <= kGroupCount; ++n) {
      // Group 1, number 3 lands in slot 10 + 8 + 3 = 21, named STRUCT.3 with class 3.
      TPatchType& t = types[kClassOneCount + g * kGroupCount + n];
      t.Name = QString(kGroups[g]) + QString::number(n);
      t.Class = g + 2;
      t.SubIndex = n;
    }
}

// Code 150 gives d = 50, class 3, sub-index 3 and slot 21. Codes below 100 match no class and give
// 1.
int PatchTypeIndex(int code) {
  const int d = code - 100;
  const int cls = d / 16, sub = d % 16 + 1;
  if (cls == 1 && sub >= 1 && sub <= kClassOneCount) return sub;
  if (cls >= 2 && cls <= 5 && sub >= 1 && sub <= kGroupCount)
    return kClassOneCount + (cls - 2) * kGroupCount + sub;
  return 1;
}

}  // namespace scene
