// The gradients of the pressure correction (clFCOR), of the 32-bit copy of a variable (usF4) and
// of 32-bit work fields of the models, by Gauss-Green or least squares like the PHI gradients,
// into clgradcor or usgradbuf.
#include <cmath>

#include "core/base/acContext.h"
#include "core/equation/uskGrad.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskIter.h"

namespace hc {

using i32 = std::int32_t;

namespace {

// With this bit clear, addFace gets the axis and touches one component only; with it set, it gets
// axis 0 and spreads the flux along the full normal.
constexpr std::uint16_t kOblique = 0x400;
constexpr std::uint16_t kContact = 0x800;
// Negative so that they cannot collide with a variable index: usCalcPHIGrad_LSM passes iPHI in the
// same argument of uskExchangeGrad. This one goes with usgradbuf, the next with clgradcor.
constexpr i32 kExchangeBuf = -1;
constexpr i32 kExchangeCor = -2;

// The accumulator of a Gauss-Green member: clgradcor (64-bit) or usgradbuf (32-bit).
struct Acc {
  // Exactly one of the two pointers is set (corAcc, bufAcc); a non-null cor decides every access.
  cf::Array<double, 3>* cor = nullptr;
  UskArray<UskVec3>* buf = nullptr;
  double get(i32 j, i32 c) const {
    return cor != nullptr ? (*cor)(j, c, 1) : (*buf)(c)[static_cast<std::size_t>(j - 1)];
  }
  void set(i32 j, i32 c, double v) const {
    if (cor != nullptr) {
      (*cor)(j, c, 1) = v;
    } else {
      (*buf)(c)[static_cast<std::size_t>(j - 1)] = static_cast<float>(v);
    }
  }
  // The sum goes back through set, so in usgradbuf it is rounded to 32 bits after each
  // contribution. Reordering the face loops can therefore change the last digits of a gradient.
  void add(i32 j, i32 c, double v) const { set(j, c, get(j, c) + v); }
  void clear(i32 from, i32 to) const {
    for (i32 c = from; c <= to; ++c)
      for (i32 j = 1; j <= 3; ++j) set(j, c, 0.0);
  }
};

Acc corAcc(const UskGradKit& k) {
  return {k.clgradcor, nullptr};
}
Acc bufAcc(const UskGradKit& k) {
  return {nullptr, k.usgradbuf};
}

// Does nothing in a serial run. In a parallel run every process must reach it equally often, so
// callers keep it outside their tests for empty lists.
void exchange(const UskGradKit& k, i32 N) {
  if (k.comm != nullptr) uskExchangeGrad(*k.comm, N);
}

// The face contribution F to both cells: along the axis only (axisOnly), else along n.
void addFace(const Acc& a, i32 P, i32 N, double F, i32 axis, const UskVec3& n) {
  // The normal is taken as the unit vector of the axis, pointing out of N and into P. With F = 6
  // and axis 2, component 2 of N gains 6, that of P loses 6, and the other components stay
  // untouched.
  if (axis != 0) {
    a.add(axis, N, F);
    a.add(axis, P, -F);
    return;
  }
  for (i32 j = 1; j <= 3; ++j) {
    const double v = n[static_cast<std::size_t>(j - 1)] * F;
    a.add(j, P, -v);
    a.add(j, N, v);
  }
}

// A boundary face of cell c with the value: c loses area * value * n.
void addBoundary(const Acc& a, const UskFaceBS& r, double value) {
  // The stored normal points into the cell while Gauss-Green needs the outward one, hence the
  // minus sign. Area 2, value 3 and normal (1, 0, 0) take 6 from component 1.
  for (i32 j = 1; j <= 3; ++j)
    a.add(j, r.Cell, -(r.Area * value * r.Normal[static_cast<std::size_t>(j - 1)]));
}

// The axisymmetric term and the division by the volume of a solved cell with its source value.
void finishCell(const UskGradKit& k, const Acc& a, i32 c, double phi) {
  const UskGrid& g = *k.g;
  // This term belongs to the surface sum, so it must come before the division. A sum of 10 with
  // area 2, phi 3 and volume 4 gives (10 - 6) / 4 = 1. A second call for the same cell in one pass
  // would divide twice.
  if (g.usAREA_ZR_2D.allocated() && g.cylindrical()) a.add(1, c, -(g.usAREA_ZR_2D(c) * phi));
  const float vol = g.cells(c).Volume;
  for (i32 j = 1; j <= 3; ++j) a.set(j, c, a.get(j, c) / vol);
}

// The value at face f: w phiN + (1 - w) phiP corrected along the offset of the face centre with
// the estimate est (32-bit products, 64-bit sum).
double correctedValue(const UskGradKit& k, i32 f, double phiN, double phiP, const Acc& est) {
  const UskGrid& g = *k.g;
  const float w = g.facexyz(f).Weight, w1 = 1.0f - w;
  const i32 P = g.posCell(f), N = g.negCell(f);
  UskVec3 lin, delta, pn;
  uskFaceVectors(k.face, f, lin, delta, pn);
  // With a zero estimate, as in the first pass, this linear value is the whole result. For w =
  // 0.25, phiN = 8, phiP = 4 it is 2 + 3 = 5; an offset of 0.1 along axis 1 and a gradient of 10
  // there in both cells raise it to 6.
  double v = w * phiN + w1 * phiP;
  for (i32 j = 1; j <= 3; ++j) {
    const float gN = static_cast<float>(est.get(j, N)), gP = static_cast<float>(est.get(j, P));
    v += delta[static_cast<std::size_t>(j - 1)] * (w * gN + w1 * gP);
  }
  return v;
}

// phi(c) + (x - xc) . est(c) in 64 bits.
double extrapolatedWith(const UskGradKit& k, double phi, const UskVec3& x, i32 c, const Acc& est) {
  const UskVec3& xc = k.g->cells(c).Centre;
  for (i32 j = 1; j <= 3; ++j) {
    const std::size_t q = static_cast<std::size_t>(j - 1);
    phi += double{x[q] - xc[q]} * est.get(j, c);
  }
  return phi;
}

// The span starts at local cell IpCVF, not at cell 1 or at the first own cell; fieldAt expects the
// same layout of its field.
double fcor(const UskGradKit& k, i32 c) {
  return k.clFCOR[static_cast<std::size_t>(c - k.g->IpCVF)];
}
float fieldAt(const UskGradKit& k, std::span<const float> field, i32 c) {
  return field[static_cast<std::size_t>(c - k.g->IpCVF)];
}

// Calls f(cell) for the own cells of the list, f(cell) for all of them when halo.
template <class F>
void forCells(const UskListView& l, i32 IsCVL, bool halo, F&& f) {
  for (i32 i = 1; i <= l.size(); ++i) {
    i32 c = 0;
    // Without halo the loop ends at the first cell beyond IsCVL instead of skipping it, so a list
    // must hold its own cells before its halo cells.
    if (uskGetListCell(l, IsCVL, i, halo, c)) break;
    f(c);
  }
}

// Where a least-squares gradient into clgradcor, into usgradbuf goes.
UskLSMOut corOut(const UskGradKit& k) {
  // lsmSolvePlan writes cell c at 3 * (c - lo) from this address, so the pointer and lo must name
  // the same first cell.
  const i32 lo = k.clgradcor->lo(1);
  return {&(*k.clgradcor)(1, lo, 1), nullptr, lo};
}
UskLSMOut bufOut(const UskGradKit& k) {
  return {nullptr, (*k.usgradbuf)(k.g->IpCVF).data(), k.g->IpCVF};
}

// The passes of a multi-pass member, clgradcor the estimate (0 at first): each sums into
// usgradbuf over the own cells, face(usgradbuf, clgradcor, f) for every inner face, the
// boundary faces and the axisymmetric term and volume of the cells that `solved` admits with
// their values phi, exchanges usgradbuf and copies it to clgradcor for those cells.
template <class Face, class Solved, class Phi>
void estimatePasses(const UskGradKit& k, Face&& face, Solved&& solved, Phi&& phi) {
  const UskGrid& g = *k.g;
  const Acc cor = corAcc(k), buf = bufAcc(k);
  // Halo cells are cleared too, because a face value reads the estimate on both sides of the face.
  cor.clear(g.IpCVF, g.IpCVL);
  // There is no convergence test here: the count is fixed at MAXGRADITER, so every process makes
  // the same number of exchanges without a reduction.
  for (i32 pass = 1; pass <= k.MAXGRADITER; ++pass) {
    buf.clear(g.IsCVF, g.IsCVL);
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) face(buf, cor, f);
    for (i32 b = 1; b <= g.IFBS_L; ++b)
      if (solved(g.facebs(b).Cell)) addBoundary(buf, g.facebs(b), phi(g.facebs(b).Cell));
    // The division has to precede the exchange, since the neighbours need finished gradients and
    // not raw face sums.
    for (i32 c = g.IsCVF; c <= g.IsCVL; ++c)
      if (solved(c)) finishCell(k, buf, c, phi(c));
    exchange(k, kExchangeBuf);
    // The estimate changes only after the whole pass, so no face sees a half-updated gradient. The
    // copy includes halo cells, which the next pass reads at the faces between processes.
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c)
      if (solved(c))
        for (i32 j = 1; j <= 3; ++j) cor.set(j, c, buf.get(j, c));
  }
}

// The member of the method ModelCALC_GRAD selects, with the kit of the context.
template <class Gauss, class LSM, class... A>
void byMethod(HcContext& c, Gauss gauss, LSM lsm, A... a) {
  UskGradKit k = uskGradKit(c);
  // Only the value 2 selects least squares; every other value falls through to Gauss-Green.
  if (k.ModelCALC_GRAD == 2) {
    lsm(k, a...);
  } else {
    gauss(k, a...);
  }
}

// Every boundary face a point of the value of its cell (a zero difference).
template <class Value>
void lsmBoundaryCellValues(UskGradKit& k, Value&& value) {
  for (i32 b = 1; b <= k.g->IFBS_L; ++b) {
    const i32 c = k.g->facebs(b).Cell;
    // The point adds to the cell's matrix but nothing to its right-hand side. A cell value of 5
    // meets a point value of 5, the difference is 0, and the fit is drawn towards no change in the
    // direction of the face.
    uskLSMPoint(k, b, c, value(c));
  }
}

bool isFlowCell(const UskGradKit& k, i32 c) {
  return k.g->usmatf(c) != 0;
}
// On a grid without usmodelfs no cell is a model cell, and uskCalcModelGrad then leaves clgradcor
// zero.
bool isModelCell(const UskGradKit& k, i32 c) {
  return k.g->usmodelfs.allocated() && k.g->usmodelfs(c) != 0;
}

}  // namespace

// ---- the pressure correction -------------------------------------------------------------------

void usCalcCorrGrad(HcContext& c) {
  byMethod(c, usCalcCorrGrad_GAUSS, usCalcCorrGrad_LSM);
}

void usCalcCorrGrad_GAUSS(UskGradKit& k) {
  const UskGrid& g = *k.g;
  const UskListView cells = uskCellList(*k.s, kUskPhaseFlow);
  const UskListView faces = uskFaceList(*k.s, kUskPhaseFlow);
  const UskListView fc = uskContactFaceList(*k.s);
  const Acc cor = corAcc(k), buf = bufAcc(k);
  // The roles are the reverse of estimatePasses: usgradbuf holds the previous estimate, because
  // uskGradFaceValue reads it from there, and clgradcor takes the new sums.
  buf.clear(g.IpCVF, g.IpCVL);
  for (i32 pass = 1; pass <= k.MAXGRADITER; ++pass) {
    cor.clear(g.IsCVF, g.IsCVL);
    // A process without flow faces still joins the exchange and the reduction, contributing zeros.
    // Leaving the loop early would break the matching of these calls between processes.
    if (faces.size() == 0) {
      exchange(k, kExchangeCor);
      if (uskGradConvergedFlow(k, {}, {})) break;
      continue;
    }
    for (i32 i = 1; i <= faces.size(); ++i) {
      const i32 f = faces.at(i);
      const UskFaceXYZ& r = g.facexyz(f);
      const double F = r.Area * uskGradFaceValue(k, f, 0, UskGradSource::clFCOR);
      const i32 axis = (r.flags & kOblique) == 0 ? uskFaceAxis(r.flags) : 0;
      addFace(cor, g.posCell(f), g.negCell(f), F, axis, r.Normal);
    }
    for (i32 kf = 1; kf <= fc.size(); ++kf) {
      const UskFaceXYZ& r = g.facexyz(fc.at(kf));
      const i32 F = std::abs(uskContactSides(r).flow);
      double v = fcor(k, F);
      if (k.IsP_BN_EXT) v = extrapolatedWith(k, v, r.Centre, F, buf);
      // Only the flow cell receives the flux, as the structure cell has no pressure correction
      // gradient. The contact normal points into the flow cell, hence the minus sign.
      for (i32 j = 1; j <= 3; ++j)
        cor.add(j, F, -(r.Normal[static_cast<std::size_t>(j - 1)] * r.Area * v));
    }
    for (i32 b = 1; b <= g.IFBS_L; ++b) {
      const UskFaceBS& r = g.facebs(b);
      const i32 c = r.Cell;
      if (!isFlowCell(k, c)) continue;
      double v = fcor(k, c);
      // When either condition holds, bit 1 of BCFlags decides: set, the correction at the face is
      // 0, which is where lsmBSValue takes the stored boundary pressure; clear, it is extrapolated
      // with the previous estimate. Otherwise the cell's own value stands.
      if ((r.flags & 0x8000) != 0 || k.IsP_BN_EXT)
        v = (r.BCFlags & 1) == 0 ? extrapolatedWith(k, v, r.Centre, c, buf) : 0.0;
      addBoundary(cor, r, v);
    }
    forCells(cells, g.IsCVL, false, [&](i32 c) { finishCell(k, cor, c, fcor(k, c)); });
    // The repair needs finished gradients and must come before the exchange, so that halo cells
    // receive the repaired values.
    uskGradPoorMesh(k, UskGradTarget::clgradcor, k.idx.IPF);
    exchange(k, kExchangeCor);
    std::array<double, 3> change{}, sum{};
    // Halo cells are included because usgradbuf must hold their new estimate for the next pass.
    // The change is measured against the old value before set overwrites it.
    forCells(cells, g.IsCVL, true, [&](i32 c) {
      for (i32 j = 1; j <= 3; ++j) {
        const std::size_t q = static_cast<std::size_t>(j - 1);
        const double v = cor.get(j, c);
        change[q] = std::max(change[q], std::abs(v - buf.get(j, c)));
        sum[q] += std::abs(v);
        buf.set(j, c, v);
      }
    });
    if (uskGradConvergedFlow(k, change, sum)) break;
  }
}

void usCalcCorrGrad_LSM(UskGradKit& k) {
  const UskGrid& g = *k.g;
  const UskListView faces = uskFaceList(*k.s, kUskPhaseFlow);
  if (faces.size() != 0) {
    // Points accumulate in the shared state, so any left from an earlier gradient would join this
    // fit if they were not cleared.
    uskLSMPointsClear(k);
    const UskListView fc = uskContactFaceList(*k.s);
    if (!k.IsP_BN_EXT)
      for (i32 kf = 1; kf <= fc.size(); ++kf) {
        const i32 f = fc.at(kf);
        const i32 F = std::abs(uskContactSides(g.facexyz(f)).flow);
        uskLSMPoint(k, -f, F, fcor(k, F));
      }
    // No test for flow cells is needed: lsmMakePlan drops points whose cell is not in the cell
    // list.
    for (i32 b = 1; b <= g.IFBS_L; ++b) {
      const UskFaceBS& r = g.facebs(b);
      const i32 c = r.Cell;
      if ((r.flags & 0x8000) == 0) {
        if (!k.IsP_BN_EXT) uskLSMPoint(k, b, c, fcor(k, c));
      } else if ((r.BCFlags & 1) != 0) {
        // The correction is held at 0 on this face. A cell value of 4 gives the difference 0 - 4 =
        // -4, which pulls the gradient towards the face.
        uskLSMPoint(k, b, c, 0.0);
      }
    }
    // One solve, without passes. The fit depends on the lists and on the places of the points, not
    // on their values, so later calls with the same geometry can reuse it.
    uskLSMGradient(k, faces, uskCellList(*k.s, kUskPhaseFlow), k.clFCOR, corOut(k));
    uskGradPoorMesh(k, UskGradTarget::clgradcor, k.idx.IPF);
  }
  exchange(k, kExchangeCor);
}

// ---- the 32-bit copy of a variable -------------------------------------------------------------

void uskCalcFieldGradCor(HcContext& c, std::int32_t iPHI) {
  byMethod(c, uskCalcFieldGradCor_GAUSS, uskCalcFieldGradCor_LSM, iPHI);
}

void uskCalcFieldGradCor_GAUSS(UskGradKit& k, std::int32_t iPHI) {
  const UskGrid& g = *k.g;
  const cf::Array<float, 2>& F4 = *k.usF4;
  estimatePasses(
      k,
      [&](const Acc& buf, const Acc& cor, i32 f) {
        const UskFaceXYZ& r = g.facexyz(f);
        const i32 P = g.posCell(f), N = g.negCell(f);
        const double F = r.Area * correctedValue(k, f, F4(N, iPHI), F4(P, iPHI), cor);
        // A contact normal runs from the structure cell to the flow cell whatever the POS and NEG
        // order, so the flow cell takes the POS role here and the solid cell the NEG role. The
        // face value above still uses the weight by POS and NEG.
        if ((r.flags & kContact) != 0) {
          const UskContactSides sd = uskContactSides(r);
          addFace(buf, std::abs(sd.flow), std::abs(sd.solid), F, 0, r.Normal);
        } else {
          const i32 axis = (r.flags & kOblique) == 0 ? uskFaceAxis(r.flags) : 0;
          addFace(buf, P, N, F, axis, r.Normal);
        }
      },
      [](i32) { return true; }, [&](i32 c) { return double{F4(c, iPHI)}; });
}

void uskCalcFieldGradCor_LSM(UskGradKit& k, std::int32_t iPHI) {
  const UskGrid& g = *k.g;
  const cf::Array<float, 2>& F4 = *k.usF4;
  uskLSMPointsClear(k);
  lsmBoundaryCellValues(k, [&](i32 c) { return F4(c, iPHI); });
  // The faces are the same 1 to IFXYZ_P that the Gauss-Green form visits, contact faces included,
  // so the fit crosses between flow and solid cells.
  uskLSMGradient(k, {g.IFXYZ_P, 0, nullptr, 1}, uskCellList(*k.s, kUskPhaseSpace), F4.column(iPHI),
                 bufOut(k));
  exchange(k, kExchangeBuf);
}

// ---- work fields of the models -----------------------------------------------------------------

void uskCalcFieldGrad(HcContext& c, std::span<const float> field) {
  byMethod(c, uskCalcFieldGrad_GAUSS, uskCalcFieldGrad_LSM, field);
}

// A single pass with the plain linear face value: there is no skewness correction, so no earlier
// estimate is read and usgradbuf is simply overwritten.
void uskCalcFieldGrad_GAUSS(UskGradKit& k, std::span<const float> field) {
  const UskGrid& g = *k.g;
  const UskListView faces = uskFaceList(*k.s, kUskPhaseFlow);
  const Acc buf = bufAcc(k);
  buf.clear(g.IsCVF, g.IsCVL);
  for (i32 i = 1; i <= faces.size(); ++i) {
    const i32 f = faces.at(i);
    const UskFaceXYZ& r = g.facexyz(f);
    const i32 P = g.posCell(f), N = g.negCell(f);
    const float v = r.Weight * fieldAt(k, field, N) + (1.0f - r.Weight) * fieldAt(k, field, P);
    addFace(buf, P, N, r.Area * v, 0, r.Normal);
  }
  const UskListView fc = uskContactFaceList(*k.s);
  for (i32 kf = 1; kf <= fc.size(); ++kf) {
    const UskFaceXYZ& r = g.facexyz(fc.at(kf));
    const i32 F = std::abs(uskContactSides(r).flow);
    for (i32 j = 1; j <= 3; ++j)
      buf.add(j, F, -(r.Normal[static_cast<std::size_t>(j - 1)] * r.Area * fieldAt(k, field, F)));
  }
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const UskFaceBS& r = g.facebs(b);
    if (isFlowCell(k, r.Cell)) addBoundary(buf, r, fieldAt(k, field, r.Cell));
  }
  forCells(uskCellList(*k.s, kUskPhaseFlow), g.IsCVL, false,
           [&](i32 c) { finishCell(k, buf, c, fieldAt(k, field, c)); });
  exchange(k, kExchangeBuf);
}

void uskCalcFieldGrad_LSM(UskGradKit& k, std::span<const float> field) {
  const UskGrid& g = *k.g;
  const UskListView faces = uskFaceList(*k.s, kUskPhaseFlow);
  // Without flow faces the fit is skipped, but the exchange below still runs to match the other
  // processes.
  if (faces.size() != 0) {
    uskLSMPointsClear(k);
    const UskListView fc = uskContactFaceList(*k.s);
    for (i32 kf = 1; kf <= fc.size(); ++kf) {
      const i32 f = fc.at(kf);
      const i32 F = std::abs(uskContactSides(g.facexyz(f)).flow);
      uskLSMPoint(k, -f, F, fieldAt(k, field, F));
    }
    lsmBoundaryCellValues(k, [&](i32 c) { return fieldAt(k, field, c); });
    uskLSMGradient(k, faces, uskCellList(*k.s, kUskPhaseFlow), field, bufOut(k));
  }
  exchange(k, kExchangeBuf);
}

void uskCalcModelGrad(HcContext& c, std::span<const float> field) {
  byMethod(c, uskCalcModelGrad_GAUSS, uskCalcModelGrad_LSM, field);
}

// Reads clgradcor as the current estimate, so its result depends on the pass in which it is
// called. Two model cells give the corrected mean, rounded to 32 bits; a single one is
// extrapolated to the face centre from its own side, and the other cell's value is never used.
double uskModelFaceValue(const UskGradKit& k, std::span<const float> field, std::int32_t f) {
  const UskGrid& g = *k.g;
  const i32 P = g.posCell(f), N = g.negCell(f);
  const bool mP = isModelCell(k, P), mN = isModelCell(k, N);
  const Acc cor = corAcc(k);
  if (mP && mN)
    return static_cast<float>(
        correctedValue(k, f, fieldAt(k, field, N), fieldAt(k, field, P), cor));
  if (!mP && !mN) return 0.0;
  const i32 c = mP ? P : N;
  return extrapolatedWith(k, fieldAt(k, field, c), g.facexyz(f).Centre, c, cor);
}

void uskCalcModelGrad_GAUSS(UskGradKit& k, std::span<const float> field) {
  const UskGrid& g = *k.g;
  // The callback ignores the estimate it is handed, because uskModelFaceValue takes clgradcor
  // itself, the same array. Changing the estimate array in estimatePasses would need a change
  // there too.
  estimatePasses(
      k,
      [&](const Acc& buf, const Acc&, i32 f) {
        const UskFaceXYZ& r = g.facexyz(f);
        const i32 P = g.posCell(f), N = g.negCell(f);
        const bool mP = isModelCell(k, P), mN = isModelCell(k, N);
        if (!mP && !mN) return;
        const double F = r.Area * uskModelFaceValue(k, field, f);
        if (mP && mN) {
          addFace(buf, P, N, F, uskFaceAxis(r.flags), uskFaceNormal(g, f));
          return;
        }
        // The normal points out of NEG and into POS, so a lone NEG cell gains the flux and a lone
        // POS cell loses it. The cell outside the model gets nothing.
        const double sign = mN ? 1.0 : -1.0;
        for (i32 j = 1; j <= 3; ++j)
          buf.add(j, mN ? N : P, sign * (r.Normal[static_cast<std::size_t>(j - 1)] * F));
      },
      [&](i32 c) { return isModelCell(k, c); },
      [&](i32 c) { return double{fieldAt(k, field, c)}; });
}

void uskCalcModelGrad_LSM(UskGradKit& k, std::span<const float> field) {
  // Keeps the signature byMethod needs, so the choice of method makes no difference to the model
  // gradients.
  uskCalcModelGrad_GAUSS(k, field);
}

}  // namespace hc
