// The walkers of fluid-structure patches on both grid kinds: the interface temperature of the two
// conductances in series and the heat flux through the interface, for one face between a flow
// CV (cell) and a structure CV (cell) whose values a table sets, in both orientations.
#include "core/equation/stkDevPatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "casefile/gridobj.h"
#include "core/minigrid/mgStruct.h"
#include "core/testing/stkbcbox.h"
#include "core/testing/uskeqbox.h"

namespace {

using namespace hc;

struct Row {
  const char* name;
  float lamF, lamS, por;
  double Tf, Ts;
  double Ti, flux;  // flux into the flow (TG)
};

// The structured CV widths are 1, so Kf = λf·por / 0.5 and Ks = 2·λs / 1 across an X face of
// area 1; on the octree line Kf = λf / 0.5 and Ks = λs / 0.5 across a face of area 1, the
// porosity on the area.
// The rows of both grids, and the porosity row of each.
std::vector<Row> rows(const Row& porosity) {
  return {
      {"equal temperatures", 1, 1, 1, 300, 300, 300, 0},
      {"no structure conductance", 1, 0, 1, 300, 400, 300, 0},
      {"no conductance on either side", 0, 0, 1, 300, 400, 300, 0},
      {"Kf 2, Ks 6", 1, 3, 1, 300, 400, 375, 150},
      porosity,
  };
}

// Flow CV 2 and structure CV 3 (or the other way round) of a line of two calculated CVs, the
// patch on the flow CV's side toward the structure.
struct StkFace {
  bctest::BCBox b;
  cf::Array3<float> gam, gamS, por;
  StkFSKit k;
  explicit StkFace(bool solidHigh, MgStructSpec spec = {})
      : b(spec, {"TG", "TS"},
          {{"FS",
            cf::kObjFSFace,
            {solidHigh ? 2 : 3, solidHigh ? 2 : 3, 1, 1, 1, 1},
            static_cast<std::int16_t>(solidHigh ? 2 : 1),
            {},
            false}}) {
    const StkGridState& s = b.c.stk;
    gam = mgHeldArray(s, 0.0f);
    gamS = mgHeldArray(s, 0.0f);
    por = mgHeldArray(s, 1.0f);
    b.c.cas.PhiIdx.ITS = 2;
    k = stkFSKit(b.c);
    k.gam = gam.span().data();
    k.porous = por.span().data();
    for (auto& g : k.GamS) g = gamS.span().data();
  }
  static MgStructSpec line(bool solidHigh) {
    MgStructSpec sp;
    sp.calc = {2, 1, 1};
    sp.solid.lo = sp.solid.hi = {solidHigh ? 3 : 2, 1, 1};
    return sp;
  }
  i32 flow(bool solidHigh) const { return solidHigh ? 2 : 3; }
};

TEST(StkFSWalkers, InterfaceTemperatureAndHeatFluxOfOneFace) {
  for (const bool solidHigh : {true, false})
    for (const Row& r :
         rows({"porosity 0.5 in the conductivity and the flux", 2, 1, 0.5f, 300, 400, 350, 50})) {
      StkFace f(solidHigh, StkFace::line(solidHigh));
      const i32 F = f.flow(solidHigh), S = solidHigh ? 3 : 2;
      const StkGridState& s = f.b.c.stk;
      f.gam.span()[static_cast<std::size_t>(s.held(F, 1, 1))] = r.lamF;
      f.por.span()[static_cast<std::size_t>(s.held(F, 1, 1))] = r.por;
      f.gamS.span()[static_cast<std::size_t>(s.held(S, 1, 1))] = r.lamS;
      f.b.phi(1, F, 1, 1) = r.Tf;
      f.b.phi(2, S, 1, 1) = r.Ts;
      const TPatch& p = f.b.c.cas.Patches(1);
      const StkPatchStats st = stkAverageOnFS(f.k, p);
      EXPECT_NEAR(st.mean, r.Ti, 1e-4) << r.name << solidHigh;
      EXPECT_FLOAT_EQ(st.min, static_cast<float>(r.Ti)) << r.name;
      EXPECT_FLOAT_EQ(st.max, static_cast<float>(r.Ti)) << r.name;
      EXPECT_FLOAT_EQ(st.weight, 1.0f) << r.name;  // the plain area
      EXPECT_NEAR(stkHeatFluxFS(f.k, p, 1), r.flux, 1e-9) << r.name << solidHigh;
      EXPECT_NEAR(stkHeatFluxFS(f.k, p, 2), -r.flux, 1e-9) << r.name << solidHigh;
    }
}

// A Y face at radius r of a cylindrical grid has 1/r times the conductances of the Cartesian face
// of the same index widths: the heat flux is 1/r times as large, the interface temperature the
// same.
TEST(StkFSWalkers, CylindricalYFaceTakesTheRadius) {
  double flux[2] = {}, Ti[2] = {};
  for (const i32 mesh : {1, 2}) {
    MgStructSpec sp;
    sp.calc = {1, 2, 1};
    sp.TypeMesh = mesh;
    sp.origin = {2, 0, 0};
    sp.width = {1, mesh == 2 ? 1.0f : 1.0f, 1};
    sp.solid.lo = sp.solid.hi = {1, 3, 1};
    bctest::BCBox b(sp, {"TG", "TS"}, {{"FS", cf::kObjFSFace, {1, 1, 2, 2, 1, 1}, 8, {}, false}});
    b.c.cas.PhiIdx.ITS = 2;
    const StkGridState& s = b.c.stk;
    cf::Array3<float> gam = mgHeldArray(s, 1.0f), gamS = mgHeldArray(s, 3.0f);
    StkFSKit k = stkFSKit(b.c);
    k.gam = gam.span().data();
    for (auto& g : k.GamS) g = gamS.span().data();
    b.phi(1, 1, 2, 1) = 300;
    b.phi(2, 1, 3, 1) = 400;
    const TPatch& p = b.c.cas.Patches(1);
    const std::size_t m = static_cast<std::size_t>(mesh - 1);
    flux[m] = stkHeatFluxFS(k, p, 1);
    Ti[m] = stkAverageOnFS(k, p).mean;
    if (mesh == 2) {
      ASSERT_NE(k.radius, nullptr);
      const double r = k.radius[0];
      EXPECT_NEAR(flux[1], flux[0] / r, 1e-9 * flux[0]);
    }
  }
  EXPECT_GT(flux[0], 0.0);
  EXPECT_NEAR(Ti[1], Ti[0], 1e-4);
}

// An empty patch: mean 0, extremes at their start values, no flux.
TEST(StkFSWalkers, PatchWithoutFacesHere) {
  StkFace f(true, StkFace::line(true));
  f.b.c.cas.Patches(1).active = 0;
  const StkPatchStats st = stkAverageOnFS(f.k, f.b.c.cas.Patches(1));
  EXPECT_EQ(st.mean, 0.0f);
  EXPECT_EQ(st.min, 1.0e20f);
  EXPECT_EQ(st.max, -1.0e20f);
  EXPECT_EQ(stkHeatFluxFS(f.k, f.b.c.cas.Patches(1), 1), 0.0);
}

// The octree line of two cells, face 1 between them: the flow cell from the face's flag, whatever
// the sign of the patch's list entry.
TEST(UskFSWalkers, InterfaceTemperatureAndHeatFluxOfOneFace) {
  const std::vector<Row> table = rows({"porosity 0.5 on the area", 1, 3, 0.5f, 300, 400, 375, 75});
  for (const bool flowIsPOS : {false, true})
    for (const i32 sign : {1, -1})
      for (const Row& r : table) {
        uskeq::Box b(uskeq::line(2, 1), {"TG", "TS"});
        b.flow(1.0f, 1e-3f);
        HcContext& c = b.c;
        c.cas.PhiIdx.ITG = 1;
        c.cas.PhiIdx.ITS = 2;
        UskGrid& g = c.ugrid.grid;
        const i32 face = 1;
        UskFaceXYZ& rec = g.facexyz(face);
        if (flowIsPOS) rec.CycFlags |= kUskCycContactFlowPOS;
        const i32 F = flowIsPOS ? g.posCell(face) : g.negCell(face);
        const i32 S = flowIsPOS ? g.negCell(face) : g.posCell(face);
        TPatch& p = uskeq::onePatch(c.cas, "FS", cf::kObjFSFace);
        p.fcLIst = {sign * face};
        p.NoFaces = 1;
        b.GamG(F, 1) = r.lamF;
        b.GamS(0)(S, 1) = r.lamS;
        c.marr.u.Porous(F, 1) = r.por;
        c.fields.usF8(F, 1) = r.Tf;
        c.fields.usF8(S, 2) = r.Ts;
        const UskFSKit k = uskFSKit(c);
        const StkPatchStats st = uskAverageOnFS(k, p);
        EXPECT_NEAR(st.mean, r.Ti, 1e-4) << r.name << flowIsPOS << sign;
        EXPECT_FLOAT_EQ(st.weight, r.por) << r.name;
        EXPECT_NEAR(uskHeatFluxFS(k, p, 1), r.flux, 1e-9) << r.name << flowIsPOS << sign;
        EXPECT_NEAR(uskHeatFluxFS(k, p, 2), -r.flux, 1e-9) << r.name;
      }
}

}  // namespace
