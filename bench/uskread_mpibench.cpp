// Speed of the parallel read of the unstructured grid (uskLoadGrid on every rank of the run)
// against the serial read of the same grid file by one process. The grid: a box of n x n x n
// hexahedra (n = 100 by default: 10^6 cells, about 3 10^6 faces) written in the binary form by
// casefile's writers, with its compiled case and, for the run's rank count, a sub-domain file
// of equal contiguous shares. Goal: at np 4 at most 2 times the serial read.
//
//   mpirun -n 4 build/bench/uskread_mpibench [n] [repeats]
//
// Each read is repeated and the best time counts; the time of a parallel read is that of its
// slowest rank. Rank 0 reads serially while the others wait.
#include <mpi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "casefile/kgr.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "core/grid/uskArrays.h"
#include "core/grid/uskRead.h"
#include "fmpich/ntMpich.h"
#include "ftools/atFile.h"

namespace {

using i32 = std::int32_t;
namespace fs = std::filesystem;

struct Box {
  i32 n = 0;
  i32 cell(i32 i, i32 j, i32 k) const { return 1 + i + n * (j + n * k); }
  i32 node(i32 i, i32 j, i32 k) const { return 1 + i + (n + 1) * (j + (n + 1) * k); }
};

// The four nodes of the face of cell (i, j, k) on its low side along axis a (offset 0) or its
// high side (1), ordered so that the polygon's normal points along +a.
std::array<i32, 4> side(const Box& b, int a, i32 i, i32 j, i32 k, int high) {
  std::array<i32, 3> o{i, j, k};
  o[static_cast<std::size_t>(a)] += high;
  const int u = (a + 1) % 3, v = (a + 2) % 3;
  std::array<std::array<i32, 3>, 4> q{o, o, o, o};
  q[1][static_cast<std::size_t>(u)] += 1;
  q[2][static_cast<std::size_t>(u)] += 1;
  q[2][static_cast<std::size_t>(v)] += 1;
  q[3][static_cast<std::size_t>(v)] += 1;
  std::array<i32, 4> r{};
  for (std::size_t t = 0; t < 4; ++t) r[t] = b.node(q[t][0], q[t][1], q[t][2]);
  return r;
}

// Writes <dir>/box.kgr, box.kid and, for `procs` ranks, box.upar.
void writeCase(const fs::path& dir, i32 n, i32 procs) {
  const Box b{n};
  const i32 cells = n * n * n, inner = 3 * (n - 1) * n * n, bs = 6 * n * n;
  const i32 nodes = (n + 1) * (n + 1) * (n + 1);
  const float h = 1.0f / static_cast<float>(n);
  os::Unit u;
  if (!u.open_binary((dir / "box.kgr").string(), os::OpenStatus::Replace)) std::exit(2);
  cf::KgrHeader head;
  head.title = "box";
  head.flow = {"Water"};
  head.domain = {0, 1, 0, 1, 0, 1};
  head.TypeMesh = 3;
  bool ok = cf::writeKgrHeader(u, head, true) &&
            cf::writeKgrUsSizes(u, {n, n, n, 0, cells, inner + bs, inner, bs, 0, nodes}, true);
  std::vector<float> lo(static_cast<std::size_t>(n)), hi(lo.size());
  for (i32 i = 0; i < n; ++i) {
    lo[static_cast<std::size_t>(i)] = static_cast<float>(i) * h;
    hi[static_cast<std::size_t>(i)] = static_cast<float>(i + 1) * h;
  }
  for (int a = 0; a < 3; ++a) ok = ok && cf::writeKgrUsAxis(u, lo, hi, n, true);
  for (i32 k = 0; k <= n; ++k)
    for (i32 j = 0; j <= n; ++j)
      for (i32 i = 0; i <= n; ++i)
        ok = ok && cf::writeKgrUsNode(u, static_cast<float>(i) * h, static_cast<float>(j) * h,
                                      static_cast<float>(k) * h, true);
  for (i32 k = 0; k < n; ++k)
    for (i32 j = 0; j < n; ++j)
      for (i32 i = 0; i < n; ++i) {
        const std::array<i32, 10> ints{0,
                                       0,
                                       b.node(i, j, k),
                                       b.node(i + 1, j, k),
                                       b.node(i + 1, j + 1, k),
                                       b.node(i, j + 1, k),
                                       b.node(i, j, k + 1),
                                       b.node(i + 1, j, k + 1),
                                       b.node(i + 1, j + 1, k + 1),
                                       b.node(i, j + 1, k + 1)};
        ok = ok &&
             cf::writeKgrUsCell(u,
                                {static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>(j + 1),
                                 static_cast<std::int16_t>(k + 1), 0, 0},
                                {0, 1, 0, 0, 12}, ints, true);
      }
  // inner faces (each cell towards its higher neighbours), then the boundary faces; the
  // sub-domains' counts on the way
  const i32 share = (cells + procs - 1) / procs;
  const auto owner = [&](i32 c) { return (c - 1) / share; };
  std::vector<cf::SubDomRec> t(static_cast<std::size_t>(procs));
  std::vector<std::vector<bool>> nb(t.size(), std::vector<bool>(t.size(), false));
  const std::array<std::uint16_t, 3> axisFlag{64, 8, 512};
  const std::array<std::uint16_t, 6> sideFlag{16, 32, 2, 4, 128, 256};
  for (i32 k = 0; k < n; ++k)
    for (i32 j = 0; j < n; ++j)
      for (i32 i = 0; i < n; ++i) {
        const std::array<i32, 3> at{i, j, k};
        for (int a = 0; a < 3; ++a) {
          const i32 c = b.cell(i, j, k);
          std::array<i32, 3> q = at;
          const auto s = side(b, a, i, j, k, 1);
          if (++q[static_cast<std::size_t>(a)] < n) {
            const i32 d = b.cell(q[0], q[1], q[2]);
            ok = ok && cf::writeKgrUsFace(
                           u,
                           {{static_cast<std::int16_t>(axisFlag[static_cast<std::size_t>(a)]), 0},
                            {c, d, s[0], s[1], s[2], s[3], 0, 0}},
                           true);
            const i32 p = owner(c), r = owner(d);
            if (p == r) {
              ++t[static_cast<std::size_t>(p)].NoFaceXYZ;
            } else {
              for (const auto& [x, y] : {std::pair{p, r}, {r, p}}) {
                ++t[static_cast<std::size_t>(x)].NoFaceHALO;
                nb[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = true;
              }
            }
          }
        }
      }
  for (i32 k = 0; k < n; ++k)
    for (i32 j = 0; j < n; ++j)
      for (i32 i = 0; i < n; ++i) {
        const std::array<i32, 3> at{i, j, k};
        for (int a = 0; a < 3; ++a)
          for (int high = 0; high < 2; ++high) {
            if (at[static_cast<std::size_t>(a)] != (high ? n - 1 : 0)) continue;
            auto s = side(b, a, i, j, k, high);
            if (high) std::reverse(s.begin(), s.end());  // the normal into the cell
            const i32 c = b.cell(i, j, k);
            const auto flag =
                static_cast<std::int16_t>(1 | sideFlag[static_cast<std::size_t>(2 * a + high)]);
            ok = ok &&
                 cf::writeKgrUsFace(u, {{flag, 0}, {0, c, s[0], s[1], s[2], s[3], 0, 0}}, true);
            ++t[static_cast<std::size_t>(owner(c))].NoFaceBS;
          }
      }
  ok = ok && ft::atwriteint(u, 0, true);
  u.close();
  std::ofstream(dir / "box.kid") << "[PARALL]\nNOSUBDOMUS,0," << procs
                                 << "\n[MAIN]\nTYPEMESH,0,3\nNoCELLS,0," << cells
                                 << "\nNoFaceALL,0," << inner + bs << "\nNoFaceXYZ,0," << inner
                                 << "\nNoFaceBS,0," << bs << "\nNoFaceFS,0,0\nNoNodes,0," << nodes
                                 << "\nNFX,0," << n << "\nNFY,0," << n << "\nNFZ,0," << n
                                 << "\nMAXLEVEL,0,0\n";
  std::string upar = "$T$PAR$3.01$\n";
  for (i32 p = 0; p < procs; ++p) {
    cf::SubDomRec& r = t[static_cast<std::size_t>(p)];
    r.IDCF = p * share + 1;
    r.IDCL = std::min(cells, (p + 1) * share);
    r.NoCellHALO = r.NoFaceHALO;
    r.NoSubDomNB = static_cast<i32>(std::count(nb[static_cast<std::size_t>(p)].begin(),
                                               nb[static_cast<std::size_t>(p)].end(), true));
    upar += cf::uparLine(r) + "\n";
  }
  std::ofstream(dir / "box.upar") << upar;
  if (!ok) std::exit(2);
}

// One load of the case on the run: its time, the slowest rank's in a parallel run.
double loadTime(const hc::NtRun& run, const std::string& base) {
  auto c = std::make_unique<hc::HcContext>();
  c->run = run;
  hc::acInitUnits(c->units);
  c->tools.pathkvor = std::string(KV_STAGE) + "/";
  c->tools.lang = "ru";
  hc::acReadMessages(*c);
  c->main.CaseBase = base;
  if (run.MyID == 0) hc::acKidOpen(*c, base + ".kid");
  hc::acReadMain(*c);
  hc::acAllocCaseTables(*c);
  if (run.MyID == 0) hc::acKidClose(*c);
  if (run.IsParallel) MPI_Barrier(MPI_COMM_WORLD);
  const double t0 = MPI_Wtime();
  hc::uskLoadGrid(*c);
  double t = MPI_Wtime() - t0;
  if (run.IsParallel) MPI_Allreduce(MPI_IN_PLACE, &t, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  hc::uskFreeGrid(c->ugrid, run.IsParallel, run.MyID == 0);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  hc::NtRun run;
  if (hc::ntMpiInit(run) != 0) return 1;
  run.IsParallel = run.NoProc > 1;
  const i32 n = argc > 1 ? std::atoi(argv[1]) : 100;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 3;
  const fs::path dir = fs::temp_directory_path() / ("uskread_bench_" + std::to_string(n));
  if (run.MyID == 0) {
    fs::create_directories(dir);
    writeCase(dir, n, run.NoProc);
  }
  MPI_Barrier(MPI_COMM_WORLD);
  const std::string base = (dir / "box").string();
  double serial = 1e30, parallel = 1e30;
  for (int r = 0; r < repeats; ++r) {
    if (run.MyID == 0) serial = std::min(serial, loadTime(hc::NtRun{}, base));
    MPI_Barrier(MPI_COMM_WORLD);
    if (run.IsParallel) parallel = std::min(parallel, loadTime(run, base));
  }
  if (run.MyID == 0) {
    std::printf("uskLoadGrid of %d cells: serial %.3f s", n * n * n, serial);
    if (run.IsParallel)
      std::printf(", on %d ranks %.3f s: %.2f x the serial read (goal: at most 2)", run.NoProc,
                  parallel, parallel / serial);
    std::printf("\n");
    fs::remove_all(dir);
  }
  hc::ntMpiFinalize();
  return 0;
}
