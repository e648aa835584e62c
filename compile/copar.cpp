#include "compile/copar.h"

#include <cmath>
#include <utility>
#include <vector>

#include "compile/coCalc.h"
#include "compile/codata.h"
#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "compile/coKid.h"
#include "compile/coReader.h"
#include "compile/coStages.h"
#include "ftools/atCalc.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"

namespace co {

void coParallStmt(CoContext& c) {
  CoParall& p = c.parall;
  coReadKeys(c, {{"TypeSplit", &p.typesplit},
                 {"NoSubDomX", &p.nosubdomx},
                 {"NoSubDomY", &p.nosubdomy},
                 {"NoSubDomZ", &p.nosubdomz}});
}

void coReadParall(CoContext& c) {
  CoParall& p = c.parall;
  p.nosubdomus = c.set.nproc;
  p.typesplit = 1;
  p.nosubdomx = p.nosubdomy = p.nosubdomz = 1;
  coForEachStmt(c, "Parall", coParallStmt);
  if (p.typesplit != 1 && p.typesplit != 2) p.typesplit = 1;
  const cf::KidParall r{p.typesplit, p.nosubdomx, p.nosubdomy, p.nosubdomz, p.nosubdomus};
  coPutBlock(c, {cf::kSectionParall, cf::recordItems<cf::KidParall>(cf::kParallFields, r)});
  if (c.mainset.unstructured() && p.nosubdomus > 1) coSplitDomains(c, 1);
}

// ---- variant records ------------------------------------------------------------------------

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

void coFreeVariant(cf::TVariant& v) {
  if (v.Kind == cf::VariantKind::MyForm)
    std::vector<std::string>().swap(v.CharCode);
  else if (v.Kind == cf::VariantKind::MyTable)
    std::vector<float>().swap(v.Table);
}

namespace {

constexpr std::size_t kRoutineLen = 64;  // routine names in the call lines
constexpr std::size_t kFileNameLen = 251;

std::string i5(int v) { return ft::fwrite("(i5)", {static_cast<std::int64_t>(v)}); }

// The routine of Virt, Exter and Inter: value 1, which must be given.
std::string routinename(CoContext& c) {
  const std::string r = coCut(coStmtValue(c, 1), kRoutineLen);
  if (coStmtValueCount(c) < 1 || r.empty()) coReportError(c, coMsg(c, 57));
  return r;
}

void addcallline(CoContext& c, std::string line, bool objvirt) {
  if (static_cast<int>(c.usercode.calllines.size()) >= kMaxCallLines)
    coReportError(c, coMsg(c, 55) + (objvirt ? ", > " + std::to_string(kMaxCallLines) : ""));
  c.usercode.calllines.push_back(std::move(line));
}

// The call line of a Virt or Exter value: the statement form without an object label.
std::string callline(const CoContext& c, bool obj, std::string_view label, int p, int q,
                     std::string_view routine) {
  if (!obj) {
    const std::string name = ft::trimr(c.rd.stmt.name);
    return coJoin({"   CALL acSetOneVariantSub('", name, "',", name, ",", routine, ")"});
  }
  return coJoin({"   CALL acSetObjVariantSub('", ft::trimr(label), "',", i5(p), ",", i5(q), ",",
                 routine, ")"});
}

// Parses the current statement into v; obj: the object form of coParseStmtVariant.
void parsevariant(CoContext& c, std::string_view label, bool obj, int p, int q, cf::TVariant& v) {
  const std::string func = coStmtFunc(c);
  const int nval = coStmtValueCount(c);
  coFreeVariant(v);
  coInitVariant(v);
  if (func.empty() || func == "CONST") {
    if (nval < 1) coReportError(c, coMsg(c, 57));
    coInitVariant(v, coEvalFormula(c, label, coStmtValue(c, 1)));
  } else if (func == "MYFORM") {
    if (nval != 1) coReportError(c, coMsg(c, 57));
    std::vector<std::string> code;
    const int rc = ft::atCalcCompile(c.calc, coStmtValue(c, 1), code);
    if (rc != 0) coReportError(c, ft::trimr(label) + ": " + coCalcMessage(c, rc));
    v.Kind = cf::VariantKind::MyForm;
    v.CharCode = std::move(code);
  } else if (func == "MYTABLE") {
    coReadMyTable(c);
    v.Kind = cf::VariantKind::MyTable;
    v.TableArg = static_cast<std::int16_t>(c.table.arg);
    v.TableSize = static_cast<std::int16_t>(c.table.n);
    v.Table = c.table.xy;
  } else if (ft::comparestr(func, "VIRT", 4, c.tools.os)) {
    const std::string routine = routinename(c);
    const int k = coFindVFSection(c, routine);
    if (k == 0) coReportError(c, coMsg(c, 54) + coQuoted(routine));
    if (static_cast<int>(c.usercode.vfsections.size()) >= kMaxCallLines)
      coReportError(c, coMsg(c, 55) + (obj ? ", > " + std::to_string(kMaxCallLines) : ""));
    c.usercode.vfsections.push_back(k);
    addcallline(c, callline(c, obj, label, p, q, routine), obj);
    v.Kind = cf::VariantKind::Virt;
    v.Name = coCut(routine, cf::kVariantNameLen);
  } else if (ft::comparestr(func, "EXTER", 5, c.tools.os)) {
    const std::string routine = routinename(c);
    addcallline(c, callline(c, obj, label, p, q, routine), false);
    const std::string decl = " EXTERNAL " + routine;
    if (coIsNewDeclLine(c, decl)) c.usercode.decllines.push_back(decl);
    v.Kind = cf::VariantKind::Exter;
    v.Name = coCut(routine, cf::kVariantNameLen);
  } else if (ft::comparestr(func, "INTER", 5, c.tools.os)) {
    v.Kind = cf::VariantKind::Inter;
    v.Name = coCut(routinename(c), cf::kVariantNameLen);
  } else {
    coReportError(c, coMsg(c, 72) + " Variant !");
  }
}

}  // namespace

void coMapFieldNames(const CoContext& c, cf::TVariant& v) {
  for (auto& r : v.CharCode) {
    r = ft::fixlen(r, ft::calcRecordLen);
    coMapFieldName(c, r);
  }
}

void coParseVariant(CoContext& c) {
  const std::string name = ft::trimr(c.rd.stmt.name);
  cf::TVariant v;
  parsevariant(c, name, false, 0, 0, v);
  if (v.Kind == cf::VariantKind::MyTable && c.mainset.isprintmytable)
    coPrintPointTable(c, name, v.TableArg, v.TableSize, v.Table.data());
  coMapFieldNames(c, v);
  coPutItems(c, cf::variantItems(name, 0, v));
  coFreeVariant(v);
}

void coParseStmtVariant(CoContext& c, std::string_view label, int p, int q, cf::TVariant& v) {
  parsevariant(c, coCut(label, 32), true, p, q, v);
}

void coWriteVariant(CoContext& c, std::string_view key, int index, const cf::TVariant& v,
                    std::string_view tablelabel) {
  cf::TVariant mapped = v;
  coMapFieldNames(c, mapped);
  coPutItems(c, cf::variantItems(key, index, mapped));
  if (v.Kind == cf::VariantKind::MyTable && c.mainset.isprintmytable)
    coPrintTable(c, tablelabel, v);
}

// ---- point tables ---------------------------------------------------------------------------

namespace {

int tableargument(CoContext& c, const std::string& name) {
  if (ft::comparestr(name, "X", c.tools.os)) return -1;
  if (ft::comparestr(name, "Y", c.tools.os)) return -2;
  if (ft::comparestr(name, "Z", c.tools.os)) return -3;
  if (ft::comparestr(name, "Time", c.tools.os)) return -4;
  if (ft::comparestr(name, "TG", c.tools.os) && coFindPHI(c, "HG") > 0) return -5;
  if (const int k = coFindPHI(c, name); k > 0) return k;
  if (const int k = coFindUserVar(c, name); k > 0) return 1000 + k;
  coReportError(c, coMsg(c, 152) + ": " + ft::trimr(name));
  return 0;
}

enum class TableFile { Read, NotOpened, Bad };

// Reads "n" and then n records "x y" (list-directed) from the file's lines.
TableFile readtablefile(CoContext& c, const std::string& name, CoTableBuf& t) {
  const std::string found = ft::findinputfile(name, c.tools.os);
  if (found.empty() || !coOpenTextUnit(c, 8, found)) return TableFile::NotOpened;
  std::vector<std::string> lines;
  std::string l;
  while (coReadSlot(c, 8, l)) lines.push_back(l);
  coCloseUnit(c, 8);
  ft::LinesSource src(lines);
  std::int32_t n = 0;
  if (ft::listread(src, std::vector<ft::FRef>{&n}) != ft::FReadStatus::Ok) return TableFile::Bad;
  if (n < 1 || n > kMaxTablePoints) return TableFile::Bad;
  t.xy.assign(2 * static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n; ++i) {
    const std::vector<ft::FRef> refs = {&t.xy[2 * i], &t.xy[2 * i + 1]};
    if (ft::listread(src, refs) != ft::FReadStatus::Ok) return TableFile::Bad;
  }
  t.n = n;
  return TableFile::Read;
}

}  // namespace

void coReadMyTable(CoContext& c) {
  CoTableBuf& t = c.table;
  t = CoTableBuf{};
  t.arg = tableargument(c, coCut(coStmtValue(c, 1), 16));
  const std::string v2 = coStmtValue(c, 2);
  if (ft::comparestr(v2, "FILE:", 5, c.tools.os)) {
    std::string name = coCut(ft::triml(v2.substr(5)), kFileNameLen);
    coExpandTextMacros(c, "myTABLE", name, kFileNameLen);
    name = ft::fixpathdelim(name, c.tools.os);
    std::string tried = name;
    // the property folder is tried only when the file itself does not open: a bad file is an
    // error, never replaced by another file of the same name
    TableFile got = readtablefile(c, name, t);
    if (got == TableFile::NotOpened) {
      tried = c.tools.pathkvor + "property" + c.tools.dl() + name;
      got = readtablefile(c, tried, t);
    }
    if (got != TableFile::Read) coReportError(c, coMsg(c, 153) + " " + tried);
    return;
  }
  const int nval = coStmtValueCount(c);
  if (nval % 2 == 0) coReportError(c, coMsg(c, 154));
  t.n = (nval - 1) / 2;
  // a table without points would leave the solver reading past its end
  if (t.n == 0) coReportError(c, coMsg(c, 155));
  t.xy.assign(2 * static_cast<std::size_t>(t.n), 0.0f);
  for (int i = 0; i < 2 * t.n; ++i) {
    float x = 0;
    if (coCalcEval(c, coStmtValue(c, i + 2), x) != 0) coReportError(c, coMsg(c, 154));
    t.xy[i] = x;
  }
}

std::string coTableArgName(const CoContext& c, int arg) {
  static const char* const kAxes[] = {" TG(HG)", " Time", " Z", " Y", " X"};
  std::string s;
  if (arg >= -5 && arg <= -1)
    s = std::string(kAxes[arg + 5]);
  else if (arg > 1000 && arg - 1000 <= static_cast<int>(c.names.user.size()))
    s = coJoin({" ", ft::fixlen(c.names.user[arg - 1001], 16)});
  else if (arg >= 1 && arg <= static_cast<int>(c.names.phi.size()))
    s = coJoin({" ", ft::fixlen(c.names.phi[arg - 1], 16)});
  return ft::fixlen(s, 17);
}

void coPrintPointTable(CoContext& c, std::string_view label, int arg, int n, const float* xy) {
  if (!coIsOpen(c, 6)) return;
  static const ft::FFormat point("(2(1x,G12.5))");
  coPrintLine(c, "");
  coPrintLine(c, coJoin({"========== ", ft::trimr(label), "::MyTable ======================="}));
  coPrintLine(c, coTableArgName(c, arg) + "  Value");
  for (int i = 0; i < n; ++i) {
    const ft::FArg args[2] = {xy[2 * i], xy[2 * i + 1]};
    coPrintLine(c, ft::fwrite(point, args));
  }
  coPrintLine(c, std::string(63, '='));
  coPrintLine(c, "");
}

void coPrintTable(CoContext& c, std::string_view label, const cf::TVariant& v) {
  coPrintPointTable(c, label, v.TableArg, v.TableSize, v.Table.data());
}

bool coIsNewDeclLine(const CoContext& c, std::string_view line) {
  for (const auto& d : c.usercode.decllines)
    if (ft::comparestr(d, line, c.tools.os)) return false;
  return true;
}

int coFindVFSection(CoContext& c, std::string_view routine) {
  const std::string name = coCut("VF " + ft::trimr(routine), 35);
  for (std::size_t i = 0; i < c.sections.size(); ++i)
    if (ft::comparestr(c.sections[i].name, name, c.tools.os) && c.sections[i].mode == 2)
      return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace co
