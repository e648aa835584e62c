// Sources and boundary conditions: [Sources] and [Boundary Conditions] compiled into
// [SOURCES] and [BOUNDARY CONDITIONS] (keys: casefile/bounds.h), with the fixed condition that
// every wall object gets for the variables that ask for one; and two small routines other
// stages use: the flow cell of the solver's reference point and the sorted insertion into a
// row of an adjacency structure (the cell reordering of the unstructured grid).
//
// A statement sets one item of the source or boundary condition of one PHI variable on one
// grid object: <KEY>("<object>.<variable>") = <value>, in [Sources] also <KEY>("<variable>")
// for a source without object. The key is the first five characters of the statement's name.
// An entry is one (variable, object) pair; it needs its coefficient and its value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/phivar.h"
#include "casefile/variant.h"
#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/coSections.h"
#include "compile/coStmt.h"
#include "compile/coUserCode.h"
#include "compile/codata.h"
#include "compile/costGEO.h"
#include "ftools/atCalc.h"

namespace co {

enum class CoSourceMode { Source, Bound };

// What a statement sets: the coefficient (keys beginning with COEF or TYPE), the value (the
// key VAL), an extra real parameter (keys beginning with DH), or nothing.
enum class CoSourceItem { None, Coef, Value, Param };

struct CoSourceArg {
  CoSourceItem item = CoSourceItem::None;
  std::string key;  // the key, 5 at most; a parameter's key as written (DH: DH.C1)
  bool hasobject = false;
  std::string object;    // 16
  std::string variable;  // 16
};

// The key and the argument of a statement: the argument is split at its last "." into object
// and variable, each cut to 16; without a "." it is the variable (a source without object).
// A boundary statement without an object is message 146.
CoSourceArg coSourceArg(CoDiag& d, const CoStmt& s, CoSourceMode mode);

// One entry: the PHI variable, the object's boundary ordinal (0: a source without object) and
// whether its coefficient and its value are given.
struct CoSourceEntry {
  std::int16_t IPHI = -1;
  std::int16_t IPATCH = -1;
  bool coef = false;
  bool value = false;
};

// The stage's tables: the mode, the entries (cleared by each stage) and the value of the item
// being written.
struct CoSources {
  CoSourceMode mode = CoSourceMode::Source;
  std::vector<CoSourceEntry> entries;
  cf::TVariant value;
};

// What the statement handler and the checks work with.
struct CoSourceWork {
  CoDiag& d;
  ft::CalcState& calc;
  const CoSectionDir& dir;
  const CoNames& names;
  CoUserCode& u;
  const CoMainSet& m;
  std::span<const cf::PHIVar> phi;
  const CoObjects& o;
  CoSources& s;
};

// The stages: the section header, every statement of [Boundary Conditions] ([Sources]), the
// completeness check; the boundary stage then adds the wall conditions. Each returns the
// count of its section's entries (NOBOUND with the wall conditions, NOSOURCE).
std::int32_t coWriteBounds(CoReader& rd, CoSourceWork& w);
std::int32_t coWriteSources(CoReader& rd, CoSourceWork& w);
// One statement: finds (or appends) its entry and writes its IPHI and IPATCH lines, then its
// item. A condition on an object that covers no cell (inactive) is message 87, wherever the
// object stands: its place in the grid file would be that of another object.
void coSourceStmt(const CoStmt& s, CoSourceWork& w);
// The first entry without its coefficient or its value is message 147 after the label.
void coCheckSourceEntries(CoSourceWork& w, std::string_view label);
// For every active boundary wall object in object order and every WALLFIXNULL variable in
// order without an entry there: a condition that fixes the variable at 0 (not put in the
// entry table). nobound counts them on; beyond 16000 is message 91.
void coAddWallBounds(CoSourceWork& w, std::int32_t& nobound);

// The reference cell (i, j, k) of the structured grid: kept when it has a flow material, else
// the first cell that has one, scanning the inner cells with k outermost, then j, then i. On
// a grid without any flow cell the indices stay as they are.
void coFlowCellOrFirst(const CostGrid& g, std::int32_t& i, std::int32_t& j, std::int32_t& k);

// Inserts v into row r of an adjacency structure whose rows lie one after another: row r takes
// the positions start(r) .. start(r+1) - 1 (start(r) at start[r - 1], positions from 1, position
// p at val[p - 1]) and holds an ascending list of non-zero values followed by zeros. v goes
// after the values not greater than it: into a zero, or in front of a greater value, which
// moves one place on with the rest of the row (its last value falls off; the last position is
// overwritten). Returns the position taken; a row full of values not greater than v takes
// nothing and gives start(r+1), an empty row gives start(r).
std::int32_t coInsertSortedRow(std::span<const std::int32_t> start, std::span<std::int32_t> val,
                               std::int32_t r, std::int32_t v);

}  // namespace co
