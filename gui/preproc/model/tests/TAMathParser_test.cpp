#include "gui/preproc/model/TAMathParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kNoValue = -12345;  // the row expects a failure

// The texts joined (GCC 12 warns wrongly about operator+ on a literal and a string).
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s += p;
  return s;
}

struct Evaluation {
  bool failed;
  double result;
  int code;  // the code OnError got, 0 when it was not called
  int pos;
  std::vector<std::string> asked;  // the names OnGetVar was asked
};

// Evaluates the text; variables L = 2 and SQRTX = 5 are known.
Evaluation Evaluate(const std::string& text) {
  cw::TAMathParser p;
  Evaluation e{};
  p.OnGetVar = [&](const std::string& name, double& v) {
    e.asked.push_back(name);
    if (name == "L") v = 2;
    if (name == "SQRTX") v = 5;
    return name == "L" || name == "SQRTX";
  };
  int calls = 0;
  p.OnError = [&](int code) {
    e.code = code;
    ++calls;
  };
  p.Expr = text;
  p.Parse();
  EXPECT_LE(calls, 1) << text;
  EXPECT_EQ(p.ErrorCode, e.code) << text;
  e.failed = p.Failed;
  e.result = p.Result;
  e.pos = p.Pos;
  return e;
}

struct Case {
  std::string text;
  double value;  // kNoValue: the evaluation fails
  int code = 0;  // the error code, and the position it points at
  int pos = 0;
};

void Check(const Case& c) {
  const Evaluation e = Evaluate(c.text);
  SCOPED_TRACE(Cat({"\"", c.text, "\""}));
  if (c.value == kNoValue) {
    EXPECT_TRUE(e.failed);
    EXPECT_EQ(e.result, 0);
  } else {
    EXPECT_FALSE(e.failed);
    EXPECT_DOUBLE_EQ(e.result, c.value);
  }
  EXPECT_EQ(e.code, c.code);
  if (c.code != 0) {
    EXPECT_EQ(e.pos, c.pos);
  }
}

TEST(MathParser, GrammarAndErrors) {
  const std::string open12(12, '('), close12(12, ')');
  const Case cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"10-4-3", 3},  // left-associative
      {"12/3/2", 2},
      {"2^3^2", 512},  // right-associative
      {"2*-3", -6},
      {"2^-1", 0.5},
      {"2^0.5", std::sqrt(2.0)},
      {"L*3 + L", 8},
      {"L + l", kNoValue, 3, 5},  // names are asked as written: the owner knows "L" only
      {"7 MOD 3", 1},
      {"7 mod 3", 1},
      {"-7 MOD 3", -1},
      {"7.5 MOD 2", 0},  // 8 mod 2
      {"6.5 MOD 4", 2},  // 6 mod 4: halves to even
      {"2 MOD 3*4", 8},
      {"2+3 MOD 2", 3},
      {"2*3 MOD 4", kNoValue, 4, 5},  // MOD follows only a factor that begins a term
      {"0^2", kNoValue},              // the base is not positive
      {"(-2)^2", kNoValue},
      {"-2^2", kNoValue},  // the minus binds to the base
      {"--2", kNoValue, 3, 2},
      {"5 MOD 0.3", kNoValue},  // the divisor rounds to 0
      {"5/0", kNoValue},
      {".5", 0.5},
      {".5+1", 1.5},
      {"1.5e2", 150},
      {"1.5E+2", 150},
      {"2.", 2},
      {"1e-9999", 0},  // too small: 0
      {"1.2.3", kNoValue, 4, 4},
      {".", kNoValue, 3, 1},
      {"1+.", kNoValue, 3, 3},
      {"(1+2", kNoValue, 6, 5},
      {"SIN 2", kNoValue, 5, 5},
      {"3 4", kNoValue, 4, 3},
      {"", kNoValue, 3, 1},
      {"   ", kNoValue, 3, 4},
      {"2 # 3", kNoValue, 4, 3},
      {"x+1", kNoValue, 3, 1},  // an unknown name
      {"2 !", kNoValue, 4, 3},
      {"!", kNoValue},  // '!' where an operand is expected: a failure without a code
      {"1+!", kNoValue},
      {"1e9999", kNoValue, 7, 1},  // too large for a double
      {"2+1E", kNoValue, 7, 4},    // the conversion stops at the E
      {"2+.5e-", kNoValue, 7, 5},
      {"1e308*10", kNoValue},  // an infinite result
      {Cat({open12, "7", close12}), 7},
      {Cat({"(", open12, "7", close12, ")"}), kNoValue, 1, 15},  // at the innermost ')'
      {"sqrt(16)", 4},
      {"SqRt(16)", 4},
      {"SQRTX", 5},
      {"SQRT(16", kNoValue, 6, 8},
  };
  for (const Case& c : cases) Check(c);
  EXPECT_EQ(Evaluate("SQRTX").asked, std::vector<std::string>{"SQRTX"});
  EXPECT_EQ(Evaluate("L + l").asked, (std::vector<std::string>{"L", "l"}));
}

TEST(MathParser, Functions) {
  const double pi = std::acos(-1.0);
  const Case cases[] = {
      {"ABS(-3)", 3},
      {"ATAN(1)", pi / 4},
      {"COS(0)", 1},
      {"SIN(0.5)", std::sin(0.5)},
      {"TAN(0.5)", std::sin(0.5) / (std::cos(0.5) + 1e-10)},
      {"EXP(1)", std::exp(1.0)},
      {"LOG(EXP(2))", 2},
      {"LOG10(1000)", std::log(1000.0) / 2.302585092994046},
      {"ROUND(2.5)", 2},
      {"ROUND(3.5)", 4},
      {"INT(-2.5)", -2},
      {"INT(-2.6)", -3},
      {"TRUNC(-2.7)", -2},
      {"SQRT(2)", std::sqrt(2.0)},
      {"SQR(-3)", 9},
      {"TANH(-30)", -1},
      {"TANH(30)", 1},
      {"TANH(0.5)", std::tanh(0.5)},
      {"ASIN(1)", 1.5707964f},
      {"ASIN(-1)", -1.5707964f},
      {"ASIN(0.5)", static_cast<float>(pi / 6)},
      {"ASIN(-0.5)", static_cast<float>(-pi / 6)},
      {"ACOS(0)", 1.5707964f},  // the arc cosine, in single precision
      {"ACOS(1)", 0},
      {"ACOS(-1)", static_cast<float>(pi)},
      {"ACOS(0.5)", static_cast<float>(pi / 3)},
      // Each function's domain: a failure without a code.
      {"COS(1e19)", kNoValue},
      {"SIN(-1e19)", kNoValue},
      {"EXP(11357)", kNoValue},
      {"EXP(800)", kNoValue},  // within the range, but infinite
      {"LOG(0)", kNoValue},
      {"LOG10(-1)", kNoValue},
      {"ROUND(2e9)", kNoValue},
      {"INT(-2e9)", kNoValue},
      {"TRUNC(1e10)", kNoValue},
      {"SQRT(-1)", kNoValue},
      {"SQR(1e200)", kNoValue},
      {"ASIN(2)", kNoValue},
      {"ACOS(-1.5)", kNoValue},
  };
  for (const Case& c : cases) Check(c);
  EXPECT_EQ(cw::ArcSin(1), static_cast<double>(1.5707964f));
  EXPECT_TRUE(std::isnan(cw::ArcSin(2)));
}

TEST(MathParser, ErrorTexts) {
  EXPECT_EQ(cw::ParserErrorText(1), "Переполнение стека Калькулятора.");
  EXPECT_EQ(cw::ParserErrorText(2), "Bad cell range.");
  EXPECT_EQ(cw::ParserErrorText(3), "Ожидается выражение.");
  EXPECT_EQ(cw::ParserErrorText(4), "Ожидается оператор.");
  EXPECT_EQ(cw::ParserErrorText(5), "Ожидается открывающая скобка.");
  EXPECT_EQ(cw::ParserErrorText(6), "Ожидается оператор или закрывающая скобка.");
  EXPECT_EQ(cw::ParserErrorText(7), "Недопустимое числовое выражение.");
  for (int code : {8, 9, 10}) EXPECT_EQ(cw::ParserErrorText(code), "???");
}

// A double printed with "%.17g" evaluates back to itself, whatever its magnitude.
TEST(MathParser, PrintedDoublesReadBack) {
  std::mt19937_64 gen(20240611);
  std::uniform_int_distribution<int> exponent(-320, 308);
  std::uniform_real_distribution<double> mantissa(1, 10);
  for (int k = 0; k < 2000; ++k) {
    const double v = (k % 2 ? -1 : 1) * mantissa(gen) * std::pow(10.0, exponent(gen));
    if (!std::isfinite(v)) continue;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    const Evaluation e = Evaluate(text);
    ASSERT_FALSE(e.failed) << text;
    ASSERT_EQ(e.result, v) << text;
  }
}

// A random expression of numbers, variables, the operators, unary minus and functions.
std::string RandomExpression(std::mt19937& gen, int depth) {
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
  if (depth == 0 || pick(3) == 0) {
    const char* atoms[] = {"1", "2.5", ".5", "3", "L", "0", "7", "1.5e1", "SQRTX"};
    return atoms[pick(9)];
  }
  const char* ops[] = {"+", "-", "*", "/", "^", " MOD "};
  const char* functions[] = {"SIN", "SQRT", "LOG", "ABS", "ROUND", "TANH", "ACOS"};
  switch (pick(4)) {
    case 0:
      return Cat({"-", RandomExpression(gen, depth - 1)});
    case 1:
      return Cat({functions[pick(7)], "(", RandomExpression(gen, depth - 1), ")"});
    case 2:
      return Cat({"(", RandomExpression(gen, depth - 1), ")"});
    default:
      return Cat(
          {RandomExpression(gen, depth - 1), ops[pick(6)], RandomExpression(gen, depth - 1)});
  }
}

// (e) is e, as long as the stack holds both.
TEST(MathParser, ParenthesesKeepTheValue) {
  std::mt19937 gen(7);
  int compared = 0;
  for (int k = 0; k < 3000; ++k) {
    const std::string e = RandomExpression(gen, 4);
    const Evaluation plain = Evaluate(e), wrapped = Evaluate(Cat({"(", e, ")"}));
    if (plain.code == 1 || wrapped.code == 1) continue;
    SCOPED_TRACE(e);
    ++compared;
    EXPECT_EQ(wrapped.failed, plain.failed);
    // An operator where none may follow is error 4 at the top level, 6 within parentheses.
    EXPECT_EQ(wrapped.code, plain.code == 4 ? 6 : plain.code);
    if (plain.code != 0) {
      EXPECT_EQ(wrapped.pos, plain.pos + 1);
    }
    if (!plain.failed) {
      EXPECT_EQ(wrapped.result, plain.result);
    }
  }
  EXPECT_GT(compared, 2000);
}

}  // namespace
