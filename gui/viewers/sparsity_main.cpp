// sparsity [<.graph file> [<square size>]]: the non-zero pattern of a cell graph's matrix.
#include "gui/viewers/sparsityForm.h"

int main(int argc, char** argv) {
  return sparsity::run(argc, argv);
}
