/*
 * Checks that formula texts give the expected results on two paths: atCalcEval computes a value
 * straight from the text, while atCalcCompile turns the text into records that bcload, bccheck,
 * bcfold and bcrun take to a value on the solver's side. Macro variables come from a CalcState;
 * names that are left over in the records are resolved in a BcState. The Calc fixture fills one of
 * each before a test, with registerFns and callFn supplying the solver functions. Tables pin
 * codes, records and values, and at the end Gen builds random formulas on which both paths must
 * agree.
 */
#include "ftools/atCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ftools/atByteCode.h"
#include "ftools/tests/kvtest.h"

namespace {

using Records = std::vector<std::string>;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
using kvtest::cc;
using kvtest::numbered;
using kvtest::pad32;

constexpr int kNA = -1;  // run-time column of a formula that does not compile

// Equality is exact, with no tolerance. Two NaNs count as equal because NaN == NaN is false, and
// the run of SQRT(-1) is expected to give one.
bool sameValue(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The solver side: per-cell AREA(string) gives the string's length, FAIL2() fails with code 2,
// GRAD_X(variable number) gives 100 times the number, TOTFLUX is global.
int registerFns(ft::BcState& st, void*) {
  int n;
  // The order of these calls matters: callFn selects by the numbers 25 to 28, which belong to
  // GRAD_X, TOTFLUX, AREA and FAIL2 in this order. The two numbers after a name are its argument
  // count and 1 for a global function, 0 for a per-cell one.
  ft::bcaddfunction(st, "GRAD_X", 1, 0, n);
  ft::bcaddfunction(st, "TOTFLUX", 2, 1, n);
  ft::bcaddfunction(st, "AREA", 1, 0, n);
  return ft::bcaddfunction(st, "FAIL2", 0, 0, n);
}
// Takes its arguments from the stack of st and leaves one result there; a non-zero return reports
// a failure. The 2 returned for FAIL2 reaches the caller of bcrun as 19 in the formula table.
int callFn(ft::BcState& st, int number, void*) {
  switch (number) {
    case 25:
      ft::bcpush(st, 100.0f * ft::bcpop(st));
      return 0;
    case 26: {
      // The last argument comes off first. A string argument is on the stack as its number in the
      // string list, so TOTFLUX("P",1) gives 1 + 1 = 2.
      float b = ft::bcpop(st), a = ft::bcpop(st);
      ft::bcpush(st, a + b);
      return 0;
    }
    case 27: {
      // The stack holds floats, so the string number is rounded back to an integer before the
      // lookup. Trailing blanks are padding of the record and must not count: "Patch 1" is stored
      // as PATCH1 and gives 6.
      std::string s = ft::bcgetstring(st, static_cast<int>(std::lround(ft::bcpop(st))));
      while (!s.empty() && s.back() == ' ') s.pop_back();
      ft::bcpush(st, static_cast<float>(s.size()));
      return 0;
    }
    case 28:
      return 2;
  }
  return 0;
}

class Calc : public ::testing::Test {
 protected:
  void SetUp() override {
    // macro variables of the compile
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "R", 1, 2.5f), 0);
    // Kind 1 is a real, 2 an integer and 3 a character variable. Names ignore case: this one is
    // defined as n and set as N.
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "n", 2), 0);
    ASSERT_EQ(ft::atCalcSetMacro(cs, "N", "1+1.6"), 0);  // 2.6 -> 3
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "A", 3), 0);
    // The text is inserted as it stands, without parentheses: 2*%A% becomes 2*B+1, which is 2*4 +
    // 1 = 9 and not 10. B is no macro variable, so it stays a name for the solver.
    ASSERT_EQ(ft::atCalcSetMacro(cs, "A", "B+1"), 0);
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "EMPTY", 1), 0);  // never assigned
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "C", 3), 0);      // never assigned
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "P", 3), 0);
    // Assigning a text that refers to itself succeeds; the failure comes when the reference is
    // expanded.
    ASSERT_EQ(ft::atCalcSetMacro(cs, "P", "1+%P%"), 0);  // refers to itself
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "Q1", 3), 0);
    ASSERT_EQ(ft::atCalcSetMacro(cs, "Q1", "%Q2%"), 0);
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "Q2", 3), 0);
    ASSERT_EQ(ft::atCalcSetMacro(cs, "Q2", "(%Q1%)"), 0);  // through another
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "BLANK", 3), 0);
    ASSERT_EQ(ft::atCalcSetMacro(cs, "BLANK", "\"  \""), 0);
    ASSERT_EQ(ft::atCalcDefineMacro(cs, "PATCH", 3), 0);
    ASSERT_EQ(ft::atCalcSetMacro(cs, "PATCH", "\"Inlet 2\""), 0);

    // the solver's variables
    bs.hooks.registerFunctions = registerFns;
    bs.hooks.callFunction = callFn;
    ASSERT_EQ(ft::bcinit(bs), 0);
    // The row T*2 expects 22, so T at (2,1,1) must be 11, which is t[1]: the first index runs
    // fastest. Were the last one fastest, the cell would be t[4] = 14.
    for (int k = 0; k < 8; ++k) t[k] = 10.0f + static_cast<float>(k);
    // The variables are handed over by address, so they have to live as long as bs is used; as
    // members of the fixture they do.
    ASSERT_EQ(ft::bcaddscalar(bs, "X", &x), 0);
    ASSERT_EQ(ft::bcaddscalar(bs, "Y", &y), 0);
    ASSERT_EQ(ft::bcaddscalar(bs, "B", &b), 0);
    // A token keeps 16 characters of a name. This one has 19, and its row in the table shows that
    // the shortened name still finds the variable: x + 1 = 3.
    ASSERT_EQ(ft::bcaddscalar(bs, "ABCDEFGHIJKLMNOPQRS", &x), 0);
    // The last argument is the variable number of T. It is what GRAD_X("p#T") gets, hence 100 * 7
    // = 700 in the table.
    ASSERT_EQ(ft::bcaddfield3d(bs, "T", {t, {1, 1, 1}, {2, 2, 2}}, 0, 7), 0);
    // A field without data can be registered; using it in a formula makes the run end with code 5.
    ASSERT_EQ(ft::bcaddfield3d(bs, "NOTALLOC", {}, 0, 0), 0);
  }

  // load, check, fold and run at (2,1,1); the first non-zero code
  int run(const Records& recs, int context, float& value) {
    value = 0.0f;
    ft::TByteCode p;
    // The context goes in at loading, and the same records can pass or fail by it: TOTFLUX is
    // refused with 15 in a per-cell formula, T with 14 in a global one.
    int code = ft::bcload(bs, recs, p, context);
    if (code == 0) code = ft::bccheck(p);
    if (code == 0) code = ft::bcfold(bs, p);
    if (code == 0) code = ft::bcrun(bs, 2, 1, 1, p, value);
    // The evaluation stack must be empty again after a failure too, otherwise what is left would
    // disturb the next formula run on the same bs.
    EXPECT_EQ(bs.top, 0);
    return code;
  }

  ft::CalcState cs;
  ft::BcState bs;
  // y is zero on purpose: X/Y and LOG10(Y) then fail in the run, where the compile cannot foresee
  // it.
  float x = 2.0f, y = 0.0f, b = 4.0f;
  // Values of T for indices 1 to 2 in three directions, 2 * 2 * 2 = 8 cells.
  float t[8];
};

// Expected outcome of one path; the value counts only when the code is 0.
struct Res {
  int code;
  float value;
};

// One formula with what both paths must make of it. When compile is not 0 there are no records to
// run, so run holds kNA and is not looked at. A null name leaves the current name unchecked after
// a failure.
struct Row {
  const char* text;
  int compile;                    // code of atCalcCompile
  std::vector<std::string> strs;  // string records
  std::vector<std::string> toks;  // token records, postfix order
  // The two paths number their failures differently: a division by zero is 7 here and 9 in the
  // run, a logarithm of zero 9 here and 8 there.
  Res eval;                       // atCalcEval
  Res run;                        // bcload / bccheck / bcfold / bcrun
  const char* name = nullptr;     // current name after the failure of the evaluation
  int context = 1;                // per-cell (1) or global (0) formula
};

// Compiles and evaluates each row and, if it compiled, runs the records. The paths differ by
// design in places: INT cuts 2.7 to 2 in atCalcEval but rounds it to 3 in the run, and TWO takes
// just 0 or 1 as its selector in atCalcEval, while the run accepts 0.5 and -1 for the first value
// and 0.4 for the second.
TEST_F(Calc, FormulaTable) {
  const float e = std::exp(1.0f);
  // Tokens are marked c# for a number, p# for a name, s# for a string, f# for a function and o#
  // for an operator. Operators of equal rank group from the left, powers included: 2^3^2 is
  // (2^3)^2 = 64. A minus at the start or after a parenthesis gets a 0 as its left operand, so
  // -2^2 is 0 - 4; after an operator or comma it gets none, and 2*-3 fails for lack of an operand.
  // The comparison row weights its terms by powers of two to tell them apart: 1 + 8 + 16 = 25.
  const Row rows[] = {
      // precedence and associativity
      {"1+2*3", 0, {}, {"c#1", "c#2", "c#3", "o#*", "o#+"}, {0, 7}, {0, 7}},
      {"(1+2)*3", 0, {}, {"c#1", "c#2", "o#+", "c#3", "o#*"}, {0, 9}, {0, 9}},
      {"2^3^2", 0, {}, {"c#2", "c#3", "o#^", "c#2", "o#^"}, {0, 64}, {0, 64}},
      {"2**3*2", 0, {}, {"c#2", "c#3", "o#^", "c#2", "o#*"}, {0, 16}, {0, 16}},
      {"2*3^2", 0, {}, {"c#2", "c#3", "c#2", "o#^", "o#*"}, {0, 18}, {0, 18}},
      {"8/4/2", 0, {}, {"c#8", "c#4", "o#/", "c#2", "o#/"}, {0, 1}, {0, 1}},
      {"8-4-2", 0, {}, {"c#8", "c#4", "o#-", "c#2", "o#-"}, {0, 2}, {0, 2}},
      {"8-4+2", 0, {}, {"c#8", "c#4", "o#-", "c#2", "o#+"}, {0, 6}, {0, 6}},
      {" 3 *\t4 ", 0, {}, {"c#3", "c#4", "o#*"}, {0, 12}, {0, 12}},
      // unary minus
      {"-2^2", 0, {}, {"c#0", "c#2", "c#2", "o#^", "o#-"}, {0, -4}, {0, -4}},
      {"(-2)^2", 0, {}, {"c#0", "c#2", "o#-", "c#2", "o#^"}, {0, 4}, {0, 4}},
      {"2*(-3)", 0, {}, {"c#2", "c#0", "c#3", "o#-", "o#*"}, {0, -6}, {0, -6}},
      {"2*-3", 0, {}, {"c#2", "o#*", "c#3", "o#-"}, {18, 0}, {11, 0}},
      // names go to the solver
      {"X*(Y+1)", 0, {}, {"p#X", "p#Y", "c#1", "o#+", "o#*"}, {3, 0}, {0, 2}, "X"},
      {"sin(x)", 0, {}, {"p#X", "f#SIN"}, {3, 0}, {0, std::sin(2.0f)}, "X"},
      {"ABCDEFGHIJKLMNOPQRS+1",
       0,
       {},
       {"p#ABCDEFGHIJKLMNOP", "c#1", "o#+"},
       {3, 0},
       {0, 3},
       "ABCDEFGHIJKLMNOP"},
      {"T*2", 0, {}, {"p#T", "c#2", "o#*"}, {3, 0}, {0, 22}, "T"},
      {"T+1", 0, {}, {"p#T", "c#1", "o#+"}, {3, 0}, {14, 0}, "T", 0},
      {"NOTALLOC+1", 0, {}, {"p#NOTALLOC", "c#1", "o#+"}, {3, 0}, {5, 0}, "NOTALLOC"},
      {"2*Q", 0, {}, {"c#2", "p#Q", "o#*"}, {3, 0}, {3, 0}, "Q"},
      // functions and their argument counts
      {"MAX(1,-2)", 0, {}, {"c#1", "c#2", "o#-", "f#MAX"}, {18, 0}, {11, 0}},
      {"MAX(1,(-2))", 0, {}, {"c#1", "c#0", "c#2", "o#-", "f#MAX"}, {0, 1}, {0, 1}},
      {"MAX(5,2,3)", 0, {}, {"c#5", "c#2", "c#3", "f#MAX"}, {18, 0}, {11, 0}},
      {"1,2", 0, {}, {"c#1", "c#2"}, {18, 0}, {11, 0}},
      {"SIN()", 0, {}, {"f#SIN"}, {18, 0}, {11, 0}},
      {"ATAN(1,2)", 0, {}, {"c#1", "c#2", "f#ATAN"}, {18, 0}, {11, 0}},
      {"MIN(SQR(3),ABS((-4)))",
       0,
       {},
       {"c#3", "f#SQR", "c#0", "c#4", "o#-", "f#ABS", "f#MIN"},
       {0, 4},
       {0, 4}},
      {"EXP(1)", 0, {}, {"c#1", "f#EXP"}, {0, e}, {0, e}},
      {"LOG(EXP(2))+LOG10(1000)",
       0,
       {},
       {"c#2", "f#EXP", "f#LOG", "c#1000", "f#LOG10", "o#+"},
       {0, std::log(std::exp(2.0f)) + 3.0f},
       {0, std::log(std::exp(2.0f)) + 3.0f}},
      {"COS(0)+TAN(0)+ATAN(1)",
       0,
       {},
       {"c#0", "f#COS", "c#0", "f#TAN", "o#+", "c#1", "f#ATAN", "o#+"},
       {0, 1.0f + std::atan(1.0f)},
       {0, 1.0f + std::atan(1.0f)}},
      {"ASIN(0.5)-ACOS(0.5)",
       0,
       {},
       {"c#0.5", "f#ASIN", "c#0.5", "f#ACOS", "o#-"},
       {0, std::asin(0.5f) - std::acos(0.5f)},
       {0, std::asin(0.5f) - std::acos(0.5f)}},
      {"EQ(1,1)+NE(1,1)*2+GE(1,2)*4+GT(2,1)*8+LE(1,1)*16+LT(2,1)*32",
       0,
       {},
       {"c#1",  "c#1",  "f#EQ", "c#1", "c#1", "f#NE", "c#2",  "o#*",  "o#+",  "c#1", "c#2",
        "f#GE", "c#4",  "o#*",  "o#+", "c#2", "c#1",  "f#GT", "c#8",  "o#*",  "o#+", "c#1",
        "c#1",  "f#LE", "c#16", "o#*", "o#+", "c#2",  "c#1",  "f#LT", "c#32", "o#*", "o#+"},
       {0, 25},
       {0, 25}},
      {"TANH(30)", 0, {}, {"c#30", "f#TANH"}, {0, 1}, {0, 1}},
      {"TANH(-30)", 0, {}, {"c#0", "c#30", "o#-", "f#TANH"}, {0, -1}, {0, -1}},
      {"TANH(0.5)",
       0,
       {},
       {"c#0.5", "f#TANH"},
       {0, (std::exp(1.0f) - 1) / (std::exp(1.0f) + 1)},
       {0, (std::exp(1.0f) - 1) / (std::exp(1.0f) + 1)}},
      {"SIGN(3,0)", 0, {}, {"c#3", "c#0", "f#SIGN"}, {0, 3}, {0, 3}},
      {"SIGN(-3,2)", 0, {}, {"c#0", "c#3", "o#-", "c#2", "f#SIGN"}, {0, 3}, {0, 3}},
      {"SIGN(3,(-2))", 0, {}, {"c#3", "c#0", "c#2", "o#-", "f#SIGN"}, {0, -3}, {0, -3}},
      {"SIGN(3,-2)", 0, {}, {"c#3", "c#2", "o#-", "f#SIGN"}, {18, 0}, {11, 0}},
      // the documented differences of the two evaluators
      {"INT(2.7)", 0, {}, {"c#2.7", "f#INT"}, {0, 2}, {0, 3}},
      {"INT(-2.7)", 0, {}, {"c#0", "c#2.7", "o#-", "f#INT"}, {0, -2}, {0, -3}},
      {"INT(2.5)", 0, {}, {"c#2.5", "f#INT"}, {0, 2}, {0, 3}},
      {"INT(2.4)", 0, {}, {"c#2.4", "f#INT"}, {0, 2}, {0, 2}},
      {"TWO(5,7,1)", 0, {}, {"c#5", "c#7", "c#1", "f#TWO"}, {0, 5}, {0, 5}},
      {"TWO(5,7,0)", 0, {}, {"c#5", "c#7", "c#0", "f#TWO"}, {0, 7}, {0, 7}},
      {"TWO(5,7,0.5)", 0, {}, {"c#5", "c#7", "c#0.5", "f#TWO"}, {6, 0}, {0, 5}},
      {"TWO(5,7,0.4)", 0, {}, {"c#5", "c#7", "c#0.4", "f#TWO"}, {6, 0}, {0, 7}},
      {"TWO(5,7,(-1))", 0, {}, {"c#5", "c#7", "c#0", "c#1", "o#-", "f#TWO"}, {6, 0}, {0, 5}},
      {"SQRT(-1)", 0, {}, {"c#0", "c#1", "o#-", "f#SQRT"}, {10, 0}, {0, kNaN}},
      {"1/0", 0, {}, {"c#1", "c#0", "o#/"}, {7, 0}, {9, 0}},
      {"1/1E-30", 0, {}, {"c#1", "c#1E-30", "o#/"}, {7, 0}, {9, 0}},
      {"X/Y", 0, {}, {"p#X", "p#Y", "o#/"}, {3, 0}, {9, 0}, "X"},
      {"LOG(0)", 0, {}, {"c#0", "f#LOG"}, {9, 0}, {8, 0}},
      {"LOG10(Y)", 0, {}, {"p#Y", "f#LOG10"}, {3, 0}, {8, 0}, "Y"},
      {"ASIN(2)", 0, {}, {"c#2", "f#ASIN"}, {11, 0}, {7, 0}},
      {"ACOS(X)", 0, {}, {"p#X", "f#ACOS"}, {3, 0}, {7, 0}, "X"},
      {"FOO(1)", 0, {}, {"c#1", "f#FOO"}, {8, 0}, {6, 0}},
      {"2(3)", 0, {}, {"c#3", "f#2"}, {8, 0}, {6, 0}},
      // solver functions and string constants
      {"AREA(\"Patch 1\")", 0, {"PATCH1"}, {"s#PATCH1", "f#AREA"}, {16, 0}, {0, 6}, "PATCH1"},
      {"AREA(\"%PATCH%\")+1",
       0,
       {"INLET2"},
       {"s#INLET2", "f#AREA", "c#1", "o#+"},
       {16, 0},
       {0, 7},
       "INLET2"},
      {"GRAD_X(\"p#T\")", 0, {"P#T"}, {"s#P#T", "f#GRAD_X"}, {16, 0}, {0, 700}, "P#T"},
      {"GRAD_X(\"p#T\")", 0, {"P#T"}, {"s#P#T", "f#GRAD_X"}, {16, 0}, {17, 0}, "P#T", 0},
      {"AREA(\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\")",
       0,
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
       {"s#ABCDEFGHIJKLMNOP", "f#AREA"},
       {16, 0},
       {0, 32},
       "ABCDEFGHIJKLMNOP"},
      {"TOTFLUX(\"P\",1)", 0, {"P"}, {"s#P", "c#1", "f#TOTFLUX"}, {16, 0}, {15, 0}, "P"},
      {"TOTFLUX(\"P\",1)", 0, {"P"}, {"s#P", "c#1", "f#TOTFLUX"}, {16, 0}, {0, 2}, "P", 0},
      {"FAIL2()+1", 0, {}, {"f#FAIL2", "c#1", "o#+"}, {8, 0}, {19, 0}},
      {"\"\"", 16, {}, {}, {16, 0}, {kNA, 0}, "\"\""},
      // numbers
      {"1.5D-3", 0, {}, {"c#1.5E-3"}, {0, 1.5e-3f}, {0, 1.5e-3f}},
      {"1.5e-3", 0, {}, {"c#1.5E-3"}, {0, 1.5e-3f}, {0, 1.5e-3f}},
      {"1.5D3", 0, {}, {"c#1.5D3"}, {0, 1500}, {0, 1500}},
      {"2.5E+2-1", 0, {}, {"c#2.5E+2", "c#1", "o#-"}, {0, 249}, {0, 249}},
      {"1.23456789012345678",
       0,
       {},
       {"c#1.23456788"},
       {0, 1.23456789012345678f},
       {0, 1.23456789012345678f}},
      {"0.0000123456789012345",
       0,
       {},
       {"c#1.23456794E-05"},
       {0, 0.0000123456789012345f},
       {0, 0.0000123456789012345f}},
      {"1..2", 16, {}, {}, {16, 0}, {kNA, 0}, "1..2"},
      {"(1)(2)", 16, {}, {}, {16, 0}, {kNA, 0}, ")("},
      // macro variables
      {"R*2", 0, {}, {"c#2.50000000", "c#2", "o#*"}, {0, 5}, {0, 5}},
      {"n+1", 0, {}, {"c#3.00000000", "c#1", "o#+"}, {0, 4}, {0, 4}},
      {"2*%A%", 0, {}, {"c#2", "p#B", "o#*", "c#1", "o#+"}, {3, 0}, {0, 9}, "B"},
      {"EMPTY+1", 3, {}, {}, {3, 0}, {kNA, 0}, "EMPTY"},
      {"%P%", 17, {}, {}, {17, 0}, {kNA, 0}, "P"},
      {"%Q1%", 17, {}, {}, {17, 0}, {kNA, 0}, "Q1"},
      {"1+%NOPE%", 12, {}, {}, {12, 0}, {kNA, 0}, "NOPE"},
      {"%R%", 13, {}, {}, {13, 0}, {kNA, 0}, "R"},
      {"%C%", 3, {}, {}, {3, 0}, {kNA, 0}, "C"},
      {"1+%A", 5, {}, {}, {5, 0}, {kNA, 0}},
      {"((1)", 14, {}, {}, {14, 0}, {kNA, 0}},
      {"", 15, {}, {}, {15, 0}, {kNA, 0}},
      {"  %BLANK%  ", 15, {}, {}, {15, 0}, {kNA, 0}},
      {"(1,2)", 18, {}, {}, {18, 0}, {kNA, 0}},
      {"()", 18, {}, {}, {18, 0}, {kNA, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("formula ") + r.text);
    Records recs;
    EXPECT_EQ(ft::atCalcCompile(cs, r.text, recs), r.compile);
    if (r.compile == 0) {
      // cc builds the complete record list from the strings and tokens, so counts and padding are
      // compared as well.
      EXPECT_EQ(recs, cc(r.strs, r.toks));
    } else {
      EXPECT_TRUE(recs.empty());
    }
    // Starts from a value no row expects, so that an evaluation which leaves v untouched is
    // noticed, also in the failure branch, where v must become 0.
    float v = -999.0f;
    EXPECT_EQ(ft::atCalcEval(cs, r.text, v), r.eval.code);
    if (r.eval.code == 0) {
      EXPECT_TRUE(sameValue(v, r.eval.value)) << v;
      // A success must clear the name that an earlier failing row left in the shared cs.
      EXPECT_EQ(cs.curname, "");
    } else {
      EXPECT_EQ(v, 0.0f);
      if (r.name != nullptr) {
        EXPECT_EQ(cs.curname, r.name);
      }
    }
    if (r.compile == 0) {
      float w = -999.0f;
      EXPECT_EQ(run(recs, r.context, w), r.run.code);
      if (r.run.code == 0) {
        EXPECT_TRUE(sameValue(w, r.run.value)) << w;
      }
    }
  }
}

// Pins the layout without the help of cc. Records are 32 characters wide: the total number of
// records, the number of strings, the strings, then the tokens with a leading blank. Here that is
// 2 + 1 + 4 = 7. Names and strings come out in capitals, the blank inside "In 1" is dropped, and R
// is replaced by its number.
TEST_F(Calc, RecordsByteForByte) {
  Records recs;
  ASSERT_EQ(ft::atCalcCompile(cs, "area(\"In 1\")*R", recs), 0);
  const Records want{
      "           7                    ", "           1                    ",
      "IN1                             ", " s#IN1                          ",
      " f#AREA                         ", " c#2.50000000                   ",
      " o#*                            ",
  };
  EXPECT_EQ(recs, want);
}

TEST_F(Calc, TokenLimit) {
  // 254 tokens compile (the records do not need to make sense to the solver)...
  std::string f = "1";
  // The leading 1 and 125 times "+1" make 126 numbers and 125 operators; "+SIN()" adds an operator
  // and a function. With the two count records in front, 255 records result.
  for (int k = 0; k < 125; ++k) f += "+1";
  f += "+SIN()";
  Records recs;
  // Argument counts are not checked at this stage: SIN without an argument compiles, and it is the
  // evaluation or the run that refuses it.
  EXPECT_EQ(ft::atCalcCompile(cs, f, recs), 0);
  EXPECT_EQ(recs.size(), 2u + 253u);  // 126 numbers, 126 operators, SIN
  // ... 255 do not
  f = "1";
  // 128 numbers and 127 operators are 255 tokens.
  for (int k = 0; k < 127; ++k) f += "+1";
  EXPECT_EQ(ft::atCalcCompile(cs, f, recs), ft::calcTooLong);
  float v;
  EXPECT_EQ(ft::atCalcEval(cs, f, v), ft::calcTooLong);
  // 253 tokens evaluate
  f = "1";
  // 127 numbers and 126 operators are 253 tokens, and the sum of the ones is 127.
  for (int k = 0; k < 126; ++k) f += "+1";
  EXPECT_EQ(ft::atCalcEval(cs, f, v), 0);
  EXPECT_EQ(v, 127.0f);
}

TEST_F(Calc, LongTextsAreCut) {
  // the text counts its first 2000 characters: a formula longer than that loses its end
  std::string f = "1" + std::string(1998, ' ') + "+2";
  float v;
  EXPECT_EQ(ft::atCalcEval(cs, f, v), ft::calcSyntax);  // "1 +" is left
  // One blank less gives 1 + 1997 + 2 = 2000 characters, so the text just fits and the 2 is kept.
  f = "1" + std::string(1997, ' ') + "+2";
  EXPECT_EQ(ft::atCalcEval(cs, f, v), 0);
  EXPECT_EQ(v, 3.0f);
}

// Checks the replacement of %name% by the text of a character variable, and the length limit,
// which applies to the text before the replacement as well as after it.
TEST_F(Calc, ExpandText) {
  std::string t = "x%A%y";
  EXPECT_EQ(ft::atCalcExpandText(cs, t), 0);
  EXPECT_EQ(t, "xB+1y");
  // Of the two adjacent percent signs the first closes %a% and the second opens %PATCH%. Both the
  // text and its expansion, 3 + 7, have exactly the 10 characters allowed. The quotes given when
  // PATCH was assigned are not part of its value.
  t = "%a%%PATCH%";
  EXPECT_EQ(ft::atCalcExpandText(cs, t, 10), 0);
  EXPECT_EQ(t, "B+1Inlet 2");
  ASSERT_EQ(ft::atCalcDefineMacro(cs, "LONG", 3), 0);
  ASSERT_EQ(ft::atCalcSetMacro(cs, "LONG", "ABCDEFGHIJ"), 0);
  // The 8 characters fit the limit, but the expansion ABCDEFGHIJxy has 12 and is cut to 8 without
  // an error.
  t = "%LONG%xy";
  EXPECT_EQ(ft::atCalcExpandText(cs, t, 8), 0);  // a text of 8 characters keeps 8
  EXPECT_EQ(t, "ABCDEFGH");
  t = "%A%%LONG%";
  EXPECT_EQ(ft::atCalcExpandText(cs, t, 8), ft::calcColon);  // cut to "%A%%LONG" first
  t = "no references";
  EXPECT_EQ(ft::atCalcExpandText(cs, t), 0);
  EXPECT_EQ(t, "no references");
  // Two percent signs form a reference with an empty name, not an escaped percent sign.
  t = "%%";
  EXPECT_EQ(ft::atCalcExpandText(cs, t), ft::calcNotFound);
  // A reference that never ends is reported as a text that is too long, with the name of the
  // variable.
  t = "%P%";
  EXPECT_EQ(ft::atCalcExpandText(cs, t), ft::calcTooLong);
  EXPECT_EQ(cs.curname, "P");
  EXPECT_EQ(ft::atCalcMessage(cs, ft::calcTooLong), "too long formulas (P)");
}

// atCalcSelfReference finds such loops without expanding the text. The name comes back in
// capitals, and an unknown variable such as NONE is no loop, although expanding it would fail.
TEST_F(Calc, SelfReference) {
  ASSERT_EQ(ft::atCalcDefineMacro(cs, "TWICE", 3), 0);
  // Naming the same variable twice is not a loop; this separates repetition from recursion.
  ASSERT_EQ(ft::atCalcSetMacro(cs, "TWICE", "%PATCH%%PATCH%"), 0);
  const struct {
    const char* text;
    const char* self;  // "" when the references end
  } cases[] = {
      {"%P%", "P"},        {"x %p% y", "P"},   {"%Q2%", "Q2"}, {"%Q1%+1", "Q1"},
      {"%TWICE%", ""},     {"%A%%PATCH%", ""}, {"%NONE%", ""}, {"no references", ""},
      {"%TWICE%%P%", "P"}, {"%%", ""},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_EQ(ft::atCalcSelfReference(cs, c.text, name), *c.self != 0) << c.text;
    EXPECT_EQ(name, c.self) << c.text;
  }
}

TEST_F(Calc, SharedReferencesAreWalkedOnce) {
  // D40 names D39 twice, D39 names D38 twice, ...: 2^40 paths, one walk per name.
  ASSERT_EQ(ft::atCalcDefineMacro(cs, "D0", 3), 0);
  ASSERT_EQ(ft::atCalcSetMacro(cs, "D0", "x"), 0);
  for (int k = 1; k <= 40; ++k) {
    const std::string n = kvtest::numbered('D', k), prev = kvtest::numbered('D', k - 1);
    ASSERT_EQ(ft::atCalcDefineMacro(cs, n, 3), 0);
    // Each level doubles the length, so the full text of D40 would have 2^40 characters. Neither
    // the search for a loop nor the expansion below may follow all paths.
    ASSERT_EQ(ft::atCalcSetMacro(cs, n, "%" + prev + "%%" + prev + "%"), 0);
  }
  std::string name;
  EXPECT_FALSE(ft::atCalcSelfReference(cs, "%D40%", name));
  std::string t = "%D40%";
  EXPECT_EQ(ft::atCalcExpandText(cs, t, 100), 0);  // references cut off at 100 bytes go
  // The length is not pinned to 100, because a reference cut through at the limit is removed whole
  // and leaves the text a few characters short.
  EXPECT_GT(t.size(), 90u);
  EXPECT_EQ(t.find_first_not_of('x'), std::string::npos) << t;
}

// An integer variable holds a whole number of 32 bits; a value that is not finite or lies
// beyond is refused, so the listing never casts one to an integer.
TEST_F(Calc, IntegerMacroVariablesHold32BitValues) {
  ft::CalcState s;
  ASSERT_EQ(ft::atCalcDefineMacro(s, "n", 2), 0);
  std::string name, text;
  // 2147483520 is 2^31 - 128, the largest single-precision number below 2^31. 2147483647 has no
  // exact float and rounds up to 2^31, which is out of range. A refused assignment leaves the
  // variable at 0, not at its former value.
  const struct {
    const char* value;
    int code;
    const char* text;  // the listing's text afterwards
  } sets[] = {{"-2^31", 0, "-2147483648"},
              {"2147483520", 0, "2147483520"},
              {"1e30", ft::calcBadConstant, "0"},
              {"1e30*1e30", ft::calcBadConstant, "0"},
              {"2147483647", ft::calcBadConstant, "0"}};  // single precision: 2^31
  for (const auto& c : sets) {
    EXPECT_EQ(ft::atCalcSetMacro(s, "n", c.value), c.code) << c.value;
    ft::atCalcGetMacroText(s, 1, name, text);
    EXPECT_EQ(text, c.text) << c.value;
  }
  EXPECT_EQ(ft::atCalcMessage(s, ft::calcBadConstant), "wrong constant value (n)");
  // The integer setter refuses this number too, although it would fit a 32-bit int.
  EXPECT_EQ(ft::atCalcSetMacroInt(s, "n", 2147483647), ft::calcBadConstant);
  EXPECT_EQ(ft::atCalcSetMacroReal(s, "n", std::numeric_limits<float>::quiet_NaN()),
            ft::calcBadConstant);
  // A definition with a bad initial value must not leave the variable behind, so the lookup after
  // it gives 0.
  EXPECT_EQ(ft::atCalcDefineMacro(s, "m", 2, 3e9f), ft::calcBadConstant);
  EXPECT_EQ(ft::atCalcFindMacro(s, "m"), 0);
}

// A character variable keeps 128 characters: a Russian text is not cut at 128 bytes.
TEST_F(Calc, CharacterMacroVariablesKeep128Characters) {
  ft::CalcState s;
  ASSERT_EQ(ft::atCalcDefineMacro(s, "t", 3), 0);
  std::string ru;
  for (int i = 0; i < 200; ++i) ru += "Ж";
  ASSERT_EQ(ft::atCalcSetMacro(s, "t", ru), 0);
  std::string name, text;
  ft::atCalcGetMacroText(s, 1, name, text);
  // The letter takes two bytes in UTF-8, so 128 characters are the first 256 bytes; the listing
  // adds the quotes.
  EXPECT_EQ(text, "\"" + ru.substr(0, 2 * 128) + "\"");
}

// Follows one CalcState from the first variable to a full table and back to an empty one.
// Variables are addressed by position from 1 in order of definition, and the later checks rely on
// COUNT, TITLE, REAL and CHR being 1 to 4.
TEST_F(Calc, MacroVariables) {
  ft::CalcState s;
  EXPECT_EQ(ft::atCalcDefineMacro(s, "count", 2), 0);
  // The name is taken even though case and kind differ.
  EXPECT_EQ(ft::atCalcDefineMacro(s, "COUNT", 1), ft::calcMacroExists);
  EXPECT_EQ(s.curname, "COUNT");
  EXPECT_EQ(ft::atCalcDefineMacro(s, "K", 4), ft::calcWrongKind);
  EXPECT_EQ(ft::atCalcDefineMacro(s, "K", 0), ft::calcWrongKind);
  EXPECT_EQ(ft::atCalcFindMacro(s, "Count"), 1);
  EXPECT_EQ(ft::atCalcFindMacro(s, "K"), 0);

  // Integer variables take the rounded real result, halves away from zero: 7/2 is 3.5 and becomes
  // 4. That 4 is still stored when 1/0 follows, so the 0 expected there shows that a failing
  // formula overwrites the value.
  struct {
    const char* text;
    int code;
    float value;
  } ints[] = {{"2.5", 0, 3}, {"-2.5", 0, -3}, {"2.4", 0, 2}, {"7/2", 0, 4}, {"1/0", 7, 0}};
  for (const auto& c : ints) {
    EXPECT_EQ(ft::atCalcSetMacro(s, "count", c.text), c.code) << c.text;
    float v = -1;
    EXPECT_EQ(ft::atCalcGetMacroValue(s, "COUNT", v), 0) << c.text;  // assigned even on failure
    EXPECT_EQ(v, c.value) << c.text;
  }
  EXPECT_EQ(ft::atCalcSetMacro(s, "nope", "1"), ft::calcNotFound);
  EXPECT_EQ(ft::atCalcMessage(s, ft::calcNotFound), "macrovar not found (nope)");

  EXPECT_EQ(ft::atCalcDefineMacro(s, "Title", 3), 0);
  EXPECT_EQ(ft::atCalcSetMacro(s, "title", "\"Pipe Flow, Case 2\""), 0);
  std::string name, text;
  ft::atCalcGetMacroText(s, 2, name, text);
  EXPECT_EQ(name, "TITLE");
  EXPECT_EQ(text, "\"Pipe Flow, Case 2\"");
  EXPECT_EQ(ft::atCalcSetMacro(s, "title", "a, b"), 0);
  ft::atCalcGetMacroText(s, 2, name, text);
  EXPECT_EQ(text, "\"a, b\"");
  float v;
  EXPECT_EQ(ft::atCalcGetMacroValue(s, "TITLE", v), ft::calcWrongKind);
  EXPECT_EQ(s.curname, "TITLE");

  EXPECT_EQ(ft::atCalcDefineMacro(s, "real", 1), 0);
  // A variable defined without a value exists but cannot be read until it is assigned.
  EXPECT_EQ(ft::atCalcGetMacroValue(s, "REAL", v), ft::calcUndefined);
  EXPECT_EQ(ft::atCalcEval(s, "real*2", v), ft::calcUndefined);
  EXPECT_EQ(ft::atCalcSetMacroReal(s, "real", 2.5f), 0);
  ft::atCalcGetMacroText(s, 3, name, text);
  EXPECT_EQ(text, "2.50000");
  EXPECT_EQ(ft::atCalcSetMacroInt(s, "count", 12), 0);
  ft::atCalcGetMacroText(s, 1, name, text);
  EXPECT_EQ(text, "12");
  EXPECT_EQ(ft::atCalcSetMacroReal(s, "count", -2.5f), 0);
  EXPECT_EQ(ft::atCalcGetMacroValue(s, "count", v), 0);
  EXPECT_EQ(v, -3.0f);
  // A number assigned to a character variable is stored as its text, which the listing then shows
  // in quotes.
  EXPECT_EQ(ft::atCalcSetMacroInt(s, "title", 42), 0);
  ft::atCalcGetMacroText(s, 2, name, text);
  EXPECT_EQ(text, "\"42\"");
  EXPECT_EQ(ft::atCalcSetMacroReal(s, "title", 0.5f), 0);
  ft::atCalcGetMacroText(s, 2, name, text);
  EXPECT_EQ(text, "\"0.500000\"");
  EXPECT_EQ(ft::atCalcSetMacroReal(s, "missing", 1), ft::calcNotFound);
  EXPECT_EQ(ft::atCalcSetMacroInt(s, "missing", 1), ft::calcNotFound);
  EXPECT_EQ(ft::atCalcDefineMacro(s, "chr", 3, 1.5f), 0);
  ft::atCalcGetMacroText(s, 4, name, text);
  EXPECT_EQ(text, "\"1.50000\"");
  // Positions outside 1 to the count, here 5 and 0, give empty texts instead of an error.
  ft::atCalcGetMacroText(s, 5, name, text);
  EXPECT_EQ(name, "");
  EXPECT_EQ(text, "");
  ft::atCalcGetMacroText(s, 0, name, text);
  EXPECT_EQ(name, "");

  EXPECT_EQ(ft::atCalcMacroCount(s), 4);
  // Four variables exist already; these bring the table to its limit of 512, so M513 is one too
  // many.
  for (int k = 5; k <= 512; ++k) {
    ASSERT_EQ(ft::atCalcDefineMacro(s, numbered('M', k), 1), 0);
  }
  EXPECT_EQ(ft::atCalcDefineMacro(s, "M513", 1), ft::calcTooManyMacros);
  EXPECT_EQ(ft::atCalcMessage(s, ft::calcTooManyMacros), "too much macrovars (M513)");
  ft::atCalcClearMacros(s);
  EXPECT_EQ(ft::atCalcMacroCount(s), 0);
}

// The code is the index into the texts: 19 entries cover 0 to 18, and codes without a text give an
// empty message. A current name, if there is one, follows in parentheses.
TEST_F(Calc, Messages) {
  cs.curname.clear();
  EXPECT_EQ(ft::atCalcMessage(cs, 0), "");
  EXPECT_EQ(ft::atCalcMessage(cs, 19), "");
  EXPECT_EQ(ft::atCalcMessage(cs, 10), "Square root from negative number");
  cs.curname = "A";
  EXPECT_EQ(ft::atCalcMessage(cs, 12), "macrovar not found (A)");
  // A table passed by the caller replaces the default texts and has to be indexed in the same way.
  std::vector<std::string> table(19);
  table[12] = "макропеременная не найдена";
  EXPECT_EQ(ft::atCalcMessage(cs, 12, table), "макропеременная не найдена (A)");
  cs.curname = std::string(32, 'N');
  EXPECT_EQ(ft::atCalcMessage(cs, 15), "formula is empty (" + std::string(32, 'N') + ")");
  EXPECT_EQ(ft::atCalcMessage(cs, 2).size(), 60u);
  EXPECT_EQ(ft::atCalcDefaultTexts().size(), 19u);
  EXPECT_EQ(ft::atCalcDefaultTexts()[18], "syntax error");
}

// Macro variables kept by the caller.
struct Fixed : ft::CalcMacroLookup {
  int numericValue(std::string_view name, float& v) const override {
    if (name == "K") {
      v = 4;
      return 0;
    }
    return ft::calcNotFound;
  }
  int charValue(std::string_view name, std::string& t) const override {
    if (name == "S") {
      t = "K*2";
      return 0;
    }
    return ft::calcNotFound;
  }
};

// With a lookup set, the evaluator asks the caller's object for variables. %S% becomes K*2 through
// charValue, K becomes 4 through numericValue, and 4*2 + 1 is 9. R, which Fixed does not know,
// ends as undefined.
TEST_F(Calc, CallersLookup) {
  Fixed fixed;
  ft::CalcState s;
  // The state keeps a plain pointer, so the object must outlive the evaluations; it is declared
  // before s for that.
  s.lookup = &fixed;
  float v;
  EXPECT_EQ(ft::atCalcEval(s, "%S%+1", v), 0);
  EXPECT_EQ(v, 9.0f);
  EXPECT_EQ(ft::atCalcEval(s, "R", v), ft::calcUndefined);
}

// Numbers must survive being written into a token: nine significant digits are enough to give back
// any float exactly, and the text has to fit in 16 characters.
TEST(CalcNumberText, RoundTrips) {
  struct {
    float v;
    const char* text;
  } cases[] = {{2.5f, "2.50000000"},     {0.1f, "0.100000001"},      {123456789.0f, "123456792."},
               {1e9f, "1.00000000E+09"}, {0.0f, "0.00000000E+00"},   {-0.05f, "-5.00000007E-02"},
               {-3.0f, "-3.00000000"},   {3.4e38f, "3.39999995E+38"}};
  for (const auto& c : cases) {
    const std::string t = ft::atCalcNumberText(c.v);
    EXPECT_EQ(t, c.text);
    EXPECT_LE(t.size(), 16u);
  }
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> mant(-10.0, 10.0);
  std::uniform_int_distribution<int> ex(-40, 38);
  for (int k = 0; k < 2000; ++k) {
    const float v = static_cast<float>(mant(gen) * std::pow(10.0, ex(gen)));
    // A mantissa near 10 with exponent 38 exceeds the float range; such draws are skipped.
    if (!std::isfinite(v)) continue;
    const std::string t = ft::atCalcNumberText(v);
    ASSERT_LE(t.size(), 16u) << t;
    ft::CalcState s;
    float back = 0;
    // Reads the text back through the evaluator itself, so the notation must be one that formulas
    // accept, exponents and leading minus included.
    ASSERT_EQ(ft::atCalcEval(s, t, back), 0) << t;
    EXPECT_EQ(back, v) << t;
  }
}

// ---- differential test: the compile-time value and the solver's value agree ---------------

struct Gen {
  // Random source with a fixed seed given by the caller, to make a failing run repeatable.
  std::mt19937 rng;
  explicit Gen(unsigned seed) : rng(seed) {}
  // Gives 0 to n - 1; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // Gives an unsigned number. One time in three it comes from the list, which holds the awkward
  // notations: D exponents, a leading point and more digits than a float can hold. Otherwise it
  // has 0 to 4 decimals and lies between 0 and 20.
  std::string number() {
    static const char* fixed[] = {"0",
                                  "1",
                                  "2",
                                  "0.5",
                                  "3.25",
                                  "10",
                                  "1E2",
                                  "2.5D-1",
                                  "7.5e+1",
                                  "0.125",
                                  ".75",
                                  "1.5D1",
                                  "3.14159265358979323846",
                                  "0.000000123456789012345"};
    if (pick(3) == 0) return fixed[pick(static_cast<int>(std::size(fixed)))];
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", pick(5), std::uniform_real_distribution<double>(0, 20)(rng));
    return b;
  }
  std::string expr(int depth) {
    // At depth 0 the choice is between a number and a variable, which ends the recursion.
    const int k = depth <= 0 ? pick(2) : pick(9);
    switch (k) {
      case 0:
        return number();
      case 1:
        return std::string("V") + static_cast<char>('1' + pick(4));
      case 2:
        return "(" + expr(depth - 1) + ")";
      case 3:
        // The minus is always written behind a parenthesis, since directly after an operator or a
        // comma it would have no left operand.
        return "(-" + expr(depth - 1) + ")";
      case 4: {
        static const char* ops[] = {"+", "-", "*", "/", "^", "**"};
        // The operands get no parentheses, so that precedence and grouping are tested too.
        return expr(depth - 1) + ops[pick(6)] + expr(depth - 1);
      }
      case 5:
      case 6: {
        static const char* f1[] = {"SIN",  "COS", "TAN",   "ATAN", "EXP",  "ABS", "SQR",
                                   "SQRT", "LOG", "LOG10", "ASIN", "ACOS", "TANH"};
        return std::string(f1[pick(static_cast<int>(std::size(f1)))]) + "(" + expr(depth - 1) + ")";
      }
      default: {
        static const char* f2[] = {"SIGN", "MAX", "MIN", "EQ", "NE", "GE", "GT", "LE", "LT"};
        return std::string(f2[pick(static_cast<int>(std::size(f2)))]) + "(" + expr(depth - 1) +
               "," + expr(depth - 1) + ")";
      }
    }
  }
};

// Evaluates each random formula once with V1 to V4 as macro variables and once as solver scalars
// read by the compiled records, then compares values or failures.
TEST_F(Calc, CompileTimeAndRunTimeAgree) {
  // V1..V4: macro variables at compile time, the solver's scalars at run time
  const float vals[4] = {0.75f, -2.5f, 3.0f, 1e-3f};
  // withoutMacros stays empty, so that V1 to V4 remain names in the records and reach the solver.
  ft::CalcState withMacros, withoutMacros;
  ft::BcState st;
  ASSERT_EQ(ft::bcinit(st), 0);
  for (int k = 0; k < 4; ++k) {
    const std::string n = numbered('V', k + 1);
    ASSERT_EQ(ft::atCalcDefineMacro(withMacros, n, 1, vals[k]), 0);
    ASSERT_EQ(ft::bcaddscalar(st, n, &vals[k]), 0);
  }
  Gen gen(20240611);
  int compared = 0, failedBoth = 0;
  for (int n = 0; n < 3000; ++n) {
    const std::string f = gen.expr(4);
    SCOPED_TRACE(f);
    float ct = 0;
    const int cc = ft::atCalcEval(withMacros, f, ct);
    Records recs;
    ASSERT_EQ(ft::atCalcCompile(withoutMacros, f, recs), 0);
    ft::TByteCode p;
    ASSERT_EQ(ft::bcload(st, recs, p, 1), 0);
    ASSERT_EQ(ft::bccheck(p), 0);
    float rt = 0;
    int rc = ft::bcfold(st, p);
    if (rc == 0) rc = ft::bcrun(st, 1, 1, 1, p, rt);
    if (cc == 0) {
      ASSERT_EQ(rc, 0);
      // Allows a relative difference of four float epsilons. sameValue has to come first: for two
      // NaNs or two equal infinities the difference is NaN, and the tolerance test would fail.
      const bool same =
          sameValue(ct, rt) || std::fabs(ct - rt) <= 4 * std::numeric_limits<float>::epsilon() *
                                                         std::max(std::fabs(ct), std::fabs(rt));
      EXPECT_TRUE(same) << ct << " vs " << rt;
      ++compared;
    } else if (cc == ft::calcNegativeRoot) {
      // the solver's SQRT gives not-a-number and goes on: its value is its own
      ++failedBoth;
    } else {
      // Correct formulas can fail only through their values, so a syntax, name or operand error
      // here points to the generator or the evaluator.
      ASSERT_TRUE(cc == ft::calcDivZero || cc == ft::calcNotPositive || cc == ft::calcArgRange)
          << cc;
      // The two paths use different code numbers for the same failure, so the run merely has to
      // fail as well.
      EXPECT_NE(rc, 0);
      ++failedBoth;
    }
  }
  // Guards against an empty success: of 3000 formulas enough must really have been compared, and
  // enough must have failed, for the test to mean anything.
  EXPECT_GT(compared, 1500);
  EXPECT_GT(failedBoth, 50);
}

}  // namespace
