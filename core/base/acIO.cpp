/*
 * Keeps the solver's numbered file entries and finds or changes case data by name. An entry's unit
 * number is negative while closed and positive while open; acInitUnits sets the closed state with
 * the mode and kind an open relies on, and acOpenUnit and acCloseUnit flip the sign. Each typed
 * read or write passes through transfer, which turns a closed entry or a failed operation into a
 * recorded error. The table lookups return the first match as a 1-based row, with 0 for none. Two
 * grid helpers choose one of a face's two cells from the side a point lies on, and count a patch's
 * cells and faces.
 */
#include "core/base/acIO.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acPrint.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

// Unit number, mode and kind of entries 1..16; entries 17..30 have no unit.
struct UnitInit {
  std::int32_t unit, mode, kind;
};
// Row L-1 belongs to entry L, so the order of the rows matters: callers address entries by L, not
// by the unit number in the row.
constexpr UnitInit kUnitInit[] = {
    {8, kUnitText, kAccessReplace},  {9, kUnitText, kAccessRead},
    {10, kUnitText, kAccessReplace}, {11, kUnitBinary, kAccessReplace},
    {12, kUnitBinary, kAccessRead},  {13, kUnitBinary, kAccessRead},
    {14, kUnitText, kAccessRead},    {15, kUnitText, kAccessReplace},
    {16, kUnitText, kAccessFlushed}, {17, kUnitText, kAccessRead},
    {18, kUnitText, kAccessReplace}, {19, kUnitText, kAccessRead},
    {20, kUnitText, kAccessReplace}, {21, kUnitBinary, kAccessReplace},
    {22, kUnitText, kAccessReplace}, {23, kUnitText, kAccessReplace},
};

// The console device name (letter case exact, trailing blanks ignored).
bool isconsole(std::string_view name) {
  return ft::trimr(name) == "con";
}

// Opens the file of a writing kind: an existing file is deleted first (never the console),
// then the file is created; "con" writes to standard output.
bool opennew(os::Unit& u, const std::string& name, bool binary) {
  // The console is text only, so a binary entry cannot be opened on it. This test must come before
  // the delete below, which would otherwise be given the console's name.
  if (isconsole(name)) {
    if (binary) return false;
    u.attach_stdout();
    return true;
  }
  ft::delete_file(name);
  return binary ? u.open_binary(name, os::OpenStatus::New) : u.open_text(name, os::OpenStatus::New);
}

constexpr int kMsgReadFailed = 27;
constexpr int kMsgWriteFailed = 28;

// Error 27 (read) or 28 (write) with the type tag and "LUREF=" L; a write error names the file
// of an open entry too.
void failed(HcContext& c, int L, int msg, std::string_view tag) {
  // A failed open or a closed entry has no file name worth showing, so the third message part is
  // then a single blank, which the error print leaves out.
  const bool named = msg == kMsgWriteFailed && c.units.isOpen(L);
  acError(c, std::string(acMsg(c.msg, msg)) + std::string(tag), "LUREF=" + ft::inttostr(L),
          named ? c.units[L].file.name() : std::string(" "));
}

// One typed transfer on entry L: a failure, or an entry that is not open, is an error (failed).
template <class Op>
void transfer(HcContext& c, int L, int msg, std::string_view tag, Op op) {
  // The && keeps op from touching the file of an entry that is not open. The entry's mode, not the
  // caller, decides whether op works in binary or text form, so one typed routine serves both.
  const bool ok = c.units.isOpen(L) && op(c.units[L].file, c.units[L].mode == kUnitBinary);
  if (!ok) failed(c, L, msg, tag);
}

}  // namespace

void acReadUnitFailed(HcContext& c, int L, std::string_view tag) {
  failed(c, L, kMsgReadFailed, tag);
}

// Puts all entries into their starting state and returns the tools that ft::initutil sets up.
// Files still open are closed without a check of the result, so a caller that cares about lost
// output must close them with acCloseUnitChecked first.
ft::Tools acInitUnits(UnitTable& t) {
  for (int L = 1; L <= UnitTable::kUnits; ++L) {
    UnitEntry& e = t[L];
    e.file.close();
    if (L <= static_cast<int>(std::size(kUnitInit))) {
      const UnitInit& u = kUnitInit[L - 1];
      // The minus sign marks the entry as closed: entry 1 starts at -8 and becomes 8 while its
      // file is open.
      e.unit = -u.unit;
      e.mode = u.mode;
      e.kind = u.kind;
    } else {
      // Zero is not negative, so acOpenUnit returns -1 for such an entry as long as its unit stays
      // 0.
      e.unit = 0;
      e.mode = kUnitText;
      e.kind = kAccessRead;
    }
  }
  return ft::initutil();
}

// A mode or kind of 0 leaves that setting as it is, so one can be changed without the other. The
// settings are consulted when the entry is opened, and the mode again at each transfer, so
// changing it on an open entry would mismatch the file.
void acSetUnitMode(UnitTable& t, int L, std::int32_t mode, std::int32_t kind) {
  if (mode != 0) t[L].mode = mode;
  if (kind != 0) t[L].kind = kind;
}

// Returns 1 when the file was opened, 0 when it could not be, and -1 when the entry is not in the
// closed state, in which case nothing is touched. It records no error itself; acOpenUnitChecked
// does that.
int acOpenUnit(UnitTable& t, int L, std::string_view name) {
  UnitEntry& e = t[L];
  if (e.unit >= 0) return -1;
  const std::string file = ft::trimr(name);
  const bool binary = e.mode == kUnitBinary;
  bool opened = false;
  if (e.kind == kAccessRead) {
    // Only a regular file is read: a FIFO would wait for a writer, a device never end.
    if (ft::checkinputfile(file) != ft::InputFileKind::Regular) return 0;
    opened = binary ? e.file.open_binary(file, os::OpenStatus::Old)
                    : e.file.open_text(file, os::OpenStatus::Old);
  } else if (e.kind == kAccessReplace) {
    opened = opennew(e.file, file, binary);
  } else {
    // Any other kind writes only and is flushed on request; there is no binary form of it.
    opened = !binary && opennew(e.file, file, false);
  }
  if (!opened) return 0;
  // The sign flips only after a successful open, so a failed attempt leaves the entry closed and
  // it can be tried again with another name.
  e.unit = -e.unit;
  return 1;
}

// Only a result of 0 is an error. The result -1 passes without a message, and the entry keeps the
// file it already had.
void acOpenUnitChecked(HcContext& c, int L, std::string_view name) {
  if (acOpenUnit(c.units, L, name) == 0) acError(c, acMsg(c.msg, 21), ft::trimr(name), " ");
}

// Opens a file named by the user as a text file that replaces an existing one. The name is cut to
// 256 bytes and its path delimiters are adapted to the system; then only the last component goes
// through ft::tolower, so the directories before it keep their letter case.
void acOpenUserFile(HcContext& c, int L, std::string_view name) {
  std::string file =
      ft::fixpathdelim(name.substr(0, std::min<std::size_t>(name.size(), 256)), c.tools.os);
  const std::size_t at = ft::lastcomponent(file);
  std::string last = file.substr(at);
  ft::tolower(last, c.tools.os);
  file.replace(at, std::string::npos, last);
  // The settings of the entry are overwritten before the open because acOpenUnit takes mode and
  // kind from the table. They stay in force after the file is closed.
  acSetUnitMode(c.units, L, kUnitText, kAccessReplace);
  acOpenUnitChecked(c, L, file);
}

// Returns false only when closing the file reports a failure; an entry that is not open counts as
// success, so a second call does no harm.
bool acCloseUnit(UnitTable& t, int L) {
  UnitEntry& e = t[L];
  if (!e.isOpen()) return true;
  const bool whole = e.file.close();
  // The entry becomes closed even when the close failed, so it can be opened again; the failure
  // lives on only in the return value.
  e.unit = -e.unit;
  return whole;
}

void acWriteFailed(HcContext& c, std::string_view name) {
  acError(c, acMsg(c.msg, kMsgWriteFailed), ft::trimr(name), " ");
}

void acCloseUnitChecked(HcContext& c, int L) {
  if (!c.units.isOpen(L)) return;
  // The name is copied before the close, because the message is written afterwards and must not
  // depend on what the closed unit still holds.
  const std::string name = c.units[L].file.name();
  if (!acCloseUnit(c.units, L)) acWriteFailed(c, name);
}

// An entry that is not open is skipped without an error, unlike in the typed writes, so this can
// be called whether or not the file is in use.
void acFlushUnitChecked(HcContext& c, int L) {
  if (c.units.isOpen(L) && !c.units[L].file.flush()) acWriteFailed(c, c.units[L].file.name());
}

// Subtracts the current position from the file's size: at position 40 of 100 bytes it gives 60.
// The result 0 stands for the end of the file, but also for a closed entry, a failed query or a
// position past the end, so it does not tell these apart.
std::uintmax_t acBytesLeft(UnitTable& t, int L) {
  if (!t.isOpen(L)) return 0;
  std::FILE* f = t[L].file.file();
  const long at = std::ftell(f);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(t[L].file.name(), ec);
  if (at < 0 || ec || size < static_cast<std::uintmax_t>(at)) return 0;
  return size - static_cast<std::uintmax_t>(at);
}

void acCloseAllUnits(UnitTable& t) {
  for (int L = 1; L <= UnitTable::kUnits; ++L) acCloseUnit(t, L);
}

// Reads the fixed-length header at the start of a file without using a table entry. The file is
// opened as binary even when the header marks it as text. If it is not a regular file, is too
// short or carries no known mark, the header comes back in its default state.
FileHeader acReadFileHeader(std::string_view name) {
  FileHeader h;
  const std::string file = ft::trimr(name);
  os::Unit u;
  if (ft::checkinputfile(file) != ft::InputFileKind::Regular ||
      !u.open_binary(file, os::OpenStatus::Old))
    return h;
  std::string rec(ft::kAtHeaderLen, ' ');
  const bool read = u.read_bytes(rec.data(), rec.size());
  u.close();
  if (!read) return h;
  // The second byte decides the kind: T gives 2 and B gives 1. The tag is then the three bytes
  // from offset 3 and the version the four bytes from offset 7; offsets 2 and 6 are passed over
  // unchecked.
  if (rec[1] == 'T') {
    h.kind = 2;
  } else if (rec[1] == 'B') {
    h.kind = 1;
  } else {
    return h;
  }
  h.tag = rec.substr(3, 3);
  h.version = rec.substr(7, 4);
  return h;
}

// ---- typed reads --------------------------------------------------------------------------------

void acReadUnitChar(HcContext& c, int L, std::string& s, std::size_t len) {
  // The word given to transfer is joined to the message text when the read fails, so the error
  // shows which type was expected. The suffixes (*) and (:) likewise tell the two array forms
  // apart.
  transfer(c, L, kMsgReadFailed, " CHAR",
           [&](os::Unit& u, bool bin) { return ft::atreadchar(u, s, len, bin); });
}
void acReadUnitInt(HcContext& c, int L, std::int32_t& v) {
  transfer(c, L, kMsgReadFailed, " INT",
           [&](os::Unit& u, bool bin) { return ft::atreadint(u, v, bin); });
}
void acReadUnitInt2(HcContext& c, int L, std::int16_t& v) {
  transfer(c, L, kMsgReadFailed, " INT2",
           [&](os::Unit& u, bool bin) { return ft::atreadint2(u, v, bin); });
}
void acReadUnitIntArr(HcContext& c, int L, std::span<std::int32_t> a, int n) {
  transfer(c, L, kMsgReadFailed, " INT(*)",
           [&](os::Unit& u, bool bin) { return ft::atreadintarr(u, a, n, bin); });
}
void acReadUnitInt2Arr(HcContext& c, int L, std::span<std::int16_t> a, int n) {
  transfer(c, L, kMsgReadFailed, " INT2(*)",
           [&](os::Unit& u, bool bin) { return ft::atreadint2arr(u, a, n, bin); });
}
void acReadUnitInt1Arr(HcContext& c, int L, std::span<std::int8_t> a, int n) {
  transfer(c, L, kMsgReadFailed, " INT1(*)",
           [&](os::Unit& u, bool bin) { return ft::atreadint1arr(u, a, n, bin); });
}
void acReadUnitInt1Alloc(HcContext& c, int L, std::span<std::int8_t> a, int first, int lo, int hi) {
  // This form hands a starting index and a range lo to hi to the reader, where the (*) form above
  // gives a plain count n. The same split runs through the other array reads and writes.
  transfer(c, L, kMsgReadFailed, " INT1(:)",
           [&](os::Unit& u, bool bin) { return ft::atreadint1parr(u, a, first, lo, hi, bin); });
}
void acReadUnitInt2Alloc(HcContext& c, int L, std::span<std::int16_t> a, int first, int lo,
                         int hi) {
  transfer(c, L, kMsgReadFailed, " INT2(:)",
           [&](os::Unit& u, bool bin) { return ft::atreadint2parr(u, a, first, lo, hi, bin); });
}
void acReadUnitIntAlloc(HcContext& c, int L, std::span<std::int32_t> a, int first, int lo, int hi) {
  transfer(c, L, kMsgReadFailed, " INT(:)",
           [&](os::Unit& u, bool bin) { return ft::atreadint4parr(u, a, first, lo, hi, bin); });
}
void acReadUnitReal(HcContext& c, int L, float& v) {
  transfer(c, L, kMsgReadFailed, " REAL",
           [&](os::Unit& u, bool bin) { return ft::atreadreal(u, v, bin); });
}
void acReadUnitRealArr(HcContext& c, int L, std::span<float> a, int n) {
  transfer(c, L, kMsgReadFailed, " REAL(*)",
           [&](os::Unit& u, bool bin) { return ft::atreadrealarr(u, a, n, bin); });
}
void acReadUnitRealAlloc(HcContext& c, int L, std::span<float> a, int first, int lo, int hi) {
  transfer(c, L, kMsgReadFailed, " REAL(:)",
           [&](os::Unit& u, bool bin) { return ft::atreadrealparr(u, a, first, lo, hi, bin); });
}
void acReadUnitLogical(HcContext& c, int L, bool& v) {
  transfer(c, L, kMsgReadFailed, " LOGICAL",
           [&](os::Unit& u, bool bin) { return ft::atreadlog(u, v, bin); });
}
void acReadUnitLogicalArr(HcContext& c, int L, std::span<bool> a, int n) {
  transfer(c, L, kMsgReadFailed, " LOGICAL(*)",
           [&](os::Unit& u, bool bin) { return ft::atreadlogarr(u, a, n, bin); });
}

// ---- typed writes -------------------------------------------------------------------------------

void acWriteUnitChar(HcContext& c, int L, std::string_view s) {
  transfer(c, L, kMsgWriteFailed, " CHAR",
           [&](os::Unit& u, bool bin) { return ft::atwritechar(u, s, bin); });
}

void acWriteDebug(HcContext& c, std::string_view line) {
  // The debug entry must be open at this point: transfer treats a closed one as a write error,
  // which ends a serial run.
  acWriteUnitChar(c, kLuDebug, line);
}

void acWriteDebug(HcContext& c, std::string_view fmt, std::initializer_list<ft::FArg> args) {
  acWriteUnitChar(c, kLuDebug, ft::fwrite(fmt, args));
}
void acWriteUnitInt(HcContext& c, int L, std::int32_t v) {
  transfer(c, L, kMsgWriteFailed, " INT",
           [&](os::Unit& u, bool bin) { return ft::atwriteint(u, v, bin); });
}
void acWriteUnitIntArr(HcContext& c, int L, std::span<const std::int32_t> a, int n) {
  transfer(c, L, kMsgWriteFailed, " INT(*)",
           [&](os::Unit& u, bool bin) { return ft::atwriteintarr(u, a, n, bin); });
}
void acWriteUnitReal(HcContext& c, int L, float v) {
  transfer(c, L, kMsgWriteFailed, " REAL",
           [&](os::Unit& u, bool bin) { return ft::atwritereal(u, v, bin); });
}
void acWriteUnitRealArr(HcContext& c, int L, std::span<const float> a, int n) {
  transfer(c, L, kMsgWriteFailed, " REAL(*)",
           [&](os::Unit& u, bool bin) { return ft::atwriterealarr(u, a, n, bin); });
}
void acWriteUnitRealAlloc(HcContext& c, int L, std::span<const float> a, int first, int lo,
                          int hi) {
  transfer(c, L, kMsgWriteFailed, " REAL(:)",
           [&](os::Unit& u, bool bin) { return ft::atwriterealparr(u, a, first, lo, hi, bin); });
}
void acWriteUnitLogical(HcContext& c, int L, bool v) {
  transfer(c, L, kMsgWriteFailed, " LOGICAL",
           [&](os::Unit& u, bool bin) { return ft::atwritelog(u, v, bin); });
}
void acWriteUnitLogicalArr(HcContext& c, int L, std::span<const bool> a, int n) {
  transfer(c, L, kMsgWriteFailed, " LOGICAL(*)",
           [&](os::Unit& u, bool bin) { return ft::atwritelogarr(u, a, n, bin); });
}

// ---- lookups by name ----------------------------------------------------------------------------

namespace {

// The row (0-based) of the first name that matches, -1 when none does.
int findname(std::span<const std::string> names, ft::OsRule os, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (ft::comparestr(names[i], name, os)) return static_cast<int>(i);
  return -1;
}

// The value of the first item of the name; false with the value cleared when there is none.
template <class T>
bool getspedat(const cf::SpeItems<T>& items, ft::OsRule os, std::string_view name, T& v) {
  // The value is cleared before the search, so a caller's earlier default does not survive a miss.
  // Apply defaults after a false result, not before the call.
  v = T{};
  const int i = findname(items.names, os, name);
  // The second test covers a names list longer than the values list: a name without a value counts
  // as not found.
  if (i < 0 || static_cast<std::size_t>(i) >= items.values.size()) return false;
  v = items.values[static_cast<std::size_t>(i)];
  return true;
}

// The first row 1..n of the records whose Name matches and that `keep` accepts, 0 when none.
template <class T, class Keep>
std::int32_t findrecord(const CaseTable<T>& t, ft::OsRule os, std::string_view name, Keep keep) {
  // The filter is tested before the name, so a rejected row does not end the search and a later
  // row of the same name can still be found.
  for (std::int32_t i = 1; i <= t.size(); ++i)
    if (keep(t(i)) && ft::comparestr(t(i).Name, name, os)) return i;
  return 0;
}
constexpr auto kAny = [](const auto&) { return true; };

}  // namespace

std::int32_t acFindPhi(const AcCase& s, ft::OsRule os, std::string_view name) {
  return findrecord(s.PhiINFO, os, name, kAny);
}

std::int32_t acFindPatch(const AcCase& s, ft::OsRule os, std::string_view name) {
  return findrecord(s.Patches, os, name, kAny);
}

namespace {

// The first row 1..n of the table of 16-character names whose name matches, 0 when none does.
std::int32_t findrow(const CaseTable<std::string>& t, ft::OsRule os, std::string_view name) {
  const int i = findname(t.e, os, name);
  // Turns the 0-based index into a 1-based row, so that 0 is free to mean not found: index 0
  // becomes row 1.
  return i < 0 ? 0 : i + 1;
}

// Part 1 of the message of a material without the property: text 105, a blank and the name.
constexpr int kMsgNoProperty = 105;
constexpr int kMsgOfMaterial = 106;

}  // namespace

std::int32_t acFindFlowMat(const AcCase& s, ft::OsRule os, std::string_view name) {
  return findrow(s.FlowMat, os, name);
}

std::int32_t acFindStructMat(const AcCase& s, ft::OsRule os, std::string_view name) {
  return findrow(s.StructMat, os, name);
}

std::int32_t acFindPropName(const AcCase& s, ft::OsRule os, std::string_view name) {
  return findrow(s.MatPropName, os, name);
}

std::int32_t acFindMatPropRow(const AcCase& s, ft::OsRule os, bool isFlow, std::int32_t matNo,
                              std::string_view propName) {
  const std::int32_t j = acFindPropName(s, os, propName);
  if (j == 0) return 0;
  // Both kinds of material share one table and are told apart by sign: flow material 2 is stored
  // as 2 and structure material 2 as -2. The loop stops at the shorter of the two index tables, so
  // both can be read at row i.
  const std::int32_t m = isFlow ? matNo : -matNo;
  for (std::int32_t i = 1; i <= s.PropIndex.size() && i <= s.MatIndex.size(); ++i)
    if (s.PropIndex(i) == j && s.MatIndex(i) == m) return i;
  return 0;
}

// The pointer leads into the case's own table, so it must not be used after that table is resized.
// It is null when the property is unknown, the material lacks it, or the row has no value.
const TVariant* acFindMatProp(const AcCase& s, ft::OsRule os, bool isFlow, std::int32_t matNo,
                              std::string_view propName) {
  const std::int32_t i = acFindMatPropRow(s, os, isFlow, matNo, propName);
  return i == 0 || i > s.MatPropValue.size() ? nullptr : &s.MatPropValue(i);
}

// Looks only at material 1 of the kind. A missing property and one that is not constant both give
// false with v at 0.
bool acGetConstMatProp(const AcCase& s, ft::OsRule os, bool isFlow, std::string_view propName,
                       float& v) {
  v = 0.0f;
  const TVariant* p = acFindMatProp(s, os, isFlow, 1, propName);
  if (p == nullptr || p->kind != cf::VariantKind::Const) return false;
  v = p->value;
  return true;
}

// Counts the materials of one kind whose property is not constant. It returns -1 when no property
// has that name and 0 for a letter other than G, L or S, where G and L both mean the flow
// materials. With three flow materials of which two have a constant value, the result is 1.
std::int32_t acCountMatProp(HcContext& c, std::string_view letter, std::string_view propName) {
  const AcCase& s = c.cas;
  const ft::OsRule os = c.tools.os;
  if (acFindPropName(s, os, propName) == 0) return -1;
  const char k = letter.empty() ? ' ' : ft::toupperchar(letter[0], os);
  const bool isFlow = k == 'G' || k == 'L';
  if (!isFlow && k != 'S') return 0;
  const CaseTable<std::string>& names = isFlow ? s.FlowMat : s.StructMat;
  std::int32_t count = 0;
  for (std::int32_t m = 1; m <= names.size(); ++m) {
    const TVariant* v = acFindMatProp(s, os, isFlow, m, propName);
    if (v == nullptr) {
      acError(c, ft::trimr(acMsg(c.msg, kMsgNoProperty)) + " " + std::string(propName),
              std::string(acMsg(c.msg, kMsgOfMaterial)) + " " + acQuoted(ft::trimr(names(m))), " ");
      // The check is collective, so in a parallel run every process must make this call with the
      // same case data; a process that did not reach it would leave the others waiting.
      acCheckErrors(c);
      return count;
    }
    if (v->kind != cf::VariantKind::Const) ++count;
  }
  return count;
}

std::int32_t acFindUserVar(const AcCase& s, ft::OsRule os, std::string_view name) {
  return findrecord(s.UserInfo, os, name, kAny);
}

std::int32_t acFindSavedUserVar(const AcCase& s, ft::OsRule os, std::string_view name) {
  return findrecord(s.UserInfo, os, name, [](const TUserInfo& u) { return u.Saved; });
}

std::int32_t acFindUserScalar(const AcCase& s, ft::OsRule os, std::string_view name) {
  return findrecord(s.UserScalar, os, name, kAny);
}

std::int32_t acFindCalcUserScalar(const AcCase& s, ft::OsRule os, std::string_view name) {
  return acFindUserScalar(s, os, name);
}

namespace {

// The first row 1..n of the entries with the patch and the variable, 0 when none.
std::int32_t findentry(const CaseTable<TSourceEntry>& t, std::int32_t n, std::int32_t iPatch,
                       std::int32_t iPhi) {
  // Variable 0 means no variable and must not match an entry whose IPHI happens to be 0.
  if (iPhi == 0) return 0;
  for (std::int32_t i = 1; i <= std::min(n, t.size()); ++i)
    if (t(i).IPATCH == iPatch && t(i).IPHI == iPhi) return i;
  return 0;
}

}  // namespace

std::int32_t acFindSource(const AcCase& s, std::int32_t iPatch, std::int32_t iPhi) {
  return findentry(s.VSource, s.Main.NoSource, iPatch, iPhi);
}

std::int32_t acFindBound(const AcCase& s, std::int32_t iPatch, std::int32_t iPhi) {
  // Two rows after the regular entries are set aside for wall defaults, and this limit keeps them
  // inside the table. With 12 rows the limit is at most 10, which makes rows 11 and 12 the default
  // rows.
  const std::int32_t NoBound = std::min(s.Main.NoBound, s.VBound.size() - 2);
  if (NoBound <= 0 || iPhi == 0) return 0;
  const std::int32_t i = findentry(s.VBound, NoBound, iPatch, iPhi);
  // An entry given for the patch itself wins; the default rows are tried only when there is none
  // and the patch is a wall.
  if (i != 0) return i;
  if (iPatch < 1 || iPatch > s.Patches.size() || !s.Patches(iPatch).IsWall) return 0;
  const AcPhiIndex& x = s.PhiIdx;
  // The subgrid and the IKTUR variable share the first default row, while IOMTUR and IEPSTUR share
  // the second. An index of 0 in PhiIdx cannot match here, since iPhi 0 has already returned.
  if (iPhi == x.IKSGS) return NoBound + 1;
  if (iPhi == x.IOMTUR || iPhi == x.IEPSTUR) return NoBound + 2;
  if (iPhi == x.IKTUR) return NoBound + 1;
  return 0;
}

float acGetConstMatPropValue(const AcCase& s, ft::OsRule os, bool isFlow,
                             std::string_view propName) {
  float v = 0.0f;
  // The found flag is dropped, so 0 can mean a missing property, one that is not constant, or a
  // true zero. Use acGetConstMatProp where that difference matters.
  acGetConstMatProp(s, os, isFlow, propName, v);
  return v;
}

bool acGetRSpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, float& v) {
  return getspedat(t.r, os, name, v);
}

bool acGetRSpeDat8(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, double& v) {
  float r = 0.0f;
  const bool found = getspedat(t.r, os, name, r);
  v = r;
  return found;
}

bool acGetISpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name,
                  std::int32_t& v) {
  return getspedat(t.i, os, name, v);
}

bool acGetLSpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, bool& v) {
  return getspedat(t.l, os, name, v);
}

bool acGetCSpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, std::string& v) {
  return getspedat(t.c, os, name, v);
}

bool acGetRVSpeDat(const cf::SpeDatTables& t, ft::OsRule os, std::string_view name, cf::SpeVec& v) {
  return getspedat(t.v, os, name, v);
}

namespace {

constexpr int kMsgSpeDatFull = 440;
// The spare rows each kind's table has after the case's items (acReadSpeData).
constexpr std::int32_t kSpeSpare = 64;

// The row of the name, or the next spare row, which takes the name; -1 after recording message
// 440 when no spare row is left, or for a blank name.
template <class T>
int spedatrow(HcContext& c, cf::SpeItems<T>& items, std::string_view name) {
  const ft::OsRule os = c.tools.os;
  // A blank name must be turned away here, because a blank name is also how a free spare row is
  // recognised. No message is recorded for it.
  if (ft::trimr(name).empty()) return -1;
  const int i = findname(items.names, os, name);
  if (i >= 0) return i;
  // Spare rows fill in order after the case's items, so the first blank one is the next free.
  const std::int32_t count = std::min(items.count(), static_cast<int>(items.values.size()));
  // Only the last kSpeSpare rows are searched for a free place. With 100 rows these are indices 36
  // to 99; with fewer than 64 rows, max makes the search start at 0.
  for (std::int32_t k = std::max(0, count - kSpeSpare); k < count; ++k)
    if (items.names[static_cast<std::size_t>(k)].empty()) {
      items.names[static_cast<std::size_t>(k)] =
          std::string(ft::trimr(name.substr(0, os::utf8_cutbytes(name, cf::kSpeNameLen))));
      return k;
    }
  acError(c, acMsg(c.msg, kMsgSpeDatFull), name, " ");
  return -1;
}

template <class T>
void setspedat(HcContext& c, cf::SpeItems<T>& items, std::string_view name, const T& v) {
  const int i = spedatrow(c, items, name);
  // In a parallel run acError returns, so a full table reaches this point with -1 and the value is
  // dropped; the run then stops at the next collective check.
  if (i >= 0) items.values[static_cast<std::size_t>(i)] = v;
  c.cas.DebugKeys.isRead = false;  // a debug key may have changed: acDebugKeys reads again
}

}  // namespace

void acSetRSpeDat(HcContext& c, std::string_view name, float v) {
  setspedat(c, c.cas.SpeDat.r, name, v);
}
void acSetRSpeDat8(HcContext& c, std::string_view name, double v) {
  // The value is rounded to single precision here, so acGetRSpeDat8 does not return the extra
  // digits of v.
  setspedat(c, c.cas.SpeDat.r, name, static_cast<float>(v));
}
void acSetISpeDat(HcContext& c, std::string_view name, std::int32_t v) {
  setspedat(c, c.cas.SpeDat.i, name, v);
}
void acSetLSpeDat(HcContext& c, std::string_view name, bool v) {
  setspedat(c, c.cas.SpeDat.l, name, v);
}
void acSetCSpeDat(HcContext& c, std::string_view name, std::string_view v) {
  // The text is cut to at most kSpeTextLen bytes at a place chosen by os::utf8_cutbytes, rather
  // than by a plain byte cut that could split a character.
  setspedat(c, c.cas.SpeDat.c, name,
            std::string(v.substr(0, os::utf8_cutbytes(v, cf::kSpeTextLen))));
}
void acSetRVSpeDat(HcContext& c, std::string_view name, const cf::SpeVec& v) {
  setspedat(c, c.cas.SpeDat.v, name, v);
}

// ---- grid helpers -----------------------------------------------------------------------------

std::int32_t acFaceCellToward(UskCellSearch& q, std::int32_t face) {
  // A negative face number selects a boundary face, which has a single cell: face -1 reads
  // bsCell[0] and face -3 reads bsCell[2]. Positive numbers are 1-based too, so face must not be
  // 0.
  if (face < 0) return q.bsCell[static_cast<std::size_t>(-face - 1)];
  const auto f = static_cast<std::size_t>(face - 1);
  // Centre and normal are left in the work fields of q, so the call changes q even though it is a
  // query. Threads must not share one q.
  q.workCentre = q.fcCentre[f];
  q.workNormal = q.fcNormal[f];
  double d = 0.0;
  // The dot product of the vector from face centre to point with the normal: positive on the side
  // the normal points to, negative on the other.
  for (int k = 0; k < 3; ++k) d += (q.point[k] - q.workCentre[k]) * q.workNormal[k];
  const std::array<std::uint8_t, 2> flag = q.fcFlags[f];
  // The order of the two cells counts as swapped when bit 8 of the first flag is set and bit 1 of
  // the second is clear.
  const bool swapped = (flag[0] & 8) != 0 && (flag[1] & 1) == 0;
  // The comparison acts as an exclusive or. With d = 2 the first cell is taken, or the second if
  // swapped; with d = -2 it is the other way round. A point exactly in the face plane is treated
  // like a negative d.
  const bool first = (d > 0.0) != swapped;
  return first ? q.fcCells[f][0] : q.fcCells[f][1];
}

// Both counts are set to 0 first and stay so for an unknown or inactive patch. An unstructured
// case takes the stored counts; otherwise the patch's index box is walked.
void acCountPatchCells(const AcCase& s, ft::OsRule os, std::string_view name, std::int32_t& nFaces,
                       std::int32_t& nCells) {
  nFaces = nCells = 0;
  const std::int32_t i = acFindPatch(s, os, name);
  if (i == 0 || s.Patches(i).active == 0) return;
  const TPatch& p = s.Patches(i);
  if (s.IsUnstructured) {
    nFaces = p.NoFaces;
    nCells = p.NoCells;
    return;
  }
  // Running position in the patch's cell map, which is stored with ix varying fastest, then iy,
  // then iz; the loop nesting must keep that order.
  std::size_t q = 0;
  for (std::int32_t iz = p.izF; iz <= p.izL; ++iz)
    for (std::int32_t iy = p.iyF; iy <= p.iyL; ++iy)
      for (std::int32_t ix = p.ixF; ix <= p.ixL; ++ix) {
        // Without a map every cell of the box has the same side flags. With one, each cell has its
        // own, and a position past the end of the map counts as 0, meaning not part of the patch.
        const std::int16_t flags = !p.IsMapCV                ? p.SideFlags
                                   : q < p.PatchMapCV.size() ? p.PatchMapCV[q]
                                                             : 0;
        // Must advance before the skip below; otherwise cells with flags 0 would shift all later
        // map positions.
        ++q;
        if (flags == 0) continue;
        ++nCells;
        // Each of the six low bits stands for one side of the cell. Flags of 5, binary 101, add
        // one cell and two faces.
        for (int bit = 0; bit < 6; ++bit)
          if (flags & (1 << bit)) ++nFaces;
      }
}

}  // namespace hc
