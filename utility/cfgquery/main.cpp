/*
 * Hands the command line, without the program name, to CfgqueryMain.
 */
#include <string>
#include <vector>

#include "utility/cfgquery/cfgquery.h"

int main(int argc, char** argv) {
  return cfgquery::CfgqueryMain(std::vector<std::string>(argv + 1, argv + argc));
}
