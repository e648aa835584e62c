/*
 * Turns a statement into a TVariant, whose kind (constant, formula, table or routine) follows from
 * the qualifier. parsevariant does this for both entries: coParseVariant writes the result at
 * once, while coParseStmtVariant hands it to its caller, and coWriteVariant can write such a
 * variant later. Field names inside a compiled formula are mapped just before writing, on both
 * paths. Virt and Exter also leave entries in CoUserCode, so parsing a statement twice would add
 * its call line twice. Tables travel as flat x, y pairs from coReadMyTable to the printing
 * routines.
 */
#include "compile/coVariant.h"

#include <utility>

#include "compile/coCalc.h"
#include "compile/coKid.h"
#include "compile/coWidths.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"

namespace co {

// The name is filled with blanks to its fixed length. Value is not touched; the overload for
// constants sets it.
void coInitVariant(cf::TVariant& v) {
  v.Kind = cf::VariantKind::NotDef;
  v.Name = std::string(cf::kVariantNameLen, ' ');
  v.CharCode = {};
  v.TableArg = 0;
  v.TableSize = 0;
  v.Table = {};
}

void coInitVariant(cf::TVariant& v, float value) {
  coInitVariant(v);
  v.Kind = cf::VariantKind::Const;
  v.Value = value;
}

// Swapping with an empty vector gives the memory back, which clear() need not do. Kind and
// TableSize keep their old values, so v must go through coInitVariant before it is used again.
void coFreeVariant(cf::TVariant& v) {
  if (v.Kind == cf::VariantKind::MyForm)
    std::vector<std::string>().swap(v.CharCode);
  else if (v.Kind == cf::VariantKind::MyTable)
    std::vector<float>().swap(v.Table);
}

namespace {

constexpr std::size_t kFileNameLen = 251;

std::string i5(int v) {
  return ft::fwrite("(i5)", {static_cast<std::int64_t>(v)});
}

// The routine of Virt, Exter and Inter: value 1, which must be given.
std::string routinename(CoDiag& d, const CoStmt& s) {
  // Cut first and tested afterwards, so a blank value counts as a missing name.
  const std::string r = coCut(coStmtValue(s, 1), kRoutineNameLen);
  if (coStmtValueCount(s) < 1 || r.empty()) coReportError(d, coMsg(d, 57));
  return r;
}

// The call line of a Virt or Exter value: the statement form without an object label.
std::string callline(const CoStmt& s, bool obj, std::string_view label, int p, int q,
                     std::string_view routine) {
  if (!obj) {
    const std::string name = ft::trimr(s.name);
    // The name appears twice, as quoted text and as a variable: Q with routine Fun gives CALL
    // acSetOneVariantSub('Q',Q,Fun).
    return coJoin({"   CALL acSetOneVariantSub('", name, "',", name, ",", routine, ")"});
  }
  // The two numbers take five columns each: label Wall with 3 and 12 gives CALL
  // acSetObjVariantSub('Wall',    3,   12,Fun).
  return coJoin({"   CALL acSetObjVariantSub('", ft::trimr(label), "',", i5(p), ",", i5(q), ",",
                 routine, ")"});
}

// Parses the statement into v; obj: the object form of coParseStmtVariant.
void parsevariant(ft::CalcState& calc, CoDiag& d, const CoSectionDir& dir, const CoNames& n,
                  CoUserCode& u, const CoStmt& s, std::string_view label, bool obj, int p, int q,
                  cf::TVariant& v) {
  const std::string& func = s.func;
  const int nval = coStmtValueCount(s);
  // Must come before coInitVariant: what is released depends on Kind, which that call resets.
  coFreeVariant(v);
  coInitVariant(v);
  // A missing qualifier means a constant. CONST, MYFORM and MYTABLE must match whole and in upper
  // case, whereas the routine kinds below are recognised by their first four or five characters.
  if (func.empty() || func == "CONST") {
    if (nval < 1) coReportError(d, coMsg(d, 57));
    coInitVariant(v, coEvalFormula(calc, d, label, coStmtValue(s, 1)));
  } else if (func == "MYFORM") {
    if (nval != 1) coReportError(d, coMsg(d, 57));
    std::vector<std::string> code;
    // The formula is only compiled, not evaluated, so an error found here is one of its text. The
    // code goes into v after the check, which leaves v undefined on failure.
    const int rc = ft::atCalcCompile(calc, coStmtValue(s, 1), code);
    if (rc != 0) coReportError(d, ft::trimr(label) + ": " + coCalcMessage(calc, d.msgs, rc));
    v.Kind = cf::VariantKind::MyForm;
    v.CharCode = std::move(code);
  } else if (func == "MYTABLE") {
    CoTableBuf t = coReadMyTable(calc, d, n, s);
    v.Kind = cf::VariantKind::MyTable;
    v.TableArg = static_cast<std::int16_t>(t.arg);
    v.TableSize = static_cast<std::int16_t>(t.n);
    v.Table = std::move(t.xy);
  } else if (ft::comparestr(func, "VIRT", 4, d.tools.os)) {
    const std::string routine = routinename(d, s);
    // only the object form names the limit
    const std::string suffix = obj ? ", > " + std::to_string(kMaxCallLines) : "";
    // The section comes first, so a routine without a body is reported before a call line for it
    // exists.
    coAddVFSection(d, dir, u, routine, suffix);
    coAddCallLine(d, u, callline(s, obj, label, p, q, routine), kMaxCallLines, suffix);
    v.Kind = cf::VariantKind::Virt;
    v.Name = coCut(routine, cf::kVariantNameLen);
  } else if (ft::comparestr(func, "EXTER", 5, d.tools.os)) {
    const std::string routine = routinename(d, s);
    coAddCallLine(d, u, callline(s, obj, label, p, q, routine));
    coAddExternal(u, routine, d.tools.os);
    v.Kind = cf::VariantKind::Exter;
    v.Name = coCut(routine, cf::kVariantNameLen);
  } else if (ft::comparestr(func, "INTER", 5, d.tools.os)) {
    // Needs neither a call line nor a declaration; the name alone is kept.
    v.Kind = cf::VariantKind::Inter;
    v.Name = coCut(routinename(d, s), cf::kVariantNameLen);
  } else {
    coReportError(d, coMsg(d, 72) + " Variant !");
  }
}

}  // namespace

void coMapFieldNames(const CoMainSet& m, cf::TVariant& v, ft::OsRule os) {
  // Kinds other than MyForm have no records here, so callers need not test the kind. Each record
  // is brought to full length first, because coMapFieldName changes it in place.
  for (auto& r : v.CharCode) {
    r = ft::fixlen(r, ft::calcRecordLen);
    coMapFieldName(m, r, os);
  }
}

void coParseVariant(ft::CalcState& calc, CoDiag& d, const CoSectionDir& dir, const CoNames& n,
                    CoUserCode& u, const CoMainSet& m, const CoStmt& s) {
  const std::string name = ft::trimr(s.name);
  cf::TVariant v;
  parsevariant(calc, d, dir, n, u, s, name, false, 0, 0, v);
  if (v.Kind == cf::VariantKind::MyTable && m.isprintmytable)
    coPrintPointTable(d, n, name, v.TableArg, v.TableSize, v.Table.data());
  // Must precede the writing below, as the items are built from the records in v.
  coMapFieldNames(m, v, d.tools.os);
  coPutItems(d, cf::variantItems(name, 0, v));
  coFreeVariant(v);
}

void coParseStmtVariant(ft::CalcState& calc, CoDiag& d, const CoSectionDir& dir, const CoNames& n,
                        CoUserCode& u, const CoStmt& s, std::string_view label, int p, int q,
                        cf::TVariant& v) {
  // No mapping happens here; the caller's variant keeps the names as compiled until coWriteVariant
  // maps them.
  parsevariant(calc, d, dir, n, u, s, coCut(label, kNameWidth), true, p, q, v);
}

void coWriteVariant(CoDiag& d, const CoMainSet& m, const CoNames& n, std::string_view key,
                    int index, const cf::TVariant& v, std::string_view tablelabel) {
  // Works on a copy, so the caller's variant stays as parsed and can be written again under
  // another key.
  cf::TVariant mapped = v;
  coMapFieldNames(m, mapped, d.tools.os);
  coPutItems(d, cf::variantItems(key, index, mapped));
  if (v.Kind == cf::VariantKind::MyTable && m.isprintmytable) coPrintTable(d, n, tablelabel, v);
}

// ---- point tables ---------------------------------------------------------------------------

namespace {

int tableargument(CoDiag& d, const CoNames& n, const std::string& name) {
  // The fixed names come first and so win over a variable of the same name.
  if (ft::comparestr(name, "X", d.tools.os)) return cf::kTableArgX;
  if (ft::comparestr(name, "Y", d.tools.os)) return cf::kTableArgY;
  if (ft::comparestr(name, "Z", d.tools.os)) return cf::kTableArgZ;
  if (ft::comparestr(name, "Time", d.tools.os)) return cf::kTableArgTime;
  // TG counts as a fixed argument only when the variable HG exists; otherwise it is looked up
  // below like any other name.
  if (ft::comparestr(name, "TG", d.tools.os) && coFindPHI(n, "HG", d.tools.os) > 0)
    return cf::kTableArgTG;
  if (const int k = coFindPHI(n, name, d.tools.os); k > 0) return k;
  // The offset keeps user variables apart from the numbers of the variables above: the third one
  // becomes kTableArgUser + 3. coTableArgName undoes this.
  if (const int k = coFindUserVar(n, name, d.tools.os); k > 0) return cf::kTableArgUser + k;
  coReportError(d, coMsg(d, 152) + ": " + ft::trimr(name));
  return 0;
}

enum class TableFile { Read, NotOpened, Bad };

// Reads "n" and then n records "x y" (list-directed) from the file's lines.
TableFile readtablefile(CoDiag& d, const std::string& name, CoTableBuf& t) {
  const std::string found = ft::findinputfile(name, d.tools.os);
  std::vector<std::string> lines;
  if (found.empty() || !coReadLines(d, kSlotInput, found, lines)) return TableFile::NotOpened;
  ft::LinesSource src(lines);
  std::int32_t n = 0;
  if (ft::listread(src, std::vector<ft::FRef>{&n}) != ft::FReadStatus::Ok) return TableFile::Bad;
  // Checked before the allocation, so an absurd count in the file does not turn into a huge
  // request for memory.
  if (n < 1 || n > kMaxTablePoints) return TableFile::Bad;
  t.xy.assign(2 * static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n; ++i) {
    // Point i occupies elements 2i and 2i + 1, so three points fill six elements. Each point is a
    // read of its own, and one that fails makes the whole file bad.
    const std::vector<ft::FRef> refs = {&t.xy[2 * i], &t.xy[2 * i + 1]};
    if (ft::listread(src, refs) != ft::FReadStatus::Ok) return TableFile::Bad;
  }
  // Set only after the last point has been read.
  t.n = n;
  return TableFile::Read;
}

}  // namespace

CoTableBuf coReadMyTable(ft::CalcState& calc, CoDiag& d, const CoNames& n, const CoStmt& s) {
  CoTableBuf t;
  t.arg = tableargument(d, n, coCut(coStmtValue(s, 1), kVarNameWidth));
  const std::string v2 = coStmtValue(s, 2);
  if (ft::comparestr(v2, "FILE:", 5, d.tools.os)) {
    std::string name = coCut(ft::triml(v2.substr(5)), kFileNameLen);
    coExpandTextMacros(calc, d, "myTABLE", name, kFileNameLen);
    // Done after the macros are expanded, so delimiters that come from a macro are converted too.
    name = ft::fixpathdelim(name, d.tools.os);
    // Remembers the path last tried, which is the one the error message names.
    std::string tried = name;
    // the property folder is tried only when the file itself does not open: a bad file is an
    // error, never replaced by another file of the same name
    TableFile got = readtablefile(d, name, t);
    if (got == TableFile::NotOpened) {
      tried = d.tools.pathkvor + "property" + d.tools.dl() + name;
      got = readtablefile(d, tried, t);
    }
    if (got != TableFile::Read) coReportError(d, coMsg(d, 153) + " " + tried);
    return t;
  }
  // Value 1 is the argument and the rest are pairs, so the count must be odd: 7 values give 3
  // points, 6 leave one number without a partner.
  const int nval = coStmtValueCount(s);
  if (nval % 2 == 0) coReportError(d, coMsg(d, 154));
  t.n = (nval - 1) / 2;
  // a table without points would leave the solver reading past its end
  if (t.n == 0) coReportError(d, coMsg(d, 189));
  t.xy.assign(2 * static_cast<std::size_t>(t.n), 0.0f);
  for (int i = 0; i < 2 * t.n; ++i) {
    float x = 0;
    // Values are numbered from 1 and the first is the argument, so i = 0 reads value 2, the x of
    // the first point.
    if (coCalcEval(calc, coStmtValue(s, i + 2), x) != 0) coReportError(d, coMsg(d, 154));
    t.xy[i] = x;
  }
  return t;
}

std::string coTableArgName(const CoNames& n, int arg) {
  // Listed in the order of the codes from kTableArgTG up to kTableArgX, since the code minus
  // kTableArgTG is the index.
  static const char* const kAxes[] = {" TG(HG)", " Time", " Z", " Y", " X"};
  std::string s;
  if (arg >= cf::kTableArgTG && arg <= cf::kTableArgX)
    s = std::string(kAxes[arg - cf::kTableArgTG]);
  else if (arg > cf::kTableArgUser && arg - cf::kTableArgUser <= static_cast<int>(n.user.size()))
    s = " " + n.user[arg - cf::kTableArgUser - 1];
  else if (arg >= 1 && arg <= static_cast<int>(n.phi.size()))
    s = " " + n.phi[arg - 1];
  // A code that fits none of the ranges leaves the name blank; padding keeps the heading at a
  // fixed width either way.
  return coPad(s, kVarNameWidth + 1);
}

void coPrintPointTable(CoDiag& d, const CoNames& n, std::string_view label, int arg, int count,
                       const float* xy) {
  // Returns before formatting anything when there is no listing to print to.
  if (!coIsOpen(d, kSlotListing)) return;
  // Each number takes a blank and twelve columns, so a row is 26 characters wide. Being static,
  // the format is built once for all tables.
  static const ft::FFormat point("(2(1x,G12.5))");
  coPrintLine(d, "");
  coPrintLine(d, coJoin({"========== ", ft::trimr(label), "::MyTable ======================="}));
  coPrintLine(d, coTableArgName(n, arg) + "  Value");
  // xy must hold 2 * count numbers; with a count of 0 just the frame and heading are printed.
  for (int i = 0; i < count; ++i) {
    const ft::FArg args[2] = {xy[2 * i], xy[2 * i + 1]};
    coPrintLine(d, ft::fwrite(point, args));
  }
  coPrintLine(d, std::string(63, '='));
  coPrintLine(d, "");
}

void coPrintTable(CoDiag& d, const CoNames& n, std::string_view label, const cf::TVariant& v) {
  coPrintPointTable(d, n, label, v.TableArg, v.TableSize, v.Table.data());
}

}  // namespace co
