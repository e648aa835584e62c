// Totals over a boundary-surface patch (kind 4) and over a fluid-structure patch (kind 5) of
// either grid: the area-weighted mean, the extremes and the weighted sum and weight of a
// variable's boundary values, or of the interface temperature, and the heat flux through the
// interface. The periodic temperature forms its mean wall temperature from the sums; user
// formulas reach the same walkers for their patch means and totals.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "core/base/acContext.h"
#include "core/case/acModels.h"
#include "core/grid/stkIter.h"
#include "core/grid/uskLists.h"

namespace hc {

// For every CV q of patch p's box inside the calculation range with a non-zero side mask, and
// each side of its mask (bit 1 low X ... 32 high Z): f(q, nb, area), nb the CV beyond that side
// and area the face between the two (signed as stored). A side whose neighbour lies outside the
// held CVs is skipped. Nothing when the patch has no CV here.
template <class F>
void stkForEachPatchSide(const StkGridState& s, const TPatch& p, F&& f) {
  if (p.active != 1) return;
  stkForEachPatchCV(s, p, [&](const CvPos& q, std::int16_t flags) {
    const std::array<i32, 3> at{q.ix, q.iy, q.iz};
    for (int d = 0; d < 3; ++d)
      if (at[d] < s.R[d].ISF || at[d] > s.R[d].ISL) return;
    for (int k = 0; k < 6; ++k) {
      if ((flags & (1 << k)) == 0) continue;
      const int d = k / 2;
      const i32 step = k % 2 == 0 ? -1 : 1;
      std::array<i32, 3> nb = at, fc = at;
      nb[d] += step;
      if (step > 0) fc[d] += 1;
      if (nb[d] < s.R[d].IDF || nb[d] > s.R[d].IDL || fc[d] > s.R[d].IDL) continue;
      const cf::Array3<float>& area = stkAreas(s, axisOf(d));
      f(q, nb, area(fc[0], fc[1], fc[2]));
    }
  });
}

// The area-weighted values of a boundary-surface patch.
struct StkPatchStats {
  float mean = 0;
  float min = 1.0e20f, max = -1.0e20f;  // a NaN value leaves them as they are
  float sum = 0, weight = 0;            // Σ value·area and Σ area over every process
};

// The sums of a walker in double, the extremes in single precision (a NaN value leaves them).
struct StkPatchSamples {
  StkPatchStats r;
  double sum = 0, weight = 0;
  void add(double v, double w) {
    const double a = std::abs(w);
    sum += v * a;
    weight += a;
    const float v4 = static_cast<float>(v);
    if (v4 < r.min) r.min = v4;
    if (v4 > r.max) r.max = v4;
  }
  // Combined over the processes when parallel; the mean sum / (weight + 1e-24).
  StkPatchStats done(bool parallel);
};

// Every CV of the patch's box inside the calculation range with a non-zero side mask gives one
// sample per side of its mask: the value of field f (one variable's column of F8) in the CV
// beyond that side, weighted by the area of the face between the two. Sums in double; in a
// parallel run (parallel) the sums, the maximum and the minimum are combined over the processes
// (every process calls it, also one without the patch). mean = sum / (weight + 1e-24).
StkPatchStats stkAverageOnBS(const StkGridState& s, const StkArray3<double>& f, const TPatch& p,
                             bool parallel);

// The unstructured walker: every face of the patch's list gives one sample, the boundary value
// usFBV of variable iphi weighted by the face's area; combined over the processes as above.
StkPatchStats uskAverageOnBS(const UskGrid& g, const cf::Array<double, 2>& usFBV, std::int32_t iphi,
                             const TPatch& p, bool parallel);

// ---- fluid-structure patches ------------------------------------------------------------------
//
// One face between flow CV (cell) F and structure CV (cell) S has the flow-side conductance Kf
// and the structure-side conductance Ks. The interface temperature is
//   Ti = ((Kf + 1e-40)·Tf + Ks·Ts) / (Kf + Ks + 1e-40),
// Tf the TG of F and Ts the TS of S, so that a face without conductance on either side gives Tf;
// the series conductance is G = Kf·Ks / (Kf + Ks + 1e-40).
double acInterfaceTemp(double Kf, double Ks, double Tf, double Ts);

// What the structured interface walks read: TG and TS (null when absent), the porosity (null:
// none), the gas coefficient GamG, per axis the CV widths (element 0 is index 1), the structure
// conductivities GamS and the face areas, the X centres on a cylindrical grid (else null), the
// steps of the held position; W: the wall functions give the gas coefficient (the turbulence
// transport is active and the wall-function map exists); vofWall: the wall model's (the
// mixture's) conductance stands for the gas one (free surface without a turbulence model).
struct StkFSKit {
  const StkGridState* s = nullptr;
  const AcModelRegistry* models = nullptr;
  std::int32_t itg = 0;
  const double *TG = nullptr, *TS = nullptr;
  const float *porous = nullptr, *gam = nullptr, *radius = nullptr;
  std::array<const float*, 3> width{}, GamS{}, area{};
  std::array<Idx, 3> step{};
  bool W = false, vofWall = false, parallel = false;
};

// The kit over the context's arrays as they stand (the coefficients are not recomputed).
StkFSKit stkFSKit(HcContext& c);

// One flagged side of an interface patch: flow CV C, structure CV N at position pn, the axis
// (0 X, 1 Y, 2 Z), whether N lies on the high side; kg the flow-side conductance (the gas
// coefficient times the porosity of C over half the width of C), ks = 2 GamS(N) / D(N) (both
// over the radius of C for a Y side of a cylindrical grid), A the area of the shared face, por
// the porosity of C; whether C and N are this process's own (calculated) CVs.
struct StkFSSide {
  CvPos C;
  Idx pn = 0;
  int axis = 0;
  bool high = false;
  double kg = 0, ks = 0, A = 0, por = 1;
  bool ownC = false, ownN = false;
};

// f(side) for every flagged side of patch p in the box as this process holds it (halo CVs
// included), K outermost and I innermost, the sides of a CV in the order high X, low X, high Y,
// low Y, high Z, low Z. A side whose neighbour lies outside the held CVs is skipped.
template <class F>
void stkForEachFSSide(const StkFSKit& k, const TPatch& p, F&& f) {
  if (p.active != 1) return;
  const StkGridState& s = *k.s;
  const auto inside = [](const StkRange& r, i32 i) { return i >= r.ISF && i <= r.ISL; };
  static constexpr std::int16_t kBits[6] = {2, 1, 8, 4, 32, 16};
  stkForEachPatchCV(s, p, [&](const CvPos& C, std::int16_t word) {
    const Idx pc = C.p;
    const double por = k.porous != nullptr ? double{k.porous[pc]} : 1.0;
    const double own = k.gam[pc];
    const double gc = (k.W ? acWallGamma(*k.models, {k.itg, C, 0, 0, own}) : own) * por;
    for (int side = 0; side < 6; ++side) {
      if ((word & kBits[side]) == 0) continue;
      const int a = side / 2;
      const bool high = side % 2 == 0;
      const std::size_t ua = static_cast<std::size_t>(a);
      const i32 i = C.index(axisOf(a));
      const i32 j = high ? i + 1 : i - 1;
      if (j < s.R[ua].IDF || j > s.R[ua].IDL) continue;
      StkFSSide sd;
      sd.C = C;
      sd.pn = pc + (high ? k.step[ua] : -k.step[ua]);
      sd.axis = a;
      sd.high = high;
      const double h = 0.5 * double{k.width[ua][i - 1]};
      sd.kg = (k.vofWall ? acWallGamma(*k.models, {k.itg, C, 0, h, gc}) : gc) / h;
      sd.ks = 2.0 * double{k.GamS[ua][sd.pn]} / double{k.width[ua][j - 1]};
      if (a == 1 && k.radius != nullptr) {
        sd.kg /= k.radius[C.ix - 1];
        sd.ks /= k.radius[C.ix - 1];
      }
      sd.A = std::abs(double{k.area[ua][high ? sd.pn : pc]});
      sd.por = por;
      sd.ownC = inside(s.R[0], C.ix) && inside(s.R[1], C.iy) && inside(s.R[2], C.iz);
      const i32 nb[3] = {a == 0 ? j : C.ix, a == 1 ? j : C.iy, a == 2 ? j : C.iz};
      sd.ownN = inside(s.R[0], nb[0]) && inside(s.R[1], nb[1]) && inside(s.R[2], nb[2]);
      f(sd);
    }
  });
}

// The interface temperature of fluid-structure patch p: one sample per flagged side of each of
// the process's own CVs of the box, Ti weighted by the plain area of the face; combined over
// the processes as the boundary walkers are. Nothing without TS.
StkPatchStats stkAverageOnFS(const StkFSKit& k, const TPatch& p);

// The heat flux through patch p from the structure into the flow, Σ (Ts − Tf)·G·A·por over the
// sides of the process's own CVs, summed over the processes: that value when iphi is TG, its
// negative for any other variable. 0 without TS.
double stkHeatFluxFS(const StkFSKit& k, const TPatch& p, std::int32_t iphi);

// What the unstructured interface walks read: the grid, TG and TS (their columns of usF8), the
// gas coefficient clGamG, the structure conductivities per axis, the porosity (null: none);
// wall: the wall model's coefficient of TG stands for clGamG (free surface without a turbulence
// model, or wall functions on).
struct UskFSKit {
  const UskGrid* g = nullptr;
  const AcModelRegistry* models = nullptr;
  std::int32_t itg = 0, its = 0;
  const cf::Array<double, 2>* F8 = nullptr;
  const cf::Array<float, 2>* gam = nullptr;
  std::array<const cf::Array<float, 2>*, 3> GamS{};
  const cf::Array<float, 2>* porous = nullptr;
  bool wall = false, parallel = false;
};

// The kit over the context's arrays as they stand.
UskFSKit uskFSKit(HcContext& c);

// |n·(x_face − x_cell)|, the distance of a cell centre from the plane of inner face r.
double uskFacePlaneDistance(const UskGrid& g, const UskFaceXYZ& r, std::int32_t cell);

// One contact face: its flow cell F and structure cell S (unsigned, from the face's record
// whatever the sign of a list entry), whether F is one of the process's own cells, the two
// conductances (Kf the flow coefficient over the normal distance of F from the face plane, Ks
// the structure conductivity of the axis of the largest normal component over that of S) and
// the face area times the porosity of F.
struct UskFSFace {
  std::int32_t F = 0, S = 0;
  bool ownF = false;
  double Kf = 0, Ks = 0, w = 0;
};
UskFSFace uskFSFace(const UskFSKit& k, std::int32_t face);

// The unstructured walkers over the faces of patch p's list: a face whose flow cell is not one
// of the process's own cells is skipped, so that a face on a seam counts once; Ti weighted by
// the face area times the porosity of F, and the heat flux Σ (Ts − Tf)·G·w; combined over the
// processes as above.
StkPatchStats uskAverageOnFS(const UskFSKit& k, const TPatch& p);
double uskHeatFluxFS(const UskFSKit& k, const TPatch& p, std::int32_t iphi);

}  // namespace hc
