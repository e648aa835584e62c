// A program for the tests of multistart, on kvbarrier.h. "kvbarrierprog barrier" meets the
// other programs at the barrier: it reads their number N from exchange/barrier.dat, counts
// itself in exchange/count.dat under the mutex, the last one signals KVOR7QT_EVENT_IN, and all
// wait for it (20 s at most); each says when it arrived and what the count was when it went on.
// With other arguments it says them after a pause of 0.2 s, so a run that is not waited for
// shows an empty output.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "utility/multistart/kvbarrier.h"

namespace {

int readint(const char* name) {
  std::ifstream in(name);
  int v = 0;
  in >> v;
  return v;
}

int barrier() {
  const int n = readint("exchange/barrier.dat");
  kvbarrier::Mutex m;
  kvbarrier::Event in;
  if (!kvbarrier::openmutex(m) || !kvbarrier::openevent(in, kvbarrier::kEventInName)) {
    std::printf("no barrier objects\n");
    return 2;
  }
  kvbarrier::lock(m);
  const int count = readint("exchange/count.dat") + 1;
  std::ofstream("exchange/count.dat") << count << "\n";
  if (count == n) kvbarrier::setevent(in);
  kvbarrier::unlock(m);
  std::printf("arrived %d of %d\n", count, n);
  std::fflush(stdout);
  if (!kvbarrier::waitevent(in, 20000)) {
    std::printf("timed out\n");
    return 3;
  }
  kvbarrier::lock(m);
  const int passed = readint("exchange/count.dat");
  kvbarrier::unlock(m);
  std::printf("passed with %d\n", passed);
  kvbarrier::closeevent(in);
  kvbarrier::closemutex(m);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "barrier") return barrier();
  ::usleep(200000);
  std::string said = "args:";
  for (int i = 1; i < argc; ++i) said += std::string(" [") + argv[i] + "]";
  std::printf("%s\n", said.c_str());
  return 0;
}
