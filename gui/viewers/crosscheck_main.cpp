// crosscheck [<command file>]: calculation results checked against reference values.
#include "gui/viewers/crosscheckForm.h"

int main(int argc, char** argv) {
  return crosscheck::run(argc, argv);
}
