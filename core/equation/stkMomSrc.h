// The source terms of the structured momentum equations UGX, UGY, UGZ, added while the equation
// of a velocity component is assembled (stkApplyModelTerms, core/equation/stkSrc.h, calls them in
// this order: main sources, porous resistance when the case has porous models, interface-wall
// friction):
//
// - main sources: on a cylindrical grid (X the radius r, Y the angle θ) the centrifugal,
//   Coriolis and viscous curvature terms of UGX and UGY; buoyancy (ArxForce 3 by density, 2 by
//   temperature with the expansion coefficient of stkCalcBeta; a case with the volume fraction
//   VOF hands the force to the free-surface model instead); the pressure-gradient term of every
//   velocity face with the face coefficient ApUGX/ApUGY/ApUGZ the pressure correction reads; and
//   for UGZ the streamwise drive of DEV_MODE 2 on the layer IZ = 1;
// - porous resistance: (Pore·ρ·ν/(K + 1e-20) + C)·V from the CV's porous model (stage 7 gives
//   the axis values K, stage 10 the coefficient C);
// - interface-wall friction: |area|·ν/distance on every flagged side of the CVs of the
//   flow-structure patches (kind 5).
//
// A source of a CV is shared by the velocity faces of the CV the equation solves (half to each
// when both are, on a cyclic axis the second half of the last CV to the first face); along an
// axis of one CV the component is a cell value and takes the whole source at the CV itself.
// Implicit sources (Sp, Su) add Sp to Ap and Su − Sp·u to Rp; explicit ones Su to Rp; each Rp
// amount is added in absolute value to the source norm c.res.CurRefTotRes.
//
// The CV loops run over the loop range of the equation: the CVs this process calculates, along
// the component's own axis from its first property CV (the face between a low halo CV and the
// first own CV is solved here). In a parallel run the main sources of UGX and UGY on a
// cylindrical grid exchange a halo (collective).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkDeriv.h"
#include "core/grid/stkGrid.h"

namespace hc {

struct HcContext;

// The main sources and the interface-wall friction of the component along axis d; the X, Y, Z
// entries are these on their axis.
void stkMomSourcesUG(HcContext& c, Axis d);
void stkWallFrictionUG(HcContext& c, Axis d);
void stkMomSourcesUGX(HcContext& c);
void stkMomSourcesUGY(HcContext& c);
void stkMomSourcesUGZ(HcContext& c);
void stkPorousResistance(HcContext& c);
void stkWallFrictionUGX(HcContext& c);
void stkWallFrictionUGY(HcContext& c);
void stkWallFrictionUGZ(HcContext& c);

// The pressure-gradient term of the face between CV q (before it) and CV r (after it) along X,
// Y or Z, the other two indices those of CV at: a = the momentum volume of the face over the
// distance of the two centres (each CV's volume·Pore halved where its half-volume bit is set;
// the Wrap face of a cyclic axis never halves), times the radius for Y on a cylindrical
// grid in the denominator; Rp(r) += (PF(q) − PF(r))·a and ApUG(r) = a. A Cut face, or a case
// without PF, does nothing. The X, Y, Z entries are stkPressureFace on their axis.
void stkPressureFace(HcContext& c, Axis d, const CvPos& at, FaceKind mode, std::int32_t q,
                     std::int32_t r, std::int32_t mapq, std::int32_t mapr);
void stkPressureFaceX(HcContext& c, const CvPos& at, FaceKind mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr);
void stkPressureFaceY(HcContext& c, const CvPos& at, FaceKind mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr);
void stkPressureFaceZ(HcContext& c, const CvPos& at, FaceKind mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr);

// ---- kits and kernels -------------------------------------------------------------------------

// The equation of the velocity component of axis d as its sources add to it, built once per
// pass: its Ap and Rp, the component's values u, the source norm (CurRefTotRes) and the faces a
// CV term goes to.
struct StkMomSrcKit {
  double* Ap = nullptr;
  double* Rp = nullptr;
  const double* u = nullptr;
  const i32* map = nullptr;
  double* norm = nullptr;
  Idx st = 1;  // step of the held arrays along d
  i32 N = 1;
  StkStagSplit split;

  // The term at the velocity node at held position q: explicit (flux) Rp += src; else with
  // coef >= 0 Ap += coef, Rp += coef·(0 − u) + src, with coef < 0 Ap += |coef|, Rp += src.
  void at(Idx q, bool flux, double coef, double src) const {
    double add = src;
    if (!flux) {
      if (coef >= 0) {
        Ap[q] += coef;
        add = coef * (0.0 - u[q]) + src;
      } else {
        Ap[q] += std::abs(coef);
      }
    }
    Rp[q] += add;
    *norm += std::abs(add);
  }

  // The term of the CV at held position p, index i along d, on the velocity nodes it carries
  // (StkStagSplit). Along an axis of one CV the component lives at the CV itself.
  void add(Idx p, i32 i, bool flux, double coef, double src) const {
    if (N == 1) {
      at(p, flux, coef, src);
      return;
    }
    split(map[p], i, [&](i32 node, double share) {
      at(p + st * (node - i), flux, share * coef, share * src);
    });
  }
};

// The kit of the component of axis d with values u into the system views of L.
StkMomSrcKit stkMomSrcKit(Axis d, const double* u, double& norm, const StkGridState& s,
                          const StkLES& L);

// The per-CV fields the sources read, over the held CVs.
struct StkMomCVFields {
  const float* vol = nullptr;
  const float* pore = nullptr;  // null: porosity 1
  const float* rho = nullptr;
  const float* gam = nullptr;  // GamG
  const i32* map = nullptr;

  double porosity(Idx p) const { return pore != nullptr ? double{pore[p]} : 1.0; }
  // volume·Pore.
  double open(Idx p) const { return double{vol[p]} * porosity(p); }
  bool flow(Idx p) const { return (map[p] & kMapFlow) != 0; }
};

StkMomCVFields stkMomCVFields(const StkGridState& s, const AcStkModelArrays& m,
                              const StkWorkArrays& w);

// The interface-wall friction of the component of axis d: for every flagged side of each flow
// CV of the in-use flow-structure patches (kind 5), clipped to the loop range, the implicit
// term |area|·Pore·GamG / distance (the width across the side, halved unless the side is normal
// to d, an arc on a cylindrical grid).
void stkMomWallFriction(Axis d, const StkGridState& s, const CaseTable<TPatch>& patches,
                        const StkMomSrcKit& k, const StkMomCVFields& f);

// The coefficient of the pressure-gradient term of the velocity face along D between CV q
// (held position iq) and CV r (ir) of a CV whose X index is ix: the momentum volume of the face
// (each CV's volume·Pore, halved where its half-volume bit is set; the Wrap face of a cyclic axis
// never halves) over the distance of the two centres, an arc for Y on a cylindrical grid. The
// momentum finish divides it by the diagonal: ApUG.
template <int D>
double stkMomFaceCoef(const StkGridState& s, const StkMomCVFields& f, i32 ix, FaceKind mode, Idx iq,
                      Idx ir, i32 q, i32 r, i32 mapq, i32 mapr) {
  const double wq = stkderiv::width<D>(s, q), wr = stkderiv::width<D>(s, r);
  double num, den;
  if (mode == FaceKind::Wrap) {
    num = f.open(iq) + f.open(ir);
    den = wq + wr;
  } else {
    const double hq = (mapq & kMapFlowNb[std::size_t{2 * D}]) != 0 ? 0.5 : 1.0;
    const double hr = (mapr & kMapFlowNb[std::size_t{2 * D + 1}]) != 0 ? 0.5 : 1.0;
    num = hq * f.open(iq) + hr * f.open(ir);
    den = (wq + wr) / 2;
  }
  if (D == 1 && !s.cartesian()) den *= s.g.x(ix);
  return num / den;
}

// The pressure-gradient faces of axis d: the pressure PF, Rp and the face coefficient ApUG of
// the component, the CV fields.
struct StkMomPressKit {
  const double* pf = nullptr;
  double* Rp = nullptr;
  double* ApUG = nullptr;
  StkMomCVFields f;
};

// Every velocity face of axis d (stkForEachCycleFace) as stkPressureFaceX/Y/Z.
void stkMomPressureFaces(Axis d, const StkGridState& s, const StkMomPressKit& k);
// One face of axis d of CV at between CV q and CV r (the other two indices those of at).
void stkMomPressureFace(Axis d, const StkGridState& s, const StkMomPressKit& k, const CvPos& at,
                        FaceKind mode, i32 q, i32 r, i32 mapq, i32 mapr);

}  // namespace hc
