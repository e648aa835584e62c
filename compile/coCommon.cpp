/*
 * Reads the case-wide settings into three structs and later turns them into listing lines and
 * compiled sections. coReadMainSections resets each struct and passes every statement of its
 * section to a handler, which matches it against a table of keys and target fields. coWriteSolver
 * must wait until the grid exists, because it turns the reference and monitor points into cells.
 * It stores those cells in the settings structs as well as in the records it writes, so later
 * users of the structs see them too.
 */
#include "compile/coCommon.h"

#include "compile/coKid.h"
#include "compile/coWidths.h"
#include "compile/codata.h"
#include "compile/cosource.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"

namespace co {

void coMainStmt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s, CoMainSet& m) {
  // Each row ties a key to the field it fills, and the text fields also carry a width. The mesh
  // check below is bound to the TypeMesh statement, because m.typemesh keeps its value through the
  // later statements and a bad one would otherwise be reported again at each of them.
  coReadKeys(k, calc, d, s,
             {{"VariantTitle", &m.title, cf::kVarTitleLen, true},
              {"PrefixResFiles", &m.prefix, kPathWidth},
              {"NameStart", &m.namestart, cf::kNameStartLen, true},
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
  // 1 and 2 structured, 3 and 4 unstructured (Cartesian, cylindrical): the solver knows no other
  // (-2 stands for a missing key, which the section's end reports)
  if (ft::comparestr(s.name, "TypeMesh", d.tools.os) && m.typemesh != -2 &&
      !cf::isMeshKind(m.typemesh))
    coReportError(
        d, coMsg(d, 182) + coQuoted("TypeMesh") + " = " + coIntToStr(m.typemesh) + ", not 1..4");
}

void coSolverStmt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                  CoSolverSet& sv) {
  coReadKeys(k, calc, d, s,
             {{"TypeEndSweep", &sv.typeendsweep},
              {"FVESheme", &sv.fvesheme},
              {"TemporalSheme", &sv.temporalsheme},
              {"LESSolver", &sv.lessolver, cf::kLESSolverLen, true},
              {"SpeedRES", &sv.speedres},
              {"RhoFaceModel", &sv.rhofacemodel},
              {"MaxSweep", &sv.maxsweep},
              {"MaxBeforeSweep", &sv.maxbeforesweep},
              {"XpfZERO", &sv.xpfzero},
              {"YpfZERO", &sv.ypfzero},
              {"ZpfZERO", &sv.zpfzero},
              {"Eps", &sv.eps}});
}

void coControlStmt(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoStmt& s,
                   CoControlSet& ct) {
  coReadKeys(k, calc, d, s,
             {{"TypeResWin", &ct.typereswin},
              {"TypeMonWin", &ct.typemonwin},
              {"TimeOutSweep", &ct.timeoutsweep},
              {"MonX", &ct.monx},
              {"MonY", &ct.mony},
              {"MonZ", &ct.monz},
              {"NoDialogSweep", &ct.nodialogsweep}});
}

// The path is split where its last component starts and only the tail is changed: Out/CaseA splits
// at 4 into Out/ and CaseA, which gives Out/casea.
std::string coLowerLastComponent(std::string_view path, ft::OsRule os) {
  const std::string p(path);
  const std::size_t start = ft::lastcomponent(p);
  std::string last = p.substr(start);
  ft::tolower(last, os);
  return p.substr(0, start) + last;
}

void coReadMainSections(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoMainSet& m, CoSolverSet& sv,
                        CoControlSet& ct) {
  // The reset puts back the -2 marks that the checks below take for a missing key; without it,
  // values of an earlier read would hide the omission.
  m = CoMainSet{};
  coForEachStmt(rd, d, calc, "Main", [&](const CoStmt& s) { coMainStmt(rd.keys, calc, d, s, m); });
  // The required keys are checked only after the whole section has been read, since they may stand
  // in any order.
  if (ft::trimr(m.prefix).empty()) coReportError(d, coMsg(d, 1) + " PrefixResFiles");
  if (m.wayofsolve == -2) coReportError(d, coMsg(d, 1) + " WayOfSolve");
  if (m.typemesh == -2) coReportError(d, coMsg(d, 1) + " TypeMesh");
  const ft::OsRule os = d.tools.os;
  // The delimiters are put right first, because the last component is found by them.
  m.prefix = coLowerLastComponent(ft::fixpathdelim(m.prefix, os), os);
  m.namestart = coLowerLastComponent(ft::fixpathdelim(m.namestart, os), os);
  sv = CoSolverSet{};
  coForEachStmt(rd, d, calc, "Solver",
                [&](const CoStmt& s) { coSolverStmt(rd.keys, calc, d, s, sv); });
  ct = CoControlSet{};
  coForEachStmt(rd, d, calc, "Control",
                [&](const CoStmt& s) { coControlStmt(rd.keys, calc, d, s, ct); });
}

void coPrintMainSummary(CoDiag& d, const CoMainSet& m, const ft::CalcState& calc,
                        const CoMacros& macros) {
  coPrintTitle(d, coMsg(d, 2));
  coPrintItem(d, "VariantTitle", m.title);
  coPrintItem(d, "PrefixResFiles", m.prefix);
  static const char* const kMesh[] = {"TM_Cartes", "TM_Cylind", "TM_UnCartes", "TM_UnCylind"};
  // The name table starts at 0 and the mesh kinds at 1, so kind 3 prints TM_UnCartes. The range
  // test must come before the lookup; any other value is printed as a number.
  coPrintItem(
      d, "TypeMesh",
      cf::isMeshKind(m.typemesh) ? std::string(kMesh[m.typemesh - 1]) : coIntToStr(m.typemesh));
  // The system file's macro variables hold the first numbers and the K-file's follow. With
  // nosysmacro 5 and nokmacro 8, variables 6, 7 and 8 are listed; with equal counts even the title
  // is left out.
  if (macros.nokmacro <= macros.nosysmacro) return;
  coPrintTitle(d, coMsg(d, 3));
  for (int k = macros.nosysmacro + 1; k <= macros.nokmacro; ++k) {
    std::string name, text;
    ft::atCalcGetMacroText(calc, k, name, text);
    coPrintItem(d, name, text);
  }
}

void coWriteSolver(CoDiag& d, const CoMainSet& m, const CostGrid& g, const CousGrid& ug,
                   const CousBaseGrid& ub, bool IsPIG, CoSolverSet& s, CoControlSet& k) {
  if (m.unstructured()) {
    // the reference cell is a flow cell when the grid has one, and a cell of the grid always
    if (!IsPIG) {
      // With IsPIG this lookup is skipped, so the idcvpfzero set by the grid stage reaches the
      // record unchanged.
      s.idcvpfzero = cousCellAtPoint(ug, ub, s.xpfzero, s.ypfzero, s.zpfzero);
      cousFirstFlowCell(ug, s.idcvpfzero);
    }
    // Just one way of naming the cell is filled: a cell number on the unstructured grid, three
    // indexes on the structured one. The other is zeroed so that no stale value gets into the
    // record.
    s.ixpfzero = s.iypfzero = s.izpfzero = 0;
  } else {
    s.idcvpfzero = 0;
    s.ixpfzero = coCellIndex(g, 'X', s.xpfzero, true);
    s.iypfzero = coCellIndex(g, 'Y', s.ypfzero, true);
    s.izpfzero = coCellIndex(g, 'Z', s.zpfzero, true);
    // The three indexes are found axis by axis, so whether they name a flow cell can be judged
    // only once all of them are known.
    coFlowCellOrFirst(g, s.ixpfzero, s.iypfzero, s.izpfzero);
  }
  cf::KidSolver rs;
  rs.MaxSweep = s.maxsweep;
  rs.MaxBeforeSweep = s.maxbeforesweep;
  // The time setting is read in [Main] but is written with the solver's record, which is why m is
  // needed here on both kinds of grid.
  rs.TimeSolution = m.timesolution;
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
  // The field table decides which members are written. A member added to it must also be assigned
  // above, or it goes out with the record's default.
  coPutBlock(d, {cf::kSectionSolver, cf::recordItems<cf::KidSolver>(cf::kSolverFields, rs)});
  if (m.unstructured()) {
    // a monitor point in no cell has no monitor cell (0), and the user is told so
    k.idmon = cousCellAtPoint(ug, ub, k.monx, k.mony, k.monz);
    k.imonx = k.imony = k.imonz = 0;
    // Unlike the reference cell, the monitor cell is not replaced by another one: 0 stays in the
    // record, and the report is only a warning, so the compile goes on.
    if (k.idmon == 0)
      coReportError(d,
                    coJoin({coMsg(d, 180), " ", coRealToStr(k.monx), ", ", coRealToStr(k.mony),
                            ", ", coRealToStr(k.monz)}),
                    CoSeverity::Warning);
  } else {
    k.idmon = 0;
    k.imonx = coCellIndex(g, 'X', k.monx, true);
    k.imony = coCellIndex(g, 'Y', k.mony, true);
    k.imonz = coCellIndex(g, 'Z', k.monz, true);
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
  coPutBlock(d, {cf::kSectionControl, cf::recordItems<cf::KidControl>(cf::kControlFields, rc)});
}

}  // namespace co
