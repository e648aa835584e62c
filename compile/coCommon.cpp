#include "compile/coCommon.h"

#include "compile/codata.h"
#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "compile/coKid.h"
#include "compile/coStages.h"
#include "ftools/atCalc.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"

namespace co {

void coMainStmt(CoContext& c) {
  CoMainSet& m = c.mainset;
  coReadKeys(c, {{"VariantTitle", &m.title, 160, true},
                 {"PrefixResFiles", &m.prefix, 256},
                 {"NameStart", &m.namestart, 256, true},
                 {"StartMode", &m.startmode},
                 {"WayOfSolve", &m.wayofsolve},
                 {"TypeFlowPhase", &m.typeflowphase},
                 {"TypeMesh", &m.typemesh},
                 {"TimeSolution", &m.timesolution},
                 {"IsSteady", &m.issteady},
                 {"IsCycleBCX", &m.iscyclebcx},
                 {"IsCycleBCY", &m.iscyclebcy},
                 {"IsCycleBCZ", &m.iscyclebcz},
                 {"IsDbgMain", &m.isdbgmain},
                 {"IsParInfo", &m.isparinfo},
                 {"IsBinFormat", &m.isbinformat},
                 {"IsSaveStlObj", &m.issavestlobj},
                 {"IsSaveVTKgrid", &m.issavevtkgrid},
                 {"IsSaveVTKbin", &m.issavevtkbin},
                 {"IsSaveVTKRES", &m.issavevtkres},
                 {"IsSaveKVORRES", &m.issavekvorres},
                 {"StepOutCP", &m.stepoutcp},
                 {"IsPrintMyTable", &m.isprintmytable},
                 {"ModelCellToNodes", &m.modelcelltonodes}});
}

void coSolverStmt(CoContext& c) {
  CoSolverSet& s = c.solver;
  coReadKeys(c, {{"TypeEndSweep", &s.typeendsweep},
                 {"FVESheme", &s.fvesheme},
                 {"TemporalSheme", &s.temporalsheme},
                 {"LESSolver", &s.lessolver, 32, true},
                 {"SpeedRES", &s.speedres},
                 {"RhoFaceModel", &s.rhofacemodel},
                 {"MaxSweep", &s.maxsweep},
                 {"MaxBeforeSweep", &s.maxbeforesweep},
                 {"XpfZERO", &s.xpfzero},
                 {"YpfZERO", &s.ypfzero},
                 {"ZpfZERO", &s.zpfzero},
                 {"Eps", &s.eps}});
}

void coControlStmt(CoContext& c) {
  CoControlSet& k = c.control;
  coReadKeys(c, {{"TypeResWin", &k.typereswin},
                 {"TypeMonWin", &k.typemonwin},
                 {"TimeOutSweep", &k.timeoutsweep},
                 {"MonX", &k.monx},
                 {"MonY", &k.mony},
                 {"MonZ", &k.monz},
                 {"NoDialogSweep", &k.nodialogsweep}});
}

std::string coLowerLastComponent(std::string_view path, ft::OsRule os) {
  const std::string p(path);
  const std::size_t start = ft::lastcomponent(p);
  std::string last = p.substr(start);
  ft::tolower(last, os);
  return p.substr(0, start) + last;
}

void coReadMainSections(CoContext& c) {
  c.mainset = CoMainSet{};
  coForEachStmt(c, "Main", coMainStmt);
  CoMainSet& m = c.mainset;
  if (ft::trimr(m.prefix).empty()) coReportError(c, coMsg(c, 1) + " PrefixResFiles");
  if (m.wayofsolve == -2) coReportError(c, coMsg(c, 1) + " WayOfSolve");
  if (m.typemesh == -2) coReportError(c, coMsg(c, 1) + " TypeMesh");
  m.prefix = coLowerLastComponent(ft::fixpathdelim(m.prefix, c.tools.os), c.tools.os);
  m.namestart = coLowerLastComponent(ft::fixpathdelim(m.namestart, c.tools.os), c.tools.os);
  c.solver = CoSolverSet{};
  coForEachStmt(c, "Solver", coSolverStmt);
  c.control = CoControlSet{};
  coForEachStmt(c, "Control", coControlStmt);
}

void coPrintMainSummary(CoContext& c) {
  const CoMainSet& m = c.mainset;
  coPrintTitle(c, coMsg(c, 2));
  coPrintItem(c, "VariantTitle", m.title);
  coPrintItem(c, "PrefixResFiles", m.prefix);
  static const char* const kMesh[] = {"TM_Cartes", "TM_Cylind", "TM_UnCartes", "TM_UnCylind"};
  coPrintItem(c, "TypeMesh",
              m.typemesh >= 1 && m.typemesh <= 4 ? std::string(kMesh[m.typemesh - 1])
                                                 : coIntToStr(m.typemesh));
  if (c.nokmacro <= c.nosysmacro) return;
  coPrintTitle(c, coMsg(c, 3));
  for (int k = c.nosysmacro + 1; k <= c.nokmacro; ++k) {
    std::string name, text;
    ft::atCalcGetMacroText(c.calc, k, name, text);
    coPrintItem(c, name, text);
  }
}

void coWriteSolver(CoContext& c) {
  CoSolverSet& s = c.solver;
  CoControlSet& k = c.control;
  if (c.mainset.unstructured()) {
    if (!c.grid.inletgenerator) {
      s.idcvpfzero = cousFindPointCell(c, s.xpfzero, s.ypfzero, s.zpfzero);
      cousFirstFlowCell(c, s.idcvpfzero);
    }
    s.ixpfzero = s.iypfzero = s.izpfzero = 0;
  } else {
    s.idcvpfzero = 0;
    s.ixpfzero = coCellIndex(c, 'X', s.xpfzero, true);
    s.iypfzero = coCellIndex(c, 'Y', s.ypfzero, true);
    s.izpfzero = coCellIndex(c, 'Z', s.zpfzero, true);
    coFlowCellOrFirst(c, s.ixpfzero, s.iypfzero, s.izpfzero);
  }
  coPutSection(c, "SOLVER");
  coPutInt(c, "MAXSWEEP", 0, s.maxsweep);
  coPutInt(c, "MAXBEFORESWEEP", 0, s.maxbeforesweep);
  coPutReal(c, "TIMESOLUTION", 0, c.mainset.timesolution);
  coPutInt(c, "FVESHEME", 0, s.fvesheme);
  coPutInt(c, "TEMPORALSHEME", 0, s.temporalsheme);
  coPutText(c, "LESSOLVER", 0, s.lessolver);
  coPutReal(c, "SPEEDRES", 0, s.speedres);
  coPutInt(c, "RHOFACEMODEL", 0, s.rhofacemodel);
  coPutReal(c, "XPFZERO", 0, s.xpfzero);
  coPutReal(c, "YPFZERO", 0, s.ypfzero);
  coPutReal(c, "ZPFZERO", 0, s.zpfzero);
  coPutInt(c, "IXPFZERO", 0, s.ixpfzero);
  coPutInt(c, "IYPFZERO", 0, s.iypfzero);
  coPutInt(c, "IZPFZERO", 0, s.izpfzero);
  coPutInt(c, "IDCVPFZERO", 0, s.idcvpfzero);
  if (c.mainset.unstructured()) {
    k.idmon = cousFindPointCell(c, k.monx, k.mony, k.monz);
    if (k.idmon == 0) k.idmon = 1;
    k.imonx = k.imony = k.imonz = 0;
  } else {
    k.idmon = 0;
    k.imonx = coCellIndex(c, 'X', k.monx, true);
    k.imony = coCellIndex(c, 'Y', k.mony, true);
    k.imonz = coCellIndex(c, 'Z', k.monz, true);
  }
  coPutSection(c, "CONTROL");
  coPutInt(c, "TYPERESWIN", 0, k.typereswin);
  coPutInt(c, "TYPEMONWIN", 0, k.typemonwin);
  coPutReal(c, "TIMEOUTSWEEP", 0, k.timeoutsweep);
  coPutReal(c, "MONX", 0, k.monx);
  coPutReal(c, "MONY", 0, k.mony);
  coPutReal(c, "MONZ", 0, k.monz);
  coPutInt(c, "IMONX", 0, k.imonx);
  coPutInt(c, "IMONY", 0, k.imony);
  coPutInt(c, "IMONZ", 0, k.imonz);
  coPutInt(c, "IDMON", 0, k.idmon);
  coPutInt(c, "NoDialogSweep", 0, k.nodialogsweep);
}

}  // namespace co
