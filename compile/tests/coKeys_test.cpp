// In-process checks of the typed keys: declaration lines, the key check of standard and user
// sections, the typed readers with their array forms, and the logical rule. Messages read
// "C<N>"; a finding's text is the console line (no file name, no line number).
#include "compile/coKeys.h"

#include <gtest/gtest.h>

#include <functional>

#include "compile/coStmt.h"
#include "compile/tests/casebuild_finding.h"
#include "ftools/atStop.h"

using namespace co;

namespace {

// The state the typed readers use, with the statement being read. Message N reads "C<N>".
struct Ctx {
  CoDiag d;
  CoKeys k;
  ft::CalcState calc;
  CoStmt s;
  Ctx() {
    // Index 0 stays empty so that message n sits at index n. Both tables hold the same texts, so a
    // C3 inside a finding does not show which of the two it came from.
    d.msgs.compiler.assign(201, "");
    d.msgs.calc.assign(19, "");
    for (int n = 1; n <= 200; ++n) {
      std::string t = "C";
      t += std::to_string(n);
      d.msgs.compiler[n] = t;
      if (n <= 18) d.msgs.calc[n] = t;
    }
  }
  void parse(const char* text) { s = coParseStmt(calc, d, text); }
};

// What a reader did: "false", the value read, or the finding's text.
using Reader = std::function<std::string(Ctx&)>;

// Turns a stop into text the tables can compare. Both ways out must fetch the captured output,
// because googletest allows one stdout capture at a time and the next run would fail if this one
// were still open.
std::string run(Ctx& c, const Reader& r) {
  testing::internal::CaptureStdout();
  std::string got;
  try {
    got = r(c);
  } catch (const ft::StopError&) {
    return "error " + cbtest::findingtext(testing::internal::GetCapturedStdout());
  }
  testing::internal::GetCapturedStdout();
  return got;
}

std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
  return b;
}

Reader real(const char* key) {
  return [key](Ctx& c) {
    // A reader that returns true without storing a value shows up as -99 instead of passing for a
    // plausible number.
    float v = -99;
    return coReadReal(c.k, c.calc, c.d, c.s, key, v) ? num(v) : "false";
  };
}
Reader integer(const char* key) {
  return [key](Ctx& c) {
    std::int32_t v = -99;
    return coReadInt(c.k, c.calc, c.d, c.s, key, v) ? std::to_string(v) : "false";
  };
}
Reader logical(const char* key) {
  return [key](Ctx& c) {
    bool v = false;
    // Upper-case T and F are values, lower-case false means the reader did not take the key, so a
    // logical read as false cannot be mistaken for no read.
    return coReadLogical(c.k, c.d, c.s, key, v) ? (v ? "T" : "F") : "false";
  };
}
Reader text(const char* key, std::size_t len) {
  return [key, len](Ctx& c) {
    std::string v = "old";
    return coReadText(c.k, c.calc, c.d, c.s, key, v, len) ? "[" + v + "]" : "false";
  };
}
// Item readers into three elements: the elements after the read.
Reader realitem(const char* key) {
  return [key](Ctx& c) {
    // Zeros beforehand show that only the addressed element changes: x(2) = 1.5 must give 0,1.5,0.
    float v[3] = {0, 0, 0};
    if (!coReadRealItem(c.k, c.calc, c.d, c.s, key, v)) return std::string("false");
    return num(v[0]) + "," + num(v[1]) + "," + num(v[2]);
  };
}
Reader intitem(const char* key) {
  return [key](Ctx& c) {
    std::int32_t v[3] = {0, 0, 0};
    if (!coReadIntItem(c.k, c.calc, c.d, c.s, key, v)) return std::string("false");
    return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]);
  };
}
Reader logitem(const char* key) {
  return [key](Ctx& c) {
    bool v[3] = {false, false, false};
    if (!coReadLogicalItem(c.k, c.d, c.s, key, v)) return std::string("false");
    return std::string(v[0] ? "T" : "F") + (v[1] ? "T" : "F") + (v[2] ? "T" : "F");
  };
}
Reader textitem(const char* key) {
  return [key](Ctx& c) {
    std::string v[3];
    if (!coReadTextItem(c.k, c.calc, c.d, c.s, key, v, 8)) return std::string("false");
    return v[0] + "," + v[1] + "," + v[2];
  };
}

// ByName compares just the key's name, ignoring letter case. Declared also wants the key in the
// declared list with the reader's type: n = 2 read as real gives C50, as does the undeclared q.
constexpr CoKeyCheck kStd = CoKeyCheck::ByName, kUser = CoKeyCheck::Declared;

struct ReadCase {
  const char* stmt;
  CoKeyCheck keycheck;  // kStd standard section, kUser user section
  Reader read;
  std::string want;
};

}  // namespace

// The key in an expected finding is compared with its letter case: a bad logical value reports X,
// while an argument or a function form reports x. Array readers give C52 for an index outside 1 to
// 3, a text index or none at all.
TEST(CoKeys, TypedReaders) {
  // declared for the user-section cases: r real, n integer, f logical, t character
  const ReadCase cases[] = {
      // the key check: name, letter case, declared type in a user section
      {"x = 1", kStd, real("y"), "false"},
      {"x = 2*3", kStd, real("X"), "6"},
      {"R = 2", kUser, real("r"), "2"},
      {"n = 2", kUser, real("n"), "error C50 \"n\""},
      {"q = 2", kUser, real("q"), "error C50 \"q\""},
      {"n = 2.5", kUser, integer("N"), "3"},
      // real and integer values: one value, no argument; a qualifier is part of the formula
      {"x = SIN(0)", kStd, real("x"), "0"},
      {"x = 2*(1+2)", kStd, real("x"), "6"},
      {"x = 1, 2", kStd, real("x"), "error C48 \"x\""},
      {"x = MAX(1, 2)", kStd, real("x"), "error C48 \"x\""},
      {"x = \"MAX(1, 2)\"", kStd, real("x"), "2"},
      {"x(1) = 2", kStd, real("x"), "error C48 \"x\""},
      {"x = zz", kStd, real("x"), "error C53C3 (ZZ)"},
      {"x = -2.5", kStd, integer("x"), "-3"},
      {"x = 2.49", kStd, integer("x"), "2"},
      // logicals
      {"x = Yes", kStd, logical("x"), "T"},
      {"x = .t.", kStd, logical("x"), "T"},
      {"x = TRUE", kStd, logical("x"), "T"},
      {"x = no", kStd, logical("x"), "F"},
      {"x = .False.", kStd, logical("x"), "F"},
      {"x = 1", kStd, logical("x"), "error C48 \"X\""},
      {"x = .", kStd, logical("x"), "error C48 \"X\""},
      {"x =", kStd, logical("x"), "error C48 \"X\""},
      {"x(1) = T", kStd, logical("x"), "error C48 \"x\""},
      {"x = f(T)", kStd, logical("x"), "error C48 \"x\""},
      {"f = y", kUser, logical("f"), "T"},
      {"f = y", kUser, text("f", 8), "error C50 \"f\""},
      // texts: value 1, cut to the variable
      {"x = abc", kStd, text("x", 8), "[abc]"},
      {"x = abcdef", kStd, text("x", 3), "[abc]"},
      {"x = \"a, b\"", kStd, text("x", 8), "[a, b]"},
      {"x = a, b", kStd, text("x", 8), "[a]"},
      {"x = Run (fast)", kStd, text("x", 16), "error C48 \"x\""},
      {"x(\"a\") = b", kStd, text("x", 8), "error C48 \"x\""},
      {"t = %s%!", kUser, text("t", 16), "[a, b!]"},
      {"t = %nope%", kUser, text("t", 16), "error t: C12 (nope)"},
      // array forms: Key(i) = value into element i of three
      {"x(2) = 1.5", kStd, realitem("x"), "0,1.5,0"},
      {"x(3) = 2.5", kStd, intitem("x"), "0,0,3"},
      {"x(1) = .t.", kStd, logitem("x"), "TFF"},
      {"x(3) = ab", kStd, textitem("x"), ",,ab"},
      {"x(0) = 5", kStd, realitem("x"), "error C52 \"x\""},
      {"x(4) = 5", kStd, intitem("x"), "error C52 \"x\""},
      {"x = 5", kStd, realitem("x"), "error C52 \"x\""},
      {"x(\"a\") = 5", kStd, realitem("x"), "error C52 \"x\""},
      {"x(1) = 1, 2", kStd, realitem("x"), "error C48 \"x\""},
      {"x(1) = f(T)", kStd, logitem("x"), "error C48 \"x\""},
      {"r(2) = 4", kUser, realitem("r"), "0,4,0"},
      {"r(2) = 4", kUser, intitem("r"), "error C50 \"r\""},
  };
  for (const auto& k : cases) {
    Ctx x;
    ft::atCalcDefineMacro(x.calc, "s", 3);
    // The macro's value holds a comma, so t = %s%! must come out as the single text a, b! and not
    // be split into two values.
    ft::atCalcSetMacro(x.calc, "s", "a, b");
    x.k.keys = {{"r", CoKeyType::Real},
                {"n", CoKeyType::Int},
                {"f", CoKeyType::Log},
                {"t", CoKeyType::Char}};
    // Parsing happens outside run, so a stop here would end the test instead of becoming an error
    // text. The expected findings, even the one for the unknown macro nope, therefore come from
    // the readers.
    x.parse(k.stmt);
    x.k.curkeycheck = k.keycheck;
    EXPECT_EQ(run(x, k.read), k.want) << k.stmt;
  }
}

// Type words match without regard to letter case but must be complete: int and integer both work,
// rea and in do not. A line that is no declaration returns false and adds no key.
TEST(CoKeys, DeclarationLines) {
  struct Case {
    const char* stmt;
    bool declaration;
    std::vector<CoKey> keys;
  } cases[] = {
      {"real(a, b)", true, {{"a", CoKeyType::Real}, {"b", CoKeyType::Real}}},
      {"REAL(A)", true, {{"A", CoKeyType::Real}}},
      {"integer(n)", true, {{"n", CoKeyType::Int}}},
      {"int(n)", true, {{"n", CoKeyType::Int}}},
      {"logical(f)", true, {{"f", CoKeyType::Log}}},
      {"char(t)", true, {{"t", CoKeyType::Char}}},
      {"character(t)", true, {{"t", CoKeyType::Char}}},
      {"variant(v)", true, {{"v", CoKeyType::Variant}}},
      {"rea(a)", false, {}},
      {"in(a)", false, {}},
      {"double(a)", false, {}},
      {"x = real(a)", false, {}},
      {"real", false, {}},
      {"(a)", false, {}},
  };
  for (const auto& k : cases) {
    Ctx x;
    x.parse(k.stmt);
    EXPECT_EQ(coDeclareKeys(x.k, x.d, x.s), k.declaration) << k.stmt;
    // Must abort on a mismatch, since the loop below indexes both lists up to the expected size.
    ASSERT_EQ(x.k.keys.size(), k.keys.size()) << k.stmt;
    for (std::size_t i = 0; i < k.keys.size(); ++i) {
      EXPECT_EQ(x.k.keys[i].name, k.keys[i].name) << k.stmt;
      EXPECT_EQ(x.k.keys[i].type, k.keys[i].type) << k.stmt;
    }
  }
}

TEST(CoKeys, FirstDeclarationWins) {
  Ctx x;
  x.parse("int(k)");
  ASSERT_TRUE(coDeclareKeys(x.k, x.d, x.s));
  x.parse("real(K)");
  ASSERT_TRUE(coDeclareKeys(x.k, x.d, x.s));
  // The repeated name is appended, not rejected; the lookup settles the conflict by taking the
  // first entry that matches without regard to letter case.
  EXPECT_EQ(x.k.keys.size(), 2u);
  x.parse("k = 2.6");
  x.k.curkeycheck = CoKeyCheck::Declared;
  EXPECT_EQ(run(x, integer("k")), "3");
  EXPECT_EQ(run(x, real("k")), "error C50 \"k\"");
}

// Parentheses stay part of a value instead of becoming its qualifier, and quotes around a whole
// value go while the comma inside them does not split it. A quote in the middle of a value, as in
// Run (a"b), stays.
TEST(CoKeys, ValuesAsWritten) {
  struct Case {
    const char* stmt;
    std::vector<std::string> values;
  } cases[] = {
      {"t = Run (fast)", {"Run (fast)"}},     {"t = SIN(x)", {"SIN(x)"}},
      {"t = 2*(1+2)", {"2*(1+2)"}},           {"t = a, f(b)", {"a", "f(b)"}},
      {"t = \"a, b\", (c)", {"a, b", "(c)"}}, {"t = Run (a\"b)", {"Run (a\"b)"}},
      {"t = abc, d", {"abc", "d"}},           {"t = (1+2)*3", {"(1+2)*3"}},
  };
  for (const auto& k : cases) {
    Ctx x;
    x.parse(k.stmt);
    const CoStmt w = coStmtValuesAsWritten(x.calc, x.d, x.s);
    EXPECT_EQ(w.values, k.values) << k.stmt;
    EXPECT_EQ(w.name, "T") << k.stmt;
    EXPECT_EQ(w.argtext, "?") << k.stmt;
  }
  Ctx x;
  x.parse("Key(\"In\") = f(x)");
  const CoStmt w = coStmtValuesAsWritten(x.calc, x.d, x.s);
  EXPECT_EQ(w.name, "KEY");
  // A text argument has no number, so the index is -1 and the text keeps its letter case, while
  // the key name is turned to upper case.
  EXPECT_EQ(w.argindex, -1);
  EXPECT_EQ(w.argtext, "In");
  EXPECT_EQ(w.values, std::vector<std::string>{"f(x)"});
  EXPECT_EQ(w.valuetext, "f(x)");
}
