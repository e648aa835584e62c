// The free surface on the octree grid compiled by casebuild and started by hydrocore: the
// model the grid kind registers takes the case past the start-up stop of the volume fraction
// (the "VOF_TSUI" case runs, core/runtests/uskvofflow_run_test.cpp), and what is still to come
// stops with message 420 naming it, status 9.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

// A closed column of water and air on 8 x 16 base cells refined once along its walls, VOF 1
// everywhere, with the special data `special`, the variables `vars` and the property
// lines `props` added.
std::string column(const std::string& special, const std::string& vars, const std::string& props) {
  return "[Description]\nWater and air in a closed column\n[Macro Variables]\n"
         "[Main]\nPrefixResFiles = vof\nWayOfSolve = 2\nTypeMesh = 3\nIsSteady = F\n"
         "[Special Data]\n" +
         special + "[PHI Variables]\nUsed(PF, UGX, UGY, VOF" + vars +
         ")\nInit(\"UGX\") = 0\nInit(\"UGY\") = 0\nInit(\"PF\") = 0\n"
         "Init(\"VOF\") = 1\n[Solver]\nMaxSweep = 5\nFVESheme = 3\nEps = 1.0E-6\n"
         "XpfZERO = 0.05\nYpfZERO = 0.1\n[Time Grid]\nTZone(0, 0.01, 0.001, 1, 0)\n"
         "[XR Grid]\nZone(1) = 0.1, 8, 1, 1\n[YFI Grid]\nZone(1) = 0.2, 16, 1, 1\n"
         "[ZZ Grid]\nZone(1) = 0.01, 1, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = 1\n"
         "NoLayers = 2\n[Control]\n[Properties]\nPROP(\"Water.Dens\") = 1000\n"
         "PROP(\"Water.Visc\") = 1.0E-6\nPROP(\"Water.Dens.FLU\") = 1000\n"
         "PROP(\"Water.Dens.GAS\") = 1.2\nPROP(\"Water.Visc.FLU\") = 1.0E-6\n"
         "PROP(\"Water.Visc.GAS\") = 1.5E-5\n" +
         props +
         "[Patches]\nBox = Domain(10, Water)\n"
         "Top = PATCH(Top, 3, 0, 0.2, 0, 0.1, 0, 0.01)\n"
         "Bottom = PATCH(Bottom, 3, 0, 0, 0, 0.1, 0, 0.01)\n"
         "West = PATCH(West, 3, 0, 0, 0, 0, 0.2, 0.01)\n"
         "East = PATCH(East, 3, 0.1, 0, 0, 0, 0.2, 0.01)\n[Boundary Conditions]\n[Sources]\n"
         "[Parall]\n[User Data]\n[Internal Sources]\n" +
         kEmptyModelSections;
}

TEST(UskVOFRun, WhatIsStillToComeStopsNamingIt) {
  struct Case {
    const char* name;
    std::string kfile;
    Lines stop;  // the last lines of the console
  };
  const std::string heat =
      "PROP(\"Water.Cond.FLU\") = 0.6\nPROP(\"Water.Cond.GAS\") = 0.025\n"
      "PROP(\"Water.CP.FLU\") = 4200\nPROP(\"Water.CP.GAS\") = 1000\n"
      "PROP(\"Water.VOF_TSAT\") = 100\nPROP(\"Water.VOF_DHSAT\") = 2.3E6\n"
      "PROP(\"Water.Cond\") = 0.6\nPROP(\"Water.CP\") = 4200\n";
  const std::vector<Case> cases = {
      {"phase change",
       column("", ", TG", heat),
       {"C1", "C420", "uskVOFMassTransfer", "ModelMassTransfVOF=MASSGF_NONE"}},
  };
  for (const Case& k : cases) {
    Sandbox s(std::string("uskvof_stop_") + std::to_string(&k - cases.data()));
    s.file("vof.k", k.kfile);
    const Ran built = s.run(kCasebuild, {"vof.k", "-nologo", "-nogenf90"});
    ASSERT_EQ(built.status, 2) << k.name << "\n"
                               << testing::PrintToString(
                                      Lines(built.out.end() -
                                                std::min<std::ptrdiff_t>(6, std::ssize(built.out)),
                                            built.out.end()));
    const Ran r = s.run(kHydrocore, {"vof.kid"});
    EXPECT_EQ(r.status, 9) << k.name;
    ASSERT_GE(r.out.size(), k.stop.size()) << k.name;
    EXPECT_EQ(Lines(r.out.end() - static_cast<std::ptrdiff_t>(k.stop.size()), r.out.end()), k.stop)
        << k.name;
  }
}

}  // namespace
