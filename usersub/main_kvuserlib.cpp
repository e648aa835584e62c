// kvuserlib: builds the user-code library of a case (usersub/acUserLib.h); exit status 0 when it
// is built, 8 after an error.
#include <string>
#include <vector>

#include "usersub/acUserLib.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return hc::acBuildUserLib(args);
}
