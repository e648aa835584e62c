#include "core/output/uskResults.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <vector>

#include "casefile/meshkind.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/equation/uskGrad.h"
#include "core/grid/uskExchange.h"
#include "core/output/uskCellOrder.h"
#include "fmpich/ntMpich.h"
#include "ftools/atStop.h"

namespace hc {

namespace {

// Weights below this are none.
constexpr float kNoWeight = 1e-20f;

// Boundary faces of less area are weighed by their cell's size along Z on a cylindrical grid.
constexpr float kZeroArea = 1e-12f;

bool isroot(const HcContext& c) {
  return c.run.MyID == 0;
}

bool parallel(const HcContext& c) {
  return c.run.IsParallel && c.run.NoProc > 1;
}

// The cells IDCF..IDCL of process p, checked against the whole grid: a sub-domain record that
// does not fit is a fault of the run, never an address past the work array.
std::pair<i32, i32> cellsOf(const UskGrid& g, int p) {
  const UskSubDomInfo& s = g.ussubdominfo(p);
  if (s.IDCF < 1 || s.IDCL > g.NoCells || s.IDCL < s.IDCF - 1) throw ft::StopError(kErrorStopCode);
  return {s.IDCF, s.IDCL};
}

float* at(UskArray<float>& a, i32 i) {
  return a.data() + (i - a.lo());
}

// The value clipped to lo..hi (lo above hi gives hi).
float clip(double v, double lo, double hi) {
  return static_cast<float>(std::min(std::max(v, lo), hi));
}

// Centre and volume of global cell c on process 0: from the cell records in a serial run,
// from the whole-grid copies in a parallel one.
const UskVec3& centreOf(const HcContext& c, i32 cell) {
  const UskGrid& g = c.ugrid.grid;
  return parallel(c) ? g.cell_centre(cell) : g.cells(cell).Centre;
}
float volumeOf(const HcContext& c, i32 cell) {
  const UskGrid& g = c.ugrid.grid;
  return parallel(c) ? g.cell_volume(cell) : g.cells(cell).Volume;
}

// Whether the interior pass of PHI variable iVar leaves out global cell `cell`.
bool skipped(const HcContext& c, i32 iVar, bool temperature, i32 cell) {
  if (temperature) return false;
  const std::int32_t phase = c.cas.PhiINFO(iVar).Phase;
  const UskArray<std::int8_t>& kinds = c.ugrid.grid.cell_bites;
  if (kinds.empty()) return false;
  const std::int8_t bits = kinds(cell);
  return (phase == 4 && (bits & 2) == 0) || (phase == 5 && (bits & 4) == 0);
}

// The bounds of a PHI variable's node values.
std::pair<double, double> phiBounds(const HcContext& c, i32 iVar, bool temperature) {
  const TPhiInfo& p = c.cas.PhiINFO(iVar);
  double lo = p.CurMinValue, hi = p.CurMaxValue;
  const AcPhiIndex& x = c.cas.PhiIdx;
  if (temperature && x.ITG != 0 && x.ITS != 0) {
    lo = std::min(c.cas.PhiINFO(x.ITG).CurMinValue, c.cas.PhiINFO(x.ITS).CurMinValue);
    hi = std::max(c.cas.PhiINFO(x.ITG).CurMaxValue, c.cas.PhiINFO(x.ITS).CurMaxValue);
  }
  return {lo, hi};
}

// Process 0: the contact faces' values (usTG_FS) on their nodes, the mean where several meet.
void contactNodeValues(HcContext& c, double lo, double hi) {
  UskGrid& g = c.ugrid.grid;
  const UskListView l = uskContactFaceList(c.ugrid);
  const cf::Array<double, 2>& fs = c.fields.usTG_FS;
  if (l.size() == 0 || !fs.allocated()) return;
  std::fill(g.den_nodes.begin(), g.den_nodes.end(), std::int8_t{0});
  for (i32 k = 1; k <= l.size() && k <= fs.hi(0); ++k)
    for (const i32 n : g.face_xyz_nodes(l.at(k))) {
      if (n == 0) break;
      if (g.den_nodes(n) == 0) g.phi_nodes(n) = 0;
      g.phi_nodes(n) += static_cast<float>(fs(k, 1));
      ++g.den_nodes(n);
    }
  for (i32 n = 1; n <= g.NoNodes; ++n)
    if (g.den_nodes(n) > 0) g.phi_nodes(n) = clip(g.phi_nodes(n) / g.den_nodes(n), lo, hi);
}

}  // namespace

void uskGatherCells(HcContext& c, std::int32_t iVar, std::int32_t kind) {
  UskGrid& g = c.ugrid.grid;
  UskArray<float>& buf = g.usr4buf;
  if (kind == kUskFieldPhi)
    for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell)
      buf(cell) = static_cast<float>(c.fields.usF8(cell, iVar));
  else if (kind == kUskFieldUser)
    for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) buf(cell) = c.fields.usF4(cell, iVar);
  uskGatherBuffer(c, kUskTagGatherToken, kUskTagGatherValues);
}

void uskGatherBuffer(HcContext& c, int tokenTag, int valueTag) {
  UskGrid& g = c.ugrid.grid;
  UskArray<float>& buf = g.usr4buf;
  if (!parallel(c)) return;
  if (isroot(c)) {
    for (int p = 1; p < c.run.NoProc; ++p) {
      const auto [first, last] = cellsOf(g, p);
      ntRecvR4(valueTag, at(buf, first), last - first + 1, p);
    }
    return;
  }
  uskInTurn(c.run, tokenTag,
            [&] { ntSsendR4(valueTag, at(buf, g.IsCVF), g.IsCVL - g.IsCVF + 1, 0); });
}

void uskGatherGradient(HcContext& c, std::int32_t iVar, std::int32_t kind) {
  UskGrid& g = c.ugrid.grid;
  if (kind == kUskFieldPhi)
    usCalcPHIGrad(c, iVar, true);
  else
    uskCalcFieldGradCor(c, iVar);
  // Component j of the own cell's gradient.
  const auto comp = [&](i32 cell, std::size_t j) {
    return kind == kUskFieldPhi
               ? static_cast<float>(c.fields.clgrad(static_cast<i32>(j) + 1, cell, iVar))
               : g.usgradbuf(cell)[j];
  };
  if (!parallel(c)) {
    if (kind == kUskFieldPhi)
      for (i32 cell = 1; cell <= g.NoCells; ++cell)
        for (std::size_t j = 0; j < 3; ++j) g.usgradbuf(cell)[j] = comp(cell, j);
    return;
  }
  for (std::size_t j = 0; j < 3; ++j) {
    for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) g.usr4buf(cell) = comp(cell, j);
    uskGatherCells(c, 0, kUskFieldBuffer);
    if (isroot(c))
      for (i32 cell = 1; cell <= g.NoCells; ++cell) g.usgradbuf(cell)[j] = g.usr4buf(cell);
  }
}

void uskCellToNodes(HcContext& c, std::int32_t iVar, std::int32_t kind) {
  UskGrid& g = c.ugrid.grid;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const bool phi = kind == kUskFieldPhi;
  const bool temperature = phi && (acIsIndex(iVar, x.ITG) || acIsIndex(iVar, x.ITS));
  double lo = 0, hi = 0;
  if (isroot(c)) {
    // 1-2. The bounds; the sums cleared.
    if (phi) {
      std::tie(lo, hi) = phiBounds(c, iVar, temperature);
    } else if (g.NoCells > 0) {
      lo = hi = g.usr4buf(1);
    }
    const bool byGradient = c.cas.Main.ModelCellToNodes == 1 && !(phi && acIsIndex(iVar, x.IVOF));
    std::fill(g.phi_nodes.begin(), g.phi_nodes.end(), 0.0f);
    if (byGradient)
      std::fill(g.den_nodes.begin(), g.den_nodes.end(), std::int8_t{0});
    else
      std::fill(g.rden_nodes.begin(), g.rden_nodes.end(), 0.0f);
    // 3. The interior pass.
    for (i32 cell = 1; cell <= g.NoCells; ++cell) {
      if (phi && skipped(c, iVar, temperature, cell)) continue;
      const float v = g.usr4buf(cell);
      if (!phi) {
        lo = std::min<double>(lo, v);
        hi = std::max<double>(hi, v);
      }
      const UskVec3& centre = centreOf(c, cell);
      const UskVec3& gr = g.usgradbuf(cell);
      const float w = byGradient ? 0.0f : 1.0f / volumeOf(c, cell);
      for (const i32 n : g.cell_nodes(cell)) {
        if (n == 0) break;
        if (byGradient) {
          const UskVec3& p = g.nodes(n);
          g.phi_nodes(n) += v + (gr[0] * (p[0] - centre[0]) + gr[1] * (p[1] - centre[1]) +
                                 gr[2] * (p[2] - centre[2]));
          ++g.den_nodes(n);
        } else {
          g.phi_nodes(n) += w * v;
          g.rden_nodes(n) += w;
        }
      }
    }
    // 4. The means, within the bounds.
    for (i32 n = 1; n <= g.NoNodes; ++n) {
      if (byGradient) {
        if (g.den_nodes(n) > 0) g.phi_nodes(n) = clip(g.phi_nodes(n) / g.den_nodes(n), lo, hi);
      } else {
        g.phi_nodes(n) = clip(g.phi_nodes(n) / (g.rden_nodes(n) + kNoWeight), lo, hi);
      }
    }
  }
  // 6-7. The boundary and contact faces.
  if (phi) uskBoundaryNodeValues(c, iVar, lo, hi);
  if (temperature && !parallel(c)) contactNodeValues(c, lo, hi);
  if (parallel(c)) acBarrier(c.run);
}

void uskBoundaryNodeValues(HcContext& c, std::int32_t iVar, double lo, double hi) {
  UskGrid& g = c.ugrid.grid;
  const bool cylindrical = cf::isCylindrical(cf::meshKind(g.TypeMesh));
  // The values and weight denominators of the boundary faces by global number (1..NoFaceBS at
  // 0..NoFaceBS - 1 and NoFaceBS..2 NoFaceBS - 1).
  const std::size_t NB = static_cast<std::size_t>(std::max(g.NoFaceBS, 0));
  std::vector<double> faces(2 * NB, 0.0), all;
  for (i32 f = 1; f <= g.IFBS_L; ++f) {
    const UskFaceBS& r = g.facebs(f);
    const i32 id = r.SelfID > 0 ? r.SelfID : f;
    if (id > g.NoFaceBS) throw ft::StopError(kErrorStopCode);
    float a = r.Area;
    if (a < kZeroArea && cylindrical) a = g.cells(r.Cell).size[2];
    faces[static_cast<std::size_t>(id - 1)] = c.fields.usFBV(f, iVar);
    faces[NB + static_cast<std::size_t>(id - 1)] = a;
  }
  if (parallel(c)) {
    all.resize(faces.size());
    ntAllReduceSumR8(faces.data(), all.data(), static_cast<int>(faces.size()));
    faces.swap(all);
  }
  if (!isroot(c)) return;
  std::fill(g.rden_nodes.begin(), g.rden_nodes.end(), 0.0f);
  for (i32 id = 1; id <= g.NoFaceBS; ++id) {
    const double u = faces[static_cast<std::size_t>(id - 1)];
    const double a = faces[NB + static_cast<std::size_t>(id - 1)];
    // A face without a weight (no area, no size) has no part in the mean.
    if (!(a > 0)) continue;
    for (const i32 n : g.face_bs_nodes(id)) {
      if (n == 0) break;
      if (g.rden_nodes(n) < kNoWeight) g.phi_nodes(n) = 0;
      g.phi_nodes(n) += static_cast<float>(u / a);
      g.rden_nodes(n) += static_cast<float>(1.0 / a);
    }
  }
  for (i32 n = 1; n <= g.NoNodes; ++n)
    if (g.rden_nodes(n) >= kNoWeight)
      g.phi_nodes(n) = clip(g.phi_nodes(n) / (g.rden_nodes(n) + kNoWeight), lo, hi);
}

void uskVariableToNodes(HcContext& c, std::int32_t iVar, std::int32_t kind) {
  uskGatherGradient(c, iVar, kind);
  uskGatherCells(c, iVar, kind);
  uskCellToNodes(c, iVar, kind);
}

void uskWriteVariable(HcContext& c, std::int32_t iVar, std::int32_t kind, std::int32_t DataMode) {
  UskGrid& g = c.ugrid.grid;
  if (DataMode == 2) {
    uskVariableToNodes(c, iVar, kind);
    if (isroot(c))
      acWriteUnitRealArr(c, kLuResultsOut, g.phi_nodes.span().first(std::size_t(g.NoNodes)),
                         g.NoNodes);
  } else {
    uskGatherCells(c, iVar, kind);
    if (isroot(c))
      acWriteUnitRealArr(c, kLuResultsOut, g.usr4buf.span().first(std::size_t(g.NoCells)),
                         g.NoCells);
  }
  uskWriteCellOrder(c);
}

void uskScatterCells(HcContext& c, int tokenTag, int valueTag) {
  UskGrid& g = c.ugrid.grid;
  UskArray<float>& buf = g.usr4buf;
  if (isroot(c)) {
    for (int p = 1; parallel(c) && p < c.run.NoProc; ++p) {
      const auto [first, last] = cellsOf(g, p);
      ntSsendR4(valueTag, at(buf, first), last - first + 1, p);
    }
    return;
  }
  uskInTurn(c.run, tokenTag,
            [&] { ntRecvR4(valueTag, at(buf, g.IsCVF), g.IsCVL - g.IsCVF + 1, 0); });
}

void uskReadVariable(HcContext& c, std::int32_t iVar, bool Restored, std::int32_t DataMode) {
  UskGrid& g = c.ugrid.grid;
  const bool nodes = DataMode == 2;
  // 1. The record, into the node or the cell work array.
  if (isroot(c)) {
    const i32 n = nodes ? g.NoNodes : g.NoCells;
    std::span<float> to = (nodes ? g.phi_nodes : g.usr4buf).span().first(std::size_t(n));
    acReadUnitRealArr(c, kLuRestartIn, to, n);
  }
  if (!Restored) return;
  if (isroot(c) && !acIsError(c.err)) {
    // 2. Node values: the mean over the nodes of the cell that each position of the results'
    // numbering is now.
    if (nodes) {
      uskReadCellOrder(c);
      const UskCellOrder& o = c.results.CellOrder;
      const bool mapped = o.Loaded == UskOrderState::Done;
      for (i32 p = 1; p <= g.NoCells; ++p) {
        const i32 m = mapped ? o.OldCellID[static_cast<std::size_t>(p - 1)] : p;
        double sum = 0;
        int k = 0;
        for (const i32 n : g.cell_nodes(m)) {
          if (n == 0) break;
          sum += g.phi_nodes(n);
          ++k;
        }
        g.usr4buf(p) = k > 0 ? static_cast<float>(sum / k) : 0.0f;
      }
    }
    // 3. The cells of the results' numbering moved to the current one.
    uskApplyCellOrder(c);
  }
  acCheckErrors(c);
  // 4-5. Every process keeps its own cells; then the halo.
  uskScatterCells(c, kUskTagScatterToken, kUskTagScatterValues);
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) c.fields.usF8(cell, iVar) = g.usr4buf(cell);
  uskExchangePhi(c, iVar);
}

}  // namespace hc
