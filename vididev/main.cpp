// eddystat: the LES statistics post-processor. Prints its usage for --help or -h; otherwise
// builds its context, runs the main sequence and returns the exit status (0 or 8).
#include <memory>
#include <string>
#include <vector>

#include "ftools/atStop.h"
#include "vididev/lsContext.h"

int main(int argc, char** argv) {
  if (ft::athelp(std::vector<std::string>(argv + 1, argv + argc), ls::kLsUsage)) return 0;
  return ft::runguarded("eddystat", [argc, argv] {
    auto c = std::make_unique<ls::LsContext>();
    for (int i = 1; i < argc; ++i) c->main.args.emplace_back(argv[i]);
    ls::lsMain(*c);
  });
}
