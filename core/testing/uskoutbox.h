// The outputs of the unstructured grid on the minigrid box, for the tests of the reports and the
// restart companions: a context holding the box (serially, or as one process's part) with PHI
// variables by name, their field tables over its ranges, and the volume patches and the special
// data a test gives it; and the previous time levels of a three-level run on the box.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/cord.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/equation/acFields.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/cordfile.h"
#include "core/testing/hctest.h"
#include "core/testing/uskeqbox.h"
#include "ftools/tests/kvtest.h"

namespace uskout {

using hc::i32;

struct Box {
  hc::HcContext c;
  kvtest::TempDir dir;

  // The box of sp on this process (run null: serially) with the variables of the names, each
  // of the given Phase, and their tables usF8, usF8OLD and clgrad; CaseBase <dir>/case.
  Box(hc::MgUnstructSpec sp, const std::vector<std::string>& names, i32 Phase = 6,
      const hc::NtRun* run = nullptr) {
    hctest::setup(c);
    if (run != nullptr) c.run = *run;
    sp.NoProc = c.run.NoProc;
    sp.MyID = c.run.MyID;
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    c.main.CaseBase = dir.root() + "case";
    hc::mgUnstructBox(c, sp);
    const i32 n = static_cast<i32>(names.size());
    c.cas.Main.NoPHI = n;
    c.cas.Main.NoCELLS = c.ugrid.grid.NoCells;
    c.cas.PhiINFO.e.resize(names.size());
    for (i32 i = 1; i <= n; ++i) {
      c.cas.PhiINFO(i).Name = names[static_cast<std::size_t>(i - 1)];
      c.cas.PhiINFO(i).Phase = Phase;
    }
    const hc::UskRanges& r = c.uskr;
    hc::AcFields& f = c.fields;
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usF8", f.usF8, r.IpCVF, r.IpCVL, 1, n, 5014));
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "usF8OLD", f.usF8OLD, r.IpCVF, r.IpCVL, 1, n, 5014));
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "clGrad", f.clgrad, r.IpCVF, r.IpCVL, 3, n, 5014));
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  const hc::UskGrid& grid() const { return c.ugrid.grid; }
  bool root() const { return c.run.MyID == 0; }

  // Variable i on every local cell: value(global cell, its centre).
  void fill(cf::Array<double, 2>& t, i32 i,
            const std::function<double(i32, const hc::UskVec3&)>& value) {
    const hc::UskGrid& g = grid();
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) t(k, i) = value(k, g.cells(k).Centre);
  }

  // A volume patch (Type 1) of the own cells whose centre z lies in [zlo, zhi).
  void volumePatch(const std::string& name, float zlo, float zhi) {
    hc::TPatch p;
    p.Name = name;
    p.Type = 1;
    const hc::UskGrid& g = grid();
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
      const float z = g.cells(k).Centre[2];
      if (zlo <= z && z < zhi) p.clLIst.push_back(k);
    }
    p.NoCells = static_cast<i32>(p.clLIst.size());
    p.active = p.NoCells > 0 ? 1 : 0;
    c.cas.Patches.e.push_back(p);
    c.cas.Patches.allocated = true;
  }

  void special(const std::string& name, bool v) {
    c.cas.SpeDat.l.names.push_back(name);
    c.cas.SpeDat.l.values.push_back(v);
  }

  // The listing lines that f writes (process 0).
  std::vector<std::string> listing(const std::function<void()>& f) {
    const std::string file = dir.root() + "case.lst";
    if (root()) hc::acOpenUnitChecked(c, hc::kLuListing, file);
    f();
    hc::acCloseUnit(c.units, hc::kLuListing);
    return root() ? hctest::readlines(file) : std::vector<std::string>{};
  }
};

// The time-dependent run of the three-level scheme on the refined box: two variables of no flow,
// the previous levels of the density, the porosity, the enthalpy (when the run has it) and of
// every variable, each a value of its cell; the restart file <dir>/box.kcp.
struct OldLevels {
  uskeq::Box b;
  hc::HcContext& c = b.c;
  kvtest::TempDir d;
  i32 N = 0;
  explicit OldLevels(bool hhg, const hc::NtRun* run = nullptr)
      : b(hc::MgUnstructSpec{}, {"T1", "T2"}, run) {
    c.main.CaseBase = d.root() + "box";
    cf::KidMain& m = c.cas.Main;
    m.NoPHI = 2;
    m.isSteady = false;
    c.cas.PhiIdx = {};
    c.model.TemporalSheme = hc::TimeScheme::TTS_3LEVEL;
    c.tgrid.dTime = 0.25;
    N = b.grid().NoCells;
    b.flow(1, 1);
    if (hhg) b.cell(c.marr.u.HHGold, "HHGold", 1);
    for (hc::TPhiInfo& p : c.cas.PhiINFO.e) p.Restored = false;
  }
  // Cell k's value of array a: -1 RhoGold, -2 PorousOld, -3 HHGold, i usF8OLD of variable i.
  static float value(i32 a, i32 k) { return static_cast<float>(a * 100 + k) + 0.25f; }
  void fill() {
    const hc::UskGrid& g = b.grid();
    hc::AcUskModelArrays& m = c.marr.u;
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
      m.RhoGold(k, 1) = value(-1, k);
      m.PorousOld(k, 1) = value(-2, k);
      if (m.HHGold.allocated()) m.HHGold(k, 1) = value(-3, k);
      for (i32 i = 1; i <= 2; ++i) c.fields.usF8OLD(k, i) = value(i, k);
    }
  }
  void clear() {
    hc::AcUskModelArrays& m = c.marr.u;
    for (auto* t : {&m.RhoGold, &m.PorousOld, &m.HHGold})
      for (float& v : t->span()) v = -7;
    for (double& v : c.fields.usF8OLD.span()) v = -7;
  }
  // Every array at the own and the halo cells: value(a, at(global cell)) at each cell.
  template <class At>
  void expectAt(At&& at) const {
    const hc::UskGrid& g = b.grid();
    const hc::AcUskModelArrays& m = c.marr.u;
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const i32 p = at(global(k));
      ASSERT_EQ(m.RhoGold(k, 1), value(-1, p)) << k;
      ASSERT_EQ(m.PorousOld(k, 1), value(-2, p)) << k;
      if (m.HHGold.allocated()) {
        ASSERT_EQ(m.HHGold(k, 1), value(-3, p)) << k;
      }
      for (i32 i = 1; i <= 2; ++i) ASSERT_EQ(c.fields.usF8OLD(k, i), value(i, p)) << k;
    }
  }
  // After a restart from the file written under numbering a by a run of numbering b: every
  // value on the cell it was written for (position p of a is cell renumbered(a, b, p) now),
  // dTime the previous time step, IsTimeRestart set.
  void expectRestored(const std::vector<i32>& a, const std::vector<i32>& bnow) const {
    std::vector<i32> from(static_cast<std::size_t>(N));
    for (i32 p = 1; p <= N; ++p)
      from[static_cast<std::size_t>(usktest::renumbered(a, bnow, p) - 1)] = p;
    expectAt([&](i32 k) { return from[static_cast<std::size_t>(k - 1)]; });
    EXPECT_TRUE(c.loop.set.IsTimeRestart);
    EXPECT_EQ(c.loop.dTimeOld, 0.25);
  }
  std::string path(const std::string& name) const { return d.root() + name; }
  // The cell order maps of a restart that keeps the numbering: the case's .cord and the .sord
  // beside the start file (the folder's name, made from the .cord), both the identity.
  void sameNumbering(const std::string& sord) const {
    std::vector<i32> same(static_cast<std::size_t>(N));
    for (i32 k = 1; k <= N; ++k) same[static_cast<std::size_t>(k - 1)] = k;
    if (!b.c.run.IsParallel || b.c.run.MyID == 0) {
      usktest::writeCord(path("box.cord"), same);
      ASSERT_EQ(cf::copySord(path("box.cord"), path(sord), N), cf::SordCopy::Done);
    }
  }
  // The global number of local cell k: its own, or the foreign cell of its halo face.
  i32 global(i32 k) const {
    const hc::UskGrid& g = b.grid();
    return k <= g.IsCVL ? k : g.HaloFaces(g.IFXYZ_L + (k - g.IsCVL)).Cell;
  }
};

}  // namespace uskout
