// Fortran-style formatted text: the one writer and reader of formatted records in the suite.
//
// Edit descriptors: Iw[.m], Fw.d, Ew.d[Ee], ESw.d[Ee], Gw.d[Ee], Lw, A[w], nX, Tn, TLn, TRn,
// '...' and "..." literals, kP scale factor, / (new record), : (stop when no values remain),
// repeat counts on descriptors, slashes and parenthesised groups, and format reversion (when
// values remain at the end of the format, a new record starts and the format resumes at the
// last top-level group, with its repeat count, or at its start). I0, F0.d, G0 and G0.d write
// in the least width. Output matches gfortran byte for byte, real(4) values rounded and
// classed by G as gfortran does for real(4); a field too narrow is w asterisks; Infinity and
// NaN as "Inf"/"Infinity"/"NaN". G writes integers as Iw, logicals as Lw and texts as Aw.
// Widths count bytes, but no cut splits a UTF-8 character: a text cut by Aw ends at its last
// whole character and blanks make up the width (the same for fixed-length text targets).
//
// Errors: a bad format throws std::invalid_argument from FFormat's constructor (and from the
// overloads taking a format text); writing a
// value with a descriptor of another type (I with a real, F with an integer, ...), an E scale
// factor out of range, or values left over for a format without data descriptors also throws
// std::invalid_argument. Reads never throw for bad input records: they return
// FReadStatus::Error.
//
// Formatted input: blanks in numeric fields are ignored, a blank field reads as zero, a comma
// ends a numeric or logical field early, Fw.d without a point takes the last d digits as
// decimals, exponents may be written 1.5E3, 1.5e3, 1.5D3 or 1.5+3, a kP scale factor divides
// by 10^k values without an exponent.
//
// List-directed input: values separated by blanks, commas or a slash (ends the read, leaving
// the remaining targets unchanged), D or E exponents, r*value repeats and r* null values,
// quoted texts (doubled quotes, continued over records) or bare texts, logicals as T, F,
// .TRUE., .false., ... ; a read goes on over further records when a record runs out.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ft {

// One output value. Integers of every kind go as std::int64_t; real(4) as float and
// real(8) as double, since list-directed output and the G descriptor's defaults differ.
using FArg = std::variant<std::int64_t, float, double, bool, std::string_view>;

// A fixed-length text target, as a character(len) variable: input longer than len keeps its
// last len characters under Aw (its first len under A and list-directed input), shorter input
// is padded with blanks.
struct FText {
  std::string* s;
  std::size_t len;
};

// One input target. A std::string takes the whole field: Aw gives w characters (fewer where
// the record ends first), A the rest of the record, list-directed input the whole text.
using FRef = std::variant<std::int32_t*, std::int16_t*, std::int8_t*, std::int64_t*, float*,
                          double*, bool*, std::string*, FText>;

// A parsed format, e.g. "(1Pg13.6)" or "(a,i10,1x,3(1x,g14.5))". Parse once, use many times.
class FFormat {
 public:
  explicit FFormat(std::string_view text);  // throws std::invalid_argument on a bad format
  ~FFormat();
  FFormat(FFormat&&) noexcept;
  FFormat& operator=(FFormat&&) noexcept;
  struct Impl;
  const Impl& impl() const { return *p_; }

 private:
  std::unique_ptr<Impl> p_;
};

// Writes the values with the format; returns the records (lines) written. Texts are written
// as their bytes; integers of every kind go as std::int64_t.
std::vector<std::string> fwrite_records(const FFormat& f, std::span<const FArg> args);
// Convenience: a format text and values; the records are joined with '\n' (no final '\n').
std::string fwrite(std::string_view fmt, std::initializer_list<FArg> args);
std::string fwrite(const FFormat& f, std::span<const FArg> args);
// Appends the records to out, each after the first preceded by '\n' (no final '\n'); reuses
// out's capacity, for writers of many lines.
void fwrite_append(std::string& out, const FFormat& f, std::span<const FArg> args);

// Supplies input records one at a time; returns false at the end of input.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual bool next(std::string& line) = 0;
};
// A source over lines held in memory.
class LinesSource : public RecordSource {
 public:
  explicit LinesSource(std::span<const std::string> lines) : lines_(lines) {}
  bool next(std::string& line) override;

 private:
  std::span<const std::string> lines_;
  std::size_t i_ = 0;
};

// Result of a read: Ok, End (input ended before the values were read) or Error (a field
// that does not read as its type, an integer out of its kind's range, a target of another
// type than its descriptor, a literal in a read format, a repeated list value given to
// targets of different types).
enum class FReadStatus { Ok, End, Error };

// Formatted read: fields are taken by the column widths of the format; a short record reads
// as if padded with blanks; an all-blank numeric field reads as zero.
FReadStatus fread(const FFormat& f, RecordSource& src, std::span<const FRef> outs);
FReadStatus fread(std::string_view fmt, std::string_view line, std::span<const FRef> outs);

// List-directed read ("read(u,*)"): consumes as many records as the values need.
FReadStatus listread(RecordSource& src, std::span<const FRef> outs);
FReadStatus listread(std::string_view line, std::span<const FRef> outs);

// List-directed write ("write(u,*)"/"print *"), as gfortran writes it: one record, starting
// with a blank; a blank between values except between two texts. Integers take gfortran's
// integer(4) width (11) when they fit in 32 bits, else its integer(8) width (20); float and
// double values take gfortran's real(4) and real(8) layouts; logicals are T or F.
std::string listwrite(std::span<const FArg> args);

}  // namespace ft
