/*
 * Runs ArgechoMain on the arguments after argv[0] and exits with its result.
 */
#include <string>
#include <vector>

#include "utility/argecho/argecho.h"

int main(int argc, char** argv) {
  return argecho::ArgechoMain(std::vector<std::string>(argv + 1, argv + argc));
}
