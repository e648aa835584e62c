// eddystat: the LES statistics post-processor. Builds its context, runs the main sequence and
// returns the exit status (0 or 8).
#include <memory>

#include "vididev/lsContext.h"

int main(int argc, char** argv) {
  return ls::lsRunGuarded([argc, argv] {
    auto c = std::make_unique<ls::LsContext>();
    for (int i = 1; i < argc; ++i) c->main.args.emplace_back(argv[i]);
    ls::lsMain(*c);
  });
}
