/*
 * Fills the case's source, boundary and internal-source records from the case text, prints them,
 * and attaches routines to variant values. Process 0 parses each section into 1-based tables and
 * the results are then broadcast, so the steps that check and derive the periodic-flow drive run
 * on equal data everywhere. The DH rows arrive in species-digit order and are later moved to the
 * order of the concentration variables, which the listing relies on when it labels them. Binding
 * looks a variant up by table name and number, and ends in a collective check, so the processes
 * have to make these calls together.
 */
#include "core/case/acSources.h"

#include <array>
#include <cmath>
#include <string>

#include "casefile/bounds.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

constexpr int kMsgIndexBounds = 25;
constexpr int kMsgNoProc = 73;
constexpr int kMsgArxForce = 86;  // + ArxForce: the buoyancy model's text (87-89)
constexpr int kMsgHeader = 90;
constexpr int kMsgArxLabel = 91;
constexpr int kMsgSrcTG_PF = 92;
constexpr int kMsgSrcTG_NU = 93;
constexpr int kMsgBoundTable = 94;
constexpr int kMsgDHLines = 95;
constexpr int kMsgSourceTable = 96;
constexpr int kMsgDriveParallel1 = 126;
constexpr int kMsgDriveParallel2 = 127;
constexpr int kMsgOutOfRange = 422;

constexpr std::string_view kSectionInternal = "Internal Sources";
constexpr int kHeaderWidth = 40;
// Limits the buoyancy text in the listing; the message is cut or padded to this many characters
// before printing.
constexpr std::size_t kArxChars = 28;
constexpr std::size_t kSpeTextChars = 16;

using VK = cf::VariantKind;

std::string num(std::int64_t v) {
  return std::to_string(v);
}

// An entry number of a key line: true when the line is the key's, with index in 1..n; index 0
// is message 26 (by the indexed reader), another number outside is message 25, and index is
// then 0.
template <class T>
bool getindexed(HcContext& c, std::string_view key, std::int32_t n, std::int32_t& index, T& v);

// Reports as well as tests: a number outside lo..hi raises message 25 here, so callers only have
// to drop the value.
bool outside(HcContext& c, std::string_view key, std::int32_t v, std::int32_t lo, std::int32_t hi) {
  if (v >= lo && v <= hi) return false;
  acError(c, acMsg(c.msg, kMsgIndexBounds), key, " ", true);
  return true;
}

template <>
bool getindexed(HcContext& c, std::string_view key, std::int32_t n, std::int32_t& index, float& v) {
  if (!acKidGetIndexedReal(c, key, index, v)) return false;
  // The result stays true for a refused index, because the line did belong to this key. Callers
  // must test index > 0 before they store anything, and no other reader is tried on the line.
  if (index != 0 && outside(c, key, index, 1, n)) index = 0;
  return true;
}

template <>
bool getindexed(HcContext& c, std::string_view key, std::int32_t n, std::int32_t& index,
                std::int32_t& v) {
  if (!acKidGetIndexedInt(c, key, index, v)) return false;
  if (index != 0 && outside(c, key, index, 1, n)) index = 0;
  return true;
}

// Process 0: the lines of one section into the entries; coefficients and values through the
// variant readers, which refuse numbers outside the table themselves.
void readentries(HcContext& c, std::int32_t count, CaseTable<TSourceEntry>& entries,
                 std::string_view section, CaseTable<std::array<float, 8>>& DH) {
  const cf::KidMain& m = c.cas.Main;
  // The variant readers fill plain 0-based vectors, one slot per entry, so coefficients and values
  // are collected here and moved into the 1-based table once the section is read.
  std::vector<TVariant> coef(static_cast<std::size_t>(count)), val(coef.size());
  acKidFindSection(c, section);
  while (acKidNextLine(c)) {
    bool taken = false;
    // Tries the numbered DH keys in turn and stops at the first that matches. Key number k lands
    // in column k - 1 of the row, so k must not exceed the row's eight columns.
    for (int k = 1; k <= cf::kNoSourceDH && !taken; ++k) {
      std::int32_t i = 0;
      float v = 0;
      taken = getindexed(c, std::string(cf::kSrcDH) + num(k), count, i, v);
      if (taken && i > 0) DH(i)[static_cast<std::size_t>(k - 1)] = v;
    }
    if (taken || acReadVariantArray(c, cf::kSrcCoef, coef) ||
        acReadVariantArray(c, cf::kSrcVal, val))
      continue;
    std::int32_t i = 0, v = 0;
    const std::string_view ipatch = cf::kSrcIPATCH.name, iphi = cf::kSrcIPHI.name;
    if (getindexed(c, ipatch, count, i, v)) {
      // Patch 0 is accepted because it stands for the whole domain, while a variable number has to
      // start at 1. A refused value leaves the entry at the 0 set before reading.
      if (i > 0 && !outside(c, ipatch, v, 0, m.NoPatch)) entries(i).IPATCH = v;
    } else if (getindexed(c, iphi, count, i, v)) {
      if (i > 0 && !outside(c, iphi, v, 1, m.NoPHI)) entries(i).IPHI = v;
    }
  }
  // Runs for each entry, also those the section never mentioned, so on process 0 their variants
  // are replaced by the untouched elements of the two vectors.
  for (std::int32_t i = 1; i <= count; ++i) {
    entries(i).Coef = std::move(coef[static_cast<std::size_t>(i - 1)]);
    entries(i).Value = std::move(val[static_cast<std::size_t>(i - 1)]);
  }
}

// Process 0: the lines of [Internal Sources]; a case without the section keeps the defaults.
// Codes that pick a model or a listing text are checked (message 422 with the key and the
// value; nothing stored).
void readinternal(HcContext& c) {
  AcIntSources& src = c.cas.Src;
  if (!acKidSeekSection(c, kSectionInternal)) return;
  // Returns true once the key matches, even when the value is refused, so the chain below stops at
  // this line. The target then keeps its earlier value: DEV_MODE given as 3 raises message 422 and
  // the mode stays 0.
  const auto code = [&c](std::string_view key, std::int32_t& to, std::int32_t lo, std::int32_t hi) {
    std::int32_t v = 0;
    if (!acKidGetInt(c, key, v)) return false;
    if (v < lo || v > hi) {
      acError(c, acMsg(c.msg, kMsgOutOfRange), key, num(v), true);
    } else {
      to = v;
    }
    return true;
  };
  // Each line goes through the readers until one claims it; the || chain skips the remaining ones.
  // A line that none of them claims is passed over without a message.
  while (acKidNextLine(c)) {
    (void)(code("ArxForce", src.ArxForce, 1, 3) || acKidGetReal(c, "AGravX", src.AGravX) ||
           acKidGetReal(c, "AGravY", src.AGravY) || acKidGetReal(c, "AGravZ", src.AGravZ) ||
           acKidGetReal(c, "DensArx", src.DensArx) || acKidGetReal(c, "TArx", src.TArx) ||
           acKidGetLogical(c, "IsSrcTG_PF", src.IsSrcTG_PF) ||
           acKidGetLogical(c, "IsSrcTG_NU", src.IsSrcTG_NU) ||
           code("DEV_MODE", src.DEV_MODE, 0, 2) || acKidGetReal(c, "DEV_DPDZ", src.DEV_DPDZ) ||
           acReadVariant(c, "DEV_MASSRATEZ", c.cas.MassRateZ) ||
           code("DEV_TG_MODE", src.DEV_TG_MODE, 0, 2));
  }
}

// The periodic-flow drive the grid can carry; false after the error of a structured parallel
// run driven by the mass rate.
bool checkdrive(HcContext& c) {
  const AcCase& s = c.cas;
  AcIntSources& src = c.cas.Src;
  // Tested before the resets below, so a structured parallel case with DEV_MODE 1 and NZ = 20 ends
  // in this error instead of having its drive switched off.
  if (c.run.IsParallel && src.DEV_MODE == 1 && s.IsStructured) {
    acError(c, acMsg(c.msg, kMsgDriveParallel1), acMsg(c.msg, kMsgDriveParallel2), " ");
    return false;
  }
  if (s.IsUnstructured) {
    // The zone of the periodic inlet generator is periodic in Z through its cycle section.
    std::string inlet;
    // Only the presence of the entry matters here; the text it returns is not used.
    const bool pig = acGetCSpeDat(s.SpeDat, c.tools.os, "PIG.INLET", inlet);
    // Only the mass-rate drive is dropped on the unstructured grid without Z periodicity; mode 2
    // stays as read.
    if (src.DEV_MODE == 1 && !s.Main.IsCycleBCZ && !pig) src.DEV_MODE = 0;
  } else if (s.Main.NZ != 1) {
    // A structured grid keeps a drive only when it has a single cell layer in Z; otherwise both
    // mode 1 and mode 2 are switched off.
    src.DEV_MODE = 0;
  }
  // A positive DEV_DPDZ serves as the starting gradient of the mass-rate control. With zero or a
  // negative number the default 1.0 stays in force.
  if (src.DEV_MODE == 1 && src.DEV_DPDZ > 0) src.DevDPDZCur = src.DEV_DPDZ;
  return true;
}

// ModelMassRateID, StepDPDZ and WhatTZEROID from the special data every process holds.
void derivedrive(HcContext& c) {
  const AcCase& s = c.cas;
  AcIntSources& src = c.cas.Src;
  const ft::OsRule os = c.tools.os;
  const auto same = [os](std::string_view a, std::string_view b) {
    return ft::comparestr(a, b, os);
  };
  // The fallback is returned only when the name is absent. A text that is present is cut to 16
  // characters and loses its trailing blanks before it is compared.
  const auto text = [&](std::string_view name, std::string_view absent) {
    std::string v;
    if (!acGetCSpeDat(s.SpeDat, os, name, v)) return std::string(absent);
    v.resize(std::min(v.size(), kSpeTextChars));
    return ft::trimr(v);
  };
  // The code of the first word the text equals, or the fallback.
  struct Word {
    std::string_view word;
    std::int32_t code;
  };
  // Words are compared in list order and the first match wins, so the fallback also covers
  // misspelt texts.
  const auto code = [&](const std::string& t, std::initializer_list<Word> words,
                        std::int32_t fallback) {
    for (const Word& w : words)
      if (same(t, w.word)) return w.code;
    return fallback;
  };
  // "Simple" is a model of the unstructured grid only.
  const std::string model = text("ModelMassRate", "?");
  // The model for a missing or unknown name: 1 in a steady run, 5 in a time-dependent one.
  const std::int32_t other = s.Main.isSteady ? 1 : 5;
  // 0 can mark "no match" because none of the words carries that code. "Simple" therefore falls
  // through to the next test, giving 4 on the unstructured grid; on a structured grid it ends as 1
  // when steady and 5 otherwise.
  src.ModelMassRateID = code(model, {{"Default", 1}, {"Newton", 2}, {"DBS", 3}}, 0);
  if (src.ModelMassRateID == 0)
    src.ModelMassRateID = s.IsUnstructured ? code(model, {{"Simple", 4}}, other) : other;
  if (!acGetISpeDat(s.SpeDat, os, "StepDPDZ", src.StepDPDZ)) src.StepDPDZ = 100;
  // The drive's update cadence: sweeps are tested against multiples of it.
  if (src.DEV_MODE != 0 && src.StepDPDZ < 1)
    acError(c, acMsg(c.msg, kMsgOutOfRange), "StepDPDZ", num(src.StepDPDZ));
  // Restarts the mass-rate control: -999 marks that no previous rate exists, and the four sums
  // begin at zero.
  src.MassRateWork = {-999.0, 0, 0, 0, 0};

  // Without a usable text the choice follows the wall condition: fixed heat flux (DEV_TG_MODE 2)
  // gives 1, the bulk temperature, and the other modes give 0.
  src.WhatTZEROID = code(text("WhatTZERO", "none"), {{"TNONE", 0}, {"TBULK", 1}, {"TVOL", 2}},
                         src.DEV_TG_MODE == 2 ? 1 : 0);
  // Overrides even an explicit WhatTZERO from the special data, so it has to come after both
  // ModelMassRateID and WhatTZEROID are settled.
  if (src.ModelMassRateID == 5 && src.DEV_TG_MODE == 2) src.WhatTZEROID = 0;
}

// ---- the listing -------------------------------------------------------------------------------

constexpr std::array<std::string_view, 8> kBoundCodes = {
    "FixVal", "FixFlux", "MassOnly", "FixPress", "FixMass", "ByMass", "OutPress", ""};
// Position k - 1 names kind k. It differs from the boundary list in the last two places: -7e30
// prints as "OutPress" for a boundary but as a number for a source, and -8e30 prints as "ContResi"
// only for a source.
constexpr std::array<std::string_view, 8> kSourceCodes = {
    "FixVal", "FixFlux", "MassOnly", "FixPress", "FixMass", "ByMass", "", "ContResi"};

std::string gnum(float v) {
  // The field is 11 characters wide, the same as the Val and Coef columns of the tables.
  return ft::fwrite("(1Pg11.4)", {v});
}

// The text of a value or a coefficient of kinds other than Const.
std::string othertext(const TVariant& v) {
  // Handles what has no plain number to print: tables show their argument and formulas the size of
  // their code, while the three routine-backed kinds share one word.
  switch (v.kind) {
    case VK::Virt:
    case VK::Exter:
    case VK::Inter:
      return "Virtual";
    case VK::MyTable:
      return "MyTable(" + num(v.TableArg) + ")";
    case VK::MyForm:
      return "MyForm(" + num(v.code.count) + ")";
    default:
      return acVariantToStr(v);
  }
}

std::string valuetext(const TVariant& v) {
  if (v.kind != VK::Const) return othertext(v);
  // Must come before the number is printed, since the marker is itself a large constant: -1.66e22
  // times 1e-20 rounds to -166 and is listed as "Same". The rounding absorbs the error of a 32-bit
  // value.
  if (stkBCIsSame(v.value)) return "Same";
  return gnum(v.value);
}

std::string coeftext(const TVariant& v, const std::array<std::string_view, 8>& codes) {
  if (v.kind != VK::Const) return othertext(v);
  // The length of the name list is the highest kind accepted. For example, -3e30 gives k = 3 and
  // the text "MassOnly", while -9e30 gives 0 and is printed as a number.
  const int k = stkCoefKind(v.value, static_cast<int>(codes.size()));
  // An empty name means the kind has no text in this table, and the number is printed instead.
  if (k != 0 && !codes[static_cast<std::size_t>(k - 1)].empty())
    return std::string(codes[static_cast<std::size_t>(k - 1)]);
  return gnum(v.value);
}

std::string patchname(const AcCase& s, std::int32_t ipatch) {
  // Patch 0 is the whole domain; a number beyond the patch table also gets this text, which keeps
  // the lookup below inside the table.
  if (ipatch < 1 || ipatch > s.Patches.size()) return "Domain";
  return s.Patches(ipatch).Name;
}

std::string phiname(const AcCase& s, std::int32_t iphi) {
  // Entries whose variable was never set hold 0 and get a blank name instead of an access outside
  // the table.
  return iphi >= 1 && iphi <= s.PhiINFO.size() ? s.PhiINFO(iphi).Name : std::string();
}

void listtable(HcContext& c, int title, const CaseTable<TSourceEntry>& t,
               const CaseTable<std::array<float, 8>>& DH, std::int32_t count,
               const std::array<std::string_view, 8>& codes) {
  const AcModel& conc = c.model;
  const AcCase& s = c.cas;
  os::Unit& u = c.units[kLuListing].file;
  acPrintHeader(c, kHeaderWidth, acMsg(c.msg, title));
  u.write_line("");
  u.write_line(" #   Patch            Phi              Val        Coef");
  u.write_line(" --- ---------------- ---------------- ----------- -----------");
  for (std::int32_t i = 1; i <= count; ++i) {
    const TSourceEntry& e = t(i);
    u.write_line(ft::fwrite(
        "(i3,1x,a,1x,a,2(1x,a))",
        {std::int64_t{i}, acFixChars(patchname(s, e.IPATCH), 16), acFixChars(phiname(s, e.IPHI), 8),
         acFixChars(valuetext(e.Value), 11), acFixChars(coeftext(e.Coef, codes), 11)}));
  }
  // Delays the heading of the DH block until a line is really due, so a table without notable
  // coefficients gets no empty block.
  bool first = true;
  for (std::int32_t i = 1; i <= count; ++i) {
    // The test for ITG == 0 is needed because unset entries also hold IPHI 0 and would otherwise
    // match a case that has no TG.
    if (s.PhiIdx.ITG == 0 || t(i).IPHI != s.PhiIdx.ITG) continue;
    // Column k is labelled with the k-th concentration variable, which is true only after
    // acReorderDH has moved the columns out of digit order.
    for (std::int32_t k = 1; k <= conc.ConcCount && k <= cf::kNoSourceDH; ++k) {
      const float d = DH(i)[static_cast<std::size_t>(k - 1)];
      // Written as a negated comparison so that NaN is skipped together with coefficients too
      // small to matter.
      if (!(std::fabs(d) >= 1e-10f)) continue;
      if (first) {
        u.write_line("");
        u.write_line("--- " + ft::trimr(acMsg(c.msg, kMsgDHLines)) + " ---");
        first = false;
      }
      u.write_line(ft::fwrite("(a,a,g12.4)",
                              {" DH." + ft::trimr(conc.ConcName[static_cast<std::size_t>(k - 1)]),
                               "(\"" + ft::trimr(patchname(s, t(i).IPATCH)) + "\")= ", d}));
    }
  }
}

constexpr std::array<std::string_view, 3> kDevModes = {"none        ", "by MassRate ",
                                                       "by DPDZ     "};
constexpr std::array<std::string_view, 3> kTGModes = {"none", "Twall=const", "Qwall=const"};

std::string_view pick(std::span<const std::string_view> words, std::int32_t k) {
  // A code outside the list yields an empty text instead of reading past its end.
  return k >= 0 && k < static_cast<std::int32_t>(words.size()) ? words[static_cast<std::size_t>(k)]
                                                               : std::string_view{};
}

std::string_view massratetext(std::int32_t id) {
  switch (id) {
    case 2:
      return "Newton iteration";
    case 3:
      return "DBS Ksi model";
    case 4:
      return "SIMPLE DPDZ";
    case 5:
      return "TIME case";
    default:
      return "Div DPDZ";
  }
}

std::string_view tzerotext(std::int32_t id) {
  return id == 1 ? " T(Bulk)" : id == 2 ? " T(Volume)" : " None";
}

// ---- variant tables addressed by name ------------------------------------------------------

constexpr std::array<std::string_view, 9> kVarTables = {
    "PHI.INIT",  "SOURCE.COEF",   "SOURCE.VAL", "BC.COEF", "BC.VAL",
    "USER.CALC", "USERSCAL.CALC", "PROP.VALUE", "SIGMATUR"};

// Variant i of table t (0-based in kVarTables); nullptr when i is outside the table.
TVariant* tablevariant(AcCase& s, std::size_t t, std::int32_t i) {
  // Tables count from 1, so 0, negative numbers and any index into an empty table are refused
  // before an element's address is taken.
  const auto in = [i](const auto& table) { return i >= 1 && i <= table.size(); };
  // The case numbers follow the order of kVarTables: "SOURCE.COEF" is position 1 and so case 1. A
  // name added to that list needs its own case here, or it would fall to the default and address
  // SigmaTur.
  switch (t) {
    case 0:
      return in(s.PhiINIT) ? &s.PhiINIT(i) : nullptr;
    case 1:
      return in(s.VSource) ? &s.VSource(i).Coef : nullptr;
    case 2:
      return in(s.VSource) ? &s.VSource(i).Value : nullptr;
    case 3:
      return in(s.VBound) ? &s.VBound(i).Coef : nullptr;
    case 4:
      return in(s.VBound) ? &s.VBound(i).Value : nullptr;
    case 5:
      return in(s.UserValue) ? &s.UserValue(i) : nullptr;
    case 6:
      return in(s.UserScalarForm) ? &s.UserScalarForm(i) : nullptr;
    case 7:
      return in(s.MatPropValue) ? &s.MatPropValue(i) : nullptr;
    default:
      return in(s.SigmaTur) ? &s.SigmaTur(i) : nullptr;
  }
}

bool userbound(const TVariant& v) {
  // Kind Inter is left out because its routines are attached by name in acBindPropFunctions, not
  // by the caller.
  return v.kind == VK::Virt || v.kind == VK::Exter;
}

}  // namespace

void acReadSourceEntries(HcContext& c, std::int32_t count, CaseTable<TSourceEntry>& entries,
                         std::string_view section, CaseTable<std::array<float, 8>>& DH,
                         std::vector<std::int32_t>& work) {
  // The count has to be the same on every process, because it decides who takes part in the
  // broadcasts below and how many there are.
  if (count == 0) return;
  // Every process clears its rows first, so entries and columns the section does not mention have
  // defined contents.
  for (std::int32_t i = 1; i <= count; ++i) {
    DH(i).fill(0.0f);
    TSourceEntry& e = entries(i);
    e.IPATCH = e.IPHI = 0;
    acInitVariant(e.Coef);
    acInitVariant(e.Value);
  }
  if (c.run.MyID == 0) readentries(c, count, entries, section, DH);
  if (!c.run.IsParallel) return;
  // Both columns in one message, as 32-bit integers so that every process reads what a
  // serial run reads.
  const auto n = static_cast<std::size_t>(count);
  // IPATCH fills the first half and IPHI the second: with count 3, entry 2 has its patch in
  // work[1] and its variable in work[4].
  for (std::size_t i = 0; i < n; ++i) {
    work[i] = entries(static_cast<std::int32_t>(i + 1)).IPATCH;
    work[n + i] = entries(static_cast<std::int32_t>(i + 1)).IPHI;
  }
  acBcastIntArr(c.run, work, 2 * count);
  for (std::size_t i = 0; i < n; ++i) {
    entries(static_cast<std::int32_t>(i + 1)).IPATCH = work[i];
    entries(static_cast<std::int32_t>(i + 1)).IPHI = work[n + i];
  }
  // Each variant is a broadcast of its own, so all processes must walk the entries in this same
  // order, coefficient before value.
  for (std::int32_t i = 1; i <= count; ++i) {
    parBCastVariant(c, entries(i).Coef);
    parBCastVariant(c, entries(i).Value);
  }
  // Rows are laid end to end, column k (from 0) of row i at i * kNoSourceDH + k. Whole rows are
  // copied in, so kNoSourceDH and the row length of eight have to agree.
  std::vector<float> dh(n * cf::kNoSourceDH);
  for (std::size_t i = 0; i < n; ++i)
    std::copy(DH(static_cast<std::int32_t>(i + 1)).begin(),
              DH(static_cast<std::int32_t>(i + 1)).end(), dh.begin() + i * cf::kNoSourceDH);
  acBcastRealArr(c.run, dh, static_cast<int>(dh.size()));
  for (std::size_t i = 0; i < n; ++i)
    std::copy(dh.begin() + i * cf::kNoSourceDH, dh.begin() + (i + 1) * cf::kNoSourceDH,
              DH(static_cast<std::int32_t>(i + 1)).begin());
}

void acReadSources(HcContext& c) {
  AcCase& s = c.cas;
  const cf::KidMain& m = s.Main;
  std::vector<std::int32_t> work;
  try {
    // One buffer serves both tables and is sized for the longer one: 3 sources and 5 boundaries
    // give 2 * 5 + 2 = 12 integers. The 0 keeps a negative count from becoming a huge unsigned
    // size.
    work.assign(2 * static_cast<std::size_t>(std::max({m.NoSource, m.NoBound, 0})) + 2, 0);
  } catch (const std::exception&) {
    acCheckAlloc(c, 1, "NoSource/NoBound");
    return;
  }
  acReadSourceEntries(c, m.NoSource, s.VSource, cf::kSectionSources, s.DH_SRC, work);
  acReadSourceEntries(c, m.NoBound, s.VBound, cf::kSectionBounds, s.DH_BC, work);
  // Swapping with an empty vector gives the memory back at once; clear() would keep the capacity.
  std::vector<std::int32_t>().swap(work);
  // The spare entries after NoBound are set to constant zeros on every process alike, so they need
  // no broadcast.
  for (std::int32_t i = m.NoBound + 1; i <= s.VBound.size(); ++i) {
    TSourceEntry& e = s.VBound(i);
    e.IPATCH = e.IPHI = 0;
    acInitVariant(e.Coef, 0.0f);
    acInitVariant(e.Value, 0.0f);
    s.DH_BC(i).fill(0.0f);
  }

  // Reset on every process before process 0 reads, so that fields which are not broadcast below,
  // such as DevDPDZCur, start out equal everywhere.
  s.Src = AcIntSources{};
  acInitVariant(s.MassRateZ, 0.0f);
  AcIntSources& src = s.Src;
  if (c.run.MyID == 0) readinternal(c);
  acBcastInt3(c.run, src.ArxForce, src.DEV_MODE, src.DEV_TG_MODE);
  acBcastReal3(c.run, src.AGravX, src.AGravY, src.AGravZ);
  acBcastReal3(c.run, src.DensArx, src.TArx, src.DEV_DPDZ);
  acBcastLogical2(c.run, src.IsSrcTG_PF, src.IsSrcTG_NU);
  parBCastVariant(c, s.MassRateZ);

  // The drive check may still switch DEV_MODE off, so it comes before the derived settings, whose
  // StepDPDZ test depends on the final mode. After its error nothing is derived.
  if (!checkdrive(c)) return;
  derivedrive(c);
}

void acReorderDH(HcContext& c) {
  const AcModel& conc = c.model;
  if (!conc.IsConc) return;
  AcCase& s = c.cas;
  const std::int32_t itg = s.PhiIdx.ITG;
  const auto reorder = [&](const CaseTable<TSourceEntry>& t, CaseTable<std::array<float, 8>>& DH,
                           std::int32_t count) {
    for (std::int32_t i = 1; i <= count; ++i) {
      // Only rows of TG hold per-species coefficients that the listing uses; other rows keep their
      // digit order.
      if (itg == 0 || t(i).IPHI != itg) continue;
      // A copy is needed because the row is rewritten in place. With ConcNo = {3, 1}, column 1
      // takes the old column 3, column 2 takes the old column 1, and the rest become 0.
      const std::array<float, 8> digit = DH(i);
      DH(i).fill(0.0f);
      for (std::int32_t k = 1; k <= conc.ConcCount && k <= cf::kNoSourceDH; ++k) {
        const std::int32_t d = conc.ConcNo[static_cast<std::size_t>(k - 1)];
        // A species digit outside the row leaves its column at 0, and coefficients of digits that
        // no variable uses are dropped.
        if (d >= 1 && d <= cf::kNoSourceDH)
          DH(i)[static_cast<std::size_t>(k - 1)] = digit[static_cast<std::size_t>(d - 1)];
      }
    }
  };
  // The source table can be unallocated, hence the test; the boundary table is used without one.
  if (s.VSource.allocated) reorder(s.VSource, s.DH_SRC, s.Main.NoSource);
  reorder(s.VBound, s.DH_BC, s.Main.NoBound);
}

void acListSources(HcContext& c) {
  const AcModel& model = c.model;
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  const AcCase& s = c.cas;
  const AcIntSources& src = s.Src;
  acPrintHeader(c, kHeaderWidth, acMsg(c.msg, kMsgHeader));
  // The message number is 86 plus the code, so this relies on ArxForce staying within 1..3: a 4
  // would pick message 90, the section header.
  acPrintItemText(c, acMsg(c.msg, kMsgArxLabel),
                  acFixChars(acMsg(c.msg, kMsgArxForce + src.ArxForce), kArxChars));
  acPrintItemReal(c, "Gravity (XC)", ' ', src.AGravX, "м/s^2");
  acPrintItemReal(c, "Gravity (YC)", ' ', src.AGravY, "м/s^2");
  acPrintItemReal(c, "Gravity (ZC)", ' ', src.AGravZ, "м/s^2");
  acPrintItemReal(c, "DensArx", ' ', src.DensArx, "");
  acPrintItemReal(c, "TArx", ' ', src.TArx, "");
  acPrintItemLogical(c, acMsg(c.msg, kMsgSrcTG_PF), src.IsSrcTG_PF);
  acPrintItemLogical(c, acMsg(c.msg, kMsgSrcTG_NU), src.IsSrcTG_NU);
  acPrintItemText(c, "DEV_MODE", pick(kDevModes, src.DEV_MODE));
  acPrintItemText(c, "MassRateZ", acFixChars(acVariantToStr(s.MassRateZ), 21));
  // The model of the mass-rate control is listed only when that control is active, although its
  // code is derived for every mode.
  if (src.DEV_MODE == 1) acPrintItemText(c, "ModelMassRate", massratetext(src.ModelMassRateID));
  acPrintItemReal(c, "DEV_DPDZ", ' ', src.DEV_DPDZ, "Pa/m");
  acPrintItemText(c, "DEV_TG_MODE", pick(kTGModes, src.DEV_TG_MODE));
  acPrintItemText(c, "What is TGZERO", tzerotext(src.WhatTZEROID));
  acPrintItemLogical(c, "IsSrcConc_TERMO", model.IsSrcConc_TERMO);
  acPrintItemLogical(c, "IsSrcConc_BARO", model.IsSrcConc_BARO);
  acPrintItemLogical(c, "IsIntStressSource", src.IsIntStressSource);

  if (s.Main.NoBound != 0)
    listtable(c, kMsgBoundTable, s.VBound, s.DH_BC, s.Main.NoBound, kBoundCodes);
  if (s.Main.NoSource != 0)
    listtable(c, kMsgSourceTable, s.VSource, s.DH_SRC, s.Main.NoSource, kSourceCodes);
}

namespace {

// Variant i of the named table (letter case ignored) that a routine may be bound to; otherwise
// message 73 with the table and the label "[    i,    j]" and null. The collective check
// follows.
TVariant* boundvariant(HcContext& c, std::string_view table, std::int32_t i, std::int32_t j) {
  // The label only serves the message; j is not used to find the variant.
  const std::string label =
      ft::fwrite("(a,i5,a,i5,a)", {"[", std::int64_t{i}, ",", std::int64_t{j}, "]"});
  std::string name(table.substr(0, std::min<std::size_t>(table.size(), 32)));
  // Names are compared in upper case and without trailing blanks, so the entries of kVarTables
  // must themselves be in upper case.
  ft::toupper(name, c.tools.os);
  name = ft::trimr(name);
  TVariant* v = nullptr;
  for (std::size_t t = 0; t < kVarTables.size(); ++t)
    if (name == kVarTables[t]) {
      v = tablevariant(c.cas, t, i);
      break;
    }
  // Turns a variant of the wrong kind into the same failure as an unknown table or index, so one
  // message covers all three.
  if (v != nullptr && !userbound(*v)) v = nullptr;
  if (v == nullptr) acError(c, acMsg(c.msg, kMsgNoProc), table, label);
  // Runs on success too. Since it is collective, a process that skipped the binding call would
  // leave the others waiting.
  acCheckErrors(c);
  return v;
}

}  // namespace

void acSetVarProc(HcContext& c, std::string_view table, std::int32_t i, std::int32_t j,
                  VariantFn proc) {
  // Sets only the routine; a state left from an earlier binding stays as it was.
  if (TVariant* v = boundvariant(c, table, i, j)) v->fn = proc;
}

void acSetVarSub(HcContext& c, std::string_view table, std::int32_t i, std::int32_t j,
                 UserSub sub) {
  if (TVariant* v = boundvariant(c, table, i, j)) {
    v->sub = sub;
    v->fn = acCallUserSub;
    // The state points at the variant inside its table, so the table must not be resized or moved
    // after binding. A copy of the variant would still lead to the original's sub.
    v->state = v;
  }
}

void acCallUserSub(const VariantAt& at, float& value) {
  // Works only for variants bound through acSetVarSub, which puts the variant's own address in the
  // state; the adapter passes on nothing but the address of the value.
  static_cast<const TVariant*>(at.state)->sub(&value);
}

void acCheckVarProc(HcContext& c, std::string_view name, const TVariant& v) {
  if (!userbound(v)) acError(c, acMsg(c.msg, kMsgNoProc), name, " ");
  // Called whether or not the kind was right, so all processes reach the collective check
  // together.
  acCheckErrors(c);
}

void acBindPropFunctions(HcContext& c) {
  CaseTable<TVariant>& t = c.cas.MatPropValue;
  for (std::int32_t i = 1; i <= t.size(); ++i) {
    TVariant& v = t(i);
    if (v.kind != VK::Inter) continue;
    // The routine sets are asked in order and the first that accepts the name ends the search, so
    // the order of the list decides between two sets that know the same name.
    for (AcRoutines* m : c.models.routines)
      if (m->bindRoutine(v.name, v.fn, v.state)) break;
  }
}

}  // namespace hc
