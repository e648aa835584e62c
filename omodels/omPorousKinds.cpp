#include "omodels/omPorousKinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "turbulence/acWallFun.h"

namespace hc {

namespace {

// The stages the kinds answer.
constexpr int kStageInit = 2;
constexpr int kStagePrint = 3;
constexpr int kStagePorosity = 6;
constexpr int kStagePerm = 7;
constexpr int kStageSurface = 8;
constexpr int kStageTubes = 9;
constexpr int kStageAlpha = 11;
constexpr int kStageAlphaV = 12;

constexpr int kMsgOutOfRange = 681;

constexpr std::string_view kTypeLabel = "*Тип Модели";

constexpr std::string_view kPorBall = "POR_BALL";
constexpr std::string_view kPerfPlate = "PERF_PLATE";
constexpr std::string_view kThrotPlate = "THROT_PLATE";
constexpr std::string_view kFinePins = "FINE_PINS";
constexpr std::string_view kPlainPins = "PLAIN_PINS";

// ---- the records in FSWork ---------------------------------------------------------------------

template <class Rec>
Rec recordOf(const TFSModel& f) {
  static_assert(std::is_trivially_copyable_v<Rec> && sizeof(Rec) <= sizeof(f.FSWork));
  Rec r;
  std::memcpy(static_cast<void*>(&r), f.FSWork.data(), sizeof(Rec));
  return r;
}

template <class Rec>
void store(TFSModel& f, const Rec& r) {
  std::memcpy(f.FSWork.data(), &r, sizeof(Rec));
}

// The slots of a plate's fields in the order of AcPlate: PERF_PLATE has no DPDL (-1).
constexpr std::array<int, 8> kPerfSlots{0, 1, -1, 2, 3, 4, 5, 6};
constexpr std::array<int, 8> kThrotSlots{0, 1, 2, 3, 4, 5, 6, 7};

std::array<float*, 8> plateFields(AcPlate& p) {
  return {&p.DTUBE, &p.STEP1, &p.DPDL, &p.IDIR, &p.LNU, &p.eps, &p.a, &p.n};
}

void storePlate(TFSModel& f, AcPlate p, bool throttle) {
  const std::array<int, 8>& slots = throttle ? kThrotSlots : kPerfSlots;
  const std::array<float*, 8> fields = plateFields(p);
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i] >= 0) f.FSWork[static_cast<std::size_t>(slots[i])] = *fields[i];
}

// ---- the protocol ------------------------------------------------------------------------------

// The answers cleared.
AcFSCall& cleared(HcContext& c) {
  AcFSCall& f = c.fscall;
  f.Value = 0;
  f.Vec = {};
  return f;
}

// The state of the cell the protocol made current; the near-wall accessors read it at the
// current cell, which is given back as it was.
AcFSCell cellOf(HcContext& c) {
  UskModelCall& b = c.usrc.call;
  const std::int32_t cell = b.cell;
  const CvPos cv = b.cv;
  if (c.cas.IsUnstructured) {
    acSetCurCell(c, c.fscall.cell);
  } else {
    acSetCurCV(c, c.fscall.at);
  }
  AcFSCell s;
  acCurCellVelocity(c, s.u, s.v, s.w);
  s.rho = acCurCellDensity(c);
  s.nu = acCurCellVisc(c);
  s.tg = c.cas.PhiIdx.ITG != 0;
  if (s.tg) {
    s.lam = acCurCellConductivity(c);
    s.cp = acCurCellHeatCapacity(c);
  }
  b.cell = cell;
  b.cv = cv;
  return s;
}

// The answers of the cell stages 6 to 12 from the porosity, the surface per volume, the tubes
// per area and the kernels of the permeabilities and the coefficient.
template <class Perm, class Alpha>
void answerCell(HcContext& c, float eps, float a, float n, Perm&& perm, Alpha&& alpha) {
  AcFSCall& f = c.fscall;
  switch (f.Stage) {
    case kStagePorosity:
      f.Vec[0] = eps;
      break;
    case kStagePerm:
      f.Vec = perm(cellOf(c));
      break;
    case kStageSurface:
      f.Vec[0] = a;
      break;
    case kStageTubes:
      f.Vec[0] = n;
      break;
    case kStageAlpha:
      f.Vec[0] = alpha(cellOf(c));
      break;
    case kStageAlphaV:
      f.Vec[0] = a * alpha(cellOf(c));
      break;
    default:
      break;
  }
}

// A parameter of the current model, its default when absent.
float optional(HcContext& c, std::string_view key, float dflt) {
  float v = 0;
  return acGetFSParam(c, key, v, false) ? v : dflt;
}

float required(HcContext& c, std::string_view key) {
  float v = 0;
  acGetFSParam(c, key, v);
  return v;
}

// A parameter outside its valid range: 681 after the kind, the model and the key with its
// value. false, so a check reads `if (!ok && refuse(...)) return`.
bool refuse(HcContext& c, std::string_view kind, std::string_view key, float value) {
  const TFSModel& m = c.cas.FSmodel(c.fscall.Model);
  acError(c, std::string(kind) + ":", ft::trimr(acMsg(c.msg, kMsgOutOfRange)),
          ft::trimr(m.Name) + ": " + std::string(key) + " = " + ft::trim(ft::realtostr(value)));
  return true;
}

// |U|
float speed(const AcFSCell& s) {
  return std::sqrt(s.u * s.u + s.v * s.v + s.w * s.w);
}

// ---- POR_BALL ----------------------------------------------------------------------------------

void porBallInit(HcContext& c, TFSModel& m) {
  AcPorBall p;
  p.DS = required(c, "DS");
  p.POROUS = required(c, "POROUS");
  p.NUS = optional(c, "NUS", 2.0f);
  p.CK1 = optional(c, "CK1", 150.0f);
  p.CK2 = optional(c, "CK2", 1.75f);
  store(m, p);
  if (!(p.POROUS > 0.0f && p.POROUS < 1.0f) && refuse(c, kPorBall, "POROUS", p.POROUS)) return;
  if (!(p.DS > 0.0f) && refuse(c, kPorBall, "DS", p.DS)) return;
  p.a = 6.0f * (1.0f - p.POROUS) / p.DS;
  const float r = p.DS * p.POROUS / (1.0f - p.POROUS);
  p.B = r * r;
  store(m, p);
}

float porBallRe(const AcPorBall& p, const AcFSCell& s) {
  return speed(s) * p.DS / s.nu + 1e-10f;
}

// ---- the plates --------------------------------------------------------------------------------

void plateInit(HcContext& c, TFSModel& m, bool throttle) {
  const std::string_view kind = throttle ? kThrotPlate : kPerfPlate;
  const std::string head = std::string(kind) + ":";
  AcPlate p;
  p.DTUBE = required(c, "DTUBE");
  p.STEP1 = required(c, "STEP1");
  if (throttle) p.DPDL = required(c, "DPDL");
  const std::int32_t idir = ft::nint(required(c, "IDIR"));
  p.IDIR = static_cast<float>(idir);
  p.LNU = optional(c, "LNU", 4.0f);
  storePlate(m, p, throttle);
  if (idir < 1 || idir > 3) return acError(c, head, "Неверное направление iDIR", " ");
  if (!(p.STEP1 > p.DTUBE)) return acError(c, head, "DT >= S1 !", " ");
  if (!(p.DTUBE > 0.0f) && refuse(c, kind, "DTUBE", p.DTUBE)) return;
  const float q = p.DTUBE / p.STEP1, s2 = p.STEP1 * p.STEP1;
  p.eps = 0.9069018f * q * q;
  p.a = 3.627607f * p.DTUBE / s2;
  p.n = 1.1547005f / s2;
  storePlate(m, p, throttle);
}

// The hole flow: the velocity along IDIR and its Reynolds number.
struct PlateFlow {
  float um = 0, Re = 0;
};
PlateFlow plateFlow(const AcPlate& p, const AcFSCell& s) {
  const std::array<float, 3> u{s.u, s.v, s.w};
  const float um = std::abs(u[static_cast<std::size_t>(std::clamp(ft::nint(p.IDIR), 1, 3) - 1)]);
  return {um, um * p.DTUBE / s.nu + 1e-10f};
}

// ---- FINE_PINS
// -----------------------------------------------------------------------------------

// The outer diameter of the coated tube, the fin diameter and the row pitch.
struct FinGeometry {
  float Dc = 0, Df = 0, S2 = 0;
};
FinGeometry finGeometry(const AcFinePins& p) {
  const float Dc = p.D + 2.0f * p.DELTF;
  return {Dc, Dc + 2.0f * p.H, 1.7320508f * p.S1 * 0.5f};
}

void finePinsInit(HcContext& c, TFSModel& m) {
  AcFinePins p;
  p.D = required(c, "DextTUBE");
  p.S1 = required(c, "STEP1");
  p.H = required(c, "H_F");
  p.W = required(c, "W_F");
  p.SF = required(c, "S_F");
  p.DELTF = required(c, "DELTF");
  p.CONDF = required(c, "CONDF");
  store(m, p);
  const FinGeometry g = finGeometry(p);
  if (!(p.SF > p.W) && refuse(c, kFinePins, "S_F", p.SF)) return;
  if (!(p.H < g.Dc) && refuse(c, kFinePins, "H_F", p.H)) return;
  if (!(p.SF < g.Dc) && refuse(c, kFinePins, "S_F", p.SF)) return;
  const float q = g.Dc / p.S1, f = g.Df / g.Dc;
  const float eps = 1.0f - 0.9069018f * q * q * (1.0f + (p.W / p.SF) * (f * f - 1.0f));
  const float rh = eps / (1.0f - q - 2.0f * p.H * p.W / (p.SF * p.S1));
  const float rp = eps / (1.0f - q);
  if (!(eps > 0.0f) && refuse(c, kFinePins, "EPS", eps)) return;
  if (!(rh > 0.0f) && refuse(c, kFinePins, "R_H", rh)) return;
  if (!(rp > 0.0f) && refuse(c, kFinePins, "R_P", rp)) return;
  p.eps = eps;
  p.a = 6.2832f * g.Dc / 1.7320508f / (p.S1 * p.S1);
  p.n = 1.1547005f / (p.S1 * p.S1);
  p.Af = 3.1416f * (0.5f * (g.Df * g.Df - g.Dc * g.Dc) + g.Df * p.W);
  p.Ab = 3.1416f * g.Dc * (p.SF - p.W);
  p.At = 3.1416f * g.Dc * p.SF;
  p.rh = rh;
  p.rp = rp;
  store(m, p);
}

// ---- PLAIN_PINS
// ----------------------------------------------------------------------------------

void plainPinsInit(HcContext& c, TFSModel& m) {
  AcPlainPins p;
  p.d = required(c, "DextTUBE");
  p.s = required(c, "STEP1");
  store(m, p);
  if (!(p.d > 0.0f) && refuse(c, kPlainPins, "DextTUBE", p.d)) return;
  if (!(p.s > p.d) && refuse(c, kPlainPins, "STEP1", p.s)) return;
  const float q = p.d / p.s, s2 = p.s * p.s;
  p.eps = 1.0f - 0.906899f * q * q;
  p.a = 6.28318f * p.d / 1.7320508f / s2;
  p.n = 1.1547005f / s2;
  store(m, p);
}

// The velocity along and across the tubes.
struct PinsFlow {
  float ua = 0, uc = 0;
};
PinsFlow pinsFlow(const AcPinsTurn& t, const AcFSCell& s) {
  if (t.RotDir == 0) return {std::abs(s.w), std::sqrt(s.u * s.u + s.v * s.v)};
  const float ur = s.u * t.CosRot - s.w * t.SinRot;
  return {std::abs(s.w * t.CosRot + s.u * t.SinRot), std::sqrt(ur * ur + s.v * s.v)};
}

// The pitch ratio s/d and the hydraulic diameter of the flow along the tubes.
struct PinsGeometry {
  float r = 0, dh = 0;
};
PinsGeometry pinsGeometry(const AcPlainPins& p) {
  const float r = p.s / p.d;
  return {r, (r * r / 0.906899f - 1.0f) * p.d};
}

AcPinsTurn turnOf(const TFSModel& m) {
  return {m.RotDir, m.CosRot, m.SinRot};
}

// ---- the model
// -----------------------------------------------------------------------------------

struct Kind {
  std::string_view name;
  FSModelProc routine;
};
const Kind kKinds[] = {{kFinePins, acFSKindFinePins},
                       {kPerfPlate, acFSKindPerfPlate},
                       {kThrotPlate, acFSKindThrotPlate},
                       {kPlainPins, acFSKindPlainPins},
                       {kPorBall, acFSKindPorBall}};

class OmPorousKinds final : public AcNamedModel, public AcPorousKinds {
 public:
  OmPorousKinds() : AcNamedModel("acPorousKinds") {}
  bool acPorousKind(std::string_view name, FSModelProc& routine) override {
    const FSModelProc r = acPorousKindByName(name);
    if (r == nullptr) return false;
    routine = r;
    return true;
  }
};

}  // namespace

float acFSPrandtl(const AcFSCell& s) {
  return s.tg ? s.cp * s.rho * s.nu / s.lam : 1.0f;
}

AcPorBall acPorBallOf(const TFSModel& f) {
  return recordOf<AcPorBall>(f);
}

AcPlate acPlateOf(const TFSModel& f, bool throttle) {
  AcPlate p;
  const std::array<int, 8>& slots = throttle ? kThrotSlots : kPerfSlots;
  const std::array<float*, 8> fields = plateFields(p);
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i] >= 0) *fields[i] = f.FSWork[static_cast<std::size_t>(slots[i])];
  return p;
}

AcFinePins acFinePinsOf(const TFSModel& f) {
  return recordOf<AcFinePins>(f);
}

AcPlainPins acPlainPinsOf(const TFSModel& f) {
  return recordOf<AcPlainPins>(f);
}

// ---- the kernels -------------------------------------------------------------------------------

std::array<float, 3> acPorBallPerm(const AcPorBall& p, const AcFSCell& s) {
  const float Re = porBallRe(p, s);
  const float K = p.B / (p.CK1 + p.CK2 * Re * p.POROUS / (1.0f - p.POROUS));
  return {K, K, K};
}

float acPorBallAlpha(const AcPorBall& p, const AcFSCell& s) {
  const float Re = porBallRe(p, s);
  const float Nu = p.NUS + 1.1f * std::pow(acFSPrandtl(s), 0.333f) * std::pow(Re * p.POROUS, 0.6f);
  return Nu * s.lam / p.DS;
}

std::array<float, 3> acPlatePerm(const AcPlate& p, bool throttle, const AcFSCell& s) {
  const PlateFlow fl = plateFlow(p, s);
  const float Re = fl.Re, D = p.DTUBE;
  float K = 0;
  if (!throttle) {
    if (Re <= 2200.0f) {
      K = 2.0f * D * D * 0.015625f;
    } else {
      float F = 0;
      if (Re <= 2400.0f) {
        F = ((Re - 2200.0f) * 8.028326e-05f + 0.02909091f) * Re;
      } else if (Re <= 50000.0f) {
        F = 0.316f * std::pow(Re, 0.75f);
      } else {
        F = 0.184f * std::pow(Re, 0.8f);
      }
      K = 2.0f * D * D / F;
    }
  } else {
    float lf = 0;
    if (Re <= 2200.0f) {
      lf = 64.0f / (Re + 0.001f);
    } else if (Re <= 2400.0f) {
      lf = (Re - 2200.0f) * 8.028326e-05f + 0.02909091f;
    } else if (Re <= 50000.0f) {
      lf = 0.316f / std::pow(Re, 0.25f);
    } else {
      lf = 0.184f / std::pow(Re, 0.2f);
    }
    const float C =
        std::clamp(p.DPDL / (s.rho * lf * fl.um * fl.um * 0.5f / D + 0.1f), 0.01f, 100.0f);
    K = 2.0f * D * D / (C * lf * Re);
  }
  std::array<float, 3> k{0.01f * K, 0.01f * K, 0.01f * K};
  k[static_cast<std::size_t>(std::clamp(ft::nint(p.IDIR), 1, 3) - 1)] = K;
  return k;
}

float acPlateAlpha(const AcPlate& p, const AcFSCell& s) {
  const float Re = plateFlow(p, s).Re, Pr = acFSPrandtl(s);
  const float prt = std::pow(Pr, 0.666f) - 1.0f;
  float Nu = p.LNU;
  if (Re > 10000.0f) {
    const float g = 1.82f * std::log10(Re) - 1.64f;
    const float f8 = 1.0f / (g * g) / 8.0f;
    Nu = f8 * Re * Pr / (1.07f + 12.7f * std::sqrt(f8) * prt);
  } else if (Re > 2400.0f) {
    const float N1 = 39.29631f * Pr / (1.07f + 0.79612195f * prt);
    Nu = p.LNU + (N1 - p.LNU) * (Re - 2400.0f) / 7600.0f;
  }
  return Nu * s.lam / p.DTUBE;
}

std::array<float, 3> acFinePinsPerm(const AcFinePins& p, const AcFSCell& s) {
  const FinGeometry g = finGeometry(p);
  const float Re = speed(s) * p.rp * g.Dc / s.nu;
  const float P = std::pow(1.0f - p.SF / g.Dc, 1.8f) /
                  (std::pow(p.S1 / g.Dc, 0.55f) * std::pow(g.S2 / g.Dc, 0.5f) *
                   std::pow(1.0f - p.H / g.Dc, 1.4f));
  float Z = 0;
  if (Re <= 10.0f) {
    Z = 13.1f * P * 10.0f / 1.778279f;
  } else if (Re <= 100000.0f) {
    Z = 13.1f * P * Re / std::pow(Re, 0.25f);
  } else {
    Z = 0.74f * P * Re;
  }
  const float K = 2.0f * (g.S2 / g.Dc) * g.Dc * g.Dc * (1.0f - g.Dc / p.S1) / (p.eps * Z);
  return {K, K, K / 50.0f};
}

float acFinePinsAlpha(const AcFinePins& p, const AcFSCell& s) {
  const FinGeometry g = finGeometry(p);
  const float Re = speed(s) * p.rh * g.Dc / s.nu, Pr = acFSPrandtl(s);
  const float G =
      std::pow(p.S1 / g.S2, 0.2f) * std::pow(p.SF / g.Dc, 0.18f) / std::pow(p.H / g.Dc, 0.14f);
  float Nu = 0;
  if (Re < 1.0f) {
    Nu = 0.192f * G * std::pow(Pr, 0.36f);
  } else if (Re < 20000.0f) {
    Nu = 0.192f * G * std::pow(Re, 0.65f) * std::pow(Pr, 0.36f);
  } else if (Re < 200000.0f) {
    Nu = 0.0507f * G * std::pow(Re, 0.8f) * std::pow(Pr, 0.4f);
  } else {
    Nu = 0.0081f * G * std::pow(Re, 0.95f) * std::pow(Pr, 0.4f);
  }
  const float ac = Nu * s.lam / g.Dc;
  const float m = std::sqrt(2.0f * ac / (p.CONDF * p.W));
  const float X = m * p.H * (1.0f + 0.5f * p.W / p.H) * (1.0f + 0.35f * std::log(g.Df / g.Dc));
  // A fin without convection (no TG: λ 0) is wholly effective: tanh(X)/X tends to 1.
  const float E = X > 0.0f ? (std::tanh(X) / X) * (1.0f - 0.058f * X) : 1.0f;
  const float psif = p.Af / (p.Af + p.Ab), psib = 1.0f - psif;
  return ac * (E * psif + psib) * (p.Af + p.Ab) / p.At;
}

std::array<float, 3> acPlainPinsPerm(const AcPlainPins& p, const AcPinsTurn& t, const AcFSCell& s) {
  const PinsFlow fl = pinsFlow(t, s);
  const PinsGeometry g = pinsGeometry(p);
  const float r1 = g.r - 1.0f;
  // Along the tubes.
  const float Rea = fl.ua * g.dh / s.nu;
  const float lam64 = (1.9f * std::pow(r1, 0.3333f) + 0.41f) * 64.0f;
  float lRe = 0;  // the friction factor times Re_a
  if (Rea <= 1.0f) {
    lRe = lam64;
  } else {
    const float ll = 64.0f / Rea * (1.9f * std::pow(r1, 0.3333f) + 0.41f);
    const float lt = 0.21f * (1.0f + std::pow(r1, 0.32f)) / std::pow(Rea, 0.25f);
    float l = lt;
    if (Rea <= 2000.0f) {
      l = ll;
    } else if (Rea <= 6000.0f) {
      const float x = (Rea - 2000.0f) / 4000.0f;
      l = (1.0f - x) * ll + lt * x;
    }
    lRe = l * Rea;
  }
  const float Ka = 2.0f * g.dh * g.dh / lRe;
  // Across them.
  float Kc = 1e-20f;
  if (g.r > 1.0f) {
    const float Rec = fl.uc * p.d / s.nu + 1e-20f;
    const float gg = 1.7320508f * r1 * 0.5f / (p.eps * p.eps);
    float den = 0;
    if (Rec <= 600.0f) {
      den = 326.37503f / std::pow(r1, 0.33f);
    } else if (Rec < 7000.0f) {
      den = 1.42f * Rec / (std::pow(r1, 0.33f) * std::pow(Rec, 0.15f));
    } else {
      den = 5.2f * Rec / (std::pow(r1, 0.25f) * std::pow(Rec, 0.29f));
    }
    Kc = 2.0f * gg * p.d * p.d / den;
  }
  return {Kc, Kc, Ka};
}

float acPlainPinsAlpha(const AcPlainPins& p, const AcPinsTurn& t, const AcFSCell& s) {
  const PinsFlow fl = pinsFlow(t, s);
  const PinsGeometry g = pinsGeometry(p);
  const float r = g.r, Pr = acFSPrandtl(s), lam = s.lam;
  const float beta = std::atan(fl.uc / (std::abs(fl.ua) + 1e-20f)) * 57.295826f;
  const float q = std::sqrt(fl.ua * fl.ua + fl.uc * fl.uc) / s.nu + 1e-20f;
  float along = 0;  // Nu_l λ/d_h
  if (beta <= 30.0f) {
    const float Reh = q * g.dh;
    const float Nut = (0.0165f + 0.02f * (1.0f - 0.91f / (r * r)) * std::pow(r, 0.15f)) *
                      std::pow(Reh, 0.8f) * std::pow(Pr, 0.4f);
    float Nul = Nut;
    if (Reh <= 5000.0f) {
      float lam0 = 0;
      if (r < 1.2f) {
        lam0 = 30.0f * r - 28.5f;
      } else if (r < 1.4f) {
        lam0 = 12.5f * r - 7.5f;
      } else if (r < 2.8f) {
        lam0 = 8.5f * r - 1.9f;
      } else {
        lam0 = 10.0f * r - 6.1f;
      }
      Nul = Reh > 2500.0f ? ((5000.0f - Reh) / 2500.0f) * lam0 + ((Reh - 2500.0f) / 2500.0f) * Nut
                          : lam0;
    }
    along = Nul * lam / g.dh;
    if (beta < 24.0f) return along;
  }
  const float rr = std::max(r, 1.02f);
  const float Rec = std::max(p.eps * q * p.d * rr / (rr - 1.0f), 1.6f);
  float Nu = 0;
  if (Rec <= 40.0f) {
    Nu = 1.04f * std::pow(Rec, 0.4f) * std::pow(Pr, 0.36f);
  } else if (Rec < 1000.0f) {
    Nu = 0.71f * std::pow(Rec, 0.5f) * std::pow(Pr, 0.36f);
  } else if (Rec <= 200000.0f) {
    Nu = 0.35f * std::pow(Rec, 0.6f) * std::pow(Pr, 0.36f);
  } else {
    Nu = 0.031f * std::pow(Rec, 0.8f) * std::pow(Pr, 0.4f);
  }
  const float Nuc = (0.296473f + 0.0142268f * beta - 7.06788e-05f * beta * beta) * Nu;
  const float across = Nuc * lam / p.d;
  if (beta > 30.0f) return across;
  const float x = (30.0f - beta) / 6.0f;
  return along * x + (1.0f - x) * across;
}

// ---- the routines ------------------------------------------------------------------------------

void acFSKindPorBall(HcContext& c, std::int32_t model) {
  AcFSCall& f = cleared(c);
  TFSModel& m = c.cas.FSmodel(model);
  if (f.Stage == kStageInit) return porBallInit(c, m);
  if (f.Stage == kStagePrint) return acPrintItemText(c, kTypeLabel, "Засыпка из сфер");
  const AcPorBall p = acPorBallOf(m);
  answerCell(
      c, p.POROUS, p.a, 1.0f, [&](const AcFSCell& s) { return acPorBallPerm(p, s); },
      [&](const AcFSCell& s) { return acPorBallAlpha(p, s); });
}

namespace {

void plate(HcContext& c, std::int32_t model, bool throttle) {
  AcFSCall& f = cleared(c);
  TFSModel& m = c.cas.FSmodel(model);
  if (f.Stage == kStageInit) return plateInit(c, m, throttle);
  if (f.Stage == kStagePrint)
    return acPrintItemText(c, kTypeLabel,
                           throttle ? "Трубки с заданным DPDL" : "Перфорированная пластина");
  const AcPlate p = acPlateOf(m, throttle);
  answerCell(
      c, p.eps, p.a, p.n, [&](const AcFSCell& s) { return acPlatePerm(p, throttle, s); },
      [&](const AcFSCell& s) { return acPlateAlpha(p, s); });
}

}  // namespace

void acFSKindPerfPlate(HcContext& c, std::int32_t model) {
  plate(c, model, false);
}

void acFSKindThrotPlate(HcContext& c, std::int32_t model) {
  plate(c, model, true);
}

void acFSKindFinePins(HcContext& c, std::int32_t model) {
  AcFSCall& f = cleared(c);
  TFSModel& m = c.cas.FSmodel(model);
  if (f.Stage == kStageInit) return finePinsInit(c, m);
  const AcFinePins p = acFinePinsOf(m);
  if (f.Stage == kStagePrint) {
    acPrintItemText(c, kTypeLabel, "Оребренные трубы вдоль оси Z");
    return acPrintItemReal(c, "Area_TRUE/Area_Base", ' ', (p.Af + p.Ab) / p.At, " ");
  }
  answerCell(
      c, p.eps, p.a, p.n, [&](const AcFSCell& s) { return acFinePinsPerm(p, s); },
      [&](const AcFSCell& s) { return acFinePinsAlpha(p, s); });
}

void acFSKindPlainPins(HcContext& c, std::int32_t model) {
  AcFSCall& f = cleared(c);
  TFSModel& m = c.cas.FSmodel(model);
  if (f.Stage == kStageInit) return plainPinsInit(c, m);
  if (f.Stage == kStagePrint) return acPrintItemText(c, kTypeLabel, "Стержни вдоль оси Z");
  const AcPlainPins p = acPlainPinsOf(m);
  const AcPinsTurn t = turnOf(m);
  answerCell(
      c, p.eps, p.a, p.n, [&](const AcFSCell& s) { return acPlainPinsPerm(p, t, s); },
      [&](const AcFSCell& s) { return acPlainPinsAlpha(p, t, s); });
}

FSModelProc acPorousKindByName(std::string_view kind) {
  for (const Kind& k : kKinds)
    if (k.name == kind) return k.routine;
  return nullptr;
}

void omRegisterPorousKinds(AcModelRegistry& registry, const AcCase& cas) {
  if (cas.Main.NoFSModel > 0) acRegisterModel(registry, std::make_shared<OmPorousKinds>());
}

}  // namespace hc
