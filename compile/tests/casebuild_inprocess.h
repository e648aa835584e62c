// casebuild's main sequence run in-process up to [Main], [Solver] and [Control], for tests
// that set the state of later stages (grid sizes, tables) by hand before calling a stage.
#pragma once

#include <string>
#include <vector>

#include "compile/coCalc.h"
#include "compile/coCommon.h"
#include "compile/coConfig.h"
#include "compile/coContext.h"
#include "compile/coMacro.h"
#include "compile/coReader.h"
#include "compile/comain.h"

namespace cbtest {

// The catalogue of the staged install tree, or the test catalogue whose message N reads
// "C<N>".
enum class Catalogue { Installed, Test };

// Steps 1-10 of the main sequence for the command line args (the K-file first), without the
// configuration file.
inline void readmain(co::CoContext& c, const std::vector<std::string>& args,
                     Catalogue cat = Catalogue::Installed) {
  co::coInitIO(c.diag);
  if (cat == Catalogue::Test) {
    c.diag.tools.pathkvor = std::string(KV_TESTSTAGE) + "/";
    c.diag.tools.lang = "tt";
  }
  c.calc.os = c.diag.tools.os;
  co::coInitSectionDir(c.rd.dir);
  c.diag.msgs = co::coLoadMessages(c.diag.tools, co::coCalcDefaultMessages());
  c.set.args = args;
  co::coParseCommandLine(c.set, c.diag);
  co::coScanSections(c.rd, c.diag, c.set.kfile);
  co::coReadSystemMacros(c.rd, c.diag, c.calc, c.macros);
  co::coOpenInput(c.rd, c.diag, c.set.kfile);
  co::coReadMacroVars(c.rd, c.diag, c.calc, c.macros);
  co::coReadMainSections(c.rd, c.diag, c.calc, c.mainset, c.solver, c.control);
}

}  // namespace cbtest
