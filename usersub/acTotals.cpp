/*
 * Answers requests for the mean, minimum and maximum of a variable, its heat flux through a
 * structure interface, and patch areas and volumes, on either grid kind. The callers pass names;
 * these are resolved to indices first, and a name not found gives a line in the listing and a
 * result of 0. The patch kind then picks the walker, which gathers values with their weights over
 * this process's own cells. In a parallel run the sums are joined over the processes afterwards,
 * so such a call has to be made on all of them. Interface results also need the diffusion
 * coefficients of TG and TS formed just before.
 */
#include "usersub/acTotals.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/equation/stkHeat.h"
#include "core/equation/uskDiffCoef.h"
#include "core/equation/uskFVE.h"
#include "core/grid/uskService.h"
#include "ftools/atString.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr int kMsgPatchNotFound = 49;
constexpr int kMsgVarNotFound = 124;

// One line ":-( <who>: <text>" to the listing, on process 0 and only while the listing is open.
void failLine(HcContext& c, std::string_view who, const std::string& text) {
  // The other processes return silently, so a failed call made by the whole run leaves one line
  // and not one per process.
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  c.units[kLuListing].file.write_line(":-( " + std::string(who) + ": " + text);
}

// A catalogue text without its trailing blanks followed by the name in double quotes.
std::string named(HcContext& c, int msg, std::string_view name) {
  return ft::trimr(std::string(acMsg(c.msg, msg))) + "\"" + ft::trimr(std::string(name)) + "\"";
}

std::string unsupported(i32 kind) {
  // A kind outside the name table takes entry 0, which keeps the index within bounds for whatever
  // number a patch carries.
  const std::string_view n = kind >= 0 && kind < static_cast<i32>(kAcPatchKindNames.size())
                                 ? kAcPatchKindNames[kind]
                                 : kAcPatchKindNames[0];
  return "Патч типа =\"" + ft::trimr(std::string(n)) + "\" ПОКА НЕ ПОДДЕРЖИВАЕТСЯ !!!!";
}

// The variable and the patch of a call, the patch tested first; 0 in either after its line.
struct Lookup {
  i32 iphi = 0, ipatch = 0;
  bool ok() const { return iphi != 0 && ipatch != 0; }
};
// Both names are searched whatever the first result, but only one line is written: with patch and
// variable both unknown, the listing names the patch alone. Callers test ok() before using either
// index, since 0 is no valid entry.
Lookup lookUp(HcContext& c, std::string_view who, std::string_view var, std::string_view patch) {
  Lookup l;
  l.ipatch = acFindPatch(c.cas, c.tools.os, patch);
  l.iphi = acFindPhi(c.cas, c.tools.os, var);
  if (l.ipatch == 0) {
    failLine(c, who, named(c, kMsgPatchNotFound, patch));
  } else if (l.iphi == 0) {
    failLine(c, who, named(c, kMsgVarNotFound, var));
  }
  return l;
}

// Both ends of ISF..ISL belong to the range. The patch walk may yield CVs outside it, and these
// must not enter this process's sums.
bool inCalc(const StkGridState& s, const CvPos& q) {
  return q.ix >= s.R[0].ISF && q.ix <= s.R[0].ISL && q.iy >= s.R[1].ISF && q.iy <= s.R[1].ISL &&
         q.iz >= s.R[2].ISF && q.iz <= s.R[2].ISL;
}

// The structured CVs of patch p in the calculation range: f(q, flags).
template <class F>
void forCalcPatchCVs(const StkGridState& s, const TPatch& p, F&& f) {
  // An inactive patch yields no CVs; the callers still go on to done() with an empty sample set.
  if (p.active != 1) return;
  stkForEachPatchCV(s, p, [&](const CvPos& q, std::int16_t flags) {
    if (inCalc(s, q)) f(q, flags);
  });
}

// The structure interface walkers' coefficients: those of TG and TS formed first.
StkFSKit stkPreparedFS(HcContext& c) {
  stkCalcGamTG(c);
  stkCalcGamTS(c);
  return stkFSKit(c);
}
UskFSKit uskPreparedFS(HcContext& c) {
  // One coefficient view over the work arrays serves both calls; the kit is taken only after they
  // have filled it.
  UskDiffCoef gam = uskDiffCoefOf(c.uskWork);
  uskCalcGamTG(c, gam);
  uskCalcGamTS(c, gam);
  return uskFSKit(c);
}

}  // namespace

// Each CV's value is weighted by its volume, so a large CV pulls the mean more than a small one.
StkPatchStats stkAverageInVolume(HcContext& c, std::int32_t iphi, std::int32_t ipatch) {
  const StkGridState& s = c.stk;
  const StkArray3<double> f = c.views.F8.column(iphi);
  StkPatchSamples sm;
  forCalcPatchCVs(s, c.cas.Patches(ipatch), [&](const CvPos& q, std::int16_t) {
    sm.add(f(q.ix, q.iy, q.iz), s.volume(q.ix, q.iy, q.iz));
  });
  return sm.done(c.run.IsParallel);
}

StkPatchStats uskAverageInVolume(HcContext& c, std::int32_t iphi, std::int32_t ipatch) {
  const TPatch& p = c.cas.Patches(ipatch);
  const UskGrid& g = c.ugrid.grid;
  StkPatchSamples sm;
  for (i32 i = 0; i < p.NoCells; ++i) {
    // List entries may be signed; only the magnitude is the cell number.
    const i32 cell = std::abs(p.clLIst[static_cast<std::size_t>(i)]);
    if (cell > g.IsCVL) continue;  // a halo cell counts on its own process
    sm.add(c.fields.usF8(cell, iphi), g.cells(cell).Volume);
  }
  return sm.done(c.run.IsParallel);
}

StkPatchStats stkAverageOnSurface(HcContext& c, std::int32_t iphi, std::int32_t ipatch) {
  const StkGridState& s = c.stk;
  const StkArray3<double> f = c.views.F8.column(iphi);
  StkPatchSamples sm;
  forCalcPatchCVs(s, c.cas.Patches(ipatch), [&](const CvPos& q, std::int16_t flags) {
    double a = 0;
    // Bit k stands for one face of the CV: k / 2 is the direction and an odd k the high side. For
    // k = 3 that is direction 1 (Y), high side, so the area is read at iy + 1, the low face of the
    // next CV. A CV with several flagged faces enters once, weighted by the sum of their areas.
    for (int k = 0; k < 6; ++k) {
      if ((flags & (1 << k)) == 0) continue;
      std::array<i32, 3> fc{q.ix, q.iy, q.iz};
      if (k % 2 == 1) fc[static_cast<std::size_t>(k / 2)] += 1;  // the high face
      a += std::abs(double{stkAreas(s, axisOf(k / 2))(fc[0], fc[1], fc[2])});
    }
    sm.add(f(q.ix, q.iy, q.iz), a);
  });
  return sm.done(c.run.IsParallel);
}

StkPatchStats uskAverageOnSurface(HcContext& c, std::int32_t iphi, std::int32_t ipatch) {
  const TPatch& p = c.cas.Patches(ipatch);
  const UskGrid& g = c.ugrid.grid;
  StkPatchSamples sm;
  // Entry i of the face list belongs with entry i of the cell list, so the walk stops at the
  // shorter of the face count and the cell list.
  const i32 n = std::min<i32>(p.NoFaces, static_cast<i32>(p.clLIst.size()));
  for (i32 i = 0; i < n; ++i) {
    const i32 face = std::abs(p.fcLIst[static_cast<std::size_t>(i)]);
    const i32 cell = std::abs(p.clLIst[static_cast<std::size_t>(i)]);
    // A face whose cell is a halo cell is left to the process that owns the cell.
    if (cell > g.IsCVL) continue;
    sm.add(c.fields.usF8(cell, iphi), g.facexyz(face).Area);
  }
  return sm.done(c.run.IsParallel);
}

float stkAverageSect(HcContext& c, std::int32_t iphi, std::int32_t axis, float lo, float hi) {
  const StkGridState& s = c.stk;
  const i32 phase = c.cas.PhiINFO(iphi).Phase;
  // Picks the map bits a CV must share to be counted: flow for phases 2 to 4, structure for phase
  // 5, the mask 6 for the rest.
  const i32 mask = phase >= 2 && phase <= 4 ? kMapFlow : phase == 5 ? kMapStruct : 6;
  double sum = 0, weight = 0;
  if (axis >= 1 && axis <= 3) {
    const StkArray3<double> f = c.views.F8.column(iphi);
    const cf::Array1<float>& xp = stkCentres(s, axisOf(axis - 1));
    for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
      for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
        for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
          if ((s.mapcv(ix, iy, iz) & mask) == 0) continue;
          const float x = xp(axis == 1 ? ix : axis == 2 ? iy : iz);
          // A CV counts whole or not at all, by its centre, with both limits included: for lo =
          // 0.1 and hi = 0.2 a centre at 0.15 brings its full volume even if its faces lie
          // outside.
          if (x < lo || x > hi) continue;
          const double v = s.volume(ix, iy, iz);
          sum += v * f(ix, iy, iz);
          weight += v;
        }
  }
  // Stands outside the axis test so that a process that summed nothing still joins the reduction.
  if (c.run.IsParallel) mpSUM2_8(sum, weight);
  // The tiny term keeps an empty section from dividing 0 by 0: the result is then 0. Against a
  // real cell volume it is lost in rounding.
  return static_cast<float>(sum / (weight + double{1.0e-24f}));
}

float uskAverageSect(HcContext& c, std::int32_t iphi, std::int32_t axis, float lo, float hi) {
  const UskGrid& g = c.ugrid.grid;
  const i32 phase = c.cas.PhiINFO(iphi).Phase;
  double sum = 0, weight = 0;
  // Phase 0 has no cell list here, so such a variable gives 0, as does an axis outside 1 to 3.
  if (axis >= 1 && axis <= 3 && phase != 0) {
    const int list = phase >= 2 && phase <= 4 ? kUskPhaseFlow
                     : phase == 5             ? kUskPhaseStruct
                                              : kUskPhaseSpace;
    const UskListView l = uskCellList(c.ugrid, list);
    for (i32 k = 1; k <= l.own(); ++k) {
      const i32 cell = l.at(k);
      const float x = g.cells(cell).Centre[static_cast<std::size_t>(axis - 1)];
      if (x < lo || x > hi) continue;
      const double v = g.cells(cell).Volume;
      sum += v * c.fields.usF8(cell, iphi);
      weight += v;
    }
  }
  if (c.run.IsParallel) mpSUM2_8(sum, weight);
  return static_cast<float>(sum / (weight + double{1.0e-24f}));
}

void acAverageMinMaxPHI(HcContext& c, std::string_view var, std::string_view patch, float& mean,
                        float& min, float& max) {
  constexpr std::string_view kWho = "acAverage/Min/MaxPHI";
  // Set before the lookup, so every early return leaves zeros in the caller's variables.
  mean = min = max = 0;
  const Lookup l = lookUp(c, kWho, var, patch);
  if (!l.ok()) return;
  const i32 kind = c.cas.Patches(l.ipatch).Type;
  const bool usk = c.cas.IsUnstructured;
  const TPatch& p = c.cas.Patches(l.ipatch);
  StkPatchStats st;
  if (kind == cf::kObjBS) {
    // Boundary values of the unstructured grid have their own array, usFBV; the structured grid
    // reads them from the variable's F8 column.
    st = usk ? uskAverageOnBS(c.ugrid.grid, c.fields.usFBV, l.iphi, p, c.run.IsParallel)
             : stkAverageOnBS(c.stk, c.views.F8.column(l.iphi), p, c.run.IsParallel);
  } else if (kind == cf::kObjVolume) {
    st = usk ? uskAverageInVolume(c, l.iphi, l.ipatch) : stkAverageInVolume(c, l.iphi, l.ipatch);
  } else if (kind == cf::kObjSurface) {
    st = usk ? uskAverageOnSurface(c, l.iphi, l.ipatch) : stkAverageOnSurface(c, l.iphi, l.ipatch);
  } else if (kind == cf::kObjFSFace && l.iphi == c.cas.PhiIdx.ITG) {
    st = usk ? uskAverageOnFS(uskPreparedFS(c), p) : stkAverageOnFS(stkPreparedFS(c), p);
  } else {
    failLine(c, kWho, unsupported(kind));
    return;
  }
  mean = st.mean;
  min = st.min;
  max = st.max;
}

float acTotFluxPHI(HcContext& c, std::string_view var, std::string_view patch) {
  constexpr std::string_view kWho = "acTotFluxPHI";
  const Lookup l = lookUp(c, kWho, var, patch);
  if (!l.ok()) return 0;
  const TPatch& p = c.cas.Patches(l.ipatch);
  const bool usk = c.cas.IsUnstructured;
  const char* tally = usk ? "uskTotSourceFlux" : "stkTotSourceFlux";
  switch (p.Type) {
    case cf::kObjFSFace: {
      // The interface heat flux of TG and TS, plus the tally of the sources on the patch: a
      // patch without sources of the variable adds nothing; the tally itself is not built yet.
      if (acFindSource(c.cas, l.ipatch, l.iphi) != 0) {
        acStopNotAvailable(c, tally, "acTotFluxPHI");
        return 0;
      }
      const AcPhiIndex& x = c.cas.PhiIdx;
      // An interface patch carries a flux for TG and TS only; another variable returns 0 with no
      // line in the listing.
      if (l.iphi != x.ITG && l.iphi != x.ITS) return 0;
      const double q = usk ? uskHeatFluxFS(uskPreparedFS(c), p, l.iphi)
                           : stkHeatFluxFS(stkPreparedFS(c), p, l.iphi);
      return static_cast<float>(q);
    }
    case cf::kObjVolume:
    case cf::kObjSurface:
    case cf::kObjPoint:
      acStopNotAvailable(c, tally, "acTotFluxPHI");
      return 0;
    case cf::kObjBS:
      acStopNotAvailable(c, usk ? "uskTotBoundFlux" : "stkTotBoundFlux", "acTotFluxPHI");
      return 0;
    default:
      failLine(c, kWho, unsupported(p.Type));
      return 0;
  }
}

float acAreaPatch(HcContext& c, std::string_view patch) {
  const i32 ip = acFindPatch(c.cas, c.tools.os, patch);
  if (ip == 0) {
    failLine(c, "acAreaPatch", named(c, kMsgPatchNotFound, patch));
    return 0;
  }
  // The stored mesh area of the patch is returned as it stands, with no walk over faces and no
  // reduction here.
  return c.cas.Patches(ip).AreaMesh;
}

float acVolPatch(HcContext& c, std::string_view patch) {
  // The name "#" asks for the volume of the whole domain; trailing blanks are dropped first, so a
  // padded "#" matches too.
  if (ft::trimr(std::string(patch)) == "#") {
    // The sum in double: a float sum stops growing past about 2^24 comparable cells.
    double v = 0;
    if (c.cas.IsUnstructured) {
      const UskGrid& g = c.ugrid.grid;
      // Only own cells are added. Halo cells would be counted again by their owners once the
      // processes' sums are joined.
      for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) v += g.cells(k).Volume;
    } else {
      const StkGridState& s = c.stk;
      for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
        for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
          for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) v += s.volume(ix, iy, iz);
    }
    // The reduction comes before the narrowing to float, so the total is rounded once.
    if (c.run.IsParallel) mpSUM_8(v);
    return static_cast<float>(v);
  }
  const i32 ip = acFindPatch(c.cas, c.tools.os, patch);
  if (ip == 0) {
    failLine(c, "acVolPatch", named(c, kMsgPatchNotFound, patch));
    return 0;
  }
  return c.cas.Patches(ip).VolMesh;
}

// Only the variable name is checked here. An axis such as 4 writes no line and comes back as 0
// from the section functions.
float acAverageSect(HcContext& c, std::string_view var, std::int32_t axis, float lo, float hi) {
  const i32 iphi = acFindPhi(c.cas, c.tools.os, var);
  if (iphi == 0) {
    failLine(c, "acAverageSect", named(c, kMsgVarNotFound, var));
    return 0;
  }
  return c.cas.IsUnstructured ? uskAverageSect(c, iphi, axis, lo, hi)
                              : stkAverageSect(c, iphi, axis, lo, hi);
}

}  // namespace hc
