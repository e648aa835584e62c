#include <array>
#include <cmath>
#include <cstdlib>

#include "core/base/acContext.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskLists.h"

namespace hc {

namespace {

// The conductance of the contact face at position n of the contact list between its flow
// cell F and structure cell S: the flow side Γ_F/dn_F (clGamG) in series with the structure
// side Γ_S/dn_S, the structure conductivity of the axis of the largest normal component (X
// only when strictly largest, then Y, else Z) on both paths, times the face area and Porous(F);
// the interface temperature into usTG_FS.
struct ContactFace {
  i32 F = 0, S = 0;
  double C = 0;
};

ContactFace contactFace(HcContext& c, i32 n, i32 face) {
  const UskGrid& g = c.ugrid.grid;
  const UskFaceXYZ& r = g.facexyz(face);
  const UskContactSides sides = uskContactSides(r);
  ContactFace k;
  k.F = std::abs(sides.flow);
  k.S = std::abs(sides.solid);
  const auto dn = [&](i32 cell) {
    double d = 0;
    for (std::size_t a = 0; a < 3; ++a) d += r.Normal[a] * (r.Centre[a] - g.cells(cell).Centre[a]);
    return std::abs(d);
  };
  const double nx = std::abs(r.Normal[0]), ny = std::abs(r.Normal[1]), nz = std::abs(r.Normal[2]);
  const int axis = nx > ny && nx > nz ? 0 : ny > nx && ny > nz ? 1 : 2;
  UskWorkArrays& w = c.uskWork;
  const double Kf = double{w.clGamG(k.F, 1)} / dn(k.F);
  const double Ks = double{w.clGamS(axis)(k.S, 1)} / dn(k.S);
  const cf::Array<float, 2>& por = c.marr.u.Porous;
  k.C = Kf * Ks / (Kf + Ks + 1e-40) * r.Area * (por.allocated() ? double{por(k.F, 1)} : 1.0);
  const AcPhiIndex& x = c.cas.PhiIdx;
  cf::Array<double, 2>& TGFS = c.fields.usTG_FS;
  if (TGFS.allocated() && n >= TGFS.lo(0) && n <= TGFS.hi(0))
    TGFS(n, 1) =
        (Kf * c.fields.usF8(k.F, x.ITG) + Ks * c.fields.usF8(k.S, x.ITS)) / (Kf + Ks + 1e-40);
  return k;
}

// fn(face, k, TG(F), TS(S)) for every face of the contact list, after the structure cell's
// share of the exchange: ApS(S) += C, RpS(S) += C·(TG − TS).
template <class Fn>
void forContactFaces(HcContext& c, Fn&& fn) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  UskWorkArrays& w = c.uskWork;
  const UskListView l = uskContactFaceList(c.ugrid);
  for (i32 n = 1; n <= l.size(); ++n) {
    const i32 face = l.at(n);
    const ContactFace k = contactFace(c, n, face);
    const double tg = c.fields.usF8(k.F, x.ITG), ts = c.fields.usF8(k.S, x.ITS);
    w.S.clAp(k.S, 1) += k.C;
    w.S.clRp(k.S, 1) += k.C * (tg - ts);
    fn(face, k, tg, ts);
  }
}

}  // namespace

void uskAddFSHeatSource(HcContext& c) {
  forContactFaces(c, [&](i32, const ContactFace& k, double, double ts) {
    c.usrc.cell = k.F;
    uskAddCellSource(c, false, k.C, ts, 0);
  });
  c.usrc.cell = 0;
}

void uskAddFSHeatLinks(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  forContactFaces(c, [&](i32 face, const ContactFace& k, double tg, double ts) {
    w.G.fcApos(face, 1) = w.G.fcAneg(face, 1) = k.C;
    w.G.clAp(k.F, 1) += k.C;
    w.G.clRp(k.F, 1) += k.C * (ts - tg);
  });
}

}  // namespace hc
