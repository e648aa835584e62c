#include "core/equation/uskFluxVel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/equation/uskInfo.h"
#include "core/grid/uskIter.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

using Vec = std::array<double, 3>;

// The CycFlags bits that move a cell centre across a periodic boundary.
constexpr std::uint16_t kShifts =
    kUskCycAxis[0] | kUskCycAxis[1] | kUskCycAxis[2] | kUskCycPIG | kUskCycPairA | kUskCycPairB;

template <class T>
UskView<const T> cview(const cf::Array<T, 2>& t, i32 col = 1) {
  return uskView(t, col);
}

template <class T>
double at0(const UskView<const T>& v, i32 i) {
  return v ? double{v(i)} : 0.0;
}

float at1(const UskView<const float>& v, i32 i) {
  return v ? v(i) : 1.0f;
}

double gradDot(const UskGradView& g, i32 c, const UskVec3& v) {
  const double* x = g.at(c);
  return x[0] * v[0] + x[1] * v[1] + x[2] * v[2];
}

// The velocity vector of cell c from the three component views (0 for an absent one).
Vec velocity(const std::array<UskView<const double>, 3>& U, i32 c) {
  return {at0(U[0], c), at0(U[1], c), at0(U[2], c)};
}

double dotn(const Vec& u, const UskVec3& n) {
  return u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
}

[[gnu::noinline]] void traceText(const UskFluxTrace& t, std::string_view s) {
  t.unit->write_line(s);
}
[[gnu::noinline]] void traceInts(const UskFluxTrace& t, std::string_view label,
                                 std::initializer_list<i32> v) {
  std::string line = ft::fwrite("(a)", {label});
  for (const i32 x : v) line += ft::fwrite("(i10)", {std::int64_t{x}});
  t.unit->write_line(line);
}
[[gnu::noinline]] void traceReals(const UskFluxTrace& t, std::string_view label,
                                  std::initializer_list<double> v) {
  std::string line = ft::fwrite("(a)", {label});
  for (const double x : v) line += ft::fwrite("(1x,1pe14.6)", {x});
  t.unit->write_line(line);
}

// The body-force parts of a cell on the face: FM the implicit part with the velocity, along
// the face axis or the normal, and FP the explicit part along the separation d of the cells
// per normal distance R, F⁺·d/R, as the pressure term takes the cell's gradient and
// fcForcePLUS_FACE the face's force (F⁺ of the axis on an axis face whose d runs along it).
struct ForceParts {
  double FM = 0, FP = 0;
};
ForceParts forceParts(const UskMassVelKit& k, i32 c, i32 axis, const UskVec3& n, const UskVec3& d,
                      float R) {
  ForceParts p;
  for (std::size_t j = 0; j < 3; ++j) p.FP += at0(k.ForcePlus[j], c) * d[j];
  p.FP /= R;
  if (axis != 0) {
    const std::size_t j = static_cast<std::size_t>(axis - 1);
    p.FM = at0(k.U[j], c) * at0(k.ForceMinus[j], c);
    return p;
  }
  for (std::size_t j = 0; j < 3; ++j) p.FM += at0(k.ForceMinus[j], c) * at0(k.U[j], c) * n[j];
  return p;
}

// The old-level capacity ρ·ε (three-level: A·ρold·εold − B·ρold2·εold2) of cell c per unit of
// volume.
double oldCapacity(const UskMassVelKit& k, i32 c) {
  const double one = double{at1(k.rhoOld, c)} * at1(k.porOld, c);
  if (!k.three) return one;
  return one * k.A - double{at1(k.rhoOld2, c)} * k.B * at1(k.porOld2, c);
}

// The trace of the face routines: the trace cell chosen now and its unit.
UskFluxTrace fluxTrace(HcContext& c) {
  uskInfoSelectCell(c);
  const UskDebugState& s = c.udebug;
  UskFluxTrace t;
  if (s.InfoCell == 0) return t;
  t.cell = s.InfoCell;
  t.unit = &c.units[s.InfoCellUnit].file;
  return t;
}

}  // namespace

UskMassVelKit uskMassVelKit(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  const AcUskModelArrays& m = c.marr.u;
  const AcFields& f = c.fields;
  const AcPhiIndex& x = c.cas.PhiIdx;
  UskMassVelKit k;
  k.geom = uskFaceKit(c);
  k.dens = uskFaceDensKit(c);
  k.porous = uskFluidPorous(m.Porous);
  for (const Axis a : kAxes) {
    const std::size_t j = static_cast<std::size_t>(ax(a));
    const i32 i = x.UG(a);
    if (i != 0) {
      k.U[j] = cview(f.usF8, i);
      k.gradU[j] = uskGradView(f.clgrad, i);
    }
    k.SourceMinus[j] = cview(w.clSourceMINUS[j]);
    k.ForceMinus[j] = cview(w.clForceMINUS[j]);
    k.ForcePlus[j] = cview(w.clForcePLUS[j]);
  }
  k.APUXYZ = cview(w.clAPUXYZ);
  if (x.IPF != 0) {
    k.p = cview(f.usF8, x.IPF);
    k.gradP = uskGradView(f.clgrad, x.IPF);
  }
  k.timeRC = w.need.IsTimeRHIE_CHOW && !c.cas.Main.isSteady && w.fcVelFTime.allocated();
  k.three = c.model.TemporalSheme == TimeScheme::TTS_3LEVEL;
  k.dt = c.tgrid.dTime;
  k.A = c.solver.A;
  k.B = c.solver.B;
  k.rhoOld = cview(m.RhoGold);
  k.rhoOld2 = cview(m.RhoGold_2);
  k.porOld = cview(m.PorousOld);
  k.porOld2 = cview(m.PorousOld_2);
  k.VelFTime = cview(w.fcVelFTime);
  k.body =
      w.need.ModelRHIE_CHOW && w.fcForcePLUS_FACE.allocated() && w.fcForceMINUS_FACE.allocated();
  k.ForcePlusFace = cview(w.fcForcePLUS_FACE);
  k.ForceMinusFace = cview(w.fcForceMINUS_FACE);
  return k;
}

namespace {

// The grid and density arrays of the face loop, read once per pass: face f at faces[f - face0],
// cell c at cells[c - cell0].
struct FaceArrays {
  const UskFaceXYZ* faces = nullptr;
  const UskCell* cells = nullptr;
  i32 face0 = 1, cell0 = 1;
  UskView<const float> rho;  // RhoG
};

FaceArrays faceArrays(const UskMassVelKit& k) {
  const UskGrid& g = *k.geom.g;
  return {g.facexyz.data(), g.cells.data(), g.facexyz.lo(), g.cells.lo(), cview(*k.dens.RhoG)};
}

// Whether the faces of the pass take only the terms of the plain form of massVelOneFace: no
// trace, no time or body-force term and no volume fluxes to store.
bool plainFaces(const UskMassVelKit& k, bool volumes) {
  return k.trace.cell == 0 && !k.timeRC && !k.body && k.faceForce == nullptr && !volumes;
}

}  // namespace

// Plain: the kit takes no trace, no free-surface, time or body-force term, and the volume flux
// and its coefficient are not used (the caller drops them).
template <bool Plain>
[[gnu::always_inline]] inline void massVelOneFace(const UskMassVelKit& k, const FaceArrays& x,
                                                  i32 face, double& FMass, double& VolFlux,
                                                  float& ARG, float& VolARG, i32 mode) {
  const UskFaceXYZ& r = x.faces[face - x.face0];
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  const UskCell& cellP = x.cells[P - x.cell0];
  const UskCell& cellN = x.cells[N - x.cell0];
  const double f = r.Weight, fp = 1.0 - f;
  // 1. The interpolation point's offset s from the face centre and d = x(P) − x(N), inline on a
  // face that no periodic shift moves.
  UskVec3 s, d;
  if ((r.CycFlags & kShifts) == 0) {
    const UskVec3& cP = cellP.Centre;
    const UskVec3& cN = cellN.Centre;
    const float w = r.Weight;
    for (std::size_t a = 0; a < 3; ++a) {
      const float lin = w * cN[a] + (1.0f - w) * cP[a];
      s[a] = r.Centre[a] - lin;
      d[a] = cP[a] - cN[a];
    }
  } else {
    UskVec3 lin;
    uskFaceVectors(k.geom, face, lin, s, d);
  }
  const UskVec3& n = r.Normal;
  const float R = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
  // 2. The open volumes.
  const float VP = cellP.Volume * at1(k.porous, P);
  const float VN = cellN.Volume * at1(k.porous, N);
  // 3. The face velocity and the momentum diagonals.
  const i32 axis = uskFaceAxis(r.flags);
  const bool poor = (r.CycFlags & kUskCycPoor) != 0;
  const auto component = [&](std::size_t j) {
    if (!k.U[j]) return 0.0;
    double u = f * k.U[j](N) + fp * k.U[j](P);
    if (!poor) u += f * gradDot(k.gradU[j], N, s) + fp * gradDot(k.gradU[j], P, s);
    return u;
  };
  double uf = 0, aP = 0, aN = 0;
  if (axis != 0) {
    const std::size_t j = static_cast<std::size_t>(axis - 1);
    uf = component(j);
    aP = k.APUXYZ(P) + at0(k.SourceMinus[j], P);
    aN = k.APUXYZ(N) + at0(k.SourceMinus[j], N);
    if (poor)
      for (std::size_t a = 0; a < 3; ++a)
        if (a != j) d[a] = 0.0f;
  } else {
    for (std::size_t j = 0; j < 3; ++j) uf += component(j) * n[j];
    const auto diagonal = [&](i32 c) {
      const Vec u = velocity(k.U, c);
      double sink = 0;
      for (std::size_t j = 0; j < 3; ++j) sink += n[j] * at0(k.SourceMinus[j], c) * u[j];
      return k.APUXYZ(c) + std::abs(sink / (dotn(u, n) + 1e-40));
    };
    aP = diagonal(P);
    aN = diagonal(N);
  }
  // 4. The face density and the open area.
  const float rhof = uskFaceValueInterp(k.dens, face, P, N, r.Weight, x.rho(P), x.rho(N), uf);
  const float Af = acFaceFraction(AcPhaseMode::Flow, at1(k.porous, P), at1(k.porous, N)) * r.Area;
  // 5. D of the face.
  const double VaP = VP / (aP + 1e-20), VaN = VN / (aN + 1e-20);
  const double Df = VaP * fp + VaN * f;
  // 6. The plain fluxes.
  FMass = double{rhof} * Af * uf;
  VolFlux = double{Af} * uf;
  ARG = VolARG = kUskNoARG;
  const UskFluxTrace& t = k.trace;
  const bool trace = !Plain && t.on(P, N);
  if (trace) {
    traceText(t, "*********** Call usMassVelOneFace *****************************");
    traceInts(t, " iFACE...................=", {face});
    traceInts(t, " iNEG/iPOS...............=", {N, P});
    traceReals(t, " UF_LIN..................=", {uf});
    traceReals(t, " FMass...................=", {FMass});
    traceReals(t, " VOLFlux.................=", {VolFlux});
  }
  if (!k.p || mode == 0) return;
  // 7. The pressure term and the corrections.
  const float AfR = Af / std::abs(R);
  const float D4 = static_cast<float>(Df);
  ARG = rhof * Af / std::abs(R) * D4;
  VolARG = AfR * D4;
  const double G = VaP * gradDot(k.gradP, P, d) * fp + VaN * gradDot(k.gradP, N, d) * f;
  const double dp = k.p(P) - k.p(N);
  const double c0 = double{rhof} * AfR * G - double{ARG} * dp;
  const double w0 = double{AfR} * G - double{VolARG} * dp;
  // e the free surface's force term of the face; a the time term.
  double e = 0;
  if (!Plain && k.faceForce != nullptr)
    e = k.faceForce->faceForceCorr(face, VaP, VaN, AfR, {double{d[0]}, double{d[1]}, double{d[2]}});
  double a = 0;
  if (!Plain && k.timeRC) {
    const double H = oldCapacity(k, P) * cellP.Volume / k.dt / (aP + 1e-20) * fp +
                     oldCapacity(k, N) * cellN.Volume / k.dt / (aN + 1e-20) * f;
    a = H * k.VelFTime(face) * Af;
  }
  FMass += c0 + (e + a) * rhof;
  VolFlux += w0 + e + a;
  if (trace) {
    traceReals(t, " FMass_COR...............=", {c0});
    traceReals(t, " Ftime_COR...............=", {a * rhof});
    traceReals(t, " FMass_NEW...............=", {FMass});
    traceReals(t, " VolFlux_COR.............=", {w0});
    traceReals(t, " VolFlux_NEW.............=", {VolFlux});
  }
  if (Plain || !k.body) return;
  const double FPLUS_FACE = k.ForcePlusFace(face) * Df;
  const double Denom = k.ForceMinusFace(face) * Df + 1.0;
  const ForceParts fP = forceParts(k, P, axis, n, d, R), fN = forceParts(k, N, axis, n, d, R);
  const double FMINUS_CV = Df * 0.5 * (fP.FM + fN.FM);
  const double FPLUS_CV = fP.FP * VaP * fp + fN.FP * VaN * f;
  const double B = FPLUS_FACE + FMINUS_CV - FPLUS_CV;
  const double massOld = FMass;
  FMass = (FMass + double{rhof} * Af * B) / Denom;
  VolFlux = (VolFlux + double{Af} * B) / Denom;
  ARG = static_cast<float>(ARG / Denom);
  VolARG = static_cast<float>(VolARG / Denom);
  if (trace) {
    traceReals(t, " [Force]fcForceMINUS_FACE...=", {k.ForceMinusFace(face)});
    traceReals(t, " [Force]fcForcePLUS_FACE....=", {k.ForcePlusFace(face)});
    traceReals(t, " [Force]FMINUS_CV...........=", {FMINUS_CV});
    traceReals(t, " [Force]FPLUS_CV............=", {FPLUS_CV});
    traceReals(t, " [Force]FPLUS_FACE..........=", {FPLUS_FACE});
    traceReals(t, " [Force]Denom...............=", {Denom});
    traceReals(t, " [Force]FMass_OLD/denom.....=", {massOld / Denom});
    traceReals(t, " [Force]FMass_COR/denom.....=", {double{rhof} * Af * B / Denom});
    traceReals(t, " [Force]FMass_NEW...........=", {FMass});
    traceReals(t, " [Force]VolFlux_COR......=", {double{Af} * B / Denom});
    traceReals(t, " [Force]VolFlux_NEW......=", {VolFlux});
  }
}

void usMassVelOneFace(const UskMassVelKit& k, i32 face, double& FMass, double& VolFlux, float& ARG,
                      float& VolARG, i32 mode) {
  massVelOneFace<false>(k, faceArrays(k), face, FMass, VolFlux, ARG, VolARG, mode);
}

UskFluxCorrKit uskFluxCorrKit(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  UskFluxCorrKit k;
  k.g = &c.ugrid.grid;
  k.FCOR = cview(w.clFCOR);
  k.ARG = cview(w.fcARG);
  k.Mflow = uskView(w.fcMflow);
  k.gala = c.model.IsGALA && w.fcVolflow.allocated() && w.fcVolARG.allocated();
  if (k.gala) {
    k.VolARG = cview(w.fcVolARG);
    k.Volflow = uskView(w.fcVolflow);
  }
  if (c.cas.IsCompressible) k.BetaP = cview(c.marr.u.clAUX, auxColumn(AuxCol::BetaP));
  return k;
}

[[gnu::always_inline]] inline void fluxCorrFace(const UskFluxCorrKit& k, i32 face) {
  const i32 P = k.g->posCell(face), N = k.g->negCell(face);
  const double pP = k.FCOR(P), pN = k.FCOR(N);
  double m = k.Mflow(face) + k.ARG(face) * (pN - pP);
  if (k.gala) k.Volflow(face) += k.VolARG(face) * (pN - pP);
  if (k.BetaP) m = m + std::max(m, 0.0) * k.BetaP(N) * pN - std::max(-m, 0.0) * k.BetaP(P) * pP;
  k.Mflow(face) = m;
}

void uskFluxCorrFace(const UskFluxCorrKit& k, i32 face) {
  fluxCorrFace(k, face);
}

UskVolFlowTimeKit uskVolFlowTimeKit(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  const AcUskModelArrays& m = c.marr.u;
  const AcFields& f = c.fields;
  UskVolFlowTimeKit k;
  k.g = &c.ugrid.grid;
  k.dens = uskFaceDensKit(c);
  k.porous = cview(m.Porous);
  k.Mflow = cview(w.fcMflow);
  for (const Axis a : kAxes) {
    const i32 i = c.cas.PhiIdx.UG(a);
    if (i == 0) continue;
    const std::size_t j = static_cast<std::size_t>(ax(a));
    k.Uold[j] = cview(f.usF8OLD, i);
    k.Uold2[j] = cview(f.usF8OLD_2, i);
  }
  k.rhoOld = cview(m.RhoGold);
  k.rhoOld2 = cview(m.RhoGold_2);
  k.three = c.model.TemporalSheme == TimeScheme::TTS_3LEVEL && w.fcVelFOLD_2.allocated();
  k.early = c.loop.NoStep <= 2;
  k.A = c.solver.A;
  k.B = c.solver.B;
  k.VelFTime = uskView(w.fcVelFTime);
  if (k.three) k.VelFOLD_2 = uskView(w.fcVelFOLD_2);
  return k;
}

void usVolFlowTimeZZ(const UskVolFlowTimeKit& k, i32 face) {
  const UskGrid& g = *k.g;
  const UskFaceXYZ& r = g.facexyz(face);
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  const double f = r.Weight, fp = 1.0 - f;
  const UskVec3& n = r.Normal;
  const double m = k.Mflow(face);
  const float rhof = uskFaceValueInterp(k.dens, face, m);
  const double open =
      double{acFaceFraction(AcPhaseMode::Flow, at1(k.porous, P), at1(k.porous, N))} * rhof * r.Area;
  // A closed face (no open area or no density) carries no velocity.
  const double U_F0 = open != 0.0 ? m / open : 0.0;
  const double U_AVE_F0 = fp * dotn(velocity(k.Uold, P), n) + f * dotn(velocity(k.Uold, N), n);
  const UskFluxTrace& t = k.trace;
  const bool trace = t.on(P, N);
  if (trace) {
    traceText(t, "*********** Call usVolFlowTimeZZ *****************************");
    traceReals(t, " U_F0/U_AVE_F0...........=", {U_F0, U_AVE_F0});
  }
  if (k.early) {
    k.VelFTime(face) = 0.0f;
    if (k.three) k.VelFOLD_2(face) = U_F0;
  } else if (!k.three) {
    k.VelFTime(face) = static_cast<float>(U_F0 - U_AVE_F0);
  } else {
    const double U_F00 = k.VelFOLD_2(face);
    const double U_AVE_F00 = fp * dotn(velocity(k.Uold2, P), n) + f * dotn(velocity(k.Uold2, N), n);
    const double rho0 = fp * at1(k.rhoOld, P) + f * at1(k.rhoOld, N);
    const double rho00 = fp * at1(k.rhoOld2, P) + f * at1(k.rhoOld2, N);
    const double K = rho0 * k.A, T = rho00 * k.B;
    const double BTAU_0 = K / (K - T), BTAU_00 = T / (K - T);
    k.VelFTime(face) =
        static_cast<float>((U_F0 - U_AVE_F0) * BTAU_0 - (U_F00 - U_AVE_F00) * BTAU_00);
    k.VelFOLD_2(face) = U_F0;
    if (trace) {
      traceReals(t, " U_F00/U_AVE_F00.........=", {U_F00, U_AVE_F00});
      traceReals(t, " BTAU_0/BTAU_00..........=", {BTAU_0, BTAU_00});
    }
  }
  if (trace) traceReals(t, " fcVelFTime(idFACE)......=", {double{k.VelFTime(face)}});
}

// ---- the entries ----------------------------------------------------------------------------

namespace {

// usMassVelOneFace over the flow faces into the views, inlined into the loop (the kit and the
// arrays copies whose addresses the loop never hands out); Plain as plainFaces says.
template <bool Plain>
[[gnu::flatten]] void massVelLoop(const UskGridService& s, const UskMassVelKit& kit, i32 mode,
                                  UskView<double> M, UskView<double> ARG, UskView<double> V,
                                  UskView<double> VA) {
  const UskMassVelKit k = kit;
  const FaceArrays x = faceArrays(kit);
  uskForEachPhaseFace(s, 'G', [&](i32 f) {
    double FMass = 0, VolFlux = 0;
    float a = 0, va = 0;
    massVelOneFace<Plain>(k, x, f, FMass, VolFlux, a, va, mode);
    M(f) = FMass;
    ARG(f) = a;
    if (Plain) return;
    if (V) V(f) = VolFlux;
    if (VA) VA(f) = va;
  });
}

// uskFluxCorrFace over the flow faces, inlined into the loop (the kit a copy).
[[gnu::flatten]] void fluxCorrLoop(const UskGridService& s, const UskFluxCorrKit k) {
  uskForEachPhaseFace(s, 'G', [&](i32 f) { fluxCorrFace(k, f); });
}

// usMassVelOneFace over the flow faces into fcMflow and fcARG (with IsGALA fcVolflow and
// fcVolARG).
void massVelFaces(HcContext& c, i32 mode, const UskFluxTrace& trace) {
  UskWorkArrays& w = c.uskWork;
  UskMassVelKit k = uskMassVelKit(c);
  k.trace = trace;
  // The free surface's force term of the face flux (its model's uskVOFFaceForceCorr, the
  // former uskVOFFaceBodyForce) when the body forces do not carry it.
  if (mode != 0 && k.p && c.cas.PhiIdx.IVOF != 0 && !c.ubody.IsBodyForceVOF) {
    k.faceForce = acFaceForceFor(c.models);
    if (k.faceForce == nullptr) acStopNotAvailable(c, "uskVOFFaceForceCorr", "");
  }
  const UskView<double> M = uskView(w.fcMflow), ARG = uskView(w.fcARG);
  const bool gala = c.model.IsGALA;
  const UskView<double> V = gala ? uskView(w.fcVolflow) : UskView<double>{};
  const UskView<double> VA = gala ? uskView(w.fcVolARG) : UskView<double>{};
  if (plainFaces(k, V || VA))
    massVelLoop<true>(c.ugrid, k, mode, M, ARG, V, VA);
  else
    massVelLoop<false>(c.ugrid, k, mode, M, ARG, V, VA);
}

}  // namespace

void uskGMassFlux(HcContext& c, std::int32_t mode) {
  const UskFluxTrace trace = fluxTrace(c);
  if (!c.uskWork.fcMflow.allocated() || !c.uskWork.fcARG.allocated()) return;
  switch (mode) {
    case 0:
      if (c.cas.PhiIdx.IVOF != 0) massVelFaces(c, 0, trace);
      return;
    case 1:
      massVelFaces(c, 1, trace);
      c.uflux.IsMflowReady = true;
      return;
    case 2:
      fluxCorrLoop(c.ugrid, uskFluxCorrKit(c));
      return;
    default:
      return;
  }
}

void uskCalcVolFlux(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  if (!w.fcVolflow.allocated() || !w.fcMflow.allocated()) return;
  const UskFaceDensKit dens = uskFaceDensKit(c);
  const UskView<const double> M = cview(w.fcMflow);
  const UskView<double> V = uskView(w.fcVolflow);
  uskForEachPhaseFace(c.ugrid, 'G', [&](i32 f) {
    V(f) = M(f) / (double{uskFaceValueInterp(dens, f, M(f))} + 1e-20);
  });
}

void uskVolFlowTime(HcContext& c) {
  const UskWorkArrays& w = c.uskWork;
  if (!w.need.IsTimeRHIE_CHOW || c.cas.Main.isSteady || !w.fcVelFTime.allocated() ||
      !w.fcMflow.allocated())
    return;
  UskVolFlowTimeKit k = uskVolFlowTimeKit(c);
  k.trace = fluxTrace(c);
  uskForEachPhaseFace(c.ugrid, 'G', [&](i32 f) { usVolFlowTimeZZ(k, f); });
}

}  // namespace hc
