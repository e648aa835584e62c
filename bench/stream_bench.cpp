// The memory bandwidth of this machine by the STREAM triad a(i) = b(i) + s·c(i) over three
// arrays of doubles far larger than the last-level cache, the best of several passes. It is
// the bound of a sweep whose loops stream their arrays once: bytes moved per CV per sweep over
// this bandwidth gives the least time a sweep can take.
//
// Usage: stream_bench [-mb M] [-procs P] [-passes K]
//   -mb     size of each array in MB (256); -procs: P copies side by side (fork), each on its own
//           arrays, the bandwidth summed (1); -passes: triad passes, the best one counts (20).
// Prints the triad bandwidth counting 24 bytes per element (two reads, one write, as STREAM
// does) and 32 bytes (with the write-allocate read of a).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The best triad time of one process over passes passes, in seconds.
double bestTriad(std::size_t n, int passes) {
  std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
  const double s = 3.0;
  double best = 1e30;
  for (int k = 0; k < passes; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    double* __restrict pa = a.data();
    const double* __restrict pb = b.data();
    const double* __restrict pc = c.data();
    for (std::size_t i = 0; i < n; ++i) pa[i] = pb[i] + s * pc[i];
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  // Keeps the stores: a checksum the compiler cannot drop.
  double sum = 0;
  for (std::size_t i = 0; i < n; i += 4096) sum += a[i];
  if (sum != 7.0 * static_cast<double>((n + 4095) / 4096)) std::fprintf(stderr, "bad triad\n");
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int mb = 256, procs = 1, passes = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    const int v = std::atoi(argv[i + 1]);
    if (k == "-mb")
      mb = std::max(1, v);
    else if (k == "-procs")
      procs = std::max(1, v);
    else if (k == "-passes")
      passes = std::max(1, v);
    else {
      std::fprintf(stderr, "usage: stream_bench [-mb M] [-procs P] [-passes K]\n");
      return 2;
    }
  }
  const std::size_t n = static_cast<std::size_t>(mb) * 1024 * 1024 / sizeof(double);
  // Each copy writes its best time into its pipe; the parent sums the bandwidths.
  std::vector<int> reads;
  for (int p = 0; p < procs; ++p) {
    int fd[2];
    if (::pipe(fd) != 0) return 1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fd[0]);
      const double t = bestTriad(n, passes);
      if (::write(fd[1], &t, sizeof t) != sizeof t) ::_exit(1);
      ::_exit(0);
    }
    ::close(fd[1]);
    reads.push_back(fd[0]);
  }
  double bw24 = 0, worst = 0;
  for (int fd : reads) {
    double t = 0;
    if (::read(fd, &t, sizeof t) != sizeof t) return 1;
    ::close(fd);
    bw24 += 24.0 * static_cast<double>(n) / t / 1e9;
    worst = std::max(worst, t);
  }
  while (::wait(nullptr) > 0) {
  }
  std::printf("STREAM triad, %d process(es), %d MB per array, best of %d passes\n", procs, mb,
              passes);
  std::printf("bandwidth (24 bytes per element): %.1f GB/s in all, %.1f GB/s per process\n", bw24,
              bw24 / procs);
  std::printf("bandwidth (32 bytes, write-allocate counted): %.1f GB/s in all\n",
              bw24 * 32.0 / 24.0);
  std::printf("slowest process: %.1f ms per pass\n", worst * 1e3);
  return 0;
}
