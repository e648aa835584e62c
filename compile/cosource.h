// Sources and boundary conditions: the statement grammar that [Sources] and
// [Boundary Conditions] share, and the sorted insertion into a row of an adjacency structure
// that the cell reordering of the unstructured grid uses.
//
// A statement sets one item of the source or boundary condition of one PHI variable on one
// grid object: <KEY>("<object>.<variable>") = <value>, in [Sources] also <KEY>("<variable>")
// for a source without object. The key is the first five characters of the statement's name.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "compile/coIO.h"
#include "compile/coStmt.h"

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
