#include "compile/coCommon.h"

#include "compile/coCalc.h"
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
  if (coReadText(c, "VariantTitle", m.title, 160)) return coCheckKidText(c, "VariantTitle", m.title);
  if (coReadText(c, "PrefixResFiles", m.prefix, 256)) return;
  if (coReadText(c, "NameStart", m.namestart, 256)) return coCheckKidText(c, "NameStart", m.namestart);
  if (coReadInt(c, "StartMode", m.startmode)) return;
  if (coReadInt(c, "WayOfSolve", m.wayofsolve)) return;
  if (coReadInt(c, "TypeFlowPhase", m.typeflowphase)) return;
  if (coReadInt(c, "TypeMesh", m.typemesh)) return;
  if (coReadReal(c, "TimeSolution", m.timesolution)) return;
  if (coReadLogical(c, "IsSteady", m.issteady)) return;
  if (coReadLogical(c, "IsCycleBCX", m.iscyclebcx)) return;
  if (coReadLogical(c, "IsCycleBCY", m.iscyclebcy)) return;
  if (coReadLogical(c, "IsCycleBCZ", m.iscyclebcz)) return;
  if (coReadLogical(c, "IsDbgMain", m.isdbgmain)) return;
  if (coReadLogical(c, "IsParInfo", m.isparinfo)) return;
  if (coReadLogical(c, "IsBinFormat", m.isbinformat)) return;
  if (coReadLogical(c, "IsSaveStlObj", m.issavestlobj)) return;
  if (coReadLogical(c, "IsSaveVTKgrid", m.issavevtkgrid)) return;
  if (coReadLogical(c, "IsSaveVTKbin", m.issavevtkbin)) return;
  if (coReadLogical(c, "IsSaveVTKRES", m.issavevtkres)) return;
  if (coReadLogical(c, "IsSaveKVORRES", m.issavekvorres)) return;
  if (coReadInt(c, "StepOutCP", m.stepoutcp)) return;
  if (coReadLogical(c, "IsPrintMyTable", m.isprintmytable)) return;
  coReadInt(c, "ModelCellToNodes", m.modelcelltonodes);
}

void coSolverStmt(CoContext& c) {
  CoSolverSet& s = c.solver;
  if (coReadInt(c, "TypeEndSweep", s.typeendsweep)) return;
  if (coReadInt(c, "FVESheme", s.fvesheme)) return;
  if (coReadInt(c, "TemporalSheme", s.temporalsheme)) return;
  if (coReadText(c, "LESSolver", s.lessolver, 32)) return coCheckKidText(c, "LESSolver", s.lessolver);
  if (coReadReal(c, "SpeedRES", s.speedres)) return;
  if (coReadInt(c, "RhoFaceModel", s.rhofacemodel)) return;
  if (coReadInt(c, "MaxSweep", s.maxsweep)) return;
  if (coReadInt(c, "MaxBeforeSweep", s.maxbeforesweep)) return;
  if (coReadReal(c, "XpfZERO", s.xpfzero)) return;
  if (coReadReal(c, "YpfZERO", s.ypfzero)) return;
  if (coReadReal(c, "ZpfZERO", s.zpfzero)) return;
  coReadReal(c, "Eps", s.eps);
}

void coControlStmt(CoContext& c) {
  CoControlSet& k = c.control;
  if (coReadInt(c, "TypeResWin", k.typereswin)) return;
  if (coReadInt(c, "TypeMonWin", k.typemonwin)) return;
  if (coReadReal(c, "TimeOutSweep", k.timeoutsweep)) return;
  if (coReadReal(c, "MonX", k.monx)) return;
  if (coReadReal(c, "MonY", k.mony)) return;
  if (coReadReal(c, "MonZ", k.monz)) return;
  coReadInt(c, "NoDialogSweep", k.nodialogsweep);
}

std::string coLowerLastComponent(std::string_view path) {
  std::string p(path);
  std::size_t start = 0;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p[i] == '/' || p[i] == '\\') start = i + 1;
  std::string last = p.substr(start);
  ft::tolower(last);
  return p.substr(0, start) + last;
}

void coReadMainSections(CoContext& c) {
  c.mainset = CoMainSet{};
  coForEachStmt(c, "Main", coMainStmt);
  CoMainSet& m = c.mainset;
  if (ft::trimr(m.prefix).empty()) coReportError(c, coMsg(c, 1) + " PrefixResFiles");
  if (m.wayofsolve == -2) coReportError(c, coMsg(c, 1) + " WayOfSolve");
  if (m.typemesh == -2) coReportError(c, coMsg(c, 1) + " TypeMesh");
  m.cartesian = m.typemesh == 1;
  m.unstructured = m.typemesh == 3 || m.typemesh == 4;
  m.cylindrical = m.typemesh == 2 || m.typemesh == 4;
  m.prefix = coLowerLastComponent(ft::fixpathdelim(m.prefix));
  m.namestart = coLowerLastComponent(ft::fixpathdelim(m.namestart));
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
  const int nmacro = coCalcMacroCount(c);
  if (nmacro <= c.nosysmacro) return;
  coPrintTitle(c, coMsg(c, 3));
  for (int k = c.nosysmacro + 1; k <= nmacro; ++k) {
    std::string name, text;
    ft::atCalcGetMacroText(c.calc, k, name, text);
    coPrintItem(c, name, text);
  }
}

void coWriteSolver(CoContext& c) {
  CoSolverSet& s = c.solver;
  CoControlSet& k = c.control;
  if (c.mainset.unstructured) {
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
  if (c.mainset.unstructured) {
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
