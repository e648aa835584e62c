/*
 * Fills the five tables of named values from their sections of the case, derives a set of debug
 * keys from three of them, reads the user arrays and prints it all to the listing. The kinds share
 * one path: readkind lets process 0 parse lines through a setter for the kind, then hands the
 * table to a sender that runs on every process. Because those senders broadcast, all processes
 * must make the same calls in the same order with the same counts. The debug keys are a snapshot
 * in the case; acDebugKeys compares it with the tables at each call and rebuilds it when they
 * differ.
 */
#include "core/case/acSpeData.h"

#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "casefile/spedat.h"
#include "casefile/userdata.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acKid.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

// Rows behind the counted ones: a count of 3 gives 67 rows. Broadcasts and the listing stop at the
// count, while readkeys searches all rows, spare ones included.
constexpr int kSpare = 64;
constexpr int kMsgUserData = 53;
constexpr int kHeaderWidth = 40;
constexpr std::size_t kListNameChars = 32;

bool isroot(const HcContext& c) {
  return c.run.MyID == 0;
}

// The kind's table: count items and the spare rows, all blank or 0. False after recording the
// allocation error.
template <class T>
bool alloc(cf::SpeItems<T>& items, std::int32_t count) {
  // The size is formed in std::size_t, so it cannot overflow a 32-bit integer. A request that is
  // too long or finds no memory throws, and both exceptions derive from std::exception.
  try {
    items.names.assign(static_cast<std::size_t>(count) + kSpare, std::string());
    items.values.assign(static_cast<std::size_t>(count) + kSpare, T{});
  } catch (const std::exception&) {
    // Drops the names too when only the values failed, so the two columns are never left with
    // different lengths.
    items = cf::SpeItems<T>{};
    return false;
  }
  return true;
}

// The components of a vector, in the order of its value keys.
constexpr float cf::SpeVec::*kVecParts[3] = {&cf::SpeVec::x, &cf::SpeVec::y, &cf::SpeVec::z};

// One broadcast per name, so every process must come with the same count and with names already
// sized to at least that count.
void bcastnames(HcContext& c, std::vector<std::string>& names, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) acBcastString(c.run, names[static_cast<std::size_t>(i)]);
}

// Real, integer and logical kinds: the names, then the values in one broadcast.
template <class T>
void bcastkind(HcContext& c, cf::SpeItems<T>& items, std::int32_t count) {
  bcastnames(c, items.names, count);
  // The branch is chosen at compile time: each instantiation contains just the broadcast that fits
  // its element type.
  if constexpr (std::is_same_v<T, float>) {
    acBcastRealArr(c.run, items.values, count);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    acBcastIntArr(c.run, items.values, count);
  } else {
    // A std::vector<bool> packs its elements and cannot be viewed as a span of bool, so the
    // logical values travel through a plain array and are copied back afterwards.
    const auto n = static_cast<std::size_t>(count);
    const std::unique_ptr<bool[]> v(new bool[n]);
    for (std::size_t i = 0; i < n; ++i) v[i] = items.values[i];
    acBcastLogicalArr(c.run, std::span<bool>(v.get(), n), count);
    for (std::size_t i = 0; i < n; ++i) items.values[i] = v[i];
  }
}

// The text kind: per item its name, then its value.
void bcasttexts(HcContext& c, cf::SpeItems<std::string>& items, std::int32_t count) {
  // Name and value alternate here, unlike the other kinds. Changing the order is possible only for
  // all processes at once, which sharing this loop ensures.
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    acBcastString(c.run, items.names[i]);
    acBcastString(c.run, items.values[i]);
  }
}

// The vector kind: the names, then the x, y and z components in one broadcast each.
void bcastvectors(HcContext& c, cf::SpeItems<cf::SpeVec>& items, std::int32_t count) {
  bcastnames(c, items.names, count);
  // The components lie interleaved in the records, so each is gathered into a contiguous array
  // first. Two vectors (1,2,3) and (4,5,6) go out as {1,4}, {2,5} and {3,6}.
  for (float cf::SpeVec::*m : kVecParts) {
    std::vector<float> a(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = items.values[i].*m;
    acBcastRealArr(c.run, a, count);
    for (std::size_t i = 0; i < a.size(); ++i) items.values[i].*m = a[i];
  }
}

// One kind with items: process 0 reads its section, per line the NAME or one of the value keys
// (which sets component j of the item's value), then every process receives the kind. Element
// numbers go up to the kind's count: the spare rows are never read, as the items are sent only
// up to it.
template <class T, class Set, class Send>
void readkind(HcContext& c, std::string_view section, cf::SpeItems<T>& items, std::int32_t count,
              std::span<const cf::KidKey> keys, Set set, Send send) {
  // Decided from the count alone, on every process, so that all of them skip the broadcast
  // together.
  if (count <= 0) return;
  if (isroot(c)) {
    acKidFindSection(c, section);
    while (acKidNextLine(c)) {
      std::int32_t i = 0;
      // A true result with i still 0 means the line carries this key but gives no usable row. It
      // counts as consumed and nothing is stored.
      if (acKidGetItemIndex(c, cf::kSpeName.name, count, i)) {
        if (i > 0)
          items.names[static_cast<std::size_t>(i - 1)] =
              os::utf8_firstchars(acKidFieldText(c, 3), cf::kSpeNameLen);
        continue;
      }
      // The first key that matches ends the search, and its position j tells the setter which
      // component to fill. Kinds with one value key get j = 0.
      for (std::size_t j = 0; j < keys.size(); ++j) {
        if (!acKidGetItemIndex(c, keys[j].name, count, i)) continue;
        if (i > 0) set(items.values[static_cast<std::size_t>(i - 1)], j);
        break;
      }
    }
  }
  // Stands outside the branch of process 0, since the receiving processes have to take part in the
  // broadcast as well.
  send(c, items, count);
}

// ---- the listing -------------------------------------------------------------------------------

constexpr std::string_view kHead = "  #   Name            Value";
constexpr std::string_view kRule = " --- ---------------- --------";

// One kind's block: its header, the column line, the rule and a row per item.
template <class T, class Row>
void listkind(HcContext& c, std::string_view title, std::string_view head, std::string_view rule,
              const cf::SpeItems<T>& items, std::int32_t count, Row row) {
  if (count < 1) return;
  acPrintHeader(c, kHeaderWidth, title);
  os::Unit& u = c.units[kLuListing].file;
  u.write_line(head);
  u.write_line(rule);
  // Items are numbered from 1 in the listing and stored from 0, so item 1 is row 0.
  for (std::int32_t i = 1; i <= count; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    u.write_line(row(std::int64_t{i}, acFixChars(items.names[k], kListNameChars), items.values[k]));
  }
}

}  // namespace

// The allocation groups are joined by ||, so the first one that fails ends the function: later
// tables are not allocated, no section is read and the debug keys keep their former state.
void acReadSpeData(HcContext& c) {
  cf::SpeDatTables& t = c.cas.SpeDat;
  const cf::KidMain& m = c.cas.Main;
  // 1. The tables, in four groups each followed by its allocation check.
  if (acCheckAlloc(c, alloc(t.r, m.NoRSPEDAT) && alloc(t.i, m.NoISPEDAT) ? 0 : 1, "ISPEDAT") ||
      acCheckAlloc(c, alloc(t.l, m.NoLSPEDAT) ? 0 : 1, "LSPEDAT") ||
      acCheckAlloc(c, alloc(t.c, m.NoCSPEDAT) ? 0 : 1, "CSPEDAT") ||
      acCheckAlloc(c, alloc(t.v, m.NoRVSPEDAT) ? 0 : 1, "RVSPEDAT"))
    return;

  // 2. Each kind with items, in this order.
  const cf::KidKey real[] = {cf::kSpeRealValue}, integer[] = {cf::kSpeIntValue},
                   logical[] = {cf::kSpeLogValue}, text[] = {cf::kSpeCharValue};
  readkind(
      c, cf::kSectionRealSpeDat, t.r, m.NoRSPEDAT, real,
      [&](auto&& x, std::size_t) { x = acKidFieldReal(c, 3); }, bcastkind<float>);
  readkind(
      c, cf::kSectionIntSpeDat, t.i, m.NoISPEDAT, integer,
      [&](auto&& x, std::size_t) { x = acKidFieldInt(c, 3); }, bcastkind<std::int32_t>);
  // The setters take auto&& because an element of a packed bool vector is a temporary proxy, which
  // a plain bool& could not bind to.
  readkind(
      c, cf::kSectionLogSpeDat, t.l, m.NoLSPEDAT, logical,
      [&](auto&& x, std::size_t) { x = acKidFieldLogical(c, 3); }, bcastkind<bool>);
  readkind(
      c, cf::kSectionCharSpeDat, t.c, m.NoCSPEDAT, text,
      [&](auto&& x, std::size_t) {
        x = os::utf8_firstchars(acKidFieldText(c, 3), cf::kSpeTextLen);
      },
      bcasttexts);
  // The order of the keys in kSpeVecValue has to match kVecParts, as j indexes both: 0 fills x, 1
  // fills y and 2 fills z.
  readkind(
      c, cf::kSectionVecSpeDat, t.v, m.NoRVSPEDAT, cf::kSpeVecValue,
      [&](auto&& x, std::size_t j) { x.*kVecParts[j] = acKidFieldReal(c, 3); }, bcastvectors);
  // Must follow the last broadcast. Each process then derives the keys from its own copy of the
  // tables and no further communication is needed.
  acReadDebugKeys(c.cas, c.tools.os);
}

namespace {

// The debug keys by kind: the special datum's name and the field it fills.
template <class T>
using DebugKey = std::pair<std::string_view, std::optional<T> AcDebugKeys::*>;

// The position of an entry here is what readkeys records in found, so unchanged must be given the
// same array that readkeys used.
constexpr std::array<DebugKey<std::int32_t>, 6> kDebugInt{{
    {"INFO.CELLID", &AcDebugKeys::CELLID},
    {"INFO.TimeStep", &AcDebugKeys::TimeStep},
    {"INFO.IX", &AcDebugKeys::IX},
    {"INFO.IY", &AcDebugKeys::IY},
    {"INFO.IZ", &AcDebugKeys::IZ},
    {"PrintCFVE.Sweep", &AcDebugKeys::PrintCFVE_Sweep},
}};
constexpr std::array<DebugKey<std::string>, 5> kDebugText{{
    {"INFO.PHI", &AcDebugKeys::PHI},
    {"INFO.PHIGRAD", &AcDebugKeys::PHIGRAD},
    {"INFO.PrintMAXRES.PHI", &AcDebugKeys::InfoPrintMAXRES_PHI},
    {"PrintMAXRES.PHI", &AcDebugKeys::PrintMAXRES_PHI},
    {"PrintCFVE.PHI", &AcDebugKeys::PrintCFVE_PHI},
}};
// Names with and without the "INFO." prefix are separate keys with separate fields, as
// "INFO.PrintMAXRES" and "PrintMAXRES" show.
constexpr std::array<DebugKey<bool>, 11> kDebugLog{{
    {"INFO.OutQuickCell", &AcDebugKeys::OutQuickCell},
    {"INFO.PrintMAXRES", &AcDebugKeys::InfoPrintMAXRES},
    {"PrintMAXRES", &AcDebugKeys::PrintMAXRES},
    {"PrintCFVE", &AcDebugKeys::PrintCFVE},
    {"PrintPHI", &AcDebugKeys::PrintPHI},
    {"PrintUSER", &AcDebugKeys::PrintUSER},
    {"PrintMassFlux", &AcDebugKeys::PrintMassFlux},
    {"INFO.LESIter", &AcDebugKeys::LESIter},
    {"PrintMAP", &AcDebugKeys::PrintMAP},
    {"IsPrintMinMaxTS", &AcDebugKeys::IsPrintMinMaxTS},
    {"PrintL2", &AcDebugKeys::PrintL2},
}};

constexpr std::size_t kDebugTextChars = 16;

// Covers just the three kinds that hold debug keys; a change in the real or vector table does not
// cause a new read.
std::array<std::size_t, 3> tablesizes(const cf::SpeDatTables& t) {
  return {t.i.names.size(), t.l.names.size(), t.c.names.size()};
}

// The value of the key as the debug keys hold it: a text its first 16 characters, trimmed.
template <class T>
T keyvalue(const T& v) {
  // Used both for storing and for comparing. A table text of 20 characters is held as its first
  // 16, so comparing it uncut would report a change at every call.
  if constexpr (std::is_same_v<T, std::string>) {
    return ft::trimr(os::utf8_firstchars(v, kDebugTextChars));
  } else {
    return v;
  }
}

// The keys of one kind from its table, with the row each was found in.
template <class T, std::size_t N>
void readkeys(AcDebugKeys& k, const cf::SpeItems<T>& items, const std::array<DebugKey<T>, N>& keys,
              ft::OsRule os, std::vector<std::array<std::int32_t, 2>>& found) {
  found.clear();
  for (std::size_t n = 0; n < N; ++n) {
    std::optional<T>& key = k.*keys[n].second;
    // Clears the result of an earlier read, so a key whose datum has disappeared ends up empty
    // instead of keeping its old value.
    key.reset();
    // Rows are searched from the top and the first match wins; a later row of the same name is
    // ignored.
    for (std::size_t r = 0; r < items.names.size() && r < items.values.size(); ++r)
      if (ft::comparestr(items.names[r], keys[n].first, os)) {
        key = keyvalue(items.values[r]);
        found.push_back({static_cast<std::int32_t>(n), static_cast<std::int32_t>(r)});
        break;
      }
  }
}

// Whether every key found holds the value its row holds now.
template <class T, std::size_t N>
bool unchanged(const AcDebugKeys& k, const cf::SpeItems<T>& items,
               const std::array<DebugKey<T>, N>& keys,
               const std::vector<std::array<std::int32_t, 2>>& found) {
  // Looks at the recorded rows alone, so the cost depends on the number of keys found and not on
  // the table length. An empty optional differs from any value, so a key that was reset counts as
  // changed.
  for (const auto& [n, r] : found) {
    const std::size_t row = static_cast<std::size_t>(r);
    // The row number comes from an earlier read and the table may have shrunk since, so it is
    // checked before it is used.
    if (row >= items.values.size() ||
        k.*keys[static_cast<std::size_t>(n)].second != keyvalue(items.values[row]))
      return false;
  }
  return true;
}

// There are three outcomes: null for a name that is no key, a pointer to an empty optional for a
// key without a datum, and a pointer to a filled one. The pointer leads into k and shows later
// reads of the same object.
template <class T, std::size_t N>
const std::optional<T>* findkey(const AcDebugKeys& k, const std::array<DebugKey<T>, N>& keys,
                                ft::OsRule os, std::string_view name) {
  for (const DebugKey<T>& key : keys)
    if (ft::comparestr(key.first, name, os)) return &(k.*key.second);
  return nullptr;
}

}  // namespace

void acReadDebugKeys(AcCase& s, ft::OsRule os) {
  AcDebugKeys& k = s.DebugKeys;
  const cf::SpeDatTables& t = s.SpeDat;
  readkeys(k, t.i, kDebugInt, os, k.found[0]);
  readkeys(k, t.l, kDebugLog, os, k.found[1]);
  readkeys(k, t.c, kDebugText, os, k.found[2]);
  // The sizes are stored together with the flag, as acDebugKeys tests both before it compares any
  // value.
  k.isRead = true;
  k.readSizes = tablesizes(t);
}

const AcDebugKeys& acDebugKeys(HcContext& c) {
  AcDebugKeys& k = c.cas.DebugKeys;
  const cf::SpeDatTables& t = c.cas.SpeDat;
  // The cheap tests come first, and the recorded rows are compared only when the sizes still
  // agree. The refresh works in place and without communication, so one process may call this
  // alone.
  if (!k.isRead || k.readSizes != tablesizes(t) || !unchanged(k, t.i, kDebugInt, k.found[0]) ||
      !unchanged(k, t.l, kDebugLog, k.found[1]) || !unchanged(k, t.c, kDebugText, k.found[2]))
    acReadDebugKeys(c.cas, c.tools.os);
  return k;
}

const std::optional<std::int32_t>* acFindDebugKeyI(const AcDebugKeys& k, ft::OsRule os,
                                                   std::string_view name) {
  return findkey(k, kDebugInt, os, name);
}

const std::optional<bool>* acFindDebugKeyL(const AcDebugKeys& k, ft::OsRule os,
                                           std::string_view name) {
  return findkey(k, kDebugLog, os, name);
}

const std::optional<std::string>* acFindDebugKeyC(const AcDebugKeys& k, ft::OsRule os,
                                                  std::string_view name) {
  return findkey(k, kDebugText, os, name);
}

void acReadUserData(HcContext& c) {
  AcUserData& u = c.cas.UserData;
  u = AcUserData{};
  if (isroot(c)) {
    acKidFindSection(c, cf::kSectionUserData);
    while (acKidNextLine(c)) {
      // Each reader returns true when the line was its own, which ends the chain for that line.
      // The text reader comes last, so its result is not needed.
      if (acKidGetIntItem(c, cf::kUserIntKey.name, u.IUDat, cf::kUserDataLen)) continue;
      if (acKidGetRealItem(c, cf::kUserRealKey.name, u.RUDat, cf::kUserDataLen)) continue;
      acKidGetCharItem(c, cf::kUserCharKey.name, u.CUDat, cf::kUserDataLen, cf::kUserTextLen);
    }
  }
  acBcastIntArr(c.run, u.IUDat, cf::kUserDataLen);
  acBcastRealArr(c.run, u.RUDat, cf::kUserDataLen);
  // One broadcast per element, so CUDat must have the same length on every process.
  for (std::string& t : u.CUDat) acBcastString(c.run, t);
}

void acListSpeData(HcContext& c) {
  if (!isroot(c) || !c.units.isOpen(kLuListing)) return;
  const cf::SpeDatTables& t = c.cas.SpeDat;
  const cf::KidMain& m = c.cas.Main;
  listkind(c, "Character SPEDAT", kHead, kRule, t.c, m.NoCSPEDAT,
           [](std::int64_t i, const std::string& name, const std::string& v) {
             return ft::fwrite("(1x,i3,1x,a,1x,a)", {i, name, acQuoted(ft::trim(v))});
           });
  listkind(c, "Integer SPEDAT", kHead, kRule, t.i, m.NoISPEDAT,
           [](std::int64_t i, const std::string& name, std::int32_t v) {
             return ft::fwrite("(1x,i3,1x,a,1x,i10)", {i, name, std::int64_t{v}});
           });
  listkind(c, "Real SPEDAT", kHead, kRule, t.r, m.NoRSPEDAT,
           [](std::int64_t i, const std::string& name, float v) {
             return ft::fwrite("(1x,i3,1x,a,1x,1pg13.5)", {i, name, v});
           });
  listkind(c, "Real Vector SPEDAT", "  #   Name            Value [X,Y,Z]",
           " --- ---------------- ------------------", t.v, m.NoRVSPEDAT,
           [](std::int64_t i, const std::string& name, const cf::SpeVec& v) {
             // The group 3(a,1pg12.5) takes a text and a number three times, "[" with x, "," with
             // y and "," with z; the last a takes the closing bracket.
             return ft::fwrite("(1x,i3,1x,a,2x,3(a,1pg12.5),a)",
                               {i, name, "[", v.x, ",", v.y, ",", v.z, "]"});
           });
  listkind(c, "Logical SPEDAT", kHead, kRule, t.l, m.NoLSPEDAT,
           [](std::int64_t i, const std::string& name, bool v) {
             return ft::fwrite("(1x,i3,1x,a,1x,L4)", {i, name, v});
           });

  const AcUserData& u = c.cas.UserData;
  acPrintHeader(c, kHeaderWidth, acMsg(c.msg, kMsgUserData));
  os::Unit& out = c.units[kLuListing].file;
  // Turns the element index into the printed position: element 0 is listed as IUDAT( 1).
  const auto n = [](std::size_t k) { return static_cast<std::int64_t>(k + 1); };
  bool first = true;
  for (std::size_t k = 0; k < u.IUDat.size(); ++k) {
    if (u.IUDat[k] == 0) continue;
    // The heading waits for the first entry that is printed, so a group with nothing set leaves no
    // heading behind.
    if (first) {
      out.write_line("");
      out.write_line(" --- Integer parameters ---");
      first = false;
    }
    out.write_line(ft::fwrite("(a,I2,a,i8)", {" IUDAT(", n(k), ")= ", std::int64_t{u.IUDat[k]}}));
  }
  first = true;
  for (std::size_t k = 0; k < u.RUDat.size(); ++k) {
    // Written as a negated >= so that a NaN, for which every comparison is false, is skipped too.
    // The magnitude is tested, so -2.5 is listed while 1e-31 is not.
    if (!(std::fabs(u.RUDat[k]) >= 1e-30f)) continue;
    if (first) {
      out.write_line(" --- Real parameters ---");
      first = false;
    }
    out.write_line(ft::fwrite("(a,I2,a,1pg13.5)", {" RUDAT(", n(k), ")= ", u.RUDat[k]}));
  }
  first = true;
  for (std::size_t k = 0; k < u.CUDat.size(); ++k) {
    // Trimmed before counting, so a single character surrounded by blanks has length 1 and is left
    // out.
    const std::string text = ft::trim(u.CUDat[k]);
    if (ft::strlenchars(text, c.tools.os) < 2) continue;
    if (first) {
      out.write_line(" --- Character parameters ---");
      first = false;
    }
    out.write_line(ft::fwrite("(a,I2,a,a)", {" CUDAT(", n(k), ")= ", acQuoted(text)}));
  }
}

bool acSpeDatIsTrue(const HcContext& c, std::string_view name) {
  bool v = false;
  // The && makes the lookup finish before v is read, and a lookup that fails gives false whatever
  // v holds.
  return acGetLSpeDat(c.cas.SpeDat, c.tools.os, name, v) && v;
}

}  // namespace hc
