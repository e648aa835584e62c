// The structured test block of the boundary-loop and condition tests, serial or split over the
// run's processes: the minigrid box with the patches given (their whole boxes, clipped to each
// process as the grid reader clips them, the flag words rebuilt with them), variables of the
// given names (PF, UGX, UGY, UGZ, TG, VOF become the standard variables), the work arrays and
// system views, the field table and the model arrays the conditions read (density, porosity,
// CpG, stAUX with 11 slots). The test catalogue gives text N as "C<N>".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acKernel.h"
#include "core/case/acVariant.h"
#include "core/equation/stkBC.h"
#include "core/grid/stkGrid.h"
#include "core/minigrid/mgStruct.h"
#include "core/testing/bcentries.h"
#include "core/testing/hctest.h"
#include "core/testing/stkheld.h"
#include "parall/stkExchange.h"

namespace bctest {

using hc::i32;

// A patch: name, type, its whole box (ixF, ixL, iyF, iyL, izF, izL) and one side word, or a
// side word per CV of the box (X fastest) when map is not empty.
struct PatchSpec {
  std::string name;
  i32 type = 4;
  std::array<i32, 6> box{};
  std::int16_t side = 0;
  std::vector<std::int16_t> map;
  bool wall = false;
};

struct BCBox {
  hc::HcContext c;

  BCBox(const hc::MgStructSpec& spec, const std::vector<std::string>& vars,
        const std::vector<PatchSpec>& patches = {}, const hc::NtRun* run = nullptr) {
    if (run) c.run = *run;
    hctest::setup(c);
    hc::mgStructBox(c, spec);
    setPatches(patches);
    hc::AcCase& s = c.cas;
    s.PhiINFO.e.assign(vars.size(), {});
    s.PhiINFO.allocated = true;
    hc::AcPhiIndex& x = s.PhiIdx;
    for (std::size_t i = 0; i < vars.size(); ++i) {
      hc::TPhiInfo& p = s.PhiINFO.e[i];
      p.Name = vars[i];
      const i32 k = static_cast<i32>(i) + 1;
      if (vars[i] == "PF") x.IPF = k;
      if (vars[i] == "UGX") x.IUGX = k, p.Ppoint = 1;
      if (vars[i] == "UGY") x.IUGY = k, p.Ppoint = 2;
      if (vars[i] == "UGZ") x.IUGZ = k, p.Ppoint = 3;
      if (vars[i] == "TG") x.ITG = k;
      if (vars[i] == "VOF") x.IVOF = k;
    }
    hc::StkWorkNeeds& n = c.stkWork.need;
    n.NoFMat = 1;
    n.NoSMat = c.cas.Main.NoSMat;
    hc::stkInitWorkArrays(c, c.stk, c.stkWork, c.les);
    hc::AcStkModelArrays& m = c.marr.s;
    for (cf::Array3<float>* a : {&m.RhoG, &m.CpG, &m.Porous})
      *a = cf::Array3<float>(c.les.IDF, c.les.IDL, 1.0f);
    table(m.stAUX, 11);
    stkheld::table(c, c.fields.F8, static_cast<i32>(vars.size()));
    c.views.F8 = c.fields.F8.view();
    for (std::size_t d = 0; d < 3; ++d) {
      hc::StkDirArrays& a = c.stkWork.dir[d];
      if (a.MFlow.span().empty()) a.MFlow = cf::Array3<double>(c.les.IDF, c.les.IDL, 0.0);
      if (a.ApUG.span().empty()) a.ApUG = cf::Array3<double>(c.les.IDF, c.les.IDL, 0.0);
    }
  }

  std::int64_t held() const { return stkheld::count(c); }
  void table(hc::StkTable4R4& t, i32 cols) { stkheld::table(c, t, cols); }

  // The patches, each box clipped to the property CVs of this process (all six 0 and inactive
  // when it misses them, its map cut to the clipped box), and the flag words rebuilt.
  void setPatches(const std::vector<PatchSpec>& patches) {
    hc::StkGridState& s = c.stk;
    hc::CaseTable<hc::TPatch>& t = c.cas.Patches;
    t.e.clear();
    t.allocated = true;
    for (const PatchSpec& ps : patches) {
      hc::TPatch p;
      p.Name = ps.name;
      p.Type = ps.type;
      p.FileBox = ps.box;
      p.IsWall = ps.wall;
      p.SideFlags = ps.side;
      p.IsMapCV = !ps.map.empty();
      std::array<i32, 6> b{};
      bool active = true;
      for (std::size_t d = 0; d < 3; ++d) {
        const i32 lo = std::max(ps.box[2 * d], s.R[d].IPF);
        const i32 hi = std::min(ps.box[2 * d + 1], s.R[d].IPL);
        if (lo > hi) {
          active = false;
        } else {
          b[2 * d] = lo;
          b[2 * d + 1] = hi;
        }
      }
      if (!active) b = {};
      p.ixF = b[0], p.ixL = b[1], p.iyF = b[2], p.iyL = b[3], p.izF = b[4], p.izL = b[5];
      p.active = active ? 1 : 0;
      if (p.IsMapCV && active) {
        const i32 nx = ps.box[1] - ps.box[0] + 1, ny = ps.box[3] - ps.box[2] + 1;
        for (i32 iz = b[4]; iz <= b[5]; ++iz)
          for (i32 iy = b[2]; iy <= b[3]; ++iy)
            for (i32 ix = b[0]; ix <= b[1]; ++ix)
              p.PatchMapCV.push_back(ps.map[static_cast<std::size_t>(
                  (ix - ps.box[0]) + nx * ((iy - ps.box[2]) + ny * (iz - ps.box[4])))]);
      }
      t.e.push_back(p);
    }
    hc::stkBuildMapCV(s, t);
    if (c.run.IsParallel) {
      const cf::Array3<i32>& m = s.mapcv;
      hc::stkIntExchange(
          c.split,
          hc::StkArray3<i32>{
              s.mapcv.span().data(), {m.lo(0), m.lo(1), m.lo(2)}, {m.hi(0), m.hi(1), m.hi(2)}},
          false);
    }
  }

  hc::TPhiInfo& var(i32 i) { return c.cas.PhiINFO(i); }
  // The primitives' kit of the current variable and record.
  hc::StkBCKit kit() { return hc::stkBCKit(c.stk, c.stkBC, c.fields, c.les, c.res, c.marr.s); }
  hc::StkGridState& s() { return c.stk; }
  hc::StkBCState& bc() { return c.stkBC; }

  // Variable iphi current, as the solve sequence and the assembly leave it.
  void current(i32 iphi) {
    c.solve.iCurPHI = iphi;
    c.solve.CurPHI = &c.cas.PhiINFO(iphi);
    hc::stkBCSelectPhi(c, 2, iphi);
  }

  double& phi(i32 iphi, i32 ix, i32 iy, i32 iz) {
    return c.fields.F8.view().column(iphi)(ix, iy, iz);
  }

  // Boundary conditions: entries (patch, variable, Coef, Value), the two spare rows after them.
  using Cond = hctest::BoundCond;
  void conditions(const std::vector<Cond>& list) { hctest::boundConditions(c.cas, list); }
};

}  // namespace bctest
