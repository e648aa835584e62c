/*
 * Takes formulas in postfix bytecode from text records to a value at a grid point, and pins the
 * codes, numbers and texts that come out. SetUp gives the state registerFns and callFn as hooks,
 * calls bcinit, which runs the registration hook, and then fills the variable table that the
 * programs refer to. Many tests go through the helper run, which loads, checks, folds and runs,
 * and stops at the first non-zero code. The functions in callFn share the interpreter's stack in
 * BcState and report back through Solver. Variable and function numbers follow registration order,
 * so several expected tables depend on that order.
 */
#include "ftools/atByteCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"
#include "os/atOS.h"

namespace {

using Records = std::vector<std::string>;
using kvtest::cc;
using kvtest::countRecord;
using kvtest::numbered;
using kvtest::pad32;

// Marks an expected not-a-number result. Since NaN compares unequal to itself, the tables test it
// with std::isnan rather than EXPECT_EQ.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The solver side of the tests: a few functions of both classes.
struct Solver {
  // Numbers handed out by bcaddfunction, against which callFn compares the number it receives. The
  // 24 built-ins come first, so these become 25 to 31 and the initial 0 matches none of them.
  int gradx = 0, totflux = 0, fail2 = 0, nest = 0, poptoo = 0, strlen_ = 0, pushnone = 0;
  ft::TByteCode inner;  // what NEST runs
  bool outerOkBefore = false, outerOkAfter = false;
  // Code of the latest inner run. It starts at -1 so that a NEST that never ran cannot pass for a
  // success.
  int innerCode = -1;
};

int registerFns(ft::BcState& st, void* u) {
  Solver& s = *static_cast<Solver*>(u);
  int code = 0;
  // The order of these calls fixes the numbers: GRAD_X gets 25, STRLEN 30 and PUSHNONE 31. The
  // dump listing expects 30 literally, so a new function belongs at the end. After the name come
  // the argument count and the class, where 0 admits the function to per-cell formulas and 1 to
  // global ones.
  code = ft::bcaddfunction(st, "GRAD_X", 1, 0, s.gradx);
  code = ft::bcaddfunction(st, "TotFlux", 2, 1, s.totflux);
  code = ft::bcaddfunction(st, "FAIL2", 0, 0, s.fail2);
  code = ft::bcaddfunction(st, "NEST", 1, 0, s.nest);
  code = ft::bcaddfunction(st, "POPTOO", 1, 0, s.poptoo);
  code = ft::bcaddfunction(st, "STRLEN", 1, 0, s.strlen_);
  code = ft::bcaddfunction(st, "PUSHNONE", 1, 0, s.pushnone);
  return code;
}

int callFn(ft::BcState& st, int number, void* u) {
  // A solver function pops its own arguments, pushes one result and returns 0. Another return
  // value is an error code of its own. FAIL2, POPTOO and PUSHNONE break this pattern on purpose,
  // to see how the interpreter reacts.
  Solver& s = *static_cast<Solver*>(u);
  if (number == s.gradx) {
    float v = ft::bcpop(st);  // a variable number
    // Mixes the variable's number with the point, so one value proves that both arrived: T has
    // number 7, and at i1 = 3 the result is 100*7 + 3 = 703.
    ft::bcpush(st, 100.0f * v + static_cast<float>(st.i1));
  } else if (number == s.totflux) {
    // Arguments come off the stack last one first, so b has to be popped before a. The two
    // declarators are evaluated from left to right, which keeps that order.
    float b = ft::bcpop(st), a = ft::bcpop(st);
    ft::bcpush(st, a - b);
  } else if (number == s.fail2) {
    // Leaves the stack alone and reports 2, which the caller of the formula sees as 17 + 2 = 19.
    return 2;
  } else if (number == s.nest) {
    float x = ft::bcpop(st);
    // The stack state is sampled after the argument is popped and again after the inner run, so
    // the two flags differ if the inner run leaves values behind or takes some away.
    s.outerOkBefore = ft::bcstackok(st);
    float r = 0;
    // Runs the inner program at the point of the outer one, on the same state. The inner code is
    // only recorded, not returned, so the outer formula goes on with r, which is 0 after a
    // failure.
    s.innerCode = ft::bcrun(st, st.i1, st.i2, st.i3, s.inner, r);
    s.outerOkAfter = ft::bcstackok(st);
    ft::bcpush(st, x + r);
  } else if (number == s.poptoo) {
    // Three pops for a function registered with one argument, so it reaches for values that do not
    // belong to its call.
    ft::bcpop(st);
    ft::bcpop(st);
    ft::bcpop(st);
    ft::bcpush(st, 1.0f);
  } else if (number == s.strlen_) {
    // A string argument arrives on the stack as its number in the program's string table, held as
    // a float, and is rounded back to an integer before the lookup.
    int k = static_cast<int>(std::lround(ft::bcpop(st)));
    std::string t = ft::bcgetstring(st, k);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // The string comes back padded with blanks to 32 characters, so the trailing ones are stripped
    // first. ABCDE then counts as 5.
    ft::bcpush(st, static_cast<float>(t.size()));
  } else if (number == s.pushnone) {
    // Takes its argument and reports success without pushing a result. The formula has to fail
    // with bcBadCommand instead of going on with a stack that is one value short.
    ft::bcpop(st);
  }
  return 0;
}

class ByteCode : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks must be in place before bcinit, because bcinit calls the registration hook and
    // returns its code.
    st.hooks = ft::BcSolverHooks{&solver, registerFns, callFn};
    ASSERT_EQ(ft::bcinit(st), 0);
    ft::bcclearvars(st);
    // a 3-D field T(0:3, 1:2, 1:2) numbered 7, a scalar X, Y, Z, a cell array V(1:4) in double
    for (int k = 0; k < 16; ++k) t[k] = static_cast<float>(k);
    // Variables are numbered from 1 in the order added: T 1, X 2, Y 3, Z 4, V 5, NOTALLOC 6.
    // LoadedCommands and DumpListing expect these indices. The 7 is T's own number, a separate
    // thing, which a solver function receives for the string p#T. The first index runs fastest, so
    // T(i1,i2,i3) holds i1 + 4*(i2-1) + 8*(i3-1), for example 6 at (2,2,1).
    ASSERT_EQ(ft::bcaddfield3d(st, "T", {t, {0, 1, 1}, {4, 2, 2}}, 0, 7), 0);
    ASSERT_EQ(ft::bcaddscalar(st, "x", &x), 0);
    ASSERT_EQ(ft::bcaddscalar(st, "Y", &y), 0);
    ASSERT_EQ(ft::bcaddscalar(st, "Z", &z), 0);
    ASSERT_EQ(ft::bcaddcellarray8(st, "V", {v, 1, 4}, 0, 0), 0);
    ASSERT_EQ(ft::bcaddfield3d(st, "NOTALLOC", {}, 0, 3), 0);  // registered without storage
  }

  // load (per-cell), check, fold, run at (i1, i2, i3); returns the first non-zero code.
  int run(const Records& r, float& value, int i1 = 1, int i2 = 1, int i3 = 1) {
    // A value no case expects. It survives when loading, checking or folding fails, since bcrun is
    // then not reached, while a failed bcrun sets the result to 0.
    value = -999.0f;
    ft::TByteCode p;
    int code = ft::bcload(st, r, p, 1);
    if (code == 0) code = ft::bccheck(p);
    if (code == 0) code = ft::bcfold(st, p);
    if (code == 0) code = ft::bcrun(st, i1, i2, i3, p, value);
    // Whatever the outcome, the stack and the nesting depth must be back at zero, or the next run
    // on this state would start from leftovers.
    EXPECT_EQ(st.top, 0);
    EXPECT_EQ(st.depth, 0);
    return code;
  }

  Solver solver;
  ft::BcState st;
  float t[16];
  float x = 2.0f, y = 0.0f, z = -1.0f;
  double v[4] = {0.5, 1.5, 2.5, 3.5};
};

// ---- registration --------------------------------------------------------------------------

TEST_F(ByteCode, VariableTableLimitsAndNames) {
  ft::bcclearvars(st);
  float s = 0;
  // The table holds 512 variables. The SetUp variables are cleared first so that exactly 512 fit
  // and the next one is refused.
  for (int k = 1; k <= 512; ++k) ASSERT_EQ(ft::bcaddscalar(st, numbered('V', k), &s), 0);
  EXPECT_EQ(ft::bcaddscalar(st, "V513", &s), ft::bcTooManyVars);
  ft::bcclearvars(st);
  EXPECT_EQ(ft::bcaddvarname(st, "Temperature"), 0);
  EXPECT_EQ(ft::bcaddvarname(st, "TEMPERATURE"), ft::bcVarExists);
  // The name of a refused registration stays in curname, in capitals, for the error text.
  EXPECT_EQ(st.curname, "TEMPERATURE");
  // Names count by their first 16 characters in any letter case. The stored form is
  // ABCDEFGHIJKLMNOP, so the next name, which differs only from character 17 on, is a duplicate.
  EXPECT_EQ(ft::bcaddvarname(st, "ABCDEFGHIJKLMNOPqrs"), 0);
  EXPECT_EQ(ft::bcaddvarname(st, "abcdefghijklmnopXYZ"), ft::bcVarExists);  // same first 16
  // Lookup ignores letter case and trailing blanks and returns a number from 1, with 0 for a name
  // not found or an empty one. The refused duplicates above took no entry, so the long name is
  // number 2.
  EXPECT_EQ(ft::bcfindvar(st, "temperature  "), 1);
  EXPECT_EQ(ft::bcgetvar(st, 2).name, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(ft::bcfindvar(st, "NOPE"), 0);
  EXPECT_EQ(ft::bcfindvar(st, ""), 0);
}

TEST_F(ByteCode, FunctionTableLimits) {
  // 24 built-ins plus the seven solver functions. User functions therefore run from 25 up to nfun,
  // and 32 is not one yet.
  EXPECT_EQ(st.nfun, 31);
  EXPECT_TRUE(ft::bcisuserfun(st, 25));
  EXPECT_FALSE(ft::bcisuserfun(st, 24));
  EXPECT_FALSE(ft::bcisuserfun(st, 32));
  int n = -1;
  // Built-in names are reserved in any letter case, and a refused registration sets the number to
  // 0 instead of leaving the -1.
  EXPECT_EQ(ft::bcaddfunction(st, "sin", 1, 0, n), ft::bcFunExists);
  EXPECT_EQ(n, 0);
  // Fills the entries from 32 to 128, each new function getting the next number. 128 is the
  // capacity, built-ins included.
  for (int k = st.nfun + 1; k <= 128; ++k) {
    ASSERT_EQ(ft::bcaddfunction(st, numbered('F', k), 1, 0, n), 0);
    EXPECT_EQ(n, k);
  }
  EXPECT_EQ(ft::bcaddfunction(st, "F129", 1, 0, n), ft::bcTooManyFuns);
  // Drops the user functions and keeps the built-ins, so the next registration would get number 25
  // again.
  ft::bcresetfunctions(st);
  EXPECT_EQ(st.nfun, 24);
  EXPECT_FALSE(ft::bcisuserfun(st, 25));
}

TEST_F(ByteCode, BuiltinsInTheirFixedOrder) {
  // entries 1 to 24 of the function table, as loaded programs number them
  const std::pair<const char*, int> expected[24] = {
      {"SIN", 1},   {"COS", 1}, {"ASIN", 1}, {"ACOS", 1}, {"EXP", 1}, {"LOG", 1},
      {"TWO", 3},   {"GE", 2},  {"GT", 2},   {"LE", 2},   {"LT", 2},  {"ATAN", 1},
      {"TAN", 1},   {"ABS", 1}, {"SQR", 1},  {"SQRT", 1}, {"INT", 1}, {"SIGN", 2},
      {"LOG10", 1}, {"MAX", 2}, {"MIN", 2},  {"EQ", 2},   {"NE", 2},  {"TANH", 1},
  };
  for (int k = 0; k < 24; ++k) {
    SCOPED_TRACE(k + 1);
    // The table is indexed from 0 but functions are numbered from 1: MAX stands at index 19 and is
    // called as number 20, as StackOperations does.
    EXPECT_EQ(st.funs[k].name, expected[k].first);
    EXPECT_EQ(st.funs[k].nargs, expected[k].second);
    EXPECT_EQ(st.funs[k].cls, 0);
  }
}

TEST_F(ByteCode, InitPassesOnTheRegistrationCode) {
  ft::BcState s2;
  // The second registration repeats the first in another letter case. Its code must come out of
  // bcinit unchanged, while the first A remains, giving 24 + 1 entries.
  s2.hooks.registerFunctions = [](ft::BcState& s, void*) {
    int n;
    ft::bcaddfunction(s, "A", 1, 0, n);
    return ft::bcaddfunction(s, "a", 1, 0, n);  // twice: 12
  };
  EXPECT_EQ(ft::bcinit(s2), ft::bcFunExists);
  EXPECT_EQ(s2.nfun, 25);
}

// ---- loading ---------------------------------------------------------------------------------

TEST_F(ByteCode, EmptyProgram) {
  ft::TByteCode p;
  // An empty program is valid at every stage: it loads, checks and folds without a code, and
  // running it succeeds with the value 0 rather than leaving the 5 in place.
  ASSERT_EQ(ft::bcload(st, cc({}), p, 1), 0);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(ft::bccheck(p), 0);
  EXPECT_EQ(ft::bcfold(st, p), 0);
  float r = 5;
  EXPECT_EQ(ft::bcrun(st, 1, 1, 1, p, r), 0);
  EXPECT_EQ(r, 0.0f);
  EXPECT_TRUE(ft::bcdumplines(p).empty());
}

struct LoadCase {
  const char* what;
  Records recs;
  // 1 loads the formula as per-cell, 0 as global. The context decides which variables and
  // functions are allowed.
  int context;
  int code;
  const char* name;  // current name after a failure
};

TEST_F(ByteCode, LoadCodes) {
  // In a per-cell formula a string of the form p#NAME is resolved to the variable's own number
  // while loading, so the variable must exist and its number must not be 0. T, numbered 7,
  // qualifies; X has no number of its own and is refused like an unknown name. The name reported
  // then keeps its p# prefix.
  const LoadCase cases[] = {
      {"unknown variable", cc({"p#Q", "c#1", "o#+"}), 1, ft::bcVarUndefined, "Q"},
      {"unknown function", cc({"c#1", "f#FOO"}), 1, ft::bcUnknownFunction, "FOO"},
      {"unknown prefix", cc({"c#1", "x#ABC"}), 1, ft::bcBadCommand, "ABC"},
      {"3-D field in a global formula", cc({"p#T"}), 0, ft::bcScalarOnly, "T"},
      {"scalar in a global formula", cc({"p#X"}), 0, 0, ""},
      {"per-cell function in a global formula", cc({"p#X", "f#GRAD_X"}), 0, ft::bcRecursive,
       "GRAD_X"},
      {"global function in a per-cell formula", cc({"c#1", "c#2", "f#TOTFLUX"}), 1,
       ft::bcFunScalarOnly, "TOTFLUX"},
      {"global function in a global formula", cc({"c#1", "c#2", "f#totflux"}), 0, 0, ""},
      {"built-in in a global formula", cc({"c#1", "f#sin"}), 0, 0, ""},
      {"p#NAME string of an unknown variable", cc({"p#Q"}, {"s#p#Q", "f#GRAD_X"}), 1,
       ft::bcVarUndefined, "p#Q"},
      {"p#NAME string of a variable numbered 0", cc({"p#X"}, {"s#p#X", "f#GRAD_X"}), 1,
       ft::bcVarUndefined, "p#X"},
      {"leading blanks of a record do not count", cc({"   c#1", "  f#SIN"}), 1, 0, ""},
      {"function names in any letter case", cc({"c#1", "f#sin"}), 1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ft::TByteCode p;
    EXPECT_EQ(ft::bcload(st, c.recs, p, c.context), c.code);
    if (c.code != 0) {
      EXPECT_EQ(st.curname, c.name);
      // A failed load leaves an empty program, not the commands read before the fault.
      EXPECT_EQ(p.count, 0);
      EXPECT_TRUE(p.cmds.empty());
      EXPECT_TRUE(p.strings.empty());
    }
  }
}

TEST_F(ByteCode, LoadedCommands) {
  ft::TByteCode p;
  // TotFlux is of the global class, so this per-cell load fails near the end. The same program
  // object is loaded again right after, which shows that the failed attempt leaves nothing behind.
  ASSERT_EQ(ft::bcload(st,
                       cc({"PATCH1", "p#T"}, {"c#1.5E-3", "p#T", "o#*", "s#PATCH1", "s#p#T",
                                              "f#TotFlux", "o#^", "o#?"}),
                       p, 1),
            ft::bcFunScalarOnly);
  ASSERT_EQ(ft::bcload(st,
                       cc({"PATCH1", "p#T"},
                          {"c#1.5D3", "p#T", "o#*", "s#PATCH1", "s#p#T", "f#GRAD_X", "o#^", "o#?"}),
                       p, 1),
            0);
  ASSERT_EQ(p.count, 8);
  ASSERT_EQ(p.nstr, 2);
  EXPECT_EQ(p.strings[0], pad32("PATCH1"));
  // Type is 1 for a constant, 2 a variable, 3 a function, 4 an operator and 5 a string. Index
  // holds the variable or string number. For s#p#T it is 7, T's own number, not its place 2 in the
  // string table. OperID holds the operator or, for GRAD_X, the function number. The exponent
  // letter D is accepted, so 1.5D3 is 1500. The unknown operator ? still loads, with OperID 0, and
  // fails only when run.
  struct {
    int type, index, cls, oper;
    float c;
  } want[] = {{1, 0, 1, 0, 1500.0f}, {2, 1, 1, 0, 0}, {4, 0, 1, 4, 0},
              {5, 1, 1, 0, 0},       {5, 7, 1, 0, 0}, {3, 0, 2, solver.gradx, 0},
              {4, 0, 1, 5, 0},       {4, 0, 1, 0, 0}};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(p.cmds[k].Type, want[k].type);
    EXPECT_EQ(p.cmds[k].Index, want[k].index);
    EXPECT_EQ(p.cmds[k].ClassFUN, want[k].cls);
    EXPECT_EQ(p.cmds[k].OperID, want[k].oper);
    EXPECT_EQ(p.cmds[k].Const, want[k].c);
  }
  // In a global formula the p#T string is an ordinary string (number 2).
  ASSERT_EQ(ft::bcload(st, cc({"p#T"}, {"s#p#T"}), p, 0), 0);
  EXPECT_EQ(p.cmds[0].Index, 1);
  ASSERT_EQ(ft::bcload(st, cc({"A", "p#T"}, {"s#A", "s#p#T", "o#+"}), p, 0), 0);
  EXPECT_EQ(p.cmds[1].Index, 2);
  ft::bcfree(p);
  EXPECT_EQ(p.count, 0);
  EXPECT_TRUE(p.strings.empty());
}

TEST_F(ByteCode, LoadRejectsMalformedRecordsAndOverlongPrograms) {
  ft::TByteCode p;
  // Malformed input stops with an exception, unlike the mistakes in a formula, which come back as
  // codes. The first two records must be readable counts, of program records and of strings, and
  // must agree with what follows.
  EXPECT_THROW(ft::bcload(st, Records{pad32(" abc"), countRecord(0)}, p, 1), ft::StopError);
  EXPECT_THROW(ft::bcload(st, cc({"c#zz"}), p, 1), ft::StopError);
  Records lying = cc({"c#1"});
  lying[0] = countRecord(9);  // more records announced than given
  EXPECT_THROW(ft::bcload(st, lying, p, 1), ft::StopError);
  Records strs = cc({"c#1"});
  strs[1] = countRecord(5);  // more strings than records
  EXPECT_THROW(ft::bcload(st, strs, p, 1), ft::StopError);
  EXPECT_THROW(ft::bcload(st, Records{}, p, 1), ft::StopError);

  std::vector<std::string> toks{"c#1"};
  // One constant followed by bcMaxCommands pairs of constant and plus is a correct formula of
  // 2*bcMaxCommands + 1 commands, so only its length can be the reason for refusal.
  for (int k = 0; k < ft::bcMaxCommands; ++k) {
    toks.push_back("c#1");
    toks.push_back("o#+");
  }
  EXPECT_EQ(ft::bcload(st, cc(toks), p, 1), ft::bcNoMemory);
  EXPECT_EQ(p.count, 0);
}

// ---- check and fold ------------------------------------------------------------------------

TEST_F(ByteCode, StackCheck) {
  // The check follows the stack depth without computing values: an operator takes two and leaves
  // one, a function takes its arguments and leaves one. Each command must find enough values, and
  // exactly one must remain at the end. FAIL2 has no arguments and so counts as one value, which
  // makes X FAIL2 - balanced.
  struct {
    Records recs;
    int code;
  } cases[] = {
      {cc({"c#5", "c#2", "c#3", "f#MAX"}), ft::bcSyntax},  // final depth 2
      {cc({"f#SIN"}), ft::bcSyntax},                       // no argument
      {cc({"c#1", "o#+"}), ft::bcSyntax},
      {cc({"c#1", "c#2"}), ft::bcSyntax},
      {cc({"c#1", "c#2", "o#+"}), 0},
      {cc({"p#X", "f#FAIL2", "o#-"}), 0},
  };
  for (const auto& c : cases) {
    ft::TByteCode p;
    ASSERT_EQ(ft::bcload(st, c.recs, p, 1), 0);
    EXPECT_EQ(ft::bccheck(p), c.code);
  }
  // A program needing more than the 128 values of the stack is rejected by the check.
  std::vector<std::string> deep;
  // 129 values are pushed before the first plus, one more than the stack holds, although the final
  // depth would be 1.
  for (int k = 0; k < 129; ++k) deep.push_back("p#X");
  for (int k = 0; k < 128; ++k) deep.push_back("o#+");
  ft::TByteCode p;
  ASSERT_EQ(ft::bcload(st, cc(deep), p, 1), 0);
  EXPECT_EQ(ft::bccheck(p), ft::bcSyntax);
  float r;
  EXPECT_EQ(ft::bcrun(st, 1, 1, 1, p, r), ft::bcSyntax);  // never run unchecked
  // Dropping one operand and one plus leaves 128 operands and 127 additions, which just fits. The
  // result is 128 * 2 = 256.
  deep.erase(deep.begin());
  deep.pop_back();
  ASSERT_EQ(ft::bcload(st, cc(deep), p, 1), 0);
  EXPECT_EQ(ft::bccheck(p), 0);
  EXPECT_EQ(ft::bcrun(st, 1, 1, 1, p, r), 0);
  EXPECT_EQ(r, 256.0f);
}

TEST_F(ByteCode, NegativeArgumentCount) {
  int n;
  // An argument count of -1 means that the constant just before the call gives the number of
  // values consumed, itself included. With 7 2 SUMN the call takes both and leaves one result,
  // while 1 7 2 SUMN leaves the 1 beneath it and ends at depth 2.
  ASSERT_EQ(ft::bcaddfunction(st, "SUMN", -1, 0, n), 0);
  ft::TByteCode p;
  // The count constant is the last of the c values that the call consumes.
  ASSERT_EQ(ft::bcload(st, cc({"c#7", "c#2", "f#SUMN"}), p, 1), 0);
  EXPECT_EQ(ft::bccheck(p), 0);
  ASSERT_EQ(ft::bcload(st, cc({"c#1", "c#7", "c#2", "f#SUMN"}), p, 1), 0);
  EXPECT_EQ(ft::bccheck(p), ft::bcSyntax);
  ASSERT_EQ(ft::bcload(st, cc({"p#X", "f#SUMN"}), p, 1), 0);
  EXPECT_EQ(ft::bccheck(p), ft::bcSyntax);  // the count must be a constant
  // a count that is negative, not a number, or beyond any stack is refused, not converted
  for (const char* count : {"c#-3", "c#1E30", "c#129"}) {
    ASSERT_EQ(ft::bcload(st, cc({"c#1", count, "f#SUMN"}), p, 1), 0);
    EXPECT_EQ(ft::bccheck(p), ft::bcSyntax) << count;
  }
  // Folding comes before the check here, because only folding turns -1 SQRT into a constant. That
  // constant is NaN, and the check must refuse it as a count.
  ASSERT_EQ(ft::bcload(st, cc({"c#-1", "f#SQRT", "f#SUMN"}), p, 1), 0);
  EXPECT_EQ(ft::bcfold(st, p), 0);  // the count becomes a not-a-number constant
  EXPECT_EQ(ft::bccheck(p), ft::bcSyntax);
}

TEST_F(ByteCode, Folding) {
  // Folding replaces an operation on constants by its result, also inside a larger formula: X 1 2
  // * + becomes X 2 +. An operation that would fail returns its code and stays in the program with
  // its operands. Tiny values count as zero, so 1/1E-30 is a division by zero and LOG10 of 1E-24
  // is not positive. A solver function is not folded, nor is what depends on it.
  struct {
    const char* what;
    Records recs;
    int code;
    std::vector<float> consts;  // folded program: -1 marks a non-constant command
  } cases[] = {
      {"1+2", cc({"c#1", "c#2", "o#+"}), 0, {3.0f}},
      {"1+X", cc({"c#1", "p#X", "o#+"}), 0, {1.0f, -1, -1}},
      {"X+1*2", cc({"p#X", "c#1", "c#2", "o#*", "o#+"}), 0, {-1, 2.0f, -1}},
      {"MAX(1,2)+SIN(0)", cc({"c#1", "c#2", "f#MAX", "c#0", "f#SIN", "o#+"}), 0, {2.0f}},
      {"TWO(5,7,0.4)", cc({"c#5", "c#7", "c#0.4", "f#TWO"}), 0, {7.0f}},
      {"LOG(0)", cc({"c#0", "f#LOG"}), ft::bcNotPositive, {0.0f, -1}},
      {"LOG10(1e-24)", cc({"c#1e-24", "f#LOG10"}), ft::bcNotPositive, {1e-24f, -1}},
      {"ASIN(2)", cc({"c#2", "f#ASIN"}), ft::bcArgRange, {2.0f, -1}},
      {"ACOS(-1.5)", cc({"p#X", "c#-1.5", "f#ACOS", "o#+"}), ft::bcArgRange, {-1, -1.5f, -1, -1}},
      {"1/1E-30", cc({"c#1", "c#1E-30", "o#/"}), ft::bcDivZero, {1.0f, 1e-30f, -1}},
      {"solver call stops folding", cc({"c#1", "c#2", "f#FAIL2", "o#+"}), 0, {1.0f, 2.0f, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ft::TByteCode p;
    ASSERT_EQ(ft::bcload(st, c.recs, p, 1), 0);
    EXPECT_EQ(ft::bcfold(st, p), c.code);
    ASSERT_EQ(p.cmds.size(), c.consts.size());
    EXPECT_EQ(p.count, static_cast<int>(c.consts.size()));
    for (std::size_t k = 0; k < c.consts.size(); ++k) {
      // Since -1 is the marker for a command that is not a constant, no case here can expect a
      // folded value of exactly -1.
      if (c.consts[k] == -1) {
        EXPECT_NE(p.cmds[k].Type, 1) << k;
      } else {
        EXPECT_EQ(p.cmds[k].Type, 1) << k;
        EXPECT_EQ(p.cmds[k].Const, c.consts[k]) << k;
      }
    }
  }
}

// ---- running ---------------------------------------------------------------------------------

struct RunCase {
  const char* what;
  Records recs;
  int code;
  float value;  // NaN: not-a-number expected
  int i1 = 1, i2 = 1, i3 = 1;
};

TEST_F(ByteCode, RunTable) {
  // With X = 2, Y = 0 and Z = -1. Powers go from left to right, so 2^3^2 is 8^2 = 64. INT rounds
  // to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3. TWO returns
  // its first argument when the third is 0.6 or -1 and its second when it is 0.4 or 0. SIGN puts
  // the sign of the second argument on the size of the first, and a negative zero counts as
  // positive.
  const RunCase cases[] = {
      {"2+3 folded", cc({"c#2", "c#3", "o#+"}), 0, 5.0f},
      {"X/Y with Y=0", cc({"p#X", "p#Y", "o#/"}), ft::bcDivZero, 0.0f},
      {"X/Z", cc({"p#X", "p#Z", "o#/"}), 0, -2.0f},
      {"X-Z", cc({"p#X", "p#Z", "o#-"}), 0, 3.0f},
      {"X^3 (double-precision power)", cc({"p#X", "c#3", "o#^"}), 0, 8.0f},
      {"2^3^2 left to right", cc({"c#2", "c#3", "o#^", "c#2", "o#^"}), 0, 64.0f},
      {"LOG(Y) with Y=0 (last command)", cc({"p#Y", "f#LOG"}), ft::bcNotPositive, 0.0f},
      {"LOG10(X)", cc({"p#X", "f#LOG10"}), 0, std::log10(2.0f)},
      {"LOG(X)", cc({"p#X", "f#LOG"}), 0, std::log(2.0f)},
      {"ASIN(X)", cc({"p#X", "f#ASIN"}), ft::bcArgRange, 0.0f},
      {"ACOS(Z)", cc({"p#Z", "f#ACOS"}), 0, std::acos(-1.0f)},
      {"ASIN(Z)", cc({"p#Z", "f#ASIN"}), 0, std::asin(-1.0f)},
      {"INT(2.5)", cc({"c#2.5", "f#INT"}), 0, 3.0f},
      {"INT(-2.5)", cc({"c#0", "c#2.5", "o#-", "f#INT"}), 0, -3.0f},
      {"INT(2.4)", cc({"c#2.4", "f#INT"}), 0, 2.0f},
      {"INT(X+0.5)", cc({"p#X", "c#0.5", "o#+", "f#INT"}), 0, 3.0f},
      {"TWO(5,7,0.4)", cc({"c#5", "c#7", "c#0.4", "f#TWO"}), 0, 7.0f},
      {"TWO(5,7,0.6)", cc({"c#5", "c#7", "c#0.6", "f#TWO"}), 0, 5.0f},
      {"TWO(5,7,(-1))", cc({"c#5", "c#7", "c#0", "c#1", "o#-", "f#TWO"}), 0, 5.0f},
      {"TWO(5,7,Y)", cc({"c#5", "c#7", "p#Y", "f#TWO"}), 0, 7.0f},
      {"SQRT(-1)", cc({"c#0", "c#1", "o#-", "f#SQRT"}), 0, kNaN},
      {"SQRT(X)", cc({"p#X", "f#SQRT"}), 0, std::sqrt(2.0f)},
      {"TANH(25)", cc({"c#25", "f#TANH"}), 0, 1.0f},
      {"TANH(-25)", cc({"c#-25", "f#TANH"}), 0, -1.0f},
      {"TANH(0)", cc({"c#0", "f#TANH"}), 0, 0.0f},
      {"TANH(X)", cc({"p#X", "f#TANH"}), 0, (std::exp(4.0f) - 1.0f) / (std::exp(4.0f) + 1.0f)},
      {"SIGN(-3,0)", cc({"c#-3", "c#0", "f#SIGN"}), 0, 3.0f},
      {"SIGN(-3,-0)", cc({"c#-3", "c#-0.", "f#SIGN"}), 0, 3.0f},
      {"SIGN(3,Z)", cc({"c#3", "p#Z", "f#SIGN"}), 0, -3.0f},
      {"SIN(X)", cc({"p#X", "f#SIN"}), 0, std::sin(2.0f)},
      {"COS(X)", cc({"p#X", "f#COS"}), 0, std::cos(2.0f)},
      {"TAN(X)", cc({"p#X", "f#TAN"}), 0, std::tan(2.0f)},
      {"ATAN(X)", cc({"p#X", "f#ATAN"}), 0, std::atan(2.0f)},
      {"EXP(X)", cc({"p#X", "f#EXP"}), 0, std::exp(2.0f)},
      {"ABS(Z)", cc({"p#Z", "f#ABS"}), 0, 1.0f},
      {"SQR(Z)", cc({"p#Z", "f#SQR"}), 0, 1.0f},
      {"GE(X,2)", cc({"p#X", "c#2", "f#GE"}), 0, 1.0f},
      {"GT(X,2)", cc({"p#X", "c#2", "f#GT"}), 0, 0.0f},
      {"LE(X,1)", cc({"p#X", "c#1", "f#LE"}), 0, 0.0f},
      {"LT(Z,X)", cc({"p#Z", "p#X", "f#LT"}), 0, 1.0f},
      {"MAX(X,Z)", cc({"p#X", "p#Z", "f#MAX"}), 0, 2.0f},
      {"MIN(X,Z)", cc({"p#X", "p#Z", "f#MIN"}), 0, -1.0f},
      {"EQ(X,2)", cc({"p#X", "c#2", "f#EQ"}), 0, 1.0f},
      {"NE(X,2)", cc({"p#X", "c#2", "f#NE"}), 0, 0.0f},
      {"EQ(NaN,NaN)", cc({"c#-1", "f#SQRT", "c#-1", "f#SQRT", "f#EQ"}), 0, 0.0f},
      {"NE(NaN,NaN)", cc({"c#-1", "f#SQRT", "c#-1", "f#SQRT", "f#NE"}), 0, 1.0f},
      {"T(2,2,1)", cc({"p#T"}), 0, 6.0f, 2, 2, 1},
      {"T(0,1,2)", cc({"p#T"}), 0, 8.0f, 0, 1, 2},
      {"T(0,1,3) outside the array", cc({"p#T"}), ft::bcBadCommand, 0.0f, 0, 1, 3},
      {"V(3) in double precision", cc({"p#V"}), 0, 2.5f, 3},
      {"variable without storage, then an operator", cc({"c#1", "p#NOTALLOC", "o#+"}),
       ft::bcBadCommand, 0.0f},
      {"unknown operator", cc({"c#1", "p#X", "o#?"}), ft::bcBadCommand, 0.0f},
      {"solver function code 2", cc({"p#X", "f#FAIL2", "o#+"}), 19, 0.0f},
      {"GRAD_X(\"p#T\") gets the variable's number", cc({"p#T"}, {"s#p#T", "f#GRAD_X"}), 0, 703.0f,
       3},
      {"string argument", cc({"ABCDE"}, {"s#ABCDE", "f#STRLEN", "c#1", "o#+"}), 0, 6.0f},
      {"TotFlux as a whole formula is refused per cell", cc({"c#1", "c#2", "f#TOTFLUX"}),
       ft::bcFunScalarOnly, 0.0f},
      {"a solver function that pops too much", cc({"c#4", "c#1", "f#POPTOO", "o#+"}),
       ft::bcBadCommand, 0.0f},
      {"a solver function that pushes nothing", cc({"c#4", "c#1", "f#PUSHNONE", "o#+"}),
       ft::bcBadCommand, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float r;
    EXPECT_EQ(run(c.recs, r, c.i1, c.i2, c.i3), c.code);
    if (c.code == 0) {
      if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(r));
      } else {
        // The comparison is exact, so the expected values are computed in float by the matching
        // formula. TANH(X) is written as (e^4 - 1)/(e^4 + 1) for X = 2 because std::tanh could
        // differ in the last digit.
        EXPECT_EQ(r, c.value);
      }
    } else if (c.code != ft::bcFunScalarOnly) {
      // A failed run gives 0. The class error is left out because it arises while loading, where
      // the -999 set by run remains.
      EXPECT_EQ(r, 0.0f);
    }
  }
}

// Every operator with its right operand from the stack, a constant, a scalar, a float field
// and a double cell array.
TEST_F(ByteCode, OperatorForms) {
  float w = 3.0f;
  ASSERT_EQ(ft::bcaddscalar(st, "W", &w), 0);
  double w8[4] = {0, 1, 2, 3};  // w8(0:3)
  ASSERT_EQ(ft::bcaddcellarray8(st, "W8", {w8, 0, 4}, 0, 0), 0);
  // the right operand 3 (or 0 when zero is set) in five forms; the point is (3,1,1) or (0,1,1)
  const std::vector<std::string> three[] = {
      {"p#Z", "c#4", "o#+"}, {"c#3"}, {"p#W"}, {"p#T"}, {"p#W8"}};
  const std::vector<std::string> zero[] = {
      {"p#Z", "c#1", "o#+"}, {"c#0"}, {"p#Y"}, {"p#T"}, {"p#W8"}};
  const struct {
    const char* op;
    float want;
  } ops[] = {{"o#+", 5.0f}, {"o#-", -1.0f}, {"o#*", 6.0f}, {"o#/", 2.0f / 3.0f}, {"o#^", 8.0f}};
  // Both tables give the same operand in every form: at i1 = 3, Z + 4, the constant, W, T(3,1,1)
  // and W8(3) are all 3, and at i1 = 0 the second table gives 0 throughout. One expected result
  // per operator thus serves all five forms.
  for (int form = 0; form < 5; ++form) {
    for (const auto& o : ops) {
      std::vector<std::string> toks{"p#X"};
      toks.insert(toks.end(), three[form].begin(), three[form].end());
      toks.push_back(o.op);
      float r;
      EXPECT_EQ(run(cc(toks), r, 3, 1, 1), 0) << form << o.op;
      EXPECT_EQ(r, o.want) << form << o.op;
    }
    std::vector<std::string> toks{"p#X"};
    toks.insert(toks.end(), zero[form].begin(), zero[form].end());
    toks.push_back("o#/");
    float r;
    EXPECT_EQ(run(cc(toks), r, 0, 1, 1), ft::bcDivZero) << form;
    // The operand form must not hide an unknown operator, so the same program is run once more
    // with the last command replaced.
    toks.back() = "o#?";
    EXPECT_EQ(run(cc(toks), r, 0, 1, 1), ft::bcBadCommand) << form;
  }
  // a field read as the right operand of an operator is checked against its array too
  float r;
  EXPECT_EQ(run(cc({"p#X", "p#T", "o#*"}), r, 0, 1, 3), ft::bcBadCommand);
  EXPECT_EQ(run(cc({"p#X", "p#W8", "o#*"}), r, 4, 1, 1), ft::bcBadCommand);
  // built-ins of two and three arguments below other values
  EXPECT_EQ(run(cc({"c#1", "p#X", "p#W", "f#MAX", "p#X", "p#Z", "p#Y", "f#TWO", "o#-", "o#+"}), r),
            0);
  // MAX(2,3) is 3, and TWO(2,-1,0) picks -1 because its third argument is 0. The 1 pushed first
  // must still lie untouched below both calls.
  EXPECT_EQ(r, 1.0f + (3.0f - (-1.0f)));
}

// A program over many points gives, point for point, what bcrun gives there: in blocks along
// long lines and of the points of short ones, in every operation form, through the built-ins of
// one to three arguments, a solver function, a variable without storage, points outside an
// array and faults at some points (W is 0 at every seventh point, W8 has no element 40); the
// first failure is named by its code and point.
TEST_F(ByteCode, BlockRunGivesThePointRuns) {
  constexpr int kW = 40;
  std::vector<float> w(kW * 2 * 2);
  // The values cycle through -1, 0, 1 and on to 5, so zeros come at every seventh element and give
  // divisions by zero in the middle of a line.
  for (std::size_t k = 0; k < w.size(); ++k) w[k] = static_cast<float>(k % 7) - 1.0f;
  std::vector<double> w8(kW);
  for (int k = 0; k < kW; ++k) w8[static_cast<std::size_t>(k)] = 0.5 * k;
  ASSERT_EQ(ft::bcaddfield3d(st, "W", {w.data(), {0, 1, 1}, {kW, 2, 2}}, 0), 0);
  ASSERT_EQ(ft::bcaddcellarray8(st, "W8", {w8.data(), 0, kW}, 0, 0), 0);
  const Records programs[] = {
      cc({"p#X", "p#W", "o#*", "c#1", "o#+"}),
      cc({"p#W", "p#W8", "o#-", "p#X", "o#/", "p#Z", "o#^", "p#W8", "o#+"}),
      cc({"c#1", "p#W", "p#X", "f#MAX", "p#W", "c#2", "o#-", "p#Z", "p#Y", "f#TWO", "o#-", "o#+",
          "f#SIN"}),
      cc({"p#X", "p#W", "o#/"}),                     // ÷0 where W is 0
      cc({"p#W8", "f#LOG", "p#W", "f#ABS", "o#*"}),  // LOG(0) at i1 0
      cc({"p#W", "f#GRAD_X"}),                       // a solver function: point by point
      cc({"p#X", "p#NOTALLOC", "o#+"}),
      cc({"c#2", "c#3", "o#*"}),  // folded into one constant
      {},                         // no program: 0 everywhere
  };
  // a long line, short lines, single points, a line that leaves W at i1 40, lines of no point
  std::vector<ft::BcLine> lines = {{0, 1, 1, kW}, {5, 2, 1, 3}, {0, 0, 0, 0}, {7, 1, 2, 1}};
  // Single points whose i2 alternates between 1 and 2 cannot join into longer lines. Two blocks'
  // worth of them makes the points of short lines fill more than one block.
  for (int k = 0; k < 2 * ft::bcBlockPoints; ++k) lines.push_back({k % kW, 1 + k % 2, 2, 1});
  // Covers i1 from 20 to 44, while W and W8 end at 39, so the fault begins inside the line.
  lines.push_back({20, 2, 2, 25});
  lines.push_back({1, 2, 2, kW - 1});
  std::vector<ft::BcPoint> pts;
  for (const ft::BcLine& l : lines)
    for (int k = 0; k < l.n; ++k) pts.push_back({l.i1 + k, l.i2, l.i3});
  for (std::size_t n = 0; n < std::size(programs); ++n) {
    ft::TByteCode p;
    if (!programs[n].empty()) {
      ASSERT_EQ(ft::bcload(st, programs[n], p, 1), 0) << n;
      ASSERT_EQ(ft::bcfold(st, p), 0) << n;
    }
    // The -7 shows any point the block run fails to write, since failed points must be written
    // too, as 0.
    std::vector<float> want(pts.size()), got(pts.size(), -7.0f);
    ft::BcBlockResult first;
    for (std::size_t k = 0; k < pts.size(); ++k) {
      const int code = ft::bcrun(st, pts[k].i1, pts[k].i2, pts[k].i3, p, want[k]);
      // Only the first failure is kept, but the loop goes on: points after a fault must still have
      // their proper values in the block run as well.
      if (code != 0 && first.code == 0) first = {code, static_cast<std::int64_t>(k)};
    }
    const ft::BcBlockResult r = ft::bcrunblock(st, p, lines, got);
    EXPECT_EQ(r.code, first.code) << n;
    EXPECT_EQ(r.point, first.point) << n;
    for (std::size_t k = 0; k < pts.size(); ++k) {
      if (std::isnan(want[k])) {
        EXPECT_TRUE(std::isnan(got[k])) << n << " point " << k;
      } else {
        ASSERT_EQ(got[k], want[k]) << n << " point " << k;
      }
    }
    EXPECT_EQ(st.top, 0);
    // The state is left at the last point of the last line, 1 + 39 - 1 = 39.
    EXPECT_EQ(st.i1, kW - 1);
  }
  // a result shorter than the lines takes their first points
  ft::TByteCode p;
  ASSERT_EQ(ft::bcload(st, programs[0], p, 1), 0);
  std::vector<float> few(3);
  // Code 0 also shows that evaluation ends with the result: a later line leaves W and would fail
  // this program.
  EXPECT_EQ(ft::bcrunblock(st, p, lines, few).code, 0);
  EXPECT_EQ(few, (std::vector<float>{-1.0f, 1.0f, 3.0f}));  // X·W + 1, W -1, 0, 1
}

// An element outside its array fails at the command that reads it: a command before it that
// fails gives its own code, and arrays of other shapes are still read.
TEST_F(ByteCode, OutsideTheArrayFailsInCommandOrder) {
  const struct {
    const char* what;
    Records recs;
    int code;
    int i1, i2, i3;
  } cases[] = {
      {"X/Y+T, T outside", cc({"p#X", "p#Y", "o#/", "p#T", "o#+"}), ft::bcDivZero, 0, 1, 3},
      {"T+X/Y, T outside", cc({"p#T", "p#X", "p#Y", "o#/", "o#+"}), ft::bcBadCommand, 0, 1, 3},
      {"LOG(Y)*V, V outside", cc({"p#Y", "f#LOG", "p#V", "o#*"}), ft::bcNotPositive, 5, 1, 1},
      {"V*LOG(Y), V outside", cc({"p#V", "p#Y", "f#LOG", "o#*"}), ft::bcBadCommand, 5, 1, 1},
      {"V+T, T outside", cc({"p#V", "p#T", "o#+"}), ft::bcBadCommand, 1, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float r;
    // T covers i3 from 1 to 2 and V covers i1 from 1 to 4, so the points with i3 = 3 or i1 = 5 lie
    // outside. The first pairs of cases swap the order of the two faults, and the code must follow
    // the order of the commands.
    EXPECT_EQ(run(c.recs, r, c.i1, c.i2, c.i3), c.code);
    EXPECT_EQ(r, 0.0f);
  }
  // V(1) + T(1,1,2) with both inside: 0.5 + 9
  float r;
  EXPECT_EQ(run(cc({"p#V", "p#T", "o#+"}), r, 1, 1, 2), 0);
  EXPECT_EQ(r, 9.5f);
}

TEST_F(ByteCode, StorageKindsAndOrigins) {
  ft::bcclearvars(st);
  float a1[3] = {10, 20, 30};  // a(5:7)
  float f3[8];
  double d3[8];
  for (int k = 0; k < 8; ++k) {
    f3[k] = static_cast<float>(k);
    d3[k] = 0.25 + k;
  }
  float cells[4] = {1, 2, 3, 4};
  // The last argument selects the index that a one-dimensional array follows: 2 for i1, 3 for i2
  // and 4 for i3. All three share the bounds 5 to 7, so i2 = 7 reads 30 through A2.
  ASSERT_EQ(ft::bcaddarray(st, "A1", {a1, 5, 3}, 2), 0);
  ASSERT_EQ(ft::bcaddarray(st, "A2", {a1, 5, 3}, 3), 0);
  ASSERT_EQ(ft::bcaddarray(st, "A3", {a1, 5, 3}, 4), 0);
  ASSERT_EQ(ft::bcaddfield3d(st, "F", {f3, {1, 1, 1}, {2, 2, 2}}, 1, 1), 0);
  ASSERT_EQ(ft::bcaddfield3d8(st, "D", {d3, {1, 1, 1}, {2, 2, 2}}, 0, 2), 0);
  ASSERT_EQ(ft::bcaddcellarray(st, "C", {cells, 1, 4}, 1, 3), 0);
  ASSERT_EQ(ft::bcaddcellarray8(st, "C8", {}, 1, 3), 0);
  EXPECT_EQ(ft::bcgetvar(st, 7).kind, ft::bcNoStorage);
  EXPECT_EQ(ft::bcgetvar(st, 4).kind, ft::bcField3d);
  EXPECT_EQ(ft::bcgetvar(st, 4).number, 1);
  // The origin is set after registration and still takes effect. It is subtracted only for
  // variables registered with 1 after their array: C at i1 = 13 reads cell 3, while D, registered
  // with 0, reads (2,2,2) directly as 0.25 + 7.
  ft::bcsetorigin(st, 10, 20, 30);
  struct {
    const char* var;
    int i1, i2, i3;
    float want;
  } cases[] = {
      {"A1", 6, 1, 1, 20},   {"A2", 1, 7, 1, 30},
      {"A3", 1, 1, 5, 10},   {"F", 12, 21, 32, 5},  // (2,1,2) after the origins: 1 + 0*2 + 1*4
      {"D", 2, 2, 2, 7.25f}, {"C", 13, 0, 0, 3},
  };
  for (const auto& c : cases) {
    float r;
    EXPECT_EQ(run(cc({std::string("p#") + c.var}), r, c.i1, c.i2, c.i3), 0) << c.var;
    EXPECT_EQ(r, c.want) << c.var;
  }
  float r;
  EXPECT_EQ(run(cc({"p#C8"}), r), ft::bcBadCommand);
  // Index 8 is just past the upper bound of 5 to 7 and is refused.
  EXPECT_EQ(run(cc({"p#A1"}), r, 8), ft::bcBadCommand);
}

TEST_F(ByteCode, NestedRunsKeepTheOuterStack) {
  ASSERT_EQ(ft::bcload(st, cc({"p#X", "c#10", "o#*"}), solver.inner, 1), 0);
  float r;
  EXPECT_EQ(run(cc({"c#1", "p#Z", "f#NEST", "o#+"}), r), 0);
  EXPECT_EQ(solver.innerCode, 0);
  // NEST pops Z = -1 and adds the inner result 2 * 10 = 20. The 1 below it must survive the inner
  // run to give 20 in total.
  EXPECT_EQ(r, 1.0f + (-1.0f + 20.0f));
  EXPECT_FALSE(solver.outerOkBefore);  // the outer run still holds the 1
  EXPECT_FALSE(solver.outerOkAfter);
  EXPECT_EQ(run(cc({"p#Z", "f#NEST"}), r), 0);
  EXPECT_EQ(r, 19.0f);
  EXPECT_TRUE(solver.outerOkBefore);
  EXPECT_TRUE(solver.outerOkAfter);

  // A failing nested run leaves the outer stack as it found it.
  ASSERT_EQ(ft::bcload(st, cc({"p#X", "p#Y", "o#/"}), solver.inner, 1), 0);
  EXPECT_EQ(run(cc({"c#1", "p#Z", "f#NEST", "o#+"}), r), 0);
  EXPECT_EQ(solver.innerCode, ft::bcDivZero);
  EXPECT_EQ(solver.outerOkBefore, solver.outerOkAfter);
  // The failed inner run contributes 0, leaving 1 + (-1 + 0) = 0.
  EXPECT_EQ(r, 0.0f);

  // A formula that calls itself: the sixth nested run is refused, and every level unwinds.
  ASSERT_EQ(ft::bcload(st, cc({"c#1", "f#NEST"}), solver.inner, 1), 0);
  EXPECT_EQ(run(cc({"c#1", "f#NEST"}), r), 0);
  // Each level stores its code after the level below has returned, so the refusal deep inside is
  // overwritten with 0 on the way out.
  EXPECT_EQ(solver.innerCode, 0);  // the outermost nested run itself succeeded
  EXPECT_EQ(r, 5.0f);              // 5 levels added 1 each; the 6th returned code 17 and 0
}

TEST_F(ByteCode, StackExhaustedByNesting) {
  // Inner program needs 100 values; the outer holds 40 when it calls: 140 > 128.
  std::vector<std::string> toks;
  // 100 values fit the stack on their own. It is the outer formula's values, still held during the
  // call, that leave too little room, so the refusal depends on the moment of the call.
  for (int k = 0; k < 100; ++k) toks.push_back("p#X");
  for (int k = 0; k < 99; ++k) toks.push_back("o#+");
  ASSERT_EQ(ft::bcload(st, cc(toks), solver.inner, 1), 0);
  std::vector<std::string> outer;
  for (int k = 0; k < 40; ++k) outer.push_back("p#X");
  outer.push_back("f#NEST");
  for (int k = 0; k < 39; ++k) outer.push_back("o#+");
  float r;
  EXPECT_EQ(run(cc(outer), r), 0);
  EXPECT_EQ(solver.innerCode, ft::bcRecursive);
  // The refused inner run adds 0, so the sum is that of the 40 outer operands: 40 * 2 = 80.
  EXPECT_EQ(r, 80.0f);
}

TEST_F(ByteCode, StackOperations) {
  ft::bcpush(st, 1.0f);
  ft::bcpush(st, 2.0f);
  EXPECT_EQ(ft::bctop(st), 2.0f);
  EXPECT_FALSE(ft::bcstackok(st));
  ft::bcpush(st, 0.5f);
  // A built-in replaces its arguments by its result: the stack goes from 1, 2, 0.5 to 1, 2. TWO
  // then finds only two values and is refused without touching them, as the pops below confirm.
  EXPECT_EQ(ft::bcevalbuiltin(st, 20), 0);  // MAX(2, 0.5)
  EXPECT_EQ(ft::bctop(st), 2.0f);
  EXPECT_EQ(ft::bcevalbuiltin(st, 7), ft::bcSyntax);  // TWO needs three
  float a, b;
  // The first output takes the top value and the second the one beneath it, the reverse of the
  // order in which they were pushed.
  ft::bcpop2(st, a, b);
  EXPECT_EQ(a, 2.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_TRUE(ft::bcstackok(st));
  EXPECT_FALSE(st.stackFault);
  // Popping an empty stack returns 0 and raises stackFault, which lets a run notice a solver
  // function that takes too much.
  EXPECT_EQ(ft::bcpop(st), 0.0f);  // below the base: refused
  EXPECT_TRUE(st.stackFault);
  ft::bcpush(st, 3.0f);
  ft::bcresetstack(st);
  EXPECT_TRUE(ft::bcstackok(st));
  ft::bcpush(st, 0.0f);
  EXPECT_EQ(ft::bcevalbuiltin(st, 6), ft::bcNotPositive);
  // Number 25 is GRAD_X here, a valid user function but not a built-in, so this evaluator does not
  // know it.
  EXPECT_EQ(ft::bcevalbuiltin(st, 25), ft::bcUnknownFunction);
  for (int k = 0; k < 200; ++k) ft::bcpush(st, 1.0f);  // never beyond 128
  EXPECT_EQ(st.top, ft::bcStackSize);
}

TEST_F(ByteCode, Strings) {
  EXPECT_EQ(ft::bcgetstring(st, 1), std::string(32, ' '));  // no run
  ft::TByteCode p;
  ASSERT_EQ(ft::bcload(st, cc({"ONE"}, {"s#ONE"}), p, 1), 0);
  // Strings are looked up in the program of the current frame, so a running program is imitated by
  // setting the depth and the frame by hand. Numbers start at 1, and one outside the table gives
  // 32 blanks. The depth goes back to 0 at the end because p is local to this test.
  st.depth = 1;
  st.frames[1].prog = &p;
  EXPECT_EQ(ft::bcgetstring(st, 1), pad32("ONE"));
  EXPECT_EQ(ft::bcgetstring(st, 0), std::string(32, ' '));
  EXPECT_EQ(ft::bcgetstring(st, 2), std::string(32, ' '));
  st.depth = 0;
}

TEST_F(ByteCode, ErrorTexts) {
  st.curname.clear();
  EXPECT_EQ(ft::bcerrortext(st, 0), "");
  EXPECT_EQ(ft::bcerrortext(st, -4), "");
  EXPECT_EQ(ft::bcerrortext(st, 9), "division by zero");
  EXPECT_EQ(ft::bcerrortext(st, 19), "external function error,RC=2");
  // Codes above 17 carry the return code of a solver function, code minus 17, which is written
  // after the text. The current name is not added to these, as the later check with T shows.
  EXPECT_EQ(ft::bcerrortext(st, 17 + 1234), "external function error,RC=1234");
  st.curname = "T";
  EXPECT_EQ(ft::bcerrortext(st, 3), "PHI-var with such name is not defined (T)");
  EXPECT_EQ(ft::bcerrortext(st, 19), "external function error,RC=2");
  st.curname = "ABCDEFGHIJKLMNOP";
  EXPECT_EQ(ft::bcerrortext(st, 12), "Function with such name is already exist (ABCDEFGHIJKLMNOP)");
  std::vector<std::string> longtext(19);
  longtext[4] = std::string(58, 'x');
  st.curname = "T";
  // The text is cut at 60 characters: 58 letters plus the blank and the bracket use them up, so
  // the name and the closing bracket are lost. The function text above, with its 16-letter name,
  // comes to 59 and fits.
  EXPECT_EQ(ft::bcerrortext(st, 4, longtext), std::string(58, 'x') + " (");
  // A catalogue table replaces the built-in texts; entries it lacks keep them.
  std::vector<std::string> table{"", "слишком много переменных", "x"};
  st.curname = "Переменная";
  // The limit counts characters, not bytes. This text has 37 characters but takes 69 bytes in
  // UTF-8, and it must come out whole.
  EXPECT_EQ(ft::bcerrortext(st, 1, table), "слишком много переменных (Переменная)");
  EXPECT_EQ(ft::bcerrortext(st, 5, table), "unknown command (Переменная)");
  EXPECT_EQ(ft::bcdefaulttexts().size(), 19u);
  EXPECT_EQ(ft::bcdefaulttexts()[18], "external function error,RC=");
  // The name of a failed load goes into the next text.
  ft::TByteCode p;
  // The failed load keeps the name as written in the formula, Temp, unlike the registration of a
  // duplicate, which leaves it in capitals.
  EXPECT_EQ(ft::bcload(st, cc({"p#Temp"}), p, 1), ft::bcVarUndefined);
  EXPECT_EQ(ft::bcerrortext(st, ft::bcVarUndefined),
            "PHI-var with such name is not defined (Temp)");
}

TEST_F(ByteCode, DumpListing) {
  ft::TByteCode p;
  ASSERT_EQ(
      ft::bcload(st, cc({"PATCH1"}, {"p#X", "c#2.5", "o#*", "s#PATCH1", "f#STRLEN", "o#+"}), p, 1),
      0);
  const std::vector<std::string> want{
      "",
      "===== Run Bytecode ==========",
      " Число команд=    6",
      " ----- Команды --------------",
      "    1. Type=  2 Index=  2 ClassFUN=  1 OperID=  0 Const=   0.0000    ",
      "    2. Type=  1 Index=  0 ClassFUN=  1 OperID=  0 Const=   2.5000    ",
      "    3. Type=  4 Index=  0 ClassFUN=  1 OperID=  4 Const=   0.0000    ",
      "    4. Type=  5 Index=  1 ClassFUN=  1 OperID=  0 Const=   0.0000    ",
      "    5. Type=  3 Index=  0 ClassFUN=  2 OperID= 30 Const=   0.0000    ",
      "    6. Type=  4 Index=  0 ClassFUN=  1 OperID=  1 Const=   0.0000    ",
      " ----- Строковые операнды --------------",
      "     1 \"PATCH1\"",
      "===== End of RunBytecode ==========",
      "",
  };
  // The listing is compared character by character, with its blank first and last lines. It shows
  // loaded numbers, not names: X is variable 2, STRLEN is function 30, and commands other than
  // constants print a Const of 0.
  EXPECT_EQ(ft::bcdumplines(p), want);
}

}  // namespace
