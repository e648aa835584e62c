/*
 * Assembles the WDIS equation and converts its solution into wall distances. AcWdisModel passes
 * the solver's calls on to the free functions; afterGrid has to run before addTerms, which uses
 * the context stored there. On a structured grid the stored variable number stays 0, so addsTo
 * refuses every variable.
 */
#include "turbulence/acWdis.h"

#include "core/base/acContext.h"
#include "core/equation/uskGrad.h"
#include "core/equation/uskLdis.h"
#include "core/equation/uskSrc.h"
#include "core/grid/acLdisSearch.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskIter.h"

namespace hc {

void uskLdisFromWdisCell(const UskWdisKit& k, i32 cell) {
  const double* g = k.grad.at(cell);
  const double D = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
  k.LDIS(cell) = static_cast<float>(ldisFromWdis(k.phi(cell), D));
}

void uskLdisFromWallRecords(std::span<const TWallTur> records, UskView<float> LDIS) {
  // Records with ICV 0 have no cell and are skipped; if several name one cell, the last one wins.
  for (const TWallTur& r : records)
    if (r.ICV != 0) LDIS(r.ICV) = r.Dist;
}

void uskWdisGamma(HcContext& c, std::span<float> gam) {
  uskForEachPhaseCellR4(c.ugrid, 'G', gam, [](i32) { return 1.0f; });
}

void uskWdisSources(HcContext& c, const UskTermInputs& in, const UskSystem& sys) {
  UskCellSourceKit k;
  k.diag = sys.Ap;
  k.Rp = sys.Rp;
  k.phi = in.phi;
  double scratch = 0;
  // Without a residual record the source routines still need a target to add to, so the sum goes
  // into a local that is dropped.
  double& term = sys.res != nullptr ? sys.res->CurRefTotRes : scratch;
  const UskGrid& g = *in.grid;
  for (i32 i = 1; i <= in.cells.size(); ++i) {
    const i32 cell = in.cells.at(i);
    // Leaving the loop here relies on the list holding its cells up to IsCVL before any beyond it.
    if (cell > in.IsCVL) break;
    if (g.usmatf(cell) < 1) continue;
    uskAddCellSource(k, cell, false, 0.0, 0.0, double{g.cells(cell).Volume}, term);
  }
  const std::span<double> fbv = c.fields.usFBV.column(in.iphi);
  UskIterCur w;
  uskForEachWallFace(c, w, [&](const UskWallPos& at, bool isBoundary) {
    uskWallDistBC(k, fbv, w, at, isBoundary, term);
  });
}

void uskLdisFromWdis(HcContext& c, const AcTurbState* turb) {
  const i32 iw = c.cas.PhiIdx.IWDIS;
  UskGrid& g = c.ugrid.grid;
  // The conversion reads the gradients, so they are computed from the solved field first.
  usCalcPHIGrad(c, iw, true);
  UskWdisKit k;
  k.phi = {&c.fields.usF8(g.IpCVF, iw), g.IpCVF};
  k.grad = uskGradView(c.fields.clgrad, iw);
  k.LDIS = uskView(c.marr.u.LDIS);
  uskiter::forSelectedCells(c.ugrid, 'G', [&](i32 cell) { uskLdisFromWdisCell(k, cell); });
  // The records come after the cell loop, which would otherwise overwrite their Dist, and before
  // the exchange, so that neighbouring processes receive the final values.
  if (turb != nullptr) uskLdisFromWallRecords(turb->WALLTUR, k.LDIS);
  if (c.run.IsParallel) uskReal4Exchange(g, c.marr.u.LDIS.column(1));
}

void AcWdisModel::afterGrid(HcContext& c) {
  ctx_ = &c;
  iwdis_ = c.cas.IsUnstructured ? c.cas.PhiIdx.IWDIS : 0;
}

bool AcWdisModel::addsTo(i32 iphi) const {
  return iwdis_ != 0 && iphi == iwdis_;
}

void AcWdisModel::addTerms(const UskTermInputs& in, const UskSystem& sys) {
  if (in.forceSplit) return;
  uskWdisSources(*ctx_, in, sys);
}

bool AcWdisModel::wdisGamma(HcContext& c, std::span<float> gam) {
  uskWdisGamma(c, gam);
  return true;
}

bool AcWdisModel::ldisFromWdis(HcContext& c) {
  uskLdisFromWdis(c, turb_);
  return true;
}

}  // namespace hc
