// The executable operations of the calculator and the threaded dispatch of bcrun: the label
// tables and the bodies of its operations. Used by ftools/atByteCode.cpp alone.
//
// The macros work on bcrun's own locals: `op` (the current BcOp), `sp` and `tos` (the stack
// below the top, and the top value), `at` (the element index of each array slot), `labels`
// and `direct` (the label tables in use and the unchecked one), `code` (the result code),
// the labels L_<operation> and the exit label `fail`.
#pragma once

#include <cstdint>

#include "ftools/atByteCode.h"

namespace ft::bcops {

// Executable operations (BcOp::op). A binary operator whose right operand is a constant, a
// scalar or an element of a float or double array takes it directly (C, V, A, D forms)
// instead of from the stack. BC_LABELS lists a label for each, in this order.
// clang-format off
enum : std::uint8_t {
  opEnd = 0,  // after the last operation
  opConst,
  opScalar,   // kind 1
  opArrF,     // kinds 2, 3, 4, 5, 7: an element of a float array
  opArrD,     // kinds 6, 8: of a double array
  opNoVar,    // a variable without storage
  opBadOper,
  opSolver,
  opAdd, opAddC, opAddV, opAddA, opAddD,
  opSub, opSubC, opSubV, opSubA, opSubD,
  opDiv, opDivC, opDivV, opDivA, opDivD,
  opMul, opMulC, opMulV, opMulA, opMulD,
  opPow, opPowC, opPowV, opPowA, opPowD,
  opBuiltin0,  // opBuiltin0 + n: built-in n
  opCount = opBuiltin0 + bcNumBuiltins + 1,
};
// clang-format on

}  // namespace ft::bcops

// The label of every operation, in the order of the operations; ARR(NAME) gives the label of
// an operation that reads an array element (the checked table sends those to L_Check).
#define BC_LABELS(ARR)                                                                             \
  {                                                                                                \
    &&L_End, &&L_Const, &&L_Scalar, ARR(ArrF), ARR(ArrD), &&L_Fail5, &&L_Fail5, &&L_Solver,        \
        &&L_Add, &&L_AddC, &&L_AddV, ARR(AddA), ARR(AddD), &&L_Sub, &&L_SubC, &&L_SubV, ARR(SubA), \
        ARR(SubD), &&L_Div, &&L_DivC, &&L_DivV, ARR(DivA), ARR(DivD), &&L_Mul, &&L_MulC, &&L_MulV, \
        ARR(MulA), ARR(MulD), &&L_Pow, &&L_PowC, &&L_PowV, ARR(PowA), ARR(PowD), &&L_Fail5,        \
        &&L_B1, &&L_B2, &&L_B3, &&L_B4, &&L_B5, &&L_B6, &&L_B7, &&L_B8, &&L_B9, &&L_B10, &&L_B11,  \
        &&L_B12, &&L_B13, &&L_B14, &&L_B15, &&L_B16, &&L_B17, &&L_B18, &&L_B19, &&L_B20, &&L_B21,  \
        &&L_B22, &&L_B23, &&L_B24                                                                  \
  }
#define BC_DIRECT(NAME) &&L_##NAME
#define BC_CHECKED(NAME) &&L_Check

// on to the next operation
#define BC_NEXT goto* labels[(++op)->op]

// a push: the old top goes below (nothing goes below when the stack was empty)
#define BC_PUSH(x) \
  *sp = tos;       \
  sp += op->step;  \
  tos = (x);       \
  BC_NEXT

// the array element of the operation at this point
#define BC_FLOAT (static_cast<const float*>(op->data)[at[op->slot]])
#define BC_DOUBLE (static_cast<float>(static_cast<const double*>(op->data)[at[op->slot]]))

// the calculator's code of a fault, and the exit through fail
#define BC_FAULT(F)                                                    \
  if (const FormulaFault fault_ = (F); fault_ != FormulaFault::None) { \
    code = faultCode(fault_);                                          \
    goto fail;                                                         \
  }

// operator OPER on a and b, its result the new top
#define BC_FORM(LABEL, OPER, A, B)           \
  LABEL : {                                  \
    const float a = A;                       \
    const float b = B;                       \
    float r;                                 \
    BC_FAULT(formulaOperator(OPER, a, b, r)) \
    tos = r;                                 \
    BC_NEXT;                                 \
  }

// a binary operator in its five forms: right operand from the stack, a constant, a scalar,
// a float array element, a double array element
#define BC_BINARY(NAME, OPER)                                           \
  BC_FORM(L_##NAME, OPER, *--sp, tos)                                   \
  BC_FORM(L_##NAME##C, OPER, tos, op->c)                                \
  BC_FORM(L_##NAME##V, OPER, tos, *static_cast<const float*>(op->data)) \
  BC_FORM(L_##NAME##A, OPER, tos, BC_FLOAT)                             \
  BC_FORM(L_##NAME##D, OPER, tos, BC_DOUBLE)

// built-in N: its arguments are the values below the top and the top
#define BC_BUILTIN(N)                                            \
  L_B##N : {                                                     \
    constexpr int na = formulaBuiltins[N - 1].nargs;             \
    float args[na];                                              \
    for (int q = 0; q < na - 1; ++q) args[q] = sp[q - (na - 1)]; \
    args[na - 1] = tos;                                          \
    sp -= na - 1;                                                \
    float r;                                                     \
    BC_FAULT(formulaFunction<FormulaRules::RunTime>(N, args, r)) \
    tos = r;                                                     \
    BC_NEXT;                                                     \
  }
