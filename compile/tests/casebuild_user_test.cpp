// End-to-end runs of casebuild (test catalogue: message N reads "C<N>") for the user
// variables, user scalars, vector variables and user events: [USER VARIABLES] and
// [USER SCALARS], the records of the variables file, the call lines of the user code and every
// finding of the four sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "casefile/kphi.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::at;
using cbtest::CasebuildLineFindings;
using cbtest::kfile;
using cbtest::mainline;
using cbtest::repeat;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// Passed as .tail so that Virt(Face) finds its subroutine. A Virt name that no [VF ...] section of
// the K-file declares, such as Nobody in the findings below, ends in C54.
const std::string kVF = "[VF Face]\n  subroutine Face()\n  end subroutine Face\n";

// A failed open or read is reported with EXPECT, because gtest's ASSERT needs a function returning
// void. The caller then still gets a KphiFile, perhaps an empty one, so check the size of a list
// before indexing it.
cf::KphiFile readkphi(const std::filesystem::path& p) {
  cf::KphiFile f;
  os::Unit u;
  EXPECT_TRUE(os::open_binary_file(u, p.string(), false)) << p;
  EXPECT_TRUE(cf::readKphi(u, f)) << p;
  return f;
}

// These tests run without -f90:, so the second generated source, the one with the call lines, lies
// at the default place under exezz.
Lines sourcelines(const Sandbox& sb) {
  return cbtest::readlines(sb.work() / "exezz" / "atempzz1.f90");
}

// The lines of the generated source between the first line that begins with "from" and the
// next that begins with "to".
Lines between(const Lines& src, const std::string& from, const std::string& to) {
  // The text counts wherever it stands in a line, so an indented line matches too. The inner
  // lambda refers to the caller's string and doesn't copy it: that string has to live until the
  // search is over, as from and to do.
  const auto starts = [](const std::string& s) {
    return [&s](const std::string& l) { return l.find(s) != std::string::npos; };
  };
  const auto b = std::find_if(src.begin(), src.end(), starts(from));
  // Without a starting line the result is empty, just as for a range with nothing in it. The
  // return also keeps b + 1 from stepping past the end.
  if (b == src.end()) return {};
  // Both marker lines are left out. If no later line matches "to", the range runs to the end of
  // the source.
  return Lines(b + 1, std::find_if(b + 1, src.end(), starts(to)));
}

}  // namespace

// Numbers follow the Used statements, Heat 1 to Skip 5, whatever the order of the attribute lines.
// SPENAME holds either the PatchName text (Inlet for Wall) or the name given to FVE_PHI; Skip
// keeps TG there although setof(1) has reset its IPHI to 0. A variable without its own Saved or
// Phase gets T and 6.
TEST(CasebuildUserVariables, SectionLinesAndEventMasks) {
  Sandbox sb("uservars");
  // The masks as checked by hand: setof(0, 6) is 65; EntryCalc = 5 (no setof) is 0, which
  // becomes 64; rcyl gets bit 0 beside the report's 64; FVE_PHI is 128 with the PHI
  // variable's number; a later setof(1) replaces it and leaves no IPHI. Heat's table has the
  // PHI variable TG (2) as its argument.
  sb.file("case.k",
          kfile({.macros = "macrochar(PHN)\nPHN = \"TG\"\n",
                 .phi = "Used(P, TG, UGX)\n",
                 .tail = kVF,
                 .uservars = "Used(Heat, rcyl)\nUsed(Flux, Wall, Skip)\n"
                             "Saved(\"Skip\") = F\nPhase(\"Heat\") = 5\n"
                             "PatchName(\"Wall\") = Inlet\nEntryCalc(\"Heat\") = setof(0, 6)\n"
                             "EntryCalc(\"Wall\") = 5\nFVE_PHI(\"Flux\") = %PHN%\n"
                             "FVE_PHI(\"Skip\") = TG\nEntryCalc(\"Skip\") = setof(1)\n"
                             "Calc(\"Heat\") = MyTable(TG, 0, 1, 10, 2)\n"
                             "Calc(\"Wall\") = Virt(Face)\nCalc(\"rcyl\") = MyForm(XP * 2)\n"}));
  // A K-file that compiles to its end gives 2 here, while a run stopped by a finding gives 8.
  // ASSERT ends the test at once, since what follows reads the output of this run.
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  // CALC tells the kind of the right-hand side: 4 a table, 3 a formula, 1 a Virt subroutine. Flux
  // and Skip have no Calc and so no CALC line. The table's numbers 0, 1, 10, 2 become the points
  // (0, 1) and (10, 2). The formula XP * 2 is stored in postfix order, the operands XP and 2
  // before the operator.
  EXPECT_EQ(cbtest::section(kid, "[USER VARIABLES]"), (Lines{"[USER VARIABLES]",
                                                             "NAME,1,\"Heat\"",
                                                             "SAVED,1,T",
                                                             "SPENAME,1,\"\"",
                                                             "PHASE,1,5",
                                                             "ENTRYCALC,1,65",
                                                             "IPHI,1,0",
                                                             "CALC,1,4",
                                                             "NOPOINTTABLE,0,2",
                                                             "NOARGTABLE,0,2",
                                                             "0.00000,1.00000",
                                                             "10.0000,2.00000",
                                                             "NAME,2,\"rcyl\"",
                                                             "SAVED,2,T",
                                                             "SPENAME,2,\"\"",
                                                             "PHASE,2,6",
                                                             "ENTRYCALC,2,65",
                                                             "IPHI,2,0",
                                                             "CALC,2,3",
                                                             "NOBYTECODE,0,5",
                                                             "           5                    ",
                                                             "           0                    ",
                                                             " p#XP                           ",
                                                             " c#2                            ",
                                                             " o#*                            ",
                                                             "NAME,3,\"Flux\"",
                                                             "SAVED,3,T",
                                                             "SPENAME,3,\"TG\"",
                                                             "PHASE,3,6",
                                                             "ENTRYCALC,3,128",
                                                             "IPHI,3,2",
                                                             "NAME,4,\"Wall\"",
                                                             "SAVED,4,T",
                                                             "SPENAME,4,\"Inlet\"",
                                                             "PHASE,4,6",
                                                             "ENTRYCALC,4,64",
                                                             "IPHI,4,0",
                                                             "CALC,4,1",
                                                             "NAMESUBR,0,\"Face\"",
                                                             "NAME,5,\"Skip\"",
                                                             "SAVED,5,F",
                                                             "SPENAME,5,\"TG\"",
                                                             "PHASE,5,6",
                                                             "ENTRYCALC,5,2",
                                                             "IPHI,5,0"}));
  // without user scalars there is no [USER SCALARS]
  EXPECT_TRUE(cbtest::section(kid, "[USER SCALARS]").empty());
  // The count includes Skip, which is not saved; the variables file checked below holds one fewer.
  EXPECT_EQ(mainline(kid, "NOUSER"), "NOUSER,0,5");
  EXPECT_EQ(mainline(kid, "NOUSERSCAL"), "NOUSERSCAL,0,0");
  // Of the three Calc right-hand sides only Virt(Face) needs a call line, and the 4 in it is
  // Wall's number. Face gets no EXTERNAL line, unlike a routine named with Exter.
  EXPECT_EQ(between(sourcelines(sb), "kvor_user_init", "end subroutine"),
            (Lines{"   CALL acSetObjVariantSub('USER.CALC',    4,    0,Face)"}));
  // the saved ones in the variables file: Heat in the structure (phase 5), the others
  // elsewhere (phase 6)
  const cf::KphiFile f = readkphi(sb.work() / "t.kphi");
  // Skip is absent because of Saved = F. The size must be right before the loop indexes the list.
  ASSERT_EQ(f.user.size(), 4u);
  const char* names[] = {"Heat", "rcyl", "Flux", "Wall"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.user[i].name, names[i]);
    EXPECT_EQ(f.user[i].location, i == 0 ? cf::KphiLocation::Struct : cf::KphiLocation::Other);
  }
}

// Age has bit 3 set, so its mask is 8; Dose has no EntryCalc and gets 64. The constant expression
// 2 * 3 is stored as its value, CALC 0 with CONST 6.00000, whereas Exter gives CALC 2 with the
// routine's name. Restored is T unless set.
TEST(CasebuildUserScalars, SectionLinesAndVariablesFile) {
  Sandbox sb("userscalars");
  sb.file("case.k", kfile({.userscalars = "Used(Age, Dose)\nRestored(\"Age\") = F\n"
                                          "EntryCalc(\"Age\") = setof(3)\nCalc(\"Dose\") = 2 * 3\n"
                                          "Calc(\"Age\") = Exter(AgeCalc)\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  // With no user variables the section is still written, as a bare header; [USER SCALARS], in
  // contrast, is dropped when there are no scalars.
  EXPECT_EQ(cbtest::section(kid, "[USER VARIABLES]"), (Lines{"[USER VARIABLES]"}));
  EXPECT_EQ(cbtest::section(kid, "[USER SCALARS]"),
            (Lines{"[USER SCALARS]", "NAME,1,\"Age\"", "RESTORED,1,F", "ENTRYCALC,1,8", "CALC,1,2",
                   "NAMESUBR,0,\"AgeCalc\"", "NAME,2,\"Dose\"", "RESTORED,2,T", "ENTRYCALC,2,64",
                   "CALC,2,0", "CONST,0,6.00000"}));
  // after the user variables, before the Special Data
  const Lines h = cbtest::headers(kid);
  const auto pos = std::find(h.begin(), h.end(), "[USER SCALARS]");
  ASSERT_NE(pos, h.end());
  EXPECT_EQ(*(pos - 1), "[USER VARIABLES]");
  EXPECT_EQ(mainline(kid, "NOUSERSCAL"), "NOUSERSCAL,0,2");
  // An Exter routine is passed as an argument, so Fortran needs the EXTERNAL declaration, and it
  // has to precede the call. The 1 is Age's number.
  EXPECT_EQ(between(sourcelines(sb), "kvor_user_init", "end subroutine"),
            (Lines{" EXTERNAL AgeCalc",
                   "   CALL acSetObjVariantSub('USERSCAL.CALC',    1,    0,AgeCalc)"}));
  // Restored = F leaves Age in the variables file, whereas Saved = F takes a user variable out of
  // it.
  EXPECT_EQ(readkphi(sb.work() / "t.kphi").scalars, (Lines{"Age", "Dose"}));
}

// Components are numbers: PHI variables first, in Used order, then user variables. In "declared"
// P, UGX, UGY and UGZ are 1 to 4, so Heat is 5 and 00 is 6, which makes Mix {0, 5, 6}. The line X
// = Other(...) adds no vector. "same" also shows that the case of vect and ugx doesn't matter.
TEST(CasebuildVectorVariables, ComponentsAndTheGasVelocity) {
  const struct {
    const char* name;
    std::string phi;
    std::string vectors;
    // In file order, the declared vectors before G-Velocity; 0 stands for a missing component.
    std::vector<cf::KphiVector> want;
  } cases[] = {
      // None, none and 0 are no component; 00 is a name (a user variable here); user
      // variable k is NOPHI + k; G-Velocity comes last
      {"declared",
       "Used(P, UGX, UGY, UGZ)\n",
       "V = Vect(Flow, UGX, None, none)\nV = Vect(Mix, 0, Heat, 00)\nX = Other(A, B, C, D)\n",
       {{"Flow", {2, 0, 0}}, {"Mix", {0, 5, 6}}, {"G-Velocity", {2, 3, 4}}}},
      // a vector of exactly the gas velocity's numbers: no G-Velocity
      {"same", "Used(P, UGX, UGY, UGZ)\n", "V = vect(Vel, ugx, UGY, UGZ)\n", {{"Vel", {2, 3, 4}}}},
      // the same numbers in another order are another vector
      {"other_order",
       "Used(P, UGX, UGY, UGZ)\n",
       "V = Vect(Vel, UGY, UGX, UGZ)\n",
       {{"Vel", {3, 2, 4}}, {"G-Velocity", {2, 3, 4}}}},
      // one component is enough, the missing ones are 0
      {"one", "Used(P, UGY)\n", "", {{"G-Velocity", {0, 2, 0}}}},
      {"none", "Used(P, ULX)\n", "", {}},
  };
  for (const auto& k : cases) {
    Sandbox sb(std::string("vectors_") + k.name);
    // Heat and 00 are declared for every case, though only "declared" refers to them; they add no
    // vector by themselves.
    sb.file("case.k", kfile({.phi = k.phi, .uservars = "Used(Heat, 00)\n", .vectors = k.vectors}));
    ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2) << k.name;
    const cf::KphiFile f = readkphi(sb.work() / "t.kphi");
    // Stops the test on a wrong count, since the loop below indexes f.vectors by the expected
    // size.
    ASSERT_EQ(f.vectors.size(), k.want.size()) << k.name;
    for (std::size_t i = 0; i < k.want.size(); ++i) {
      EXPECT_EQ(f.vectors[i].name, k.want[i].name) << k.name;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(f.vectors[i].comp[c], k.want[i].comp[c]) << k.name;
    }
  }
  // the record itself at the end of the file: name padded to 16 bytes, three 32-bit numbers
  Sandbox sb("vectors_bytes");
  sb.file("case.k", kfile({.phi = "Used(P, UGX, UGY, UGZ)\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const std::string bytes = cbtest::readbytes(sb.work() / "t.kphi");
  // The explicit length is needed because the literal contains zero bytes; without it the string
  // would end after the first \x01. The 32 bytes are a 32-bit 1, the 16-byte name and three
  // numbers of 4 bytes, low byte first.
  const std::string tail =
      std::string("\x01\0\0\0G-Velocity      \x02\0\0\0\x03\0\0\0\x04\0\0\0", 32);
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

// StopIt serves two events but is declared EXTERNAL once. Event names and nil are accepted in any
// case: onstop comes out as FOnStop, and NIL adds no line, just like nil.
TEST(CasebuildUserEvents, CallLinesBindTheEvents) {
  Sandbox sb("events");
  sb.file("case.k", kfile({.tail = kVF,
                           .events = "OnInit = Virt(Face)\nonstop = Exter(StopIt)\n"
                                     "BeforeSweep = nil\nOnResume = NIL\n"
                                     "AfterTime = Exter(StopIt)\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  // the event names padded to 16 characters: FOnInit and ten blanks before " => "
  EXPECT_EQ(between(sourcelines(sb), "kvor_user_init", "end subroutine"),
            (Lines{" EXTERNAL StopIt", "   FOnInit           => Face",
                   "   FOnStop           => StopIt", "   FAfterTime        => StopIt"}));
  // nothing goes into the compiled case
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  for (const std::string& l : kid) EXPECT_EQ(l.find("StopIt"), std::string::npos) << l;
}

// The section is present here, but its one event is nil, so there is nothing to bind.
TEST(CasebuildUserEvents, EmptySectionAddsNoCallLine) {
  Sandbox sb("events_none");
  sb.file("case.k", kfile({.events = "OnInit = nil\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  EXPECT_EQ(between(sourcelines(sb), "kvor_user_init", "end subroutine"), Lines{});
}

// ---- findings ------------------------------------------------------------------------------

namespace {

// P and UGX are PHI variables 1 and 2. The subroutine Face is there too, so var_calc fails on the
// name Nobody and not for want of a [VF ...] section.
std::string vars(const std::string& statements) {
  return kfile({.phi = "Used(P, UGX)\n", .tail = kVF, .uservars = statements});
}
std::string scalars(const std::string& statements) {
  return kfile({.userscalars = statements});
}
// UGX is enough for a G-Velocity vector {2, 0, 0}, which is added after the declared ones. The
// limit cases count on it: 64 declared vectors make 65.
std::string vectors(const std::string& statements) {
  return kfile({.phi = "Used(P, UGX)\n", .vectors = statements});
}
std::string events(const std::string& statements) {
  return kfile({.tail = kVF, .events = statements});
}

// Used lists of n names V1, V2, ..., 100 names to a statement, ten to a line.
std::string used(int n) {
  // For n = 512 the last statement opens at V501, breaks after V510 and closes with "V511, V512)".
  // This is why the 512th name is reported on the line found by "V511".
  std::string s;
  for (int i = 1; i <= n; ++i) {
    s += (i % 100 == 1 ? "Used(V" : "V") + std::to_string(i);
    // The end of a statement is tested before the end of a line, because 100 is a multiple of 10
    // too: V100 must close the list, not continue it.
    s += i % 100 == 0 || i == n ? ")\n" : i % 10 == 0 ? ", &\n" : ", ";
  }
  return s;
}

// n vectors of P.
std::string manyvectors(int n) {
  std::string s;
  // With P as PHI variable 1 these vectors are {1, 0, 0}. They must differ from the gas velocity's
  // numbers, or G-Velocity would not be added and the counts at the limit would be one short.
  for (int i = 1; i <= n; ++i) s += "V = Vect(W" + std::to_string(i) + ", P, 0, 0)\n";
  return s;
}

// A row holds the case name, the K-file, a text that marks the line where the finding is expected,
// and the finding. The marker has to pick the right line: "Used(heat)" in var_twice differs from
// the first statement by its lower-case h. In event_64001st the 64000 Init lines use up the call
// lines, so the event's own is one too many.
const cbtest::LineFinding kFindings[] = {
    {"var_twice", vars("Used(Heat, Flux)\nUsed(heat)\n"), "Used(heat)",
     "{USER Variables}: C125 \"heat\""},
    // found at the statement's last line
    {"var_512th", vars(used(512)), "V511", "{USER Variables}: C126"},
    {"var_undeclared", vars("Used(Heat)\nSaved(\"Cold\") = F\n"), "Saved",
     "{USER Variables}: C123 \"Cold\""},
    {"var_attribute", vars("Used(Heat)\nColour(\"Heat\") = 1\n"), "Colour",
     "{USER Variables}: C124 \"Heat.COLOUR\""},
    {"var_phase", vars("Used(Heat)\nPhase(\"Heat\") = 7.5\n"), "Phase",
     "{USER Variables}: C72 \"Heat.PHASE\""},
    {"var_phase_formula", vars("Used(Heat)\nPhase(\"Heat\") = zz\n"), "Phase",
     "{USER Variables}: Heat.PHASE: C3 (ZZ)"},
    {"var_entrycalc", vars("Used(Heat)\nEntryCalc(\"Heat\") = setof(1, 8)\n"), "EntryCalc",
     "{USER Variables}: C72 \"Heat.ENTRYCALC\""},
    {"var_calc", vars("Used(Heat)\nCalc(\"Heat\") = Virt(Nobody)\n"), "Calc",
     "{USER Variables}: C54 \"Nobody\""},
    // found after the section: the next header's line, no section named
    {"var_fve", vars("Used(Heat)\nFVE_PHI(\"Heat\") = Q\n"), "[User Scalars]",
     "Heat.CU_FVE: PHI-variable \"Q\" not found!"},
    {"scalar_twice", scalars("Used(Age, AGE)\n"), "Used(Age", "{USER Scalars}: C129 \"AGE\""},
    {"scalar_512th", scalars(used(512)), "V511", "{USER Scalars}: C130"},
    {"scalar_undeclared", scalars("Used(Age)\nRestored(\"Dose\") = F\n"), "Restored",
     "{USER Scalars}: C36 \"Dose\""},
    {"scalar_attribute", scalars("Used(Age)\nPhase(\"Age\") = 4\n"), "Phase",
     "{USER Scalars}: C128 \"Age.PHASE\""},
    {"scalar_entrycalc", scalars("Used(Age)\nEntryCalc(\"Age\") = setof(-1)\n"), "EntryCalc",
     "{USER Scalars}: C72 \"Age.ENTRYCALC\""},
    {"vector_65th", vectors(manyvectors(65)), "V = Vect(W65", "{Vector Variables}: C131"},
    // the gas velocity as the 65th vector, after the section
    {"vector_gvelocity_65th", vectors(manyvectors(64)), "[User Event]", "C131"},
    {"vector_values", vectors("V = Vect(A, P, P)\n"), "V = ", "{Vector Variables}: C132"},
    {"vector_component", vectors("V = Vect(A, P, Q, 0)\n"),
     "V = ", "{Vector Variables}: Vector: C157 \"Q\""},
    {"vector_00", vectors("V = Vect(A, 00, 0, 0)\n"),
     "V = ", "{Vector Variables}: Vector: C157 \"00\""},
    {"event_name", events("OnStart = nil\n"), "OnStart", "{USER Event}: C82 UserEvent !"},
    {"event_qualifier", events("OnInit = Inter(R)\n"), "OnInit", "{USER Event}: C72 UserEvent !"},
    {"event_novf", events("OnInit = Virt(Nobody)\n"), "OnInit", "{USER Event}: C54 \"Nobody\""},
    // the 64001st call line
    {"event_64001st",
     kfile({.phi = "Used(P)\n" + repeat("Init(\"P\") = Exter(E)\n", 64000),
            .events = "OnInit = Exter(F)\n"}),
     "OnInit", "{USER Event}: C55"},
};

}  // namespace

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(User, CasebuildLineFindings, ::testing::ValuesIn(kFindings),
                         [](const auto& i) { return std::string(i.param.name); });

// The limits themselves: 511 user variables and scalars, 64 vectors with the gas velocity.
TEST(CasebuildUserLimits, LargestCountsAreAccepted) {
  Sandbox sb("user_limits");
  // One below the counts that fail in kFindings: 511 names against 512, and 63 declared vectors
  // against 64, since UGX adds G-Velocity as the last one.
  sb.file("case.k", kfile({.phi = "Used(P, UGX)\n",
                           .uservars = used(511),
                           .userscalars = used(511),
                           .vectors = manyvectors(63)}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const cf::KphiFile f = readkphi(sb.work() / "t.kphi");
  // None of the variables sets Saved, so all 511 reach the variables file.
  EXPECT_EQ(f.user.size(), 511u);
  EXPECT_EQ(f.scalars.size(), 511u);
  ASSERT_EQ(f.vectors.size(), 64u);
  EXPECT_EQ(f.vectors.back().name, "G-Velocity");
}
