/*
 * Runs updatepick and hands its result back as the exit status.
 */
#include "utility/updatepick/updatepick.h"

int main() {
  return updatepick::UpdatepickMain();
}
