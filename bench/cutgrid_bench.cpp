// The cut grid against the whole-cell grid on the sphere case: a Block(Wall) sphere of radius
// 0.3 (about 10^5 triangles) in the unit box of 8^3 base cells, refined to MaxLevel
// (default 6). Each path runs its own steps from the rays on: the refinement (with the cut pass
// on the cut grid, the settling of the open leaves on the other), the cells, the faces and the
// nodes (with the face nodes and the turn of the flow/non-flow faces). Printed: per path the
// counts and the time of each step, and the ratio of the cut grid's time of refinement, cells,
// faces and nodes to the whole-cell grid's. Goal: at most 2.
//
//   cutgrid_bench [MaxLevel]
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/usbody.h"
#include "compile/coCutGrid.h"
#include "compile/coPOLYHED.h"
#include "compile/cousCELL.h"
#include "compile/cousREFI.h"

namespace {

constexpr int kSteps = 5;
constexpr std::array<const char*, kSteps> kStepNames{"rays", "refine", "cells", "faces", "nodes"};

struct Report {
  std::int32_t cells = 0, faces = 0, nodes = 0, cut = 0;
  std::array<double, kSteps> seconds{};
};

Report run(bool IsCUTCELL, int MaxLevel) {
  bench::SphereCase s(IsCUTCELL, MaxLevel);
  auto& [d, keys, g, p, zones, r, t, grid, w, k] = s;
  co::CousCutFaceCounts cc;
  co::CoCutFaceWork x{d, keys, g, p, t, grid, cc};
  Report rep;
  bench::Laps<kSteps> lap{rep.seconds};
  s.rays();
  lap();
  s.refine();
  co::cousFreeRays(r);
  lap();
  const co::CousCutFaces calls = IsCUTCELL ? co::coCutFaceCalls(x) : bench::nocutgrid();
  co::cousCreateUNCells(d, keys, g, t, grid, calls);
  lap();
  co::cousCreateUNFaces(d, keys, g, p, t, grid, cc, calls);
  lap();
  co::cousFreeOctree(t);
  if (IsCUTCELL) {
    co::coCutNodes(d, g, grid, k);
  } else {
    co::cousCreateUNNodes(d, g, k, grid);
    co::cousSetFaceNodes(grid);
  }
  co::coOrientFSFaces(grid);
  lap();
  rep.cells = grid.NoCells;
  rep.faces = grid.NoFaces;
  rep.nodes = grid.NoNodes;
  rep.cut = w.NoCutUnCells;
  return rep;
}

// The time of the steps after the rays.
double grid(const Report& r) {
  double s = 0;
  for (int k = 1; k < kSteps; ++k) s += r.seconds[static_cast<std::size_t>(k)];
  return s;
}

void print(const char* name, const Report& r) {
  std::printf("%s: %d cells (%d of cut cells), %d faces, %d nodes;", name, r.cells, r.cut, r.faces,
              r.nodes);
  for (int k = 0; k < kSteps; ++k)
    std::printf(" %s %.3f", kStepNames[static_cast<std::size_t>(k)],
                r.seconds[static_cast<std::size_t>(k)]);
  std::printf(" s\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int MaxLevel = argc > 1 ? std::atoi(argv[1]) : 6;
  // the stage lines of the steps go nowhere
  std::fflush(stdout);
  const int out = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (out < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) return 1;
  const Report whole = run(false, MaxLevel);
  const Report cut = run(true, MaxLevel);
  std::fflush(stdout);
  dup2(out, STDOUT_FILENO);
  std::printf("sphere R 0.3, 8^3 base cells, MaxLevel %d\n", MaxLevel);
  print("whole cells", whole);
  print("cut cells  ", cut);
  std::printf("refine + cells + faces + nodes, cut / whole: %.2f (per cell %.2f; goal <= 2)\n",
              grid(cut) / grid(whole), grid(cut) / cut.cells / (grid(whole) / whole.cells));
  return 0;
}
