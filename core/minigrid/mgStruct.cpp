/*
 * Builds a structured test grid from a box description instead of a grid file. mgStructBox writes
 * the case counts first, then sets the ranges, allocates, and fills axes and material bytes before
 * geometry and totals are computed. mgStructGrid takes the same path on a temporary context, and
 * mgHeldSystem lays an equation system over a finished grid's ranges.
 */
#include "core/minigrid/mgStruct.h"

#include <string>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acKernel.h"
#include "core/base/acParall.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkPRead.h"
#include "ftools/atStop.h"
#include "parall/stkSplit.h"

namespace hc {

namespace {

// Walks a running face position along the axis. With n = 4, origin 0 and width 1 the faces are 0,
// 0, 1, 2, the widths 0, 1, 1, 0 and the centres 0, 0.5, 1.5, 2, so boundary centres lie on the
// block's outer faces.
void axis(i32 n, float origin, float width, cf::Array1<float>& face, cf::Array1<float>& centre,
          cf::Array1<float>& w) {
  float f = origin;
  for (i32 i = 1; i <= n; ++i) {
    const float d = n == 1 || (i > 1 && i < n) ? width : 0.0f;
    face(i) = f;
    w(i) = d;
    centre(i) = f + 0.5f * d;
    f += d;
  }
}

}  // namespace

void mgStructBox(HcContext& c, const MgStructSpec& sp) {
  cf::KidMain& m = c.cas.Main;
  std::array<i32, 3> N{};
  // 4 calculated CVs give N = 6 with the two boundary CVs; 1 stays 1.
  for (std::size_t d = 0; d < 3; ++d) N[d] = sp.calc[d] == 1 ? 1 : sp.calc[d] + 2;
  m.TypeMesh = sp.TypeMesh;
  m.NX = N[0];
  m.NY = N[1];
  m.NZ = N[2];
  m.IsCycleBCX = sp.cyclic[0];
  m.IsCycleBCY = sp.cyclic[1];
  m.IsCycleBCZ = sp.cyclic[2];
  m.NoFMat = 1;
  m.NoSMat = sp.solid.none() ? 0 : 1;

  if (c.run.IsParallel) {
    c.split.NoSD = sp.NoSD;
    // Only an all-zero process grid is chosen here; any other value goes to the split unchanged.
    if (sp.NoSD == std::array<i32, 3>{0, 0, 0}) {
      bool failed = false;
      mpChooseProcGrid(stkCalcCount(N[0]), stkCalcCount(N[1]), stkCalcCount(N[2]), c.run.NoProc,
                       c.split.NoSD, failed);
      if (failed) throw ft::StopError(777, "minigrid: no split of the block");
    }
    const std::string_view bad =
        stkSplitDomain(c.split, c.run, N, sp.cyclic, acSplitNeighbours(), nullptr);
    if (!bad.empty()) throw ft::StopError(777, "minigrid: split buffers " + std::string(bad));
  } else {
    stkSetSerialRanges(c);
  }
  StkGridState& s = c.stk;
  stkAllocGrid(c, s);
  // Every process fills the whole axis 1..N, also in a split run.
  axis(N[0], sp.origin[0], sp.width[0], s.g.xface, s.g.x, s.g.dx);
  axis(N[1], sp.origin[1], sp.width[1], s.g.yface, s.g.y, s.g.dy);
  axis(N[2], sp.origin[2], sp.width[2], s.g.zface, s.g.z, s.g.dz);

  // The calculated CV a boundary CV repeats across a cyclic axis; 0 for a plain boundary CV.
  const auto inner = [&](std::size_t d, i32 i) -> i32 {
    if (N[d] == 1 || (i > 1 && i < N[d])) return i;
    if (!sp.cyclic[d]) return 0;
    // With N = 6 on a cyclic axis, CV 1 maps to 5 and CV 6 to 2.
    return i == 1 ? N[d] - 1 : 2;
  };
  const cf::Array3<std::int8_t>& F = s.g.MatF;
  for (i32 iz = F.lo(2); iz <= F.hi(2); ++iz)
    for (i32 iy = F.lo(1); iy <= F.hi(1); ++iy)
      for (i32 ix = F.lo(0); ix <= F.hi(0); ++ix) {
        const i32 jx = inner(0, ix), jy = inner(1, iy), jz = inner(2, iz);
        const bool in = jx != 0 && jy != 0 && jz != 0;
        const bool solid = in && sp.solid.holds(jx, jy, jz);
        const bool empty = in && sp.empty.holds(jx, jy, jz);
        // The boxes are tested at the mapped indices, and empty wins where it overlaps solid.
        s.g.MatF(ix, iy, iz) = in && !solid && !empty ? 1 : 0;
        s.g.MatS(ix, iy, iz) = solid && !empty ? 1 : 0;
      }
  if (c.run.IsParallel)
    stkExchangeGridData(c, s);
  else
    stkCalcGeometry(s, c.cas.Patches);
  stkCalcGridTotals(c.run, s);
  // These spans point into the grid's own arrays, so reallocating those means setting the views
  // again.
  c.views.XC = s.g.x.span();
  c.views.YC = s.g.y.span();
  c.views.ZC = s.g.z.span();
}

StkGridState mgStructGrid(const MgStructSpec& spec) {
  // The solver's grid code reads the case counts and the split of a context and reports an
  // allocation failure there; the context ends here and only the grid is handed on.
  HcContext c;
  mgStructBox(c, spec);
  return std::move(c.stk);
}

void mgHeldSystem(const StkGridState& s, StkLES& L, StkCoefSet& set) {
  StkSplit split;
  for (int d = 0; d < 3; ++d) split.range(d) = s.R[static_cast<std::size_t>(d)];
  stkLESSetBlock(L, split, {s.g.NX, s.g.NY, s.g.NZ}, s.IsCycleBC);
  // The coefficients are allocated from the block set in L, and only then can L view them; set
  // must outlive L's use.
  stkAllocCoefSet(set, L);
  stkViewCoefSet(L, set);
}

}  // namespace hc
