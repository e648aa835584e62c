#include <array>
#include <cmath>
#include <cstdlib>

#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskLists.h"

namespace hc {

namespace {

// |n·(x_face − x_cell)|, the distance of a cell centre from the face plane.
double planeDistance(const UskGrid& g, const UskFaceXYZ& r, i32 cell) {
  double d = 0;
  for (std::size_t a = 0; a < 3; ++a) d += r.Normal[a] * (r.Centre[a] - g.cells(cell).Centre[a]);
  return std::abs(d);
}

// Whether the flow side's conductance comes from the wall model's face coefficient of TG (the
// free surface's mixture conductance, or the wall functions'), else from clGamG.
struct FlowSide {
  bool wall = false;
};

// The flow side of the segregated exchange (sources) or of the coupled one (links): the wall
// model's in a laminar free-surface run as sources, or with wall functions.
FlowSide flowSide(HcContext& c, bool sources) {
  FlowSide s;
  s.wall = (sources && c.cas.PhiIdx.IVOF != 0 && !c.turb.on()) || uskWallFunctionsOn(c);
  return s;
}

// The conductance of the contact face at position n of the contact list between its flow
// cell F and structure cell S: the flow side K_F (by fs; Γ_F/dn_F of clGamG without a model)
// in series with the structure side Γ_S/dn_S, the structure conductivity of the axis of the
// largest normal component (X only when strictly largest, then Y, else Z) on both paths, times
// the face area and Porous(F); the interface temperature into usTG_FS.
struct ContactFace {
  i32 F = 0, S = 0;
  double C = 0;
};

ContactFace contactFace(HcContext& c, const FlowSide& fs, i32 n, i32 face) {
  const UskGrid& g = c.ugrid.grid;
  const UskFaceXYZ& r = g.facexyz(face);
  const UskContactSides sides = uskContactSides(r);
  ContactFace k;
  k.F = std::abs(sides.flow);
  k.S = std::abs(sides.solid);
  const auto dn = [&](i32 cell) { return planeDistance(g, r, cell); };
  const double nx = std::abs(r.Normal[0]), ny = std::abs(r.Normal[1]), nz = std::abs(r.Normal[2]);
  const int axis = nx > ny && nx > nz ? 0 : ny > nx && ny > nz ? 1 : 2;
  UskWorkArrays& w = c.uskWork;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const double dF = dn(k.F);
  const double own = w.clGamG(k.F, 1);
  const double Kf = (fs.wall ? acWallGamma(c.models, {x.ITG, {}, k.F, dF, own}) : own) / dF;
  const double Ks = double{w.clGamS(axis)(k.S, 1)} / dn(k.S);
  const cf::Array<float, 2>& por = c.marr.u.Porous;
  k.C = Kf * Ks / (Kf + Ks + 1e-40) * r.Area * (por.allocated() ? double{por(k.F, 1)} : 1.0);
  cf::Array<double, 2>& TGFS = c.fields.usTG_FS;
  if (TGFS.allocated() && n >= TGFS.lo(0) && n <= TGFS.hi(0))
    TGFS(n, 1) =
        (Kf * c.fields.usF8(k.F, x.ITG) + Ks * c.fields.usF8(k.S, x.ITS)) / (Kf + Ks + 1e-40);
  return k;
}

// fn(face, k, TG(F), TS(S)) for every face of the contact list, after the structure cell's
// share of the exchange: ApS(S) += C, RpS(S) += C·(TG − TS).
template <class Fn>
void forContactFaces(HcContext& c, bool sources, Fn&& fn) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  UskWorkArrays& w = c.uskWork;
  const UskListView l = uskContactFaceList(c.ugrid);
  // Every process chooses the flow side, whether it has contact faces or not.
  const FlowSide fs = flowSide(c, sources);
  for (i32 n = 1; n <= l.size(); ++n) {
    const i32 face = l.at(n);
    const ContactFace k = contactFace(c, fs, n, face);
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
  const double dF = planeDistance(g, r, F);
  const double t = acWallGamma(c.models, {c.usrc.iphi, {}, F, dF, c.uskWork.clGamG(F, 1)});
  const double I = t / dF;
  const double J = double{c.uskWork.clGamS(0)(S, 1)} / planeDistance(g, r, S);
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
