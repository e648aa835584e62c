// casebuild: the case compiler. Builds its context, runs the main sequence and returns the
// return code of the compile (0, 2 or 8).
#include <memory>

#include "compile/comain.h"

int main(int argc, char** argv) {
  return co::coRunGuarded([argc, argv] {
    auto c = std::make_unique<co::CoContext>();
    for (int i = 1; i < argc; ++i) c->set.args.emplace_back(argv[i]);
    co::coMain(*c);
  });
}
