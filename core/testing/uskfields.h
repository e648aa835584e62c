// A case on the unstructured test box for the initial fields and the user variables, shared by
// the serial and the MPI tests: five PHI variables of five phases (constants and tables over the
// cell centres), three user variables (a patch, the flow cells, the structure cells) and a fourth
// on a patch the case does not have. The box has no patches of its own, so the test makes the
// patch "Lid" by hand: the own structure cells whose centre lies at x < 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acKernel.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "core/case/acPHI.h"
#include "core/case/acUserVars.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"

namespace uskfields {

using hc::i32;

// The value a field holds before the routines run.
inline constexpr double kUntouched = -9;

// Table variant of two points (-10, -10) and (10, 10) over argument arg: the argument itself.
inline std::string identity(int arg) {
  return "NOPOINTTABLE,0,2\nNOARGTABLE,0," + std::to_string(arg) + "\n-10.,-10.\n10.,10.\n";
}

// The case for noProc processes (the unstructured sub-domains of [Parall]).
inline std::string caseText(i32 noProc) {
  return "[PARALL]\nNOSUBDOMUS,0," + std::to_string(noProc) +
         "\n[PHI VARIABLES]\n"
         "NAME,1,\"TS\"\nPHASE,1,5\nINIT,1,0\nCONST,0,7.\n"
         "NAME,2,\"TG\"\nPHASE,2,4\nINIT,2,4\n" +
         identity(-1) +
         "NAME,3,\"PF\"\nPHASE,3,6\nINIT,3,0\nCONST,0,1.\n"
         "NAME,4,\"UGX\"\nPHASE,4,1\nINIT,4,4\n" +
         identity(-2) + "NAME,5,\"UGY\"\nPHASE,5,2\nINIT,5,4\n" + identity(-3) +
         "MINVALUE,5,-2.\nMAXVALUE,5,8.\n"
         "[USER VARIABLES]\n"
         "NAME,1,\"OnLid\"\nCALC,1,0\nCONST,0,3.\nPHASE,1,7\nSPENAME,1,\"lid\"\n"
         "NAME,2,\"FlowX\"\nCALC,2,4\n" +
         identity(-1) +
         "PHASE,2,4\n"
         "NAME,3,\"Solid\"\nCALC,3,0\nCONST,0,5.\nPHASE,3,5\n"
         "NAME,4,\"Lost\"\nCALC,4,0\nCONST,0,4.\nPHASE,4,7\nSPENAME,4,\"Nope\"\n"
         "[MAIN]\nTYPEMESH,0,3\nNOPHI,0,5\nNOUSER,0,4\nNOPATCH,0,1\n";
}

// The box: origin (-1, 0.5, 2), extent (2, 1, 1.5), refined, centres moved, top layer solid.
inline hc::MgUnstructSpec box() {
  hc::MgUnstructSpec s;
  s.origin = {-1.0f, 0.5f, 2.0f};
  s.extent = {2.0f, 1.0f, 1.5f};
  s.jitter = true;
  s.solid = true;
  return s;
}

inline bool solid(const hc::UskCell& c) {
  return c.ObjID == hc::kMgObjSolid;
}
inline bool onLid(const hc::UskCell& c) {
  return solid(c) && c.Centre[0] < 0;
}

// What each routine gives a cell: PHI variable i, or user variable i (users).
inline double phiValue(const hc::UskCell& c, i32 i) {
  switch (i) {
    case 1:
      return solid(c) ? 7 : 0;
    case 2:
      return solid(c) ? 0 : c.Centre[0];
    case 3:
      return 1;
    case 4:
      return c.Centre[1];
    default:
      return solid(c) ? 0 : c.Centre[2];
  }
}
inline double userValue(const hc::UskCell& c, i32 i) {
  switch (i) {
    case 1:
      return onLid(c) ? 3 : kUntouched;
    case 2:
      return solid(c) ? kUntouched : c.Centre[0];
    case 3:
      return solid(c) ? 5 : kUntouched;
    default:
      return kUntouched;
  }
}

template <class T>
void allocCells(cf::Array<T, 2>& t, const hc::UskGrid& g, i32 cols) {
  t = cf::Array<T, 2>({g.IpCVF, 1}, {g.IpCVL, cols}, static_cast<T>(kUntouched));
}

// The case written into dir and read on every process of c.run (process 0 reads the file), the box
// of this process built, the value tables over its cells filled with kUntouched, and the patch
// "Lid" made.
inline void setup(hc::HcContext& c, kvtest::TempDir& dir) {
  hctest::setup(c);
  if (c.run.MyID == 0) hc::acKidOpen(c, dir.write("case.kid", caseText(c.run.NoProc)));
  hc::acReadMain(c);
  hc::acAllocCaseTables(c);
  hc::acReadPHIVariables(c);
  hc::acReadUserVariables(c);
  hc::acCloseAllUnits(c.units);
  hc::mgUnstructBox(c, box());
  const hc::UskGrid& g = c.ugrid.grid;
  allocCells(c.fields.usF8, g, 5);
  allocCells(c.fields.usF4, g, 4);
  hc::TPatch& p = c.cas.Patches(1);
  p.Name = "Lid";
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell)
    if (onLid(g.cells(cell))) p.clLIst.push_back(cell);
  p.NoCells = static_cast<i32>(p.clLIst.size());
  p.active = p.NoCells > 0 ? 1 : 0;
}

}  // namespace uskfields
