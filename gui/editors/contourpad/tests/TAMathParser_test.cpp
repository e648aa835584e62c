/*
 * Runs expressions through the evaluator and compares the outcome with a number or with the exact
 * text of a message box. Table rows pass through Check, which calls the static Evaluate and then
 * looks at the returned flag, the output variable and the boxes recorded meanwhile. The last test
 * also calls Calc on an object, where a failure arrives as an exception and the result is still a
 * double. The Russian strings are compared in full, so rewording a message means changing it here
 * too.
 */
#include "gui/editors/contourpad/TAMathParser.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "gui/common/testing/kvGuiTest.h"

namespace {

using contourpad::TAMathParser;

constexpr double kPi = 3.141592653589793;
// A failed evaluation must not write its output, so Check starts from this value and expects it
// back. The exact comparison works because -777 has an exact float form.
constexpr float kUntouched = -777;

// A row: the text, the variable, and either the value or the text of the error box.
struct Row {
  const char* text;
  // Ignored when box is set; the 0 in the failing rows only fills the place.
  double value;
  const char* box = nullptr;  // nullptr: the evaluation succeeds
  // Rows with X or Y count on this default: X/(X-1) is 3/2 = 1.5 and SQR(X) is 9. The row 1/X
  // overrides it with 0 to get a zero divisor.
  float x = 3;
};

const char* const kSyntax = "Ошибка вычисления:\nСинтаксическая ошибка";
const char* const kBracket = "Ошибка вычисления:\nНе хватает скобки";
const char* const kDivision = "Ошибка вычисления:\nДеление на нуль";
const char* const kLog = "Ошибка вычисления:\nВыражение под логарифмом меньше нуля";
const char* const kRoot = "Ошибка вычисления:\nВыражение под корнем меньше нуля";
const char* const kFunction = "Ошибка вычисления:\nОшибка в операции с плавающей точкой";
// These three open with a system error line instead of a calculation error. Division by zero has a
// text in both groups: 1/0 gives kDivision, while 0^(0-1) gives kZeroDivide.
const char* const kOverflow = "Ошибка системы:\nПереполнение";
const char* const kInvalid = "Ошибка системы:\nНедопустимая операция";
const char* const kZeroDivide = "Ошибка системы:\nДеление на нуль";

void Check(const Row& r) {
  SCOPED_TRACE(r.text);
  // Must exist before Evaluate runs, so that the box is recorded here. A new one for each row
  // keeps boxes of earlier rows out of the count.
  guitest::RecordingServices services;
  float y = kUntouched;
  const bool ok = TAMathParser::Evaluate(r.text, r.x, y);
  if (r.box == nullptr) {
    EXPECT_TRUE(ok);
    // Evaluate delivers a float, so the expected double is narrowed the same way before the
    // comparison, which tolerates a few units in the last place.
    EXPECT_FLOAT_EQ(y, static_cast<float>(r.value));
    EXPECT_TRUE(services.messages.boxes.empty());
    return;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(y, kUntouched);
  // ASSERT rather than EXPECT: with no box recorded, the index below would read past the end.
  ASSERT_EQ(services.messages.boxes.size(), 1u);
  const gui::MessageBoxRequest& box = services.messages.boxes[0];
  EXPECT_EQ(box.text, QString(r.box));
  EXPECT_EQ(box.kind, QMessageBox::Critical);
  EXPECT_EQ(box.caption, QString("Ошибка"));
  EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
}

// Powers group from the left: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512. Blanks vanish before reading,
// so "1 2" is 12 and "S QRT( 4 )" is a call. X and Y both name the one variable, in either case of
// letter.
TEST(ContourpadEvaluator, OperandsPrecedenceAndSyntax) {
  for (const Row& r : {
           // A minus sign is accepted as part of a number, not as an operator on an expression. So
           // -2^2 is (-2)^2 = 4 and 2^-1 works, but -X and 2+-X are syntax errors and the negation
           // is written 0-X.
           Row{"x", 3},
           Row{"X", 3},
           Row{"Y", 3},
           Row{"pi", kPi},
           Row{"e", std::exp(1.0)},
           Row{"2^3^2", 64},
           Row{"2*3^2", 36},
           Row{"2/4^2", 0.25},
           Row{"8-2-1", 5},
           Row{"0^0", 1},
           Row{"0^2", 0},
           Row{"2^0.5", std::sqrt(2.0)},
           Row{"-2^2", 4},
           Row{"2^-1", 0.5},
           Row{"0-X", -3},
           Row{"-.5", -0.5},
           Row{"5.", 5},
           Row{"1.E2", 100},
           Row{"1e-3", 0.001},
           Row{"1E+2*2", 200},
           Row{"S QRT( 4 )", 2},
           Row{"sqrt(4)", 2},
           Row{"1 2", 12},
           Row{"(2),5", 2},
           Row{"(1)<2", 1},
           Row{"X/(X-1)", 1.5},
           Row{"-X", 0, kSyntax},
           Row{"-SIN(X)", 0, kSyntax},
           Row{"2+-X", 0, kSyntax},
           Row{")(", 0, kSyntax},
           Row{"(1", 0, kBracket},
           Row{"1/(2+)", 0, kSyntax},
           Row{"SIN((1),2)", 0, kBracket},
           Row{"SIN(1,2)", 0, kSyntax},
           Row{"2X", 0, kSyntax},
           Row{"2(1)", 0, kSyntax},
           Row{"E(2)", 0, kSyntax},
           Row{"1.2.3", 0, kSyntax},
           Row{"2E", 0, kSyntax},
           Row{"XX", 0, kSyntax},
           Row{"", 0, kSyntax},
           Row{"1;2", 0, kSyntax},
           Row{"1<2", 0, kSyntax},
           Row{"SINX", 0, kSyntax},
           Row{"ж", 0, kSyntax},
       })
    Check(r);
}

// INT and ROUND take halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. TRUNC cuts towards
// zero, and NOT cuts before it inverts the bits: 2.9 becomes 2, then -3.
TEST(ContourpadEvaluator, Functions) {
  // The large arguments sit near limits. 9E18 still fits a signed 64-bit integer, which ends near
  // 9.22E18, and 1E19 does not; e^710 and the square of 1E200 exceed the largest double.
  for (const Row& r : {
           Row{"EXP(1)", std::exp(1.0)},
           Row{"TANH(1)", std::tanh(1.0)},
           Row{"SINH(0)", 0},
           Row{"COSH(0)", 1},
           Row{"ARCTAN(1)", kPi / 4},
           Row{"COS(0)", 1},
           Row{"SIN(PI/2)", 1},
           Row{"TAN(0)", 0},
           Row{"ABS(0-2)", 2},
           Row{"LN(E)", 1},
           Row{"LOG(1000)", 3},
           Row{"SQR(X)", 9},
           Row{"ARCSIN(1)", kPi / 2},
           Row{"ARCSIN(0.5)", std::asin(0.5)},
           Row{"ARCCOS(1)", 0},
           Row{"ARCCOS(0)", kPi / 2},
           Row{"INT(2.5)", 2},
           Row{"ROUND(2.5)", 2},
           Row{"INT(3.5)", 4},
           Row{"TRUNC(-2.7)", -2},
           Row{"FRAC(-2.7)", -0.7},
           Row{"NOT(0)", -1},
           Row{"NOT(2.9)", -3},
           Row{"SIGN(0)", 0},
           Row{"SIGN(0-5)", -1},
           Row{"TRUNC(9E18)", 9e18},
           Row{"LN(0)", 0, kLog},
           Row{"LOG(-1)", 0, kLog},
           Row{"SQRT(-1)", 0, kRoot},
           Row{"ARCSIN(2)", 0, kFunction},
           Row{"ARCSIN(-1)", 0, kFunction},
           Row{"ARCCOS(-1)", 0, kFunction},
           Row{"TANH(1000)", 0, kFunction},
           Row{"TANH(0-1000)", 0, kFunction},
           Row{"SINH(1000)", 0, kFunction},
           Row{"EXP(710)", 0, kFunction},
           Row{"SQR(1E200)", 0, kFunction},
           Row{"INT(1E19)", 0, kFunction},
           Row{"NOT(-1E19)", 0, kFunction},
           Row{"TRUNC(-1E19)", 0, kFunction},
       })
    Check(r);
}

// Faults are found where they arise: in a division (its divisor included), in a function, in
// the rest of the expression, in the narrowing of the result; underflow is none.
TEST(ContourpadEvaluator, ArithmeticFaults) {
  // The same overflow is reported by place: 1E300*1E300 alone gives kOverflow, but as a divisor it
  // gives kDivision. A function's own message wins over the division around it, so 1/SQRT(-1)
  // gives kRoot.
  for (const Row& r : {
           // 1E39 is a valid double but lies above FLT_MAX, about 3.4E38, so it fails only when
           // the result is narrowed. A negative base needs a whole exponent: (0-8)^3 is -512,
           // while the power 1/3 is invalid.
           Row{"1/0", 0, kDivision},
           Row{"1/X", 0, kDivision, 0},
           Row{"0/0", 0, kDivision},
           Row{"1E300/1E-300", 0, kDivision},
           Row{"1/(1E300*1E300)", 0, kDivision},
           Row{"1/SQRT(-1)", 0, kRoot},
           Row{"(-8)^(1/3)", 0, kInvalid},
           Row{"0^(0-0.5)", 0, kZeroDivide},
           Row{"0^(0-1)", 0, kZeroDivide},
           Row{"1E300*1E300", 0, kOverflow},
           Row{"1E308+1E308", 0, kOverflow},
           Row{"0-1E308-1E308", 0, kOverflow},
           Row{"10^400", 0, kOverflow},
           Row{"10^-400", 0, kOverflow},
           Row{"2^1E10", 0, kOverflow},
           Row{"1E400", 0, kOverflow},
           Row{"1E39", 0, kOverflow},
           Row{"0-1E39", 0, kOverflow},
           Row{"3.4028235E38", FLT_MAX},
           Row{"1E-300/1E300", 0},
           Row{"EXP(-1000)", 0},
           Row{"1E-45", 1e-45},
           Row{"(0-8)^3", -512},
           Row{"2^(0-2)", 0.25},
       })
    Check(r);
}

// The value before the narrowing: ARCSIN(1) is pi/2 itself, and a failed evaluation leaves
// nothing behind for the next one.
TEST(ContourpadEvaluator, DoubleValuesAndNoStateBetweenCalls) {
  TAMathParser p;
  EXPECT_EQ(p.Calc("ARCSIN(1)"), 1.5707963267948966);
  EXPECT_EQ(p.Calc("1/3"), 1.0 / 3);
  // Syntax faults and arithmetic faults throw different types. The same object is used again
  // afterwards to show that neither leaves it unusable.
  EXPECT_THROW(p.Calc("(1"), contourpad::EAParserError);
  EXPECT_THROW(p.Calc("1E300*1E300"), contourpad::FloatFault);
  p.VarValue = 2;
  EXPECT_EQ(p.Calc("X*Y"), 4);
  guitest::RecordingServices services;
  float y = 0;
  EXPECT_FALSE(TAMathParser::Evaluate("1/", 1, y));
  EXPECT_TRUE(TAMathParser::Evaluate("X+1", 1, y));
  EXPECT_EQ(y, 2);
}

}  // namespace
