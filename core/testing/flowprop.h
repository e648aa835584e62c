// A flow case on the test grids of either kind for the property update: two flow materials
// (flow material 2 where the cell centre lies at x > 0.5), one structure material (the solid top
// layer), the PHI variables named, the property rows given, every property array allocated and
// filled with kUntouched. Shared by the serial and the MPI tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acKernel.h"
#include "core/case/acCase.h"
#include "core/case/acVariant.h"
#include "core/grid/stkAccess.h"
#include "core/minigrid/mgStruct.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/proprows.h"

namespace flowprop {

using hc::i32;

// The value every property array holds before a routine runs.
inline constexpr float kUntouched = -9.0f;

using proprows::constant;
using proprows::Prop;

// A two-point table over argument arg (a PHI number: its value, plus T0 for TG).
inline hc::TVariant table(i32 arg, float x1, float y1, float x2, float y2) {
  hc::TVariant t;
  t.kind = cf::VariantKind::MyTable;
  t.TableArg = static_cast<std::int16_t>(arg);
  t.TablePoints = 2;
  t.Table = std::vector<float>{x1, y1, x2, y2};
  return t;
}

// A position: the unstructured cell, or the structured CV.
struct At {
  i32 cell = 0, ix = 0, iy = 0, iz = 0;
};

// A property array of both grid kinds, and a per-species table.
struct Arr {
  cf::Array<float, 2> hc::AcUskModelArrays::*u;
  cf::Array3<float> hc::AcStkModelArrays::*s;
};
struct Tab {
  cf::Array<float, 2> hc::AcUskModelArrays::*u;
  hc::StkTable4R4 hc::AcStkModelArrays::*s;
};
inline const Arr kRhoG{&hc::AcUskModelArrays::RhoG, &hc::AcStkModelArrays::RhoG};
inline const Arr kNuG{&hc::AcUskModelArrays::NuG, &hc::AcStkModelArrays::NuG};
inline const Arr kCpG{&hc::AcUskModelArrays::CpG, &hc::AcStkModelArrays::CpG};
inline const Arr kHHG{&hc::AcUskModelArrays::HHG, &hc::AcStkModelArrays::HHG};
inline const Arr kLamdaG{&hc::AcUskModelArrays::LamdaG, &hc::AcStkModelArrays::LamdaG};
inline const Tab kCoCP{&hc::AcUskModelArrays::CoCP, &hc::AcStkModelArrays::CoCP};
inline const Tab kCoHH{&hc::AcUskModelArrays::CoHH, &hc::AcStkModelArrays::CoHH};
inline const Tab kAux{&hc::AcUskModelArrays::clAUX, &hc::AcStkModelArrays::stAUX};

struct Case {
  hc::HcContext c;
  bool usk;
  std::vector<At> flow;   // the cells the routines visit with a flow material
  std::vector<At> solid;  // and those with the structure material
  std::vector<double> f8;

  // The grid of the kind on `run`, the variables of the names (TG, PF, HG, VOF and C1..C8 as
  // the standard variables and species).
  Case(bool unstructured, const std::vector<std::string>& names, const hc::NtRun& run = {})
      : usk(unstructured) {
    hctest::setup(c);
    c.run = run;
    if (usk) {
      hc::MgUnstructSpec s;
      s.coarse = {4, 2, 2};
      s.refine = false;
      s.solid = true;
      hc::mgUnstructBox(c, s);
    } else {
      hc::MgStructSpec s;
      s.calc = {4, 4, 2};
      s.width = {0.25f, 1.0f, 1.0f};
      s.solid = {{2, 2, 3}, {5, 5, 3}};
      if (run.NoProc == 2) s.NoSD = {2, 1, 1};
      if (run.NoProc == 4) s.NoSD = {2, 2, 1};
      hc::mgStructBox(c, s);
    }
    c.cas.IsUnstructured = usk;
    c.cas.IsStructured = !usk;
    c.cas.IsFlowMat = true;
    c.cas.Main.NoFMat = 2;
    c.cas.Main.NoSMat = 1;
    variables(names);
    materials();
    arrays();
  }

  // The property rows (replacing any given before); flow materials "Air", "Gas", structure
  // material "Steel".
  void props(const std::vector<Prop>& rows) {
    proprows::materials(c.cas, ft::OsRule::Linux, {"Air", "Gas"}, {"Steel"}, rows);
  }
  // The same property for both flow materials: value a on material 1, b on material 2.
  static std::vector<Prop> both(const std::string& name, float a, float b) {
    return {{1, name, constant(a)}, {2, name, constant(b)}};
  }

  i32 phiNo(const std::string& name) const { return hc::acFindPhi(c.cas, ft::OsRule::Linux, name); }
  i32 material(const At& a) const {
    return usk ? c.ugrid.grid.usmatf(a.cell) : c.stk.g.MatF(a.ix, a.iy, a.iz);
  }
  // The CV of a structured cell with its held position.
  hc::CvPos cv(const At& a) const { return hc::stkCvPos(c.stk, a.ix, a.iy, a.iz); }
  double& phi(const At& a, i32 iphi) {
    if (usk) return c.fields.usF8(a.cell, iphi);
    return c.views.F8.column(iphi)(a.ix, a.iy, a.iz);
  }
  float& at(const Arr& w, const At& a) {
    if (usk) return (c.marr.u.*w.u)(a.cell, 1);
    return (c.marr.s.*w.s)(a.ix, a.iy, a.iz);
  }
  float& at(const Tab& w, i32 k, const At& a) {
    if (usk) return (c.marr.u.*w.u)(a.cell, k);
    return (c.marr.s.*w.s).view().column(k)(a.ix, a.iy, a.iz);
  }
  double volume(const At& a) const {
    return usk ? c.ugrid.grid.cells(a.cell).Volume : c.stk.volume(a.ix, a.iy, a.iz);
  }
  // Every flow cell of the array to the value.
  void set(const Arr& w, float v) {
    for (const At& a : flow) at(w, a) = v;
  }
  // Every entry of every property array and table back to kUntouched.
  void untouch() {
    for (const Arr* w : {&kRhoG, &kNuG, &kCpG, &kHHG, &kLamdaG}) {
      if (usk) {
        std::fill((c.marr.u.*w->u).begin(), (c.marr.u.*w->u).end(), kUntouched);
      } else {
        auto sp = (c.marr.s.*w->s).span();
        std::fill(sp.begin(), sp.end(), kUntouched);
      }
    }
    for (const Tab* w : {&kCoCP, &kCoHH, &kAux}) {
      const std::span<float> v = usk ? (c.marr.u.*w->u).span() : (c.marr.s.*w->s).span();
      std::fill(v.begin(), v.end(), kUntouched);
    }
  }

 private:
  void variables(const std::vector<std::string>& names) {
    hc::AcCase& s = c.cas;
    s.PhiINFO.e.assign(names.size(), {});
    s.PhiINFO.allocated = true;
    hc::AcPhiIndex& x = s.PhiIdx;
    hc::AcModel& m = c.model;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const i32 n = static_cast<i32>(i + 1);
      const std::string& v = names[i];
      s.PhiINFO(n).Name = v;
      if (v == "TG") x.ITG = n;
      if (v == "PF") x.IPF = n;
      if (v == "HG") x.IHG = n;
      if (v == "VOF") x.IVOF = n, x.IsVOF = true;
      if (v.size() == 2 && v[0] == 'C') {
        m.ConcPhi[static_cast<std::size_t>(m.ConcCount)] = n;
        m.ConcName[static_cast<std::size_t>(m.ConcCount)] = v;
        ++m.ConcCount;
      }
    }
    m.IsConc = m.ConcCount > 0;
    s.Main.NoPHI = static_cast<i32>(names.size());
  }
  // Flow material 2 where the centre lies at x > 0.5; the lists of visited cells.
  void materials() {
    if (usk) {
      hc::UskGrid& g = c.ugrid.grid;
      for (i32 i = g.IpCVF; i <= g.IpCVL; ++i) {
        const At a{i, 0, 0, 0};
        if (g.usmatf(i) == 0) {
          solid.push_back(a);
          continue;
        }
        if (g.cells(i).Centre[0] > 0.5f) g.usmatf(i) = 2;
        flow.push_back(a);
      }
      return;
    }
    hc::StkGridState& s = c.stk;
    for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
      for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
        for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix) {
          const At a{0, ix, iy, iz};
          if (s.g.MatF(ix, iy, iz) == 0) {
            solid.push_back(a);
            continue;
          }
          if (s.g.x(ix) > 0.5f) s.g.MatF(ix, iy, iz) = 2;
          flow.push_back(a);
        }
  }
  void arrays() {
    const i32 nphi = c.cas.Main.NoPHI;
    const i32 nc = std::max(c.model.ConcCount, 1);
    if (usk) {
      const hc::UskGrid& g = c.ugrid.grid;
      table(c.fields.usF8, g, nphi, 0.0);
      hc::AcUskModelArrays& a = c.marr.u;
      for (cf::Array<float, 2>* t : {&a.RhoG, &a.NuG, &a.CpG, &a.HHG, &a.LamdaG})
        table(*t, g, 1, kUntouched);
      table(a.CoCP, g, nc, kUntouched);
      table(a.CoHH, g, nc, kUntouched);
      table(a.clAUX, g, 11, kUntouched);
      return;
    }
    hc::StkGridState& s = c.stk;
    const std::array<i32, 3> lo{s.R[0].IDF, s.R[1].IDF, s.R[2].IDF};
    const std::array<i32, 3> hi{s.R[0].IDL, s.R[1].IDL, s.R[2].IDL};
    std::size_t n3 = 1;
    for (int d = 0; d < 3; ++d) n3 *= static_cast<std::size_t>(hi[d] - lo[d] + 1);
    f8.assign(n3 * static_cast<std::size_t>(nphi), 0.0);
    c.views.F8 = {f8.data(), lo, hi, nphi};
    hc::AcStkModelArrays& a = c.marr.s;
    for (cf::Array3<float>* t : {&a.RhoG, &a.NuG, &a.CpG, &a.HHG, &a.LamdaG})
      *t = cf::Array3<float>(lo, hi, kUntouched);
    for (auto [t, n] : {std::pair{&a.CoCP, nc}, std::pair{&a.CoHH, nc}, std::pair{&a.stAUX, 11}}) {
      *t = hc::stkTable4<float>(lo, hi, n, kUntouched);
    }
  }
  template <class T>
  static void table(cf::Array<T, 2>& t, const hc::UskGrid& g, i32 cols, T value) {
    t = cf::Array<T, 2>({g.IpCVF, 1}, {g.IpCVL, cols}, value);
  }
};

}  // namespace flowprop
