// The case summary's own two sections for what a structured run cannot show yet: an
// unstructured grid in a parallel run restarted from a checkpoint (test catalogue: text N reads
// "C<N>"). The structured summary is checked whole by the run tests of the example cavity.
#include "core/output/acSummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/case/acCase.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// Drives the printer through one context filled in two ways: the settings come from a case text,
// the grid counts and the parallel state are set by hand, so no grid is built and no second
// process is needed. The first call must print both sections, the second nothing.
TEST(AcPrintSummary, UnstructuredParallelRestart) {
  // Each non-default choice here shows up as words or a value in the expected rows: TYPEMESH 3 as
  // "UnStruc. Cartesian", STARTMODE 3 as "restart CP", WAYOFSOLVE 3 as "SIMPLE + PISO", STEPOUTCP
  // 25 as row 8. The empty [PHI VARIABLES] gives the 0 of the last row.
  hctest::OpenCase t(
      "[PHI VARIABLES]\n[USER DATA]\n[MAIN]\nVARTITLE,0,\"Pipe\"\nTYPEMESH,0,3\nSTARTMODE,0,3\n"
      "ISBINFORMAT,0,F\nSTEPOUTCP,0,25\nWAYOFSOLVE,0,3\nTYPEFLOWPHASE,0,3\nMODELCELLTONODES,0,2\n"
      "ISCYCLEBC_INCL,0,T\nISCYCLEBCZ,0,T\n");
  acReadMain(t.c);
  acAllocCaseTables(t.c);
  HcContext& c = t.c;
  // Set after the case is read, so that reading cannot replace these values.
  c.run.IsParallel = true;
  c.run.NoProc = 2;
  c.model.CriCourant = 0.5f;
  // The three large counts differ, so a row printing the wrong one fails; the counts not set here
  // are expected as 0.
  c.usk.NoCells = 120;
  c.usk.NoFaceALL = 400;
  c.usk.NoNodes = 180;
  c.usk.NFZ = 1;
  const Lines lst = hctest::listingOf(t, acPrintSummary);
  // Blanks count in the comparison: a logical ends in one, a real in two. Row numbers start again
  // at 1 in the second section.
  const Lines want = {
      "",
      "  -------------------(C33)-------------------",
      "  1.C34.....................................= Pipe",
      "  2.C35.....................................= UnStruc. Cartesian",
      "  3.C36.....................................= C38",
      "  4.C39.....................................= 2",
      "  5.C41.....................................=    T ",
      "  6.StartMode...............................= restart CP",
      "  7.C42.....................................= Text",
      "  8.C43.....................................= 25",
      "  9.IsCycleBCX..............................=    F ",
      " 10.IsCycleBCY..............................=    F ",
      " 11.IsCycleBCZ..............................=    T ",
      " 12.WayOfSolve..............................= SIMPLE + PISO",
      " 13.IsUPCoefFVE.............................=    T ",
      " 14.CriCourant..............................= 0.500000  ",
      " 15.Flow phase..............................= MIXTURE",
      "",
      "  -------------------(C44)-------------------",
      "  1.IsCycleBC_INCL..........................=    T ",
      "  2.NoCells.................................= 120",
      "  3.NoFaceALL...............................= 400",
      "  4.NoFaceXYZ...............................= 0",
      "  5.NoFaceBS................................= 0",
      "  6.NoFaceFS................................= 0",
      "  7.NoNodes.................................= 180",
      "  8.NFX.....................................= 0",
      "  9.NFY.....................................= 0",
      " 10.NFZ.....................................= 1",
      " 11.MaxLevel................................= 0",
      " 12.ModelCellToNodes........................= use of Volume Weights",
      " 13.ModelRHIE_CHOW..........................= Ferziger-Peric",
      " 14.IsTimeRHIE_CHOW.........................=    F ",
      " 15.ModelCALC_GRAD..........................= Least Squares",
      " 16.ModelLSM_WEIGHT.........................= Gauss Weight",
      " 17.InclFacePF..............................=    F ",
      " 18.IsP_BN_EXT..............................=    F ",
      " 19.IsPHI_BNCV_2ORDER.......................=    F ",
      " 20.IsCoupledSolveTGS.......................=    F ",
      " 21.ComprsPF................................=    F ",
      " 22.AlfaPF_CDS..............................= 0.00000  ",
      " 23.No. PHI-variables.......................= 0",
  };
  // Must stop the test, not just record a failure: with fewer than the 42 wanted lines, the range
  // below would run past the end of lst.
  ASSERT_GE(lst.size(), want.size());
  // Compares the leading lines only, so whatever the summary prints after these two sections is
  // not checked here.
  EXPECT_EQ(Lines(lst.begin(), lst.begin() + static_cast<std::ptrdiff_t>(want.size())), want);

  // Nothing on another process, nor without the listing.
  c.run.MyID = 1;
  // Compares the whole result, so even one blank line fails; this relies on listingOf returning
  // only what its own call printed.
  EXPECT_EQ(hctest::listingOf(t, acPrintSummary), Lines{});
}

}  // namespace
