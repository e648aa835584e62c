/*
 * Evaluates a formula in one variable while reading it, without building a tree. Evaluate calls
 * Calc, which normalises the text and starts the descent through Expression, Term and Factor; they
 * share the text and the position ExprPos, and each reader leaves ExprPos behind what it has
 * taken. Arithmetic goes through small checked helpers that throw FloatFault, while mistakes in
 * the formula throw EAParserError. Evaluate catches both, shows a message and returns false.
 */
#include "gui/editors/contourpad/TAMathParser.h"

#include <locale.h>

#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gui/common/kvServices.h"

namespace contourpad {

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kLn10 = 2.302585092994046;
// Largest exponent magnitude that RaisePower may cast to int.
constexpr double kMaxIntExponent = 2147483647;

// The texts of the faults shown after "Ошибка системы:".
constexpr const char* kOverflow = "Переполнение";
constexpr const char* kInvalid = "Недопустимая операция";
constexpr const char* kZeroDivide = "Деление на нуль";

constexpr const char* kSyntax = "Синтаксическая ошибка";
constexpr const char* kBracket = "Не хватает скобки";
constexpr const char* kLogArgument = "Выражение под логарифмом меньше нуля";
constexpr const char* kRootArgument = "Выражение под корнем меньше нуля";
constexpr const char* kFunctionFault = "Ошибка в операции с плавающей точкой";

// The functions in the order their names are tried: SQRT before SQR, TANH after TAN (which
// needs the bracket right after its name, so TANH( is never TAN).
enum class Function {
  Arctan,
  Cos,
  Sin,
  Tan,
  Abs,
  Exp,
  Ln,
  Log,
  Sqrt,
  Sqr,
  Int,
  Frac,
  Trunc,
  Round,
  Arcsin,
  Arccos,
  Sign,
  Not,
  Tanh,
  Sinh,
  Cosh
};
// ReadFunction turns an index into this table into a Function value, so the order has to match the
// enum. A new function needs an entry in both and a case in Apply.
constexpr std::array<const char*, 21> kFunctionNames = {
    "ARCTAN", "COS",   "SIN",   "TAN",    "ABS",    "EXP",  "LN",  "LOG",  "SQRT", "SQR", "INT",
    "FRAC",   "TRUNC", "ROUND", "ARCSIN", "ARCCOS", "SIGN", "NOT", "TANH", "SINH", "COSH"};

[[noreturn]] void Fault(const char* text) {
  throw FloatFault(text);
}

// Each operation on finite operands, with the fault its result would raise. Every value the
// evaluator holds is finite, so an infinite result is an overflow.
double Checked(double v) {
  // Infinity minus infinity and similar forms give NaN, an invalid operation; a product such as
  // 1e200 * 1e200 gives infinity, an overflow.
  if (!std::isfinite(v)) Fault(std::isnan(v) ? kInvalid : kOverflow);
  return v;
}
double Add(double a, double b) {
  return Checked(a + b);
}
double Sub(double a, double b) {
  return Checked(a - b);
}
double Mul(double a, double b) {
  return Checked(a * b);
}
double Div(double a, double b) {
  if (b == 0) Fault(a == 0 ? kInvalid : kZeroDivide);
  return Checked(a / b);
}
double Sqrt(double a) {
  if (a < 0) Fault(kInvalid);
  return std::sqrt(a);
}
double Ln(double a) {
  if (a < 0) Fault(kInvalid);
  if (a == 0) Fault(kZeroDivide);
  return std::log(a);
}
double Exp(double a) {
  return Checked(std::exp(a));
}
// An integral value through a signed 64-bit integer: outside its range an invalid operation.
std::int64_t ToInt64(double a) {
  // The upper bound is excluded because 2 to the 63rd does not fit, and the negated form of the
  // test also rejects NaN.
  if (!(a >= -9223372036854775808.0 && a < 9223372036854775808.0)) Fault(kInvalid);
  return static_cast<std::int64_t>(a);
}
double ViaInt64(double a) {
  return static_cast<double>(ToInt64(a));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number text (digits, '.', 'E' and signs) in the C locale's notation, whole; false
// when it is none. A value beyond the double range overflows; one below it underflows to a
// subnormal or zero, which is no fault.
bool ConvertNumber(const std::string& text, double& v) {
  // A fixed locale keeps '.' as the decimal point whatever the user's settings are. It is created
  // once and kept for the life of the process.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  errno = 0;
  v = strtod_l(text.c_str(), &end, c);
  // Conversion has to use up the whole text, so "1.2.3" is refused and not read as 1.2.
  if (text.empty() || end != text.c_str() + text.size()) return false;
  if (errno == ERANGE && std::isinf(v)) Fault(kOverflow);
  return true;
}

// Computes one function of a finite argument. Errors of domain with a text of their own are raised
// as parser errors here; other faults leave as FloatFault and are given a general text by Factor.
double Apply(Function f, double a) {
  switch (f) {
    case Function::Arctan:
      return std::atan(a);
    case Function::Cos:
      return std::cos(a);
    case Function::Sin:
      return std::sin(a);
    case Function::Tan: {
      const double c = std::cos(a);
      if (c == 0) RaiseParserError(kZeroDivide);
      return Div(std::sin(a), c);
    }
    case Function::Abs:
      return std::fabs(a);
    case Function::Exp:
      return Exp(a);
    case Function::Ln:
    case Function::Log:
      if (a <= 0) RaiseParserError(kLogArgument);
      return f == Function::Ln ? std::log(a) : std::log(a) / kLn10;
    case Function::Sqrt:
      if (a < 0) RaiseParserError(kRootArgument);
      return std::sqrt(a);
    case Function::Sqr:
      return Mul(a, a);
    case Function::Int:
    case Function::Round:
      // INT rounds just as ROUND does: 2.7 gives 3 and 2.5 gives 2. TRUNC is the one that cuts,
      // giving 2 for both.
      return ViaInt64(std::nearbyint(a));  // ties to even
    case Function::Frac:
      return a - std::trunc(a);
    case Function::Trunc:
      return ViaInt64(std::trunc(a));
    case Function::Arcsin:
    case Function::Arccos: {
      // the formulas as they stand: |a| > 1 and a = -1 fault
      const double t = a == 1 ? kHalfPi : std::atan(Div(a, Sqrt(Sub(1, Mul(a, a)))));
      return f == Function::Arcsin ? t : kHalfPi - t;
    }
    case Function::Sign:
      return a > 0 ? 1 : a < 0 ? -1 : a;
    case Function::Not:
      // A bitwise complement of the integer part, not a logical negation: NOT(0) is -1 and NOT(5)
      // is -6.
      return static_cast<double>(~ToInt64(std::trunc(a)));
    case Function::Tanh:
    case Function::Sinh:
    case Function::Cosh: {
      // Both exponentials are needed, so an argument beyond about 709 in either direction
      // overflows, for TANH too, although its value would be close to 1 or -1.
      const double ea = Exp(a), eb = Exp(-a);
      if (f == Function::Tanh) return Div(Sub(ea, eb), Add(ea, eb));
      return Mul(f == Function::Sinh ? Sub(ea, eb) : Add(ea, eb), 0.5);
    }
  }
  return 0;  // every function has its case above
}

}  // namespace

// Values between the largest single and the midpoint above it round down to it.
float NarrowToSingle(double v) {
  // The range is tested before the cast because converting a double outside the range of float is
  // undefined. NaN fails both comparisons and ends as an overflow.
  if (std::fabs(v) <= FLT_MAX) return static_cast<float>(v);
  if (std::fabs(v) < 0x1.ffffffp127) return v > 0 ? FLT_MAX : -FLT_MAX;
  Fault(kOverflow);
}

void RaiseParserError(const std::string& message) {
  throw EAParserError(message);
}

// Raises by repeated squaring. For 2 to the 10th, x becomes 4 and enters the result, then x
// becomes 16 and 256 and the result 1024. A square is taken only when a later product uses it, so
// no needless one can overflow.
double IntegerPower(double x, int n) {
  double result = 1;
  // The magnitude is held in 64 bits because the lowest int has no positive counterpart in int.
  std::int64_t m = n < 0 ? -static_cast<std::int64_t>(n) : n;
  while (m > 0) {
    while (m % 2 == 0) {
      m /= 2;
      x = Mul(x, x);
    }
    --m;
    result = Mul(result, x);
  }
  // The reciprocal is taken last, so 10 to the -400th fails with an overflow of the positive power
  // and does not become 0.
  return n < 0 ? Div(1, result) : result;
}

// Whole exponents are multiplied out, which allows negative bases: -2 to the 3rd is -8. Other
// exponents go through the logarithm, where a negative base is an invalid operation. Any base to
// the power 0 is 1, even 0.
double RaisePower(double x, double y) {
  if (y == 0) return 1;
  if (x == 0 && y > 0) return 0;
  if (y == std::trunc(y) && std::fabs(y) <= kMaxIntExponent)
    return IntegerPower(x, static_cast<int>(y));
  return Exp(Mul(Ln(x), y));
}

bool TAMathParser::Evaluate(std::string_view text, float x, float& y) {
  QString message;
  try {
    TAMathParser parser;
    parser.VarValue = x;
    // The assignment comes last, so y keeps its old value when anything fails.
    y = NarrowToSingle(parser.Calc(text));
    return true;
  } catch (const EAParserError& e) {
    message = QString("Ошибка вычисления:\n") + QString::fromUtf8(e.what());
  } catch (const std::exception& e) {
    message = QString("Ошибка системы:\n") + QString::fromUtf8(e.what());
  }
  gui::MessageDlg(message, QMessageBox::Critical, QMessageBox::Yes);
  return false;
}

// Drops blanks and control characters and raises ASCII letters to capitals, so "1 2" is read as
// 12. The bracket count compares totals only; a text such as ")(" passes it and is refused by
// Factor.
double TAMathParser::Calc(std::string_view text) {
  ExprText.clear();
  int depth = 0;
  for (const char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (static_cast<unsigned char>(c) > ' ')
      ExprText += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (depth != 0) RaiseParserError(kBracket);
  // The closing zero gives the readers an end mark that also counts as a delimiter.
  ExprText += '\0';
  ExprPos = 1;
  return Expression();
}

char TAMathParser::CurrentChar() const {
  return ExprPos >= 1 && ExprPos <= static_cast<int>(ExprText.size()) ? ExprText[ExprPos - 1]
                                                                      : '\0';
}

void TAMathParser::Advance() {
  ++ExprPos;
}

bool TAMathParser::IsDelimiterAt(int pos) const {
  const char c = pos >= 1 && pos <= static_cast<int>(ExprText.size()) ? ExprText[pos - 1] : '\0';
  // The zero character is caught by the first test; strchr would otherwise find it as the end of
  // its own string.
  return static_cast<unsigned char>(c) <= ' ' || std::strchr(")*+-/^", c) != nullptr;
}

double TAMathParser::Expression() {
  double value = Term();
  // Terms are combined from left to right, so 10-4-3 is 3.
  while (CurrentChar() == '+' || CurrentChar() == '-') {
    const char op = CurrentChar();
    Advance();
    const double term = Term();
    value = op == '+' ? Add(value, term) : Sub(value, term);
  }
  const char c = CurrentChar();
  // A nested call stops at its closing bracket and leaves it to Factor. A character outside this
  // list cannot follow a term.
  if (c != '\0' && std::strchr("),<=>", c) == nullptr) RaiseParserError(kSyntax);
  return value;
}

double TAMathParser::Term() {
  double value = Factor();
  // All three operators have the same rank and run from left to right: 2*3^2 is 36, not 18.
  // Brackets are needed for any other order.
  for (char op = CurrentChar(); op == '*' || op == '/' || op == '^'; op = CurrentChar()) {
    Advance();
    if (op == '/') {
      // a fault of the divisor's factor or of the division is a division fault; an error of
      // the expression in the divisor passes as it is
      try {
        value = Div(value, Factor());
      } catch (const FloatFault&) {
        RaiseParserError(kZeroDivide);
      }
    } else {
      const double factor = Factor();
      value = op == '*' ? Mul(value, factor) : RaisePower(value, factor);
    }
  }
  return value;
}

double TAMathParser::Factor() {
  const auto closingBracket = [this] {
    if (CurrentChar() != ')') RaiseParserError(kBracket);
    Advance();
  };
  double value = 0;
  if (CurrentChar() == '(') {
    Advance();
    value = Expression();
    closingBracket();
    return value;
  }
  // A constant is tried before a function. EXP( is not mistaken for E because a constant has to be
  // followed by a delimiter.
  if (ReadNumber(value) || ReadConstant(value)) return value;
  int function = 0;
  if (!ReadFunction(function)) RaiseParserError(kSyntax);
  // ReadFunction has checked that the opening bracket stands here, so it is skipped without a
  // test.
  Advance();
  const double argument = Expression();
  // The argument is evaluated outside the try, so its own faults keep their text and only those of
  // this function are renamed.
  try {
    value = Apply(static_cast<Function>(function), argument);
  } catch (const FloatFault&) {
    RaiseParserError(kFunctionFault);
  }
  closingBracket();
  return value;
}

// Collects a number with its optional sign and fills in the zeros that may be left out: ".5"
// becomes "0.5", "5." becomes "5.0" and "1.E3" becomes "1.0E3". As a sign is accepted only with
// digits, -1*X is valid but -X is a syntax error, and -2^2 is 4.
bool TAMathParser::ReadNumber(double& value) {
  value = 0;
  const int start = ExprPos;
  char c = CurrentChar();
  if (c != '+' && c != '-' && c != '.' && !IsDigit(c)) return false;
  std::string text = c == '.' ? "0." : std::string(1, c);
  Advance();
  if ((c == '+' || c == '-') && CurrentChar() == '.') text += '0';
  for (c = CurrentChar(); c == '.' || c == 'E' || IsDigit(c); c = CurrentChar()) {
    if (c == 'E' && text.back() == '.') text += '0';
    text += c;
    Advance();
    if (c == 'E' && (CurrentChar() == '+' || CurrentChar() == '-')) {
      text += CurrentChar();
      Advance();
    }
  }
  if (text.back() == '.' && text.find('E') == std::string::npos) text += '0';
  double v = 0;
  // A number has to end at a delimiter, so 2X is no implied product. The position is put back for
  // the readers that are tried next.
  if (!IsDelimiterAt(ExprPos) || !ConvertNumber(text, v)) {
    ExprPos = start;
    return false;
  }
  value = v;
  return true;
}

bool TAMathParser::ReadConstant(double& value) {
  struct Constant {
    std::string_view name;
    bool variable;
    double value;
  };
  // X and Y both stand for the single variable, so FUNX and FUNY formulas can each use their own
  // letter.
  for (const Constant& k : {Constant{"E", false, kE}, Constant{"PI", false, kPi},
                            Constant{"X", true, 0}, Constant{"Y", true, 0}}) {
    const int after = ExprPos + static_cast<int>(k.name.size());
    if (ExprText.compare(ExprPos - 1, k.name.size(), k.name) != 0 || !IsDelimiterAt(after))
      continue;
    value = k.variable ? VarValue : k.value;
    ExprPos = after;
    return true;
  }
  return false;
}

bool TAMathParser::ReadFunction(int& function) {
  const char c = CurrentChar();
  if (c < 'A' || c > 'Z') return false;
  for (std::size_t f = 0; f < kFunctionNames.size(); ++f) {
    const std::string_view name = kFunctionNames[f];
    if (ExprText.compare(ExprPos - 1, name.size(), name) != 0) continue;
    const std::size_t after = ExprPos - 1 + name.size();
    // The bracket has to follow the name directly, which tells SQR( from SQRT( and TAN( from
    // TANH(. On success the position is left on that bracket.
    if (after >= ExprText.size() || ExprText[after] != '(') continue;
    function = static_cast<int>(f);
    ExprPos += static_cast<int>(name.size());
    return true;
  }
  return false;
}

}  // namespace contourpad
