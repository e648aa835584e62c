// Speed of a results save of the unstructured grid against process 0 writing the same file
// from whole-grid arrays it holds: the header and the cell values of five PHI variables
// (uskWriteVariable of each: every process's cells gathered to process 0, which writes them)
// against the header and the same five arrays written directly. The grid is the minigrid's box
// of n x n x n cells (n = 100: 10^6 cells) cut into contiguous ranges of its numbering over
// the ranks. Goal: at most 2 times the direct write, at np 1 and 4.
//
//   mpirun -n 1 build/bench/usksave_mpibench [n] [repeats] [folder]
//   mpirun -n 4 build/bench/usksave_mpibench [n] [repeats] [folder]
//
// Each save is repeated and the best time counts; the time of a save is that of its slowest
// rank. The files go to the folder (default: the system's temporary folder) and are deleted.
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/equation/acFields.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/output/acResults.h"
#include "core/output/uskResults.h"
#include "fmpich/ntMpich.h"

namespace {

using i32 = std::int32_t;
constexpr i32 kVariables = 5;

double slowest(double t) {
  MPI_Allreduce(MPI_IN_PLACE, &t, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return t;
}

std::string bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class F>
double best(int repeats, F f) {
  double b = 1e30;
  for (int k = 0; k < repeats; ++k) {
    MPI_Barrier(MPI_COMM_WORLD);
    const double t0 = MPI_Wtime();
    f();
    b = std::min(b, slowest(MPI_Wtime() - t0));
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  hc::NtRun run;
  if (hc::ntMpiInit(run) != 0) return 1;
  const i32 n = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::filesystem::path folder =
      argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path();
  int status = 0;
  {
    hc::HcContext c;
    c.run = run;
    c.run.IsParallel = run.NoProc > 1;
    hc::acInitUnits(c.units);
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    hc::MgUnstructSpec sp;
    sp.coarse = {n, n, n};
    sp.refine = false;
    hc::mgUnstructBox(c, sp);
    c.cas.Main.NoPHI = kVariables;
    c.cas.PhiINFO.e.resize(kVariables);
    c.cas.PhiINFO.allocated = true;
    const hc::UskGrid& g = c.ugrid.grid;
    cf::Array<double, 2>& F = c.fields.usF8;
    if (!hc::uskAllocArray(c, c.fields.reg, "usF8", F, g.IpCVF, g.IpCVL, 1, kVariables, 5014))
      return 2;
    for (i32 i = 1; i <= kVariables; ++i)
      for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) F(k, i) = 0.001 * (k % 9973) + i;
    // The map beside the results is copied once per run: not part of a save.
    c.results.CellOrder.Written = hc::UskOrderState::Done;
    // Process 0's whole-grid arrays for the direct write.
    std::vector<std::vector<float>> whole;
    if (run.MyID == 0)
      for (i32 i = 1; i <= kVariables; ++i) {
        std::vector<float> v(static_cast<std::size_t>(g.NoCells));
        for (i32 k = 1; k <= g.NoCells; ++k)
          v[static_cast<std::size_t>(k - 1)] = static_cast<float>(0.001 * (k % 9973) + i);
        whole.push_back(std::move(v));
      }
    const std::string saved = (folder / "usksave_bench1.krs").string();
    const std::string direct = (folder / "usksave_bench2.krs").string();
    const hc::KrsRunValues values = hc::acKrsRunValues(c);
    const double save = best(repeats, [&] {
      hc::acOpenResultFile(c, saved, 1, values);
      for (i32 i = 1; i <= kVariables; ++i) hc::uskWriteVariable(c, i, hc::kUskFieldPhi, 1);
      hc::acCloseResultFile(c);
    });
    const double plain = best(repeats, [&] {
      hc::acOpenResultFile(c, direct, 1, values);
      if (run.MyID == 0)
        for (const std::vector<float>& v : whole)
          hc::acWriteUnitRealArr(c, hc::kLuResultsOut, v, static_cast<int>(v.size()));
      hc::acCloseResultFile(c);
    });
    if (run.MyID == 0) {
      const std::string a = bytes(saved), b = bytes(direct);
      const bool same = a == b;
      if (!same) {
        std::size_t k = 0;
        while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
        std::printf("  sizes %zu %zu, first difference at byte %zu\n", a.size(), b.size(), k);
      }
      std::printf("%d ranks, %d^3 cells, %d variables of cell values, best of %d\n", run.NoProc, n,
                  kVariables, repeats);
      std::printf("  the same bytes in both files: %s\n", same ? "yes" : "NO");
      std::printf("  uskWriteVariable save      %9.3f s\n", save);
      std::printf("  direct write on process 0  %9.3f s\n", plain);
      std::printf("  ratio %.2f (goal: at most 2)\n", save / plain);
      std::filesystem::remove(saved);
      std::filesystem::remove(direct);
      status = same ? 0 : 1;
    }
  }
  hc::ntMpiFinalize();
  return status;
}
