// The built-in functions and operators of the formula language, in one table for its two
// evaluators: the compile-time evaluator (ftools/atCalc.h) and the solver's calculator
// (ftools/atByteCode.h). Names, argument counts and numbers are here, and so is the value of
// each, in single precision. The evaluators differ only where the language says so
// (FormulaRules): INT truncates at compile time and rounds in the solver, TWO asks for an
// exact 1 or 0 at compile time, and the square root of a negative value is an error at
// compile time and not-a-number in the solver. Each evaluator turns a FormulaFault into its
// own code.
#pragma once

#include <cmath>
#include <string_view>

namespace ft {

// Single-precision rules shared by both evaluators.
namespace bcmath {
inline constexpr float eps = 1e-24f;
// nearest integer, halves away from zero
inline float nearest(float x) {
  return std::round(x);
}
// in double precision, rounded to float
inline float power(float a, float b) {
  return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
}
// 1 above 20, -1 below -20, else (e^2x-1)/(e^2x+1)
inline float tanh20(float x) {
  if (x > 20.0f) return 1.0f;
  if (x < -20.0f) return -1.0f;
  const float e = std::exp(2.0f * x);
  return (e - 1.0f) / (e + 1.0f);
}
// |a| with the sign of b; |a| when b is 0
inline float sign(float a, float b) {
  const float m = std::fabs(a);
  if (b == 0.0f) return m;
  return std::copysign(m, b);
}
inline float fmax(float a, float b) {
  return b > a ? b : a;
}
inline float fmin(float a, float b) {
  return b < a ? b : a;
}
}  // namespace bcmath

// Numbers of the built-in functions: entries 1 to 24 of the calculator's function table, in
// this order; the solver's functions follow from 25.
// clang-format off
enum FormulaFunction : int {
  fnSin = 1, fnCos, fnAsin, fnAcos, fnExp, fnLog, fnTwo, fnGe, fnGt, fnLe, fnLt, fnAtan,
  fnTan, fnAbs, fnSqr, fnSqrt, fnInt, fnSign, fnLog10, fnMax, fnMin, fnEq, fnNe, fnTanh,
};
// clang-format on
inline constexpr int formulaNumBuiltins = fnTanh;

struct FormulaBuiltin {
  std::string_view name;
  int nargs;
};
// Entry n - 1 describes function n.
inline constexpr FormulaBuiltin formulaBuiltins[formulaNumBuiltins] = {
    {"SIN", 1},   {"COS", 1}, {"ASIN", 1}, {"ACOS", 1}, {"EXP", 1}, {"LOG", 1},
    {"TWO", 3},   {"GE", 2},  {"GT", 2},   {"LE", 2},   {"LT", 2},  {"ATAN", 1},
    {"TAN", 1},   {"ABS", 1}, {"SQR", 1},  {"SQRT", 1}, {"INT", 1}, {"SIGN", 2},
    {"LOG10", 1}, {"MAX", 2}, {"MIN", 2},  {"EQ", 2},   {"NE", 2},  {"TANH", 1},
};

// Numbers of the operators (the OperID of an operator command).
enum FormulaOperator : int { operAdd = 1, operSub, operDiv, operMul, operPow };
inline constexpr std::string_view formulaOperators = "+-/*^";  // sign of operator n at n - 1

// The number of a built-in function by its upper-case name; 0 for any other name.
constexpr int formulaBuiltinNumber(std::string_view name) {
  for (int k = 0; k < formulaNumBuiltins; ++k)
    if (formulaBuiltins[k].name == name) return k + 1;
  return 0;
}

// The number of an operator by its sign; 0 for any other character.
constexpr int formulaOperatorNumber(char c) {
  const std::size_t k = formulaOperators.find(c);
  return k == std::string_view::npos ? 0 : static_cast<int>(k) + 1;
}

// Why a function or operator gives no value.
enum class FormulaFault {
  None,
  DivZero,       // division by a value within eps of zero
  NotPositive,   // LOG or LOG10 of a value not above eps
  ArgRange,      // ASIN or ACOS of a value above 1 in magnitude
  NegativeRoot,  // SQRT of a negative value (compile time)
  NotLogical,    // TWO with a third argument neither 1 nor 0 (compile time)
  Unknown,       // no such function or operator number
};

enum class FormulaRules { CompileTime, RunTime };

// Function n on its arguments a[0 .. nargs-1].
template <FormulaRules R>
inline FormulaFault formulaFunction(int n, const float* a, float& r) {
  using namespace bcmath;
  constexpr bool runTime = R == FormulaRules::RunTime;
  const float x = a[0];
  switch (n) {
    case fnSin:
      r = std::sin(x);
      break;
    case fnCos:
      r = std::cos(x);
      break;
    case fnAsin:
    case fnAcos:
      if (std::fabs(x) > 1.0f) return FormulaFault::ArgRange;
      r = n == fnAsin ? std::asin(x) : std::acos(x);
      break;
    case fnExp:
      r = std::exp(x);
      break;
    case fnLog:
    case fnLog10:
      if (x <= eps) return FormulaFault::NotPositive;
      r = n == fnLog ? std::log(x) : std::log10(x);
      break;
    case fnTwo:
      if constexpr (runTime) {
        r = nearest(a[2]) != 0.0f ? a[0] : a[1];
      } else {
        if (a[2] != 1.0f && a[2] != 0.0f) return FormulaFault::NotLogical;
        r = a[2] == 1.0f ? a[0] : a[1];
      }
      break;
    case fnGe:
      r = a[0] >= a[1] ? 1.0f : 0.0f;
      break;
    case fnGt:
      r = a[0] > a[1] ? 1.0f : 0.0f;
      break;
    case fnLe:
      r = a[0] <= a[1] ? 1.0f : 0.0f;
      break;
    case fnLt:
      r = a[0] < a[1] ? 1.0f : 0.0f;
      break;
    case fnAtan:
      r = std::atan(x);
      break;
    case fnTan:
      r = std::tan(x);
      break;
    case fnAbs:
      r = std::fabs(x);
      break;
    case fnSqr:
      r = x * x;
      break;
    case fnSqrt:
      if (!runTime && x < 0.0f) return FormulaFault::NegativeRoot;
      r = std::sqrt(x);
      break;
    case fnInt:
      r = runTime ? nearest(x) : std::trunc(x);
      break;
    case fnSign:
      r = sign(a[0], a[1]);
      break;
    case fnMax:
      r = bcmath::fmax(a[0], a[1]);
      break;
    case fnMin:
      r = bcmath::fmin(a[0], a[1]);
      break;
    case fnEq:
      r = a[0] == a[1] ? 1.0f : 0.0f;
      break;
    case fnNe:
      r = a[0] != a[1] ? 1.0f : 0.0f;
      break;
    case fnTanh:
      r = tanh20(x);
      break;
    default:
      return FormulaFault::Unknown;
  }
  return FormulaFault::None;
}

// Operator n on a and b.
inline FormulaFault formulaOperator(int n, float a, float b, float& r) {
  switch (n) {
    case operAdd:
      r = a + b;
      break;
    case operSub:
      r = a - b;
      break;
    case operDiv:
      if (std::fabs(b) <= bcmath::eps) return FormulaFault::DivZero;
      r = a / b;
      break;
    case operMul:
      r = a * b;
      break;
    case operPow:
      r = bcmath::power(a, b);
      break;
    default:
      return FormulaFault::Unknown;
  }
  return FormulaFault::None;
}

}  // namespace ft
