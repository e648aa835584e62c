// The model on the unstructured grid: E from the cell gradients of PHIE, the cell current
// rebuilt from face currents discretised like the diffusive flux of PHIE, and the sources.
#include <cmath>
#include <string_view>

#include "core/base/acContext.h"
#include "core/equation/uskFlux.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskGeom.h"
#include "ftools/fformat.h"
#include "omodels/omMHD.h"
#include "os/atOS.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// Boundary faces whose u × B term is skipped.
constexpr std::uint16_t kNoUxB = 0x1000;

// What the unstructured kernels read, unpacked once per entry.
struct MdUskKit {
  const UskGrid* g = nullptr;
  UskFaceKit face;
  UskView<const double> phi;
  // A view stays empty for a component without a variable; velocity and faceUxB test for that and
  // leave the component at zero.
  std::array<UskView<const double>, 3> ug{};
  UskGradView gphi;
  std::array<UskGradView, 3> gug{};
  UskView<const float> sigma;
  bool cyl = false;

  // The state vectors count from zero while cells count from IpCVF: with IpCVF = 1, cell 5 has
  // slot 4.
  std::size_t slot(i32 cell) const { return static_cast<std::size_t>(cell - g->IpCVF); }
  bool structure(i32 cell) const { return g->usmats(cell) != 0; }
  std::array<double, 3> velocity(i32 cell) const {
    std::array<double, 3> u{0, 0, 0};
    for (std::size_t d = 0; d < 3; ++d)
      if (ug[d]) u[d] = ug[d](cell);
    return u;
  }
};

// The views point into the field storage and count from IpCVF. They do not own it, so a kit must
// not be kept across a reallocation.
MdUskKit uskKit(const HcContext& c, const OmMHDState& s) {
  MdUskKit k;
  const UskGrid& g = c.ugrid.grid;
  k.g = &g;
  k.face = uskFaceKit(c);
  k.phi = {&c.fields.usF8(g.IpCVF, s.iPHIE), g.IpCVF};
  k.gphi = uskGradView(c.fields.clgrad, s.iPHIE);
  for (std::size_t d = 0; d < 3; ++d)
    if (s.UG[d] != 0) {
      k.ug[d] = {&c.fields.usF8(g.IpCVF, s.UG[d]), g.IpCVF};
      k.gug[d] = uskGradView(c.fields.clgrad, s.UG[d]);
    }
  k.sigma = {s.usmdSIGMA.span().data(), g.IpCVF};
  k.cyl = g.cylindrical();
  return k;
}

void putUser(HcContext& c, i32 u, i32 cell, double v) {
  if (u != 0) c.fields.usF4(cell, u) = static_cast<float>(v);
}

// Zero in structure cells, where no velocity enters the current.
std::array<double, 3> cellUxB(const MdUskKit& k, const OmMHDState& s, i32 cell) {
  if (k.structure(cell)) return {0, 0, 0};
  return mdCross(k.velocity(cell), mdB(s, k.slot(cell)));
}

double dot(const std::array<double, 3>& a, const UskVec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// u × B of the two cells of face f with the velocities carried by their gradients to the
// points of the face's normal line.
std::array<std::array<double, 3>, 2> faceUxB(const MdUskKit& k, const OmMHDState& s, i32 f,
                                             const UskVec3& rP, const UskVec3& rN) {
  const i32 P = k.g->posCell(f), N = k.g->negCell(f);
  std::array<double, 3> uP = k.velocity(P), uN = k.velocity(N);
  for (std::size_t d = 0; d < 3; ++d) {
    // Only the velocity is carried to the face line; B remains that of the cell. A velocity of 2
    // with gradient (1, 0, 0) and offset (0.5, 0, 0) becomes 2.5.
    if (!k.ug[d]) continue;
    uP[d] += k.gug[d].dot(P, rP);
    uN[d] += k.gug[d].dot(N, rN);
  }
  return {mdCross(uP, mdB(s, k.slot(P))), mdCross(uN, mdB(s, k.slot(N)))};
}

// The gradient is rounded to single precision before the product, so the face potentials in
// usmdCalcJ are formed in single precision throughout.
float dot4(const double* g, const UskVec3& r) {
  return static_cast<float>(g[0]) * r[0] + static_cast<float>(g[1]) * r[1] +
         static_cast<float>(g[2]) * r[2];
}

}  // namespace

void usmdCalcE(HcContext& c, OmMHDState& s) {
  // E is the negative stored gradient of PHIE, so that gradient must be up to date for the whole
  // range IpCVF to IpCVL; no exchange follows here.
  const MdUskKit k = uskKit(c, s);
  const UskGrid& g = c.ugrid.grid;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const double* gr = k.gphi.at(cell);
    std::array<double, 3> e{-gr[0], -gr[1], -gr[2]};
    // The second gradient component is per unit angle, so it is divided by the radius of the cell
    // centre.
    if (k.cyl) e[1] /= g.cells(cell).Centre[0];
    for (std::size_t d = 0; d < 3; ++d) {
      s.E[d][k.slot(cell)] = e[d];
      putUser(c, s.iE[d], cell, e[d]);
    }
  }
}

std::array<double, 3> omMHDCellUxB(const HcContext& c, const OmMHDState& s, i32 cell) {
  // Unpacks the whole kit for one cell; loops in this file use cellUxB with a kit of their own.
  return cellUxB(uskKit(c, s), s, cell);
}

// Entry 0 belongs to the positive cell of the face and entry 1 to the negative one.
std::array<std::array<double, 3>, 2> usmdFaceUxB(const HcContext& c, const OmMHDState& s, i32 f) {
  const MdUskKit k = uskKit(c, s);
  UskVec3 rP{}, rN{};
  uskFaceNormalDistances(k.face, f, rP, rN);
  return faceUxB(k, s, f, rP, rN);
}

void usmdCalcJ(HcContext& c, OmMHDState& s) {
  // Each face current X is spread to its two cells as distance vector times area times X, and the
  // sum over the faces divided by the volume is the cell current.
  const MdUskKit k = uskKit(c, s);
  UskGrid& g = c.ugrid.grid;
  for (std::vector<double>& j : s.J) std::ranges::fill(j, 0.0);
  const auto add = [&](i32 cell, const UskVec3& v, double x) {
    for (std::size_t d = 0; d < 3; ++d) s.J[d][k.slot(cell)] += v[d] * x;
  };
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const UskFaceXYZ& fc = g.facexyz(f);
    const i32 P = g.posCell(f), N = g.negCell(f);
    UskVec3 dP{}, dN{}, rP{}, rN{};
    uskDist2Face(k.face, f, dP, dN);
    uskFaceNormalDistances(k.face, f, rP, rN);
    const UskVec3& n = fc.Normal;
    // Both potentials are moved to the normal line of the face, so their difference is a gradient
    // along the normal even when the line between the cell centres is skewed.
    const float phiP = static_cast<float>(k.phi(P)) + dot4(k.gphi.at(P), rP);
    const float phiN = static_cast<float>(k.phi(N)) + dot4(k.gphi.at(N), rN);
    const float deltaP = std::abs(n[0] * dP[0] + n[1] * dP[1] + n[2] * dP[2]);
    const float deltaN = std::abs(n[0] * dN[0] + n[1] * dN[1] + n[2] * dN[2]);
    const float aP = k.sigma(P) / deltaP, aN = k.sigma(N) / deltaN;
    // Series conductance of the two half distances: sigma 2 and distances 0.5 give aP = aN = 4 and
    // K = 2. The small constant covers two cells that do not conduct.
    const float K = aP * aN / (aP + aN + 1e-20f);
    const double D = K * double{phiP - phiN};
    double X = -D;
    // Contact faces carry the potential current only.
    if ((fc.flags & kUskFaceContact) == 0) {
      const auto ub = faceUxB(k, s, f, rP, rN);
      const double w = fc.Weight;
      std::array<double, 3> ubf{};
      for (std::size_t d = 0; d < 3; ++d) ubf[d] = (1 - w) * ub[0][d] + w * ub[1][d];
      // (deltaP + deltaN) * K is the effective conductivity, 2 in the example above. X counts
      // positive along the normal, from the negative to the positive cell.
      X = dot(ubf, n) * double{deltaP + deltaN} * K - D;
    }
    // The two distance vectors point to the face from opposite sides, so the opposite signs make
    // both parts add up. With normal (1, 0, 0), dN = (0.5, 0, 0), dP = (-0.5, 0, 0), area 2 and X
    // = 3, each cell gets +3 in the first component.
    add(N, dN, fc.Area * X);
    add(P, dP, -fc.Area * X);
  }
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const UskFaceBS& fb = g.facebs(b);
    const i32 cell = fb.Cell;
    // The signs take the boundary normal as pointing into the cell, so X is the current that
    // leaves it. Sigma 1, boundary value 1, cell value 3 and distance 0.5 give X = 4.
    double X = -k.sigma(cell) * (c.fields.usFBV(b, s.iPHIE) - k.phi(cell)) / fb.Dist;
    if (!k.structure(cell) && (fb.flags & kNoUxB) == 0)
      X -= k.sigma(cell) * dot(cellUxB(k, s, cell), fb.Normal);
    add(cell, fb.Normal, -double{fb.Dist} * fb.Area * X);
  }
  // The sums turn into densities here, and only afterwards may they be exchanged with the other
  // processes.
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const double V = g.cells(cell).Volume;
    for (std::size_t d = 0; d < 3; ++d) {
      double& j = s.J[d][k.slot(cell)];
      j /= V;
      putUser(c, s.iJ[d], cell, j);
    }
  }
  if (c.run.IsParallel)
    for (std::vector<double>& j : s.J) uskReal8Exchange(g, j);
}

void usmdCellCurrentOut(HcContext& c, const OmMHDState& s) {
  // Without a slot for the current nothing is written, the u × B outputs included.
  if (s.iJ[0] == 0 && s.iJ[1] == 0 && s.iJ[2] == 0) return;
  const MdUskKit k = uskKit(c, s);
  const UskGrid& g = c.ugrid.grid;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const std::array<double, 3> ub = cellUxB(k, s, cell);
    for (std::size_t d = 0; d < 3; ++d) {
      // Uses the same slots as usmdCalcJ, so the later call decides the output; s.E must have been
      // filled by usmdCalcE.
      putUser(c, s.iJ[d], cell, k.sigma(cell) * (ub[d] + s.E[d][k.slot(cell)]));
      putUser(c, s.iUB[d], cell, ub[d]);
    }
  }
}

// ---- sources ---------------------------------------------------------------------------------

namespace {

// The PHIE source: the outflow of W = −σ u × B (single precision) through the faces of every
// flow cell, explicit.
void usmdPhieSource(HcContext& c, OmMHDState& s, const UskCellSourceKit& sk, double& term) {
  // The flag is set on every process but only process 0 prints, so the line appears once however
  // often the source is built.
  if (c.run.MyID == 0 && !s.orderLineWritten) {
    const ft::FArg a[] = {std::string_view("***usmdMHDsource::IsPHIE_OrderII="), false};
    os::writeconsole(ft::listwrite(a));
  }
  s.orderLineWritten = true;
  const MdUskKit k = uskKit(c, s);
  const UskGrid& g = c.ugrid.grid;
  const std::size_t n = k.slot(g.IpCVL) + 1;
  std::vector<std::array<float, 3>> W(n);
  std::vector<float> S(n, 0.0f);
  // W is computed for every held cell, including those of neighbouring processes, so the face loop
  // needs no exchange.
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const std::array<double, 3> ub = cellUxB(k, s, cell);
    for (std::size_t d = 0; d < 3; ++d)
      W[k.slot(cell)][d] = static_cast<float>(-k.sigma(cell) * ub[d]);
  }
  const auto flux = [](const std::array<float, 3>& w, const UskVec3& nn) {
    return w[0] * nn[0] + w[1] * nn[1] + w[2] * nn[2];
  };
  const UskListView faces = uskFaceList(c.ugrid, kUskPhaseFlow);
  for (i32 i = 1; i <= faces.size(); ++i) {
    const i32 f = faces.at(i);
    const UskFaceXYZ& fc = g.facexyz(f);
    const i32 P = g.posCell(f), N = g.negCell(f);
    const float w = fc.Weight;
    std::array<float, 3> wf{};
    // Plain weighting of the cell values, without the gradient step of faceUxB. With w = 0.25, 4
    // in the negative and 8 in the positive cell give 7.
    for (std::size_t d = 0; d < 3; ++d) wf[d] = w * W[k.slot(N)][d] + (1 - w) * W[k.slot(P)][d];
    const float Q = flux(wf, fc.Normal) * fc.Area;
    // Outflow of the negative cell is inflow of the positive one, so the sum over the pair is
    // zero.
    S[k.slot(N)] += Q;
    S[k.slot(P)] -= Q;
  }
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const UskFaceBS& fb = g.facebs(b);
    if (k.structure(fb.Cell) || (fb.flags & kNoUxB) != 0) continue;
    // Subtracted because the boundary normal points into the cell while S counts outflow.
    S[k.slot(fb.Cell)] -= flux(W[k.slot(fb.Cell)], fb.Normal) * fb.Area;
  }
  const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
  // Only own cells receive the source; the sums of the others lack faces or belong to another
  // process.
  for (i32 i = 1; i <= cells.own(); ++i) {
    const i32 cell = cells.at(i);
    const float v = S[k.slot(cell)];
    uskAddCellSource(sk, cell, true, 0.0, 0.0, v, term);
    putUser(c, s.iSRC_PHIE, cell, v / g.cells(cell).Volume);
  }
}

}  // namespace

void usmdMHDsource(HcContext& c, OmMHDState& s, const UskTermInputs& in, const UskSystem& sys) {
  if (!s.IsMHD || !s.allocated) return;
  UskCellSourceKit sk = uskCellSourceKit(c.usrc);
  double scratch = 0;
  double& term = sys.res != nullptr ? sys.res->CurRefTotRes : scratch;
  if (in.iphi == s.iPHIE) {
    usmdPhieSource(c, s, sk, term);
    return;
  }
  int comp = -1;
  for (int d = 0; d < 3; ++d)
    if (s.UG[static_cast<std::size_t>(d)] == in.iphi) comp = d;
  // The turbulence sink is considered only when the variable is not a velocity component.
  const bool ke = comp < 0 && omMHDAddsKE(c, s, in.iphi);
  if (comp < 0 && !ke) return;
  const MdUskKit k = uskKit(c, s);
  const UskGrid& g = c.ugrid.grid;
  const UskView<const float> rho = uskView(c.marr.u.RhoG);
  const std::size_t cd = static_cast<std::size_t>(comp < 0 ? 0 : comp);
  for (i32 i = 1; i <= in.cells.own(); ++i) {
    const i32 cell = in.cells.at(i);
    const std::size_t p = k.slot(cell);
    const double V = g.cells(cell).Volume;
    const std::array<float, 3> B = mdB(s, p);
    const float sig = k.sigma(cell);
    if (ke) {
      const double kt = c.fields.usF8(cell, s.KTUR), eps = c.fields.usF8(cell, s.EPSTUR);
      const float a = omMHDKESink(sig, B, rho ? rho(cell) : 1.0f, kt, eps, s.Ctur1M);
      uskAddCellSource(sk, cell, false, a * V, 0.0, 0.0, term);
      if (in.iphi == s.KTUR) putUser(c, s.iMHDSRC_K, cell, -a * kt);
      if (in.iphi == s.EPSTUR) putUser(c, s.iMHDSRC_EPS, cell, -a * (eps + 1e-40));
      continue;
    }
    if (s.IsBalanceSRC) {
      // Needs the cell current of usmdCalcJ from before this call.
      const std::array<double, 3> F = mdCross({s.J[0][p], s.J[1][p], s.J[2][p]}, B);
      const double Sp = sig * (double{B[0]} * B[0] + double{B[1]} * B[1] + double{B[2]} * B[2]) * V;
      // The cell's present value is the reference, so the implicit part cancels at that value and
      // the explicit force remains.
      uskAddCellSource(sk, cell, false, Sp, sk.phi(cell), F[cd] * V, term);
      for (std::size_t d = 0; d < 3; ++d) putUser(c, s.iSRC_B_U[d], cell, F[d]);
      continue;
    }
    const std::array<double, 3> u = k.velocity(cell);
    // Coefficient and reference velocity form the force Sp (uref - u), which leaves the solved
    // component implicit.
    const MdCellForce f = omMHDCellForce(sig, B, {s.E[0][p], s.E[1][p], s.E[2][p]}, u, comp);
    uskAddCellSource(sk, cell, false, f.Sp * V, f.uref, 0.0, term);
    putUser(c, s.iSRC_B_U[cd], cell, f.Sp * (f.uref - u[cd]));
    if (comp == 2) putUser(c, s.iEBnormZ, cell, f.EBz);
  }
}

// Sums component d of the force over own flow cells whose centre lies at or below SizePIG in the
// third coordinate. iv names the velocity variable to subtract, and 0 takes that velocity as zero.
double omMHDForceSumOf(HcContext& c, const OmMHDState& s, i32 d, i32 iv) {
  double sum = 0;
  if (s.IsMHD && s.allocated) {
    const MdUskKit k = uskKit(c, s);
    const UskGrid& g = c.ugrid.grid;
    const float limit = c.pig.SizePIG;
    const std::size_t dd = static_cast<std::size_t>(d);
    const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
    for (i32 i = 1; i <= cells.own(); ++i) {
      const i32 cell = cells.at(i);
      if (g.cells(cell).Centre[2] > limit) continue;
      const std::size_t p = k.slot(cell);
      const double V = g.cells(cell).Volume;
      const std::array<float, 3> B = mdB(s, p);
      if (s.IsBalanceSRC) {
        sum += mdCross({s.J[0][p], s.J[1][p], s.J[2][p]}, B)[dd] * V;
        continue;
      }
      const MdCellForce f =
          omMHDCellForce(k.sigma(cell), B, {s.E[0][p], s.E[1][p], s.E[2][p]}, k.velocity(cell), d);
      // With Sp = 2, V = 3 and uref = 4 a cell adds 24 for iv = 0, and 18 when the variable holds
      // 1.
      sum += f.Sp * V * (f.uref - (iv != 0 ? c.fields.usF8(cell, iv) : 0.0));
    }
  }
  // Reached with a zero sum even when the model is off, because every process has to join the
  // reduction.
  if (c.run.IsParallel) mpSUM_8(sum);
  return sum;
}

}  // namespace hc
