// curveplot: the columns of tables as chart curves.
#include "gui/viewers/curveplotForm.h"

int main(int argc, char** argv) {
  return curveplot::run(argc, argv);
}
