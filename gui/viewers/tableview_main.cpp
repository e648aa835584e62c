// tableview [<DAT file>]: a column of a DAT table drawn over its first column.
#include "gui/viewers/tableviewForm.h"

int main(int argc, char** argv) {
  return tableview::run(argc, argv);
}
