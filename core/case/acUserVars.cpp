/*
 * Reads the definitions of user variables and user scalars, spreads them to every process and
 * lists them. For each table all processes first set defaults, then process 0 reads the section
 * into plain columns and copies these into the records, and after an error check the records are
 * broadcast one by one. Whether an entry is internal is worked out last, from the formula each
 * process received. The listing takes its texts from those finished records.
 */
#include "core/case/acUserVars.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acKid.h"
#include "core/case/acPHI.h"
#include "core/case/acVariant.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

constexpr int kMsgBadVariant = 102;
constexpr int kMsgNoUser = 50;
constexpr int kMsgNoSaved = 51;
constexpr int kMsgScalarsTitle = 52;
constexpr int kHeaderWidth = 40;
constexpr std::size_t kNameChars = 16;
constexpr std::size_t kEventChars = 100;
constexpr std::int32_t kTimeArg = -4;

// The columns of a table of records read as arrays by number, scattered into the records after
// the section; a column keeps the record's default where no line sets it.
struct Columns {
  std::vector<std::string> Name, SpeName;
  // A plain array because std::vector<bool> cannot provide the span of bool the reader takes. new
  // bool[size] leaves it uninitialised, so both callers fill it before the section is read.
  std::unique_ptr<bool[]> flag;  // Saved or Restored
  std::vector<std::int32_t> EntryCalc, IPHI, Phase;
  std::int32_t n;
  explicit Columns(std::int32_t size)
      : Name(size),
        SpeName(size),
        flag(new bool[size]),
        EntryCalc(size),
        IPHI(size),
        Phase(size),
        n(size) {}
};

// Process 0: the lines of the section; the variants go straight into their table.
void readcolumns(HcContext& c, std::string_view section, std::span<TVariant> calc, Columns& k,
                 bool scalars) {
  acKidFindSection(c, section);
  const std::span<bool> flag(k.flag.get(), static_cast<std::size_t>(k.n));
  while (acKidNextLine(c)) {
    // Remembered before the variant reader runs: a "Calc" line which that reader does not accept
    // is then dropped here instead of being offered to the other keys.
    const bool isCalc = acKidIsKey(c, "Calc");
    if (acReadVariantArray(c, "Calc", calc)) continue;
    if (isCalc) continue;
    if (acKidGetCharItem(c, "Name", k.Name, k.n, kNameChars)) continue;
    if (acKidGetIntItem(c, "EntryCalc", k.EntryCalc, k.n)) continue;
    // Scalars know just one more key, so the keys for cells and phases below are not tried for
    // them.
    if (scalars) {
      acKidGetLogicalItem(c, "Restored", flag, k.n);
      continue;
    }
    if (acKidGetCharItem(c, "SpeName", k.SpeName, k.n, kNameChars) ||
        acKidGetLogicalItem(c, "Saved", flag, k.n) || acKidGetIntItem(c, "IPHI", k.IPHI, k.n))
      continue;
    acKidGetIntItem(c, "Phase", k.Phase, k.n);
  }
}

// A scalar is computed with no current CV: a table over anything but the time would read
// outside the grid.
void checkscalartables(HcContext& c) {
  // Each offending scalar records its own error. The check needs the variants as read, so it runs
  // after the section and ahead of the collective error check.
  for (const TVariant& v : c.cas.UserScalarForm.e)
    if (v.kind == cf::VariantKind::MyTable && v.TableArg != kTimeArg)
      acError(c, acMsg(c.msg, kMsgBadVariant), "Calc", " ");
}

bool defined(const TVariant& v) {
  return v.kind != cf::VariantKind::NotDef;
}

void readvariables(HcContext& c) {
  AcCase& s = c.cas;
  const std::int32_t n = s.UserInfo.size();
  // Done on every process, so a record holds its defaults before the broadcast, whatever an
  // earlier read left in it.
  for (std::int32_t i = 1; i <= n; ++i) {
    s.UserInfo(i) = TUserInfo{};
    acInitVariant(s.UserValue(i));
  }
  if (c.run.MyID == 0) {
    Columns k(n);
    // These two columns start from the record's defaults because the copy back overwrites every
    // field, including those no line mentioned. The remaining columns start empty or 0.
    for (std::int32_t i = 1; i <= n; ++i) {
      const TUserInfo& u = s.UserInfo(i);
      k.flag[static_cast<std::size_t>(i - 1)] = u.Saved;
      k.Phase[static_cast<std::size_t>(i - 1)] = u.Phase;
    }
    readcolumns(c, "User Variables", s.UserValue.e, k, false);
    for (std::int32_t i = 1; i <= n; ++i) {
      const auto e = static_cast<std::size_t>(i - 1);
      TUserInfo& u = s.UserInfo(i);
      u.Name = k.Name[e], u.SpeName = k.SpeName[e], u.Saved = k.flag[e];
      u.EntryCalc = k.EntryCalc[e], u.IPHI = k.IPHI[e], u.Phase = k.Phase[e];
    }
  }
  acCheckErrors(c);
  for (std::int32_t i = 1; i <= n; ++i) {
    TUserInfo& u = s.UserInfo(i);
    // The order of the broadcasts within a record is the same on all processes as they share this
    // loop; a new field needs its broadcast here, or it stays at its default everywhere but on
    // process 0.
    parBCastVariant(c, s.UserValue(i));
    acBcastString(c.run, u.Name);
    acBcastString(c.run, u.SpeName);
    // The flag travels as 0 or 1, so it fits into one broadcast with the three integers.
    std::int32_t saved = u.Saved ? 1 : 0;
    acBcastInt4(c.run, saved, u.EntryCalc, u.IPHI, u.Phase);
    u.Saved = saved == 1;
  }
  acCheckErrors(c);
  // Must follow the broadcast of the variants, since each process judges its own copy. An entry
  // whose variant is still NotDef has no formula and counts as internal.
  for (std::int32_t i = 1; i <= n; ++i) s.UserInfo(i).IsInternal = !defined(s.UserValue(i));
}

void readscalars(HcContext& c) {
  AcCase& s = c.cas;
  const std::int32_t n = s.UserScalar.size();
  for (std::int32_t i = 1; i <= n; ++i) {
    s.UserScalar(i) = TUserScalar{};
    acInitVariant(s.UserScalarForm(i));
  }
  if (c.run.MyID == 0) {
    Columns k(n);
    // Scalars are restored unless a line says otherwise, and the column has to hold that before
    // the section is read.
    for (std::int32_t i = 1; i <= n; ++i) k.flag[static_cast<std::size_t>(i - 1)] = true;
    readcolumns(c, "User Scalars", s.UserScalarForm.e, k, true);
    for (std::int32_t i = 1; i <= n; ++i) {
      const auto e = static_cast<std::size_t>(i - 1);
      TUserScalar& u = s.UserScalar(i);
      u.Name = k.Name[e], u.Restored = k.flag[e], u.EntryCalc = k.EntryCalc[e];
    }
    checkscalartables(c);
  }
  acCheckErrors(c);
  for (std::int32_t i = 1; i <= n; ++i) {
    TUserScalar& u = s.UserScalar(i);
    parBCastVariant(c, s.UserScalarForm(i));
    acBcastString(c.run, u.Name);
    std::int32_t restored = u.Restored ? 1 : 0;
    acBcastInt2(c.run, restored, u.EntryCalc);
    u.Restored = restored == 1;
  }
  acCheckErrors(c);
  for (std::int32_t i = 1; i <= n; ++i) s.UserScalar(i).IsInternal = !defined(s.UserScalarForm(i));
}

}  // namespace

// Both branches broadcast, so the allocated flags must be the same on every process.
void acReadUserVariables(HcContext& c) {
  AcCase& s = c.cas;
  if (s.UserInfo.allocated) readvariables(c);
  if (s.UserScalar.allocated) readscalars(c);
}

// Bit k of the mask selects word k, so 5 (bits 0 and 2) gives "(Init,AfterSweep)" and an empty
// mask gives "()". The words must stay in the order of the event bits and cover them up to
// kEvReport.
std::string acUserEventText(std::int32_t mask, std::int32_t iphi, bool withFVE) {
  static constexpr std::string_view kWords[] = {
      "Init", "BeforeSweep", "AfterSweep", "BeforeTime", "AfterTime", "Save", "Report"};
  std::string t = "(";
  for (int k = 0; k <= kEvReport; ++k)
    if (mask & (1 << k)) t += std::string(kWords[k]) + ",";
  if (withFVE && (mask & (1 << kEvFVE))) t += "FVE:" + std::to_string(iphi) + ",";
  // Turns the last comma into the closing bracket. back() is valid here, as the text holds at
  // least the opening bracket.
  if (t.back() == ',')
    t.back() = ')';
  else
    t += ")";
  // With the present words the longest text is 78 characters, FVE part included, so the cut takes
  // effect only if words are added.
  return t.substr(0, kEventChars);
}

namespace {

// Codes 4 to 6 stand for whole groups of cells and have fixed texts. For a patch the cells are
// named by SpeName, and other codes take their word from acPhaseWord.
std::string celltext(const TUserInfo& u) {
  switch (u.Phase) {
    case 4:
      return "All FLOW";
    case 5:
      return "All STRUCT";
    case 6:
      return "All Cells";
    case kPhasePatch:
      return "Патч:" + ft::trimr(u.SpeName);
    default:
      return std::string(acPhaseWord(u.Phase));
  }
}

}  // namespace

void acListUserVariables(HcContext& c) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  os::Unit& out = c.units[kLuListing].file;
  const AcCase& s = c.cas;
  if (s.UserInfo.size() > 0) {
    std::int32_t saved = 0;
    for (const TUserInfo& u : s.UserInfo.e) saved += u.Saved ? 1 : 0;
    acPrintHeader(c, kHeaderWidth, "USER Variables");
    acPrintItemInt(c, acMsg(c.msg, kMsgNoUser), s.UserInfo.size());
    acPrintItemInt(c, acMsg(c.msg, kMsgNoSaved), saved);
    out.write_line("");
    out.write_line("  #   Name            Saved Calculate     " + acQuoted("Select Cells") +
                   "            Calc. " + acQuoted("Points"));
    out.write_line(
        " --- ---------------- ----- -------------- ---------------------     ----------------");
    for (std::int32_t i = 1; i <= s.UserInfo.size(); ++i) {
      const TUserInfo& u = s.UserInfo(i);
      // An internal variable has an undefined variant, so a fixed word is printed and the variant
      // is not converted to text.
      const std::string calc = u.IsInternal ? "Internal" : acVariantToStr(s.UserValue(i));
      out.write_line(ft::fwrite(
          "(1x,i3,1x,a,1x,l5,1x,a,1x,a,1x,a)",
          {std::int64_t{i}, acFixChars(u.Name, kNameChars), u.Saved, acFixChars(calc, 21),
           acFixChars(celltext(u), 20), acUserEventText(u.EntryCalc, u.IPHI, true)}));
    }
  }
  if (s.UserScalar.size() > 0) {
    acPrintHeader(c, kHeaderWidth, acMsg(c.msg, kMsgScalarsTitle));
    out.write_line("  #   Name            Restored Calculate      Calc. " + acQuoted("Points"));
    out.write_line(" --- ---------------- -------- -------------- ----------------");
    for (std::int32_t i = 1; i <= s.UserScalar.size(); ++i) {
      const TUserScalar& u = s.UserScalar(i);
      const std::string calc = u.IsInternal ? "Internal" : acVariantToStr(s.UserScalarForm(i));
      // Scalars read no IPHI, so the event text is asked for without its FVE part and the 0 is not
      // used.
      out.write_line(ft::fwrite("(1x,i3,1x,a,1x,l8,1x,1x,a,1x,a)",
                                {std::int64_t{i}, acFixChars(u.Name, kNameChars), u.Restored,
                                 acFixChars(calc, 21), acUserEventText(u.EntryCalc, 0, false)}));
    }
  }
}

}  // namespace hc
