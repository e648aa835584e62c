/*
 * Turns statements of the two model sections into compiled-case output, with a work struct of
 * references carrying the shared tables and counters into the statement handlers. Porous settings
 * gather in CoPorous, indexed like CoNames::fsmodel, while parameter lines go out as they are
 * read; the model lines follow once the whole section has been read and checked. Turbulence keeps
 * no table and writes as it reads. A setting given by a user routine puts a fixed name in the
 * output and a line in the user code.
 */
#include "compile/coModels.h"

#include <cmath>

#include "compile/coCalc.h"
#include "compile/coContext.h"
#include "compile/coKid.h"
#include "compile/coUserSections.h"
#include "compile/coVariant.h"
#include "compile/coWidths.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace co {

namespace {

// The value of a porous model's formula; message 74 when it does not evaluate.
float porousvalue(CoPorousWork& w, const CoStmt& s) {
  float v = 0;
  if (coCalcEval(w.calc, coValueFormula(s), v) != 0) coReportError(w.d, coMsg(w.d, 74));
  return v;
}

// The number of the porous model the name gives; the message and the name when there is none.
// Model names are kept to 16 characters, so a longer name finds the model its patch made.
int findmodel(CoPorousWork& w, std::string_view name, int message) {
  const int k = coFindFSModel(w.names, coCut(name, kVarNameWidth), w.d.tools.os);
  if (k == 0) coReportError(w.d, coMsg(w.d, message) + coQuoted(name));
  return k;
}

void interfacestmt(const CoStmt& s, CoPorousWork& w) {
  const int k = findmodel(w, s.argtext, 71);
  cf::PorousModel& m = w.p.models[k - 1];
  const ft::OsRule os = w.d.tools.os;
  if (ft::comparestr(s.func, "INTE", 4, os)) {
    m.NAMEVF = coCut(coStmtValue(s, 1), cf::kPorousNameLen);
  } else {
    const CoRoutineForm form = coRoutineForm(s.func, os);
    if (form == CoRoutineForm::None) coReportError(w.d, coMsg(w.d, 56) + " FS models");
    const std::string routine = coCut(coStmtValue(s, 1), kRoutineNameLen);
    // The number is padded to three columns, so model 2 enters the generated call as "  2".
    const std::string number = ft::fwrite("(i3)", {static_cast<std::int64_t>(k)});
    coAddUserRoutine(w.d, w.dir, w.u, form, routine,
                     coJoin({"   CALL acSetFSmodelVirtual(", number, ",", routine, ")"}),
                     kMaxModelCallLines);
    // The compiled case names only the common user routine; which routine serves model k is told
    // by the generated call alone.
    m.NAMEVF = std::string(cf::kUserRoutineName);
  }
  // Noted for coPorousStage, which reports a model still false here after the last statement.
  w.p.interface[k - 1] = true;
}

}  // namespace

void coPorousStmt(const CoStmt& s, CoPorousWork& w) {
  const ft::OsRule os = w.d.tools.os;
  const auto is = [&](const char* word, int count) {
    return ft::comparestr(s.name, word, count, os);
  };
  if (is("MASSM", 5)) {
    const int k = findmodel(w, s.argtext, 70);
    // Rounding comes before the range check, so 2.4 is taken as mode 2 and -0.4 as 0.
    const std::int32_t mode = ft::nint(porousvalue(w, s));
    if (mode < 0 || mode > 3) coReportError(w.d, coMsg(w.d, 72) + " MassMode");
    w.p.models[k - 1].MASSMODE = mode;
  } else if (is("L2MODEL", 7)) {
    const int k = findmodel(w, s.argtext, 70);
    w.p.models[k - 1].L2NAME = coCut(coStmtValue(s, 1), cf::kPorousNameLen);
  } else if (is("PARAM", 5)) {
    const std::string arg = ft::trimr(s.argtext);
    // Called only for its error report: the part before the first point must name a model. Without
    // a point, find gives npos and the whole argument is taken as the name.
    findmodel(w, arg.substr(0, arg.find('.')), 71);
    const float value = porousvalue(w, s);
    // Raised before the write, so parameters are numbered from 1; being a reference, it leaves the
    // final count with the caller.
    ++w.nofsparam;
    coPutItems(w.d, cf::porousParamItems({arg, value}, w.nofsparam));
  } else if (is("INTERF", 6)) {
    interfacestmt(s, w);
  }
}

void coPorousStage(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoNames& names,
                   std::span<const CoPorousBox> boxes, CoUserCode& u, CoPorous& p,
                   std::int32_t& nofsparam, std::int32_t& nol2model) {
  coPutSection(d, cf::kSectionPorous);
  p = CoPorous{};
  if (names.fsmodel.empty()) return;
  // One record per table entry in the same order, so a number from findmodel, less 1, indexes
  // models, interface and names.fsmodel alike.
  for (const CoFSModel& f : names.fsmodel) {
    cf::PorousModel m;
    m.name = f.name;
    p.models.push_back(m);
  }
  p.interface.assign(p.models.size(), false);
  for (const CoPorousBox& b : boxes) {
    cf::PorousModel& m = p.models[b.model - 1];
    m.ROTANGLE = b.angle;
    m.ROTDIR = b.axis;
    m.ROTSBODY_X = b.corner[0];
    m.ROTSBODY_Y = b.corner[1];
    m.ROTSBODY_Z = b.corner[2];
    m.ROTBCENTRE_X = b.half[0];
    m.ROTBCENTRE_Y = b.half[1];
    m.ROTBCENTRE_Z = b.half[2];
  }

  nofsparam = 0;
  CoPorousWork w{d, calc, rd.dir, names, u, p, nofsparam};
  coForEachStmt(rd, d, calc, "Porous Models", [&w](const CoStmt& s) { coPorousStmt(s, w); });

  nol2model = 0;
  for (std::size_t i = 0; i < p.models.size(); ++i) {
    const cf::PorousModel& m = p.models[i];
    // InterFace is required of every model in the table, but L2Model only of those marked as
    // defined, which are also the only ones counted.
    if (!p.interface[i]) coReportError(d, coMsg(d, 70) + coQuoted(m.name));
    if (names.fsmodel[i].defined == 0) continue;
    if (ft::trimr(m.L2NAME).empty()) coReportError(d, coMsg(d, 162) + coQuoted(m.name));
    ++nol2model;
  }
  coPutItems(d, cf::porousModelItems(p.models));
}

void coTurbulenceStmt(const CoStmt& s, CoTurbulenceWork& w) {
  CoDiag& d = w.d;
  const ft::OsRule os = d.tools.os;
  if (ft::comparestr(s.name, cf::kTurbTKEFun.name, os)) {
    const std::string value = coStmtValue(s, 1);
    // With "nil" no line is written and no routine is registered.
    if (ft::comparestr(value, "nil", 3, os)) return;
    if (ft::comparestr(s.func, "INTE", 4, os)) {
      coPutText(d, cf::kTurbTKEFun.name, 0, value);
      return;
    }
    const CoRoutineForm form = coRoutineForm(s.func, os);
    if (form == CoRoutineForm::None) coReportError(d, coMsg(d, 72) + " TKEFun !");
    const std::string routine = coCut(value, kRoutineNameLen);
    // For TKEFun and a routine mytke the generated line reads "   FTKEFun => mytke", a Fortran
    // pointer assignment.
    coAddUserRoutine(d, w.dir, w.u, form, routine,
                     coJoin({"   F", ft::trimr(s.name), " => ", routine}), kMaxModelCallLines);
    coPutText(d, cf::kTurbTKEFun.name, 0, cf::kUserRoutineName);
  } else if (ft::comparestr(s.name, cf::kTurbSigmaTur, os)) {
    // The argument is a field name, so CoNames::phi must have been filled by coReadPHI before this
    // section is read.
    const int j = coFindPHI(w.names, s.argtext, os);
    if (j == 0)
      coReportError(d,
                    coJoin({"SIGMATUR: PHI-variable \"", ft::trimr(s.argtext), "\" not found!"}));
    cf::TVariant v;
    coParseStmtVariant(w.calc, d, w.dir, w.names, w.u, s, cf::kTurbSigmaTur, j, 0, v);
    coWriteVariant(d, w.m, w.names, cf::kTurbSigmaTur, j, v, cf::kTurbSigmaTur);
    coFreeVariant(v);
  } else {
    // Keys without special handling are checked and written from their declared type in the key
    // table.
    coTypedStmtHandler(w.keys, w.calc, d, w.dir, w.names, w.u, w.m, s);
  }
}

// ---- the stages -----------------------------------------------------------------------------

void coWritePorous(CoContext& c) {
  coPorousStage(c.rd, c.diag, c.calc, c.names, c.patches.porous, c.usercode, c.porous,
                c.counts.nofsparam, c.counts.nol2model);
}

void coWriteTurbulence(CoContext& c) {
  coPutSection(c.diag, cf::kSectionTurbulence);
  CoTurbulenceWork w{c.rd.keys, c.calc, c.diag, c.rd.dir, c.names, c.usercode, c.mainset};
  coForEachStmt(c.rd, c.diag, c.calc, "TURBULENCE",
                [&w](const CoStmt& s) { coTurbulenceStmt(s, w); });
}

}  // namespace co
