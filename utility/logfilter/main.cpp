/*
 * Hands the arguments after the program's name to logfilter::LogfilterMain.
 */
#include <string>
#include <vector>

#include "utility/logfilter/logfilter.h"

int main(int argc, char** argv) {
  return logfilter::LogfilterMain(std::vector<std::string>(argv + 1, argv + argc));
}
