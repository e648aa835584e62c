/*
 * Feeds a periodic inlet from a section inside the flow and corrects the pressure with a shift
 * that applies only in the generator zone. Values are gathered face by face into profiles indexed
 * by pair number; in a parallel run each process fills its own pairs and a sum gives every process
 * the whole profile. The mass-flux profile comes last because on a first step it is built from the
 * axial velocity profile. The correction routine pins the reference cell before a solve in one
 * mode and applies the solved correction in the other two.
 */
#include "core/equation/uskPIGInlet.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskInfo.h"
#include "core/equation/uskPress.h"
#include "fmpich/ntMpich.h"
#include "ftools/atString.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// The diagonal that pins a cell's correction.
constexpr double kPinned = 1e20;

// f(face, pair) for each face of the cycle section linked on this process, the face by its
// absolute number.
template <class F>
void forLinkedCycleFaces(const HcContext& c, F&& f) {
  // LinkPIG and fcLIst run in parallel by position. Pair numbers count from 1, and 0 or less marks
  // a face with no pair on this process; the face number may be negative, so its sign is dropped.
  const TPatch& p = c.cas.Patches(c.pig.PatchCYCLE);
  for (std::size_t i = 0; i < p.LinkPIG.size(); ++i) {
    const std::int32_t k = p.LinkPIG[i];
    if (k <= 0) continue;
    const std::int32_t face = p.fcLIst[i];
    f(face < 0 ? -face : face, k);
  }
}

// The zero, write and sum pattern of a profile: value(face, pair) into the profile of every
// linked pair, summed over the processes in a parallel run.
template <class F>
void fillProfile(HcContext& c, PigProfile& profile, F&& value) {
  UskPIGState& s = c.pig;
  std::vector<double>& target = c.run.IsParallel ? s.clWorkPIG : profile.v;
  // Clearing matters for the sum: a pair not linked here must contribute 0. If one process holds
  // 4.2 for pair 3 and the others 0, all of them receive 4.2.
  std::fill(target.begin(), target.end(), 0.0);
  forLinkedCycleFaces(c, [&](std::int32_t face, std::int32_t k) {
    target[static_cast<std::size_t>(k - 1)] = value(face, k);
  });
  // Every process has to reach this call, including one without linked faces, so the early returns
  // of the callers must fall the same way on all of them.
  if (c.run.IsParallel) ntAllReduceSumR8(s.clWorkPIG.data(), profile.v.data(), s.NoPIGCells);
}

// The correction of the reference cell, summed over the processes.
double referenceCorrection(HcContext& c) {
  const std::int32_t ref = uskPressRefCell(c);
  // Only the process that owns the reference cell contributes a value, so the sum hands that value
  // to all of them.
  double r = ref != 0 ? c.uskWork.clFCOR(ref, 1) : 0.0;
  if (c.run.IsParallel) mpSUM_8(r);
  return r;
}

}  // namespace

void uskPIGCopyProfile(HcContext& c, std::int32_t iphi, PigProfile& profile) {
  if (!profile.allocated || iphi == 0) return;
  const UskGrid& g = c.ugrid.grid;
  const UskView<const double> phi = uskView(std::as_const(c.fields.usF8), iphi);
  fillProfile(c, profile, [&](std::int32_t face, std::int32_t) { return phi(g.negCell(face)); });
}

// The order matters for PF only: its first-step form reads the UGZ profile, which must already be
// copied and summed.
void uskPIGUpdateInlet(HcContext& c) {
  UskPIGState& s = c.pig;
  if (!s.IsPIG) return;
  const AcPhiIndex& x = c.cas.PhiIdx;
  uskPIGCopyProfile(c, x.IUGX, s.profile(PigVar::UGX));
  uskPIGCopyProfile(c, x.IUGY, s.profile(PigVar::UGY));
  uskPIGCopyProfile(c, x.IUGZ, s.profile(PigVar::UGZ));
  uskPIGCopyProfile(c, x.ITG, s.profile(PigVar::TG));
  uskPIGCopyProfile(c, x.IHG, s.profile(PigVar::HG));
  uskPIGCopyProfile(c, x.IKSGS, s.profile(PigVar::KSGS));
  uskPIGCopyProfile(c, x.IKTUR, s.profile(PigVar::KTUR));
  uskPIGCopyProfile(c, x.IEPSTUR, s.profile(PigVar::EPSTUR));
  uskPIGCopyProfile(c, x.IOMTUR, s.profile(PigVar::OMTUR));
  PigProfile& pf = s.profile(PigVar::PF);
  if (!pf.allocated) return;
  const UskGrid& g = c.ugrid.grid;
  // The time-step counter is 1 only on the first step of the unsteady loop.
  const bool first = c.loop.iTime == 1 && c.cas.Start != StartKind::FromRestart;
  const UskView<const float> rho = uskView(std::as_const(c.marr.u.RhoG));
  const UskView<const double> mflow = uskView(std::as_const(c.uskWork.fcMflow));
  const PigProfile& ugz = s.profile(PigVar::UGZ);
  fillProfile(c, pf, [&](std::int32_t face, std::int32_t k) {
    if (first) {
      // The profile is indexed by pair, so the velocity belongs to the same cell whose density is
      // taken below; without a UGZ profile the flux is 0.
      const double w = ugz.allocated ? ugz.v[static_cast<std::size_t>(k - 1)] : 0.0;
      return double{rho(g.negCell(face))} * w;
    }
    // Divides by the area to get a flux density: a face flow of 0.6 through 0.02 gives 30.
    return mflow(face) / g.facexyz(face).Area;
  });
}

void uskCheckRPNaN(HcContext& c, int mode) {
  const UskPIGState& s = c.pig;
  if (!s.IsPIG) return;
  UskWorkArrays& w = c.uskWork;
  const UskGrid& g = c.ugrid.grid;
  if (mode == 3) {
    const std::int32_t ref = uskPressRefCell(c);
    // With a diagonal of 1e20 the solved correction of this cell is its right-hand side over 1e20,
    // practically 0. This has to be set before the solve.
    if (ref != 0) uskSystemOf(w, g.IpCVF, c.res).Ap(ref) = kPinned;
    return;
  }
  if (mode != 1 && mode != 2) return;
  const bool simple = mode == 1;
  const std::int32_t iphi = simple ? c.solve.iCurPHI : c.cas.PhiIdx.IPF;
  const TPhiInfo& p = c.cas.PhiINFO(iphi);
  const double relax = simple ? double{p.Relax} : 1.0;
  // Taken before the loop because the sum is collective and every process needs the same shift.
  const double r = referenceCorrection(c);
  const UskView<double> phi = uskView(c.fields.usF8, iphi);
  const UskView<const double> cor = uskView(std::as_const(w.clFCOR));
  TResidual& res = c.res;
  const UskListView& l = c.ugrid.PhaseCells;
  for (std::int32_t i = 1; i <= l.size(); ++i) {
    const std::int32_t P = l.at(i);
    const double d = cor(P);
    // The test comes before the cell is written, so the NaN never enters PHI; cells earlier in the
    // list have already been corrected.
    if (std::isnan(d)) {
      const UskView<const double> Rp = uskSystemOf(w, g.IpCVF, res).Rp;
      const std::span<const double> rp(Rp.p, static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1));
      const std::string sweep = "iSWEEP= " + std::to_string(c.loop.iSweep);
      if (simple) {
        uskInfoPrintMinMax(c, "SIMPLE::RP", rp);
        acError(c, " Correction NAN detected!", " PHI=" + ft::trimr(p.Name), sweep);
      } else {
        uskInfoPrintMinMax(c, "PISO::RP", rp);
        acError(c, " PISO P-Correction NAN detected!", sweep, "iCELL= " + std::to_string(P));
      }
      // Leaves the loop but not the function, so that this process still joins the collective
      // check at the end.
      break;
    }
    // A centre exactly at SizePIG counts as outside the zone, since the comparison is strict.
    const bool zone = s.SizePIG > g.cells(P).Centre[2];
    // With r 5, d 7 and relax 0.5, a cell in the zone moves by (7 − 5)·0.5 = 1 and one outside by
    // 3.5.
    const double delta = (zone ? d - r : d) * relax;
    const double v = std::max(p.MinValue, std::min(p.MaxValue, phi(P) + delta));
    phi(P) = v;
    if (simple) {
      // Records the correction as solved, before shift and relaxation, while the extremes below
      // take the limited new value.
      res.CurMaxCor = std::max(res.CurMaxCor, std::abs(d));
      res.CurMinPHI = std::min(res.CurMinPHI, v);
      res.CurMaxPHI = std::max(res.CurMaxPHI, v);
    }
  }
  acCheckErrors(c);
}

}  // namespace hc
