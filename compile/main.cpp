// casebuild: the case compiler. Prints its usage for --help or -h; otherwise builds its context,
// runs the main sequence and returns the return code of the compile (0, 2 or 8).
#include <memory>
#include <string>
#include <vector>

#include "compile/comain.h"

int main(int argc, char** argv) {
  if (ft::athelp(std::vector<std::string>(argv + 1, argv + argc), co::kCoUsage)) return 0;
  return co::coRunGuarded([argc, argv] {
    auto c = std::make_unique<co::CoContext>();
    for (int i = 1; i < argc; ++i) c->set.args.emplace_back(argv[i]);
    co::coMain(*c);
  });
}
