/*
 * Gives the turbulent viscosity algebraically from the local Reynolds number |U|·d/nu. For each
 * point the variant routine gathers wall distance, viscosity and speed from whichever grid kind is
 * in use, then multiplies the viscosity by a ratio found by solving the wall law. The read hook
 * binds that routine to the case's viscosity variant, and the context stored in the framework's
 * state must be set before it yields anything but 0.
 */
#include "turbulence/acTurbLvel.h"

#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acVariant.h"
#include "core/grid/stkAccess.h"
#include "ftools/atString.h"
#include "turbulence/acTurb.h"
#include "turbulence/acWallLaw.h"

namespace hc {

namespace {

constexpr int kHeaderWidth = 40;
constexpr int kMsgLvelTitle = 100;
constexpr int kMsgNotBound = 104;
constexpr std::size_t kVariantChars = 21;

struct LvelAt {
  float d = 0, nu = 0, U = 0;
};

LvelAt lvelAt(HcContext& c, const VariantAt& at) {
  LvelAt l;
  const AcPhiIndex& x = c.cas.PhiIdx;
  double u = 0, v = 0, w = 0;
  if (c.cas.IsUnstructured) {
    const AcUskModelArrays& m = c.marr.u;
    // The span counts from 0 while cells count from the array's lower bound: with a bound of 1,
    // cell 5 is element 4.
    const std::size_t i = static_cast<std::size_t>(at.cell - m.LDIS.lo(0));
    l.d = m.LDIS.span()[i];
    l.nu = m.NuG.span()[i];
    const cf::Array<double, 2>& F8 = c.fields.usF8;
    // Index 0 marks a velocity component the case does not solve; it stays 0 in the speed.
    if (x.IUGX != 0) u = F8(at.cell, x.IUGX);
    if (x.IUGY != 0) v = F8(at.cell, x.IUGY);
    if (x.IUGZ != 0) w = F8(at.cell, x.IUGZ);
  } else {
    const std::size_t p = static_cast<std::size_t>(at.cv.p);
    l.d = c.marr.s.LDIS.span()[p];
    l.nu = c.marr.s.NuG.span()[p];
    stkCurVelocity8(c.stk, c.fields.F8.view(), x, at.cv, u, v, w);
  }
  l.U = static_cast<float>(std::sqrt(u * u + v * v + w * w));
  return l;
}

bool hasLDIS(const HcContext& c) {
  return c.cas.IsUnstructured ? c.marr.u.LDIS.allocated() : !c.marr.s.LDIS.empty();
}

}  // namespace

float acTurbLvelRatio(const AcTurbSettings& t, float Re) {
  // Written as a negation so that a NaN Re also returns 0.
  if (!(Re > 1.0f)) return 0;
  const float k = t.CtKappa, ke = k / t.CtE;
  const auto cubic = [](float x) { return ((0.1666667f * x + 0.5f) * x + 1.0f) * x + 1.0f; };
  // The routine's result acts as 1/u+², so kappa over its root is the starting x = kappa·u+.
  float x = k / std::sqrt(acSpaldingUplus(t, Re, false, 0));
  // Above Re 400 Spalding's routine takes the log law; Newton's steps on u+·y+(u+) = Re bring x
  // to the root of the law whose slope the result is (below it they change nothing).
  for (int i = 0; i < 20; ++i) {
    const double X = x, e = std::exp(X);
    const double quart = e - (((X / 24 + 1.0 / 6) * X + 0.5) * X + 1) * X - 1;
    const double yp = X / k + quart / t.CtE, dyp = 1 + ke * (e - cubic(x));
    // Product rule in X: u+ = X/kappa, hence the common division by kappa.
    const double f = X / k * yp - Re, df = (yp + X / k * dyp) / k;
    const double next = X - f / df;
    const bool done = std::abs(next - X) <= 1e-7 * X;
    x = static_cast<float>(next);
    if (done) break;
  }
  // With kappa 0.41, E 8.6 and x = 4.1, e^x is 60.34 and the cubic 24.99, giving 0.0477·35.35,
  // about 1.69.
  return ke * (std::exp(x) - cubic(x));
}

void acTurbLvelNuT(const VariantAt& at, float& value) {
  value = 0;
  auto* s = const_cast<AcTurbState*>(static_cast<const AcTurbState*>(at.state));
  if (s == nullptr || s->ctx == nullptr) return;
  HcContext& c = *s->ctx;
  if (s->LvelTestLDIS) {
    // Recorded here; the framework's collective check after the pass stops the run.
    if (!hasLDIS(c)) {
      acError(c, "LVEL turbulence model:", "LDIS-variable not found!", " ");
      return;
    }
    // Cleared only once LDIS is found; until then each evaluation returns above with 0 and never
    // indexes the missing array.
    s->LvelTestLDIS = false;
  }
  const LvelAt l = lvelAt(c, at);
  // The tiny term avoids dividing by zero viscosity; at zero speed or distance Re is 0 and so is
  // the result.
  const float Re = l.U * l.d / (1e-20f + l.nu);
  value = l.nu * acTurbLvelRatio(s->set, Re);
}

void AcTurbLvelRow::read(HcContext& c, AcTurbState& s) {
  TVariant& v = c.cas.NuTVar;
  // Any other kind of variant is left as the case gave it.
  if (v.kind != cf::VariantKind::Inter) return;
  std::string n = ft::trim(v.name);
  ft::toupper(n, c.tools.os);
  if (n == "TRLVEL") return acTurbBindTrLVEL(c, s, v);
  acError(c, ft::trimr(acMsg(c.msg, kMsgNotBound)), ft::trim(v.name), " ");
  acCheckErrors(c);
}

void AcTurbLvelRow::print(HcContext& c, AcTurbState&) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  acPrintHeader(c, kHeaderWidth, ft::trimr(acMsg(c.msg, kMsgLvelTitle)));
  acPrintItemText(c, "NuTur", acFixChars(acVariantToStr(c.cas.NuTVar), kVariantChars));
}

}  // namespace hc
