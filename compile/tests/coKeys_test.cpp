// In-process checks of the typed keys: declaration lines, the key check of standard and user
// sections, the typed readers with their array forms, and the logical rule. Messages read
// "C<N>"; a finding's text is the console line (no file name, no line number).
#include <gtest/gtest.h>

#include <functional>

#include "compile/coKeys.h"
#include "compile/coReader.h"
#include "ftools/atStop.h"

using namespace co;

namespace {

struct Ctx {
  CoContext c;
  Ctx() {
    c.msgs.compiler.assign(201, "");
    c.msgs.calc.assign(19, "");
    for (int n = 1; n <= 200; ++n) {
      std::string t = "C";
      t += std::to_string(n);
      c.msgs.compiler[n] = t;
      if (n <= 18) c.msgs.calc[n] = t;
    }
  }
};

// What a reader did: "false", the value read, or the finding's text.
using Reader = std::function<std::string(CoContext&)>;

std::string run(CoContext& c, const Reader& r) {
  testing::internal::CaptureStdout();
  std::string got;
  try {
    got = r(c);
  } catch (const ft::StopError&) {
    got = testing::internal::GetCapturedStdout();
    if (!got.empty() && got.back() == '\n') got.pop_back();
    if (got.rfind(" : ", 0) == 0) got.erase(0, 3);
    return "error " + got;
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
  return [key](CoContext& c) {
    float v = -99;
    return coReadReal(c, key, v) ? num(v) : "false";
  };
}
Reader integer(const char* key) {
  return [key](CoContext& c) {
    std::int32_t v = -99;
    return coReadInt(c, key, v) ? std::to_string(v) : "false";
  };
}
Reader logical(const char* key) {
  return [key](CoContext& c) {
    bool v = false;
    return coReadLogical(c, key, v) ? (v ? "T" : "F") : "false";
  };
}
Reader text(const char* key, std::size_t len) {
  return [key, len](CoContext& c) {
    std::string v = "old";
    return coReadText(c, key, v, len) ? "[" + v + "]" : "false";
  };
}
// Item readers into three elements: the elements after the read.
Reader realitem(const char* key) {
  return [key](CoContext& c) {
    float v[3] = {0, 0, 0};
    if (!coReadRealItem(c, key, v)) return std::string("false");
    return num(v[0]) + "," + num(v[1]) + "," + num(v[2]);
  };
}
Reader intitem(const char* key) {
  return [key](CoContext& c) {
    std::int32_t v[3] = {0, 0, 0};
    if (!coReadIntItem(c, key, v)) return std::string("false");
    return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]);
  };
}
Reader logitem(const char* key) {
  return [key](CoContext& c) {
    bool v[3] = {false, false, false};
    if (!coReadLogicalItem(c, key, v)) return std::string("false");
    return std::string(v[0] ? "T" : "F") + (v[1] ? "T" : "F") + (v[2] ? "T" : "F");
  };
}
Reader textitem(const char* key) {
  return [key](CoContext& c) {
    std::string v[3];
    if (!coReadTextItem(c, key, v, 8)) return std::string("false");
    return v[0] + "," + v[1] + "," + v[2];
  };
}

struct ReadCase {
  const char* stmt;
  int keycheck;  // 1 standard section, 0 user section
  Reader read;
  std::string want;
};

}  // namespace

TEST(CoKeys, TypedReaders) {
  // declared for the user-section cases: r real, n integer, f logical, t character
  const ReadCase cases[] = {
      // the key check: name, letter case, declared type in a user section
      {"x = 1", 1, real("y"), "false"},
      {"x = 2*3", 1, real("X"), "6"},
      {"R = 2", 0, real("r"), "2"},
      {"n = 2", 0, real("n"), "error C50 \"n\""},
      {"q = 2", 0, real("q"), "error C50 \"q\""},
      {"n = 2.5", 0, integer("N"), "3"},
      // real and integer values: one value, no argument; a qualifier is part of the formula
      {"x = SIN(0)", 1, real("x"), "0"},
      {"x = 2*(1+2)", 1, real("x"), "6"},
      {"x = 1, 2", 1, real("x"), "error C48 \"x\""},
      {"x = MAX(1, 2)", 1, real("x"), "error C48 \"x\""},
      {"x = \"MAX(1, 2)\"", 1, real("x"), "2"},
      {"x(1) = 2", 1, real("x"), "error C48 \"x\""},
      {"x = zz", 1, real("x"), "error C53C3 (ZZ)"},
      {"x = -2.5", 1, integer("x"), "-3"},
      {"x = 2.49", 1, integer("x"), "2"},
      // logicals
      {"x = Yes", 1, logical("x"), "T"},
      {"x = .t.", 1, logical("x"), "T"},
      {"x = TRUE", 1, logical("x"), "T"},
      {"x = no", 1, logical("x"), "F"},
      {"x = .False.", 1, logical("x"), "F"},
      {"x = 1", 1, logical("x"), "error C48 \"X\""},
      {"x = .", 1, logical("x"), "error C48 \"X\""},
      {"x =", 1, logical("x"), "error C48 \"X\""},
      {"x(1) = T", 1, logical("x"), "error C48 \"x\""},
      {"x = f(T)", 1, logical("x"), "error C48 \"x\""},
      {"f = y", 0, logical("f"), "T"},
      {"f = y", 0, text("f", 8), "error C50 \"f\""},
      // texts: value 1, cut to the variable
      {"x = abc", 1, text("x", 8), "[abc]"},
      {"x = abcdef", 1, text("x", 3), "[abc]"},
      {"x = \"a, b\"", 1, text("x", 8), "[a, b]"},
      {"x = a, b", 1, text("x", 8), "[a]"},
      {"x = Run (fast)", 1, text("x", 16), "error C48 \"x\""},
      {"x(\"a\") = b", 1, text("x", 8), "error C48 \"x\""},
      {"t = %s%!", 0, text("t", 16), "[a, b!]"},
      {"t = %nope%", 0, text("t", 16), "error t: C12 (nope)"},
      // array forms: Key(i) = value into element i of three
      {"x(2) = 1.5", 1, realitem("x"), "0,1.5,0"},
      {"x(3) = 2.5", 1, intitem("x"), "0,0,3"},
      {"x(1) = .t.", 1, logitem("x"), "TFF"},
      {"x(3) = ab", 1, textitem("x"), ",,ab"},
      {"x(0) = 5", 1, realitem("x"), "error C52 \"x\""},
      {"x(4) = 5", 1, intitem("x"), "error C52 \"x\""},
      {"x = 5", 1, realitem("x"), "error C52 \"x\""},
      {"x(\"a\") = 5", 1, realitem("x"), "error C52 \"x\""},
      {"x(1) = 1, 2", 1, realitem("x"), "error C48 \"x\""},
      {"x(1) = f(T)", 1, logitem("x"), "error C48 \"x\""},
      {"r(2) = 4", 0, realitem("r"), "0,4,0"},
      {"r(2) = 4", 0, intitem("r"), "error C50 \"r\""},
  };
  for (const auto& k : cases) {
    Ctx x;
    CoContext& c = x.c;
    ft::atCalcDefineMacro(c.calc, "s", 3);
    ft::atCalcSetMacro(c.calc, "s", "a, b");
    c.keys = {{"r", kKeyReal}, {"n", kKeyInt}, {"f", kKeyLog}, {"t", kKeyChar}};
    coParseStmt(c, k.stmt);
    c.curkeycheck = k.keycheck;
    EXPECT_EQ(run(c, k.read), k.want) << k.stmt;
  }
}

TEST(CoKeys, DeclarationLines) {
  struct Case {
    const char* stmt;
    bool declaration;
    std::vector<CoKey> keys;
  } cases[] = {
      {"real(a, b)", true, {{"a", kKeyReal}, {"b", kKeyReal}}},
      {"REAL(A)", true, {{"A", kKeyReal}}},
      {"integer(n)", true, {{"n", kKeyInt}}},
      {"int(n)", true, {{"n", kKeyInt}}},
      {"logical(f)", true, {{"f", kKeyLog}}},
      {"char(t)", true, {{"t", kKeyChar}}},
      {"character(t)", true, {{"t", kKeyChar}}},
      {"variant(v)", true, {{"v", kKeyVariant}}},
      {"rea(a)", false, {}},
      {"in(a)", false, {}},
      {"double(a)", false, {}},
      {"x = real(a)", false, {}},
      {"real", false, {}},
      {"(a)", false, {}},
  };
  for (const auto& k : cases) {
    Ctx x;
    coParseStmt(x.c, k.stmt);
    EXPECT_EQ(coDeclareKeys(x.c), k.declaration) << k.stmt;
    ASSERT_EQ(x.c.keys.size(), k.keys.size()) << k.stmt;
    for (std::size_t i = 0; i < k.keys.size(); ++i) {
      EXPECT_EQ(x.c.keys[i].name, k.keys[i].name) << k.stmt;
      EXPECT_EQ(x.c.keys[i].type, k.keys[i].type) << k.stmt;
    }
  }
}

TEST(CoKeys, FirstDeclarationWins) {
  Ctx x;
  CoContext& c = x.c;
  coParseStmt(c, "int(k)");
  ASSERT_TRUE(coDeclareKeys(c));
  coParseStmt(c, "real(K)");
  ASSERT_TRUE(coDeclareKeys(c));
  EXPECT_EQ(c.keys.size(), 2u);
  coParseStmt(c, "k = 2.6");
  c.curkeycheck = 0;
  EXPECT_EQ(run(c, integer("k")), "3");
  EXPECT_EQ(run(c, real("k")), "error C50 \"k\"");
}

TEST(CoKeys, ValuesAsWritten) {
  struct Case {
    const char* stmt;
    std::vector<std::string> values;
  } cases[] = {
      {"t = Run (fast)", {"Run (fast)"}},
      {"t = SIN(x)", {"SIN(x)"}},
      {"t = 2*(1+2)", {"2*(1+2)"}},
      {"t = a, f(b)", {"a", "f(b)"}},
      {"t = \"a, b\", (c)", {"a, b", "(c)"}},
      {"t = Run (a\"b)", {"Run (a\"b)"}},
      {"t = abc, d", {"abc", "d"}},
      {"t = (1+2)*3", {"(1+2)*3"}},
  };
  for (const auto& k : cases) {
    Ctx x;
    coParseStmt(x.c, k.stmt);
    coStmtValuesAsWritten(x.c);
    EXPECT_EQ(x.c.rd.stmt.values, k.values) << k.stmt;
    EXPECT_EQ(x.c.rd.stmt.name, "T") << k.stmt;
    EXPECT_EQ(x.c.rd.stmt.argtext, "?") << k.stmt;
  }
  Ctx x;
  coParseStmt(x.c, "Key(\"In\") = f(x)");
  coStmtValuesAsWritten(x.c);
  EXPECT_EQ(x.c.rd.stmt.name, "KEY");
  EXPECT_EQ(x.c.rd.stmt.argindex, -1);
  EXPECT_EQ(x.c.rd.stmt.argtext, "In");
  EXPECT_EQ(x.c.rd.stmt.values, std::vector<std::string>{"f(x)"});
  EXPECT_EQ(x.c.rd.stmt.valuetext, "f(x)");
}
