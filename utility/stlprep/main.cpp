/*
 * Passes the arguments after the program's name to StlprepMain and returns its status.
 */
#include <string>
#include <vector>

#include "utility/stlprep/stlprep.h"

int main(int argc, char** argv) {
  return stlprep::StlprepMain(std::vector<std::string>(argv + 1, argv + argc));
}
