// The unstructured boundary conditions on the minigrid box: the box of uskeqbox with the flow
// arrays (density 4), boundary-face patches made of the faces a test picks (their object id
// set, so they are no longer faces of no patch) and the condition table.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/case/acVariant.h"
#include "core/equation/uskBC.h"
#include "core/grid/uskIter.h"
#include "core/testing/bcentries.h"
#include "core/testing/uskeqbox.h"

namespace uskbc {

using hc::i32;

// A condition: patch, variable, Coef and Value.
using Cond = hctest::BoundCond;

struct BCBox {
  uskeq::Box b;
  hc::HcContext& c;

  BCBox(const hc::MgUnstructSpec& sp, std::initializer_list<std::string_view> names,
        const hc::NtRun* run = nullptr)
      : b(sp, names, run), c(b.c) {
    b.flow(4.0f, 1e-3f);
  }
  hc::UskGrid& grid() { return c.ugrid.grid; }

  // A new active boundary-face patch of the local faces for which pick(face) holds; its number.
  template <class F>
  i32 patch(F&& pick, bool wall = false) {
    hc::UskGrid& g = grid();
    hc::TPatch p;
    p.active = 1;
    p.Type = 4;
    p.IsWall = wall;
    p.ObjID = 7 + c.cas.Patches.size();
    for (i32 f = 1; f <= g.IFBS_L; ++f) {
      if (!pick(f)) continue;
      g.facebs(f).ObjID = static_cast<std::int16_t>(p.ObjID);
      p.fcLIst.push_back(f);
      p.clLIst.push_back(g.facebs(f).Cell);
    }
    p.NoFaces = p.NoCells = static_cast<i32>(p.fcLIst.size());
    c.cas.Patches.e.push_back(p);
    i32 none = 0;
    for (i32 f = 1; f <= g.IFBS_L; ++f) none += g.facebs(f).ObjID == 0;
    c.ugrid.lists.NoFaceBS0 = none;
    return c.cas.Patches.size();
  }

  // The boundary face of cell `cell` on the side of signed direction dir (-1/+1 X, -2/+2 Y,
  // -3/+3 Z); 0 when it has none here.
  i32 face(i32 cell, i32 dir) {
    const hc::UskGrid& g = grid();
    for (i32 f = 1; f <= g.IFBS_L; ++f)
      if (g.facebs(f).Cell == cell && hc::uskFaceSignedDir(g.facebs(f).flags) == dir) return f;
    return 0;
  }

  void conditions(const std::vector<Cond>& list) { hctest::boundConditions(c.cas, list); }

  // Variable iphi at v in every local cell.
  void field(i32 iphi, double v) {
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) c.fields.usF8(k, iphi) = v;
  }
  // The conditions of variable i, as the assembly adds them, into the zeroed flow set.
  void apply(i32 i) {
    b.make(i);
    hc::uskAddBoundaryConds(c);
  }
};

}  // namespace uskbc
