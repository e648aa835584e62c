/*
 * Collects typed, named items from [Special Data], hands them back by name and writes them out.
 * The read pass walks the section once per kind, and readkind appends each match to the table of
 * that kind, name and value at the same index. The getters search these tables through findspe, so
 * the read pass has to come before them and before the write pass. Reading does not empty the
 * tables: a second read pass into the same ones would enter the items again.
 */
#include "compile/coSpeDat.h"

#include "compile/coKid.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr std::size_t kItemNameLen = cf::kSpeNameLen;
constexpr std::size_t kItemTextLen = cf::kSpeTextLen;

// The values index kKindLetter, so the order here and the letters "CIRVL" have to change together.
enum Kind { kC, kI, kR, kV, kL };

// The kind a statement name selects, or -1.
int kindof(const std::string& name) {
  if (name.empty()) return -1;
  // V must be the whole name, while the other kinds go by the first letter alone: "INT" selects
  // kI, "VX" selects nothing.
  if (name == "V") return kV;
  switch (name[0]) {
    case 'C':
      return kC;
    case 'I':
      return kI;
    case 'R':
      return kR;
    case 'L':
      return kL;
    default:
      return -1;
  }
}

const char* kKindLetter = "CIRVL";

template <class T>
void append(CoDiag& d, cf::SpeItems<T>& items, const std::string& name, T value) {
  // Tested before the push: with 90000 items of this kind in the table, the next one is reported.
  if (items.count() >= kMaxSpeDat)
    coReportError(d, "Too many items of one kind in [Special Data] (at most " +
                         std::to_string(kMaxSpeDat) + "): \"" + name + "\"");
  items.names.push_back(name);
  items.values.push_back(std::move(value));
}

void readkind(CoReader& rd, CoDiag& d, ft::CalcState& calc, cf::SpeDatTables& spe, int kind) {
  coFindSection(rd, d, "Special Data");
  while (coNextStmt(rd, d, calc)) {
    // A name that selects no kind gives -1 and is therefore skipped in each of the five passes,
    // without a message.
    if (kindof(rd.stmt.name) != kind) continue;
    const std::string name = coCut(rd.stmt.argtext, kItemNameLen);
    const std::string label = std::string(1, kKindLetter[kind]) + "(" + name + ")";
    // items take no qualifier but a vector's vec(x, y, z): a value part ending in a bracket is
    // read as written
    const CoStmt s =
        kind == kV && rd.stmt.func == "VEC" ? rd.stmt : coStmtValuesAsWritten(calc, d, rd.stmt);
    const auto value = [&](int i) { return coEvalFormula(calc, d, label, coStmtValue(s, i)); };
    switch (kind) {
      case kC: {
        std::string v = coCut(coStmtValue(s, 1), kItemTextLen);
        coCheckKidText(d, label, v);
        append(d, spe.c, name, std::move(v));
        break;
      }
      case kI:
        append(d, spe.i, name, coIntValue(d, label, value(1)));
        break;
      case kR:
        append(d, spe.r, name, value(1));
        break;
      case kV: {
        cf::SpeVec v;
        v.x = value(1);
        v.y = value(2);
        v.z = value(3);
        append(d, spe.v, name, v);
        break;
      }
      case kL:
        append(d, spe.l, name, coStmtLogical(d, s, 1));
        break;
    }
  }
}

// Gives the 0-based index of the first match, or -1. append accepts repeated names, so a later
// item of the same name stays out of the getters' reach.
template <class T>
int findspe(const cf::SpeItems<T>& items, std::string_view name, ft::OsRule os) {
  for (int i = 0; i < items.count(); ++i)
    if (ft::comparestr(items.names[i], name, os)) return i;
  return -1;
}

}  // namespace

void coSpeDat(CoReader& rd, CoDiag& d, ft::CalcState& calc, cf::SpeDatTables& spe,
              CoSpeDatPass pass) {
  if (pass == CoSpeDatPass::Read) {
    // One walk per kind means that messages come grouped by kind, not in the order of the
    // statements.
    for (int kind : {kC, kI, kR, kV, kL}) readkind(rd, d, calc, spe, kind);
    return;
  }
  for (const cf::KidBlock& b : cf::speDatBlocks(spe)) coPutBlock(d, b);
}

bool coGetCharSpeDat(const cf::SpeDatTables& spe, std::string_view name, std::string& out,
                     std::size_t len, ft::OsRule os) {
  // Cleared before the search, so a default set by the caller does not survive a miss; it has to
  // be set after the call. The other getters do the same.
  out.clear();
  const int i = findspe(spe.c, name, os);
  if (i < 0) return false;
  out = coCut(spe.c.values[i], len);
  return true;
}

bool coGetIntSpeDat(const cf::SpeDatTables& spe, std::string_view name, std::int32_t& out,
                    ft::OsRule os) {
  out = 0;
  const int i = findspe(spe.i, name, os);
  if (i < 0) return false;
  out = spe.i.values[i];
  return true;
}

bool coGetRealSpeDat(const cf::SpeDatTables& spe, std::string_view name, float& out,
                     ft::OsRule os) {
  out = 0;
  const int i = findspe(spe.r, name, os);
  if (i < 0) return false;
  out = spe.r.values[i];
  return true;
}

bool coGetVecSpeDat(const cf::SpeDatTables& spe, std::string_view name, float& x, float& y,
                    float& z, ft::OsRule os) {
  x = y = z = 0;
  const int i = findspe(spe.v, name, os);
  if (i < 0) return false;
  x = spe.v.values[i].x;
  y = spe.v.values[i].y;
  z = spe.v.values[i].z;
  return true;
}

bool coGetLogSpeDat(const cf::SpeDatTables& spe, std::string_view name, bool& out, ft::OsRule os) {
  out = false;
  const int i = findspe(spe.l, name, os);
  if (i < 0) return false;
  out = spe.l.values[i];
  return true;
}

}  // namespace co
