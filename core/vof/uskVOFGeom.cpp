/*
 * Derives the interface geometry from the volume fraction in stages: a smoothed fraction, its
 * gradient, unit normals and finally the curvature. Each stage reads what the one before left in
 * shared cell arrays, so the order of calls matters. The buffer usgradbuf is reused along the way
 * as incoming gradient, as scratch for the corrected gradients and as the store of the normals, so
 * nothing may write to it between the normals and the divergence taken from them. Gradients and
 * divergences are sums over faces, which read both neighbours of a face; halo cells therefore get
 * their owners' values wherever a later face loop depends on them.
 */
#include "core/vof/uskVOFGeom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/base/acIO.h"
#include "core/equation/acModel.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskIter.h"
#include "core/vof/acCICSAM.h"
#include "ftools/atString.h"

namespace hc {

namespace {

using Vec4 = std::array<float, 3>;

// The band of the interface in clVOF_SMO.
bool inBand(float s) {
  // Both limits belong to the band. The same test decides which normals a wall may turn and which
  // cells keep a curvature, so changing it moves both.
  return s >= 0.02f && s <= 0.98f;
}

// The smoothed value s with its ends snapped: below 1e-5 0, above 0.9999 1.
float snapped(float s) {
  if (s < 1e-5f) return 0.0f;
  if (s > 0.9999f) return 1.0f;
  return s;
}

bool isTsui(const AcModel& m) {
  return ft::trimr(m.ModelVOF) == "VOF_TSUI";
}

// The flow cells, listed halo cells included.
UskListView flowCells(const UskVOFKit& k) {
  return uskCellList(*k.s, kUskPhaseFlow);
}
// f(cell) over every cell of the list.
template <class F>
void forListed(const UskListView& l, F&& f) {
  for (i32 i = 1; i <= l.size(); ++i) f(l.at(i));
}
// f(cell) over the own cells of the list.
template <class F>
void forOwn(const UskListView& l, const UskGrid& g, F&& f) {
  for (i32 i = 1; i <= l.size(); ++i) {
    i32 cell = 0;
    // A true return ends the walk instead of skipping one entry, so this relies on the own cells
    // standing ahead of the halo cells in the list.
    if (uskGetListCell(l, g.IsCVL, i, false, cell)) break;
    f(cell);
  }
}

// Callers index the result 0 to 2, which relies on the three components of a cell lying next to
// each other in memory.
float* gradAt(const UskVOFKit& k, i32 cell) {
  return &k.a->clVOF_GRAD(1, cell, 1);
}
Vec4 gradVec(const UskVOFKit& k, i32 cell) {
  const float* g = gradAt(k, cell);
  return {g[0], g[1], g[2]};
}
// Holds normals only after uskNormVOF or uskNormVOF_CICSAM. The gradient routines use the same
// storage for a gradient or for unfinished face sums.
UskVec3& normalAt(const UskVOFKit& k, i32 cell) {
  return (*k.usgradbuf)(cell);
}
double* vofGradAt(const UskVOFKit& k, i32 cell) {
  return &(*k.clgrad)(1, cell, k.ivof);
}
float dot3(const Vec4& a, const UskVec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The halo cells of three single-precision values per cell (at(cell) their first) from their
// owners: through the double-precision buffers, which hold three values per halo face (the
// single-precision ones hold one), each value exactly.
template <class At>
void exchange3(const UskVOFKit& k, At&& at) {
  if (!k.run->IsParallel) return;
  uskExchangeCells<double, 3>(
      k.s->grid, kUskTagCallbackR8, [&](i32 c, int q) { return double{at(c)[q]}; },
      [&](i32 c, int q, double v) { at(c)[q] = static_cast<float>(v); });
}
void exchangeGRAD(const UskVOFKit& k) {
  exchange3(k, [&](i32 c) { return gradAt(k, c); });
}
void exchangeNormals(const UskVOFKit& k) {
  exchange3(k, [&](i32 c) { return normalAt(k, c).data(); });
}
// The halo cells of the gradient of VOF.
void exchangeVOFGrad(const UskVOFKit& k) {
  if (!k.run->IsParallel) return;
  uskExchangeCells<double, 3>(
      k.s->grid, kUskTagCallbackR8, [&](i32 c, int q) { return vofGradAt(k, c)[q]; },
      [&](i32 c, int q, double v) { vofGradAt(k, c)[q] = v; });
}
void exchangeCells(const UskVOFKit& k, cf::Array<float, 2>& a) {
  if (k.run->IsParallel) uskReal4Exchange(k.s->grid, a.span());
}

// The three user variables of the names that exist receive value(cell, d) over IpCVF..IpCVL.
template <class F>
void toUserVars(const UskVOFKit& k, const std::array<const char*, 3>& names, F&& value) {
  const UskGrid& g = k.s->grid;
  for (std::size_t d = 0; d < 3; ++d) {
    // An index of 0 means the case has no variable of that name; each of the three is looked up
    // separately, so a case may keep just one component.
    const i32 u = acFindSavedUserVar(*k.cas, k.os, names[d]);
    if (u == 0) continue;
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
      (*k.usF4)(cell, u) = static_cast<float>(value(cell, d));
  }
}
constexpr std::array<const char*, 3> kGradSmo{"Grad_vof_smo_x", "Grad_vof_smo_y", "Grad_vof_smo_z"};
constexpr std::array<const char*, 3> kGradVof{"Grad_vof_x", "Grad_vof_y", "Grad_vof_z"};
constexpr std::array<const char*, 3> kNorm{"Norm_vof_x", "Norm_vof_y", "Norm_vof_z"};

void gradSmoToUser(const UskVOFKit& k) {
  toUserVars(k, kGradSmo, [&](i32 c, std::size_t d) { return gradAt(k, c)[d]; });
}

// clVOF_SMO = VOF over IpCVF..IpCVL.
void smoothedFromVOF(const UskVOFKit& k) {
  const UskGrid& g = k.s->grid;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
    k.a->clVOF_SMO(cell, 1) = static_cast<float>(k.vof(cell));
}

// clVOF_GRAD = the gradient of VOF over the phase list.
void gradFromVOF(const UskVOFKit& k) {
  forListed(flowCells(k), [&](i32 c) {
    const double* v = vofGradAt(k, c);
    float* G = gradAt(k, c);
    for (std::size_t d = 0; d < 3; ++d) G[d] = static_cast<float>(v[d]);
  });
}

// The fluid-side cell of a contact face.
i32 fluidSide(const UskGrid& g, i32 face) {
  // The sums at a contact face use this cell alone, so that no value from the other side of the
  // face enters them.
  return (g.facexyz(face).CycFlags & kUskCycContactFlowPOS) != 0 ? g.posCell(face)
                                                                 : g.negCell(face);
}

// One corrected Gauss-Green pass of the field phi into R: the face values reconstructed from
// each side with the previous gradient G along the face's normal line, the contact faces with
// the cell's own value, the boundary faces with phiB(face, cell); the cylindrical term over the
// cells of `cylCells`. R is not divided by the volume.
template <class Phi, class Grad, class Acc, class PhiB, class Cyl>
void correctedPass(const UskVOFKit& k, Phi&& phi, Grad&& G, Acc&& R, PhiB&& phiB, Cyl&& cylCells) {
  // G and R must be separate storage: a cell's gradient is still read at its later faces after its
  // sum has begun to change. The callers clear R beforehand and divide by the volume afterwards.
  const UskGrid& g = k.s->grid;
  const auto add = [&](i32 c, double s, float A, const UskVec3& n) {
    for (std::size_t d = 0; d < 3; ++d) R(c, d, s * A * n[d]);
  };
  const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const UskFaceXYZ& r = g.facexyz(face);
    const i32 P = g.posCell(face), N = g.negCell(face);
    UskVec3 rP{}, rN{};
    uskFaceNormalDistances(k.geom, face, rP, rN);
    const double t = r.Weight;
    // Each cell value is carried along its own gradient to the face's normal line before the two
    // are blended, which corrects for cell centres lying off that line. With a zero gradient this
    // falls back to plain linear interpolation.
    const double fP = phi(P) + G(P, rP), fN = phi(N) + G(N, rN);
    // Weight is the share of the negative cell: with t = 0.25, fN = 1 and fP = 0 the face value is
    // 0.25. The same flux is added to N and taken from P, as the normal points from N to P, so
    // inner faces cancel in the total.
    const double f = t * fN + (1.0 - t) * fP;
    add(N, f, r.Area, r.Normal);
    add(P, -f, r.Area, r.Normal);
  }
  const UskListView contact = uskContactFaceList(*k.s);
  for (i32 i = 1; i <= contact.size(); ++i) {
    const i32 face = contact.at(i);
    const UskFaceXYZ& r = g.facexyz(face);
    const i32 c = fluidSide(g, face);
    add(c, -phi(c), r.Area, r.Normal);
  }
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const UskFaceBS& r = g.facebs(b);
    // Boundary faces of cells without a flow material contribute nothing.
    if (g.usmatf(r.Cell) == 0) continue;
    add(r.Cell, -phiB(b, r.Cell), r.Area, r.Normal);
  }
  // The cylindrical grid needs this extra term in the first component only. The callers differ in
  // whether halo cells get it too, which has no lasting effect because the exchange after the pass
  // replaces their values.
  if (g.cylindrical()) cylCells([&](i32 c) { R(c, 0, -g.usAREA_ZR_2D(c) * phi(c)); });
}

// The turned normal of a band cell at a wall face of normal `stored` (pointing into the cell).
void turnAtWall(const UskVOFKit& k, i32 c, const UskVec3& stored, float theta) {
  if (k.s->grid.usmatf(c) == 0 || !inBand(k.a->clVOF_SMO(c, 1))) return;
  UskVec3& n = normalAt(k, c);
  // The stored normal is reversed to m, pointing out of the cell into the wall, and theta is
  // measured from m. The normal is split into its part along m and the tangential rest t, and only
  // the direction of t is kept. For m = (0, 0, -1), n = (0.6, 0, -0.8) and 60 degrees, nm is 0.8,
  // t is (0.6, 0, 0), and the result is about (0.866, 0, -0.5).
  const UskVec3 m{-stored[0], -stored[1], -stored[2]};
  const float nm = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
  UskVec3 t{n[0] - nm * m[0], n[1] - nm * m[1], n[2] - nm * m[2]};
  // The small addend keeps the division finite when the normal stands exactly along m and t
  // vanishes.
  const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]) + 1e-20f;
  const float cs = std::cos(theta), sn = std::sin(theta);
  for (std::size_t d = 0; d < 3; ++d) n[d] = m[d] * cs + t[d] / len * sn;
}

// The normals' common end: the contact angle, the user variables, the exchange.
void finishNormals(const UskVOFKit& k) {
  // The angle is applied first so that the user variables and the neighbours' halo cells receive
  // the turned normals.
  uskContactAngleVOF(k);
  toUserVars(k, kNorm, [&](i32 c, std::size_t d) { return normalAt(k, c)[d]; });
  exchangeNormals(k);
}

// The curvature's end: over the phase list 0 outside the band, else −sum·scale(cell); exchanged.
template <class Scale>
void finishCurvature(const UskVOFKit& k, Scale&& scale) {
  cf::Array<float, 2>& K = k.a->clVOF_CURV;
  // Up to here clVOF_CURV holds the divergence sum, so this may run only once per sum: a second
  // run would flip the sign again. Halo cells are computed too, but their owners' values replace
  // them in the exchange.
  forListed(flowCells(k),
            [&](i32 c) { K(c, 1) = inBand(k.a->clVOF_SMO(c, 1)) ? -K(c, 1) * scale(c) : 0.0f; });
  exchangeCells(k, K);
}

// The divergence sums of a normal field: nFace(face) the normal at an inner face, nCell(cell)
// that of a cell at its contact and boundary faces, into clVOF_CURV (cleared first).
template <class NFace, class NCell>
void divergenceSums(const UskVOFKit& k, NFace&& nFace, NCell&& nCell) {
  const UskGrid& g = k.s->grid;
  cf::Array<float, 2>& K = k.a->clVOF_CURV;
  // The curvature array is its own accumulator, so whatever an earlier call left must go first.
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) K(c, 1) = 0.0f;
  const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const UskFaceXYZ& r = g.facexyz(face);
    // The face normal points from the negative to the positive cell, so the flux leaves the first
    // and enters the second. Boundary normals point into the cell, which is why those faces
    // subtract.
    const float d = dot3(nFace(face, r), r.Normal) * r.Area;
    K(g.negCell(face), 1) += d;
    K(g.posCell(face), 1) -= d;
  }
  const UskListView contact = uskContactFaceList(*k.s);
  for (i32 i = 1; i <= contact.size(); ++i) {
    const i32 face = contact.at(i);
    const UskFaceXYZ& r = g.facexyz(face);
    const i32 c = fluidSide(g, face);
    K(c, 1) -= dot3(nCell(c), r.Normal) * r.Area;
  }
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const UskFaceBS& r = g.facebs(b);
    if (g.usmatf(r.Cell) == 0) continue;
    K(r.Cell, 1) -= dot3(nCell(r.Cell), r.Normal) * r.Area;
  }
}

}  // namespace

// ---- smoothing ---------------------------------------------------------------------------

void uskSmoothVOF(const UskVOFKit& k) {
  if (ft::trimr(k.model->ModelVOF) == "VOF_CICSAM")
    uskSmoothVOF_Faces(k);
  else
    uskSmoothVOF_Nodes(k, k.model->NoSMO_VOF);
}

void uskSmoothVOF_Nodes(const UskVOFKit& k, int passes) {
  UskGrid& g = k.s->grid;
  // With zero passes this plain copy is the result, without the snapping at the ends.
  smoothedFromVOF(k);
  const bool parallel = uskVOFSubDomLists(g);
  const UskListView cells = flowCells(k);
  UskCellNodes nodes;
  for (int pass = 0; pass < passes; ++pass) {
    // The node values are rebuilt from the latest clVOF_SMO at the start of each pass. The cell
    // loop then reads nodes only, so cells can be overwritten in place without affecting one
    // another.
    uskCellToNodesVOF(k, static_cast<int>(UskVOFNodeSource::Smoothed));
    forOwn(cells, g, [&](i32 cell) {
      uskGetCellNodes(g, parallel, cell, nodes);
      float s = 0.0f;
      int n = 0;
      for (const i32 node : nodes) {
        // A zero ends the node list of a cell that has fewer nodes than slots.
        if (node == 0) break;
        s += k.ndVOF(node);
        ++n;
      }
      // Four nodes at 1 and four at 0 give 0.5; a cell without nodes gets 0 instead of a division
      // by zero.
      k.a->clVOF_SMO(cell, 1) = snapped(n > 0 ? s / static_cast<float>(n) : 0.0f);
    });
  }
  exchangeCells(k, k.a->clVOF_SMO);
}

void uskSmoothVOF_Faces(const UskVOFKit& k) {
  const UskGrid& g = k.s->grid;
  smoothedFromVOF(k);
  cf::Array<float, 2>& S = k.a->clVOF_SMO;
  cf::Array<float, 2>& X = *k.clAUX;
  // Two auxiliary columns are borrowed here, cs for the sum of face value times area and cw for
  // the sum of areas. Whatever they held over the local cells is lost once a pass runs.
  const i32 cs = auxColumn(AuxCol::TsuiOutflow), cw = auxColumn(AuxCol::TsuiSnapshot);
  const UskListView cells = flowCells(k);
  for (int pass = 0; pass < k.model->NoSMO_VOF; ++pass) {
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) X(c, cs) = X(c, cw) = 0.0f;
    const auto add = [&](i32 c, float s, float A) {
      X(c, cs) += s * A;
      X(c, cw) += A;
    };
    const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
    for (i32 i = 1; i <= flow.size(); ++i) {
      const i32 face = flow.at(i);
      const UskFaceXYZ& r = g.facexyz(face);
      const i32 P = g.posCell(face), N = g.negCell(face);
      const float s = r.Weight * S(N, 1) + (1.0f - r.Weight) * S(P, 1);
      add(N, s, r.Area);
      add(P, s, r.Area);
    }
    const UskListView contact = uskContactFaceList(*k.s);
    for (i32 i = 1; i <= contact.size(); ++i) {
      const i32 face = contact.at(i);
      const i32 c = fluidSide(g, face);
      add(c, S(c, 1), g.facexyz(face).Area);
    }
    for (i32 b = 1; b <= g.IFBS_L; ++b) {
      const UskFaceBS& r = g.facebs(b);
      if (g.usmatf(r.Cell) == 0) continue;
      // After the first step this reads the boundary fractions that uskVOFVertToFace writes, so
      // smoothing then depends on that step having filled them.
      add(r.Cell, k.firstStep ? S(r.Cell, 1) : static_cast<float>(k.FBV(b)), r.Area);
    }
    // S changes only after every face has been visited, so all face values of a pass come from the
    // previous one. With six unit faces, five at 1 and one at 0.5, the cell becomes 5.5 / 6, about
    // 0.917.
    forListed(cells, [&](i32 c) { S(c, 1) = snapped(X(c, cs) / X(c, cw)); });
    // The exchange belongs inside the loop because the next pass interpolates across faces to halo
    // cells.
    exchangeCells(k, S);
  }
}

// ---- gradients ---------------------------------------------------------------------------

void uskCalcGradVOF_SMO(const UskVOFKit& k) {
  // The gradient has to be copied out of usgradbuf because the normals are later written there.
  // Nothing is exchanged here: the list includes halo cells, which take whatever their source
  // holds.
  if (k.model->NoSMO_VOF != 0)
    forListed(flowCells(k), [&](i32 c) {
      const UskVec3& b = normalAt(k, c);
      std::copy(b.begin(), b.end(), gradAt(k, c));
    });
  else
    gradFromVOF(k);
  gradSmoToUser(k);
}

void uskGradVOF_SMOCorr(const UskVOFKit& k) {
  const UskGrid& g = k.s->grid;
  if (k.model->NoSMO_VOF == 0) {
    gradFromVOF(k);
    gradSmoToUser(k);
    return;
  }
  // Starting from zero makes the first pass an uncorrected Gauss-Green gradient; each later pass
  // corrects the face values with the result of the one before. If the datum gives fewer than one
  // pass, this zero gradient is what remains.
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) std::fill_n(gradAt(k, c), 3, 0.0f);
  std::int32_t passes = 0;
  if (!acGetISpeDat(k.cas->SpeDat, k.os, "MAX_GRAVOF_ITER", passes)) passes = 4;
  const cf::Array<float, 2>& S = k.a->clVOF_SMO;
  const UskListView cells = flowCells(k);
  const auto phi = [&](i32 c) { return double{S(c, 1)}; };
  for (i32 pass = 0; pass < passes; ++pass) {
    // The sums of a pass gather in usgradbuf, so any normals held there are destroyed.
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) normalAt(k, c) = {0, 0, 0};
    // Boundary faces take the cell's own smoothed value here, not the boundary value of VOF that
    // uskGradVOFCorr uses.
    correctedPass(
        k, phi,
        [&](i32 c, const UskVec3& r) {
          const float* G = gradAt(k, c);
          return double{G[0] * r[0] + G[1] * r[1] + G[2] * r[2]};
        },
        [&](i32 c, std::size_t d, double v) { normalAt(k, c)[d] += static_cast<float>(v); },
        [&](i32, i32 c) { return phi(c); }, [&](auto&& f) { forOwn(cells, g, f); });
    // clVOF_GRAD is replaced only after the pass is complete, as the reconstruction was still
    // reading it.
    forOwn(cells, g, [&](i32 c) {
      const float V = g.cells(c).Volume;
      for (std::size_t d = 0; d < 3; ++d) gradAt(k, c)[d] = normalAt(k, c)[d] / V;
    });
    // The next pass reconstructs from both sides of a face and so needs the new gradient in halo
    // cells as well.
    exchangeGRAD(k);
  }
  // From here on usgradbuf holds the last pass's sums, not yet divided by volume, and must not be
  // taken for a gradient.
  gradSmoToUser(k);
}

void uskGradVOFCorr(const UskVOFKit& k) {
  const UskGrid& g = k.s->grid;
  const UskListView cells = flowCells(k);
  // The old gradient moves to usgradbuf in single precision, which frees clgrad to collect the new
  // sums in double. Halo cells are moved as well, since faces next to them read their gradient; it
  // must be current on entry. Normals held in usgradbuf are overwritten.
  forListed(cells, [&](i32 c) {
    double* v = vofGradAt(k, c);
    normalAt(k, c) = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    std::fill_n(v, 3, 0.0);
  });
  correctedPass(
      k, [&](i32 c) { return k.vof(c); },
      [&](i32 c, const UskVec3& r) {
        const UskVec3& G = normalAt(k, c);
        return double{G[0] * r[0] + G[1] * r[1] + G[2] * r[2]};
      },
      [&](i32 c, std::size_t d, double v) { vofGradAt(k, c)[d] += v; },
      [&](i32 b, i32) { return k.FBV(b); }, [&](auto&& f) { forListed(cells, f); });
  // Only own cells are divided; the halo cells still hold raw sums until the exchange brings
  // finished gradients.
  forOwn(cells, g, [&](i32 c) {
    const double V = g.cells(c).Volume;
    for (std::size_t d = 0; d < 3; ++d) vofGradAt(k, c)[d] /= V;
  });
  exchangeVOFGrad(k);
  toUserVars(k, kGradVof, [&](i32 c, std::size_t d) { return vofGradAt(k, c)[d]; });
}

// ---- normals and the contact angle -----------------------------------------------------------

void uskNormVOF(const UskVOFKit& k) {
  forListed(flowCells(k), [&](i32 c) {
    const Vec4 G = gradVec(k, c);
    // Where the fraction is uniform the gradient is zero, and the addend then yields a zero normal
    // instead of NaN.
    const float s = std::sqrt(G[0] * G[0] + G[1] * G[1] + G[2] * G[2]) + 1e-20f;
    normalAt(k, c) = {G[0] / s, G[1] / s, G[2] / s};
  });
  finishNormals(k);
}

void uskNormVOF_CICSAM(const UskVOFKit& k) {
  const double D = k.model->D_ZERO_GRAD;
  forListed(flowCells(k), [&](i32 c) { normalAt(k, c) = acNormVecVOF4(gradVec(k, c), D); });
  finishNormals(k);
}

void uskContactAngleVOF(const UskVOFKit& k) {
  const UskGrid& g = k.s->grid;
  // These two carry the setting of the current patch from the first callback to the two face
  // callbacks, so a patch's callback has to run before its faces are visited.
  bool on = false;
  float theta = 0;
  uskiter::wallFaces(
      g, *k.cas,
      [&](i32 ip) {
        float a = 0;
        // The excluded range is open: exactly 89 or 91 degrees still turns the normals. A patch
        // without the datum switches the turning off, so no angle carries over from the patch
        // before.
        on = acGetRSpeDat(k.cas->SpeDat, k.os, ft::trimr(k.cas->Patches(ip).Name) + ".ContactAngle",
                          a) &&
             !(a > 89.0f && a < 91.0f);
        if (!on) return;
        // Holding the angle between 1 and 179 degrees keeps its sine above zero, so the turned
        // normal retains a tangential part. An angle of 60 gives about 1.047 radians.
        if (a < 1.0f)
          theta = 0.017453279f;
        else if (a > 179.0f)
          theta = 3.1241367f;
        else
          theta = a / 180.0f * 3.14159f;
      },
      [&](const UskWallPos& at, i32, const UskFaceBS& r) {
        if (on) turnAtWall(k, at.cell, r.Normal, theta);
      },
      [&](const UskWallPos& at, i32, const UskFaceXYZ& r) {
        if (on) turnAtWall(k, at.cell, r.Normal, theta);
      });
}

// ---- curvature -----------------------------------------------------------------------------

void uskCalcCurvVOF(const UskVOFKit& k) {
  if (isTsui(*k.model))
    uskNormVOF(k);
  else
    uskNormVOF_CICSAM(k);
  // Must follow directly, while usgradbuf still holds the normals just computed.
  uskCurvDivNorm(k);
}

void uskCurvDivNorm(const UskVOFKit& k) {
  const UskGrid& g = k.s->grid;
  const auto n = [&](i32 c) {
    const UskVec3& v = normalAt(k, c);
    return Vec4{v[0], v[1], v[2]};
  };
  divergenceSums(
      k,
      [&](i32 face, const UskFaceXYZ& r) {
        // The blend is not scaled back to unit length: two opposite normals with t = 0.5 cancel to
        // zero. uskCurvVOF_ByFace blends the gradients first and normalizes afterwards.
        const Vec4 a = n(g.negCell(face)), b = n(g.posCell(face));
        const float t = r.Weight;
        return Vec4{t * a[0] + (1 - t) * b[0], t * a[1] + (1 - t) * b[1],
                    t * a[2] + (1 - t) * b[2]};
      },
      n);
  cf::Array<float, 2>& K = k.a->clVOF_CURV;
  forOwn(flowCells(k), g, [&](i32 c) { K(c, 1) /= g.cells(c).Volume; });
  // The scale is 1 because the volume has already been divided out; dividing again would shrink
  // the curvature twice.
  finishCurvature(k, [](i32) { return 1.0f; });
}

void uskCurvVOF_ByFace(const UskVOFKit& k) {
  const UskGrid& g = k.s->grid;
  const double D = k.model->D_ZERO_GRAD;
  // Normals are computed afresh from clVOF_GRAD at each use and never stored, so usgradbuf is
  // neither read nor changed and the wall angle has no influence.
  const auto n = [&](i32 c) { return acNormVecVOF4(gradVec(k, c), D); };
  // Checking the names first spares the loop over the cells when no normal component is wanted.
  bool any = false;
  for (const char* name : kNorm) any = any || acFindSavedUserVar(*k.cas, k.os, name) != 0;
  if (any) toUserVars(k, kNorm, [&](i32 c, std::size_t d) { return n(c)[d]; });
  divergenceSums(
      k,
      [&](i32 face, const UskFaceXYZ& r) {
        const Vec4 a = gradVec(k, g.negCell(face)), b = gradVec(k, g.posCell(face));
        const float t = r.Weight;
        return acNormVecVOF4(
            {t * a[0] + (1 - t) * b[0], t * a[1] + (1 - t) * b[1], t * a[2] + (1 - t) * b[2]}, D);
      },
      n);
  // The sums are still undivided here, so the volume enters through the scale, unlike in
  // uskCurvDivNorm.
  finishCurvature(k, [&](i32 c) { return 1.0f / g.cells(c).Volume; });
}

}  // namespace hc
