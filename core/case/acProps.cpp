/*
 * Reads the materials of a case and their properties, derives from them what the solver needs, and
 * lists them. The properties form a table of rows that share one number: MatIndex gives the
 * material (above 0 flow, below 0 structure), PropIndex the name in MatPropName and MatPropValue
 * the value. Process 0 reads the case text and broadcasts bring the result to every process.
 * acPrepareMaterials then works on the table together with the species data of the model, which
 * must be set by then. acListMaterials pairs H0G with the species names, so it belongs after that
 * step.
 */
#include "core/case/acProps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "casefile/props.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acKid.h"
#include "core/case/acVariant.h"
#include "core/equation/acModelState.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

constexpr int kMsgIndexBounds = 25;
constexpr int kMsgNoProperty = 105;
constexpr int kMsgOfMaterial = 106;
constexpr int kMsgMolarMass = 421;
constexpr int kHeaderWidth = 40;

bool isroot(const HcContext& c) {
  return c.run.MyID == 0;
}

// Whether the case has the PHI variable.
bool hasvar(const HcContext& c, std::string_view name) {
  return acFindPhi(c.cas, c.tools.os, name) != 0;
}

// Process 0: the NAME lines of a materials section into the names; then every process gets
// them.
void readnames(HcContext& c, std::string_view section, CaseTable<std::string>& names) {
  // Cleared on every process first, so a name that no line gives ends up empty. The broadcasts go
  // name by name, so the table must have the same size on every process.
  for (std::string& n : names.e) n.clear();
  if (isroot(c)) {
    acKidFindSection(c, section);
    while (acKidNextLine(c))
      acKidGetCharItem(c, cf::kMatName.name, names.e, names.size(), cf::kMatName.width);
  }
  for (std::string& n : names.e) acBcastString(c.run, n);
}

// A MATINDEX or PROPINDEX line: the value into the row when it names a material (+flow, -
// structure) or a property name of the case; otherwise message 25 with the key and the line,
// and nothing is stored.
bool readindex(HcContext& c, std::string_view key, CaseTable<std::int16_t>& table, std::int32_t lo,
               std::int32_t hi) {
  // The result tells whether the line belonged to the key, not whether a value was stored. A
  // matching line without a usable row number gives row 0 and still returns true, so the caller
  // does not offer it to another key.
  std::int32_t row = 0;
  if (!acKidGetItemIndex(c, key, table.size(), row)) return false;
  if (row == 0) return true;
  // With 2 structure and 3 flow materials, MATINDEX accepts -2 to 3 without 0, since 0 marks a row
  // that has no material. If hi were 40000, the limit would be 32767, because a larger value would
  // change in the cast to 16 bits.
  const std::int32_t v = acKidFieldInt(c, 3);
  // The table holds 16-bit values: an index beyond them names nothing either.
  if (v == 0 || v < std::max<std::int32_t>(lo, INT16_MIN) ||
      v > std::min<std::int32_t>(hi, INT16_MAX)) {
    acError(c, acMsg(c.msg, kMsgIndexBounds), key, " ", true);
    return true;
  }
  table(row) = static_cast<std::int16_t>(v);
  return true;
}

// Process 0: the lines of [PROPERTIES].
void readproperties(HcContext& c) {
  AcCase& s = c.cas;
  const cf::KidMain& m = s.Main;
  acKidFindSection(c, cf::kSectionProperties);
  while (acKidNextLine(c)) {
    // The chain stops at the first reader that takes the line, so each line sets one thing at
    // most. The allowed index ranges come from the counts of the case and not from the lines read
    // so far, so the lines may stand in any order.
    if (acKidGetReal(c, cf::kPropP0.name, s.P0) || acKidGetReal(c, cf::kPropT0.name, s.T0) ||
        acKidGetRealItem(c, cf::kPropH0G.name, s.H0G, cf::kNoH0G) ||
        acKidGetReal8(c, cf::kPropDelTMin.name, s.DELTMIN) ||
        acKidGetCharItem(c, cf::kPropName.name, s.MatPropName.e, s.MatPropName.size(),
                         cf::kPropName.width) ||
        acReadVariantArray(c, cf::kPropValue, s.MatPropValue.e) ||
        readindex(c, cf::kPropMatIndex.name, s.MatIndex, -m.NoSMat, m.NoFMat))
      continue;
    // Tried last, and its result is not needed: a line that is not this key either is passed over.
    readindex(c, cf::kPropIndex.name, s.PropIndex, 1, s.MatPropName.size());
  }
}

// The row of the property of flow material m that names the species: base + "." + its name.
std::int32_t speciesrow(const HcContext& c, std::int32_t m, std::string_view base, int k) {
  // For base "CP" and a species named "N2" the property looked for is "CP.N2". k counts from 0 in
  // the model's species order, and a result of 0 means that there is no such row.
  return acFindMatPropRow(c.cas, c.tools.os, true, m,
                          std::string(base) + "." + c.model.ConcName[static_cast<std::size_t>(k)]);
}

// The row must exist: callers test it against 0 first.
bool isconst(const AcCase& s, std::int32_t row) {
  return s.MatPropValue(row).kind == cf::VariantKind::Const;
}

// The properties of the materials of one kind: per material its name and its rows.
void listkind(HcContext& c, int header, const CaseTable<std::string>& names, int sign) {
  const AcCase& s = c.cas;
  acPrintHeader(c, kHeaderWidth, acMsg(c.msg, header));
  os::Unit& u = c.units[kLuListing].file;
  for (std::int32_t i = 1; i <= names.size(); ++i) {
    u.write_line("");
    u.write_line(" ===== Material: " + acQuoted(ft::trimr(names(i))) + " =====");
    // Numbers the printed properties from 1 again for each material.
    std::int64_t n = 0;
    for (std::int32_t r = 1; r <= s.MatIndex.size(); ++r) {
      // The sign selects the kind: for structure material 2 the rows wanted hold -2. A row left at
      // 0 matches no material and is not listed.
      if (s.MatIndex(r) != sign * i) continue;
      // A row that was given no PROPINDEX still holds 0, and its value is then listed with a blank
      // name.
      const std::int32_t j = s.PropIndex(r);
      const std::string name = j >= 1 && j <= s.MatPropName.size() ? s.MatPropName(j) : "";
      u.write_line(
          ft::fwrite("(1x,I2,4a)", {++n, ". Property ", acFixChars(name, cf::kPropNameLen), " = ",
                                    acFixChars(acVariantToStr(s.MatPropValue(r)), 21)}));
    }
  }
}

// The VOF settings, as the model uses them.
void listvof(HcContext& c) {
  const AcModel& v = c.model;
  // Two names are tested in this listing: VOF_TSUI here and VOF_CICSAM further down. The first
  // item shows a CICSAM text for whatever is not VOF_TSUI.
  const bool tsui = v.ModelVOF == "VOF_TSUI";
  acPrintHeader(c, kHeaderWidth, "VOF model");
  acPrintItemText(c, "ModelVOFID",
                  tsui ? "TSUI" : (v.IsUseBetaF_UBbink ? "CICSAM/Ubbink" : "CICSAM/KVOR"));
  acPrintItemReal(c, "DensFLO", ' ', v.DensFLU, "");
  acPrintItemReal(c, "DensGAS", ' ', v.DensGAS, "");
  acPrintItemReal(c, "ViscFLO", ' ', v.ViscFLU, "");
  acPrintItemReal(c, "ViscGAS", ' ', v.ViscGAS, "");
  acPrintItemReal(c, "SigmaFG", ' ', v.SigmaFG, "");
  acPrintItemInt(c, "NoSMO_VOF", v.NoSMO_VOF);
  acPrintItemText(c, acMsg(c.msg, 155), acMsg(c.msg, v.IsSMO_VOFPROP ? 156 : 157));
  if (tsui) {
    // Any identifier other than IMPLICIT and EXPLICIT is listed with text 152.
    const int sweep = v.SweepVOFModelID == "IMPLICIT"   ? 154
                      : v.SweepVOFModelID == "EXPLICIT" ? 153
                                                        : 152;
    acPrintItemText(c, "SweepVOFModelID", acMsg(c.msg, sweep));
    acPrintItemLogical(c, "IsCorrOutFlux", v.IsCorrOutFlux);
    acPrintItemInt(c, "MAX_VOFCOR_ITER", v.MAX_VOFCOR_ITER);
    acPrintItemLogical(c, "IsDefferedCorrTSUI", v.IsDefferedCorrTSUI);
  }
  acPrintItemText(c, "VofForFMassID", v.VofForFMassID);
  acPrintItemReal(c, "CenterVOFGravCX", ' ', v.CenterVOFGravCX, "");
  acPrintItemReal(c, "CenterVOFGravCY", ' ', v.CenterVOFGravCY, "");
  acPrintItemReal(c, "CenterVOFGravCZ", ' ', v.CenterVOFGravCZ, "");
  acPrintItemLogical(c, "IsUseRattnerZONE", v.IsUseRattnerZONE);
  acPrintItemReal(c, "RelaxKLEINER", ' ', v.RelaxKLEINER, "");
  if (v.ModelVOF == "VOF_CICSAM") {
    acPrintItemLogical(c, "IsUseBetaF_UBbink", v.IsUseBetaF_UBbink);
    acPrintItemLogical(c, "IsCompressTerm", v.IsCompressTerm);
    acPrintItemReal(c, "CoefCompressVOF", ' ', v.CoefCompressVOF, "");
    acPrintItemReal8(c, "D_ZERO_GRAD", ' ', v.D_ZERO_GRAD, "");
    acPrintItemReal(c, "KgammaCICSAM", ' ', v.KgammaCICSAM, "");
    acPrintItemText(c, "ModelCurvVOF", v.ModelCurvVOF);
    acPrintItemLogical(c, "IsGlobalCourant", v.IsGlobalCourant);
  }
  // The heat and phase-change settings are listed only when the gas temperature TG is a variable
  // of the case, and the saturation values only when mass transfer is on.
  if (!hasvar(c, "TG")) return;
  acPrintItemReal(c, "CondFLU", ' ', v.CondFLU, "");
  acPrintItemReal(c, "CondGAS", ' ', v.CondGAS, "");
  acPrintItemReal(c, "CPFLU", ' ', v.CPFLU, "");
  acPrintItemReal(c, "CPGAS", ' ', v.CPGAS, "");
  acPrintItemText(c, "ModelMassTransfVOF", v.ModelMassTransfVOF);
  if (v.ModelMassTransfVOF == "MASSGF_LEE")
    acPrintItemReal(c, "CoefVOF_MT_LEE", ' ', v.CoefVOF_MT_LEE, "");
  acPrintItemLogical(c, "IsMassTransfer_VOF", v.IsVOFMassTransf);
  if (!v.IsVOFMassTransf) return;
  acPrintItemReal(c, "VOF_TSAT", ' ', v.VOF_TSAT, "");
  acPrintItemReal(c, "VOF_DHSAT", ' ', v.VOF_DHSAT, "");
}

}  // namespace

void acReadMaterials(HcContext& c) {
  AcCase& s = c.cas;
  const cf::KidMain& m = s.Main;
  if (m.NoFMat != 0) readnames(c, cf::kSectionFlowMaterials, s.FlowMat);
  if (m.NoSMat != 0) readnames(c, cf::kSectionStructMaterials, s.StructMat);
  // Names are read even in a case without property rows; the reference values below are reset and
  // read only when there are such rows.
  if (m.NoProperty == 0) return;

  // Every process sets the defaults, so a row without lines has material 0, property 0 and the
  // initial variant, and DELTMIN is 1 unless the section gives it.
  for (std::string& n : s.MatPropName.e) n.clear();
  for (std::int32_t i = 1; i <= s.MatPropValue.size(); ++i) {
    s.MatIndex(i) = 0;
    s.PropIndex(i) = 0;
    acInitVariant(s.MatPropValue(i));
  }
  s.P0 = s.T0 = 0.0f;
  s.H0G.fill(0.0f);
  s.DELTMIN = 1.0;
  if (isroot(c)) readproperties(c);

  // Every process must make these broadcasts in the same order and number, so a new field needs
  // its call outside any test on the process number.
  acBcastReal2(c.run, s.P0, s.T0);
  acBcastReal8(c.run, s.DELTMIN);
  acBcastRealArr(c.run, s.H0G, cf::kNoH0G);
  for (std::string& n : s.MatPropName.e) acBcastString(c.run, n);
  for (std::int32_t i = 1; i <= s.MatPropValue.size(); ++i) {
    parBCastVariant(c, s.MatPropValue(i));
    acBcastShort(c.run, s.MatIndex(i));
    acBcastShort(c.run, s.PropIndex(i));
  }
  // Index errors are noted on process 0 alone while it reads. They are checked only here, after
  // the broadcasts, so no process leaves the common sequence of calls early.
  acCheckErrors(c);
}

// Fills HgId with the row of the enthalpy H for each flow material whose heat capacity CP is not
// constant; a constant or absent CP leaves 0. With species there is one slot for each, otherwise
// slot 0 alone is used. It must run once per reading of the case, because it reorders H0G in
// place.
void acPrepareMaterials(HcContext& c) {
  AcCase& s = c.cas;
  const AcModel& model = c.model;
  if (s.Main.NoFMat == 0) return;
  for (std::array<std::int32_t, 8>& h : s.HgId.e) h.fill(0);
  if (model.IsConc) {
    for (std::int32_t m = 1; m <= s.HgId.size(); ++m) {
      for (int k = 0; k < model.ConcCount; ++k) {
        // If CP of the second species varies and its H stands in row 12, slot 1 becomes 12. A
        // varying CP without an H row leaves 0.
        const std::int32_t cp = speciesrow(c, m, "CP", k);
        if (cp != 0 && !isconst(s, cp))
          s.HgId(m)[static_cast<std::size_t>(k)] = speciesrow(c, m, "H", k);
      }
    }
    // H0G arrives numbered as in the case, while the model keeps its own species order through the
    // 1-based ConcNo. With ConcNo 3, 1 the new H0G starts with given[2], given[0]. The copy is
    // needed because the first assignment would otherwise overwrite a value that the second still
    // reads.
    const std::array<float, cf::kNoH0G> given = s.H0G;
    s.H0G.fill(0.0f);
    for (int k = 0; k < model.ConcCount; ++k)
      s.H0G[static_cast<std::size_t>(k)] = given[static_cast<std::size_t>(model.ConcNo[k] - 1)];
  } else if (hasvar(c, "VOF")) {
    // In a VOF case the slot is set directly, without looking up CP or H.
    s.HgId(1)[0] = 1;
  } else {
    for (std::int32_t m = 1; m <= s.HgId.size(); ++m) {
      const std::int32_t cp = acFindMatPropRow(s, c.tools.os, true, m, "CP");
      if (cp != 0 && !isconst(s, cp)) s.HgId(m)[0] = acFindMatPropRow(s, c.tools.os, true, m, "H");
    }
  }
  // Any use of BetaP counts, whether a constant other than zero or a varying value; ConcModel 2
  // makes the case compressible by itself.
  s.IsCompressible = acPropertyUse(s, c.tools.os, "G", "BetaP") != 0 || model.ConcModel == 2;
}

// Tells how a property is used over the materials of one kind: 0 for zero or absent, 1 for a
// constant other than zero, 2 for a value that varies. A kind starting with L or G means the flow
// materials, anything else the structure ones. Constants 0 and 0.5 give 1, and a varying value
// returns 2 at once. The walk ends with the result so far at a material that lacks the property.
std::int32_t acPropertyUse(const AcCase& s, ft::OsRule os, std::string_view kind,
                           std::string_view name) {
  const bool isFlow = !kind.empty() && (kind[0] == 'L' || kind[0] == 'G');
  const std::int32_t count = isFlow ? s.Main.NoFMat : s.Main.NoSMat;
  std::int32_t use = 0;
  for (std::int32_t m = 1; m <= count; ++m) {
    const TVariant* v = acFindMatProp(s, os, isFlow, m, name);
    if (v == nullptr) return use;
    if (v->kind != cf::VariantKind::Const) return 2;
    // Constants up to 1e-10 in size count as zero.
    if (std::fabs(v->value) > 1e-10f) use = 1;
  }
  return use;
}

// Looks up the species properties of flow material m and stores their rows in ConcProp and the
// molar masses in ConcMolW. Both have one entry per species and none per material, so a call for
// another material replaces them. The first error ends the walk, and the species after it keep
// their former entries.
void acCheckMaterialProps(HcContext& c, std::int32_t m) {
  const AcCase& s = c.cas;
  AcModel& model = c.model;
  const std::string material = acQuoted(ft::trimr(s.FlowMat(m)));
  // The row of the species property; a missing one is the error that ends the walk.
  const auto need = [&](std::string_view base, int k, std::int32_t& row) {
    const std::string name = std::string(base) + "." + model.ConcName[static_cast<std::size_t>(k)];
    row = speciesrow(c, m, base, k);
    if (row != 0) return true;
    acError(c, ft::trimr(acMsg(c.msg, kMsgNoProperty)) + " " + acQuoted(name),
            std::string(acMsg(c.msg, kMsgOfMaterial)) + " " + material, " ");
    return false;
  };
  for (int k = 0; k < model.ConcCount; ++k) {
    ConcPropRef& ref = c.cas.ConcProp[static_cast<std::size_t>(k)];
    ref = ConcPropRef{};
    std::int32_t molw = 0;
    // The tests run from left to right, so the first missing property is the one reported. Cond is
    // required only with the variable TG and Dens only with ConcModel 1; where they are not
    // required, their rows keep the default.
    if (!need("DinVisc", k, ref.DinVisc) || (hasvar(c, "TG") && !need("Cond", k, ref.Cond)) ||
        !need("MolW", k, molw) || (model.ConcModel == 1 && !need("Dens", k, ref.Dens)))
      break;
    // The molar mass divides the mixture's: it must be a constant above 0.
    float value = 0.0f;
    bool isConst = false;
    acGetVariantConst(s.MatPropValue(molw), value, isConst);
    // Written as a negated comparison so that a NaN is refused too.
    if (!isConst || !(value > 0.0f)) {
      acError(c, acMsg(c.msg, kMsgMolarMass),
              acQuoted("MolW." + model.ConcName[static_cast<std::size_t>(k)]), material);
      break;
    }
    model.ConcMolW[static_cast<std::size_t>(k)] = value;
  }
  acCheckErrors(c);
}

void acListMaterials(HcContext& c) {
  if (!isroot(c) || !c.units.isOpen(kLuListing)) return;
  const AcCase& s = c.cas;
  const AcModel& model = c.model;
  acPrintHeader(c, kHeaderWidth, acMsg(c.msg, 54));
  const std::string count = ft::trimr(acMsg(c.msg, 55));
  acPrintItemInt(c, count + " Flow", s.Main.NoFMat);
  acPrintItemInt(c, count + " STRUCT", s.Main.NoSMat);
  acPrintItemReal(c, "P0", ' ', s.P0, "");
  acPrintItemReal(c, "T0", ' ', s.T0, "");
  acPrintItemReal8(c, "DelTMIN", ' ', s.DELTMIN, "");
  const std::string h0g = ft::trimr(acMsg(c.msg, 56));
  if (model.IsConc) {
    acPrintItemLogical(c, "IsWILKE_PABS", model.IsWILKE_PABS);
    // H0G is in the model's species order here, so index k fits both the value and the name.
    for (int k = 0; k < model.ConcCount; ++k)
      acPrintItemReal(c, h0g + "(" + model.ConcName[static_cast<std::size_t>(k)] + ")", ' ',
                      s.H0G[static_cast<std::size_t>(k)], "");
    if (model.ConcModel != 0) acPrintItemText(c, acMsg(c.msg, 137), model.PropConcModel);
  } else {
    acPrintItemReal(c, acMsg(c.msg, 56), ' ', s.H0G[0], "");
  }
  // The last argument is the sign that MatIndex carries for the kind: 1 for flow and -1 for
  // structure.
  if (s.Main.NoFMat > 0) listkind(c, 57, s.FlowMat, 1);
  if (s.Main.NoSMat > 0) listkind(c, 58, s.StructMat, -1);
  if (hasvar(c, "VOF")) listvof(c);
}

}  // namespace hc
