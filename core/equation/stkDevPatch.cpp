/*
 * Reduces the values on boundary and fluid-structure patches to area-weighted statistics or to a
 * heat flux, on the structured and the unstructured grid. The interface functions read through a
 * kit of pointers built beforehand from the context, while the boundary averages take their arrays
 * directly. Samples gather locally in double and are combined at the end of a walk. In a parallel
 * run the processes therefore have to make the same calls in the same order, even where a patch
 * contributes nothing.
 */
#include "core/equation/stkDevPatch.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "core/case/acCore.h"
#include "core/case/acScheme.h"
#include "core/equation/uskSrc.h"
#include "parall/mpReduce.h"

namespace hc {

// Overwrites the local sums with the global ones, so a second parallel call on the same object
// would add them up again. Without samples the mean is 0, and min and max keep their start values
// 1e20 and -1e20.
StkPatchStats StkPatchSamples::done(bool parallel) {
  if (parallel) {
    mpSUM2_8(sum, weight);
    mpMAX_4(r.max);
    mpMIN_4(r.min);
  }
  r.sum = static_cast<float>(sum);
  r.weight = static_cast<float>(weight);
  // Divides the double totals rather than the narrowed floats; the small term only matters when
  // the weight is 0.
  r.mean = static_cast<float>(sum / (weight + double{1.0e-24f}));
  return r;
}

namespace {

double summed(double total, bool parallel) {
  if (parallel) mpSUM_8(total);
  return total;
}

}  // namespace

// The result is a true distance only for a normal of unit length. Normal (0, 0, -1), face centre z
// = 2 and cell centre z = 1.5 give |-0.5| = 0.5, so the normal's direction does not matter.
double uskFacePlaneDistance(const UskGrid& g, const UskFaceXYZ& r, std::int32_t cell) {
  double d = 0;
  for (std::size_t a = 0; a < 3; ++a) d += r.Normal[a] * (r.Centre[a] - g.cells(cell).Centre[a]);
  return std::abs(d);
}

StkPatchStats stkAverageOnBS(const StkGridState& s, const StkArray3<double>& f, const TPatch& p,
                             bool parallel) {
  StkPatchSamples sm;
  stkForEachPatchSide(s, p, [&](const CvPos&, const std::array<i32, 3>& nb, float area) {
    sm.add(f(nb[0], nb[1], nb[2]), area);
  });
  return sm.done(parallel);
}

StkPatchStats uskAverageOnBS(const UskGrid& g, const cf::Array<double, 2>& usFBV, std::int32_t iphi,
                             const TPatch& p, bool parallel) {
  StkPatchSamples sm;
  for (i32 i = 0; i < p.NoFaces; ++i) {
    // List entries may carry a sign; the magnitude is the face number. No ownership is tested
    // here, so each listed face counts on the process that lists it.
    const i32 face = std::abs(p.fcLIst[static_cast<std::size_t>(i)]);
    sm.add(usFBV(face, iphi), g.facebs(face).Area);
  }
  return sm.done(parallel);
}

// The side that conducts better pulls the result towards its own temperature: Kf = 1, Ks = 3, Tf =
// 300, Ts = 400 give 1500 / 4 = 375.
double acInterfaceTemp(double Kf, double Ks, double Tf, double Ts) {
  return ((Kf + 1e-40) * Tf + Ks * Ts) / (Kf + Ks + 1e-40);
}

StkFSKit stkFSKit(HcContext& c) {
  const StkGridState& s = c.stk;
  const cf::StkGrid& g = s.g;
  StkWorkArrays& w = c.stkWork;
  const AcPhiIndex& x = c.cas.PhiIdx;
  StkFSKit k;
  k.s = &s;
  k.models = &c.models;
  k.itg = x.ITG;
  // An index of 0 means the variable is absent; the pointer then stays null, which the walks test
  // before reading.
  if (x.ITG != 0) k.TG = c.fields.F8.view().column(x.ITG).data;
  if (x.ITS != 0) k.TS = c.fields.F8.view().column(x.ITS).data;
  k.porous = hc::raw(c.marr.s.Porous);
  k.gam = w.GamG.span().data();
  k.radius = g.cartesian() ? nullptr : g.x.span().data();
  for (const Axis a : kAxes) {
    k.width[ax(a)] = stkWidths(s, a).span().data();
    k.GamS[ax(a)] = w.dir[ax(a)].GamS.span().data();
    k.area[ax(a)] = stkAreas(s, a).span().data();
    k.step[ax(a)] = stkiter::stride(s, a);
  }
  k.W = c.stkBC.wall.MapWALLTUR != nullptr && acTurbTransportActive(acTurbSweepState(c));
  k.vofWall = x.IVOF != 0 && !c.turb.on();
  k.parallel = c.run.IsParallel;
  return k;
}

StkPatchStats stkAverageOnFS(const StkFSKit& k, const TPatch& p) {
  StkPatchSamples sm;
  // Only the walk is skipped when a temperature is missing; the reduction below still runs.
  if (k.TG != nullptr && k.TS != nullptr)
    stkForEachFSSide(k, p, [&](const StkFSSide& sd) {
      // The walk also visits halo CVs, so this test keeps a side on a seam from being counted by
      // two processes.
      if (!sd.ownC) return;
      sm.add(acInterfaceTemp(sd.kg, sd.ks, k.TG[sd.C.p], k.TS[sd.pn]), sd.A);
    });
  return sm.done(k.parallel);
}

double stkHeatFluxFS(const StkFSKit& k, const TPatch& p, std::int32_t iphi) {
  double total = 0;
  if (k.TG != nullptr && k.TS != nullptr)
    stkForEachFSSide(k, p, [&](const StkFSSide& sd) {
      if (!sd.ownC) return;
      // Two conductances in series: kg = 1 and ks = 3 give 0.75 per unit area, and 0 on either
      // side stops the flux.
      const double G = sd.kg * sd.ks / (sd.kg + sd.ks + 1e-40) * sd.A * sd.por;
      total += (k.TS[sd.pn] - k.TG[sd.C.p]) * G;
    });
  total = summed(total, k.parallel);
  return iphi == k.itg ? total : -total;
}

UskFSKit uskFSKit(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  UskWorkArrays& w = c.uskWork;
  UskFSKit k;
  k.g = &c.ugrid.grid;
  k.models = &c.models;
  k.itg = x.ITG;
  k.its = x.ITS;
  k.F8 = &c.fields.usF8;
  k.gam = &w.clGamG;
  for (int d = 0; d < 3; ++d) k.GamS[static_cast<std::size_t>(d)] = &w.clGamS(d);
  k.porous = c.marr.u.Porous.allocated() ? &c.marr.u.Porous : nullptr;
  k.wall = (x.IVOF != 0 && !c.turb.on()) || uskWallFunctionsOn(c);
  k.parallel = c.run.IsParallel;
  return k;
}

UskFSFace uskFSFace(const UskFSKit& k, std::int32_t face) {
  const UskGrid& g = *k.g;
  const UskFaceXYZ& r = g.facexyz(face);
  const UskContactSides sides = uskContactSides(r);
  UskFSFace f;
  f.F = std::abs(sides.flow);
  f.S = std::abs(sides.solid);
  // Own cells are numbered up to IsCVL; higher numbers are not this process's.
  f.ownF = f.F <= g.IsCVL;
  const double nx = std::abs(r.Normal[0]), ny = std::abs(r.Normal[1]), nz = std::abs(r.Normal[2]);
  const std::size_t axis = nx > ny && nx > nz ? 0 : ny > nx && ny > nz ? 1 : 2;
  const double dF = uskFacePlaneDistance(g, r, f.F);
  const double own = (*k.gam)(f.F, 1);
  // The wall model replaces the coefficient, not the conductance, so both cases are divided by dF.
  f.Kf = (k.wall ? acWallGamma(*k.models, {k.itg, {}, f.F, dF, own}) : own) / dF;
  f.Ks = double{(*k.GamS[axis])(f.S, 1)} / uskFacePlaneDistance(g, r, f.S);
  f.w = r.Area * (k.porous != nullptr ? double{(*k.porous)(f.F, 1)} : 1.0);
  return f;
}

namespace {

// f(face record, Tf, Ts) for every face of patch p's list whose flow cell is the process's own.
template <class F>
void forOwnFSFaces(const UskFSKit& k, const TPatch& p, F&& f) {
  // Returning here leaves the caller's total at 0, and the caller still goes on to its reduction.
  if (k.itg == 0 || k.its == 0) return;
  const cf::Array<double, 2>& F8 = *k.F8;
  for (i32 i = 0; i < p.NoFaces; ++i) {
    const UskFSFace r = uskFSFace(k, std::abs(p.fcLIst[static_cast<std::size_t>(i)]));
    if (r.ownF) f(r, F8(r.F, k.itg), F8(r.S, k.its));
  }
}

}  // namespace

StkPatchStats uskAverageOnFS(const UskFSKit& k, const TPatch& p) {
  StkPatchSamples sm;
  forOwnFSFaces(k, p, [&](const UskFSFace& r, double tf, double ts) {
    sm.add(acInterfaceTemp(r.Kf, r.Ks, tf, ts), r.w);
  });
  return sm.done(k.parallel);
}

double uskHeatFluxFS(const UskFSKit& k, const TPatch& p, std::int32_t iphi) {
  double total = 0;
  forOwnFSFaces(k, p, [&](const UskFSFace& r, double tf, double ts) {
    total += (ts - tf) * r.Kf * r.Ks / (r.Kf + r.Ks + 1e-40) * r.w;
  });
  total = summed(total, k.parallel);
  // Heat gained by the flow is lost by the structure, hence the opposite sign for other variables.
  return iphi == k.itg ? total : -total;
}

}  // namespace hc
