// Speed of one 64-bit halo exchange of the structured split (stkReal8Exchange) against plain
// MPI: MPI_Sendrecv of the same planes, lines and corners, described by subarray datatypes so
// that MPI packs them itself. The block has 128 x 128 x 128 calculated CVs (130 per direction
// with the boundary CVs), split over the ranks by mpChooseProcGrid (2 ranks: 2 x 1 x 1, 4 ranks:
// 2 x 2 x 1). Goal: at most 1.2 times the time of the plain exchange.
//
//   mpirun -n 2 build/bench/halo_mpibench [iterations]
//   mpirun -n 4 build/bench/halo_mpibench [iterations]
//
// Each variant is timed over blocks of iterations, alternating, and the best block counts; the
// time of a block is that of the slowest rank.
#include <mpi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/halobench.h"
#include "core/base/acParall.h"
#include "fmpich/ntMpich.h"
#include "parall/stkExchange.h"
#include "parall/stkSplit.h"

namespace {

using i32 = std::int32_t;

// Subarray datatype of a rectangle of the array held over the All-CV ranges.
MPI_Datatype rectType(const hc::StkSplit& s, const std::array<i32, 6>& r) {
  // MPI takes the dimensions slowest first: z, y, x.
  const int sizes[3] = {s.Z.IDL - s.Z.IDF + 1, s.Y.IDL - s.Y.IDF + 1, s.X.IDL - s.X.IDF + 1};
  const int sub[3] = {r[5] - r[4] + 1, r[3] - r[2] + 1, r[1] - r[0] + 1};
  const int start[3] = {r[4] - s.Z.IDF, r[2] - s.Y.IDF, r[0] - s.X.IDF};
  MPI_Datatype t;
  MPI_Type_create_subarray(3, sizes, sub, start, MPI_ORDER_C, MPI_DOUBLE, &t);
  MPI_Type_commit(&t);
  return t;
}

// The plain exchange: for each of the 26 offsets one MPI_Sendrecv that sends to the neighbour
// at the offset and receives from the one opposite, as every rank does at the same step.
struct Plain {
  struct Step {
    int to = MPI_PROC_NULL, from = MPI_PROC_NULL;
    MPI_Datatype send = MPI_DATATYPE_NULL, recv = MPI_DATATYPE_NULL;
  };
  std::vector<Step> steps;

  explicit Plain(hc::StkSplit& s) {
    std::vector<std::pair<std::array<int, 3>, const hc::TSplitLink*>> links = {
        {{1, 0, 0}, &s.E_Side},  {{-1, 0, 0}, &s.W_Side}, {{0, 1, 0}, &s.N_Side},
        {{0, -1, 0}, &s.S_Side}, {{0, 0, 1}, &s.H_Side},  {{0, 0, -1}, &s.L_Side}};
    for (int k = 0; k < 20; ++k) links.push_back({hc::kStkDiagOffsets[k], &s.BI_DIAG[k]});
    const auto at = [&](std::array<int, 3> o) {
      for (const auto& l : links)
        if (l.first == o) return l.second;
      return static_cast<const hc::TSplitLink*>(nullptr);
    };
    for (const auto& l : links) {
      const hc::TSplitLink* back = at({-l.first[0], -l.first[1], -l.first[2]});
      Step st;
      if (l.second->IsLINK) {
        st.to = l.second->LinkID;
        st.send = rectType(s, l.second->SendRect);
      }
      if (back->IsLINK) {
        st.from = back->LinkID;
        st.recv = rectType(s, back->RecvRect);
      }
      if (st.to != MPI_PROC_NULL || st.from != MPI_PROC_NULL) steps.push_back(st);
    }
  }
  void exchange(double* a) const {
    for (const Step& st : steps)
      MPI_Sendrecv(a, st.to == MPI_PROC_NULL ? 0 : 1,
                   st.send == MPI_DATATYPE_NULL ? MPI_DOUBLE : st.send, st.to, 1000, a,
                   st.from == MPI_PROC_NULL ? 0 : 1,
                   st.recv == MPI_DATATYPE_NULL ? MPI_DOUBLE : st.recv, st.from, 1000,
                   MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  }
};

}  // namespace

int main(int argc, char** argv) {
  hc::NtRun run;
  if (hc::ntMpiInit(run) != 0) return 1;
  run.IsParallel = true;
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const i32 Nc = 128;

  hc::StkSplit s;
  bool failed = true;
  hc::mpChooseProcGrid(Nc, Nc, Nc, run.NoProc, s.NoSD, failed);
  if (failed || !hc::stkSplitDomain(s, run, {Nc + 2, Nc + 2, Nc + 2}, {false, false, false},
                                    hc::acSplitNeighbours(), nullptr)
                     .empty()) {
    if (run.MyID == 0) std::printf("no split of %d^3 CVs on %d ranks\n", Nc, run.NoProc);
    hc::ntMpiFinalize();
    return 1;
  }
  const hc::StkArray3<double> shape{
      nullptr, {s.X.IDF, s.Y.IDF, s.Z.IDF}, {s.X.IDL, s.Y.IDL, s.Z.IDL}};
  std::vector<double> ours(static_cast<std::size_t>(shape.size())), plain(ours.size());
  for (std::size_t k = 0; k < ours.size(); ++k) ours[k] = plain[k] = static_cast<double>(k % 977);
  hc::StkArray3<double> a = shape;
  a.data = ours.data();
  const Plain ref(s);

  // Both fill the same halo CVs with the same values.
  hc::stkReal8Exchange(s, a, false);
  ref.exchange(plain.data());
  int same = ours == plain ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &same, 1, MPI_INT, MPI_LAND, MPI_COMM_WORLD);

  const auto [best, bestRef] = halobench::best(
      n, [&] { hc::stkReal8Exchange(s, a, false); }, [&] { ref.exchange(plain.data()); });
  if (run.MyID == 0) {
    std::printf("%d ranks, process grid %d x %d x %d, %d^3 calculated CVs, %d exchanges x 7\n",
                run.NoProc, s.NoSD[0], s.NoSD[1], s.NoSD[2], Nc, n);
    std::printf("  halo values equal to the plain exchange's: %s\n", same ? "yes" : "NO");
    std::printf("  stkReal8Exchange        %9.1f us\n", best * 1e6);
    std::printf("  MPI_Sendrecv, subarrays %9.1f us\n", bestRef * 1e6);
    std::printf("  ratio %.2f (goal: at most 1.20)\n", best / bestRef);
  }
  hc::ntMpiFinalize();
  return same ? 0 : 1;
}
