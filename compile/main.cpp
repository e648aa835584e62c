// casebuild: the case compiler. Builds its context, runs the main sequence and returns the
// return code of the compile (0, 2 or 8).
#include <memory>

#include "compile/comain.h"
#include "ftools/atStop.h"

int main(int argc, char** argv) {
  auto c = std::make_unique<co::CoContext>();
  for (int i = 1; i < argc; ++i) c->set.args.emplace_back(argv[i]);
  try {
    co::coMain(*c);
  } catch (const ft::StopError& e) {
    return e.code % 256;
  }
  return 0;
}
