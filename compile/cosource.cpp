/*
 * Compiles source and boundary statements into numbered entries of the compiled case, and holds
 * two helpers for grid cells and sorted rows. A stage clears the shared CoSources, writes its
 * section header, then handles the statements one by one; each writes its lines at once, while the
 * entry table remembers the pair's number and which items it has. Completeness can therefore be
 * checked only after the last statement. The boundary stage then numbers its automatic wall
 * conditions on from the table's size, without adding them to the table.
 */
#include "compile/cosource.h"

#include <algorithm>

#include "casefile/bounds.h"
#include "compile/coContext.h"
#include "compile/coKeys.h"
#include "compile/coKid.h"
#include "compile/coProp.h"
#include "compile/coStages.h"
#include "compile/coVariant.h"
#include "compile/coWidths.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr std::size_t kKeyLen = 5;

// The label of the mode in messages and formula names.
std::string modelabel(CoSourceMode mode) {
  return mode == CoSourceMode::Source ? "SOURCE" : "BC";
}

// The number of the entry of the pair, 0 when there is none.
int findentry(const CoSources& s, int iphi, int ipatch) {
  // Entry numbers count from 1, which leaves 0 free to mean no entry.
  const auto it = std::find_if(s.entries.begin(), s.entries.end(), [&](const CoSourceEntry& e) {
    return e.IPHI == iphi && e.IPATCH == ipatch;
  });
  return it == s.entries.end() ? 0 : static_cast<int>(it - s.entries.begin()) + 1;
}

// Clearing the entries restarts the numbering at 1 and forgets which items were given, so nothing
// from an earlier stage counts as a duplicate here.
void resetstage(CoSources& s, CoSourceMode mode) {
  s.mode = mode;
  s.entries.clear();
  coFreeVariant(s.value);
  coInitVariant(s.value, 0.0f);
}

// The boundary ordinal of the object a statement names (the object part of its argument).
int objectordinal(CoSourceWork& w, const std::string& label, const std::string& object) {
  CoDiag& d = w.d;
  const int n = coFindObject(w.o, object, d.tools.os);
  // The list access below needs n of at least 1, so this report must not return.
  if (n == 0) coReportError(d, label + ": " + coMsg(d, 82) + ", Patch" + coQuoted(object));
  const CoObject& ob = w.o.list[static_cast<std::size_t>(n - 1)];
  // Only a boundary condition insists on a boundary object; a source may name an object of another
  // kind.
  if (w.s.mode == CoSourceMode::Bound && ob.Kind != cf::kObjBS)
    coReportError(d, label + ": " + coMsg(d, 170) + ", Patch" + coQuoted(object));
  // An inactive object is not in the grid file: its ordinal is that of the last active
  // object before it, so a condition on it would act on that other object.
  if (ob.IsActive == 0) coReportError(d, label + ": Patch" + coQuoted(object) + coMsg(d, 87));
  return coObjBoundaryIndex(w.o, n);
}

// The coefficient (key COEF) or the value (VAL) of entry e from the statement; given tells
// whether the entry has it already, which is message again (89, 90).
void variantitem(CoSourceWork& w, const CoStmt& st, int e, std::string_view key, int again,
                 bool& given) {
  CoDiag& d = w.d;
  const std::string label = modelabel(w.s.mode);
  const std::string arg = ft::trimr(st.argtext);
  // The duplicate test precedes the parsing and the writing, so a second coefficient or value for
  // a pair is reported before it can replace the first.
  if (given) coReportError(d, label + ": " + coMsg(d, again) + coQuoted(arg));
  coParseStmtVariant(w.calc, d, w.dir, w.names, w.u, st, label + "." + std::string(key), e, 0,
                     w.s.value);
  coWriteVariant(d, w.m, w.names, key, e, w.s.value, std::string(key) + "(" + arg + ")");
  given = true;
}

// Writes the constant variant under the key with the index.
void putconstant(CoSourceWork& w, std::string_view key, int index, float value) {
  cf::TVariant v;
  coInitVariant(v, value);
  coWriteVariant(w.d, w.m, w.names, key, index, v, key);
}

}  // namespace

CoSourceArg coSourceArg(CoDiag& d, const CoStmt& s, CoSourceMode mode) {
  CoSourceArg a;
  // The cut comes before the tests: COEFFICIENT becomes COEFF and still counts as a coefficient,
  // whereas VAL has to match the whole key.
  a.key = ft::trimr(ft::fixlen(s.name, kKeyLen));
  if (a.key.starts_with("COEF") || a.key.starts_with("TYPE")) {
    a.item = CoSourceItem::Coef;
  } else if (a.key == "VAL") {
    a.item = CoSourceItem::Value;
  } else if (a.key.starts_with("DH")) {
    a.item = CoSourceItem::Param;
    if (a.key == "DH") a.key = "DH.C1";
  }
  const std::string arg = ft::trimr(s.argtext);
  // Splitting at the last dot lets an object name contain dots: "A.B.T1" gives object "A.B" and
  // variable "T1".
  const std::size_t dot = arg.rfind('.');
  if (dot == std::string::npos) {
    if (mode == CoSourceMode::Bound)
      coReportError(d, coMsg(d, 146) + coQuoted(coCut(arg, kVarNameWidth)));
    a.variable = coCut(arg, kVarNameWidth);
    return a;
  }
  a.hasobject = true;
  a.object = coCut(arg.substr(0, dot), kVarNameWidth);
  a.variable = coCut(arg.substr(dot + 1), kVarNameWidth);
  return a;
}

void coSourceStmt(const CoStmt& st, CoSourceWork& w) {
  CoDiag& d = w.d;
  CoSources& s = w.s;
  const std::string label = modelabel(s.mode);
  const CoSourceArg a = coSourceArg(d, st, s.mode);
  const int iphi = coFindPHI(w.names, a.variable, d.tools.os);
  // Ordinal 0 stands for a source without object. The object is resolved before the variable is
  // tested, so its finding comes first when both names are unknown.
  const int ipatch = a.hasobject ? objectordinal(w, label, a.object) : 0;
  if (iphi == 0) coReportError(d, label + ": " + coMsg(d, 82) + ", PHI" + coQuoted(a.variable));
  int e = findentry(s, iphi, ipatch);
  if (e == 0) {
    if (static_cast<int>(s.entries.size()) >= cf::kMaxSourceEntries)
      coReportError(d, label + ": " + coMsg(d, 88));
    s.entries.push_back({static_cast<std::int16_t>(iphi), static_cast<std::int16_t>(ipatch)});
    e = static_cast<int>(s.entries.size());
  }
  // The reference is taken only after the possible push_back, which may move the entries in
  // memory.
  CoSourceEntry& entry = s.entries[static_cast<std::size_t>(e - 1)];
  // These two lines are written for every statement, so a pair set by one COEF and one VAL
  // statement gets them twice, with the same index and numbers.
  coPutInt(d, cf::kSrcIPHI.name, e, iphi);
  coPutInt(d, cf::kSrcIPATCH.name, e, ipatch);
  switch (a.item) {
    case CoSourceItem::Param:
      // A parameter sets neither flag: it cannot complete an entry, and repeating it is not
      // reported as a duplicate here.
      coPutReal(d, a.key, e, coEvalFormula(w.calc, d, label + "::" + a.key, coValueFormula(st)));
      break;
    case CoSourceItem::Coef:
      variantitem(w, st, e, cf::kSrcCoef, 89, entry.coef);
      break;
    case CoSourceItem::Value:
      variantitem(w, st, e, cf::kSrcVal, 90, entry.value);
      break;
    case CoSourceItem::None:
      // An unrecognised key has still created its entry, which the completeness check then covers.
      break;
  }
  coFreeVariant(s.value);
}

void coCheckSourceEntries(CoSourceWork& w, std::string_view label) {
  CoDiag& d = w.d;
  // IPHI is at least 1 here, since a statement with an unknown variable is reported before its
  // entry is made.
  for (const CoSourceEntry& e : w.s.entries)
    if (!e.coef || !e.value)
      coReportError(d, std::string(label) + ": " + coMsg(d, 147) +
                           coQuoted(w.phi[static_cast<std::size_t>(e.IPHI - 1)].name));
}

// Must run after all boundary statements: a pair already in the table keeps the user's condition
// and gets no automatic one. With 5 entries in the table, the first wall condition is written as
// number 6.
void coAddWallBounds(CoSourceWork& w, std::int32_t& nobound) {
  CoDiag& d = w.d;
  for (std::size_t n = 1; n <= w.o.list.size(); ++n) {
    const CoObject& ob = w.o.list[n - 1];
    if (ob.Kind != cf::kObjBS || !ob.IsWall || ob.IsActive == 0) continue;
    const int ordinal = coObjBoundaryIndex(w.o, static_cast<int>(n));
    for (std::size_t j = 1; j <= w.phi.size(); ++j) {
      if (!w.phi[j - 1].WallFixNull || findentry(w.s, static_cast<int>(j), ordinal) != 0) continue;
      // Tested before counting on, so the limit holds for the user's entries and the wall
      // conditions together.
      if (nobound >= cf::kMaxSourceEntries) coReportError(d, coMsg(d, 91));
      ++nobound;
      coPutInt(d, cf::kSrcIPHI.name, nobound, static_cast<std::int32_t>(j));
      coPutInt(d, cf::kSrcIPATCH.name, nobound, ordinal);
      putconstant(w, cf::kSrcCoef, nobound, cf::kFixedValueCoef);
      putconstant(w, cf::kSrcVal, nobound, 0.0f);
    }
  }
}

std::int32_t coWriteBounds(CoReader& rd, CoSourceWork& w) {
  resetstage(w.s, CoSourceMode::Bound);
  coPutSection(w.d, cf::kSectionBounds);
  coForEachStmt(rd, w.d, w.calc, "Boundary Conditions",
                [&w](const CoStmt& st) { coSourceStmt(st, w); });
  std::int32_t nobound = static_cast<std::int32_t>(w.s.entries.size());
  coCheckSourceEntries(w, "Boundary Conditions");
  coAddWallBounds(w, nobound);
  return nobound;
}

std::int32_t coWriteSources(CoReader& rd, CoSourceWork& w) {
  resetstage(w.s, CoSourceMode::Source);
  coPutSection(w.d, cf::kSectionSources);
  coForEachStmt(rd, w.d, w.calc, "Sources", [&w](const CoStmt& st) { coSourceStmt(st, w); });
  coCheckSourceEntries(w, "Source");
  return static_cast<std::int32_t>(w.s.entries.size());
}

namespace {

// The stage over the case's tables; returns its count.
std::int32_t runstage(CoContext& c, std::int32_t (*stage)(CoReader&, CoSourceWork&)) {
  // The tables live only for this one stage. The initializers of the work record follow the order
  // of its members, so a member added or moved there must be matched here.
  CoSources s;
  CoSourceWork w{c.diag,    c.calc,     c.rd.dir,  c.names, c.usercode,
                 c.mainset, c.phi.vars, c.objects, s};
  const std::int32_t count = stage(c.rd, w);
  coFreeVariant(s.value);
  return count;
}

}  // namespace

void coWriteBounds(CoContext& c) {
  // The name is overloaded; the pointer type that runstage takes selects the version with reader
  // and work record.
  c.counts.nobound = runstage(c, coWriteBounds);
}

void coWriteSources(CoContext& c) {
  c.counts.nosource = runstage(c, coWriteSources);
}

void coFlowCellOrFirst(const CostGrid& g, std::int32_t& i, std::int32_t& j, std::int32_t& k) {
  const auto flow = [&g](std::int32_t x, std::int32_t y, std::int32_t z) {
    // The bounds test comes first, so starting indices outside the array are accepted and simply
    // lead to the scan.
    return g.MatF.holds(x, y, z) && g.MatF(x, y, z) != 0;
  };
  if (flow(i, j, k)) return;
  for (std::int32_t z = g.izF; z <= g.izL; ++z)
    for (std::int32_t y = g.iyF; y <= g.iyL; ++y)
      for (std::int32_t x = g.ixF; x <= g.ixL; ++x)
        if (flow(x, y, z)) {
          i = x;
          j = y;
          k = z;
          return;
        }
}

// Example: start = {1, 5}, r = 1, row 2 5 0 0 and v = 4. The search stops at position 2, the
// values from there move on, copied from the back so none is overwritten early, and the row
// becomes 2 4 5 0 with 2 returned. Equal values are kept, the new one behind them. start needs r +
// 1 elements.
std::int32_t coInsertSortedRow(std::span<const std::int32_t> start, std::span<std::int32_t> val,
                               std::int32_t r, std::int32_t v) {
  const std::int32_t first = start[r - 1];
  const std::int32_t end = start[r];  // the position after the row
  std::int32_t p = first;
  while (p < end && val[p - 1] != 0 && val[p - 1] <= v) ++p;
  // Has to come before val is read at p: for an empty or full row that position belongs to the
  // next row or lies past the array.
  if (p == end) return end;
  // a greater value moves on with the rest of the row, whose last value falls off
  if (val[p - 1] != 0)
    for (std::int32_t q = end - 1; q > p; --q) val[q - 1] = val[q - 2];
  val[p - 1] = v;
  return p;
}

}  // namespace co
