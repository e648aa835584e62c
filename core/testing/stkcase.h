// A structured case held in memory for the tests of the output writers: the grid (uniform
// inner CVs, boundary CVs of size 0 at both ends of every direction with more than one CV),
// every CV of flow material 1, the PHI table and the user variables with their fields over the
// CVs a process holds, and the test catalogue. Serial, or split over the processes of a
// parallel run (by the process grid the solver would choose).
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acParall.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkPRead.h"
#include "core/testing/hctest.h"
#include "ftools/tests/kvtest.h"

namespace hctest {

// The bytes of the file; empty when it cannot be read.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PhiDef {
  std::string Name;
  std::int32_t Ppoint = 0;
  bool Solved = true;
  std::int32_t Phase = 4;
};
struct UserDef {
  std::string Name;
  bool Saved = true;
};

// The PHI table and the user-variable table of the definitions, with the indices of the
// velocity components.
inline void setVariables(hc::HcContext& c, const std::vector<PhiDef>& phis,
                         const std::vector<UserDef>& users) {
  c.cas.PhiINFO.e.clear();
  for (const PhiDef& p : phis) {
    hc::TPhiInfo r;
    r.Name = p.Name;
    r.Ppoint = p.Ppoint;
    r.Solved = p.Solved;
    r.Phase = p.Phase;
    c.cas.PhiINFO.e.push_back(r);
  }
  c.cas.PhiINFO.allocated = true;
  for (const UserDef& u : users) {
    hc::TUserInfo r;
    r.Name = u.Name;
    r.Saved = u.Saved;
    c.cas.UserInfo.e.push_back(r);
  }
  c.cas.UserInfo.allocated = true;
  hc::AcPhiIndex& ix = c.cas.PhiIdx;
  ix.IUGX = hc::acFindPhi(c.cas, c.tools.os, "UGX");
  ix.IUGY = hc::acFindPhi(c.cas, c.tools.os, "UGY");
  ix.IUGZ = hc::acFindPhi(c.cas, c.tools.os, "UGZ");
}

struct StkCase {
  kvtest::TempDir dir;
  hc::HcContext c;
  std::vector<double> f8;
  std::vector<float> f4;
  std::array<std::int32_t, 3> N;
  std::array<std::int32_t, 3> lo, hi;  // the CVs this process holds

  // Grid of N CVs, inner CVs of the sizes d starting at o; TypeMesh 1 or 2 (X the radius, Y
  // the angle).
  StkCase(std::array<std::int32_t, 3> n, std::array<float, 3> d, std::array<float, 3> o,
          const std::vector<PhiDef>& phis, const std::vector<UserDef>& users = {},
          std::int32_t TypeMesh = 1, const hc::NtRun& run = {})
      : N(n) {
    c.run = run;
    setup(c);
    c.main.CaseBase = dir.root() + "case";
    cf::KidMain& m = c.cas.Main;
    m.VarTitle = "Writer test case";
    m.NX = N[0];
    m.NY = N[1];
    m.NZ = N[2];
    m.TypeMesh = TypeMesh;
    m.NoFMat = 1;
    m.NoSMat = 1;
    c.cas.IsStructCart = TypeMesh == 1;
    c.cas.IsCylindrical = TypeMesh == 2;
    if (c.run.IsParallel) {
      bool failed = false;
      hc::mpChooseProcGrid(hc::stkCalcCount(N[0]), hc::stkCalcCount(N[1]), hc::stkCalcCount(N[2]),
                           c.run.NoProc, c.split.NoSD, failed);
      EXPECT_FALSE(failed);
      EXPECT_EQ(hc::stkSplitDomain(c.split, c.run, N, {false, false, false},
                                   hc::acSplitNeighbours(), nullptr),
                "");
    } else {
      hc::stkSetSerialRanges(c);
    }
    hc::stkAllocGrid(c, c.stk);
    cf::StkGrid& g = c.stk.g;
    cf::Array1<float>* ax[3][3] = {
        {&g.xface, &g.x, &g.dx}, {&g.yface, &g.y, &g.dy}, {&g.zface, &g.z, &g.dz}};
    for (int k = 0; k < 3; ++k) {
      const std::int32_t nk = N[k];
      float face = o[k];
      for (std::int32_t i = 1; i <= nk; ++i) {
        const bool inner = nk == 1 || (i > 1 && i < nk);
        (*ax[k][0])(i) = face;
        (*ax[k][2])(i) = inner ? d[k] : 0.0f;
        (*ax[k][1])(i) = face + 0.5f * (*ax[k][2])(i);
        face += (*ax[k][2])(i);
      }
    }
    for (auto& v : g.MatF.span()) v = 1;
    setVariables(c, phis, users);
    const hc::StkSplit& sp = c.split;
    lo = {sp.X.IDF, sp.Y.IDF, sp.Z.IDF};
    hi = {sp.X.IDL, sp.Y.IDL, sp.Z.IDL};
    std::size_t cells = 1;
    for (int k = 0; k < 3; ++k) cells *= static_cast<std::size_t>(hi[k] - lo[k] + 1);
    f8.assign(cells * std::max<std::size_t>(phis.size(), 1), 0.0);
    f4.assign(cells * std::max<std::size_t>(users.size(), 1), 0.0f);
    c.views.F8 = {f8.data(), lo, hi, static_cast<std::int32_t>(phis.size())};
    c.views.F4 = {f4.data(), lo, hi, static_cast<std::int32_t>(users.size())};
    geometry();
  }
  // Flag words and volumes after a change of the materials (collective in a parallel run).
  void geometry() {
    if (c.run.IsParallel)
      hc::stkExchangeGridData(c, c.stk);
    else
      hc::stkCalcGeometry(c.stk, c.cas.Patches);
  }

  // Sets every held CV of variable k (a PHI variable, or a user variable with user) by
  // f(ix, iy, iz).
  template <class F>
  void fill(std::int32_t k, F f, bool user = false) {
    for (std::int32_t iz = lo[2]; iz <= hi[2]; ++iz)
      for (std::int32_t iy = lo[1]; iy <= hi[1]; ++iy)
        for (std::int32_t ix = lo[0]; ix <= hi[0]; ++ix) {
          if (user)
            c.views.F4.column(k)(ix, iy, iz) = static_cast<float>(f(ix, iy, iz));
          else
            c.views.F8.column(k)(ix, iy, iz) = f(ix, iy, iz);
        }
  }
  void special(const std::string& name, bool v) {
    c.cas.SpeDat.l.names.push_back(name);
    c.cas.SpeDat.l.values.push_back(v);
  }
  void special(const std::string& name, float v) {
    c.cas.SpeDat.r.names.push_back(name);
    c.cas.SpeDat.r.values.push_back(v);
  }
  std::string path(const std::string& f) const { return dir.root() + f; }
};

}  // namespace hctest
