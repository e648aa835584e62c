/*
 * Walks the section directory and, for each user section, writes its header and passes its
 * statements to coTypedStmtHandler. That looks up the declared key and hands the statement to the
 * writer of its type, which evaluates or expands the value and writes one item; variants go to
 * coParseVariant.
 */
#include "compile/coUserSections.h"

#include "compile/coKid.h"
#include "compile/coVariant.h"
#include "compile/coWidths.h"
#include "ftools/atString.h"

namespace co {

namespace {

// A user-section statement takes one value: message 48 otherwise.
void onevalue(CoDiag& d, const CoStmt& s) {
  if (coStmtValueCount(s) != 1) coReportError(d, coMsg(d, 48) + coQuoted(s.name));
}

}  // namespace

void coWriteUserSections(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoNames& n,
                         CoUserCode& u, const CoMainSet& m) {
  for (std::size_t i = 0; i < rd.dir.sections.size(); ++i) {
    // A copy, so that the name stays valid while coForEachStmt works on the reader that owns the
    // directory.
    const CoSection s = rd.dir.sections[i];
    if (s.mode != CoSectionMode::Statements || s.keycheck != CoKeyCheck::Declared) continue;
    coPutSection(d, s.name);
    coForEachStmt(rd, d, calc, s.name, [&](const CoStmt& st) {
      coTypedStmtHandler(rd.keys, calc, d, rd.dir, n, u, m, st);
    });
  }
}

void coTypedStmtHandler(const CoKeys& k, ft::CalcState& calc, CoDiag& d, const CoSectionDir& dir,
                        const CoNames& n, CoUserCode& u, const CoMainSet& m, const CoStmt& s) {
  const CoKey* key = coFindKey(k, s.name, d.tools.os);
  // The switch below dereferences key, so this code relies on coReportError not returning for an
  // error.
  if (key == nullptr) coReportError(d, coMsg(d, 50) + coQuoted(s.name));
  if (s.argindex == -1) coReportError(d, coMsg(d, 69) + coQuoted(s.name));
  switch (key->type) {
    case CoKeyType::Real:
      coPutUserReal(calc, d, s);
      break;
    case CoKeyType::Int:
      coPutUserInt(calc, d, s);
      break;
    case CoKeyType::Log:
      coPutUserLog(d, s);
      break;
    case CoKeyType::Char:
      coPutUserChar(calc, d, s);
      break;
    case CoKeyType::Variant:
      // The one type without the single-value check, since a table variant takes a whole list of
      // values.
      coParseVariant(calc, d, dir, n, u, m, s);
      break;
  }
}

void coPutUserReal(ft::CalcState& calc, CoDiag& d, const CoStmt& s) {
  onevalue(d, s);
  coPutReal(d, s.name, s.argindex, coKeyValue(calc, d, s));
}

void coPutUserInt(ft::CalcState& calc, CoDiag& d, const CoStmt& s) {
  onevalue(d, s);
  // The formula is evaluated as a real first; coIntValue then turns it into an integer, with the
  // name at hand for its message.
  coPutInt(d, s.name, s.argindex, coIntValue(d, s.name, coKeyValue(calc, d, s)));
}

void coPutUserLog(CoDiag& d, const CoStmt& s) {
  onevalue(d, s);
  coPutLog(d, s.name, s.argindex, coStmtLogical(d, s, 1));
}

void coPutUserChar(ft::CalcState& calc, CoDiag& d, const CoStmt& s) {
  const CoStmt w = coStmtValuesAsWritten(calc, d, s);
  // The count is taken from w, not s, because the text written comes from the values of w.
  onevalue(d, w);
  // Cut before the macros are expanded; the expansion gets the same width as its limit.
  std::string v = coCut(coStmtValue(w, 1), kTextWidth);
  coExpandTextMacros(calc, d, "MacroChar", v, kTextWidth);
  coPutText(d, w.name, w.argindex, v);
}

}  // namespace co
