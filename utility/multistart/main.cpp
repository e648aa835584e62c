/*
 * Runs multistart and returns its status as the exit code.
 */
#include "utility/multistart/multistart.h"

int main() {
  return multistart::MultistartMain();
}
