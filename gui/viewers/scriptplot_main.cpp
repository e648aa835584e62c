// scriptplot <command file>: one graph drawn from a command file.
#include "gui/viewers/scriptplotForm.h"

int main(int argc, char** argv) {
  return scriptplot::run(argc, argv);
}
