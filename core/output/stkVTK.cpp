/*
 * Turns the gathered fields of a structured grid into a VTK file of hexahedra. Process 0 first
 * builds the node map, whose counts size the work arrays and whose point numbers the geometry and
 * the node values share. Each field then passes through c.stk.buf.whole, where staggered values
 * are averaged in place, into w.sglphi and from there to the file. Both w.sglphi and the gather
 * buffer are overwritten by the next field, so a field must be written or copied out before
 * another is gathered. The other processes follow the same sequence of gathers and broadcasts
 * without touching the work arrays.
 */
#include "core/output/stkVTK.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/grid/stkResults.h"
#include "core/output/acVTK.h"
#include "ftools/atString.h"
#include "ftools/atVTK.h"
#include "ftools/atVector.h"

namespace hc {

namespace {

using Dims = std::array<i32, 3>;

// Corner offsets (a, b, c) of a CV in the order of a VTK hexahedron.
constexpr std::array<std::array<i32, 3>, 8> kCorners{
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};

// The calculated CVs of a direction of N CVs: 2..N-1, or 1..1 for a single CV.
i32 calcFirst(i32 N) {
  // A direction of two CVs gives the range 2..1, so loops over it do nothing.
  return N == 1 ? 1 : 2;
}
i32 calcLast(i32 N) {
  return N == 1 ? 1 : N - 1;
}

Dims gridDims(const HcContext& c) {
  return {c.stk.g.NX, c.stk.g.NY, c.stk.g.NZ};
}

// Zero-based position of a 1-based CV in the whole-grid array: with N = 12 x 8 x 1, CV (2, 3, 1)
// is at 1 + 12 * 2 = 25. The products are formed in 64 bits.
std::size_t cvAt(const Dims& N, i32 ix, i32 iy, i32 iz) {
  return static_cast<std::size_t>((ix - 1) +
                                  std::int64_t{N[0]} * ((iy - 1) + std::int64_t{N[1]} * (iz - 1)));
}

// The row length is Nn + 1, the count of node layers, not of CVs: with Nn[0] = 10, node (1, 2, 1)
// is at 11.
std::size_t nodeAt(const StkVTKWork& w, i32 i, i32 j, i32 k) {
  return static_cast<std::size_t>((i - 1) + std::int64_t{w.Nn[0] + 1} *
                                                ((j - 1) + std::int64_t{w.Nn[1] + 1} * (k - 1)));
}

bool emptyCV(const HcContext& c, i32 ix, i32 iy, i32 iz) {
  return cf::stkIsEmptyCV(c.stk.g, ix, iy, iz);
}

// Calls f(ix, iy, iz) for every non-empty calculated CV, Z outermost, X innermost.
template <class F>
void forEachCell(const HcContext& c, F f) {
  const Dims N = gridDims(c);
  for (i32 iz = calcFirst(N[2]); iz <= calcLast(N[2]); ++iz)
    for (i32 iy = calcFirst(N[1]); iy <= calcLast(N[1]); ++iy)
      for (i32 ix = calcFirst(N[0]); ix <= calcLast(N[0]); ++ix)
        if (!emptyCV(c, ix, iy, iz)) f(ix, iy, iz);
}

// The node of corner k of CV (ix, iy, iz).
std::array<i32, 3> cornerNode(const HcContext& c, i32 ix, i32 iy, i32 iz, int k) {
  i32 i = 0, j = 0, l = 0;
  // The physical indices serve as the low corner of the CV; the 0 or 1 offsets of kCorners then
  // reach its other nodes.
  cf::stkCellToPhysIndex(c.stk.g, ix, iy, iz, i, j, l);
  return {i + kCorners[k][0], j + kCorners[k][1], l + kCorners[k][2]};
}

// The variable's Ppoint, Solved and Phase (0, 0, 0 for a user variable).
struct FieldKind {
  i32 Ppoint = 0;
  bool Solved = false;
  i32 Phase = 0;
};
// Gathers the field to process 0 into c.stk.buf.whole.
FieldKind gatherField(HcContext& c, i32 iVar, int kind) {
  FieldKind f;
  if (kind == 1) {
    const TPhiInfo& p = c.cas.PhiINFO(iVar);
    // A user variable skips this and keeps the zero defaults, so it is neither averaged as a
    // staggered field nor corrected towards boundary values.
    f = {p.Ppoint, p.Solved, p.Phase};
    stkGatherField(c, c.stk.buf, c.views.F8.column(iVar));
  } else {
    stkGatherField(c, c.stk.buf, c.views.F4.column(iVar));
  }
  return f;
}

// Whether a CV of the material bytes belongs to the phase: 2..4 flow, 5 structure, any other
// value every CV.
bool inPhase(const HcContext& c, i32 Phase, i32 ix, i32 iy, i32 iz) {
  if (Phase >= 2 && Phase <= 4) return c.stk.g.MatF(ix, iy, iz) != 0;
  if (Phase == 5) return c.stk.g.MatS(ix, iy, iz) != 0;
  return true;
}

// The name a field is written under: in a cylindrical grid UGX is "UG_R" and UGY "UG_TETA".
std::string fieldName(const HcContext& c, i32 iVar, int kind) {
  if (kind == 2) return ft::trimr(c.cas.UserInfo(iVar).Name);
  if (!c.cas.IsStructCart) {
    if (iVar == c.cas.PhiIdx.IUGX) return "UG_R";
    if (iVar == c.cas.PhiIdx.IUGY) return "UG_TETA";
  }
  return ft::trimr(c.cas.PhiINFO(iVar).Name);
}

// Process 0: the points, cells and cell types.
void writeGeometry(HcContext& c, StkVTKWork& w, ft::VtkWriter& vtk, bool withAngles) {
  const cf::StkGrid& g = c.stk.g;
  const bool cylindrical = !g.cartesian();
  for (i32 k = 1; k <= w.Nn[2] + 1; ++k)
    for (i32 j = 1; j <= w.Nn[1] + 1; ++j)
      for (i32 i = 1; i <= w.Nn[0] + 1; ++i) {
        // Points go out in the storage order of sglvertex, the order in which stkVTKBuildNodeMap
        // numbered them. Another loop order would make the cells refer to the wrong points.
        const i32 p = c.stk.sglvertex[nodeAt(w, i, j, k)];
        if (p == 0) continue;
        float xyz[3] = {};
        cf::stkCellHighFaceXYZ(g, i, j, k, xyz[0], xyz[1], xyz[2]);
        if (cylindrical) {
          // The single CV around the axis has two node layers; the second gets the fixed angle
          // here, before the angle is stored and converted.
          if (g.NY == 1 && j == 2) xyz[1] = kVTKWedgeAngle;
          // The angle has to be saved now, since cyltocart replaces the cylindrical coordinates in
          // xyz.
          if (withAngles) w.angle[static_cast<std::size_t>(p - 1)] = xyz[1];
          ft::cyltocart(xyz);
        }
        ft::ataddpointvtk(vtk, xyz[0], xyz[1], xyz[2]);
      }
  ft::atbegincellsvtk(vtk);
  forEachCell(c, [&](i32 ix, i32 iy, i32 iz) {
    std::array<std::int32_t, 8> nodes{};
    for (int k = 0; k < 8; ++k) {
      const auto n = cornerNode(c, ix, iy, iz, k);
      nodes[static_cast<std::size_t>(k)] = c.stk.sglvertex[nodeAt(w, n[0], n[1], n[2])];
    }
    ft::ataddcellvtk(vtk, nodes);
  });
  ft::atcelltypesvtk(vtk);
}

// Process 0: the work arrays; false when they cannot be had (message 109 in the listing).
bool allocWork(HcContext& c, StkVTKWork& w, bool withAngles) {
  try {
    // The same array holds cell values or point values, so it takes the larger count. Velocity
    // needs point values even when the scalars are written per cell.
    const auto n = static_cast<std::size_t>(std::max(w.NoCellsVTK, w.NoPointsVTK));
    w.sglphi.assign(n, 0.0f);
    // An 8-bit count is enough: at most eight CVs of a structured grid meet at a node.
    w.sglphi_den.assign(static_cast<std::size_t>(w.NoPointsVTK), 0);
    if (withAngles) w.angle.assign(static_cast<std::size_t>(w.NoPointsVTK), 0.0f);
  } catch (const std::bad_alloc&) {
    // Releases whatever was already allocated. The counts are cleared too, so the caller has to
    // give up the write after a false return.
    w = StkVTKWork{};
    acVTKReportNoMemory(c);
    return false;
  }
  return true;
}

}  // namespace

void stkAverageStaggered(std::span<float> G, const std::array<std::int32_t, 3>& N,
                         std::int32_t Ppoint) {
  if (Ppoint < 1 || Ppoint > 3) return;
  const int d = Ppoint - 1;
  const i32 n = N[static_cast<std::size_t>(d)];
  if (n < 2) return;  // a direction of one CV has no faces to average
  // Stride of the direction and the two directions across it.
  const std::int64_t stride[3] = {1, N[0], std::int64_t{N[0]} * N[1]};
  // The two remaining directions follow d cyclically; p and q walk across them, and each pair
  // selects one line along d.
  const int a = (d + 1) % 3, b = (d + 2) % 3;
  for (i32 q = 0; q < N[static_cast<std::size_t>(b)]; ++q)
    for (i32 p = 0; p < N[static_cast<std::size_t>(a)]; ++p) {
      float* line = G.data() + p * stride[a] + q * stride[b];
      auto at = [&](i32 i) -> float& { return line[(i - 1) * stride[d]]; };
      // Copied before the loop, so the first CV gets the second's original value. Going upwards
      // then keeps at(i + 1) unaveraged when it is read: 9, 2, 4, 6 becomes 2, 3, 5, 6.
      at(1) = at(2);
      for (i32 i = 2; i <= n - 1; ++i) at(i) = 0.5f * (at(i) + at(i + 1));
    }
}

void stkVTKBuildNodeMap(HcContext& c, StkVTKWork& w) {
  const Dims N = gridDims(c);
  // Leaves out the boundary CV at each end. A 12 x 8 x 1 grid gives Nn = 10, 6, 1, hence 11 * 7 *
  // 2 = 154 possible nodes and at most 60 cells.
  for (int d = 0; d < 3; ++d) w.Nn[d] = N[d] == 1 ? 1 : N[d] - 2;
  c.stk.sglvertex.assign(
      static_cast<std::size_t>(std::int64_t{w.Nn[0] + 1} * (w.Nn[1] + 1) * (w.Nn[2] + 1)), 0);
  w.NoCellsVTK = 0;
  forEachCell(c, [&](i32 ix, i32 iy, i32 iz) {
    ++w.NoCellsVTK;
    for (int k = 0; k < 8; ++k) {
      const auto n = cornerNode(c, ix, iy, iz, k);
      // In this pass the entry merely counts the touching CVs; the loop below replaces each
      // nonzero count by a point number starting at 1 and leaves 0 for unused nodes.
      c.stk.sglvertex[nodeAt(w, n[0], n[1], n[2])] += 1;
    }
  });
  w.NoPointsVTK = 0;
  for (std::int32_t& v : c.stk.sglvertex)
    if (v != 0) v = ++w.NoPointsVTK;
}

void stkVTKCellValues(HcContext& c, StkVTKWork& w, std::int32_t iVar, int kind) {
  // The gather is collective and must come before the return of the other processes.
  const FieldKind f = gatherField(c, iVar, kind);
  if (c.run.MyID != 0) return;
  const Dims N = gridDims(c);
  std::vector<float>& G = c.stk.buf.whole;
  stkAverageStaggered(G, N, f.Ppoint);
  std::size_t n = 0;
  // Uses the same traversal as writeGeometry, so value n belongs to cell n of the file.
  forEachCell(c, [&](i32 ix, i32 iy, i32 iz) { w.sglphi[n++] = G[cvAt(N, ix, iy, iz)]; });
}

void stkVTKNodeValues(HcContext& c, StkVTKWork& w, std::int32_t iVar, int kind) {
  const FieldKind f = gatherField(c, iVar, kind);
  if (c.run.MyID != 0) return;
  stkCalcNodeValues(c, w, f.Ppoint, f.Solved, f.Phase);
}

void stkCalcNodeValues(HcContext& c, StkVTKWork& w, std::int32_t Ppoint, bool Solved,
                       std::int32_t Phase) {
  const Dims N = gridDims(c);
  std::vector<float>& G = c.stk.buf.whole;
  stkAverageStaggered(G, N, Ppoint);
  const cf::StkGrid& g = c.stk.g;
  const std::array<const cf::Array1<float>*, 3> width{&g.dx, &g.dy, &g.dz};
  const std::array<bool, 3> cyclic{c.cas.Main.IsCycleBCX, c.cas.Main.IsCycleBCY,
                                   c.cas.Main.IsCycleBCZ};
  // The sums and counts start afresh, since the arrays still hold the previous field.
  std::fill(w.sglphi.begin(), w.sglphi.end(), 0.0f);
  std::fill(w.sglphi_den.begin(), w.sglphi_den.end(), std::int8_t{0});
  forEachCell(c, [&](i32 ix, i32 iy, i32 iz) {
    const std::array<i32, 3> at{ix, iy, iz};
    const float Q = G[cvAt(N, ix, iy, iz)];
    const bool boundary = Solved && inPhase(c, Phase, ix, iy, iz);
    // Corrections towards the low (0) and high (1) face of each direction.
    std::array<std::array<float, 2>, 3> corr{};
    for (int d = 0; d < 3; ++d) {
      // A direction of one CV has no neighbours, so its two corrections stay 0 and both node
      // layers get the same value.
      if (N[d] == 1) continue;
      const i32 first = calcFirst(N[d]), last = calcLast(N[d]);
      const float wd = (*width[d])(at[d]);
      for (int side = 0; side < 2; ++side) {
        i32 n = at[d] + (side == 0 ? -1 : 1);
        const bool wrap = cyclic[d] && (n < first || n > last);
        // In a cyclic direction the neighbour beyond the last calculated CV is the first one, and
        // the reverse, so the boundary CV's own value is not used.
        if (wrap) n = side == 0 ? last : first;
        std::array<i32, 3> nb = at;
        nb[d] = n;
        const float Qn = G[cvAt(N, nb[0], nb[1], nb[2])];
        const bool inside = n >= first && n <= last && !emptyCV(c, nb[0], nb[1], nb[2]);
        if (wrap || inside) {
          const float wn = (*width[d])(n);
          // Linear interpolation between the two CV centres to their common face. With Q = 10, Qn
          // = 16, wd = 1 and wn = 2 the correction is 6 * 1 / 3 = 2, a face value of 12.
          corr[d][side] = (Qn - Q) * wd / (wn + wd);
        } else if (boundary) {
          // The full difference puts the neighbour's value on the face itself, without width
          // weighting. When this branch is not taken either, the correction stays 0 and Q is
          // carried unchanged to the face.
          corr[d][side] = Qn - Q;
        }
      }
    }
    for (int k = 0; k < 8; ++k) {
      const auto node = cornerNode(c, ix, iy, iz, k);
      const auto p =
          static_cast<std::size_t>(c.stk.sglvertex[nodeAt(w, node[0], node[1], node[2])] - 1);
      // The corner offset, 0 or 1, also selects the low or high correction in each direction. With
      // Q = 10 and corrections 2, -1 and 0 the corner receives 11.
      w.sglphi[p] +=
          Q + corr[0][kCorners[k][0]] + corr[1][kCorners[k][1]] + corr[2][kCorners[k][2]];
      w.sglphi_den[p] += 1;
    }
  });
  // Each numbered point was touched by at least one CV, so its count is 1 or more and the tiny
  // addend vanishes in float rounding.
  for (std::size_t p = 0; p < static_cast<std::size_t>(w.NoPointsVTK); ++p)
    w.sglphi[p] = w.sglphi[p] / (static_cast<float>(w.sglphi_den[p]) + 1e-10f);
}

bool stkWriteVTK(HcContext& c, std::string_view name, bool binary) {
  const bool root = c.run.MyID == 0;
  StkVTKWork w;
  // Must precede allocWork and acVTKOpen, which take the point and cell counts from it.
  if (root) stkVTKBuildNodeMap(c, w);
  const bool outcell = acVTKOutCell(c);

  const std::array<i32, 3> comp = acVTKVelocity(c);
  i32 status = 0;
  i32 ncomp = 0;
  const bool cylindrical = !c.stk.g.cartesian();
  if (root) {
    ncomp = static_cast<i32>(std::count_if(comp.begin(), comp.end(), [](i32 k) { return k > 0; }));
    if (!allocWork(c, w, cylindrical && ncomp > 0)) status = kVTKNoMemory;
  }
  // Shares the outcome before the next collective step. If process 0 left alone, the others would
  // wait for it in the first gather.
  acBcastInt2(c.run, status, ncomp);
  if (status != 0) return !root;

  // The file: a failed open ends the call on every process alike.
  ft::VtkWriter vtk;
  if (root) {
    if (acVTKOpen(c, vtk, name, binary, w.NoPointsVTK, w.NoCellsVTK, ft::kVtkHexahedra)) {
      writeGeometry(c, w, vtk, cylindrical && ncomp > 0);
      if (!outcell) ft::atrestartdatavtk(vtk);
    } else {
      status = 1;
    }
  }
  acBcastInt(c.run, status);
  if (status != 0) return !root;

  // Runs on all processes, as the gather inside needs each of them for the same field in the same
  // order.
  acVTKForEachField(c.cas, [&](i32 iVar, int kind) {
    if (outcell)
      stkVTKCellValues(c, w, iVar, kind);
    else
      stkVTKNodeValues(c, w, iVar, kind);
    if (root)
      ft::atscalarvtk(vtk, fieldName(c, iVar, kind), w.sglphi, outcell ? ft::kVtkCellData : 2);
  });

  const i32 velocity = acVTKWriteVelocity(
      c, vtk, w.NoPointsVTK, outcell, false,
      [&](i32 iphi, std::span<float> out) {
        // Velocity components are node values even when outcell is set. They are copied out
        // because the next component overwrites w.sglphi.
        stkVTKNodeValues(c, w, iphi, 1);
        if (root) std::copy_n(w.sglphi.begin(), w.NoPointsVTK, out.begin());
      },
      w.angle);
  bool written = true;
  if (root) written = acVTKClose(c, vtk, velocity == 0);
  // Holds the other processes back until process 0 has closed the file, so none returns while it
  // is still being written.
  acBarrier(c.run);
  return written;
}

}  // namespace hc
