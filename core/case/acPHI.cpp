#include "core/case/acPHI.h"

#include <array>
#include <climits>
#include <string>
#include <variant>
#include <vector>

#include "casefile/phivar.h"
#include "core/base/acBcast.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "les/acHYPRE.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

constexpr int kMsgIndexBounds = 25;
constexpr int kMsgRelaxZero = 449;
// The catalogue texts of the convection schemes 1..9.
constexpr int kMsgScheme[] = {77, 78, 145, 146, 160, 164, 165, 181, 182};

constexpr std::size_t kNameChars = cf::kPHINameLen;
constexpr std::size_t kSolverChars = cf::kLESSolverLen;
constexpr std::size_t kSchemeChars = 32;
constexpr int kHeaderWidth = 40;

// A key of [PHI Variables], the field it sets, a text's width and an integer's allowed values.
struct PhiKey {
  std::string_view key;
  std::variant<std::string TPhiInfo::*, bool TPhiInfo::*, std::int32_t TPhiInfo::*,
               float TPhiInfo::*, double TPhiInfo::*>
      field;
  std::size_t width = 0;
  std::int32_t lo = INT32_MIN, hi = INT32_MAX;
};

// The keys in the order they are tried. Ppoint, Phase, TypeDiff and FVESheme pick a text from a
// fixed table, so their values are checked. MinValue and MaxValue are read as 32-bit reals.
const PhiKey kPhiKeys[] = {
    {"Name", &TPhiInfo::Name, kNameChars},
    {"NamDiffX", &TPhiInfo::NamDiffX, kNameChars},
    {"NamDiffY", &TPhiInfo::NamDiffY, kNameChars},
    {"NamDiffZ", &TPhiInfo::NamDiffZ, kNameChars},
    {"LESSolver", &TPhiInfo::LESSolver, kSolverChars},
    {"Solved", &TPhiInfo::Solved},
    {"Restored", &TPhiInfo::Restored},
    {"LDifX", &TPhiInfo::LDifX},
    {"LDifY", &TPhiInfo::LDifY},
    {"LDifZ", &TPhiInfo::LDifZ},
    {"LTrans", &TPhiInfo::LTrans},
    {"LConv", &TPhiInfo::LConv},
    {"LTurb", &TPhiInfo::LTurb},
    {"TypeDiff", &TPhiInfo::TypeDiff, 0, 1, 3},
    {"Ppoint", &TPhiInfo::Ppoint, 0, 0, 3},
    {"Phase", &TPhiInfo::Phase, 0, 1, 6},
    {"MaxIter", &TPhiInfo::MaxIter},
    {"TypeEndSweep", &TPhiInfo::TypeEndSweep},
    {"MinValue", &TPhiInfo::MinValue},
    {"MaxValue", &TPhiInfo::MaxValue},
    {"Relax", &TPhiInfo::Relax},
    {"Eps", &TPhiInfo::Eps},
    {"FVESheme", &TPhiInfo::FVESheme, 0, 0, 9},
};

// The standard variables and their index variables, in the order they are looked up.
struct StdVar {
  std::string_view name;
  std::int32_t AcPhiIndex::*index;
};
constexpr StdVar kStdVars[] = {
    {"PF", &AcPhiIndex::IPF},       {"RG", &AcPhiIndex::IRG},     {"RL", &AcPhiIndex::IRL},
    {"RLS", &AcPhiIndex::IRLS},     {"UGX", &AcPhiIndex::IUGX},   {"UGY", &AcPhiIndex::IUGY},
    {"UGZ", &AcPhiIndex::IUGZ},     {"ULX", &AcPhiIndex::IULX},   {"ULY", &AcPhiIndex::IULY},
    {"ULZ", &AcPhiIndex::IULZ},     {"TG", &AcPhiIndex::ITG},     {"TL", &AcPhiIndex::ITL},
    {"TS", &AcPhiIndex::ITS},       {"KTUR", &AcPhiIndex::IKTUR}, {"EPSTUR", &AcPhiIndex::IEPSTUR},
    {"OMTUR", &AcPhiIndex::IOMTUR}, {"HG", &AcPhiIndex::IHG},     {"WDIS", &AcPhiIndex::IWDIS},
    {"VOF", &AcPhiIndex::IVOF},     {"KSGS", &AcPhiIndex::IKSGS},
};

// The value of field 3 into the record's field; an integer outside the key's values is
// message 25 with the key, and nothing is stored.
void setfield(HcContext& c, const PhiKey& k, TPhiInfo& r) {
  struct Set {
    HcContext& c;
    const PhiKey& k;
    TPhiInfo& r;
    void operator()(std::string TPhiInfo::*m) const {
      r.*m = std::string(os::utf8_firstchars(acKidFieldText(c, 3), k.width));
    }
    void operator()(bool TPhiInfo::*m) const { r.*m = acKidFieldLogical(c, 3); }
    void operator()(std::int32_t TPhiInfo::*m) const {
      const std::int32_t v = acKidFieldInt(c, 3);
      if (v < k.lo || v > k.hi) {
        acError(c, acMsg(c.msg, kMsgIndexBounds), k.key, " ", true);
        return;
      }
      r.*m = v;
    }
    void operator()(float TPhiInfo::*m) const { r.*m = acKidFieldReal(c, 3); }
    void operator()(double TPhiInfo::*m) const { r.*m = acKidFieldReal(c, 3); }
  };
  std::visit(Set{c, k, r}, k.field);
}

// A relaxation factor of exactly 0 would divide the diagonal by zero: it is refused (message
// 449 with the name and the .kid line of the factor) for every variable but the pressure
// correction PF, whose factor only multiplies its correction. relaxLine holds the line of each
// variable's factor (0 when the section gives none).
void checkrelax(HcContext& c, const std::vector<std::int32_t>& relaxLine) {
  const AcCase& s = c.cas;
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const TPhiInfo& p = s.PhiINFO(i);
    const std::int32_t line = relaxLine[static_cast<std::size_t>(i - 1)];
    if (line == 0 || p.Relax != 0.0f) continue;
    std::string name = ft::trimr(p.Name);
    std::string upper = name;
    ft::toupper(upper, c.tools.os);
    if (upper == "PF") continue;
    c.kid.LineNo = line;
    acError(c, acMsg(c.msg, kMsgRelaxZero), name, " ", true);
    return;
  }
}

// Process 0: the lines of the section into the table. A line that is none of the keys is
// left alone.
void readsection(HcContext& c) {
  AcCase& s = c.cas;
  std::vector<std::int32_t> relaxLine(static_cast<std::size_t>(s.PhiINFO.size()), 0);
  acKidFindSection(c, cf::kSectionPHI);
  while (acKidNextLine(c)) {
    if (acReadVariantArray(c, "Init", s.PhiINIT.e)) continue;
    for (const PhiKey& k : kPhiKeys) {
      std::int32_t i = 0;
      if (!acKidGetItemIndex(c, k.key, s.PhiINFO.size(), i)) continue;
      if (i > 0) setfield(c, k, s.PhiINFO(i));
      if (i > 0 && k.key == "Relax") relaxLine[static_cast<std::size_t>(i - 1)] = c.kid.LineNo;
      break;
    }
  }
  const std::int32_t lineNo = c.kid.LineNo;
  checkrelax(c, relaxLine);
  c.kid.LineNo = lineNo;
}

// Every process: the record from process 0, field group by field group.
void bcastrecord(const NtRun& r, TPhiInfo& p) {
  for (std::string* t : {&p.Name, &p.NamDiffX, &p.NamDiffY, &p.NamDiffZ, &p.LESSolver})
    acBcastString(r, *t);
  std::array<bool, 8> logs = {p.Solved, p.Restored, p.LConv,  p.LDifX,
                              p.LDifY,  p.LDifZ,    p.LTrans, p.LTurb};
  acBcastLogicalArr(r, logs, static_cast<int>(logs.size()));
  p.Solved = logs[0], p.Restored = logs[1], p.LConv = logs[2], p.LDifX = logs[3];
  p.LDifY = logs[4], p.LDifZ = logs[5], p.LTrans = logs[6], p.LTurb = logs[7];
  std::array<std::int32_t, 6> ints = {p.Ppoint,       p.Phase,    p.MaxIter,
                                      p.TypeEndSweep, p.TypeDiff, p.FVESheme};
  acBcastIntArr(r, ints, static_cast<int>(ints.size()));
  p.Ppoint = ints[0], p.Phase = ints[1], p.MaxIter = ints[2];
  p.TypeEndSweep = ints[3], p.TypeDiff = ints[4], p.FVESheme = ints[5];
  // The limits go as the 32-bit reals they were read as.
  std::array<float, 4> reals = {static_cast<float>(p.MinValue), static_cast<float>(p.MaxValue),
                                p.Relax, p.Eps};
  acBcastRealArr(r, reals, static_cast<int>(reals.size()));
  p.MinValue = reals[0], p.MaxValue = reals[1], p.Relax = reals[2], p.Eps = reals[3];
}

// ---- the listing -------------------------------------------------------------------------------

// The word of the code in a table of words that starts at code `first`; blanks for a code
// outside it.
template <std::size_t N>
std::string_view word(const std::array<std::string_view, N>& words, std::int32_t code,
                      std::int32_t first) {
  const std::int64_t k = std::int64_t{code} - first;
  return k >= 0 && k < static_cast<std::int64_t>(N) ? words[static_cast<std::size_t>(k)] : "";
}

constexpr std::array<std::string_view, 6> kPhaseWords = {"Other ", "Gase  ", "Liquid",
                                                         "Flow  ", "Struct", "Space "};
constexpr std::array<std::string_view, 4> kPointWords = {"Center", "xFace ", "yFace ", "zFace "};
constexpr std::array<std::string_view, 3> kDiffWords = {"Intern", "Pran  ", "Prop  "};

// The linear solver: LESSolver, or for a hypre solver "HYPRE(method)" with the method the hypre
// layer chooses for the variable from the special data.
std::string solvertext(const HcContext& c, const TPhiInfo& p) {
  if (p.LESSolver.rfind("HYPRE", 0) != 0) return p.LESSolver;
  AcHYPRE h;
  h.drv.acGetCSpeDat = [&c](std::string_view key, std::string& v) {
    return acGetCSpeDat(c.cas.SpeDat, c.tools.os, key, v);
  };
  return "HYPRE(" + acHYPRESolverName(h, p.Name, c.cas.IsUnstructured) + ")";
}

// The table's title after an empty line, its header and its rule.
void tablehead(os::Unit& u, std::string_view title, std::string_view header,
               std::string_view rule) {
  u.write_line("");
  u.write_line(title);
  u.write_line(header);
  u.write_line(rule);
}

}  // namespace

void acReadPHIVariables(HcContext& c) {
  AcCase& s = c.cas;
  const cf::KidMain& m = s.Main;
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    TPhiInfo& p = s.PhiINFO(i);
    p = TPhiInfo{};
    p.Restored = s.Start != StartKind::NewRun;
    p.LTrans = !m.isSteady;
    p.TypeEndSweep = m.TypeEndSweep;
    acInitVariant(s.PhiINIT(i), 0.0f);
  }
  if (c.run.MyID == 0) readsection(c);
  acCheckErrors(c);
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    parBCastVariant(c, s.PhiINIT(i));
    bcastrecord(c.run, s.PhiINFO(i));
    // Solver names are dispatched as given: "hypre" must become "HYPRE" to be solved at all.
    ft::toupper(s.PhiINFO(i).LESSolver, c.tools.os);
  }
  acCheckErrors(c);

  AcPhiIndex& x = s.PhiIdx;
  for (const StdVar& v : kStdVars) x.*v.index = acFindPhi(s, c.tools.os, v.name);
  x.IsVOF = x.IVOF != 0;
  if (s.Way == SolveWay::PISO && x.IPF != 0) s.PhiINFO(x.IPF).Relax = 1.0f;
  if (x.IsVOF) acRequireModel(c, "VOF", "IVOF=" + std::to_string(x.IVOF));
}

std::string acSchemeText(const HcContext& c, std::int32_t code) {
  if (code < 1 || code > 9) return "*";
  return std::string(os::utf8_firstchars(acMsg(c.msg, kMsgScheme[code - 1]), kSchemeChars));
}

std::string_view acPhaseWord(std::int32_t phase) {
  return word(kPhaseWords, phase, 1);
}

void acListPHI(HcContext& c) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  acPrintHeader(c, kHeaderWidth, "PHI Variables");
  os::Unit& u = c.units[kLuListing].file;
  const AcCase& s = c.cas;
  const auto name = [](const TPhiInfo& p) { return acFixChars(p.Name, kNameChars); };
  const auto num = [](std::int32_t i) { return std::int64_t{i}; };

  tablehead(u, "  ========= Equation Terms ============",
            "  #   Phi             Solve Restore Phase   Point  Trans Conv  DifX  DifY  DifZ",
            " --- ---------------- ----- ------- ------- ------ ----- ----- ----- ----- -----");
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const TPhiInfo& p = s.PhiINFO(i);
    u.write_line(
        ft::fwrite("(1x,i3,1x,a,1x,l5,1x,l7,1x,a7,1x,a6,5(1x,l5))",
                   {num(i), name(p), p.Solved, p.Restored, word(kPhaseWords, p.Phase, 1),
                    word(kPointWords, p.Ppoint, 0), p.LTrans, p.LConv, p.LDifX, p.LDifY, p.LDifZ}));
  }

  tablehead(
      u, "  ========= Diffusion parameters ============",
      "  #   Phi              Type  IsTurb NamDifX          NamDifX          NamDifX",
      " --- ---------------- ------ ------ ---------------- ---------------- ----------------");
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const TPhiInfo& p = s.PhiINFO(i);
    u.write_line(ft::fwrite("(1x,i3,1x,a,1x,a6,1x,l6,3(1x,a))",
                            {num(i), name(p), word(kDiffWords, p.TypeDiff, 1), p.LTurb,
                             acFixChars(p.NamDiffX, kNameChars), acFixChars(p.NamDiffY, kNameChars),
                             acFixChars(p.NamDiffZ, kNameChars)}));
  }

  tablehead(u, "  ========= Solver & FVE Scheme ============",
            "  #   Phi             LES solver    FVE Scheme",
            " --- ---------------- ----------- ----------- ");
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const TPhiInfo& p = s.PhiINFO(i);
    u.write_line(ft::fwrite("(1x,i3,1x,a,1x,a,1x,a)",
                            {num(i), name(p), acFixChars(solvertext(c, p), 20),
                             acFixChars(acSchemeText(c, p.FVESheme), kSchemeChars)}));
  }

  tablehead(u, "  ========= Other ============",
            "  #   Phi             MinValue    MaxValue      Relax       Eps       MaxIter  Init",
            " --- ---------------- ----------- ----------- ----------- ----------- ------- "
            "--------------");
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const TPhiInfo& p = s.PhiINFO(i);
    u.write_line(ft::fwrite("(1x,i3,1x,a,4(1x,e11.4),1x,i7,1x,a)",
                            {num(i), name(p), p.MinValue, p.MaxValue, p.Relax, p.Eps,
                             num(p.MaxIter), acFixChars(acVariantToStr(s.PhiINIT(i)), 21)}));
  }
}

}  // namespace hc
