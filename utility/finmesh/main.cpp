/*
 * Passes the arguments after the program name to FinmeshMain and returns its result as the exit
 * status.
 */
#include <string>
#include <vector>

#include "utility/finmesh/finmesh.h"

int main(int argc, char** argv) {
  return finmesh::FinmeshMain(std::vector<std::string>(argv + 1, argv + argc));
}
