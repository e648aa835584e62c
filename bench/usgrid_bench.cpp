// The unstructured grid from the rays to the nodes: a box of n^3 base cells with a solid sphere
// (a closed surface of about 3 x 10^4 triangles) refined one level around it, then the cells,
// the faces, the consistency tests, the nodes, the face nodes and the turn of the flow/solid
// faces. Each size runs in a child process of its own, so that its peak memory (maximum
// resident set) is its own; the parent prints the times of the steps, the time per cell and
// the ratio of the times per cell of the last size and the first (each the fastest of three
// runs).
//
//   usgrid_bench [n ...]     (default: 42 and 95 base cells per axis, about 10^5 and 10^6 cells)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/usbody.h"
#include "compile/coCutGrid.h"
#include "compile/cousCELL.h"
#include "compile/cousREFI.h"

namespace {

constexpr int kSteps = 9;
constexpr int kRuns = 3;  // runs of each size
constexpr std::array<const char*, kSteps> kStepNames{
    "rays", "refine", "cells", "faces", "tests", "free", "nodes", "facenodes", "orient"};

// What a child reports to its parent.
struct Report {
  std::int32_t cells = 0, faces = 0, nodes = 0;
  std::array<double, kSteps> seconds{};
  long maxrss_kb = 0;
};

Report run(std::int32_t n) {
  co::CoDiag d;
  co::CousGridKeys keys;
  keys.MaxLevel = 1;
  co::CousBaseGrid g;
  bench::unitbox(d, keys, n, g);
  co::CoPatches p;
  co::CoPatch b = bench::bodypatch(co::CoPatchType::Struct, 0.3f, 0.4f, 121, 120);
  b.MatS = 1;
  p.table = {b};

  const co::CousCutPass nocut = bench::nocutpass();
  const co::CousCutFaces nocutfaces = bench::nocutgrid();
  co::CousRays r;
  co::CousOctree t;
  co::CousGrid grid;
  co::CousRefineState w;
  co::CousNodeKeys k;
  co::CousCutFaceCounts cc;
  co::CousLevelZones zones;

  Report rep;
  bench::Laps<kSteps> lap{rep.seconds};
  co::cousReadLevelZones(d, {}, keys, g, p, zones);
  co::cousCastRays(d, keys, g, p, 1, "", r);
  lap();
  co::cousRefineCells(d, keys, g, {}, false, zones, p, r, t, grid, w, nocut);
  co::cousFreeRays(r);
  lap();
  co::cousCreateUNCells(d, keys, g, t, grid, nocutfaces);
  lap();
  co::cousCreateUNFaces(d, keys, g, p, t, grid, cc, nocutfaces);
  lap();
  co::cousTestCellsFaces(d, keys, g, t, grid);
  lap();
  co::cousFreeOctree(t);
  lap();
  co::cousCreateUNNodes(d, g, k, grid);
  lap();
  co::cousSetFaceNodes(grid);
  lap();
  co::coOrientFSFaces(grid);
  lap();
  rep.cells = grid.NoCells;
  rep.faces = grid.NoFaces;
  rep.nodes = grid.NoNodes;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  rep.maxrss_kb = u.ru_maxrss;
  return rep;
}

// Runs one size in a child (its console lines discarded); false when the child failed.
bool child(std::int32_t n, Report& rep) {
  int fd[2];
  if (pipe(fd) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fd[0]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    const Report x = run(n);
    const bool ok = write(fd[1], &x, sizeof x) == static_cast<ssize_t>(sizeof x);
    _exit(ok ? 0 : 1);
  }
  close(fd[1]);
  const bool got = read(fd[0], &rep, sizeof rep) == static_cast<ssize_t>(sizeof rep);
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::int32_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {42, 95};
  std::vector<double> percell;
  for (const std::int32_t n : sizes) {
    // the fastest of a few runs, so that the load of the machine weighs less
    Report rep;
    double total = 0;
    for (int k = 0; k < kRuns; ++k) {
      Report x;
      if (!child(n, x)) {
        std::printf("n=%d: the run failed\n", n);
        return 1;
      }
      double t = 0;
      for (const double s : x.seconds) t += s;
      if (k == 0 || t < total) {
        rep = x;
        total = t;
      }
    }
    const double us = 1e6 * total / rep.cells;
    percell.push_back(us);
    std::printf(
        "base %d^3: %d cells, %d faces, %d nodes; total %.3f s, %.3f us/cell, peak %.1f MB\n", n,
        rep.cells, rep.faces, rep.nodes, total, us, rep.maxrss_kb / 1024.0);
    std::printf("   ");
    for (int s = 0; s < kSteps; ++s)
      std::printf(" %s %.3f", kStepNames[static_cast<std::size_t>(s)],
                  rep.seconds[static_cast<std::size_t>(s)]);
    std::printf("\n");
  }
  if (percell.size() > 1)
    std::printf("time per cell, last size / first: %.2f\n", percell.back() / percell.front());
  return 0;
}
