#include <array>
#include <cmath>
#include <cstdlib>

#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/equation/stkDevPatch.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskLists.h"

namespace hc {

namespace {

// The conductance of the contact face at position n of the contact list between its flow
// cell F and structure cell S (uskFSFace: the flow side by `sources`, see uskAddFSHeatSource),
// and the interface temperature into usTG_FS.
struct ContactFace {
  i32 F = 0, S = 0;
  double C = 0;
};

ContactFace contactFace(HcContext& c, const UskFSKit& fk, i32 n, i32 face) {
  const UskFSFace f = uskFSFace(fk, face);
  ContactFace k;
  k.F = f.F;
  k.S = f.S;
  k.C = f.Kf * f.Ks / (f.Kf + f.Ks + 1e-40) * f.w;
  const AcPhiIndex& x = c.cas.PhiIdx;
  cf::Array<double, 2>& TGFS = c.fields.usTG_FS;
  if (TGFS.allocated() && n >= TGFS.lo(0) && n <= TGFS.hi(0))
    TGFS(n, 1) = (f.Kf * c.fields.usF8(k.F, x.ITG) + f.Ks * c.fields.usF8(k.S, x.ITS)) /
                 (f.Kf + f.Ks + 1e-40);
  return k;
}

// fn(face, k, TG(F), TS(S)) for every face of the contact list, after the structure cell's
// share of the exchange: ApS(S) += C, RpS(S) += C·(TG − TS).
template <class Fn>
void forContactFaces(HcContext& c, bool sources, Fn&& fn) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  UskWorkArrays& w = c.uskWork;
  const UskListView l = uskContactFaceList(c.ugrid);
  // Every process chooses the flow side, whether it has contact faces or not: the wall model's
  // in a laminar free-surface run as sources, or with wall functions.
  UskFSKit fk = uskFSKit(c);
  fk.wall = (sources && x.IVOF != 0 && !c.turb.on()) || uskWallFunctionsOn(c);
  for (i32 n = 1; n <= l.size(); ++n) {
    const i32 face = l.at(n);
    const ContactFace k = contactFace(c, fk, n, face);
    const double tg = c.fields.usF8(k.F, x.ITG), ts = c.fields.usF8(k.S, x.ITS);
    w.S.clAp(k.S, 1) += k.C;
    w.S.clRp(k.S, 1) += k.C * (tg - ts);
    fn(face, k, tg, ts);
  }
}

}  // namespace

float uskInterfaceTemp(HcContext& c, std::int32_t face) {
  const UskGrid& g = c.ugrid.grid;
  if (face < 1 || face > g.IFXYZ_P) return 0;
  const UskFaceXYZ& r = g.facexyz(face);
  if ((r.flags & kUskFaceContact) == 0) return 0;
  const UskContactSides sides = uskContactSides(r);
  const i32 F = std::abs(sides.flow), S = std::abs(sides.solid);
  const AcPhiIndex& x = c.cas.PhiIdx;
  const double dF = uskFacePlaneDistance(g, r, F);
  const double t = acWallGamma(c.models, {c.usrc.iphi, {}, F, dF, c.uskWork.clGamG(F, 1)});
  const double I = t / dF;
  const double J = double{c.uskWork.clGamS(0)(S, 1)} / uskFacePlaneDistance(g, r, S);
  return static_cast<float>((I * c.fields.usF8(F, x.ITG) + J * c.fields.usF8(S, x.ITS)) / (I + J));
}

void uskAddFSHeatSource(HcContext& c) {
  const UskCellSourceKit sk = uskCellSourceKit(c.usrc);
  double& term = c.res.CurRefTotRes;
  forContactFaces(c, true, [&](i32, const ContactFace& k, double, double ts) {
    uskAddCellSource(sk, k.F, false, k.C, ts, 0, term);
  });
}

void uskAddFSHeatLinks(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  forContactFaces(c, false, [&](i32 face, const ContactFace& k, double tg, double ts) {
    w.G.fcApos(face, 1) = w.G.fcAneg(face, 1) = k.C;
    w.G.clAp(k.F, 1) += k.C;
    w.G.clRp(k.F, 1) += k.C * (ts - tg);
  });
}

}  // namespace hc
