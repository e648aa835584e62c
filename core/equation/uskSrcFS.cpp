#include <array>
#include <cmath>
#include <cstdlib>

#include "core/base/acContext.h"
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

// Where the flow side's conductance comes from: the free-surface model's mixture conductance
// (vof), the wall functions' face coefficient of TG (turb), else clGamG.
struct FlowSide {
  AcModelHooks* vof = nullptr;
  AcModelHooks* turb = nullptr;
};

// The flow side of the segregated exchange (sources) or of the coupled one (links): the
// free-surface conductance only as sources, in a laminar free-surface run, before the wall
// functions.
FlowSide flowSide(HcContext& c, bool sources) {
  FlowSide s;
  if (sources && c.cas.PhiIdx.IVOF != 0 && c.turb.TurbModel == 0)
    s.vof = &acModelFor(c, AcHook::uskVOFWallConductance);
  else if (uskWallFunctionsOn(c))
    s.turb = &acModelFor(c, AcHook::acTurbFaceGammaUs);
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
  const double Kf = fs.vof    ? fs.vof->uskVOFWallConductance(c, k.F, dF)
                    : fs.turb ? fs.turb->acTurbFaceGammaUs(c, x.ITG, k.F) / dF
                              : double{w.clGamG(k.F)} / dF;
  const double Ks = double{w.clGamS(axis)(k.S)} / dn(k.S);
  const UskTable<float>& por = c.marr.u.Porous;
  k.C = Kf * Ks / (Kf + Ks + 1e-40) * r.Area * (por.allocated() ? double{por(k.F)} : 1.0);
  UskTable<double>& TGFS = c.fields.usTG_FS;
  if (TGFS.allocated() && n >= TGFS.lo && n <= TGFS.hi)
    TGFS(n) = (Kf * c.fields.usF8(k.F, x.ITG) + Ks * c.fields.usF8(k.S, x.ITS)) / (Kf + Ks + 1e-40);
  return k;
}

// fn(face, k, TG(F), TS(S)) for every face of the contact list, after the structure cell's
// share of the exchange: ApS(S) += C, RpS(S) += C·(TG − TS).
template <class Fn>
void forContactFaces(HcContext& c, bool sources, Fn&& fn) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  UskWorkArrays& w = c.uskWork;
  const UskListView l = uskContactFaceList(c.ugrid);
  // Every process takes its model, whether it has contact faces or not: a missing model stops
  // them all.
  const FlowSide fs = flowSide(c, sources);
  for (i32 n = 1; n <= l.size(); ++n) {
    const i32 face = l.at(n);
    const ContactFace k = contactFace(c, fs, n, face);
    const double tg = c.fields.usF8(k.F, x.ITG), ts = c.fields.usF8(k.S, x.ITS);
    w.S.clAp(k.S) += k.C;
    w.S.clRp(k.S) += k.C * (tg - ts);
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
  const double t = acModelFor(c, AcHook::acTurbFaceGammaUs).acTurbFaceGammaUs(c, c.usrc.iphi, F);
  const double I = t / planeDistance(g, r, F);
  const double J = double{c.uskWork.clGamS(0)(S)} / planeDistance(g, r, S);
  return static_cast<float>((I * c.fields.usF8(F, x.ITG) + J * c.fields.usF8(S, x.ITS)) / (I + J));
}

void uskAddFSHeatSource(HcContext& c) {
  forContactFaces(c, true, [&](i32, const ContactFace& k, double, double ts) {
    c.usrc.cell = k.F;
    uskAddCellSource(c, false, k.C, ts, 0);
  });
  c.usrc.cell = 0;
}

void uskAddFSHeatLinks(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  forContactFaces(c, false, [&](i32 face, const ContactFace& k, double tg, double ts) {
    w.G.fcApos(face) = w.G.fcAneg(face) = k.C;
    w.G.clAp(k.F) += k.C;
    w.G.clRp(k.F) += k.C * (ts - tg);
  });
}

}  // namespace hc
