// The expression evaluator of the case model: one arithmetic expression in double precision
// with numbers, named variables (answered by the owner through OnGetVar), + - * / ^ MOD,
// parentheses, unary minus and 16 functions. A table-driven shift-reduce parser with a stack
// of 15 items; it evaluates for display and range checks (the compiled case keeps the texts).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cw {

// Kinds of the look-ahead token.
enum class TAToken : std::uint8_t {
  Plus,      // 0 +
  Minus,     // 1 -
  Times,     // 2 *
  Divide,    // 3 /
  Power,     // 4 ^
  Open,      // 5 (
  Close,     // 6 )
  Number,    // 7 a number, or a variable that was found
  Function,  // 8 a function name
  End,       // 9 the end of the text
  Bad,       // 10 a token that is none of these
  Bang,      // 11 the character '!'
  Mod,       // 12 MOD
};
inline constexpr int kTATokenKinds = 13;

enum class TAFunction : std::uint8_t {
  Abs,
  Atan,
  Cos,
  Exp,
  Log,
  Log10,
  Round,
  Int,
  Sin,
  Sqrt,
  Sqr,
  Asin,
  Acos,
  Tan,
  Tanh,
  Trunc
};

// One stack item: the parser state and the value (for a function-name item, its function).
struct TAStackItem {
  std::uint8_t State = 0;
  double Value = 0;
  TAFunction Function = TAFunction::Abs;
};

class TAMathParser {
 public:
  static constexpr int kStackSize = 15;

  std::string Expr;
  // The value of a variable; false when the name is unknown.
  std::function<bool(const std::string& name, double& value)> OnGetVar;
  // Called once at the end of an evaluation that stopped with an error code (1..10).
  std::function<void(int code)> OnError;

  TAStackItem CurToken;  // the look-ahead; the result of the last reduction
  std::array<TAStackItem, kStackSize> Stack{};
  int StackTop = 0;  // 0: empty
  int ErrorCode = 0;
  bool MathError = false;  // an arithmetic failure: the evaluation fails without a code
  TAToken TokenKind = TAToken::End;
  int TokLen = 0;  // characters of the last token
  int Pos = 1;     // 1-based scan position in Expr; after an error, where it was found
  bool Failed = false;
  double Result = 0;  // 0 when failed

  // Evaluates Expr into Failed and Result.
  void Parse();

 private:
  void ScanToken();
  void ReadNumber();
  bool MatchFunction(std::string_view name);
  void ReadVariable();
  void Push(const TAStackItem& item);
  TAStackItem Pop();
  void Shift(int state);
  void Reduce(int production);
  std::uint8_t GotoState(int production) const;
  double Apply(TAFunction f, double x);
};

// The arcsine of ASIN, in single precision: ±1.5707964 at ±1, else the arctangent of
// |x| / sqrt(1 - x²) with the sign of x.
double ArcSin(double x);

// The message of an error code: the texts of codes 1..7, "???" for any other.
std::string_view ParserErrorText(int code);

}  // namespace cw
