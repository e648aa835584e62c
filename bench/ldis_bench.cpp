// Speed of the geometric wall distance of the unstructured grid: a box of 100^3 = 10^6 cells
// between walls at its low and high y sides (2 x 100^2 = 2 10^4 wall faces), the pruned search
// (uskCalcLDISSerial) against the loop over every wall face from every cell as the distance is
// defined (uskCalcLDISBruteForce). The two must agree bit for bit. Goal: the pruned search in
// 1/20 of the brute-force time.
//
//   ldis_bench [n]   a box of n^3 cells (default 100)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/base/acContext.h"
#include "core/equation/acFields.h"
#include "core/equation/uskLdis.h"
#include "core/minigrid/mgUnstruct.h"

namespace {

using i32 = std::int32_t;

// Seconds f takes.
template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A wall patch of the boundary faces whose normal points along y.
void walls(hc::HcContext& c) {
  const hc::UskGrid& g = c.ugrid.grid;
  hc::TPatch p;
  p.Name = "WALL";
  p.Name.resize(16, ' ');
  p.Type = 4;
  p.IsWall = true;
  p.active = 1;
  for (i32 f = 1; f <= g.IFBS_L; ++f)
    if (g.facebs(f).Normal[1] != 0) p.fcLIst.push_back(f);
  p.NoFaces = static_cast<i32>(p.fcLIst.size());
  c.cas.Patches.e.push_back(p);
  c.cas.Patches.allocated = true;
}

}  // namespace

int main(int argc, char** argv) {
  const i32 n = argc > 1 ? std::atoi(argv[1]) : 100;
  hc::HcContext c;
  hc::MgUnstructSpec sp;
  sp.coarse = {n, n, n};
  sp.refine = false;
  hc::mgUnstructBox(c, sp);
  walls(c);
  const hc::UskGrid& g = c.ugrid.grid;
  hc::StkRegistry reg;
  hc::uskAllocArray(c, reg, "LDIS", c.marr.u.LDIS, g.IpCVF, g.IpCVL, 1, 1, 1);
  const std::span<float> L = c.marr.u.LDIS.column(1);

  const double pruned = seconds([&] { hc::uskCalcLDISSerial(c); });
  const std::vector<float> tree(L.begin(), L.end());
  const double brute = seconds([&] { hc::uskCalcLDISBruteForce(c); });
  const bool same = std::vector<float>(L.begin(), L.end()) == tree;

  std::printf("cells %d, wall faces %d\n", g.NoCells, c.cas.Patches(1).NoFaces);
  std::printf("pruned search  %10.3f s\n", pruned);
  std::printf("brute force    %10.3f s\n", brute);
  std::printf("ratio          %10.5f (goal <= 0.05)\n", pruned / brute);
  std::printf("bit for bit    %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}
