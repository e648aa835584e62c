// End-to-end runs of casebuild (test catalogue: message N reads "C<N>") over
// [Boundary Conditions] and [Sources]: the compiled sections [BOUNDARY CONDITIONS] and
// [SOURCES] with the wall objects' own entries, the counts of [MAIN], the reference cell of
// [SOLVER] and every finding of the two sections.
//
// The expected lines were worked out by hand from the rules of the two sections: entries are
// numbered per section in order of their first statement, each statement writes the IPHI and
// IPATCH lines of its entry before its item, and IPATCH is the object's place among the active
// objects (the object listing of the .kclst shows which are active).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "ftools/tests/casebuild_run.h"

using cbtest::CasebuildLineFindings;
using cbtest::compileok;
using cbtest::kfile;
using cbtest::mainline;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// 4 x 4 unit cells in one layer: the inner cell of [k, k+1] has the index k + 2.
const std::string kGrid =
    "[XR Grid]\nZone(1) = 4, 4, 1, 1\n[YFI Grid]\nZone(1) = 4, 4, 1, 1\n"
    "[ZZ Grid]\nZone(1) = 1, 1, 1, 1\n";

// A water box with these objects, in this order: Top1 and Top, two walls on the top face, of
// which the later one takes every face (Top1 covers none and is inactive, the first object);
// Bot1 and Bot the same on the bottom face (Bot1 inactive after an active object); Side, a
// boundary that is no wall, on the west face; Blk, a blocked cell with walls around it; the
// points Pt and P.1. Active objects and their places: Top 1, Bot 2, Side 3, Blk 4, Pt 5, P.1 6.
const std::string kObjects =
    "Box = Domain(10, Water)\n"
    "Top1 = PATCH(Top1, 3, 0, 4, 0, 4, 0, 1)\n"
    "Top = PATCH(Top, 3, 0, 4, 0, 4, 0, 1)\n"
    "Bot1 = PATCH(Bot1, 3, 0, 0, 0, 4, 0, 1)\n"
    "Bot = PATCH(Bot, 3, 0, 0, 0, 4, 0, 1)\n"
    "Side = PATCH(Side, 4, 0, 0, 0, 0, 4, 1)\n"
    "Blk = PATCH(Blk, 1, 1, 1, 0, 1, 1, 1)\n"
    "Pt = PATCH(Pt, 7, 2.5, 2.5, 0.5, 0, 0, 0)\n"
    "Pd = PATCH(P.1, 7, 3.5, 3.5, 0.5, 0, 0, 0)\n";

// P 1, UGX 2, UGY 3, TG 4; UGX and UGY ask for the wall condition by themselves, TG is made to.
const std::string kPHI = "Used(P, UGX, UGY, TG)\nWallFixNull(\"TG\") = T\n";

std::string objectcase(const std::string& bounds, const std::string& sources,
                       const std::string& phi = kPHI) {
  return kfile({.phi = phi,
                .tail = kGrid,
                .patches = kObjects,
                .properties = "PROP(\"Water.Dens\") = 1000\n",
                .bounds = bounds,
                .sources = sources});
}

Lines join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The IPHI and IPATCH lines of entry e.
Lines pair(int e, int iphi, int ipatch) {
  const std::string n = std::to_string(e);
  return {"IPHI," + n + "," + std::to_string(iphi), "IPATCH," + n + "," + std::to_string(ipatch)};
}

// A constant item of entry e.
Lines constant(const std::string& key, int e, const std::string& value) {
  return {key + "," + std::to_string(e) + ",0", "CONST,0," + value};
}

// The entry a wall object gets for a variable.
Lines wall(int e, int iphi, int ipatch) {
  return join(
      {pair(e, iphi, ipatch), constant("COEF", e, "-1.000000E+30"), constant("VAL", e, "0.00000")});
}

}  // namespace

TEST(CasebuildBounds, EntriesOfTheKFileThenTheWalls) {
  Sandbox sb("bounds_entries");
  const Lines kid =
      compileok(sb, objectcase(
                        // one entry from two statements whose arguments differ in letter case
                        "COEF(\"Top.UGX\") = -1.0E30\nval(\"top.ugx\") = 1\n"
                        // TYPE sets the coefficient, VALUE is no item, DH alone is DH.C1, DH.C12 is
                        // cut to its first five characters
                        "Type(\"Bot.TG\") = MyForm(300 + XP)\nValue(\"Bot.TG\") = 5\n"
                        "VAL(\"Bot.TG\") = 290\nDH(\"Bot.TG\") = 2*3\nDH.C4(\"Bot.TG\") = 0.5\n"
                        "DH.C12(\"Bot.TG\") = 7\n"
                        // a boundary that is no wall
                        "Coeff(\"Side.P\") = 0\nVAL(\"Side.P\") = 1.0E5\n",
                        // a source without object; an object whose name holds a dot
                        "VAL(\"TG\") = 5\nCOEF(\"tg\") = 0\nCOEF(\"P.1.UGX\") = -1\n"
                        "VAL(\"P.1.UGX\") = Const(2)\n"));
  EXPECT_EQ(cbtest::section(kid, "[BOUNDARY CONDITIONS]"),
            join({{"[BOUNDARY CONDITIONS]"},
                  pair(1, 2, 1),
                  constant("COEF", 1, "-1.000000E+30"),
                  pair(1, 2, 1),
                  constant("VAL", 1, "1.00000"),
                  pair(2, 4, 2),
                  {"COEF,2,3", "NOBYTECODE,0,5", "           5                    ",
                   "           0                    ", " c#300                          ",
                   " p#XP                           ", " o#+                            "},
                  pair(2, 4, 2),
                  pair(2, 4, 2),
                  constant("VAL", 2, "290.000"),
                  pair(2, 4, 2),
                  {"DH.C1,2,6.00000"},
                  pair(2, 4, 2),
                  {"DH.C4,2,0.500000"},
                  pair(2, 4, 2),
                  {"DH.C1,2,7.00000"},
                  pair(3, 1, 3),
                  constant("COEF", 3, "0.00000"),
                  pair(3, 1, 3),
                  constant("VAL", 3, "100000."),
                  // Top: UGX has its own entry; Bot: TG has; Side is no wall; the inactive objects
                  // and the points get none
                  wall(4, 3, 1),
                  wall(5, 4, 1),
                  wall(6, 2, 2),
                  wall(7, 3, 2),
                  wall(8, 2, 4),
                  wall(9, 3, 4),
                  wall(10, 4, 4)}));
  EXPECT_EQ(cbtest::section(kid, "[SOURCES]"), join({{"[SOURCES]"},
                                                     pair(1, 4, 0),
                                                     constant("VAL", 1, "5.00000"),
                                                     pair(1, 4, 0),
                                                     constant("COEF", 1, "0.00000"),
                                                     pair(2, 2, 6),
                                                     constant("COEF", 2, "-1.00000"),
                                                     pair(2, 2, 6),
                                                     constant("VAL", 2, "2.00000")}));
  EXPECT_EQ(mainline(kid, "NOSOURCE"), "NOSOURCE,0,2");
  EXPECT_EQ(mainline(kid, "NOBOUND"), "NOBOUND,0,10");
}

// Every active wall object, in object order, gets an entry for every variable that asks for
// one, in variable order; without such a variable the section holds the K-file's entries alone.
TEST(CasebuildBounds, WallEntriesFollowTheVariablesThatAskForThem) {
  const struct {
    const char* name;
    std::string phi;
    Lines walls;  // the IPHI, IPATCH pairs of the wall entries
    const char* nobound;
  } cases[] = {
      {"bounds_walls_presets", "Used(P, UGX, UGY, TG)\n",
       join({pair(1, 2, 1), pair(2, 3, 1), pair(3, 2, 2), pair(4, 3, 2), pair(5, 2, 4),
             pair(6, 3, 4)}),
       "NOBOUND,0,6"},
      {"bounds_walls_set",
       "Used(P, UGX, UGY, TG)\nWallFixNull(\"UGX\") = F\nWallFixNull(\"TG\") = Yes\n",
       join({pair(1, 3, 1), pair(2, 4, 1), pair(3, 3, 2), pair(4, 4, 2), pair(5, 3, 4),
             pair(6, 4, 4)}),
       "NOBOUND,0,6"},
      {"bounds_walls_none", "Used(P, TG)\n", {}, "NOBOUND,0,0"},
  };
  for (const auto& c : cases) {
    Sandbox sb(c.name);
    const Lines kid = compileok(sb, objectcase("", "", c.phi));
    Lines pairs;
    for (const std::string& l : cbtest::section(kid, "[BOUNDARY CONDITIONS]"))
      if (l.starts_with("IPHI,") || l.starts_with("IPATCH,")) pairs.push_back(l);
    EXPECT_EQ(pairs, c.walls) << c.name;
    EXPECT_EQ(mainline(kid, "NOBOUND"), c.nobound) << c.name;
  }
}

// A point table is written as a variant of its entry and, with IsPrintMyTable, listed under
// its statement's key and argument (the argument text " Y" padded to 17 characters, then
// "  Value").
TEST(CasebuildBounds, TableIsListedUnderItsStatement) {
  Sandbox sb("bounds_table");
  sb.file("case.k",
          kfile({.main = "PrefixResFiles = t\nTypeMesh = 1\nIsPrintMyTable = T\n",
                 .phi = kPHI,
                 .tail = kGrid,
                 .patches = kObjects,
                 .properties = "PROP(\"Water.Dens\") = 1000\n",
                 .bounds =
                     "COEF(\"Top.UGX\") = -1.0E30\nVAL(\"Top.UGX\") = MyTable(Y, 0, 1, 4, 2)\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo", "-list"}).rc, 2);
  const Lines bc = cbtest::section(cbtest::readlines(sb.work() / "t.kid"), "[BOUNDARY CONDITIONS]");
  ASSERT_GE(bc.size(), 12u);
  EXPECT_EQ(Lines(bc.begin() + 5, bc.begin() + 12),
            (Lines{"IPHI,1,2", "IPATCH,1,1", "VAL,1,4", "NOPOINTTABLE,0,2", "NOARGTABLE,0,-2",
                   "0.00000,1.00000", "4.00000,2.00000"}));
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  const auto at =
      std::find(lst.begin(), lst.end(), "========== VAL(Top.UGX)::MyTable =======================");
  ASSERT_NE(at, lst.end());
  ASSERT_GE(lst.end() - at, 6);
  EXPECT_EQ(Lines(at + 1, at + 6),
            (Lines{" Y" + std::string(17, ' ') + "Value", "   0.0000       1.0000",
                   "   4.0000       2.0000", std::string(63, '='), ""}));
}

// The reference point of [Solver] in a cell without flow moves to the first flow cell, k, then
// j, then i ascending: the block takes the cells (2, 2) and (2, 3), the point (0.5, 1.5) lies in
// (2, 3), the first flow cell is (3, 2).
TEST(CasebuildBounds, ReferencePointMovesToTheFirstFlowCell) {
  Sandbox sb("bounds_reference");
  const Lines kid = compileok(
      sb, kfile({.solver = "XpfZERO = 0.5\nYpfZERO = 1.5\n",
                 .tail = kGrid,
                 .patches = "Box = Domain(10, Water)\nB = PATCH(B, 2, 0, 0, 0, 1, 2, 1)\n",
                 .properties = "PROP(\"Water.Dens\") = 1000\n"}));
  const Lines solver = cbtest::section(kid, "[SOLVER]");
  ASSERT_EQ(solver.size(), 16u);
  EXPECT_EQ(Lines(solver.begin() + 12, solver.begin() + 15),
            (Lines{"IXPFZERO,0,3", "IYPFZERO,0,2", "IZPFZERO,0,1"}));
}

// ---- findings -------------------------------------------------------------------------------

namespace {

std::string bounds(const std::string& statements) {
  return objectcase(statements, "");
}
std::string sources(const std::string& statements) {
  return objectcase("", statements);
}

// Sources on 161 points for 100 variables each: the first statement on the last point is the
// 16001st entry.
std::string manyentries() {
  std::string phi;
  for (int j = 1; j <= 100; ++j) phi += "Used(V" + std::to_string(j) + ")\n";
  std::string patches = "Box = Domain(10, Water)\n";
  std::string statements;
  for (int k = 1; k <= 161; ++k) {
    std::string p = "P";
    p += std::to_string(k);
    patches += p + " = PATCH(" + p + ", 7, 0.5, 0.5, 0.5, 0, 0, 0)\n";
    for (int j = 1; j <= 100; ++j)
      statements += "VAL(\"" + p + ".V" + std::to_string(j) + "\") = 1\n";
  }
  return kfile({.phi = phi,
                .tail = kGrid,
                .patches = patches,
                .properties = "PROP(\"Water.Dens\") = 1000\n",
                .sources = statements});
}

const cbtest::LineFinding kFindings[] = {
    {"bc_patch", bounds("COEF(\"Nowhere.UGX\") = 1\n"), "COEF",
     "{Boundary Conditions}: BC: C82, Patch \"Nowhere\""},
    {"source_patch", sources("VAL(\"Nowhere.UGX\") = 1\n"), "VAL",
     "{Sources}: SOURCE: C82, Patch \"Nowhere\""},
    {"bc_variable", bounds("COEF(\"Top.Q\") = 1\n"), "COEF",
     "{Boundary Conditions}: BC: C82, PHI \"Q\""},
    {"source_variable", sources("VAL(\"Q\") = 1\n"), "VAL", "{Sources}: SOURCE: C82, PHI \"Q\""},
    // the object is looked at before the variable
    {"bc_patch_first", bounds("COEF(\"Nowhere.Q\") = 1\n"), "COEF",
     "{Boundary Conditions}: BC: C82, Patch \"Nowhere\""},
    {"bc_not_bs", bounds("COEF(\"Pt.UGX\") = 1\n"), "COEF",
     "{Boundary Conditions}: BC: C170, Patch \"Pt\""},
    // an inactive object, first in the table and after an active one
    {"bc_inactive_first", bounds("COEF(\"Top1.UGX\") = 1\n"), "COEF",
     "{Boundary Conditions}: BC: Patch \"Top1\"C87"},
    {"bc_inactive_later", bounds("VAL(\"Bot1.UGX\") = 1\n"), "VAL",
     "{Boundary Conditions}: BC: Patch \"Bot1\"C87"},
    {"source_inactive", sources("VAL(\"bot1.TG\") = 1\n"), "VAL",
     "{Sources}: SOURCE: Patch \"bot1\"C87"},
    {"bc_no_object", bounds("COEF(\"UGX\") = 1\n"), "COEF", "{Boundary Conditions}: C146 \"UGX\""},
    {"bc_coef_twice", bounds("COEF(\"Top.UGX\") = 1\nType(\"top.UGX\") = 2\n"), "Type(",
     "{Boundary Conditions}: BC: C89 \"top.UGX\""},
    {"source_value_twice", sources("VAL(\"TG\") = 1\nCOEF(\"TG\") = 1\nval(\"TG\") = 2\n"), "val",
     "{Sources}: SOURCE: C90 \"TG\""},
    {"source_88", manyentries(), "VAL(\"P161.V1\")", "{Sources}: SOURCE: C88"},
    {"bc_coef_formula", bounds("COEF(\"Top.UGX\") = qq\n"), "COEF",
     "{Boundary Conditions}: BC.COEF: C3 (QQ)"},
    {"source_value_formula", sources("VAL(\"TG\") = 1 +\n"), "VAL", "{Sources}: SOURCE.VAL: C18"},
    {"bc_dh_formula", bounds("DH(\"Top.UGX\") = qq\n"), "DH",
     "{Boundary Conditions}: BC::DH.C1: C3 (QQ)"},
    // found after the section: the line is the next header's, no section is named
    {"bc_incomplete", bounds("COEF(\"Top.UGX\") = 1\nValue(\"Top.UGX\") = 2\n"), "[Sources]",
     "Boundary Conditions: C147 \"UGX\""},
    {"source_incomplete", sources("VAL(\"Bot.TG\") = 1\nCOEF(\"UGY\") = 1\n"),
     "[User Fortran Variables]", "Source: C147 \"TG\""},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Bounds, CasebuildLineFindings, ::testing::ValuesIn(kFindings),
                         [](const auto& i) { return std::string(i.param.name); });
