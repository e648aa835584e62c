// The fans' sweep: the flow balance and the jump of each fan, the forces of the fans on the
// unstructured grid and the jump on the structured grid, and the blade element of a disk.
#include <algorithm>
#include <cmath>
#include <span>

#include "core/base/acContext.h"
#include "core/base/acGather.h"
#include "core/equation/stkSystem.h"
#include "core/equation/uskFlux.h"
#include "ftools/atNumeric.h"
#include "ftools/atVector.h"
#include "omodels/omFan.h"

namespace hc {

namespace {

// A table of n points as the interpolation's axes.
float lookup(float x, std::int32_t n, const FanTable& xs, const FanTable& ys) {
  const std::size_t m = static_cast<std::size_t>(n);
  return ft::interptable(x, ft::Axis(xs.data(), m), ft::Axis(ys.data(), m));
}

template <class T>
cf::View<const T> cview(const cf::View<T>& v) {
  return {v.data, v.lo, v.hi, 1};
}

template <class T>
bool inside(const cf::View<T>& v, std::int32_t i, std::int32_t j, std::int32_t k) {
  return v.data != nullptr && i >= v.lo[0] && i <= v.hi[0] && j >= v.lo[1] && j <= v.hi[1] &&
         k >= v.lo[2] && k <= v.hi[2];
}

// What the structured balance and jump of a fan read: the face areas and velocities of the three
// axes and the density, over the held CVs.
struct StkFanKit {
  std::array<cf::View<const float>, 3> area;
  std::array<cf::View<const double>, 3> vel;
  cf::View<const float> rho;
};

StkFanKit stkFanKit(HcContext& c, const OmFanState& s) {
  StkFanKit k;
  k.area = {cview(c.stk.areaw.view()), cview(c.stk.areas.view()), cview(c.stk.areal.view())};
  for (std::size_t d = 0; d < 3; ++d)
    if (s.UG[d] != 0) k.vel[d] = cview(c.fields.F8.view().column(s.UG[d]));
  if (!c.marr.s.RhoG.empty()) k.rho = cview(c.marr.s.RhoG.view());
  return k;
}

// The face of bit b (0..5: west, east, south, north, low, high) of CV (i, j, k): its index.
std::array<std::int32_t, 3> faceIndex(std::int32_t b, std::int32_t i, std::int32_t j,
                                      std::int32_t k) {
  std::array<std::int32_t, 3> at{i, j, k};
  if (b % 2 == 1) ++at[static_cast<std::size_t>(b / 2)];
  return at;
}

// Each CV of the fan's local box with its face-side flag word (K outermost, I innermost).
template <class F>
void forFanCVs(const TPatch& p, F&& f) {
  std::size_t q = 0;
  for (std::int32_t k = p.izF; k <= p.izL; ++k)
    for (std::int32_t j = p.iyF; j <= p.iyL; ++j)
      for (std::int32_t i = p.ixF; i <= p.ixL; ++i) {
        const std::int16_t w = p.IsMapCV ? p.PatchMapCV[q++] : p.SideFlags;
        if (w != 0) f(i, j, k, w);
      }
}

bool hasCells(const HcContext& c, const TPatch& p) {
  if (p.active != 1) return false;
  if (c.cas.IsStructured) return p.ixF != 0 && p.iyF != 0 && p.izF != 0;
  return !p.fcLIst.empty();
}

// The balance of the fan's faces on this process, structured grid: each set bit of a CV this
// process calculates adds its face's flow, area and the area times the CV's density.
FanBalance stkBalance(const HcContext& c, const StkFanKit& k, const TPatch& p) {
  FanBalance b;
  const std::array<StkRange, 3>& R = c.stk.R;
  forFanCVs(p, [&](std::int32_t i, std::int32_t j, std::int32_t l, std::int16_t w) {
    if (i < R[0].ISF || i > R[0].ISL || j < R[1].ISF || j > R[1].ISL || l < R[2].ISF ||
        l > R[2].ISL)
      return;
    for (std::int32_t bit = 0; bit < 6; ++bit) {
      if ((w & (1 << bit)) == 0) continue;
      const std::size_t d = static_cast<std::size_t>(bit / 2);
      const auto at = faceIndex(bit, i, j, l);
      if (!inside(k.area[d], at[0], at[1], at[2])) continue;
      const float A = k.area[d](at[0], at[1], at[2]);
      const double u = inside(k.vel[d], at[0], at[1], at[2]) ? k.vel[d](at[0], at[1], at[2]) : 0;
      b.Q += A * static_cast<float>(u);
      b.A += A;
      if (inside(k.rho, i, j, l)) b.RhoA += k.rho(i, j, l) * A;
    }
  });
  return b;
}

// The cell of entry e of a fan's face list: the face's first cell for a positive entry, its
// second for a negative one.
std::int32_t faceCell(const UskGrid& g, std::int32_t e) {
  return e > 0 ? g.posCell(e) : g.negCell(-e);
}

// The balance of the fan's faces on this process, unstructured grid: every face adds its area
// and density times area, the faces of own cells the volume flow.
FanBalance uskBalance(const HcContext& c, const TPatch& p) {
  FanBalance b;
  const UskGrid& g = c.ugrid.grid;
  const auto& rho = c.marr.u.RhoG;
  const auto& mflow = c.uskWork.fcMflow;
  for (const std::int32_t e : p.fcLIst) {
    const std::int32_t f = std::abs(e);
    const std::int32_t cell = faceCell(g, e);
    const float A = g.facexyz(f).Area;
    const float r = rho.allocated() ? rho(cell, 1) : 1.0f;
    b.A += A;
    b.RhoA += r * A;
    if (cell <= g.IsCVL && mflow.allocated()) b.Q += static_cast<float>(mflow(f, 1)) / r;
  }
  return b;
}

void setScalar(HcContext& c, std::int32_t i, float v) {
  if (i > 0 && i <= c.cas.UserScalar.size()) c.cas.UserScalar(i).Value = v;
}

void addScalar(HcContext& c, std::int32_t i, float v) {
  if (i > 0 && i <= c.cas.UserScalar.size()) c.cas.UserScalar(i).Value += v;
}

// What the force loops of the fans read on the unstructured grid: the grid, the velocities.
struct UskFanKit {
  const UskGrid* g = nullptr;
  std::array<UskView<const double>, 3> vel;
};

UskFanKit uskFanKit(HcContext& c, const OmFanState& s) {
  UskFanKit k;
  k.g = &c.ugrid.grid;
  for (std::size_t d = 0; d < 3; ++d)
    if (s.UG[d] != 0) k.vel[d] = {&c.fields.usF8(k.g->IpCVF, s.UG[d]), k.g->IpCVF};
  return k;
}

// The average of velocity d over the linked cells (in double precision, kept in single).
float linkedMean(const UskFanKit& k, std::size_t d, std::int32_t cu, std::int32_t cd) {
  if (!k.vel[d]) return 0.0f;
  return static_cast<float>((k.vel[d](cu) + k.vel[d](cd)) / 2.0);
}

// The powers of a face into the fan's user scalars.
void addPowers(HcContext& c, const FanInfo& f, float r, float Va, float Vt, const FanElement& e,
               float A) {
  addScalar(c, f.iPower_FAN, f.Omega * r * e.ft * A * f.CorrVol);
  addScalar(c, f.iPower_AIR, Va * e.fa * A * f.CorrVol);
  addScalar(c, f.iPower_FORCE, (Vt * e.ft + e.fa * Va) * A * f.CorrVol);
}

// The pressure-jump force of fan f on component d into F: Dir·DPFan·A at the cell of each face.
void omFanPJMForces(const UskFanKit& k, const TPatch& p, const FanInfo& f, std::size_t d,
                    const UskView<double>& F) {
  if (d != static_cast<std::size_t>(f.Axis - 1)) return;
  for (const std::int32_t e : p.fcLIst)
    F(faceCell(*k.g, e)) += f.Dir * f.DPFan * k.g->facexyz(std::abs(e)).Area;
}

// The actuator disk on a Cartesian grid: component d of the blade-element force of each face;
// the powers with the axis component.
void omFanADMForces(HcContext& c, const UskFanKit& k, const TPatch& p, const FanInfo& f,
                    std::size_t d, const UskView<double>& F) {
  const std::size_t a = static_cast<std::size_t>(f.Axis - 1);
  const std::size_t t1 = (a + 1) % 3, t2 = (a + 2) % 3;
  const std::array<float, 3> point{f.XAXIS, f.YAXIS, f.ZAXIS};
  for (std::size_t i = 0; i < p.fcLIst.size(); ++i) {
    const std::int32_t e = p.fcLIst[i];
    const std::int32_t cell = faceCell(*k.g, e);
    const float A = k.g->facexyz(std::abs(e)).Area;
    const std::int32_t cu = f.CellsUD[0][i], cd = f.CellsUD[1][i];
    const float Va = linkedMean(k, a, cu, cd);
    const float t = linkedMean(k, t1, cu, cd), u = linkedMean(k, t2, cu, cd);
    const UskVec3& x = k.g->cells(cell).Centre;
    const float m = x[t1] - point[t1], o = x[t2] - point[t2];
    const float r = std::sqrt(m * m + o * o);
    const float theta = ft::angle2d(m, o);
    float Vr = 0, Vt = 0;
    ft::rotate2d(theta, t, u, Vr, Vt);
    const FanElement el = omFanElement(f, r, theta, Va, Vt, true);
    if (d == a) {
      F(cell) += el.fa * A;
      addPowers(c, f, r, Va, Vt, el, A);
    } else {
      F(cell) += (d == t1 ? el.F1 : el.F2) * A;
    }
  }
}

// The actuator disk on a cylindrical grid: axis Z, the tangential velocity UGY, r the first
// coordinate of the centre; Dir signs the forces, not the powers.
void omFanADMForcesCyl(HcContext& c, const UskFanKit& k, const TPatch& p, const FanInfo& f,
                       std::size_t d, const UskView<double>& F) {
  if (d == 0) return;
  for (std::size_t i = 0; i < p.fcLIst.size(); ++i) {
    const std::int32_t e = p.fcLIst[i];
    const std::int32_t cell = faceCell(*k.g, e);
    const float A = k.g->facexyz(std::abs(e)).Area;
    const std::int32_t cu = f.CellsUD[0][i], cd = f.CellsUD[1][i];
    const float Va = linkedMean(k, 2, cu, cd), Vt = linkedMean(k, 1, cu, cd);
    const float r = k.g->cells(cell).Centre[0];
    const FanElement el = omFanElement(f, r, 0.0f, Va, Vt, false);
    if (d == 2) {
      F(cell) += f.Dir * el.fa * A;
      addPowers(c, f, r, Va, Vt, el, A);
    } else {
      F(cell) += f.Dir * el.ft * A;
    }
  }
}

}  // namespace

float omFanJump(const FanInfo& f, float Qc, float areaSum) {
  const float q = std::abs(Qc) / f.CorrRPM;
  float DP = lookup(q, f.NoDP, f.VolTab, f.DPTab) * (f.CorrRPM * f.CorrRPM);
  if (std::abs(f.DensTEST) > 0.001f) DP = DP * f.DensFan / f.DensTEST;
  if (f.IsAddPDIN) {
    const float u = Qc / (areaSum * f.CorrVol);
    DP = DP + 0.5f * f.DensFan * (u * u);
  }
  return DP;
}

void omFanSweep(HcContext& c, OmFanState& s) {
  if (s.NoFan == 0) return;
  const StkFanKit sk = c.cas.IsStructured ? stkFanKit(c, s) : StkFanKit{};
  for (FanInfo& f : s.Fans) {
    if (!f.IsSet) continue;
    const TPatch& p = c.cas.Patches(f.IPatch);
    FanBalance b;
    if (hasCells(c, p)) b = c.cas.IsStructured ? stkBalance(c, sk, p) : uskBalance(c, p);
    if (c.run.IsParallel) {
      float v[3] = {b.Q, b.RhoA, b.A};
      acSumAcrossProcsR4(c.run, v, 3);
      b = {v[0], v[1], v[2]};
    }
    f.DensFan = b.A != 0.0f ? b.RhoA / b.A : 0.0f;
    const float Qc = b.Q * f.CorrVol;
    setScalar(c, f.iVOL_FAN, Qc);
    if (f.FanModel == kFanPJM) {
      const float DP = omFanJump(f, Qc, b.A);
      f.VolFan = Qc;
      f.DPFan = DP;
      setScalar(c, f.iDP_FAN, DP);
      setScalar(c, f.iPower_AIR, DP * Qc);
    } else {
      setScalar(c, f.iPower_FAN, 0);
      setScalar(c, f.iPower_AIR, 0);
      setScalar(c, f.iPower_FORCE, 0);
    }
  }
}

void omFanSetup(HcContext& c, OmFanState& s, const UskTermInputs& in) {
  if (!in.forceSplit || !in.ForcePLUS) return;
  const auto at = std::ranges::find(s.UG, in.iphi);
  if (at == s.UG.end()) return;
  const std::size_t d = static_cast<std::size_t>(at - s.UG.begin());
  const UskFanKit k = uskFanKit(c, s);
  for (const FanInfo& f : s.Fans) {
    const TPatch& p = c.cas.Patches(f.IPatch);
    if (!f.IsSet || !hasCells(c, p)) continue;
    if (f.FanModel == kFanPJM) {
      omFanPJMForces(k, p, f, d, in.ForcePLUS);
    } else if (k.g->cylindrical()) {
      omFanADMForcesCyl(c, k, p, f, d, in.ForcePLUS);
    } else {
      omFanADMForces(c, k, p, f, d, in.ForcePLUS);
    }
  }
}

void omFanSourcesSt(HcContext& c, const OmFanState& s, std::int32_t iphi, const StkSystem& sys) {
  const StkFanKit k = stkFanKit(c, s);
  for (const FanInfo& f : s.Fans) {
    const TPatch& p = c.cas.Patches(f.IPatch);
    if (!f.IsSet || f.FanModel != kFanPJM || !hasCells(c, p)) continue;
    const std::size_t d = static_cast<std::size_t>(f.Axis - 1);
    if (s.UG[d] != iphi) continue;
    const double sj = f.Dir * f.DPFan;
    const std::int32_t lo = 2 * f.Axis - 2;  // the west, south or low bit
    forFanCVs(p, [&](std::int32_t i, std::int32_t j, std::int32_t l, std::int16_t w) {
      for (const std::int32_t bit : {lo + 1, lo}) {
        if ((w & (1 << bit)) == 0) continue;
        const auto q = faceIndex(bit, i, j, l);
        if (!inside(k.area[d], q[0], q[1], q[2]) || !inside(sys.Rp, q[0], q[1], q[2])) continue;
        sys.Rp(q[0], q[1], q[2]) += sj * k.area[d](q[0], q[1], q[2]);
      }
    });
  }
}

// ---- the blade element -------------------------------------------------------------------

float omFanInflowAngle(const FanInfo& f, float r, float Vt, float Va) {
  return std::atan(Va / std::abs(r * f.Omega - Vt));
}

float omFanTwist(const FanInfo& f, float r) {
  return lookup(r, f.NoGamma, f.GammaR, f.GammaDeg) * 0.017453289f;
}

float omFanAttackAngle(const FanInfo& f, float r, float Vt, float Va) {
  return omFanTwist(f, r) - omFanInflowAngle(f, r, Vt, Va);
}

float omFanChord(const FanInfo& f, float r) {
  return lookup(r, f.NoChord, f.ChordR, f.ChordVal);
}

float omFanBladeLoad(const FanInfo& f, float r, float Va, float Vt, float& load) {
  const float w = r * f.Omega - Vt;
  const float W2 = Va * Va + w * w;
  const float factor = omFanChord(f, r) * f.BladeFactor / r;
  load = 0.5f * f.DensFan * W2 * factor;
  return factor;
}

float omFanLift(const FanInfo& f, float alpha) {
  return lookup(57.29579f * alpha, f.NoCL, f.CLAlfa, f.CLVal);
}

float omFanDrag(const FanInfo& f, float alpha) {
  return lookup(57.29579f * alpha, f.NoCD, f.CDAlfa, f.CDVal);
}

FanElement omFanElement(const FanInfo& f, float r, float theta, float Va, float Vt, bool dir) {
  float load = 0;
  omFanBladeLoad(f, r, Va, Vt, load);
  const float phi = omFanInflowAngle(f, r, Vt, Va);
  const float alpha = omFanAttackAngle(f, r, Vt, Va);
  const float CL = omFanLift(f, alpha), CD = omFanDrag(f, alpha);
  const float sgn = dir ? f.Dir : 1.0f;
  FanElement e;
  e.fa = (CL * std::cos(phi) - CD * std::sin(phi)) * load * sgn;
  e.ft = (CL * std::sin(phi) + CD * std::cos(phi)) * load * sgn;
  ft::rotate2dback(theta, 0.0f, e.ft, e.F1, e.F2);
  return e;
}

}  // namespace hc
