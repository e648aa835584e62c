// contourpad: contour scripts written beside the contour they build.
#include "gui/editors/MainFrm.h"

int main(int argc, char** argv) {
  return contourpad::run(argc, argv);
}
