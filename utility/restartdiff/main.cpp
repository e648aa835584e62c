/*
 * Hands the arguments after the program name to RestartdiffMain and returns its code.
 */
#include <string>
#include <vector>

#include "utility/restartdiff/restartdiff.h"

int main(int argc, char** argv) {
  return restartdiff::RestartdiffMain(std::vector<std::string>(argv + 1, argv + argc));
}
