/*
 * Passes the arguments after the program name to PickcaseMain and returns its status as the exit
 * status.
 */
#include <string>
#include <vector>

#include "utility/pickcase/pickcase.h"

int main(int argc, char** argv) {
  return pickcase::PickcaseMain(std::vector<std::string>(argv + 1, argv + argc));
}
