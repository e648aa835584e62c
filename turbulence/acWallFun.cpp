/*
 * Answers requests for wall-function and two-layer quantities at one current cell. The caller
 * first selects a cell or a wall record, then acTurbCallTKEFun puts the turbulence state into the
 * shared call block and runs the chosen model routine. The routine reads the request kind and its
 * arguments from that block, fetches the cell's fields through the acCurCell readers and leaves up
 * to two results in the block. Wall requests also depend on IWallRec in the state, so a record has
 * to be current before they are made. The hybrid routine only forwards to the other models and
 * decides per record which of them applies.
 */
#include "turbulence/acWallFun.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/equation/uskFlowAccess.h"
#include "core/equation/uskSrc.h"
#include "core/grid/stkAccess.h"
#include "ftools/atString.h"
#include "turbulence/acWallLaw.h"

namespace hc {

namespace {

// Returned as the first result beside a target value in the second: a coefficient this large
// outweighs the other terms, so the cell takes the target.
constexpr float kFixed = 1e20f;

// The framework's state of the call (set by acTurbCallTKEFun).
AcTurbState& stateOf(HcContext& c) {
  // The cast is unchecked, so model must point to an AcTurbState before a routine comes here.
  return *static_cast<AcTurbState*>(c.usrc.call.model);
}

UskModelCall& block(HcContext& c) {
  return c.usrc.call;
}

void answer(HcContext& c, float out1, float out2) {
  block(c).out1 = out1;
  block(c).out2 = out2;
}

bool listing(const HcContext& c) {
  return c.run.MyID == 0 && c.units.isOpen(kLuListing);
}

// What a wall request reads of the current record: its speed, distance and friction
// coefficient (those of its external point with outer), its roughness.
struct WallAt {
  float U = 0, y = 0, CF = 0, h = 0;
  bool rough = false;
  float Dist = 0;  // the record's own distance
};

WallAt wallAt(const AcTurbState& s, bool outer) {
  // IWallRec counts from 1, so a record must be current; 0 would give an index far outside the
  // table.
  const std::size_t i = static_cast<std::size_t>(s.IWallRec - 1);
  const TWallTur& r = s.WALLTUR[i];
  WallAt w{r.VelCell, r.Dist, r.CF, r.HR, r.IsRough != 0, r.Dist};
  // The external point replaces speed, distance and friction coefficient only. Roughness and Dist
  // stay the record's own, and a record without an external entry keeps all its own values.
  if (outer && s.IsWALLTUR_EXT && i < s.WALLTUR_EXT.size()) {
    const TWallTurExt& e = s.WALLTUR_EXT[i];
    w.U = e.ExtVel;
    w.y = e.ExtDist;
    w.CF = e.ExtCF;
  }
  return w;
}

float kOf(HcContext& c, const AcTurbState& s) {
  return static_cast<float>(acCurCellPhi(c, s.vars.KTUR));
}

// The wall functions: both results 0 first; kinds outside 2..6 answer that, kind 2 lists the
// entry's items (list), the others are answered by ask.
template <class List, class Ask>
void wallFunction(HcContext& c, List&& list, Ask&& ask) {
  answer(c, 0, 0);
  const std::int32_t kind = block(c).code;
  if (kind < 2 || kind > 6) return;
  AcTurbState& s = stateOf(c);
  if (kind != 2) return ask(s, kind);
  if (listing(c)) list(s.set);
}

// The fields a two-layer request reads of the current cell.
struct LayerAt {
  float y = 0, Re = 0, k = 0, sk = 0;
};

LayerAt layerAt(HcContext& c, const AcTurbState& s) {
  LayerAt l;
  l.y = acCurCellLDIS(c);
  l.Re = acCurCellRETN(c);
  l.k = kOf(c, s);
  l.sk = std::sqrt(l.k);
  return l;
}

// The two-layer entries: kinds 1 and 2 leave the results (2 lists the model's text), 7 and 8
// answer through visc(l) and diss(l), any other kind answers 0.
template <class Visc, class Diss>
void twoLayer(HcContext& c, std::string_view text, Visc&& visc, Diss&& diss) {
  const std::int32_t kind = block(c).code;
  if (kind == 1) return;
  if (kind == 2) {
    if (listing(c)) acPrintItemText(c, "TwoLayer model", text);
    return;
  }
  if (kind != 7 && kind != 8) return answer(c, 0, 0);
  const AcTurbState& s = stateOf(c);
  const LayerAt l = layerAt(c, s);
  // Kind 7 gives a length, CtKappa·y, and the viscosity. Kind 8 writes only the second result and
  // leaves the first as it was.
  if (kind == 7)
    answer(c, s.set.CtKappa * l.y, visc(s.set, l));
  else
    block(c).out2 = diss(c, s.set, l);
}

float epsLog(const AcTurbSettings& t, const LayerAt& l) {
  // The product k·sk is k to the power 1.5. The distance is a divisor, so it must not be 0.
  return t.CtMU075 * l.k * l.sk / (t.CtKappa * l.y);
}

float dampMu(const AcTurbSettings& t, const LayerAt& l) {
  // Rises from 0 at the wall towards 1 far from it; at Re = CtANU it is 1 - 1/e = 0.632.
  return 1.0f - std::exp(-l.Re / t.CtANU);
}

}  // namespace

void acTurbCallTKEFun(HcContext& c, AcTurbState& s, TKEFunProc routine, std::int32_t code,
                      std::int32_t i, double r1, double r2, double& out1, double& out2) {
  // Both results are cleared first, so a missing routine reads as the answer 0, 0.
  out1 = out2 = 0;
  if (routine == nullptr) return;
  // The state must be in place before the call, because a routine receives only the context and
  // finds its state through this pointer.
  c.usrc.call.model = &s;
  uskCallModelProc(c, routine, code, i, r1, r2, out1, out2);
}

TKEFunProc acWallFunByName(std::string_view name) {
  // Outer blanks and letter case do not matter. An unknown name gives null, which acTurbCallTKEFun
  // accepts.
  std::string n = ft::trim(std::string(name));
  ft::toupper(n, ft::OsRule{});
  if (n == "TRWDBS") return acWallFunSpalding;
  if (n == "TRWLAUND") return acWallFunLaunder;
  if (n == "TR2LREY") return acTwoLayerNorrisReynolds;
  if (n == "TR2LQEL") return acTwoLayerQelHassid;
  if (n == "TR2LWOLF") return acTwoLayerWolfStain;
  if (n == "TR2LEXP") return acTwoLayerDiaz;
  if (n == "TRHYBRID") return acHybridReynoldsLaunder;
  return nullptr;
}

// ---- the wall functions ------------------------------------------------------------------------

void acWallFunSpalding(HcContext& c) {
  const auto list = [&c](const AcTurbSettings& t) {
    acPrintItemText(c, "WallFun model", "Равновесная модель Сполдинга");
    acPrintItemText(
        c, "UPLUS model",
        t.trwDBS_UPLUS == 1 ? "Логарифмический профиль" : "Универсальный профиль Сполдинга");
  };
  wallFunction(c, list, [&c](AcTurbState& s, std::int32_t kind) {
    const AcTurbSettings& t = s.set;
    // The small addend keeps the Reynolds numbers finite when the viscosity reads as 0.
    const float nu = acCurCellVisc(c) + 1e-20f;
    const WallAt w = wallAt(s, true);
    switch (kind) {
      case 3: {
        const float REU = w.U * w.y / nu, Reh = w.h * w.U / nu;
        // In the laminar layer the friction coefficient is 1/REU, which reaches 1 at REU = 1.
        // Below that both results are held at 1, so the coefficient does not grow without bound as
        // the speed falls to 0.
        if (REU < 1.0f) return answer(c, 1, 1);
        const float CF = t.trwDBS_UPLUS == 1 ? acWallFuncCfLog(t, REU, w.rough, Reh)
                                             : acSpaldingUplus(t, REU, w.rough, Reh);
        return answer(c, REU, CF);
      }
      case 4: {
        const float REU = w.y * w.U / nu, Reh = w.U * w.h / nu;
        const float r = static_cast<float>(block(c).r1), sT = static_cast<float>(block(c).r2);
        return answer(c, 0, acWallFuncStS(t, REU, w.CF, r, sT, w.rough, Reh));
      }
      case 5:
        // U²·CF is the squared friction velocity. For U = 10 and CF = 0.0025 it is 0.25, and with
        // CtMU05 at 0.3 the fixed k would be 0.83.
        return answer(c, kFixed, w.U * w.U * w.CF / t.CtMU05);
      default: {  // 6
        const float k = kOf(c, s);
        // Uses the record's own distance even when the rest comes from the external point, because
        // k here is the cell's own.
        const float epsk = t.CtMU075 * std::pow(k, 1.5f) / (t.CtKappa * w.Dist);
        if (s.IsWALLTUR_EXT) return answer(c, kFixed, epsk);
        const float ut2 = w.U * w.U * w.CF;
        const float epsv = ut2 * ut2 / nu;
        // The dissipation is the smaller of the logarithmic and the viscous estimate. A negative k
        // makes epsk NaN, and std::min would return that first argument, so it is tested for
        // separately.
        return answer(c, kFixed, std::isnan(epsk) ? epsv : std::min(epsk, epsv));
      }
    }
  });
}

void acWallFunLaunder(HcContext& c) {
  const auto list = [&c](const AcTurbSettings& t) {
    acPrintItemText(c, "WallFun model", "Неравновесная модель Лаундера-Сполдинга");
    acPrintItemReal(c, "trKappa(*)", ' ', t.CtKappaMU025, " ");
    acPrintItemReal(c, "E(*)", ' ', t.CtEMU025, " ");
    acPrintItemReal(c, "YPLUS(*)", ' ', t.CtYPLUS_LAM_K, " ");
  };
  wallFunction(c, list, [&c](AcTurbState& s, std::int32_t kind) {
    const AcTurbSettings& t = s.set;
    const double k8 = acCurCellPhi(c, s.vars.KTUR);
    // The absolute value keeps this velocity scale real when k has gone slightly negative.
    const float q = static_cast<float>(std::sqrt(std::abs(k8)));
    // This model stays with the record's own point, even when external points exist.
    const WallAt w = wallAt(s, false);
    const float nu0 = acCurCellVisc(c), nu = nu0 + 1e-20f;
    // The velocity scale of ystar and of the roughness number is sqrt(k), not the speed along the
    // wall, so both stay meaningful where the flow separates and U falls to 0.
    const float ystar = q * w.y / nu, REU = w.U * w.y / nu, Reh = w.h * q / nu;
    switch (kind) {
      case 3:
        return answer(c, REU, acWallFuncCfLS(t, ystar, REU, w.rough, Reh));
      case 4: {
        const float r = static_cast<float>(block(c).r1), sT = static_cast<float>(block(c).r2);
        return answer(c, 0, acWallFuncStLS(t, ystar, REU, w.CF, r, sT, w.rough, Reh));
      }
      case 5: {
        const float y0 = q * w.y / nu0;
        float L = std::log(2.0f * (y0 + 1e-20f) / t.CtYPLUS_LAM_K);
        // Within the laminar layer the logarithm is negative and counts as 0. The negated test
        // also catches NaN. With CtYPLUS_LAM_K at 11, y0 = 110 gives ln 20 = 3.0, and any y0 below
        // 5.5 gives 0.
        if (!(L >= 0.0f)) L = 0;
        const float G = (q / w.y) * (1.0f / t.CtYPLUS_LAM_K + t.CtMU * L / (2.0f * t.CtKappaMU025));
        const float ut2 = w.U * w.U * w.CF;
        const float rho = acCurCellDensity(c);
        // The pair is a coefficient and a value: rho·G·(P/G - k) = rho·P - rho·G·k, so production
        // P and dissipation of k enter together instead of k being fixed. With L = 0 the
        // production vanishes and only the laminar part of G remains.
        return answer(c, rho * G, ut2 * ut2 * L / (2.0f * t.CtKappaMU025 * q * w.y) / (1e-20f + G));
      }
      default: {  // 6
        const double e = static_cast<double>(t.CtMU) / static_cast<double>(t.CtKappaMU025) *
                         std::pow(k8, 1.5) / static_cast<double>(w.y);
        return answer(c, kFixed, static_cast<float>(e));
      }
    }
  });
}

// ---- the two-layer entries ---------------------------------------------------------------------

void acTwoLayerNorrisReynolds(HcContext& c) {
  twoLayer(
      c, "Norris & Reynolds",
      [](const AcTurbSettings& t, const LayerAt& l) {
        float f = dampMu(t, l);
        // NaN or a factor above 1 becomes 1, and the lower limit keeps the factor above 0 at the
        // wall, where Re = 0 would give 0.
        f = std::isnan(f) || f > 1.0f ? 1.0f : std::max(f, 1e-9f);
        return f * t.CtMU025 * l.sk * t.CtKappa * l.y;
      },
      [](HcContext&, const AcTurbSettings& t, const LayerAt& l) {
        // The added term raises the dissipation near the wall: at Re = CtAEPS the logarithmic
        // value is doubled, and far away it is left unchanged. Re must not be 0.
        return epsLog(t, l) * (t.CtAEPS / l.Re + 1.0f);
      });
}

void acTwoLayerQelHassid(HcContext& c) {
  twoLayer(
      c, "Qel & Hassid",
      [](const AcTurbSettings& t, const LayerAt& l) {
        // The damping is used without limits here, so Re = 0 gives a viscosity of 0.
        return dampMu(t, l) * t.CtMU025 * l.sk * t.CtKappa * l.y;
      },
      [](HcContext&, const AcTurbSettings& t, const LayerAt& l) {
        return epsLog(t, l) * (dampMu(t, l) + t.CtAEPS / l.Re);
      });
}

void acTwoLayerWolfStain(HcContext& c) {
  twoLayer(
      c, "WolfStain",
      [](const AcTurbSettings& t, const LayerAt& l) {
        return dampMu(t, l) * t.CtMU025 * l.sk * t.CtKappa * l.y;
      },
      [](HcContext&, const AcTurbSettings& t, const LayerAt& l) {
        // Dividing by a factor that falls to 0 at the wall raises the dissipation there; at Re =
        // CtAEPS it is 1/0.632 = 1.58 times the logarithmic value.
        return epsLog(t, l) / (1.0f - std::exp(-l.Re / t.CtAEPS));
      });
}

void acTwoLayerDiaz(HcContext& c) {
  twoLayer(
      c, "Модель из диссертации R. Edez",
      [](const AcTurbSettings& t, const LayerAt& l) {
        const float sr = std::sqrt(l.Re);
        // For Re = 100, sr is 10 and the exponent is -(0.28 + 1.2) = -1.48, which gives a damping
        // factor of 0.77.
        return t.CtKappa * l.y * (1.0f - std::exp(-0.028f * sr - 0.0012f * l.Re * sr)) * t.CtMU025 *
               l.sk;
      },
      [](HcContext& cc, const AcTurbSettings&, const LayerAt& l) {
        const float nu = acCurCellVisc(cc);
        // Two parts share the work: the first fades out towards the wall, where the viscous part
        // 2·nu·k/y² takes over. At Re = 100 their factors are 0.86 and 0.22.
        return 0.38f * l.k * l.sk / l.y * (1.0f - std::exp(-0.02f * l.Re)) +
               2.0f * nu * l.k / (l.y * l.y) * std::exp(-0.15f * std::sqrt(l.Re));
      });
}

void acHybridReynoldsLaunder(HcContext& c) {
  const std::int32_t kind = block(c).code;
  if (kind < 1 || kind > 9) return answer(c, 0, 0);
  if (kind == 1) return;
  if (kind == 2) {
    if (listing(c)) acPrintItemText(c, "Hybrid model", "Reynolds + Launder");
    return;
  }
  // The called routines read the same kind from the call block again, so nothing has to be passed
  // on.
  if (kind <= 6) return acWallFunLaunder(c);
  if (kind <= 8) return acTwoLayerNorrisReynolds(c);
  AcTurbState& s = stateOf(c);
  const float Re = acCurCellRETN(c);
  // Kind 9 gives no result but marks the current record: 1 selects the wall function, 0 the
  // two-layer model. The core's copy of the mark follows only when acTurbWallViews runs again.
  s.WALLTUR[static_cast<std::size_t>(s.IWallRec - 1)].IsWallFun =
      Re >= s.set.CtRETN_HYBRIDCri ? 1 : 0;
}

// ---- the current cell --------------------------------------------------------------------------

namespace {

bool structured(const HcContext& c) {
  return !c.cas.IsUnstructured;
}

// The value of a per-cell float array of the grid kind at the current cell (0 unallocated).
float at(HcContext& c, const cf::Array<float, 2>& us, const cf::Array3<float>& st) {
  // Structured arrays are read by the held position of the current CV, the others by cell number,
  // so the position set last must match the grid kind.
  const UskModelCall& b = c.usrc.call;
  if (structured(c)) {
    if (st.empty()) return 0;
    return st.span()[static_cast<std::size_t>(b.cv.p)];
  }
  const UskView<const float> v = uskView(us);
  return v ? v(b.cell) : 0.0f;
}

}  // namespace

void acSetCurCell(HcContext& c, std::int32_t cell) {
  c.usrc.call.cell = cell;
  // Setting one kind of position resets the other, so that nothing is left over from an earlier
  // cell.
  c.usrc.call.cv = CvPos{};
}

void acSetCurCV(HcContext& c, const CvPos& cv) {
  c.usrc.call.cell = 0;
  c.usrc.call.cv = cv;
}

void acSetCurRecord(HcContext& c, AcTurbState& s, std::int32_t r) {
  s.IWallRec = r;
  const TWallTur& w = s.WALLTUR[static_cast<std::size_t>(r - 1)];
  // ICV is a local cell number on an unstructured grid and a linear CV number on a structured one,
  // hence the two ways on from here.
  if (!s.structured) return acSetCurCell(c, w.ICV);
  CvPos q;
  stkIndexToIJK(c.stk, w.ICV, q.ix, q.iy, q.iz);
  // The readers below index by q.p, so it must be set before the CV becomes current.
  q.p = c.stk.held(q.ix, q.iy, q.iz);
  acSetCurCV(c, q);
}

void acClearCurRecord(HcContext& c) {
  // Only the position is cleared; IWallRec in the state keeps its last record.
  acSetCurCell(c, 0);
}

float acCurCellLDIS(HcContext& c) {
  return at(c, c.marr.u.LDIS, c.marr.s.LDIS);
}

float acCurCellRETN(HcContext& c) {
  // This field belongs to the turbulence state, not to the context, so it reads as 0 until a model
  // call has set the pointer.
  const AcTurbState* s = static_cast<const AcTurbState*>(c.usrc.call.model);
  if (s == nullptr) return 0;
  return at(c, s->arr.usRETN, s->arr.stRETN);
}

void acCurCellVelocity(HcContext& c, float& u, float& v, float& w) {
  if (structured(c)) {
    stkCurVelocity4(c.stk, c.fields.F8.view(), c.cas.PhiIdx, c.usrc.call.cv, u, v, w);
  } else {
    uskCurCellVelocity4(c, UskPos{c.usrc.call.cell, 0, 0}, u, v, w);
  }
}

float acCurCellHeatCapacity(HcContext& c) {
  const AcModel& md = c.model;
  if (md.ConcModel == 0) return at(c, c.marr.u.CpG, c.marr.s.CpG);
  float cp = 0;
  const UskModelCall& b = c.usrc.call;
  // The mixture's heat capacity is the sum of each component's capacity times its concentration:
  // 0.7 · 1000 + 0.3 · 2000 = 1300. The loop stops at kMaxConc even if the case counts more
  // components.
  for (std::int32_t j = 1; j <= std::min(md.ConcCount, kMaxConc); ++j) {
    const std::int32_t n = md.ConcPhi[static_cast<std::size_t>(j - 1)];
    double ck = 0;
    if (structured(c)) {
      if (!c.marr.s.CoCP.empty())
        ck = c.marr.s.CoCP.view().column(j).data[static_cast<std::size_t>(b.cv.p)];
    } else if (c.marr.u.CoCP.allocated()) {
      ck = uskView(c.marr.u.CoCP, j)(b.cell);
    }
    cp = static_cast<float>(cp + ck * acCurCellPhi(c, n));
  }
  return cp;
}

float acCurCellConductivity(HcContext& c) {
  return at(c, c.marr.u.LamdaG, c.marr.s.LamdaG);
}

float acCurCellDensity(HcContext& c) {
  return at(c, c.marr.u.RhoG, c.marr.s.RhoG);
}

float acCurCellVisc(HcContext& c) {
  return at(c, c.marr.u.NuG, c.marr.s.NuG);
}

double acCurCellPhi(HcContext& c, std::int32_t n) {
  // A number below 1 means the variable is not in the case; it reads as 0, so callers need not
  // test for it.
  if (n < 1) return 0;
  const UskModelCall& b = c.usrc.call;
  if (structured(c)) {
    if (c.fields.F8.empty()) return 0;
    return c.fields.F8.view().column(n).data[static_cast<std::size_t>(b.cv.p)];
  }
  if (!c.fields.usF8.allocated()) return 0;
  return c.fields.usF8(b.cell, n);
}

}  // namespace hc
