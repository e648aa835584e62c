// contourpad's expression evaluator: one arithmetic expression in one variable (X or Y),
// evaluated while it is read by recursive descent, once per point of a FUNX or FUNY curve.
// Numbers, the constants E and PI, + - * / ^ (the last three of one precedence, left to
// right), brackets and 21 functions of one argument; a minus exists only as the sign of a
// number. Every arithmetic fault is found by an explicit test where the operation is made
// (no floating-point traps): a fault inside a function, a division or the rest of the
// expression is reported as the evaluator's own message or as a system fault.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace contourpad {

// An error of the expression, with its message.
class EAParserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void RaiseParserError(const std::string& message);

// x to the power y; IntegerPower for an integral y within 32 bits.
double RaisePower(double x, double y);
double IntegerPower(double x, int n);

class TAMathParser {
 public:
  // The value of text with the variable at x, narrowed to single precision into y. On any
  // failure an error box (kind error, the one button Yes) shows "Ошибка вычисления:" and the
  // expression's message, or "Ошибка системы:" and the fault, y is left as it was and the
  // result is false.
  static bool Evaluate(std::string_view text, float x, float& y);

  // The value of text; throws EAParserError, or a system fault (FloatFault, below).
  double Calc(std::string_view text);

  int ExprPos = 1;       // 1-based index of the current character of ExprText
  std::string ExprText;  // the characters above blank, ASCII letters upper-cased, then NUL
  double VarValue = 0;   // the variable's value, for X and Y alike

 private:
  double Expression();
  double Term();
  double Factor();
  bool ReadNumber(double& value);
  bool ReadConstant(double& value);
  bool ReadFunction(int& function);
  char CurrentChar() const;
  void Advance();
  bool IsDelimiterAt(int pos) const;
};

// A floating-point fault outside the evaluator's guarded blocks: its text is the one shown
// after "Ошибка системы:".
class FloatFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// v narrowed to single precision; a value that rounds beyond the largest single throws
// FloatFault ("Переполнение").
float NarrowToSingle(double v);

}  // namespace contourpad
