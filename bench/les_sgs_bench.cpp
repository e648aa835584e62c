// Speed of the LES sub-grid viscosity on 10^6 cells of a uniform octree box (the minigrid box of
// 100 x 100 x 100 cells): the generation function and the viscosity of WALE and of CSM
// (acTurbLesGfun, acTurbLesViscosity) over the flow cells against one uskCalcFieldGrad pass of a
// field over the same grid. Goal: each model's update within one gradient pass, allocating
// nothing. Prints the best processor times of several runs and their ratios.
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/besttime.h"
#include "core/base/acContext.h"
#include "core/equation/acFields.h"
#include "core/equation/uskGrad.h"
#include "core/minigrid/mgUnstruct.h"
#include "turbulence/acTurbLes.h"

namespace {

using i32 = std::int32_t;

// Holds the context with its box grid and the arrays the timed calls work on. The constructor does
// all the allocation and filling, so none of that falls inside a measurement.
struct Setup {
  hc::HcContext c;
  std::vector<float> field, GFUN, NuTur;
  Setup() {
    hc::MgUnstructSpec sp;
    sp.coarse = {100, 100, 100};
    sp.refine = false;
    hc::mgUnstructBox(c, sp);
    c.cas.PhiINFO.e.assign(3, {});
    for (i32 i = 1; i <= 3; ++i) {
      // 'W' + i runs through 'X', 'Y' and 'Z' for i = 1 to 3, giving UGX, UGY and UGZ, in the
      // order of the indices set below.
      c.cas.PhiINFO(i).Name = std::string("UG") + static_cast<char>('W' + i);
      c.cas.PhiINFO(i).Phase = 4;
    }
    c.cas.PhiIdx.IUGX = 1;
    c.cas.PhiIdx.IUGY = 2;
    c.cas.PhiIdx.IUGZ = 3;
    const hc::UskGrid& g = c.ugrid.grid;
    hc::AcFields& f = c.fields;
    hc::uskAllocArray(c, f.reg, "usF8", f.usF8, g.IpCVF, g.IpCVL, 1, 3, 5014);
    hc::uskAllocArray(c, f.reg, "usFBV", f.usFBV, 1, g.IFBS_L + 1, 1, 3, 5014);
    hc::uskAllocArray(c, f.reg, "clGrad", f.clgrad, g.IpCVF, g.IpCVL, 3, 3, 5014);
    for (cf::Array<double, 3>& v : f.clVEC)
      hc::uskAllocArray(c, f.reg, "clVEC?", v, g.IpCVF, g.IpCVL, 3, 1, 5014);
    const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
    field.resize(n);
    GFUN.resize(n);
    NuTur.resize(n);
    // The plain vectors start at 0 while cells are numbered from IpCVF, hence the shift by IpCVF.
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const hc::UskVec3& x = g.cells(k).Centre;
      field[static_cast<std::size_t>(k - g.IpCVF)] = std::sin(6.0f * x[0]) + x[1] * x[2];
      // A smooth made-up tensor, not derived from field, that varies from cell to cell: for i = 1,
      // j = 2 it is sin(x + 4y) cos(3z).
      for (i32 i = 1; i <= 3; ++i)
        for (i32 j = 1; j <= 3; ++j)
          f.clgrad(j, k, i) = std::sin(1.0 * i * x[0] + 2.0 * j * x[1]) * std::cos(3.0 * x[2]);
    }
  }
};

}  // namespace

int main() {
  Setup s;
  hc::HcContext& c = s.c;
  const hc::UskGrid& g = c.ugrid.grid;
  hc::AcLesFamily fam;
  hc::AcTurbLesKit k;
  k.ops = hc::acTurLESKitOf(c, fam);
  k.cells = k.ops.cells;
  k.C = 0.325;
  k.CtConstCSM = 1.0 / 22.0;
  // The views take a cell number as index and do not own their data, so the vectors of s must
  // neither be resized nor freed while k is in use.
  k.GFUN = hc::UskView<float>(s.GFUN.data(), g.IpCVF);
  k.NuTur = hc::UskView<float>(s.NuTur.data(), g.IpCVF);
  const hc::UskListView cells{g.IpCVL - g.IpCVF + 1, g.IsCVL - g.IsCVF + 1, nullptr, g.IpCVF};
  // One width array per model, filled once here so that its cost stays out of the timings.
  std::vector<float> width[2];
  hc::acTurbLesWidths(g, hc::AcLesModel::WALE, width[0]);
  hc::acTurbLesWidths(g, hc::AcLesModel::CSM, width[1]);
  const auto use = [&](hc::AcLesModel m) {
    // The comparison serves as the index: false gives 0 for WALE, true gives 1 for CSM.
    k.model = m;
    k.width = hc::UskView<const float>(width[m == hc::AcLesModel::CSM].data(), g.IpCVF);
  };
  const auto model = [&](hc::AcLesModel m) {
    // m is captured by value because the returned closure outlives this call's parameter; the rest
    // refers to locals of main.
    return [&, m] {
      use(m);
      bool first = true;
      hc::acTurbLesGfun(k, cells);
      hc::acTurbLesViscosity(k, cells, first);
    };
  };
  const auto grad = [&] { hc::uskCalcFieldGrad(c, s.field); };
  constexpr int kRuns = 5;
  std::printf("cells %d\n", g.IpCVL - g.IpCVF + 1);
  for (const auto& [name, m] :
       {std::pair{"WALE", hc::AcLesModel::WALE}, std::pair{"CSM", hc::AcLesModel::CSM}}) {
    const auto [tm, tg] = benchtime::bestcpu(kRuns, model(m), grad);
    std::printf("%-5s gfun+viscosity %8.2f ms  gradient pass %8.2f ms  ratio %.2f\n", name,
                1e3 * tm, 1e3 * tg, tm / tg);
  }
  for (const auto& [name, m] :
       {std::pair{"WALE", hc::AcLesModel::WALE}, std::pair{"CSM", hc::AcLesModel::CSM}}) {
    // The closures timed below do not select a model themselves. Without this call the WALE row
    // would run with CSM, left in k by the loop above.
    use(m);
    const double tgf = benchtime::best(kRuns, [&] { hc::acTurbLesGfun(k, cells); });
    bool first = false;
    const double tv = benchtime::best(kRuns, [&] { hc::acTurbLesViscosity(k, cells, first); });
    std::printf("%-5s gfun %8.2f ms viscosity %8.2f ms\n", name, 1e3 * tgf, 1e3 * tv);
  }
  // The exit status does not depend on the ratios; the goal is judged from the printed figures.
  return 0;
}
