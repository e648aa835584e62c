/*
 * Passes the arguments after the program's name to LatheMain.
 */
#include <string>
#include <vector>

#include "utility/lathe/lathe.h"

int main(int argc, char** argv) {
  return lathe::LatheMain(std::vector<std::string>(argv + 1, argv + argc));
}
