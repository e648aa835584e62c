/*
 * Passes the arguments after the program name to RegridMain and returns its status as the exit
 * status.
 */
#include <string>
#include <vector>

#include "utility/regrid/regrid.h"

int main(int argc, char** argv) {
  return regrid::RegridMain(std::vector<std::string>(argv + 1, argv + argc));
}
