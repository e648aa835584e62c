#include "compile/couser.h"

#include "compile/coContext.h"
#include "compile/coKid.h"
#include "compile/coModels.h"
#include "compile/coVariant.h"
#include "compile/coWidths.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"

namespace co {

namespace {

bool isused(const CoStmt& s, ft::OsRule os) {
  return ft::comparestr(s.func, "USED", 4, os);
}

// A table of user names: where the names are kept, their lookup, the capacity, and the
// messages of a name declared twice, of one name too many, of an attribute for a name not
// declared and of an attribute the table does not know.
struct UserTable {
  std::vector<std::string> CoNames::*names;
  int (*find)(const CoNames&, std::string_view, ft::OsRule);
  int max;
  int twice, full, undeclared, unknown;
};
const UserTable kVarTable{&CoNames::user, coFindUserVar, cf::kMaxUserVars, 125, 126, 123, 124};
const UserTable kScalarTable{
    &CoNames::userscal, coFindUserScalar, cf::kMaxUserScalars, 129, 130, 36, 128};

// The names of the Used lists of the section (the K-file's), in order, into the emptied table.
void declare(CoReader& rd, CoUserWork& w, std::string_view section, const UserTable& t) {
  const ft::OsRule os = w.d.tools.os;
  std::vector<std::string>& names = w.names.*t.names;
  names.clear();
  coFindSection(rd, w.d, section);
  while (coNextStmt(rd, w.d, w.calc)) {
    const CoStmt& s = rd.stmt;
    if (!isused(s, os)) continue;
    for (int i = 1; i <= coStmtValueCount(s); ++i) {
      const std::string name = coCut(coStmtValue(s, i), cf::kUserNameLen);
      if (t.find(w.names, name, os) > 0) coReportError(w.d, coMsg(w.d, t.twice) + coQuoted(name));
      if (static_cast<int>(names.size()) >= t.max) coReportError(w.d, coMsg(w.d, t.full));
      names.push_back(name);
    }
  }
}

// An attribute statement: the number of the entry its argument names and its item label,
// "<argument>.<NAME>", under which its formulas are evaluated and its errors named.
struct Attribute {
  const CoStmt& s;
  int k;
  std::string label;
};

// Runs the handler over the attribute statements of the section (those that are no Used
// list); an argument that names no entry of the table is an error.
template <class Handler>
void attributes(CoReader& rd, CoUserWork& w, std::string_view section, const UserTable& t,
                const Handler& handler) {
  const ft::OsRule os = w.d.tools.os;
  coFindSection(rd, w.d, section);
  while (coNextStmt(rd, w.d, w.calc)) {
    const CoStmt& s = rd.stmt;
    if (isused(s, os)) continue;
    const int k = t.find(w.names, s.argtext, os);
    if (k == 0) coReportError(w.d, coMsg(w.d, t.undeclared) + coQuoted(s.argtext));
    const Attribute a{s, k, coCut(ft::trimr(s.argtext) + "." + ft::trimr(s.name), kNameWidth)};
    if (!handler(a)) coReportError(w.d, coMsg(w.d, t.unknown) + coQuoted(a.label));
  }
}

bool is(const Attribute& a, const char* key, ft::OsRule os) {
  return ft::comparestr(a.s.name, key, os);
}

// An integer of the attribute's formula (nearest, halves away from zero), within lo..hi
// (message 72 and the label otherwise).
std::int32_t integer(CoUserWork& w, const Attribute& a, std::string_view formula, int lo, int hi) {
  const std::int32_t v = ft::nint(coEvalFormula(w.calc, w.d, a.label, formula));
  if (v < lo || v > hi) coReportError(w.d, coMsg(w.d, 72) + coQuoted(a.label));
  return v;
}

// EntryCalc: the bits of setof(k, ...), each k in 0..7; without setof no bit.
std::int32_t eventmask(CoUserWork& w, const Attribute& a) {
  if (!ft::comparestr(a.s.func, "SETOF", w.d.tools.os)) return 0;
  std::int32_t mask = 0;
  for (int i = 1; i <= coStmtValueCount(a.s); ++i)
    mask |= std::int32_t{1} << integer(w, a, coStmtValue(a.s, i), 0, 7);
  return mask;
}

// A mask that selects no event selects the report.
void reportbydefault(std::int32_t& mask) {
  if (mask == 0) mask = cf::eventBit(cf::UserEvent::Report);
}

// The variables whose names the solver fills with the cell coordinates at the start.
bool iscoordinate(std::string_view name, ft::OsRule os) {
  for (const char* n : {"RCYL", "FICYL", "RSPHE", "FiSPHE", "TetaSPHE"})
    if (ft::comparestr(name, n, os)) return true;
  return false;
}

// The lines of an entry with its calculation's formula records mapped, and its table in the
// listing under "CALC(<name>)".
template <class R, class Items>
void writeentries(CoDiag& d, const CoMainSet& m, const CoNames& n, const std::vector<R>& table,
                  const Items& items) {
  for (std::size_t k = 0; k < table.size(); ++k) {
    R r = table[k];
    coMapFieldNames(m, r.calc, d.tools.os);
    coPutItems(d, items(r, static_cast<std::int32_t>(k) + 1));
    if (r.calc.Kind == cf::VariantKind::MyTable && m.isprintmytable)
      coPrintTable(d, n, "CALC(" + ft::trimr(r.name) + ")", r.calc);
  }
}

void readvarattributes(CoReader& rd, CoUserWork& w) {
  const ft::OsRule os = w.d.tools.os;
  attributes(rd, w, "USER Variables", kVarTable, [&](const Attribute& a) {
    cf::UserVar& v = w.uv.vars[a.k - 1];
    if (is(a, "SAVED", os)) {
      v.saved = coStmtLogical(w.d, a.s, 1);
    } else if (is(a, "CALC", os)) {
      coParseStmtVariant(w.calc, w.d, w.dir, w.names, w.u, a.s, "USER.CALC", a.k, 0, v.calc);
    } else if (is(a, "PHASE", os)) {
      v.phase = integer(w, a, coValueFormula(a.s), 4, 7);
    } else if (is(a, "PATCHNAME", os)) {
      v.SpeName = coCut(coStmtValue(a.s, 1), cf::kUserNameLen);
    } else if (is(a, "FVE_PHI", os)) {
      std::string name = coCut(coStmtValue(a.s, 1), kPathWidth);
      coExpandTextMacros(w.calc, w.d, a.label, name);
      v.SpeName = coCut(name, cf::kUserNameLen);
      v.entrycalc = cf::eventBit(cf::UserEvent::FVE);
    } else if (is(a, "ENTRYCALC", os)) {
      v.entrycalc = eventmask(w, a);
    } else {
      return false;
    }
    return true;
  });
}

}  // namespace

void coReadUserVariables(CoReader& rd, CoUserWork& w) {
  w.uv.vars.clear();
  declare(rd, w, "USER Variables", kVarTable);
  w.uv.vars.resize(w.names.user.size());
  for (std::size_t k = 0; k < w.uv.vars.size(); ++k) w.uv.vars[k].name = w.names.user[k];
}

void coFinishUserVariables(CoReader& rd, CoUserWork& w, const CoMainSet& m) {
  CoDiag& d = w.d;
  const ft::OsRule os = d.tools.os;
  // the attributes are read once the PHI variables are known: a table of a calculation may
  // have a PHI variable as its argument
  if (!w.uv.vars.empty()) readvarattributes(rd, w);
  const std::int32_t fve = cf::eventBit(cf::UserEvent::FVE);
  for (cf::UserVar& v : w.uv.vars) {
    if ((v.entrycalc & fve) != 0) {
      const int j = coFindPHI(w.names, v.SpeName, os);
      if (j == 0)
        coReportError(d, coJoin({ft::trimr(v.name), ".CU_FVE: PHI-variable \"",
                                 ft::trimr(v.SpeName), "\" not found!"}));
      v.entrycalc = fve;
      v.IPHI = j;
    } else {
      reportbydefault(v.entrycalc);
    }
    if (iscoordinate(v.name, os)) v.entrycalc |= cf::eventBit(cf::UserEvent::Init);
  }
  coPutSection(d, cf::kSectionUserVars);
  writeentries(d, m, w.names, w.uv.vars, cf::userVarItems);
}

void coReadUserScalars(CoReader& rd, CoUserWork& w, const CoMainSet& m) {
  const ft::OsRule os = w.d.tools.os;
  w.uv.scalars.clear();
  declare(rd, w, "USER Scalars", kScalarTable);
  if (w.names.userscal.empty()) return;
  w.uv.scalars.resize(w.names.userscal.size());
  for (std::size_t k = 0; k < w.uv.scalars.size(); ++k) w.uv.scalars[k].name = w.names.userscal[k];
  attributes(rd, w, "USER Scalars", kScalarTable, [&](const Attribute& a) {
    cf::UserScalar& v = w.uv.scalars[a.k - 1];
    if (is(a, "RESTORED", os))
      v.restored = coStmtLogical(w.d, a.s, 1);
    else if (is(a, "CALC", os))
      coParseStmtVariant(w.calc, w.d, w.dir, w.names, w.u, a.s, "USERSCAL.CALC", a.k, 0, v.calc);
    else if (is(a, "ENTRYCALC", os))
      v.entrycalc = eventmask(w, a);
    else
      return false;
    return true;
  });
  for (cf::UserScalar& v : w.uv.scalars) reportbydefault(v.entrycalc);
  coPutSection(w.d, cf::kSectionUserScalars);
  writeentries(w.d, m, w.names, w.uv.scalars, cf::userScalarItems);
}

void coReadVectorVariables(CoReader& rd, CoUserWork& w) {
  CoDiag& d = w.d;
  const ft::OsRule os = d.tools.os;
  std::vector<CoVectorVar>& vectors = w.uv.vectors;
  const auto full = [&] {
    if (static_cast<int>(vectors.size()) >= kMaxVectors) coReportError(d, coMsg(d, 131));
  };
  const std::int32_t nophi = static_cast<std::int32_t>(w.names.phi.size());
  vectors.clear();
  coFindSection(rd, d, "Vector Variables");
  while (coNextStmt(rd, d, w.calc)) {
    const CoStmt& s = rd.stmt;
    if (!ft::comparestr(s.func, "VECT", 4, os)) continue;
    full();
    if (coStmtValueCount(s) != 4) coReportError(d, coMsg(d, 132));
    CoVectorVar v{coCut(coStmtValue(s, 1), cf::kUserNameLen)};
    for (int c = 0; c < 3; ++c) {
      const std::string name = coStmtValue(s, c + 2);
      if (ft::comparestr(name, "0", os) || ft::comparestr(name, "NONE", os)) continue;
      if (const int j = coFindPHI(w.names, name, os); j > 0)
        v.comp[c] = j;
      else if (const int k = coFindUserVar(w.names, name, os); k > 0)
        v.comp[c] = nophi + k;
      else
        coReportError(d, "Vector: " + coMsg(d, 157) + coQuoted(name));
    }
    vectors.push_back(std::move(v));
  }
  // the gas velocity as a vector, unless the case has one of exactly its components
  const std::int32_t g[3] = {coFindPHI(w.names, "UGX", os), coFindPHI(w.names, "UGY", os),
                             coFindPHI(w.names, "UGZ", os)};
  if (g[0] == 0 && g[1] == 0 && g[2] == 0) return;
  for (const CoVectorVar& v : vectors)
    if (v.comp[0] == g[0] && v.comp[1] == g[1] && v.comp[2] == g[2]) return;
  full();
  vectors.push_back({"G-Velocity", {g[0], g[1], g[2]}});
}

void coWriteUserEvents(const CoStmt& s, CoUserWork& w) {
  CoDiag& d = w.d;
  const ft::OsRule os = d.tools.os;
  std::string_view event;
  for (std::string_view e : kUserEvents)
    if (ft::comparestr(s.name, e, os)) event = e;
  if (event.empty()) coReportError(d, coMsg(d, 82) + " UserEvent !");
  const std::string value = coStmtValue(s, 1);
  if (ft::comparestr(value, "nil", 3, os)) return;
  const CoRoutineForm form = coRoutineForm(s.func, os);
  if (form == CoRoutineForm::None) coReportError(d, coMsg(d, 72) + " UserEvent !");
  const std::string routine = coCut(value, kRoutineNameLen);
  coAddUserRoutine(d, w.dir, w.u, form, routine,
                   coJoin({"   F", ft::fixlen(event, 16), " => ", routine}), kMaxCallLines);
}

// ---- the stages -----------------------------------------------------------------------------

void coUserVarsPass(CoContext& c, int pass) {
  CoUserWork w{c.calc, c.diag, c.rd.dir, c.names, c.usercode, c.uservars};
  if (pass == 1) {
    coReadUserVariables(c.rd, w);
  } else if (pass == 2) {
    coFinishUserVariables(c.rd, w, c.mainset);
  } else {
    coReadUserScalars(c.rd, w, c.mainset);
    coReadVectorVariables(c.rd, w);
  }
}

void coReadUserEvents(CoContext& c) {
  CoUserWork w{c.calc, c.diag, c.rd.dir, c.names, c.usercode, c.uservars};
  coForEachStmt(c.rd, c.diag, c.calc, "USER Event",
                [&w](const CoStmt& s) { coWriteUserEvents(s, w); });
}

}  // namespace co
