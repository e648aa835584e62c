/*
 * Hands the arguments after the program name to ValidmergeMain and returns its status.
 */
#include <string>
#include <vector>

#include "utility/validmerge/validmerge.h"

int main(int argc, char** argv) {
  return validmerge::ValidmergeMain(std::vector<std::string>(argv + 1, argv + argc));
}
