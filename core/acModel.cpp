/*
 * Turns the case's variables, special data and material constants into the settings in c.model.
 * The presence of a variable drives the choices: C1 to C8 give the species, a velocity component
 * gives flow, VOF gives the free surface, and TG adds its thermal part. The order matters, because
 * earlier results steer later steps: the species count opens the mixture model and VOF decides the
 * Courant limit. The case itself is changed too when it has no velocities.
 */
#include "core/acModel.h"

#include <initializer_list>
#include <string_view>

#include "core/acContext.h"
#include "core/acIO.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

constexpr int kMsgNoProperty = 105;
constexpr std::size_t kKeyTextChars = 16;
constexpr std::size_t kPropConcChars = 64;

// The model's reads of the special data and of the constants of flow material 1: each value
// keeps its default when the case has no such key.
struct Keys {
  // Must stay the first member: Keys k{c} supplies this reference alone, and the initialisers of t
  // and os read it.
  HcContext& c;
  const cf::SpeDatTables& t = c.cas.SpeDat;
  ft::OsRule os = c.tools.os;

  void real(std::string_view key, float& v, float dflt) const {
    if (!acGetRSpeDat(t, os, key, v)) v = dflt;
  }
  void integer(std::string_view key, std::int32_t& v, std::int32_t dflt) const {
    if (!acGetISpeDat(t, os, key, v)) v = dflt;
  }
  void logical(std::string_view key, bool& v, bool dflt) const {
    if (!acGetLSpeDat(t, os, key, v)) v = dflt;
  }
  // A text key that selects one of the words: upper-cased, trailing blanks ignored; absent, the
  // default; any other word, the fallback.
  void word(std::string_view key, std::string& v, std::string_view dflt,
            std::initializer_list<std::string_view> words, std::string_view fallback) const {
    std::string text;
    if (!acGetCSpeDat(t, os, key, text)) {
      v = dflt;
      return;
    }
    // The text is cut to 16 characters before the comparison, so whatever follows them has no
    // effect. "explicit " becomes "EXPLICIT" and matches.
    text = ft::trimr(os::utf8_firstchars(text, kKeyTextChars));
    ft::toupper(text, os);
    // The fallback is set first and a match overwrites it, so an unknown word raises no message.
    v = fallback;
    for (std::string_view w : words)
      if (text == w) v = text;
  }
  // A constant of flow material 1; found or not.
  bool constant(std::string_view name, float& v) const {
    return acGetConstMatProp(c.cas, os, true, name, v);
  }
  // A constant the VOF model needs: absent or not a constant is message 105.
  void required(std::string_view name, float& v) const {
    // The error is recorded here and the reading goes on to the next constant.
    if (!constant(name, v)) acError(c, acMsg(c.msg, kMsgNoProperty), name, "for VOF model");
  }
};

void readvof(HcContext& c, AcModel& m, bool hasTG) {
  const Keys k{c};
  k.required("Dens.FLU", m.DensFLU);
  k.required("Dens.GAS", m.DensGAS);
  k.required("Visc.FLU", m.ViscFLU);
  k.required("Visc.GAS", m.ViscGAS);
  // The result is ignored: surface tension is optional, unlike the four constants above.
  k.constant("SigmaFG", m.SigmaFG);
  // With TG present the sweep defaults to EXPLICIT, otherwise to ONESWEEP; an unknown word gives
  // the same choice.
  const std::string_view sweep = hasTG ? "EXPLICIT" : "ONESWEEP";
  k.word("SweepVOFModelID", m.SweepVOFModelID, sweep, {"ONESWEEP", "EXPLICIT", "IMPLICIT"}, sweep);
  k.real("CenterVOFGravCX", m.CenterVOFGravCX, 0.0f);
  k.real("CenterVOFGravCY", m.CenterVOFGravCY, 0.0f);
  k.real("CenterVOFGravCZ", m.CenterVOFGravCZ, 0.0f);
  if (hasTG) {
    k.required("Cond.GAS", m.CondGAS);
    k.required("Cond.FLU", m.CondFLU);
    k.required("CP.GAS", m.CPGAS);
    k.required("CP.FLU", m.CPFLU);
    // Phase change needs both constants. If VOF_TSAT is not found, VOF_DHSAT is not looked up and
    // keeps the zero set in acReadModel.
    m.IsVOFMassTransf = k.constant("VOF_TSAT", m.VOF_TSAT) && k.constant("VOF_DHSAT", m.VOF_DHSAT);
    k.word("ModelMassTransfVOF", m.ModelMassTransfVOF, "MASSGF_NONE",
           {"MASSGF_NONE", "MASSGF_QTRU", "MASSGF_RATTNER", "MASSGF_KLEINER", "MASSGF_LEE_UNI",
            "MASSGF_LEE"},
           "");
    // An empty name marks a word outside the list: the model becomes MASSGF_NONE and phase change
    // is switched off. An absent key also gives MASSGF_NONE, but leaves the flag as the two
    // constants set it.
    if (m.ModelMassTransfVOF.empty()) {
      m.ModelMassTransfVOF = "MASSGF_NONE";
      m.IsVOFMassTransf = false;
    }
    k.real("CoefVOF_MT_LEE", m.CoefVOF_MT_LEE, 1000.0f);
  }
  k.integer("NoSMO_VOF", m.NoSMO_VOF, 2);
  k.logical("IsSMO_VOFPROP", m.IsSMO_VOFPROP, true);
  k.word("VofForFMassID", m.VofForFMassID, "LIN", {"LIN", "FRACTRU"}, "LIN");
  // Must follow both reads above: smoothed properties force LIN even when the case asks for
  // FRACTRU.
  if (m.IsSMO_VOFPROP) m.VofForFMassID = "LIN";
  k.logical("IsCorrOutFlux", m.IsCorrOutFlux, true);
  k.integer("MAX_VOFCOR_ITER", m.MAX_VOFCOR_ITER, 60);
  k.logical("IsDefferedCorrTSUI", m.IsDefferedCorrTSUI, false);
  // The default and the fallback differ here: no key gives VOF_TSUI, an unknown word gives
  // VOF_CICSAM.
  k.word("ModelVOF", m.ModelVOF, "VOF_TSUI", {"VOF_TSUI", "VOF_CICSAM"}, "VOF_CICSAM");
  k.logical("IsUseBetaF_UBbink", m.IsUseBetaF_UBbink, false);
  k.logical("IsCompressTerm", m.IsCompressTerm, false);
  k.real("CoefCompressVOF", m.CoefCompressVOF, 1.0f);
  k.real("KgammaCICSAM", m.KgammaCICSAM, 1.0f);
  k.logical("IsUseRattnerZONE", m.IsUseRattnerZONE, false);
  k.real("RelaxKLEINER", m.RelaxKLEINER, 1.0f);
  k.word("ModelCurvVOF", m.ModelCurvVOF, "BYNORMCV", {"BYNORMCV", "BYNORMFACE"}, "BYNORMCV");
  k.logical("IsGlobalCourant", m.IsGlobalCourant, true);
}

}  // namespace

void acReadModel(HcContext& c) {
  AcModel& m = c.model;
  AcCase& s = c.cas;
  const ft::OsRule os = c.tools.os;
  const Keys k{c};
  const auto has = [&](std::string_view name) { return acFindPhi(s, os, name) != 0; };

  // 1. The species, C1..C8 in digit order.
  m.ConcCount = 0;
  // Cleared before the search, so slots beyond ConcCount hold zeros and blank names even on a
  // repeated call.
  m.ConcPhi.fill(0);
  m.ConcNo.fill(0);
  for (std::string& n : m.ConcName) n.clear();
  for (std::int32_t digit = 1; digit <= kMaxConc; ++digit) {
    std::string name(1, 'C');
    name += std::to_string(digit);
    const std::int32_t iphi = acFindPhi(s, os, name);
    // Gaps in the numbering are closed: with just C1 and C3 present, ConcCount is 2 and ConcNo
    // starts 1, 3. The slot index is therefore not the species digit.
    if (iphi == 0) continue;
    const auto at = static_cast<std::size_t>(m.ConcCount++);
    m.ConcPhi[at] = iphi;
    m.ConcName[at] = name;
    m.ConcNo[at] = digit;
  }

  // 2. The mixture model.
  m.PropConcModel.assign(1, '?');
  m.ConcModel = 0;
  m.ConcMolW.fill(1.0f);
  if (m.ConcCount > 0) {
    k.logical("IsWILKE_PABS", m.IsWILKE_PABS, false);
    std::string text;
    if (acGetCSpeDat(s.SpeDat, os, "PropConcModel", text)) {
      m.PropConcModel = os::utf8_firstchars(text, kPropConcChars);
      // Compares the full text, not the copy cut to 64 characters; an unknown name leaves model 0
      // while PropConcModel still keeps its text.
      m.ConcModel = ft::comparestr(text, "byCONC", os)    ? 1
                    : ft::comparestr(text, "byWILKE", os) ? 2
                                                          : 0;
    }
  }
  m.IsConc = m.ConcCount > 0;

  // 3. Flow: without velocities the balance equations are solved alone.
  m.IsFlow = false;
  for (std::string_view u : {"UGX", "UGY", "UGZ", "ULX", "ULY", "ULZ"})
    m.IsFlow = m.IsFlow || has(u);
  // One velocity component of either set is enough to count as flow; with none, the
  // pressure-coupling choices of the case are overridden.
  if (!m.IsFlow) {
    s.Main.WayOfSolve = 1;
    s.IsSIMPLE = s.IsPISO = false;
  }

  // 4. The enthalpy model.
  acCheckHGModel(c);

  // 5. The free surface.
  m.IsVOFModel = m.IsVOFMassTransf = false;
  m.VOF_TSAT = m.VOF_DHSAT = 0.0f;
  const bool vof = has("VOF");
  m.IsGALA = vof;
  if (vof) {
    m.IsVOFModel = true;
    readvof(c, m, has("TG"));
  }

  // 6. The species sources and the Courant limit.
  k.logical("IsSrcConc_TERMO", m.IsSrcConc_TERMO, false);
  k.logical("IsSrcConc_BARO", m.IsSrcConc_BARO, false);
  k.real("CriCourant", m.CriCourant, 1001.0f);
  // Applies to the default as well: with VOF, an absent key gives 1001 and so 0.5, a given 3 also
  // becomes 0.5, and 0.8 is kept.
  if (vof && m.CriCourant > 1.0f) m.CriCourant = 0.5f;

  // 7-8. The arrays of the enthalpy model and of the other models.
  acAllocHG(c);
  acAllocModelArrays(c);
}

void acCheckHGModel(HcContext&) {}
void acAllocHG(HcContext&) {}
void acAllocModelArrays(HcContext&) {}

}  // namespace hc
