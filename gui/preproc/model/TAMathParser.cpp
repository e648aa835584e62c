/*
 * Evaluates an arithmetic expression while parsing it, with a shift-reduce automaton driven by
 * constant tables. Parse runs the loop: the state on top of the stack and the kind of the
 * look-ahead token select an action, Shift pushes the token and scans the next one, and Reduce
 * replaces a production's items with one computed value whose state comes from the goto table.
 * ErrorCode stops the loop and has a message; an arithmetic failure sets MathError and lets
 * parsing go on, so a later syntax error is still found. Parse resets this state first, so one
 * object can evaluate repeatedly.
 */
#include "gui/preproc/model/TAMathParser.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace cw {

namespace {

using T = TAToken;

// ---- the action table ---------------------------------------------------------------------

enum class Act : std::uint8_t { Error, Shift, Reduce, Accept, FailAccept };
struct Action {
  Act kind = Act::Error;
  std::uint8_t arg = 3;  // the state, the production or the error code
};
constexpr Action S(int state) {
  return {Act::Shift, static_cast<std::uint8_t>(state)};
}
constexpr Action R(int production) {
  return {Act::Reduce, static_cast<std::uint8_t>(production)};
}
constexpr Action E(int code) {
  return {Act::Error, static_cast<std::uint8_t>(code)};
}
constexpr Action kAccept{Act::Accept, 0};
constexpr Action kFailAccept{Act::FailAccept, 0};  // sets MathError and accepts

constexpr int kStates = 81;
using ActionLine = std::array<Action, kTATokenKinds>;

// A state's actions: the listed ones, and otherwise for every other token.
constexpr ActionLine Row(Action otherwise, std::initializer_list<std::pair<T, Action>> on = {}) {
  // The listed tokens overwrite the default. A default that reduces need not check the token:
  // nothing is shifted by a reduction, so a wrong token is still there when a state with an error
  // entry is reached.
  ActionLine line{};
  line.fill(otherwise);
  for (const auto& [token, action] : on) line[static_cast<int>(token)] = action;
  return line;
}

constexpr std::array<ActionLine, kStates> BuildActions() {
  std::array<ActionLine, kStates> t{};
  t.fill(Row(E(3)));  // states not listed never occur
  // For the states that expect an operand. A '!' here ends the evaluation as a failure without a
  // code; after a complete operand it meets an error entry instead.
  const ActionLine operand = Row(E(3), {{T::Number, S(10)},
                                        {T::Function, S(11)},
                                        {T::Minus, S(5)},
                                        {T::Open, S(9)},
                                        {T::Bang, kFailAccept}});
  // The same set as kOperandStates below. A state added to one must be added to the other, or its
  // reductions would go to state 0.
  for (int s : {0, 9, 12, 13, 14, 15, 16, 20, 40}) t[s] = operand;
  t[1] = Row(E(4), {{T::End, kAccept}, {T::Plus, S(12)}, {T::Minus, S(13)}});
  t[2] = Row(R(3), {{T::Times, S(14)}, {T::Divide, S(15)}});
  t[3] = Row(R(6), {{T::Mod, S(40)}});
  // '^' is shifted before the K on its left is reduced, and its right side is again an F, so it
  // groups to the right: 2^3^2 is 2^9 = 512.
  t[4] = Row(R(8), {{T::Power, S(16)}});
  // After a unary minus a second one is refused, so --2 gives code 3. The minus binds tighter than
  // '^': in -2^2 the base is -2, which production 7 turns into a math failure.
  t[5] = Row(E(3), {{T::Number, S(10)}, {T::Function, S(11)}, {T::Open, S(9)}});
  t[6] = Row(R(10));
  t[8] = Row(R(12));
  t[10] = Row(R(15));
  t[11] = Row(E(5), {{T::Open, S(20)}});
  t[17] = Row(R(9));
  // Inside parentheses: 19 after a plain '(', 28 after a function's. The end of the text takes the
  // default, so (1+2 gives code 6.
  t[19] = Row(E(6), {{T::Plus, S(12)}, {T::Minus, S(13)}, {T::Close, S(27)}});
  // Precedence is decided here: in 1+2*3 the '*' is shifted and 2*3 reduces first, giving 7. Any
  // other token reduces the sum at once, so 5-2-1 (state 22) is 3-1 = 2.
  t[21] = Row(R(1), {{T::Times, S(14)}, {T::Divide, S(15)}});
  t[22] = Row(R(2), {{T::Times, S(14)}, {T::Divide, S(15)}});
  t[23] = Row(R(4));
  t[24] = Row(R(5));
  t[25] = Row(R(7));
  t[27] = Row(R(14));
  t[28] = Row(E(6), {{T::Plus, S(12)}, {T::Minus, S(13)}, {T::Close, S(29)}});
  t[29] = Row(R(16));
  // Reduces whatever follows, so MOD groups to the left: 17 MOD 10 MOD 4 is 7 MOD 4 = 3.
  t[80] = Row(R(100));
  return t;
}
constexpr std::array<ActionLine, kStates> kActions = BuildActions();

// ---- the goto table -----------------------------------------------------------------------

// The state after a reduction, by the state on top once the production's items are popped.
using GotoLine = std::array<std::uint8_t, kStates>;
constexpr GotoLine Gotos(std::initializer_list<std::pair<std::initializer_list<int>, int>> rules) {
  GotoLine line{};  // any other state: 0
  for (const auto& [from, to] : rules)
    for (int s : from) line[s] = static_cast<std::uint8_t>(to);
  return line;
}
constexpr std::initializer_list<int> kOperandStates = {0, 9, 12, 13, 14, 15, 16, 20, 40};
constexpr GotoLine kGotoExpression = Gotos({{{0}, 1}, {{9}, 19}, {{20}, 28}});    // 1-3
constexpr GotoLine kGotoTerm = Gotos({{{0, 9, 20}, 2}, {{12}, 21}, {{13}, 22}});  // 4-6
// The state records which operator waits beneath the F: 23 after '*', 24 after '/', 25 after '^',
// 80 after MOD. The next action finishes the matching production.
constexpr GotoLine kGotoFactor =                                                  // 7, 8, 100
    Gotos({{{0, 9, 12, 13, 20}, 3}, {{14}, 23}, {{15}, 24}, {{16}, 25}, {{40}, 80}});
constexpr GotoLine kGotoPower = Gotos({{kOperandStates, 4}});              // 9, 10
constexpr GotoLine kGotoSigned = Gotos({{kOperandStates, 6}, {{5}, 17}});  // 11, 12
constexpr GotoLine kGotoPrimary = Gotos({{kOperandStates, 8}, {{5}, 8}});  // 13-16

// ---- the productions ----------------------------------------------------------------------

struct Production {
  int number;
  // The number of symbols on the right side; Reduce has room for four.
  int pops;
  const GotoLine* next;
};
constexpr Production kProductions[] = {
    {1, 3, &kGotoExpression},  // E + T
    {2, 3, &kGotoExpression},  // E - T
    {3, 1, &kGotoExpression},  // T
    {4, 3, &kGotoTerm},        // T * F
    {5, 3, &kGotoTerm},        // T / F
    {6, 1, &kGotoTerm},        // F
    {7, 3, &kGotoFactor},      // K ^ F
    {8, 1, &kGotoFactor},      // K
    {9, 2, &kGotoPower},       // - K
    {10, 1, &kGotoPower},      // one item
    {12, 1, &kGotoSigned},     // one item
    {14, 3, &kGotoPrimary},    // ( E )
    {15, 1, &kGotoPrimary},    // a number
    {16, 4, &kGotoPrimary},    // name ( E )
    {100, 3, &kGotoFactor},    // F1 MOD F2
};

// Searched by number, not indexed, because the production numbers have gaps.
const Production& ProductionOf(int p) {
  for (const Production& prod : kProductions)
    if (prod.number == p) return prod;
  return kProductions[0];  // the action table names no other
}

struct FunctionName {
  std::string_view name;
  TAFunction function;
};
constexpr FunctionName kFunctions[] = {
    {"ABS", TAFunction::Abs},     {"ATAN", TAFunction::Atan}, {"COS", TAFunction::Cos},
    {"EXP", TAFunction::Exp},     {"LOG", TAFunction::Log},   {"LOG10", TAFunction::Log10},
    {"ROUND", TAFunction::Round}, {"INT", TAFunction::Int},   {"SIN", TAFunction::Sin},
    {"SQRT", TAFunction::Sqrt},   {"SQR", TAFunction::Sqr},   {"ASIN", TAFunction::Asin},
    {"ACOS", TAFunction::Acos},   {"TAN", TAFunction::Tan},   {"TANH", TAFunction::Tanh},
    {"TRUNC", TAFunction::Trunc},
};

// Wider than a double allows: above about 709.8 exp gives infinity, which the finiteness check at
// the end of Reduce turns into a math failure.
constexpr double kExpLimit = 11356;    // the exponent range of e^y
constexpr double kTrigLimit = 9e18;    // the argument range of SIN and COS
constexpr double kIntegerLimit = 1e9;  // the argument range of ROUND, INT and TRUNC
constexpr double kLn10 = 2.302585092994046;
constexpr float kHalfPi = 1.5707964f;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsLetter(char c) {
  const char u = Upper(c);
  return u >= 'A' && u <= 'Z';
}

// x rounded to the nearest integer, halves to the even one.
double RoundHalfEven(double x) {
  // 2.5 has f = 2, which is even, and gives 2; 3.5 gives 4; -2.5 has f = -3 and gives -2.
  const double f = std::floor(x);
  const double d = x - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// A number text in the C locale's notation (the program's locale may write ',').
double ToDouble(const std::string& text, std::size_t& used, bool& overflow) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  errno = 0;
  const double v = strtod_l(text.c_str(), &end, c);
  used = static_cast<std::size_t>(end - text.c_str());
  // ERANGE can also report a value too small for a double, such as 1E-9999; that is accepted as
  // the tiny or zero result.
  overflow = errno == ERANGE && std::fabs(v) == HUGE_VAL;
  return v;
}

}  // namespace

double ArcSin(double x) {
  // At both ends 1 - x * x is zero, so they are answered without the division.
  if (x == 1) return kHalfPi;
  if (x == -1) return -kHalfPi;
  double r = std::atan(std::fabs(x) / std::sqrt(1 - x * x));
  if (x <= 0) r = -r;
  return static_cast<float>(r);
}

std::string_view ParserErrorText(int code) {
  switch (code) {
    case 1:
      return "Переполнение стека Калькулятора.";
    case 2:
      return "Bad cell range.";
    case 3:
      return "Ожидается выражение.";
    case 4:
      return "Ожидается оператор.";
    case 5:
      return "Ожидается открывающая скобка.";
    case 6:
      return "Ожидается оператор или закрывающая скобка.";
    case 7:
      return "Недопустимое числовое выражение.";
    default:
      return "???";
  }
}

void TAMathParser::Parse() {
  Pos = 1;
  StackTop = 0;
  ErrorCode = 0;
  MathError = false;
  CurToken = TAStackItem{};
  // The bottom item, in state 0, stays for the whole evaluation, so GotoState finds a state below
  // every reduced group. It takes one of the 15 places.
  Push(CurToken);
  ScanToken();
  bool accepted = false;
  while (!accepted && ErrorCode == 0) {
    const Action a = kActions[Stack[StackTop - 1].State][static_cast<int>(TokenKind)];
    switch (a.kind) {
      case Act::Shift:
        Shift(a.arg);
        break;
      case Act::Reduce:
        Reduce(a.arg);
        break;
      case Act::Error:
        ErrorCode = a.arg;
        // The scanner has already stepped over the token; this puts Pos back on its first
        // character.
        Pos -= TokLen;
        break;
      case Act::FailAccept:
        MathError = true;
        accepted = true;
        break;
      case Act::Accept:
        accepted = true;
        break;
    }
  }
  // Pos and ErrorCode are final at this call, but Failed and Result still hold the previous
  // evaluation's outcome.
  if (ErrorCode != 0 && OnError) OnError(ErrorCode);
  Failed = MathError || ErrorCode != 0;
  Result = Failed ? 0 : Stack[StackTop - 1].Value;
}

void TAMathParser::ScanToken() {
  const int n = static_cast<int>(Expr.size());
  while (Pos <= n && (Expr[Pos - 1] == ' ' || Expr[Pos - 1] == '\t')) ++Pos;
  // Stays 0 for the end, '!' and bad tokens, which are not stepped over, so Pos - TokLen is still
  // where the token starts.
  TokLen = 0;
  if (Pos > n) {
    TokenKind = T::End;
    return;
  }
  const char c = Upper(Expr[Pos - 1]);
  if (c == '!') {
    TokenKind = T::Bang;
    return;
  }
  if (IsDigit(c) || c == '.') {
    ReadNumber();
    return;
  }
  if (IsLetter(c)) {
    ReadVariable();
    return;
  }
  switch (c) {
    case '(':
      TokenKind = T::Open;
      break;
    case ')':
      TokenKind = T::Close;
      break;
    case '*':
      TokenKind = T::Times;
      break;
    case '+':
      TokenKind = T::Plus;
      break;
    case '-':
      TokenKind = T::Minus;
      break;
    case '/':
      TokenKind = T::Divide;
      break;
    case '^':
      TokenKind = T::Power;
      break;
    default:
      TokenKind = T::Bad;
      return;
  }
  TokLen = 1;
  ++Pos;
}

void TAMathParser::ReadNumber() {
  const std::size_t start = static_cast<std::size_t>(Pos - 1), n = Expr.size();
  std::size_t i = start;
  bool point = false;
  int digits = 0;
  // A second point ends the number: 1.2.3 is scanned as 1.2 and then .3, and the parser reports
  // code 4.
  for (; i < n && (IsDigit(Expr[i]) || (Expr[i] == '.' && !point)); ++i) {
    if (Expr[i] == '.')
      point = true;
    else
      ++digits;
  }
  if (digits == 0) {  // a '.' alone
    TokenKind = T::Bad;
    return;
  }
  std::string text = Expr.substr(start, i - start);
  // An E directly after the number is taken as its exponent, so 2EXP(1) fails with code 7 at the
  // E.
  if (i < n && Upper(Expr[i]) == 'E') {
    text += 'E';
    ++i;
    if (i < n && (Expr[i] == '+' || Expr[i] == '-')) text += Expr[i++];
    for (int k = 0; k < 4 && i < n && IsDigit(Expr[i]); ++k) text += Expr[i++];
  }
  // The added 0 has no place in Expr and is subtracted again for the error position: .5E becomes
  // 0.5E, three characters convert, and Pos is 0 + 3 - 1 + 1 = 3, the E.
  const std::size_t added = text[0] == '.' ? 1 : 0;
  if (added) text.insert(text.begin(), '0');
  std::size_t used = 0;
  bool overflow = false;
  const double v = ToDouble(text, used, overflow);
  if (used != text.size() || overflow) {
    MathError = true;
    ErrorCode = 7;
    // The character the conversion stopped at; the number's start when it is too large.
    Pos = static_cast<int>(start + (overflow ? 0 : used - added)) + 1;
    TokenKind = T::Bad;
    return;
  }
  TokenKind = T::Number;
  CurToken.Value = v;
  TokLen = static_cast<int>(i - start);
  Pos += TokLen;
}

bool TAMathParser::MatchFunction(std::string_view name) {
  for (const FunctionName& f : kFunctions) {
    if (f.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) same = Upper(name[k]) == f.name[k];
    if (!same) continue;
    CurToken.Function = f.function;
    return true;
  }
  return false;
}

// Function names and MOD are tried first, so a variable with such a name never reaches OnGetVar.
// For an unknown name Pos stays at its start.
void TAMathParser::ReadVariable() {
  const std::size_t start = static_cast<std::size_t>(Pos - 1), n = Expr.size();
  std::size_t i = start;
  while (i < n && (IsLetter(Expr[i]) || IsDigit(Expr[i]) || Expr[i] == '_')) ++i;
  const std::string name = Expr.substr(start, i - start);
  const int len = static_cast<int>(i - start);
  if (MatchFunction(name)) {
    TokenKind = T::Function;
  } else if (len == 3 && Upper(name[0]) == 'M' && Upper(name[1]) == 'O' && Upper(name[2]) == 'D') {
    TokenKind = T::Mod;
  } else {
    double v = 0;
    if (!OnGetVar || !OnGetVar(name, v)) {
      TokenKind = T::Bad;
      return;
    }
    TokenKind = T::Number;
    CurToken.Value = v;
  }
  TokLen = len;
  Pos += len;
}

// Only Shift can meet a full stack, since Reduce pops at least one item before it pushes. Twelve
// nested parentheses around a number fit (1 + 12 + 1 + 1 = 15); with thirteen the first ')' fails.
void TAMathParser::Push(const TAStackItem& item) {
  if (StackTop == kStackSize) {
    ErrorCode = 1;
    return;
  }
  Stack[StackTop++] = item;
}

// Does not check for an empty stack: the action table reduces only where the production's items
// lie above the bottom item.
TAStackItem TAMathParser::Pop() {
  return Stack[--StackTop];
}

void TAMathParser::Shift(int state) {
  CurToken.State = static_cast<std::uint8_t>(state);
  Push(CurToken);
  if (ErrorCode != 0) {  // the stack is full: the error points at the token
    Pos -= TokLen;
    return;
  }
  ScanToken();
}

void TAMathParser::Reduce(int production) {
  const Production& p = ProductionOf(production);
  TAStackItem x[4];
  // Popped from the right, so x[0] is the leftmost symbol of the production.
  for (int k = p.pops - 1; k >= 0; --k) x[k] = Pop();
  double v = 0;
  switch (production) {
    case 1:
      v = x[0].Value + x[2].Value;
      break;
    case 2:
      v = x[0].Value - x[2].Value;
      break;
    case 4:
      v = x[0].Value * x[2].Value;
      break;
    case 5:
      if (x[2].Value == 0)
        MathError = true;
      else
        v = x[0].Value / x[2].Value;
      break;
    case 7: {
      const double base = x[0].Value;
      // The power is computed as e^(exponent * ln base): 2^3 gives y = 2.079 and v = 8. The
      // logarithm needs a positive base, so 0^2 fails too.
      const double y = base > 0 ? x[2].Value * std::log(base) : 0;
      if (base <= 0 || y < -kExpLimit || y > kExpLimit)
        MathError = true;
      else
        v = std::exp(y);
      break;
    }
    case 9:
      v = -x[1].Value;
      break;
    case 14:
      v = x[1].Value;
      break;
    case 16:
      v = Apply(x[0].Function, x[2].Value);
      break;
    case 100: {
      // Both sides are rounded first, so 7.5 MOD 2 is 8 MOD 2 = 0 and a divisor of 0.4 counts as
      // zero. The result has the sign of the left side: -7 MOD 3 is -1.
      const double a = RoundHalfEven(x[0].Value), b = RoundHalfEven(x[2].Value);
      if (b == 0)
        MathError = true;
      else
        v = std::fmod(a, b);
      break;
    }
    default:  // one item
      v = x[0].Value;
      break;
  }
  // Also catches a non-finite value from OnGetVar, because a number passes through here by
  // production 15.
  if (!std::isfinite(v)) MathError = true;
  // Overwriting the look-ahead's value loses nothing: a number or function name is valid only in
  // states entered by a shift or at the start, so no reduction comes between its scan and its
  // shift.
  CurToken.Value = v;
  CurToken.State = GotoState(production);
  Push(CurToken);
}

// Call it after the pops and before the push, when the item in front of the production is on top.
std::uint8_t TAMathParser::GotoState(int production) const {
  return (*ProductionOf(production).next)[Stack[StackTop - 1].State];
}

double TAMathParser::Apply(TAFunction f, double x) {
  const auto fail = [this] {
    MathError = true;
    return 0.0;
  };
  switch (f) {
    case TAFunction::Abs:
      return std::fabs(x);
    case TAFunction::Atan:
      return std::atan(x);
    case TAFunction::Cos:
      return x < -kTrigLimit || x > kTrigLimit ? fail() : std::cos(x);
    case TAFunction::Sin:
      return x < -kTrigLimit || x > kTrigLimit ? fail() : std::sin(x);
    case TAFunction::Tan:
      // The small term keeps the quotient finite where the cosine is nearly zero: at a quarter
      // turn the result is about 1e10.
      return std::sin(x) / (std::cos(x) + 1e-10);
    case TAFunction::Asin:
      return x < -1 || x > 1 ? fail() : ArcSin(x);
    case TAFunction::Acos:
      return x < -1 || x > 1 ? fail() : static_cast<float>(std::acos(x));
    case TAFunction::Tanh: {
      // Beyond 20 the result equals 1 or -1 in double precision, and large x would overflow exp(2
      // * x).
      if (x > 20) return 1;
      if (x < -20) return -1;
      const double e = std::exp(2 * x);
      return (e - 1) / (e + 1);
    }
    case TAFunction::Exp:
      return x < -kExpLimit || x > kExpLimit ? fail() : std::exp(x);
    case TAFunction::Log:
      return x <= 0 ? fail() : std::log(x);
    case TAFunction::Log10:
      return x <= 0 ? fail() : std::log(x) / kLn10;
    case TAFunction::Round:
    case TAFunction::Int:
      // INT rounds exactly as ROUND does: 2.7 gives 3, while TRUNC gives 2.
      return x < -kIntegerLimit || x > kIntegerLimit ? fail() : RoundHalfEven(x);
    case TAFunction::Trunc:
      return x < -kIntegerLimit || x > kIntegerLimit ? fail() : std::trunc(x);
    case TAFunction::Sqrt:
      return x < 0 ? fail() : std::sqrt(x);
    case TAFunction::Sqr:
      return std::isnan(x) ? fail() : x * x;
  }
  return fail();
}

}  // namespace cw
