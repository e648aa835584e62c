// The outputs of the unstructured grid on the minigrid box, for the tests of the reports and the
// restart companions: a context holding the box (serially, or as one process's part) with PHI
// variables by name, their field tables over its ranges, and the volume patches and the special
// data a test gives it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/equation/acFields.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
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
    EXPECT_TRUE(hc::uskAllocArray(c, f.reg, "clgrad", f.clgrad, r.IpCVF, r.IpCVL, 3, n, 5014));
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  const hc::UskGrid& grid() const { return c.ugrid.grid; }
  bool root() const { return c.run.MyID == 0; }

  // Variable i on every local cell: value(global cell, its centre).
  void fill(hc::UskTable<double>& t, i32 i,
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

}  // namespace uskout
