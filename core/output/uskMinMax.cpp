/*
 * Scans one process's cells for the smallest and largest stored values, reduces these over the
 * processes and prints them on process 0. The structure temperature table goes to the listing
 * through a begin, scan and end sequence, with AcMinMaxTS carrying the patch numbers and extremes
 * between the steps. The per-variable report does its scan in one function and writes to the
 * console. Both reductions are collective, so the processes must reach them together.
 */
#include "core/output/uskMinMax.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acSpeData.h"
#include "core/grid/uskIter.h"
#include "fmpich/ntMpich.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

// The starting extremes: a minimum at or above 1e15 was never lowered by a cell.
constexpr double kNoMin = 1e20;
constexpr double kNoMax = -1e20;
constexpr double kSeenMin = 1e15;

void listingLine(HcContext& c, std::string_view line) {
  if (c.run.MyID == 0 && c.units.isOpen(kLuListing)) c.units[kLuListing].file.write_line(line);
}

// The extremes of every process, element by element.
void reduceExtremes(const HcContext& c, std::vector<double>& lo, std::vector<double>& hi) {
  if (!c.run.IsParallel) return;
  const int n = static_cast<int>(lo.size());
  // The copies keep send and receive buffers apart, as MPI requires of a reduction that is not
  // done in place.
  const std::vector<double> mylo = lo, myhi = hi;
  ntAllReduceMinR8(mylo.data(), lo.data(), n);
  ntAllReduceMaxR8(myhi.data(), hi.data(), n);
}

// The cell list code of a variable's phase: the flow cells for Phase 2, 3 and 4, the
// structure cells for 5, every cell otherwise.
int phaseCells(std::int32_t Phase) {
  if (Phase == 2 || Phase == 3 || Phase == 4) return kUskPhaseFlow;
  if (Phase == kUskPhaseStruct) return kUskPhaseStruct;
  return kUskPhaseSpace;
}

}  // namespace

bool acMinMaxTSBegin(HcContext& c, AcMinMaxTS& t) {
  t = {};
  if (!c.cas.Main.isSteady || c.cas.PhiIdx.ITS == 0) return false;
  listingLine(c, "");
  listingLine(c, "=========== Min/Max TS in STRUCT patches ====================");
  listingLine(c, " #   NamePath      TS(min)       TS(Max)");
  listingLine(c, " ----------------------------------------------");
  // Every volume patch in one reduction: the patches of Type 1 in patch order.
  for (std::int32_t ip = 1; ip <= c.cas.Patches.size(); ++ip)
    if (c.cas.Patches(ip).Type == cf::kObjVolume) t.volumes.push_back(ip);
  // Entry k of lo and hi belongs to volumes[k]. The reduction pairs entries by position, so the
  // processes need equally long arrays in the same patch order.
  t.lo.assign(t.volumes.size(), kNoMin);
  t.hi.assign(t.volumes.size(), kNoMax);
  return true;
}

void acMinMaxTSEnd(HcContext& c, AcMinMaxTS& t) {
  const std::vector<std::int32_t>& volumes = t.volumes;
  std::vector<double>&lo = t.lo, &hi = t.hi;
  reduceExtremes(c, lo, hi);
  // T0 is added only on output, since a constant shift does not change which cell is extreme: with
  // T0 = 273.15, a stored 20 is listed as 293.15.
  const double T0 = c.cas.T0;
  for (std::size_t k = 0; k < volumes.size(); ++k)
    if (lo[k] < kSeenMin)
      listingLine(
          c, ft::fwrite("(i4,1x,a,2(1x,1Pg13.5))",
                        {std::int64_t{volumes[k]}, acFixChars(c.cas.Patches(volumes[k]).Name, 16),
                         lo[k] + T0, hi[k] + T0}));
}

void uskMinMaxTSReport(HcContext& c) {
  const cf::Array<double, 2>& F = c.fields.usF8;
  const std::int32_t ITS = c.cas.PhiIdx.ITS;
  AcMinMaxTS t;
  if (!acMinMaxTSBegin(c, t)) return;
  for (std::size_t k = 0; k < t.volumes.size(); ++k) {
    const TPatch& p = c.cas.Patches(t.volumes[k]);
    for (std::int32_t j = 0; j < p.NoCells && j < static_cast<std::int32_t>(p.clLIst.size()); ++j) {
      const double ts = F(p.clLIst[static_cast<std::size_t>(j)], ITS);
      // With ts as the second argument, a NaN fails the comparison inside std::min and std::max
      // and leaves the extremes unchanged.
      t.lo[k] = std::min(t.lo[k], ts);
      t.hi[k] = std::max(t.hi[k], ts);
    }
  }
  acMinMaxTSEnd(c, t);
}

void uskOutMinMaxPHI(HcContext& c) {
  if (c.cas.Main.isSteady || !acSpeDatIsTrue(c, "IsOutMinMaxPHI")) return;
  const std::int32_t iTIME = c.loop.iTime;
  // With NoOutTime = 10 the report comes at steps 1, 10, 20 and so on.
  if (iTIME != 1 && iTIME % c.ctl.NoOutTime != 0) return;
  const std::int32_t NoPHI = c.cas.Main.NoPHI;
  std::vector<double> lo(static_cast<std::size_t>(NoPHI), kNoMin);
  std::vector<double> hi(static_cast<std::size_t>(NoPHI), kNoMax);
  const cf::Array<double, 2>& F = c.fields.usF8;
  for (std::int32_t i = 1; i <= NoPHI; ++i) {
    double& mn = lo[static_cast<std::size_t>(i - 1)];
    double& mx = hi[static_cast<std::size_t>(i - 1)];
    uskForEachPhaseKindCell(c.ugrid, phaseCells(c.cas.PhiINFO(i).Phase), [&](std::int32_t k) {
      const double v = F(k, i);
      // The two tests are independent because the first value must set both extremes: 5 is above
      // -1e20 and also below 1e20.
      if (std::isnan(mx) || v > mx) mx = v;
      if (std::isnan(mn) || v < mn) mn = v;
    });
  }
  // Must precede the return of the other processes, or process 0 would wait in the reduction for
  // them.
  reduceExtremes(c, lo, hi);
  if (c.run.MyID != 0) return;
  for (std::int32_t i = 1; i <= NoPHI; ++i)
    os::writeconsole(ft::trimr(ft::fwrite(
        "(a,2(1PG9.2,a))",
        {"*Min/Max(" + ft::trimr(c.cas.PhiINFO(i).Name) + ") = {",
         lo[static_cast<std::size_t>(i - 1)], " .. ", hi[static_cast<std::size_t>(i - 1)], " }"})));
}

}  // namespace hc
