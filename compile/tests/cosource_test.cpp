// The statement grammar of [Sources] and [Boundary Conditions] read from parsed statements, the
// wall objects' own conditions over a hand-made object table, the flow cell of the reference
// point, and the sorted insertion into a row of an adjacency structure.
#include "compile/cosource.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "compile/coStmt.h"
#include "compile/tests/casebuild_finding.h"
#include "ftools/atCalc.h"

namespace {

using co::CoSourceItem;
using co::CoSourceMode;

TEST(CoSourceArg, KeysAndArguments) {
  const struct {
    const char* stmt;
    CoSourceItem item;
    const char* key;
    bool hasobject;
    const char* object;
    const char* variable;
  } cases[] = {
      {"COEF(\"Wall.UGX\") = 1", CoSourceItem::Coef, "COEF", true, "Wall", "UGX"},
      // the key is the name's first five characters, upper case; the argument keeps its case
      {"coeff(\"wall.ugx\") = 1", CoSourceItem::Coef, "COEFF", true, "wall", "ugx"},
      {"CoefficientOf(\"W.T\") = 1", CoSourceItem::Coef, "COEFF", true, "W", "T"},
      {"Type(\"W.T\") = 1", CoSourceItem::Coef, "TYPE", true, "W", "T"},
      {"TypeX(\"W.T\") = 1", CoSourceItem::Coef, "TYPEX", true, "W", "T"},
      {"Val(\"W.T\") = 1", CoSourceItem::Value, "VAL", true, "W", "T"},
      // only VAL itself is the value
      {"Value(\"W.T\") = 1", CoSourceItem::None, "VALUE", true, "W", "T"},
      {"Vals(\"W.T\") = 1", CoSourceItem::None, "VALS", true, "W", "T"},
      // a parameter keeps its key, cut to five characters; DH alone is DH.C1
      {"DH(\"W.T\") = 2*3", CoSourceItem::Param, "DH.C1", true, "W", "T"},
      {"DH.C4(\"W.T\") = 1", CoSourceItem::Param, "DH.C4", true, "W", "T"},
      {"DH.C12(\"W.T\") = 1", CoSourceItem::Param, "DH.C1", true, "W", "T"},
      {"dhx(\"W.T\") = 1", CoSourceItem::Param, "DHX", true, "W", "T"},
      {"Flux(\"W.T\") = 1", CoSourceItem::None, "FLUX", true, "W", "T"},
      // the last "." splits; each part is cut to 16 (the argument itself to 32)
      {"COEF(\"a.b.UGX\") = 1", CoSourceItem::Coef, "COEF", true, "a.b", "UGX"},
      {"COEF(\"ObjectNameLongerThan16.VariableX1\") = 1", CoSourceItem::Coef, "COEF", true,
       "ObjectNameLonger", "VariableX"},
      {"COEF(\"Wall.VariableLongerThan16\") = 1", CoSourceItem::Coef, "COEF", true, "Wall",
       "VariableLongerTh"},
      // a source without object
      {"VAL(\"UGX\") = 1", CoSourceItem::Value, "VAL", false, "", "UGX"},
  };
  co::CoDiag d;
  cbtest::testdiag(d);
  ft::CalcState calc;
  for (const auto& c : cases) {
    const co::CoStmt s = co::coParseStmt(calc, d, c.stmt);
    const co::CoSourceArg a = co::coSourceArg(d, s, CoSourceMode::Source);
    EXPECT_EQ(a.item, c.item) << c.stmt;
    EXPECT_EQ(a.key, c.key) << c.stmt;
    EXPECT_EQ(a.hasobject, c.hasobject) << c.stmt;
    EXPECT_EQ(a.object, c.object) << c.stmt;
    EXPECT_EQ(a.variable, c.variable) << c.stmt;
    if (c.hasobject) {  // the boundary-condition statements read alike
      const co::CoSourceArg b = co::coSourceArg(d, s, CoSourceMode::Bound);
      EXPECT_EQ(b.key, a.key) << c.stmt;
      EXPECT_EQ(b.object, a.object) << c.stmt;
      EXPECT_EQ(b.variable, a.variable) << c.stmt;
    }
  }
}

TEST(CoSourceArg, BoundaryConditionWithoutObjectIsMessage146) {
  co::CoDiag d;
  cbtest::testdiag(d);
  ft::CalcState calc;
  const auto bound = [&](const char* text) {
    return cbtest::finding(
        [&] { co::coSourceArg(d, co::coParseStmt(calc, d, text), CoSourceMode::Bound); });
  };
  EXPECT_EQ(bound("COEF(\"UGX\") = 1"), "C146 \"UGX\"");
  EXPECT_EQ(bound("VAL(\"VariableLongerThan16\") = 1"), "C146 \"VariableLongerTh\"");
  EXPECT_EQ(bound("Flux(\"UGX\") = 1"), "C146 \"UGX\"");  // whatever the key
}

// Objects: W1 and W2 boundary walls, N a boundary that is no wall, V a volume, Off a wall that
// covers no cell; variables A and C ask for the wall condition, B does not. A has its own entry
// on W1, so the walls add C on W1 and A and C on W2: three entries.
TEST(CoAddWallBounds, CountsOnAndStopsBeyond16000) {
  co::CoDiag d;
  cbtest::testdiag(d);
  ft::CalcState calc;
  co::CoSectionDir dir;
  co::CoNames names;
  co::CoUserCode u;
  co::CoMainSet m;
  std::vector<cf::PHIVar> phi(3);
  phi[0].WallFixNull = true;
  phi[2].WallFixNull = true;
  co::CoObjects o;
  const auto object = [&o](std::int32_t kind, bool wall, std::int32_t active) {
    cf::GridObject ob;
    ob.Kind = kind;
    ob.IsWall = wall;
    ob.IsActive = active;
    o.list.push_back(ob);
  };
  object(cf::kObjBS, true, 1);      // W1, place 1
  object(cf::kObjBS, false, 1);     // N
  object(cf::kObjBS, true, 0);      // Off
  object(cf::kObjVolume, true, 1);  // V
  object(cf::kObjBS, true, 1);      // W2, place 4
  co::CoSources s;
  s.mode = CoSourceMode::Bound;
  s.entries.push_back({1, 1});
  co::CoSourceWork w{d, calc, dir, names, u, m, phi, o, s};
  const struct {
    std::int32_t before;
    std::int32_t after;
    const char* finding;
  } cases[] = {{1, 4, ""}, {15997, 16000, ""}, {15998, 16000, "C91"}};
  for (const auto& c : cases) {
    std::int32_t nobound = c.before;
    EXPECT_EQ(cbtest::finding([&] { co::coAddWallBounds(w, nobound); }), c.finding) << c.before;
    EXPECT_EQ(nobound, c.after) << c.before;
  }
  EXPECT_EQ(s.entries.size(), 1u);  // the wall entries are not in the table
}

TEST(CoFlowCellOrFirst, KeepsAFlowCellElseTakesTheFirst) {
  using Cell = std::array<std::int32_t, 3>;
  // inner cells 2..4 x 2..3 x 2..3 of a 5 x 4 x 4 block
  co::CostGrid g;
  g.NX = 5;
  g.NY = 4;
  g.NZ = 4;
  g.ixF = 2, g.ixL = 4, g.iyF = 2, g.iyL = 3, g.izF = 2, g.izL = 3;
  const struct {
    const char* what;
    std::vector<Cell> flow;  // the cells with a flow material
    Cell start, end;
  } cases[] = {
      {"a flow cell stays", {{3, 3, 3}, {2, 2, 2}}, {3, 3, 3}, {3, 3, 3}},
      // k outermost, then j, then i
      {"first by k, j, i", {{2, 2, 3}, {2, 3, 2}, {4, 2, 2}}, {3, 3, 3}, {4, 2, 2}},
      {"an index outside the block", {{3, 3, 3}}, {0, 9, 1}, {3, 3, 3}},
      // boundary cells are not scanned; without a flow cell nothing moves
      {"flow in a boundary cell only", {{1, 2, 2}, {3, 4, 2}}, {3, 3, 3}, {3, 3, 3}},
      {"no flow cell", {}, {3, 3, 3}, {3, 3, 3}},
      {"no flow cell, outside", {}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    g.MatF = cf::Array3<std::int8_t>({1, 1, 1}, {5, 4, 4});
    for (const Cell& f : c.flow) g.MatF(f[0], f[1], f[2]) = 1;
    Cell ijk = c.start;
    co::coFlowCellOrFirst(g, ijk[0], ijk[1], ijk[2]);
    EXPECT_EQ(ijk, c.end) << c.what;
  }
  // a grid without cell arrays (no structured grid was built)
  g.MatF = {};
  Cell ijk = {2, 2, 2};
  co::coFlowCellOrFirst(g, ijk[0], ijk[1], ijk[2]);
  EXPECT_EQ(ijk, (Cell{2, 2, 2}));
}

// Rows of the structure: row 1 positions 1-3, row 2 empty, row 3 positions 4-6, row 4
// position 7.
const std::vector<std::int32_t> kStart = {1, 4, 4, 7, 8};

TEST(CoInsertSortedRow, InsertsAfterItsEqualsAndKeepsTheOtherRows) {
  using V = std::vector<std::int32_t>;
  const struct {
    const char* what;
    V before;
    std::int32_t r, v;
    std::int32_t pos;
    V after;
  } cases[] = {
      {"into a zero", {2, 5, 0, 1, 1, 1, 9}, 1, 7, 3, {2, 5, 7, 1, 1, 1, 9}},
      {"in front of a greater value", {2, 5, 0, 1, 1, 1, 9}, 1, 3, 2, {2, 3, 5, 1, 1, 1, 9}},
      {"at the first position", {2, 5, 0, 1, 1, 1, 9}, 1, 1, 1, {1, 2, 5, 1, 1, 1, 9}},
      {"after its equal", {2, 5, 0, 1, 1, 1, 9}, 1, 5, 3, {2, 5, 5, 1, 1, 1, 9}},
      {"after all its equals", {5, 5, 0, 1, 1, 1, 9}, 1, 5, 3, {5, 5, 5, 1, 1, 1, 9}},
      {"into a row of zeros", {2, 5, 8, 0, 0, 0, 9}, 3, 4, 4, {2, 5, 8, 4, 0, 0, 9}},
      // a full row: the last value falls off, the last position is overwritten
      {"full, the last falls off", {2, 5, 8, 1, 1, 1, 9}, 1, 3, 2, {2, 3, 5, 1, 1, 1, 9}},
      {"full, the last overwritten", {2, 5, 8, 1, 1, 1, 9}, 1, 6, 3, {2, 5, 6, 1, 1, 1, 9}},
      {"full, nothing greater", {2, 5, 8, 1, 1, 1, 9}, 1, 8, 4, {2, 5, 8, 1, 1, 1, 9}},
      {"one position, nothing greater", {2, 5, 8, 1, 1, 1, 9}, 4, 9, 8, {2, 5, 8, 1, 1, 1, 9}},
      {"one position, overwritten", {2, 5, 8, 1, 1, 1, 9}, 4, 3, 7, {2, 5, 8, 1, 1, 1, 3}},
      // an empty row takes nothing and gives its start
      {"empty row", {2, 5, 8, 1, 1, 1, 9}, 2, 4, 4, {2, 5, 8, 1, 1, 1, 9}},
  };
  for (const auto& c : cases) {
    V val = c.before;
    EXPECT_EQ(co::coInsertSortedRow(kStart, val, c.r, c.v), c.pos) << c.what;
    EXPECT_EQ(val, c.after) << c.what;
  }
}

TEST(CoInsertSortedRow, BuildsSortedRowsFromUnsortedValues) {
  std::vector<std::int32_t> val(7, 0);
  for (std::int32_t v : {6, 2, 9, 2, 4}) co::coInsertSortedRow(kStart, val, 3, v);
  for (std::int32_t v : {3, 1}) co::coInsertSortedRow(kStart, val, 1, v);
  // row 3 keeps the three smallest of 6, 2, 9, 2, 4
  EXPECT_EQ(val, (std::vector<std::int32_t>{1, 3, 0, 2, 2, 4, 0}));
}

}  // namespace
