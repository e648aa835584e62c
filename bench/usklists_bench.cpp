// Speed of the unstructured list getters in the assembly's loops: over a box of 100^3 = 10^6
// cells, a loop over the flow faces (a face term from its two cells) and one over the own flow
// cells (a cell term), once through the getters (uskGetFlowFace, uskGetFlowCell) and once on
// the raw arrays (the list itself, or 1..n). The all-flow box has implicit lists; the box with
// a structure top layer explicit ones. Goal: the getter form within 1.1 times the raw.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "core/grid/uskService.h"
#include "core/minigrid/mgUnstruct.h"

namespace {

using i32 = std::int32_t;

struct Box {
  hc::UskGridService s;
  std::vector<double> phi, res, coef;  // phi, res by cell (element c - 1), coef by face
  explicit Box(bool solid) {
    hc::MgUnstructSpec sp;
    sp.coarse = {100, 100, 100};
    sp.refine = false;
    sp.solid = solid;
    hc::mgUnstructBox(sp, s);
    const hc::UskGrid& g = s.grid;
    phi.resize(static_cast<std::size_t>(g.IpCVL));
    res.assign(phi.size(), 0.0);
    coef.resize(static_cast<std::size_t>(g.IFXYZ_P));
    double v = 0;
    for (double& p : phi) p = (v += 0.001);
    for (double& a : coef) a = (v -= 0.0007);
  }
};

Box& box(bool solid) {
  static Box implicit(false), xplicit(true);
  return solid ? xplicit : implicit;
}

// The face and the cell term, the same in both forms.
inline void faceTerm(const Box& b, const hc::UskGrid& g, std::span<double> res, i32 f) {
  const i32 P = g.posCell(f), N = g.negCell(f);
  const double flux =
      b.coef[static_cast<std::size_t>(f - 1)] *
      (b.phi[static_cast<std::size_t>(N - 1)] - b.phi[static_cast<std::size_t>(P - 1)]);
  res[static_cast<std::size_t>(P - 1)] += flux;
  res[static_cast<std::size_t>(N - 1)] -= flux;
}
inline void cellTerm(const Box& b, std::span<double> res, i32 c) {
  res[static_cast<std::size_t>(c - 1)] += 0.5 * b.phi[static_cast<std::size_t>(c - 1)];
}

void BM_Getters(benchmark::State& st) {
  Box& b = box(st.range(0) != 0);
  const hc::UskGridService& s = b.s;
  const hc::UskGrid& g = s.grid;
  const i32 nf = hc::uskFaceList(s, hc::kUskPhaseFlow).size();
  const i32 nc = hc::uskCellList(s, hc::kUskPhaseFlow).size();
  for (auto _ : st) {
    for (i32 i = 1; i <= nf; ++i) faceTerm(b, g, b.res, hc::uskGetFlowFace(s, i));
    for (i32 i = 1; i <= nc; ++i) {
      i32 c = 0;
      if (hc::uskGetFlowCell(s, i, false, c)) break;
      cellTerm(b, b.res, c);
    }
    benchmark::DoNotOptimize(b.res.data());
    benchmark::ClobberMemory();
  }
}

void BM_Raw(benchmark::State& st) {
  Box& b = box(st.range(0) != 0);
  const hc::UskLists& l = b.s.lists;
  const hc::UskGrid& g = b.s.grid;
  const i32* faces = l.fcFlowList.empty() ? nullptr : l.fcFlowList.data();
  const i32* cells = l.clFlowList.empty() ? nullptr : l.clFlowList.data();
  const i32 nf = l.NoFlowFaces < 0 ? -l.NoFlowFaces : l.NoFlowFaces;
  const i32 nc = l.NoFlowCells < 0 ? -l.NoFlowCells : l.NoFlowCells;
  for (auto _ : st) {
    if (faces) {
      for (i32 i = 0; i < nf; ++i) faceTerm(b, g, b.res, faces[i]);
    } else {
      for (i32 f = 1; f <= nf; ++f) faceTerm(b, g, b.res, f);
    }
    if (cells) {
      for (i32 i = 0; i < nc && cells[i] <= g.IsCVL; ++i) cellTerm(b, b.res, cells[i]);
    } else {
      for (i32 c = g.IpCVF; c < g.IpCVF + nc && c <= g.IsCVL; ++c) cellTerm(b, b.res, c);
    }
    benchmark::DoNotOptimize(b.res.data());
    benchmark::ClobberMemory();
  }
}

// Argument 0: implicit lists (all flow); 1: explicit lists (a structure layer).
BENCHMARK(BM_Getters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
