/*
 * Reads sectioned key/value text from the unit kLuKid for the case reader. After the file is open,
 * a section is sought by name from the top, and its lines are then read one at a time and split
 * into fields in c.kid. A caller offers the current line to the key accessors in turn; the one
 * whose key matches converts field 3, and field 2 as an index where it needs one. They all share
 * the single current line in c.kid, so a value must be taken before the next line is read. Faults
 * go to acError, and reading carries on wherever that returns.
 */
#include "core/case/acKid.h"

#include <algorithm>
#include <cstdint>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

// Numbers in the message table c.msg. 21 to 23 concern the file and its sections, 24 to 26 the
// values and indices of a line, and 400 to 402 the lines that acKidSplitLine refuses.
constexpr int kMsgOpen = 21;
constexpr int kMsgNoSection = 22;
constexpr int kMsgInKid = 23;
constexpr int kMsgBadValue = 24;
constexpr int kMsgIndexBounds = 25;
constexpr int kMsgIndexZero = 26;
constexpr int kMsgLineTooLong = 400;
constexpr int kMsgTooManyFields = 401;
constexpr int kMsgOpenQuote = 402;

// Characters of a faulty line shown in its error.
constexpr std::size_t kShownLineChars = 32;

std::string msgplus(const HcContext& c, int n, std::string_view tail) {
  std::string s(acMsg(c.msg, n));
  s += tail;
  return s;
}

// Converts field n with the reader into v; a failure is message 24 with the type tag, leaves
// v 0 and gives false.
template <class T>
bool convert(HcContext& c, int n, std::string_view tag, bool pointRule,
             bool (*read)(std::string_view, T&), T& v) {
  KidLine& k = c.kid;
  const std::string_view field = acKidField(k, n);
  // The text is kept in c.kid because the error must show what the reader was really given, and
  // fieldInt2 shows it again when its own range test fails. Only the real types ask for the point
  // rule.
  k.ConvText = pointRule ? acKidPointRule(field) : std::string(field);
  v = T{};
  // A blank field is no value, although a point alone would read as 0.
  if (n >= 1 && n <= k.FieldCount && ft::trimlen(field) > 0 && read(k.ConvText, v)) return true;
  // Cleared again, since a reader that fails may already have written to v; callers rely on 0
  // after a failure.
  v = T{};
  acError(c, msgplus(c, kMsgBadValue, tag), ft::trimr(k.ConvText), " ", true);
  return false;
}

// The tags follow the text of message 24 directly, so the leading space is what separates the two.
constexpr std::string_view kTagReal = " REAL(4):";
constexpr std::string_view kTagReal8 = " REAL(8):";
constexpr std::string_view kTagInt = " Integer:";
constexpr std::string_view kTagLogical = " Logical:";

std::string textvalue(const HcContext& c, int n, std::size_t width) {
  // A width of 0 means no limit; otherwise the text is cut by characters, not bytes, so that a
  // multi-byte character is not split.
  const std::string_view f = acKidField(c.kid, n);
  return std::string(width > 0 ? os::utf8_firstchars(f, width) : f);
}

// The upper bound of an explicit-bound array of the given size: n, within 0..size.
std::int64_t bound(std::size_t size, int n) {
  // With 4 elements, n = 10 gives 4 and n = -1 gives 0; as these arrays start at 1, an upper bound
  // of 0 rejects every index.
  return std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(size));
}

// The upper bound of an array of the given size whose first element has the index lo.
std::int64_t upper(std::size_t size, int lo) {
  // Four elements from index 0 end at 3. An empty array gives lo - 1, so no index passes and
  // nothing is stored. The sum is made in 64 bits so that it cannot overflow an int.
  return std::int64_t{lo} + static_cast<std::int64_t>(size) - 1;
}

// Stores the value of field 3 at the item's index (field 2) when it lies within lo..hi of the
// array whose first element has the index lo; otherwise message 25 naming the key. An index
// that does not read stores nothing.
// The item's index (field 2) when the line is the key's; false (index untouched) when it is
// not. An index outside lo..hi is message 25 naming the key; it, and an index that does not
// read, leave ok false.
bool itemindex(HcContext& c, std::string_view key, std::int64_t lo, std::int64_t hi,
               std::int32_t& index, bool& ok) {
  ok = false;
  if (!acKidIsKey(c, key)) return false;
  // True although the index is unusable: the line did belong to this key, so the caller must not
  // offer it to other keys. The conversion has already reported the failure, and ok stays false.
  if (!convert(c, 2, kTagInt, false, acKidReadInt, index)) return true;
  if (index < lo || index > hi) {
    acError(c, acMsg(c.msg, kMsgIndexBounds), key, " ", true);
    return true;
  }
  ok = true;
  return true;
}

template <class T, class Value>
bool getitem(HcContext& c, std::string_view key, std::span<T> a, std::int64_t lo, std::int64_t hi,
             Value value) {
  std::int32_t index = 0;
  bool ok = false;
  if (!itemindex(c, key, lo, hi, index, ok)) return false;
  // The offset turns the file's index into a position in the span: with lo = 1, index 3 is a[2];
  // with lo = 0 it is a[3]. The value is converted only for a good index, so a rejected index does
  // not bring a second error about field 3.
  if (ok) a[static_cast<std::size_t>(index - lo)] = value();
  return true;
}

// The value of field 3.
template <class T, class Value>
bool getplain(HcContext& c, std::string_view key, T& v, Value value) {
  if (!acKidIsKey(c, key)) return false;
  // A matching key always overwrites v: a number that does not read leaves 0 there, not the
  // default the caller had set.
  v = value();
  return true;
}

// The index and the value; index 0 is message 26 naming the key.
template <class T, class Value>
bool getindexed(HcContext& c, std::string_view key, std::int32_t& index, T& v, Value value) {
  if (!acKidIsKey(c, key)) return false;
  // An index that does not read is also 0, but has been reported as message 24, so the zero test
  // is skipped for it. There is no range test here: a negative or very large index reaches the
  // caller, who must check it before using it as a subscript.
  if (convert(c, 2, kTagInt, false, acKidReadInt, index) && index == 0)
    acError(c, acMsg(c.msg, kMsgIndexZero), key, " ", true);
  v = value();
  return true;
}

}  // namespace

// ---- file and lines ---------------------------------------------------------------------------

void acKidOpen(HcContext& c, std::string_view name) {
  // An open unit is left as it is, with its position and section state, even when another name is
  // given; acKidClose must come first to change files.
  if (c.units[kLuKid].unit >= 0) return;
  const std::string file = ft::trimr(name);
  if (file.empty() || acOpenUnit(c.units, kLuKid, file) != 1) {
    acError(c, msgplus(c, kMsgOpen, " .kid:"), file, " ");
    return;
  }
  KidLine& k = c.kid;
  k.LineNo = 0;
  k.line.clear();
  k.FieldCount = 0;
  k.SectionOpen = false;
}

void acKidClose(HcContext& c) {
  acCloseUnit(c.units, kLuKid);
  // With these two cleared, acKidNextLine gives false and no key matches, so nothing of the closed
  // file can still be taken for data.
  c.kid.SectionOpen = false;
  c.kid.FieldCount = 0;
}

void acKidFindSection(HcContext& c, std::string_view name) {
  if (!c.units.isOpen(kLuKid) || acKidSeekSection(c, name)) return;
  std::string shown = c.kid.SectionName;
  // A file with sections names the missing one in lower case.
  if (c.kid.SectionsSeen) ft::tolower(shown, c.tools.os);
  acError(c, acMsg(c.msg, kMsgNoSection), shown, acMsg(c.msg, kMsgInKid));
}

// Each search rewinds, so sections may be asked for in any order, whatever was read before. The
// first header that compares equal wins, and the file is left just after it, ready for
// acKidNextLine. Unlike acKidFindSection it reports nothing, which suits optional sections.
bool acKidSeekSection(HcContext& c, std::string_view name) {
  if (!c.units.isOpen(kLuKid)) return false;
  KidLine& k = c.kid;
  os::Unit& u = c.units[kLuKid].file;
  k.SectionName = std::string(name);
  k.SectionOpen = false;
  k.FieldCount = 0;
  k.LineNo = 0;
  // Set at the first header met, matching or not; acKidFindSection uses it to choose how the
  // missing name is shown.
  k.SectionsSeen = false;
  u.rewind();
  std::string raw, header;
  while (u.read_line(raw, cf::kKidMaxLineBytes)) {
    ++k.LineNo;
    if (!acKidHeaderName(raw, header)) continue;
    k.SectionsSeen = true;
    if (ft::comparestr(header, name, c.tools.os)) {
      k.SectionOpen = true;
      return true;
    }
  }
  return false;
}

bool acKidNextLine(HcContext& c) {
  KidLine& k = c.kid;
  if (!c.units.isOpen(kLuKid) || !k.SectionOpen) return false;
  std::string raw;
  // Emptied before the read, so that at the end of the section or file the previous line's fields
  // cannot match a key again.
  k.FieldCount = 0;
  k.line.clear();
  if (!c.units[kLuKid].file.read_line(raw, cf::kKidMaxLineBytes)) {
    k.SectionOpen = false;
    return false;
  }
  ++k.LineNo;
  // The next section's header is used up here. That does no harm, because reaching that section
  // takes a new search from the top.
  if (!raw.empty() && raw[0] == '[') {
    k.SectionOpen = false;
    return false;
  }
  int msg = 0;
  switch (acKidSplitLine(k, raw)) {
    case KidSplit::Fields:
      return true;
    case KidSplit::Blank:
      // A blank line ends the caller's loop but leaves the section open, so a further call reads
      // on with the line after it.
      return false;
    case KidSplit::TooLong:
      msg = kMsgLineTooLong;
      break;
    case KidSplit::TooManyFields:
      msg = kMsgTooManyFields;
      break;
    case KidSplit::OpenQuote:
      msg = kMsgOpenQuote;
      break;
  }
  acError(c, acMsg(c.msg, msg), os::utf8_firstchars(ft::trim(raw), kShownLineChars), " ", true);
  // A faulty line still counts as read: false would look like the end of the section and hide the
  // lines after it.
  return true;
}

int acKidFieldCount(const HcContext& c) {
  return c.kid.FieldCount;
}

std::string acKidFieldText(const HcContext& c, int n) {
  return std::string(acKidField(c.kid, n));
}

// ---- converters -------------------------------------------------------------------------------

float acKidFieldReal(HcContext& c, int n) {
  // Needs no initial value here or in the three converters below, as convert sets v on every path.
  float v;
  convert(c, n, kTagReal, true, acKidReadReal, v);
  return v;
}
double acKidFieldReal8(HcContext& c, int n) {
  double v;
  convert(c, n, kTagReal8, true, acKidReadReal8, v);
  return v;
}
std::int32_t acKidFieldInt(HcContext& c, int n) {
  std::int32_t v;
  convert(c, n, kTagInt, false, acKidReadInt, v);
  return v;
}
bool acKidFieldLogical(HcContext& c, int n) {
  bool v;
  convert(c, n, kTagLogical, false, acKidReadLogical, v);
  return v;
}

namespace {

// An integer(2) value: an integer outside its range does not read.
std::int16_t fieldInt2(HcContext& c, int n) {
  std::int32_t v = 0;
  if (!convert(c, n, kTagInt, false, acKidReadInt, v)) return 0;
  // The field is read as a 32-bit integer first, so 40000 converts well and is refused only here,
  // as the largest 16-bit value is 32767. It is reported like an unreadable integer, and 0 is
  // returned.
  if (v >= INT16_MIN && v <= INT16_MAX) return static_cast<std::int16_t>(v);
  acError(c, msgplus(c, kMsgBadValue, kTagInt), ft::trimr(c.kid.ConvText), " ", true);
  return 0;
}

}  // namespace

// ---- key accessors ---------------------------------------------------------------------------

bool acKidIsKey(const HcContext& c, std::string_view key) {
  // Exactly three fields are required, also by the plain accessors, which ignore field 2. A line
  // with two or four fields matches no key and is passed over without a message.
  return c.kid.FieldCount == 3 && ft::comparestr(acKidField(c.kid, 1), key, c.tools.os);
}

bool acKidGetChar(HcContext& c, std::string_view key, std::string& text, std::size_t width) {
  return getplain(c, key, text, [&] { return textvalue(c, 3, width); });
}
bool acKidGetReal(HcContext& c, std::string_view key, float& v) {
  return getplain(c, key, v, [&] { return acKidFieldReal(c, 3); });
}
bool acKidGetReal8(HcContext& c, std::string_view key, double& v) {
  return getplain(c, key, v, [&] { return acKidFieldReal8(c, 3); });
}
bool acKidGetInt(HcContext& c, std::string_view key, std::int32_t& v) {
  return getplain(c, key, v, [&] { return acKidFieldInt(c, 3); });
}
bool acKidGetLogical(HcContext& c, std::string_view key, bool& v) {
  return getplain(c, key, v, [&] { return acKidFieldLogical(c, 3); });
}

bool acKidGetItemIndex(HcContext& c, std::string_view key, int n, std::int32_t& index) {
  index = 0;
  bool ok = false;
  if (!itemindex(c, key, 1, std::max(n, 0), index, ok)) return false;
  // itemindex leaves a rejected index in place; 0 tells the caller that the line was the key's but
  // has no usable index.
  if (!ok) index = 0;
  return true;
}

bool acKidGetCharItem(HcContext& c, std::string_view key, std::span<std::string> a, int n,
                      std::size_t width) {
  // Only the first n elements can be reached, even when the span is longer, so the caller can pass
  // a fixed-size array with its count in use.
  return getitem(c, key, a, 1, bound(a.size(), n), [&] { return textvalue(c, 3, width); });
}
bool acKidGetIntItem(HcContext& c, std::string_view key, std::span<std::int32_t> a, int n) {
  return getitem(c, key, a, 1, bound(a.size(), n), [&] { return acKidFieldInt(c, 3); });
}
bool acKidGetRealItem(HcContext& c, std::string_view key, std::span<float> a, int n) {
  return getitem(c, key, a, 1, bound(a.size(), n), [&] { return acKidFieldReal(c, 3); });
}
bool acKidGetReal8Item(HcContext& c, std::string_view key, std::span<double> a, int n) {
  return getitem(c, key, a, 1, bound(a.size(), n), [&] { return acKidFieldReal8(c, 3); });
}
bool acKidGetLogicalItem(HcContext& c, std::string_view key, std::span<bool> a, int n) {
  return getitem(c, key, a, 1, bound(a.size(), n), [&] { return acKidFieldLogical(c, 3); });
}

bool acKidGetCharAllocItem(HcContext& c, std::string_view key, std::span<std::string> a, int lo,
                           std::size_t width) {
  return getitem(c, key, a, lo, upper(a.size(), lo), [&] { return textvalue(c, 3, width); });
}
bool acKidGetIntAllocItem(HcContext& c, std::string_view key, std::span<std::int32_t> a, int lo) {
  return getitem(c, key, a, lo, upper(a.size(), lo), [&] { return acKidFieldInt(c, 3); });
}
bool acKidGetInt2AllocItem(HcContext& c, std::string_view key, std::span<std::int16_t> a, int lo) {
  return getitem(c, key, a, lo, upper(a.size(), lo), [&] { return fieldInt2(c, 3); });
}
bool acKidGetRealAllocItem(HcContext& c, std::string_view key, std::span<float> a, int lo) {
  return getitem(c, key, a, lo, upper(a.size(), lo), [&] { return acKidFieldReal(c, 3); });
}
bool acKidGetReal8AllocItem(HcContext& c, std::string_view key, std::span<double> a, int lo) {
  return getitem(c, key, a, lo, upper(a.size(), lo), [&] { return acKidFieldReal8(c, 3); });
}
bool acKidGetLogicalAllocItem(HcContext& c, std::string_view key, std::span<bool> a, int lo) {
  return getitem(c, key, a, lo, upper(a.size(), lo), [&] { return acKidFieldLogical(c, 3); });
}

bool acKidGetIndexedChar(HcContext& c, std::string_view key, std::int32_t& index, std::string& text,
                         std::size_t width) {
  return getindexed(c, key, index, text, [&] { return textvalue(c, 3, width); });
}
bool acKidGetIndexedInt(HcContext& c, std::string_view key, std::int32_t& index, std::int32_t& v) {
  return getindexed(c, key, index, v, [&] { return acKidFieldInt(c, 3); });
}
bool acKidGetIndexedReal(HcContext& c, std::string_view key, std::int32_t& index, float& v) {
  return getindexed(c, key, index, v, [&] { return acKidFieldReal(c, 3); });
}
bool acKidGetIndexedReal8(HcContext& c, std::string_view key, std::int32_t& index, double& v) {
  return getindexed(c, key, index, v, [&] { return acKidFieldReal8(c, 3); });
}
bool acKidGetIndexedLogical(HcContext& c, std::string_view key, std::int32_t& index, bool& v) {
  return getindexed(c, key, index, v, [&] { return acKidFieldLogical(c, 3); });
}

}  // namespace hc
