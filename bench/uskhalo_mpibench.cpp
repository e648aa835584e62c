// Speed of one 64-bit halo exchange of the unstructured grid (uskReal8Exchange) against plain
// MPI: for each neighbour MPI_Irecv, the same values packed from a list of the own cells made
// beforehand, MPI_Isend, then one MPI_Waitall and the unpacking into the halo cells from a list
// of them. The grid is the minigrid's box of 128 x 128 x 128 cells, cut into contiguous ranges
// of its numbering over the ranks. Goal: at most 1.1 times the time of the plain exchange.
//
//   mpirun -n 2 build/bench/uskhalo_mpibench [iterations]
//   mpirun -n 4 build/bench/uskhalo_mpibench [iterations]
//
// The two are timed as bench/halobench.h says.
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/halobench.h"
#include "core/grid/uskService.h"
#include "core/minigrid/mgUnstruct.h"
#include "fmpich/ntMpich.h"

namespace {

using i32 = std::int32_t;

// The plain exchange: per neighbour the array positions of the own cells sent and of the halo
// cells received, in the order of the shared faces.
struct Plain {
  struct Peer {
    int rank = 0;
    std::vector<i32> send, recv;
    std::vector<double> sbuf, rbuf;
  };
  std::vector<Peer> peers;
  std::vector<MPI_Request> req;

  explicit Plain(const hc::UskGrid& g) {
    for (i32 i = 1; i <= g.NoSubNB; ++i) {
      Peer p;
      p.rank = g.usidsubnb(i);
      for (i32 f = g.IFXYZ_L + 1; f <= g.IFXYZ_P; ++f) {
        if (g.HaloFaces(f).SubDom != p.rank) continue;
        const hc::UskFaceXYZ& r = g.facexyz(f);
        p.send.push_back((r.POS >= 1 ? r.POS : r.NEG) - g.IpCVF);
        p.recv.push_back((r.POS < 0 ? -r.POS : -r.NEG) - g.IpCVF);
      }
      p.sbuf.resize(p.send.size());
      p.rbuf.resize(p.recv.size());
      peers.push_back(std::move(p));
    }
    req.resize(2 * peers.size());
  }

  void exchange(double* a) {
    for (std::size_t i = 0; i < peers.size(); ++i) {
      Peer& p = peers[i];
      MPI_Irecv(p.rbuf.data(), static_cast<int>(p.rbuf.size()), MPI_DOUBLE, p.rank, 1001,
                MPI_COMM_WORLD, &req[2 * i]);
      for (std::size_t k = 0; k < p.send.size(); ++k) p.sbuf[k] = a[p.send[k]];
      MPI_Isend(p.sbuf.data(), static_cast<int>(p.sbuf.size()), MPI_DOUBLE, p.rank, 1001,
                MPI_COMM_WORLD, &req[2 * i + 1]);
    }
    MPI_Waitall(static_cast<int>(req.size()), req.data(), MPI_STATUSES_IGNORE);
    for (Peer& p : peers)
      for (std::size_t k = 0; k < p.recv.size(); ++k) a[p.recv[k]] = p.rbuf[k];
  }
};

}  // namespace

int main(int argc, char** argv) {
  hc::NtRun run;
  if (hc::ntMpiInit(run) != 0) return 1;
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const i32 Nc = 128;

  hc::MgUnstructSpec sp;
  sp.coarse = {Nc, Nc, Nc};
  sp.refine = false;
  sp.NoProc = run.NoProc;
  sp.MyID = run.MyID;
  hc::UskGridService s;
  hc::mgUnstructBox(sp, s);
  hc::UskGrid& g = s.grid;

  const std::size_t cells = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
  std::vector<double> ours(cells, -1.0), plain(cells, -1.0);
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c)
    ours[static_cast<std::size_t>(c - g.IpCVF)] = plain[static_cast<std::size_t>(c - g.IpCVF)] =
        static_cast<double>(c % 977) + 0.5;
  Plain ref(g);

  // Both fill the same halo cells with the same values.
  hc::uskReal8Exchange(g, ours);
  ref.exchange(plain.data());
  int same = ours == plain ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &same, 1, MPI_INT, MPI_LAND, MPI_COMM_WORLD);
  i32 halo = g.NoFaceHALO, most = g.NoSubNB;
  MPI_Allreduce(MPI_IN_PLACE, &halo, 1, MPI_INT32_T, MPI_MAX, MPI_COMM_WORLD);
  MPI_Allreduce(MPI_IN_PLACE, &most, 1, MPI_INT32_T, MPI_MAX, MPI_COMM_WORLD);

  const auto [best, bestRef] = halobench::best(
      n, [&] { hc::uskReal8Exchange(g, ours); }, [&] { ref.exchange(plain.data()); });
  if (run.MyID == 0) {
    std::printf(
        "%d ranks, %d^3 cells, at most %d halo faces and %d neighbours a rank, "
        "%d exchanges x 7\n",
        run.NoProc, Nc, halo, most, n);
    std::printf("  halo values equal to the plain exchange's: %s\n", same ? "yes" : "NO");
    std::printf("  uskReal8Exchange             %9.1f us\n", best * 1e6);
    std::printf("  MPI_Irecv/Isend/Waitall      %9.1f us\n", bestRef * 1e6);
    std::printf("  ratio %.2f (goal: at most 1.10)\n", best / bestRef);
  }
  hc::ntMpiFinalize();
  return same ? 0 : 1;
}
