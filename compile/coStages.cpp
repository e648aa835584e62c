// The stages of the main sequence whose processors are not written yet: each is a named step
// of coMain that does nothing so far. coReadMainSections reads only what the driver itself
// needs from [Main] (the result-file prefix and the grid kind).
#include "compile/coStages.h"

#include "compile/codata.h"
#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"

namespace co {

namespace {

void mainstmt(CoContext& c) {
  CoMainSet& m = c.mainset;
  if (coReadText(c, "VariantTitle", m.title, 160)) return;
  if (coReadText(c, "PrefixResFiles", m.prefix, 256)) return;
  coReadInt(c, "TypeMesh", m.typemesh);
}

}  // namespace

void coReadMainSections(CoContext& c) {
  c.mainset = CoMainSet{};
  coForEachStmt(c, "Main", mainstmt);
  if (ft::trimr(c.mainset.prefix).empty()) coReportError(c, coMsg(c, 1) + " PrefixResFiles");
  std::string p = ft::fixpathdelim(c.mainset.prefix);
  ft::tolower(p);
  c.mainset.prefix = p;
}

void coPrintMainSummary(CoContext&) {}
void coBuildGeometry(CoContext&) {}
void coWriteSolver(CoContext&) {}
void coUserVarsPass(CoContext&, int) {}
void coReadPHI(CoContext&) {}
void coWritePHIFile(CoContext&) {}
void coWriteBounds(CoContext&) {}
void coWriteSources(CoContext&) {}
void coReadProperties(CoContext&) {}
void coWritePorous(CoContext&) {}
void coWriteTurbulence(CoContext&) {}
void coReadUserEvents(CoContext&) {}
void coUserFields(CoContext&) {}
void coWriteMain(CoContext&) {}
void coGenerateF90(CoContext&) {}
void coFreeGeometry(CoContext&) {}
void coParseVariant(CoContext&) {}
void coSplitDomains(CoContext&, int) {}

}  // namespace co
