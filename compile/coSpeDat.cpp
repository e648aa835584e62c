// Special Data: named typed items of [Special Data], looked up by name by the later stages and
// carried in the five [... SPEDATA] sections of the compiled case.
#include <cmath>

#include "compile/codata.h"
#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "compile/coKid.h"
#include "compile/coReader.h"
#include "ftools/atNumeric.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr std::size_t kItemNameLen = cf::kSpeNameLen;
constexpr std::size_t kItemTextLen = cf::kSpeTextLen;

enum Kind { kC, kI, kR, kV, kL };

// The kind a statement name selects, or -1.
int kindof(const std::string& name) {
  if (name.empty()) return -1;
  if (name == "V") return kV;
  switch (name[0]) {
    case 'C': return kC;
    case 'I': return kI;
    case 'R': return kR;
    case 'L': return kL;
    default: return -1;
  }
}

const char* kKindLetter = "CIRVL";

template <class T>
void append(CoContext& c, cf::SpeItems<T>& items, const std::string& name, T value) {
  if (items.count() >= kMaxSpeDat)
    coReportError(c, "Too many items of one kind in [Special Data] (at most " +
                         std::to_string(kMaxSpeDat) + "): \"" + name + "\"");
  items.names.push_back(name);
  items.values.push_back(std::move(value));
}

void readkind(CoContext& c, int kind) {
  coFindSection(c, "Special Data");
  while (coNextStmt(c)) {
    if (kindof(coStmtName(c)) != kind) continue;
    const std::string name = coCut(coStmtArgText(c), kItemNameLen);
    const std::string label = std::string(1, kKindLetter[kind]) + "(" + name + ")";
    // items take no qualifier: a value part ending in a bracket is read as written
    coStmtValuesAsWritten(c);
    switch (kind) {
      case kC: {
        std::string v = coCut(coStmtValue(c, 1), kItemTextLen);
        coCheckKidText(c, label, v);
        append(c, c.spe.c, name, std::move(v));
        break;
      }
      case kI: {
        const float v = coEvalFormula(c, label, coStmtValue(c, 1));
        append(c, c.spe.i, name, ft::nint(v));
        break;
      }
      case kR: append(c, c.spe.r, name, coEvalFormula(c, label, coStmtValue(c, 1))); break;
      case kV: {
        cf::SpeVec v;
        v.x = coEvalFormula(c, label, coStmtValue(c, 1));
        v.y = coEvalFormula(c, label, coStmtValue(c, 2));
        v.z = coEvalFormula(c, label, coStmtValue(c, 3));
        append(c, c.spe.v, name, v);
        break;
      }
      case kL: append(c, c.spe.l, name, coStmtLogical(c, 1)); break;
    }
  }
}

template <class T>
int findspe(const cf::SpeItems<T>& items, std::string_view name, ft::OsRule os) {
  for (int i = 0; i < items.count(); ++i)
    if (ft::comparestr(items.names[i], name, os)) return i;
  return -1;
}

}  // namespace

void coSpeDat(CoContext& c, int mode) {
  if (mode == 1) {
    for (int kind : {kC, kI, kR, kV, kL}) readkind(c, kind);
    return;
  }
  for (const cf::KidBlock& b : cf::speDatBlocks(c.spe)) coPutBlock(c, b);
}

bool coGetCharSpeDat(const CoContext& c, std::string_view name, std::string& out, std::size_t len) {
  out.clear();
  const int i = findspe(c.spe.c, name, c.tools.os);
  if (i < 0) return false;
  out = coCut(c.spe.c.values[i], len);
  return true;
}

bool coGetIntSpeDat(const CoContext& c, std::string_view name, std::int32_t& out) {
  out = 0;
  const int i = findspe(c.spe.i, name, c.tools.os);
  if (i < 0) return false;
  out = c.spe.i.values[i];
  return true;
}

bool coGetRealSpeDat(const CoContext& c, std::string_view name, float& out) {
  out = 0;
  const int i = findspe(c.spe.r, name, c.tools.os);
  if (i < 0) return false;
  out = c.spe.r.values[i];
  return true;
}

bool coGetVecSpeDat(const CoContext& c, std::string_view name, float& x, float& y, float& z) {
  x = y = z = 0;
  const int i = findspe(c.spe.v, name, c.tools.os);
  if (i < 0) return false;
  x = c.spe.v.values[i].x;
  y = c.spe.v.values[i].y;
  z = c.spe.v.values[i].z;
  return true;
}

bool coGetLogSpeDat(const CoContext& c, std::string_view name, bool& out) {
  out = false;
  const int i = findspe(c.spe.l, name, c.tools.os);
  if (i < 0) return false;
  out = c.spe.l.values[i];
  return true;
}

}  // namespace co
