// finwizard: finmesh's input file filled in by a dialog, and finmesh run on it.
#include "gui/editors/finwizardForm.h"

int main(int argc, char** argv) {
  return finwizard::run(argc, argv);
}
