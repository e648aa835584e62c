// casebuild's main sequence run in-process up to [Main], [Solver] and [Control], for tests
// that set the state of later stages (grid sizes, tables) by hand before calling a stage.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "compile/coCalc.h"
#include "compile/coCommon.h"
#include "compile/coConfig.h"
#include "compile/coContext.h"
#include "compile/coMacro.h"
#include "compile/coReader.h"
#include "compile/coSpeDat.h"
#include "compile/coStages.h"
#include "compile/comain.h"
#include "compile/cousStage.h"
#include "ftools/atStop.h"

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

// The main sequence up to [Main] (test catalogue), [Special Data] when the K-file has it
// (spedata), and the geometry stage for the K-file, with its findings in the error file err: the
// stop code (-1 when the stage ran to its end); found gets the error file's lines after the
// K-file's.
inline int compilegeometry(co::CoContext& c, const std::string& kfile, const std::string& err,
                           std::vector<std::string>& found, bool spedata) {
  readmain(c, {kfile, "-nologo", "-err:" + err}, Catalogue::Test);
  int code = -1;
  try {
    if (spedata) co::coSpeDat(c.rd, c.diag, c.calc, c.spe, co::CoSpeDatPass::Read);
    co::coBuildGeometry(c);
    co::coCloseUnit(c.diag, co::kSlotError);
  } catch (const ft::StopError& e) {
    code = e.code;
  }
  std::ifstream in(err);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) found.push_back(line);
  return code;
}

}  // namespace cbtest
