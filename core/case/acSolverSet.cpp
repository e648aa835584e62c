#include "core/case/acSolverSet.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "core/case/acPHI.h"
#include "core/case/acScheme.h"
#include "core/case/acTimeGrid.h"
#include "core/case/uskBlockCor.h"
#include "core/grid/stkGridState.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr int kHeaderWidth = 40;
constexpr int kMsgSolverSection = 80;
constexpr int kMsgMaxSweep = 81;
constexpr int kMsgTimeSolution = 82;
constexpr int kMsgTypeEndSweep = 83;
constexpr int kMsgFVESheme = 84;
constexpr int kMsgLESSolver = 85;
constexpr int kMsgRhoFaceModel = 86;
constexpr int kMsgTimeTable = 98;
constexpr int kMsgMaxBeforeSweep = 142;
// The texts of TypeEndSweep 1..3, TemporalSheme 1..2 and RhoFaceModel 1..2.
constexpr int kMsgEndSweep[] = {441, 442, 443};
constexpr int kMsgTemporal[] = {444, 445};
constexpr int kMsgRhoFace[] = {446, 447};

// The values of [Solver] that pick a listing text.
constexpr KeyRange<cf::KidSolver> kSolverRanges[] = {
    {&cf::KidSolver::FVESheme, 1, 9},
    {&cf::KidSolver::TemporalSheme, 1, 2},
    {&cf::KidSolver::RhoFaceModel, 1, 2},
};

// A CriCourant above this switches the Courant limit off.
constexpr float kCourantOff = 999.0f;
constexpr double kMaxChangeDefault = 1000.0;
constexpr double kNoRatio = 1.0e20;
constexpr double kTinyVelocity = 1.0e-20;

// The catalogue text of code 1..n of the table; blank for another code.
template <std::size_t n>
std::string_view codetext(const HcContext& c, const int (&msgs)[n], std::int32_t code) {
  if (code < 1 || code > static_cast<std::int32_t>(n)) return {};
  return acMsg(c.msg, msgs[code - 1]);
}

// The linear-solver names of the variables: each upper-cased, "*" replaced by the default, and
// the distinct names in variable order.
void setsolvernames(HcContext& c) {
  AcSolverSet& s = c.solver;
  s.LESNames.clear();
  for (std::int32_t i = 1; i <= c.cas.PhiINFO.size(); ++i) {
    TPhiInfo& p = c.cas.PhiINFO(i);
    ft::toupper(p.LESSolver, c.tools.os);
    if (ft::trimr(p.LESSolver) == "*") p.LESSolver = s.Set.LESSolver;
    if (p.FVESheme == 0) p.FVESheme = s.Set.FVESheme;
    const std::string name = ft::trimr(p.LESSolver);
    if (std::find(s.LESNames.begin(), s.LESNames.end(), name) == s.LESNames.end())
      s.LESNames.push_back(name);
  }
}

// The smallest size / |velocity| over the own flow CVs of the structured grid, for each
// velocity component of the case along an axis of more than one CV; the velocity of a CV is the
// mean of its two faces along the component's axis. 1e20 when there is none.
double stkCourantMinRatio(const StkGridState& s, const StkArray4<double>& F8,
                          const AcPhiIndex& idx) {
  const std::int32_t iphi[3] = {idx.IUGX, idx.IUGY, idx.IUGZ};
  const cf::Array1<float>* size[3] = {&s.g.dx, &s.g.dy, &s.g.dz};
  const bool cylindrical = !s.cartesian();
  double ratio = kNoRatio;
  for (int d = 0; d < 3; ++d) {
    if (iphi[d] == 0 || s.N(d) <= 1 || F8.data == nullptr) continue;
    const StkArray3<double> u = F8.column(iphi[d]);
    const std::int32_t sx = d == 0, sy = d == 1, sz = d == 2;
    for (std::int32_t iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz) {
      for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy) {
        for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
          if ((s.mapcv(ix, iy, iz) & 6) != kMapFlow) continue;
          const std::int32_t at = d == 0 ? ix : d == 1 ? iy : iz;
          double h = (*size[d])(at);
          if (d == 1 && cylindrical) h *= s.g.x(ix);
          const double vel = 0.5 * (u(ix, iy, iz) + u(ix + sx, iy + sy, iz + sz));
          ratio = std::min(ratio, h / (std::fabs(vel) + kTinyVelocity));
        }
      }
    }
  }
  return ratio;
}

// The largest factor by which one step may differ from another: MaxChangeDTime, 1000 when
// absent. A factor below 1 bounds the change as its inverse does; one that is not positive (or
// NaN) would allow no step at all and counts as absent.
double maxchange(const HcContext& c) {
  float M = 0.0f;
  if (!acGetRSpeDat(c.cas.SpeDat, c.tools.os, "MaxChangeDTime", M) || !(M > 0.0f))
    return kMaxChangeDefault;
  return M < 1.0f ? 1.0 / M : M;
}

// The candidate step limited to dt / M .. dt x M.
double bounded(double candidate, double dt, double M) {
  return std::min(std::max(candidate, dt / M), dt * M);
}

// The Courant candidate of the free-surface model, or nothing when its branch does not apply.
bool vofcandidate(const HcContext& c, double dtIn, double M, double& candidate) {
  const AcModel& m = c.model;
  const AcSolverSet& s = c.solver;
  if (!m.IsVOFModel || !ft::comparestr(m.ModelVOF, "VOF_CICSAM", c.tools.os) ||
      !(s.VofCourantAll > 0.0))
    return false;
  const double Co = m.IsGlobalCourant ? s.VofCourantAll : s.VofCourantFS;
  candidate = std::min(static_cast<double>(m.CriCourant) / Co, 2.0) * dtIn;
  candidate = bounded(candidate, dtIn, M);
  return true;
}

}  // namespace

void acReadSolver(HcContext& c) {
  AcSolverSet& s = c.solver;
  cf::KidSolver& k = s.Set;
  k = cf::KidSolver{};
  k.IxpfZERO = c.cas.CalcCVF[0];
  k.IypfZERO = c.cas.CalcCVF[1];
  k.IzpfZERO = c.cas.CalcCVF[2];
  k.IDCVpfZERO = 1;
  if (c.run.MyID == 0 && acKidSeekSection(c, cf::kSectionSolver)) {
    while (acKidNextLine(c)) {
      if (const cf::KidField<cf::KidSolver>* f =
              acKidGetField<cf::KidSolver>(c, cf::kSolverFields, k))
        acCheckKeyRange<cf::KidSolver>(c, *f, kSolverRanges, k);
    }
  }
  acCheckErrors(c);
  acBcastRecord<cf::KidSolver>(c.run, cf::kSolverFields, k);
  s.IxpfZERORead = k.IxpfZERO;
  s.IypfZERORead = k.IypfZERO;
  s.IzpfZERORead = k.IzpfZERO;
  s.IDCVpfZERORead = k.IDCVpfZERO;
  if (k.TimeSolution > 0.0f) k.TimeSolution *= 60.0f;
  // The model arrays (old-old levels) and the model checks read the time scheme from the model.
  c.model.TemporalSheme = static_cast<TimeScheme>(k.TemporalSheme);
  k.LESSolver = ft::trimr(k.LESSolver);
  ft::toupper(k.LESSolver, c.tools.os);
  s.BetaFVES = kBetaFVESDefault;
  s.IsStopOneIterLES = false;
  s.CorrEpsStopLES = 1.0f;
  setsolvernames(c);
}

void acPrintSolverSection(HcContext& c) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  const AcSolverSet& s = c.solver;
  const cf::KidSolver& k = s.Set;
  const auto msg = [&c](int n) { return acMsg(c.msg, n); };
  acPrintHeader(c, kHeaderWidth, msg(kMsgSolverSection));
  acPrintItemInt(c, msg(kMsgMaxSweep), k.MaxSweep);
  acPrintItemInt(c, msg(kMsgMaxBeforeSweep), k.MaxBeforeSweep);
  // A limit is kept in seconds; "no limit" stays as it was given.
  const float minutes = k.TimeSolution > 0.0f ? k.TimeSolution / 60.0f : k.TimeSolution;
  acPrintItemReal(c, msg(kMsgTimeSolution), ' ', minutes, "min");
  acPrintItemText(c, msg(kMsgTypeEndSweep), codetext(c, kMsgEndSweep, c.cas.Main.TypeEndSweep));
  acPrintItemText(c, msg(kMsgFVESheme), acSchemeText(c, k.FVESheme));
  acPrintItemReal(c, "BetaFVES", ' ', s.BetaFVES, " ");
  if (!c.cas.Main.isSteady)
    acPrintItemText(c, "TemporalSheme", codetext(c, kMsgTemporal, k.TemporalSheme));
  acPrintItemText(c, msg(kMsgLESSolver), k.LESSolver);
  acPrintItemReal(c, "SpeedRES", ' ', k.SpeedRES, " ");
  acPrintItemText(c, msg(kMsgRhoFaceModel), codetext(c, kMsgRhoFace, k.RhoFaceModel));
  acPrintItemLogical(c, "IsStopOneIterLES", s.IsStopOneIterLES);
  acPrintItemReal(c, "CorrEpsStopLES", ' ', s.CorrEpsStopLES, " ");
  if (c.cas.IsUnstructured) {
    acPrintItemInt(c, "IDCVpfZERO", s.IDCVpfZERORead);
    uskBlockCorr(c, kBlockCorrListing);
  } else {
    acPrintItemInt(c, "IxpfZERO", s.IxpfZERORead);
    acPrintItemInt(c, "IypfZERO", s.IypfZERORead);
    acPrintItemInt(c, "IzpfZERO", s.IzpfZERORead);
  }
  bool strong = false;
  if (!acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsStrongZeroPF", strong)) strong = false;
  acPrintItemLogical(c, "IsStrongZeroPF", strong);
}

void acPrintTimeTable(HcContext& c) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing) || c.cas.Main.isSteady) return;
  acPrintHeader(c, kHeaderWidth, acMsg(c.msg, kMsgTimeTable));
  acWriteUnitChar(c, kLuListing, "");
  acWriteUnitChar(c, kLuListing,
                  " #    BegTime      EndTime      dTime       StepTimeRes   ModelChange");
  acWriteUnitChar(c, kLuListing,
                  " --- ------------ ------------ ------------ ------------ ----------------");
  for (std::int32_t i = 1; i <= c.tgrid.NoTimeZone; ++i) {
    const TTimeZone& z = c.tgrid.zone(i);
    const std::string change = z.ModelChange == 0 ? std::string("const DTime")
                                                  : "ModelChange " + std::to_string(z.ModelChange);
    acWriteUnitChar(c, kLuListing,
                    ft::fwrite("(1x,i3,1x,g11.4,3(1x,g11.4),1x,a)",
                               {std::int64_t{i}, z.BegTime, z.EndTime, z.dTime, z.StepTimeRes,
                                acFixChars(change, 16)}));
  }
}

void acAdaptTimeStep(HcContext& c) {
  double& dt = c.tgrid.dTime;
  const double dtIn = dt;
  dt = acZoneDTime(c.tgrid, c.cur.Time, dt);
  const double M = maxchange(c);
  const float CriCourant = c.model.CriCourant;
  if (CriCourant > kCourantOff) return;

  double candidate = 0.0;
  if (!vofcandidate(c, dtIn, M, candidate)) {
    double ratio = c.cas.IsStructured ? stkCourantMinRatio(c.stk, c.views.F8, c.cas.PhiIdx)
                                      : uskCourantMinRatio(c);
    if (c.run.IsParallel) mpMIN_8(ratio);
    candidate = static_cast<double>(CriCourant) * ratio;
    const double dt_old = c.loop.dTimeOld;
    if (dt_old > 0.0 && c.model.TemporalSheme == TimeScheme::TTS_3LEVEL)
      candidate = bounded(candidate, dt_old, M);
  }
  dt = std::min(dt, candidate);
}

void acFirstStepTimeWeights(AcSolverSet& s) {
  s.A = 1.0f;
  s.B = 0.0f;
  s.AmB = 1.0f;
}

void acSetTimeWeights(HcContext& c) {
  AcSolverSet& s = c.solver;
  double& dt_old = c.loop.dTimeOld;
  const double dt = c.tgrid.dTime;
  if (dt_old < 0.0) {
    dt_old = dt;
    acFirstStepTimeWeights(s);
    return;
  }
  const double r = dt_old / dt;
  s.A = static_cast<float>((r + 1.0) / r);
  s.B = static_cast<float>(1.0 / (r * (r + 1.0)));
  s.AmB = s.A - s.B;
}

double uskCourantMinRatio(HcContext&) {
  return kNoRatio;
}

}  // namespace hc
