// Speed of the free-surface step of the octree grid (uskSolveVOF, its later parts replaced by
// nothing) on the minigrid's box of 80 x 80 x 80 coarse cells with the low octant refined
// (960 000 cells), a planar front moving along X at Courant 0.5, cut into contiguous ranges of
// its numbering over the ranks. Printed: ns per own cell of the whole step and of its parts
// Cell2Vert, Vert2Face and FluxVOF, and the share of the step the sums of the node values over
// the processes take. Goal: the node sums under 25 % of the step at 4 ranks. Then the step with
// its correction loop: ns per own cell, the share of the correction passes and the mean
// number of correcting iterations (NoCorIter) over the timed steps.
//
//   build/bench/vof_step_bench [steps]
//   mpirun -n 2 build/bench/vof_step_bench [steps]
//   mpirun -n 4 build/bench/vof_step_bench [steps]
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <utility>

#include "bench/besttime.h"
#include "core/base/acContext.h"
#include "core/base/acGather.h"
#include "core/base/acIO.h"
#include "core/equation/acFields.h"
#include "core/equation/acModel.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskWork.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/vofphases.h"
#include "core/vof/uskVOF.h"
#include "fmpich/ntMpich.h"

namespace {

using hc::i32;

// The later parts of the step replaced by nothing.
struct NoLaterParts : hc::UskVOFSteps {
  void uskCalcVOFFlux(hc::HcContext&, hc::UskVOFState&) override {}
  void uskSmoothVOF(hc::HcContext&, hc::UskVOFState&) override {}
  void uskCalcGradVOF_SMO(hc::HcContext&, hc::UskVOFState&) override {}
  void uskCalcCurvVOF(hc::HcContext&, hc::UskVOFState&) override {}
};

// The same with the solver's correction loop, counting its iterations.
struct WithCorrection : NoLaterParts {
  double iterations = 0;
  int calls = 0;
  void uskCalcVOFFlux(hc::HcContext& c, hc::UskVOFState& v) override {
    UskVOFSteps::uskCalcVOFFlux(c, v);
    iterations += c.loop.set.VofCorIter;
    ++calls;
  }
};

// The box of this process with the variable VOF, its arrays and a front at x = 0.3 moving at
// u = 1 with Courant 0.5 on the finest cells.
void setup(hc::HcContext& c, hc::UskVOFState& v, i32 n) {
  hc::acInitUnits(c.units);
  c.cas.IsUnstructured = true;
  c.cas.Main.isSteady = false;
  hc::MgUnstructSpec sp;
  sp.coarse = {n, n, n};
  sp.usIsVOF = true;
  hc::mgUnstructBox(c, sp);
  c.cas.PhiINFO.e.assign(1, {});
  hc::TPhiInfo& p = c.cas.PhiINFO(1);
  p.Name = "VOF";
  p.LConv = p.LDifX = p.LDifY = p.LDifZ = false;
  c.cas.PhiIdx.IVOF = 1;
  c.cas.PhiIdx.IsVOF = true;
  const hc::UskRanges& r = c.uskr;
  hc::AcFields& f = c.fields;
  for (cf::Array<double, 2>* a : {&f.usF8, &f.usF8OLD})
    hc::uskAllocArray(c, f.reg, "usF8", *a, r.IpCVF, r.IpCVL, 1, 1, 5014);
  hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, r.IFBS_L + 1, 1, 1, 5014);
  hc::uskAllocArray(c, f.reg, "clGrad", f.clgrad, r.IpCVF, r.IpCVL, 3, 1, 5014);
  hc::UskWorkNeeds& need = c.uskWork.need;
  need.IsFlow = need.IsVOFModel = need.HasVOF = true;
  need.NF = {r.NFX, r.NFY, r.NFZ};
  hc::uskInitWorkArrays(c, r, c.uskWork, c.ules);
  hc::AcUskModelArrays& a = c.marr.u;
  for (cf::Array<float, 2>* x : {&a.Porous, &a.PorousOld, &a.RhoG, &a.RhoGold, &a.NuG})
    hc::uskAllocCellArrayR4(c, c.marr.reg, r, "model", *x, true);
  hc::uskAllocFaceArrayR4(c, c.marr.reg, r, "fcFracVOF", a.fcFracVOF, true);
  hc::uskAllocArray(c, c.marr.reg, "clMapVOFCV", a.clMapVOFCV, r.IpCVF, r.IpCVL, 1, 1, 5014);
  hc::uskAllocArray(c, c.marr.reg, "clAUX", a.clAUX, r.IpCVF, r.IpCVL, 1, hc::kAuxColumns, 5014);
  vofphases::waterAndAir(c.model);
  c.model.MAX_VOFCOR_ITER = 60;
  c.model.IsCorrOutFlux = true;
  hc::acAllocVOFArrays(c, v.a);
  const hc::UskGrid& g = c.ugrid.grid;
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    a.Porous(k, 1) = a.PorousOld(k, 1) = 1.0f;
    f.usF8(k, 1) = f.usF8OLD(k, 1) = g.cells(k).Centre[0] < 0.3f ? 1.0 : 0.0;
  }
  for (i32 k = 1; k <= g.IFXYZ_P; ++k)
    c.uskWork.fcVolflow(k, 1) = g.facexyz(k).Area * g.facexyz(k).Normal[0];
  c.tgrid.dTime = 0.25 / n;
  c.loop.iSweep = 1;
  c.loop.NoStep = 2;
}

}  // namespace

int main(int argc, char** argv) {
  hc::NtRun run;
  if (hc::ntMpiInit(run) != 0) return 1;
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const i32 n = 80;
  auto c = std::make_unique<hc::HcContext>();
  run.IsParallel = run.NoProc > 1;
  c->run = run;
  hc::UskVOFState v;
  NoLaterParts later;
  v.steps = &later;
  setup(*c, v, n);
  const hc::UskGrid& g = c->ugrid.grid;
  const auto sync = [&] {
    if (run.IsParallel) MPI_Barrier(MPI_COMM_WORLD);
  };
  const auto timed = [&](auto f) {
    return benchtime::best(steps, [&] {
      sync();
      f();
      sync();
    });
  };
  const double step = timed([&] { hc::uskSolveVOF(*c, v); });
  const hc::UskVOFKit vk = hc::uskVOFKit(*c, v);
  const double cell2vert = timed([&] { hc::uskInterpCellToNodes(vk, 1); });
  const double vert2face = timed([&] { hc::uskVOFVertToFace(vk); });
  hc::UskFluxVOFKit k{&g, hc::uskSystemOf(c->uskWork, g.IpCVF, c->res),
                      hc::uskView(std::as_const(c->uskWork.fcVolflow)),
                      hc::uskView(std::as_const(c->marr.u.fcFracVOF))};
  const double flux = timed([&] { hc::uskFluxVOF(k); });
  // The node sums as the step makes them: the values and the weights, one call each.
  std::span<float> nd = v.a.ndVOF.span();
  std::span<float> den = c->ugrid.grid.rden_nodes.span();
  const double sums = run.IsParallel ? timed([&] {
    hc::acSumAcrossProcsR4(run, nd.data(), static_cast<i32>(nd.size()));
    hc::acSumAcrossProcsR4(run, den.data(), static_cast<i32>(den.size()));
  })
                                     : 0.0;
  WithCorrection corrected;
  v.steps = &corrected;
  const double withLoop = timed([&] { hc::uskSolveVOF(*c, v); });
  // The slowest rank decides; per own cell of the largest part.
  double t[6] = {step, cell2vert, vert2face, flux, sums, withLoop};
  i32 own = g.IsCVL - g.IsCVF + 1;
  if (run.IsParallel) {
    MPI_Allreduce(MPI_IN_PLACE, t, 6, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    MPI_Allreduce(MPI_IN_PLACE, &own, 1, MPI_INT32_T, MPI_MAX, MPI_COMM_WORLD);
  }
  if (run.MyID == 0) {
    const double per = 1e9 / own;
    std::printf("%d ranks, %d cells (%d nodes), at most %d own cells a rank, best of %d\n",
                run.NoProc, g.NoCells, g.NoNodes, own, steps);
    std::printf("  step          %8.1f ns/cell\n", t[0] * per);
    std::printf("  Cell2Vert     %8.1f ns/cell\n", t[1] * per);
    std::printf("  Vert2Face     %8.1f ns/cell\n", t[2] * per);
    std::printf("  FluxVOF       %8.1f ns/cell\n", t[3] * per);
    std::printf(
        "  node sums     %8.1f ns/cell, %.1f %% of the step (goal: under 25 %% at 4 ranks)\n",
        t[4] * per, 100.0 * t[4] / t[0]);
    std::printf("  with the loop %8.1f ns/cell, the passes %.1f %% of it, mean NoCorIter %.2f\n",
                t[5] * per, 100.0 * (t[5] - t[0]) / t[5],
                corrected.calls > 0 ? corrected.iterations / corrected.calls : 0.0);
  }
  c.reset();
  hc::ntMpiFinalize();
  return 0;
}
