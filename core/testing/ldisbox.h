// The grids of the wall-distance tests: an unstructured box and a structured block, serial or
// the part of one process, with LDIS allocated and wall patches added by side or by face.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/base/acContext.h"
#include "core/equation/acFields.h"
#include "core/minigrid/mgStruct.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"

namespace ldistest {

using i32 = std::int32_t;

// Appends an in-use patch of kind `type` (the wall flag set) to the patch table.
inline hc::TPatch& addPatch(hc::HcContext& c, const char* name, i32 type) {
  hc::TPatch p;
  p.Name = name;
  p.Name.resize(16, ' ');
  p.Type = type;
  p.IsWall = true;
  p.active = 1;
  c.cas.Patches.e.push_back(p);
  c.cas.Patches.allocated = true;
  return c.cas.Patches.e.back();
}

struct UskBox {
  hc::HcContext c;
  hc::StkRegistry reg;
  // run null: serial.
  explicit UskBox(const hc::MgUnstructSpec& sp, const hc::NtRun* run = nullptr) {
    if (run) c.run = *run;
    hctest::setup(c);
    hc::mgUnstructBox(c, sp);
    const hc::UskGrid& g = c.ugrid.grid;
    hc::uskAllocArray(c, reg, "LDIS", c.marr.u.LDIS, g.IpCVF, g.IpCVL, 1, 1, 1);
  }
  const hc::UskGrid& g() const { return c.ugrid.grid; }
  // A wall patch of the boundary faces whose normal points along axis a with the sign given.
  void wallSide(int a, int sign) {
    std::vector<i32> faces;
    for (i32 f = 1; f <= g().IFBS_L; ++f) {
      const float n = g().facebs(f).Normal[static_cast<std::size_t>(a)];
      if ((sign < 0 && n < 0) || (sign > 0 && n > 0)) faces.push_back(f);
    }
    hc::TPatch& p = addPatch(c, "WALL", 4);
    p.fcLIst = faces;
    p.NoFaces = static_cast<i32>(faces.size());
  }
  // LDIS of local cell `cell`.
  float ldis(i32 cell) const {
    return c.marr.u.LDIS.v.span()[static_cast<std::size_t>(cell - g().IpCVF)];
  }
  std::span<float> ldisCells() { return c.marr.u.LDIS.column(1); }
};

struct StkBlock {
  hc::HcContext c;
  // run null: serial.
  explicit StkBlock(const hc::MgStructSpec& sp, const hc::NtRun* run = nullptr, i32 NoPHI = 1) {
    if (run) c.run = *run;
    hctest::setup(c);
    hc::mgStructBox(c, sp);
    const hc::StkGridState& s = c.stk;
    const std::array<i32, 3> lo{s.R[0].IDF, s.R[1].IDF, s.R[2].IDF};
    const std::array<i32, 3> hi{s.R[0].IDL, s.R[1].IDL, s.R[2].IDL};
    c.fields.F8 = hc::stkTable4<double>(lo, hi, NoPHI);
    c.views.F8 = c.fields.F8.view();
    c.marr.s.LDIS = hc::mgHeldArray(s, 0.0f);
  }
  const hc::StkGridState& s() const { return c.stk; }
  // A wall patch over the CV box lo..hi of the whole block with one side-flag word, clipped to
  // the property CVs of this process as the grid read clips it (not in use when nothing is
  // left).
  void wall(std::array<i32, 3> lo, std::array<i32, 3> hi, std::int16_t flags) {
    hc::TPatch& p = addPatch(c, "WALL", 4);
    for (std::size_t d = 0; d < 3; ++d) {
      lo[d] = std::max(lo[d], s().R[d].IPF);
      hi[d] = std::min(hi[d], s().R[d].IPL);
      if (lo[d] > hi[d]) p.active = 0;
    }
    p.ixF = lo[0], p.iyF = lo[1], p.izF = lo[2];
    p.ixL = hi[0], p.iyL = hi[1], p.izL = hi[2];
    p.SideFlags = flags;
  }
  // The first and last calculated CV of axis a of the whole block.
  i32 first(int a) const { return s().N(a) > 1 ? 2 : 1; }
  i32 last(int a) const { return s().N(a) > 1 ? s().N(a) - 1 : 1; }
  // Walls on the low and the high y sides of the whole block.
  void channelWalls() {
    wall({first(0), 2, first(2)}, {last(0), 2, last(2)}, 4);
    wall({first(0), last(1), first(2)}, {last(0), last(1), last(2)}, 8);
  }
};

}  // namespace ldistest
