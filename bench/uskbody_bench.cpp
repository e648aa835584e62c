// Speed of the face-balanced body forces: uskCalcBodyForces (the collection of a linear volume
// source of each of UGX, UGY, UGZ in the whole domain, the division by the fluid volume and the
// two balancing passes over the faces) on 10^6 cells of a uniform box, against one assembly of
// an equation of the same grid by uskPrepareFVE (a flow scalar with a constant conductivity and
// a mass flux along X, QUICK). Goal: the body forces at most 1.0 times the assembly; the ratio
// counter of BM_BodyForcesOverAssembly is that quotient, both run in turn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "bench/handloop.h"
#include "core/base/acContext.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/acFields.h"
#include "core/equation/uskBodyForce.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskWork.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/proprows.h"

namespace {

using i32 = std::int32_t;
constexpr i32 kN = 100;
constexpr i32 kT = 4;  // UGX, UGY, UGZ, then T

struct Setup {
  hc::HcContext c;
  Setup() {
    c.cas.IsUnstructured = true;
    hc::MgUnstructSpec sp;
    sp.coarse = {kN, kN, kN};
    sp.refine = false;
    hc::mgUnstructBox(c, sp);
    const hc::UskRanges& r = c.uskr;
    hc::AcFields& f = c.fields;
    hc::uskAllocArray(c, f.reg, "usF8", f.usF8, r.IpCVF, r.IpCVL, 1, kT, 5014);
    hc::uskAllocArray(c, f.reg, "clGrad", f.clgrad, r.IpCVF, r.IpCVL, 3, kT, 5014);
    hc::uskAllocArray(c, f.reg, "clgradcor", f.clgradcor, r.IpCVF, r.IpCVL, 3, 1, 5014);
    for (cf::Array<double, 3>& v : f.clVEC)
      hc::uskAllocArray(c, f.reg, "clVEC?", v, r.IpCVF, r.IpCVL, 3, 1, 5014);
    hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, r.IFBS_L + 1, 1, kT, 5014);
    const hc::UskGrid& g = c.ugrid.grid;
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const hc::UskVec3& x = g.cells(k).Centre;
      for (i32 i = 1; i <= kT; ++i)
        f.usF8(k, i) = std::sin(6.0 * x[0] + i) * std::cos(4.0 * x[1]) + x[2];
    }
    hc::UskWorkNeeds& n = c.uskWork.need;
    n.IsFlow = true;
    n.HasUG = {true, true, true};
    n.ModelRHIE_CHOW = true;
    n.NF = {r.NFX, r.NFY, r.NFZ};
    hc::uskInitWorkArrays(c, r, c.uskWork, c.ules);
    hc::AcCase& s = c.cas;
    s.PhiINFO.e.assign(kT, {});
    for (i32 i = 1; i <= kT; ++i) {
      s.PhiINFO(i).Name = std::string(i == kT ? "T" : i == 1 ? "UGX" : i == 2 ? "UGY" : "UGZ");
      s.PhiINFO(i).Phase = 4;
    }
    s.PhiIdx.IUGX = 1;
    s.PhiIdx.IUGY = 2;
    s.PhiIdx.IUGZ = 3;
    s.SigmaTur.e.resize(kT);
    for (i32 fc = 1; fc <= g.IFXYZ_P; ++fc)
      c.uskWork.fcMflow(fc, 1) = (g.facexyz(fc).flags & hc::kUskFaceX) != 0 ? 0.002 : 0.0;
    proprows::materials(s, c.tools.os, {"Fluid"}, {}, {{1, "Cond", proprows::constant(0.025f)}});
    hc::TPhiInfo& p = s.PhiINFO(kT);
    p.TypeDiff = 3;
    p.NamDiffX = "Cond";
    p.FVESheme = hc::FVES_QUICK;
    p.Relax = 0.7f;
    // The linear source 2·(1 − u) of each velocity in the whole domain, a body force.
    c.ubody.ModelRHIE_CHOW = c.ubody.IsBodyForceDomain = true;
    s.Main.NoSource = 3;
    s.VSource.e.assign(3, {});
    s.DH_SRC.e.assign(3, {});
    for (i32 i = 1; i <= 3; ++i) {
      s.VSource(i).IPHI = i;
      hc::acInitVariant(s.VSource(i).Coef, 2.0f);
      hc::acInitVariant(s.VSource(i).Value, 1.0f);
    }
  }
  void assemble() {
    c.solve.iCurPHI = kT;
    c.solve.CurPHI = &c.cas.PhiINFO(kT);
    hc::uskSetPhaseCellList(c.ugrid, 4);
    hc::uskSetPhaseFaceList(c.ugrid, 4);
    hc::uskPrepareFVE(c);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_CalcBodyForces(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) {
    hc::uskCalcBodyForces(b.c);
    benchmark::DoNotOptimize(b.c.uskWork.clForcePLUS[0].data());
    benchmark::ClobberMemory();
  }
}

void BM_Assembly(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) {
    b.assemble();
    benchmark::DoNotOptimize(b.c.uskWork.G.clAp.data());
    benchmark::ClobberMemory();
  }
}

void BM_BodyForcesOverAssembly(benchmark::State& st) {
  Setup& b = setup();
  bench::ratioOverHand(
      st, 0.0, [&] { hc::uskCalcBodyForces(b.c); }, [&] { b.assemble(); });
}

BENCHMARK(BM_CalcBodyForces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Assembly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyForcesOverAssembly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
