// Variant values: a case quantity that may be a constant, a formula, a point table or a routine
// bound by code (TVariant, core/case/acCase.h). How one is read from the compiled case, sent to
// every process, compiled, evaluated at a CV or cell, listed and checked before the run.
//
// Compiled-case lines of one variant: the key line KEY,index,kind (index 0 for a single
// variant, the element number in an array of variants), then by kind
//   Const          one line, field 3 the value
//   Virt, Ext, Int one line, field 3 the routine's name
//   MyForm         one line, field 3 the record count n; n lines of one field, the records
//   MyTable        two lines, field 3 the point count and the argument code; one line per
//                  point, fields 1 and 2 the abscissa and the value
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/base/acKernel.h"
#include "core/case/acCase.h"

namespace hc {

// A fresh record: NotDef, or a Const of the value. Whatever the record held is dropped.
void acInitVariant(TVariant& v);
void acInitVariant(TVariant& v, float value);
// Turns the variant into a Const of the value, releasing its program, records and table.
void acSetVariantConst(TVariant& v, float value);
// Releases what the variant owns (a formula's program and records, a table's points); the
// kind stays.
void acFreeVariant(TVariant& v);

// Process 0: reads a single variant whose key line is the current line, and the lines after
// it. False when the current line is not the key's (nothing read) or when the variant's lines
// are faulty (message 102 with the key, on the line where the fault shows). An index other than
// 0 is reported ("Variable= " + key, "NOT array !") and the variant is read all the same.
bool acReadVariant(HcContext& c, std::string_view key, TVariant& v);
// The same for an element of an array of variants: the element number is the index field. A
// number outside 1..size is message 25 with the key; the line is taken and nothing is stored.
bool acReadVariantArray(HcContext& c, std::string_view key, std::span<TVariant> a);

// Sends the variant from process 0 to every process (collective; nothing in a serial run).
// Bound routines and compiled programs are never sent: each process binds and compiles its own.
void parBCastVariant(HcContext& c, TVariant& v);

// Compiles a formula into its program with the calculator of the run, in the mode (1 a formula
// evaluated per cell, 0 one evaluated once); other kinds are left alone. A formula that does
// not compile is message 47 + " MyForm " + group, the item (60 characters) and the
// calculator's text, followed by the collective check.
void acLoadFormulaVariant(HcContext& c, TVariant& v, std::string_view group, std::string_view item,
                          int mode);

// The value at CV `at` of the structured grid: NotDef 0; Const its value; a routine kind what
// its bound routine writes (0 while none is bound); a formula what its program gives (text, at
// most 80 characters, names the quantity in the calculator's error); a table its value at the
// argument (below the first abscissa the first value, above the last the last, between by
// bisection and linear interpolation; 0 for a table without points). The CV's indices are read;
// CV (0, 0, 0) is no position (a user scalar).
float acGetVariantValue(HcContext& c, const TVariant& v, const CvPos& at,
                        std::string_view text = {});
// The same at cell `cell` of the unstructured grid.
float acGetVariantValue(HcContext& c, const TVariant& v, std::int32_t cell,
                        std::string_view text = {});
// The same at face position `at` of boundary patch `patch`, which a bound routine is told.
float acGetVariantValue(HcContext& c, const TVariant& v, const UskPos& at, std::int32_t patch,
                        std::string_view text = {});
// The table argument at CV `at`: 1001 and above the user variable code - 1000; 1..1000 the PHI
// variable of the number (plus T0 for TG and TS, plus P0 for PF); -1, -2, -3 the centre
// coordinate along X, Y, Z; -4 the time; -5 the gas temperature TTG plus T0. A code that names
// nothing, or a CV the views do not hold, gives 0.
float acTableArgValue(const HcContext& c, std::int32_t arg, const CvPos& at);
// The same at cell `cell` of the unstructured grid: its variables, the coordinates of its
// centre, and 0 for -5.
float acTableArgValue(const HcContext& c, std::int32_t arg, std::int32_t cell);
// The value field and whether the variant is a Const.
void acGetVariantConst(const TVariant& v, float& value, bool& isConst);
// The listing text, at most 21 characters: "????", the constant as 1Pg13.6, "Virt(name)",
// "Ext(name)", "Int(name)", "MyTable(arg)" or "MyForm(records)".
std::string acVariantToStr(const TVariant& v);

// The name of the model that binds the formulas' names and loads them (usersub/).
inline constexpr std::string_view kMyFormModel = "MyForm";

// Refuses, before the run, a variant that cannot be evaluated: NotDef (message 103), a routine
// kind without a bound routine (message 104 + " {" + name + "}: "), each with the group and the
// item (60 characters); and a formula when the run has no user-formula model (kMyFormModel),
// message 420. When an error has been recorded the collective check follows.
void acPrintVariant(HcContext& c, TVariant& v, std::string_view group, std::string_view item);

}  // namespace hc
