// postbatch: the batch post-processor. Builds its context, runs the main sequence and returns
// the exit status (0 or 8).
#include <memory>

#include "ftools/atStop.h"
#include "post/bpContext.h"

int main(int argc, char** argv) {
  return ft::runguarded("postbatch", [argc, argv] {
    auto c = std::make_unique<bp::BpContext>();
    for (int i = 1; i < argc; ++i) c->main.args.emplace_back(argv[i]);
    bp::bpMain(*c);
  });
}
