/*
 * Hands over to DumpdiffMain and returns its status as the exit code.
 */
#include "utility/dumpdiff/dumpdiff.h"

int main() {
  return dumpdiff::DumpdiffMain();
}
