/*
 * Hands the arguments after the program name to ModdepsMain and returns its exit status.
 */
#include <string>
#include <vector>

#include "utility/moddeps/moddeps.h"

int main(int argc, char** argv) {
  return moddeps::ModdepsMain(std::vector<std::string>(argv + 1, argv + argc));
}
