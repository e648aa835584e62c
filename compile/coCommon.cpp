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
  cf::KidSolver rs;
  rs.MaxSweep = s.maxsweep;
  rs.MaxBeforeSweep = s.maxbeforesweep;
  rs.TimeSolution = c.mainset.timesolution;
  rs.FVESheme = s.fvesheme;
  rs.TemporalSheme = s.temporalsheme;
  rs.LESSolver = s.lessolver;
  rs.SpeedRES = s.speedres;
  rs.RhoFaceModel = s.rhofacemodel;
  rs.xpfZERO = s.xpfzero;
  rs.ypfZERO = s.ypfzero;
  rs.zpfZERO = s.zpfzero;
  rs.IxpfZERO = s.ixpfzero;
  rs.IypfZERO = s.iypfzero;
  rs.IzpfZERO = s.izpfzero;
  rs.IDCVpfZERO = s.idcvpfzero;
  coPutBlock(c, {cf::kSectionSolver, cf::recordItems<cf::KidSolver>(cf::kSolverFields, rs)});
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
  cf::KidControl rc;
  rc.TypeResWin = k.typereswin;
  rc.TypeMonWin = k.typemonwin;
  rc.TimeOutSweep = k.timeoutsweep;
  rc.MonX = k.monx;
  rc.MonY = k.mony;
  rc.MonZ = k.monz;
  rc.IMonX = k.imonx;
  rc.IMonY = k.imony;
  rc.IMonZ = k.imonz;
  rc.IDMon = k.idmon;
  rc.NoDialogSweep = k.nodialogsweep;
  coPutBlock(c, {cf::kSectionControl, cf::recordItems<cf::KidControl>(cf::kControlFields, rc)});
}

}  // namespace co
