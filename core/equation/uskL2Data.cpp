#include "core/equation/uskL2Data.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/equation/uskGrad.h"
#include "core/grid/uskRootCells.h"

namespace hc {

namespace {

using i32 = std::int32_t;

// The stage of a porous model that answers the outer heat-exchange coefficient of its cell.
constexpr int kFSStageL2Alfa = 11;

// The local cells IpCVF..IpCVL of a cell array (on process 0 of a parallel run the array runs
// over the whole grid, the local cells first).
std::span<float> local(const UskGrid& g, cf::Array<float, 2>& a) {
  return a.column(1).first(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1));
}

}  // namespace

void uskGatherL2Data(HcContext& c) {
  AcUskModelArrays& m = c.marr.u;
  if (!m.AlfaL2.allocated()) return;
  UskGrid& g = c.ugrid.grid;
  const UskListView flow = uskCellList(c.ugrid, kUskPhaseFlow);
  if (!g.usmodelfs.empty()) {
    for (i32 k = 1; k <= flow.size(); ++k) {
      const i32 cell = flow.at(k);
      const i32 model = g.usmodelfs(cell);
      if (model == 0) continue;
      float value = 0.0f;
      std::array<float, 3> vec{};
      acCallFSModel(c, model, kFSStageL2Alfa, cell, value, vec);
      m.AlfaL2(cell, 1) = vec[0];
    }
  }
  // The gradient reads the halo cells: it is formed before process 0's array takes the blocks
  // of the other processes over the places of its halo cells.
  uskCalcFieldGrad(c, local(g, m.AlfaL2));
  const std::array<cf::Array<float, 2>*, 3> alfaGrad{&m.AlfaL2_X, &m.AlfaL2_Y, &m.AlfaL2_Z};
  const std::array<cf::Array<float, 2>*, 3> tempGrad{&m.TL2_X, &m.TL2_Y, &m.TL2_Z};
  const std::array<i32, 3> NF{g.NFX, g.NFY, g.NFZ};
  for (std::size_t d = 0; d < 3; ++d) {
    if (NF[d] <= 1 || !alfaGrad[d]->allocated()) continue;
    for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell)
      (*alfaGrad[d])(cell, 1) = g.usgradbuf(cell)[d];
  }
  const i32 ITG = c.cas.PhiIdx.ITG;
  if (ITG != 0) {
    for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
      m.TL2(cell, 1) = static_cast<float>(c.fields.usF8(cell, ITG));
      for (std::size_t d = 0; d < 3; ++d)
        if (NF[d] > 1 && tempGrad[d]->allocated())
          (*tempGrad[d])(cell, 1) =
              static_cast<float>(c.fields.clgrad(static_cast<i32>(d) + 1, cell, ITG));
    }
  }
  const auto collect = [&](cf::Array<float, 2>& a) {
    if (a.allocated()) uskSendCellsToRootR4(g, c.run, a.column(1));
  };
  collect(m.AlfaL2);
  for (cf::Array<float, 2>* a : alfaGrad) collect(*a);
  collect(m.TL2);
  for (cf::Array<float, 2>* a : tempGrad) collect(*a);
}

void uskScatterL2Data(HcContext& c) {
  AcUskModelArrays& m = c.marr.u;
  if (!m.AlfaL2.allocated()) return;
  UskGrid& g = c.ugrid.grid;
  uskScatterCellsFromRootR4(g, c.run, m.AlfaL2.column(1));
  uskScatterCellsFromRootR4(g, c.run, m.TL2.column(1));
}

void acL2CellSideIn(HcContext& c) {
  uskGatherL2Data(c);
}

void acL2CellSideOut(HcContext& c) {
  uskScatterL2Data(c);
}

}  // namespace hc
