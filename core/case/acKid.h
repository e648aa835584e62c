// The compiled-case reader: the one reader of the .kid (logical unit 2), used on process 0.
//
// A case reader finds its section, then takes the section's lines one at a time, already split
// into comma-separated fields (core/case/acKidLine.h), and offers each line to the key accessors of
// its keys until one takes it:
//
//   acKidFindSection(c, "PHI VARIABLES");
//   while (acKidNextLine(c)) {
//     if (acKidGetIntItem(c, "MAXITER", maxiter, n)) continue;
//     ...
//   }
//
// A key accessor takes a line of exactly three fields whose first is the key (letter case and
// trailing blanks ignored): KEY,index,value. The plain accessors ignore the index; the indexed
// families store the value at the index (explicit bound 1..n, or the bounds of an array), or
// return index and value. Text values are cut to the caller's width in characters.
//
// Errors go through acError, those of a line with its .kid line number. A serial run stops at
// once; a parallel run goes on (a failed conversion gives 0, an index outside the bounds stores
// nothing) and stops at the next collective check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "casefile/kid.h"
#include "core/case/acKidLine.h"

namespace hc {

struct HcContext;

// ---- file and lines ---------------------------------------------------------------------------

// Opens the .kid on logical unit 2; nothing when the unit is open already or has no unit.
void acKidOpen(HcContext& c, std::string_view name);
// Closes it when it is open.
void acKidClose(HcContext& c);
// Rewinds and positions the reader after the header of the section: a line whose first
// character is "[" and whose name up to the first "]" equals the name, letter case and
// trailing blanks ignored. A missing section is an error (messages 22 and 23 around its name).
void acKidFindSection(HcContext& c, std::string_view name);
// The same for a section a case may lack: false, without an error, when it is missing.
bool acKidSeekSection(HcContext& c, std::string_view name);
// Reads and splits the next line of the open section. False at the end of the file or at the
// next header (both close the section), and at a blank line (the section stays open, so the
// next call reads on after it). A line too long, with too many fields or with a quote never
// closed is an error with its line number; it is taken as a line without fields.
bool acKidNextLine(HcContext& c);
int acKidFieldCount(const HcContext& c);
// Field n of the current line, whole; empty when n is outside 1..field count.
std::string acKidFieldText(const HcContext& c, int n);

// ---- converters of field n --------------------------------------------------------------------
// Reals read the whole field after the point rule; a field that does not read as its type, or n
// outside 1..field count, is message 24 with the type tag and the text, and gives 0 (false).

float acKidFieldReal(HcContext& c, int n);
double acKidFieldReal8(HcContext& c, int n);
std::int32_t acKidFieldInt(HcContext& c, int n);
bool acKidFieldLogical(HcContext& c, int n);

// ---- key accessors ---------------------------------------------------------------------------

// True when the current line has exactly three fields and field 1 is the key.
bool acKidIsKey(const HcContext& c, std::string_view key);

bool acKidGetChar(HcContext& c, std::string_view key, std::string& text, std::size_t width);
bool acKidGetReal(HcContext& c, std::string_view key, float& v);
bool acKidGetReal8(HcContext& c, std::string_view key, double& v);
bool acKidGetInt(HcContext& c, std::string_view key, std::int32_t& v);
bool acKidGetLogical(HcContext& c, std::string_view key, bool& v);

// Element index (1..n) of a[0..n-1]; an index outside is message 25 naming the key.
bool acKidGetCharItem(HcContext& c, std::string_view key, std::span<std::string> a, int n,
                      std::size_t width);
bool acKidGetIntItem(HcContext& c, std::string_view key, std::span<std::int32_t> a, int n);
bool acKidGetRealItem(HcContext& c, std::string_view key, std::span<float> a, int n);
bool acKidGetReal8Item(HcContext& c, std::string_view key, std::span<double> a, int n);
bool acKidGetLogicalItem(HcContext& c, std::string_view key, std::span<bool> a, int n);

// The element number (field 2) of a line of the key, for a table of n elements held elsewhere
// (a table of records): true when the line is the key's, with index in 1..n; a number outside
// is message 25 naming the key and gives index 0 (one that does not read, message 24 and 0).
bool acKidGetItemIndex(HcContext& c, std::string_view key, int n, std::int32_t& index);

// Element index of an array whose first element a[0] has the index lo (bounds lo..lo+size-1);
// an index outside is message 25 naming the key.
bool acKidGetCharAllocItem(HcContext& c, std::string_view key, std::span<std::string> a, int lo,
                           std::size_t width);
bool acKidGetIntAllocItem(HcContext& c, std::string_view key, std::span<std::int32_t> a, int lo);
bool acKidGetInt2AllocItem(HcContext& c, std::string_view key, std::span<std::int16_t> a, int lo);
bool acKidGetRealAllocItem(HcContext& c, std::string_view key, std::span<float> a, int lo);
bool acKidGetReal8AllocItem(HcContext& c, std::string_view key, std::span<double> a, int lo);
bool acKidGetLogicalAllocItem(HcContext& c, std::string_view key, std::span<bool> a, int lo);

// The index and the value, returned in any case; index 0 is message 26 naming the key (a
// negative index is accepted).
bool acKidGetIndexedChar(HcContext& c, std::string_view key, std::int32_t& index, std::string& text,
                         std::size_t width);
bool acKidGetIndexedInt(HcContext& c, std::string_view key, std::int32_t& index, std::int32_t& v);
bool acKidGetIndexedReal(HcContext& c, std::string_view key, std::int32_t& index, float& v);
bool acKidGetIndexedReal8(HcContext& c, std::string_view key, std::int32_t& index, double& v);
bool acKidGetIndexedLogical(HcContext& c, std::string_view key, std::int32_t& index, bool& v);

// ---- records of casefile's key tables --------------------------------------------------------

// Offers the current line to the keys of the table in order, each through the accessor of its
// type (texts at the key's width); the first key that takes the line sets its field. Returns
// that key's entry, or nullptr when the line is none of them.
template <class R>
const cf::KidField<R>* acKidGetField(HcContext& c, std::span<const cf::KidField<R>> fields, R& r) {
  for (const cf::KidField<R>& f : fields) {
    if (!acKidIsKey(c, f.key.name)) continue;
    struct Get {
      HcContext& c;
      const cf::KidKey& key;
      R& r;
      void operator()(std::string R::*m) const { acKidGetChar(c, key.name, r.*m, key.width); }
      void operator()(std::int32_t R::*m) const { acKidGetInt(c, key.name, r.*m); }
      void operator()(float R::*m) const { acKidGetReal(c, key.name, r.*m); }
      void operator()(bool R::*m) const { acKidGetLogical(c, key.name, r.*m); }
    };
    std::visit(Get{c, f.key, r}, f.member);
    return &f;
  }
  return nullptr;
}

}  // namespace hc
