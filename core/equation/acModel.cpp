/*
 * Turns the case's solved variables, special data and material constants into the model settings
 * of the solver context, and decides from them which arrays a run needs. acReadModel fills c.model
 * step by step and allocates last, because needsOf reads the flags set by the earlier steps
 * together with the turbulence state, which has to be in place by then. Allocation and release
 * branch into unstructured and structured twins that share the rules in Needs and enter each array
 * by name in a registry. The free-surface work arrays have a registry of their own and are
 * allocated and released apart from the rest. acCheckModel relies on the settings read before it;
 * it refuses combinations that do not go together and also adjusts the case itself.
 */
#include "core/equation/acModel.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/base/acVersion.h"
#include "core/case/acCore.h"
#include "core/equation/acFields.h"
#include "core/equation/acHG.h"
#include "core/equation/stkDevTEM.h"
#include "core/equation/uskDev.h"
#include "core/equation/uskDevTEM.h"
#include "core/grid/stkAccess.h"
#include "ftools/atString.h"
#include "os/atEncoding.h"

namespace hc {

namespace {

constexpr int kMsgNoProperty = 105;
// A keyword text is cut to this many characters before it is compared. The longest words asked for
// here, such as MASSGF_KLEINER with 14 characters, fit, and a longer word added to a list would
// never match.
constexpr std::size_t kKeyTextChars = 16;
constexpr std::size_t kPropConcChars = 64;

// The model's reads of the special data and of the constants of flow material 1: each value
// keeps its default when the case has no such key.
struct Keys {
  HcContext& c;
  // The table reference and the rule are initialised from c, so c has to stay the first member;
  // Keys{c} then fills all three.
  const cf::SpeDatTables& t = c.cas.SpeDat;
  ft::OsRule os = c.tools.os;

  // The default is written whenever the key is absent, so a value left in the model by an earlier
  // read does not survive.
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
    // Cut, trimmed and upper-cased, a text such as "explicit  " matches EXPLICIT. The comparison
    // is exact, so the words handed in must themselves be in upper case.
    text = ft::trimr(os::utf8_firstchars(text, kKeyTextChars));
    ft::toupper(text, os);
    // The fallback is stored first and a match overwrites it. It may differ from the default: for
    // ModelVOF an absent key gives VOF_TSUI, while an unknown word gives VOF_CICSAM.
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
    if (!constant(name, v)) acError(c, acMsg(c.msg, kMsgNoProperty), name, "for VOF model");
  }
};

// The thermal constants, the mass transfer and the default sweep depend on hasTG. Without TG the
// fields of that branch are not touched here, so IsVOFMassTransf, VOF_TSAT and VOF_DHSAT keep the
// values acReadModel gave them just before the call.
void readvof(HcContext& c, AcModel& m, bool hasTG) {
  const Keys k{c};
  k.required("Dens.FLU", m.DensFLU);
  k.required("Dens.GAS", m.DensGAS);
  k.required("Visc.FLU", m.ViscFLU);
  k.required("Visc.GAS", m.ViscGAS);
  // Optional, unlike the four constants above: the result is not looked at, and its absence raises
  // no message.
  k.constant("SigmaFG", m.SigmaFG);
  // The same word serves as default and as fallback. With TG both an absent and a misspelt key
  // give EXPLICIT, without TG both give ONESWEEP.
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
    // Mass transfer needs both constants. VOF_DHSAT is looked up only once VOF_TSAT has been
    // found, so without VOF_TSAT it stays at the 0 set by acReadModel.
    m.IsVOFMassTransf = k.constant("VOF_TSAT", m.VOF_TSAT) && k.constant("VOF_DHSAT", m.VOF_DHSAT);
    k.word("ModelMassTransfVOF", m.ModelMassTransfVOF, "MASSGF_NONE",
           {"MASSGF_NONE", "MASSGF_QTRU", "MASSGF_RATTNER", "MASSGF_KLEINER", "MASSGF_LEE_UNI",
            "MASSGF_LEE"},
           "");
    // An empty model name becomes MASSGF_NONE and switches the mass transfer off as well. An
    // absent key also gives MASSGF_NONE, but leaves the flag as the two constants above decided
    // it, and that flag is what needsOf uses to allocate the mass transfer arrays.
    if (m.ModelMassTransfVOF.empty()) {
      m.ModelMassTransfVOF = "MASSGF_NONE";
      m.IsVOFMassTransf = false;
    }
    k.real("CoefVOF_MT_LEE", m.CoefVOF_MT_LEE, 1000.0f);
  }
  k.integer("NoSMO_VOF", m.NoSMO_VOF, 2);
  k.logical("IsSMO_VOFPROP", m.IsSMO_VOFPROP, true);
  k.word("VofForFMassID", m.VofForFMassID, "LIN", {"LIN", "FRACTRU"}, "LIN");
  // This has to follow both reads, since it overrules the word just read. IsSMO_VOFPROP is true by
  // default, so FRACTRU takes effect only in a case that also sets IsSMO_VOFPROP to false.
  if (m.IsSMO_VOFPROP) m.VofForFMassID = "LIN";
  k.logical("IsCorrOutFlux", m.IsCorrOutFlux, true);
  k.integer("MAX_VOFCOR_ITER", m.MAX_VOFCOR_ITER, 60);
  k.logical("IsDefferedCorrTSUI", m.IsDefferedCorrTSUI, false);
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

// The order matters: the species count, IsFlow and IsVOFMassTransf must be final before step 7,
// because needsOf derives the set of arrays from them. A setting that influences an allocation
// therefore has to be read before that step.
void acReadModel(HcContext& c) {
  AcModel& m = c.model;
  AcCase& s = c.cas;
  const ft::OsRule os = c.tools.os;
  const Keys k{c};
  const auto has = [&](std::string_view name) { return acFindPhi(s, os, name) != 0; };

  // 1. The species, C1..C8 in digit order.
  m.ConcCount = 0;
  m.ConcPhi.fill(0);
  m.ConcNo.fill(0);
  for (std::string& n : m.ConcName) n.clear();
  // Gaps in the numbering are closed up. With C1 and C3 solved, ConcCount becomes 2, ConcNo starts
  // 1, 3 and ConcName starts C1, C3, so code that walks the species uses the packed index and
  // takes the digit from ConcNo. At most kMaxConc entries are written.
  for (std::int32_t digit = 1; digit <= kMaxConc; ++digit) {
    std::string name(1, 'C');
    name += std::to_string(digit);
    const std::int32_t iphi = acFindPhi(s, os, name);
    if (iphi == 0) continue;
    const auto at = static_cast<std::size_t>(m.ConcCount++);
    m.ConcPhi[at] = iphi;
    m.ConcName[at] = name;
    m.ConcNo[at] = digit;
  }

  // 2. The mixture model.
  m.PropConcModel.assign(1, '?');
  // The '?' and the 0 stay when there are no species or the key is absent.
  m.ConcModel = 0;
  m.ConcMolW.fill(1.0f);
  if (m.ConcCount > 0) {
    k.logical("IsWILKE_PABS", m.IsWILKE_PABS, false);
    std::string text;
    if (acGetCSpeDat(s.SpeDat, os, "PropConcModel", text)) {
      m.PropConcModel = os::utf8_firstchars(text, kPropConcChars);
      // An unknown text is still kept in PropConcModel but selects model 0. Model 2 reads the gas
      // temperature, and acCheckModel reports an error when TG is not solved.
      m.ConcModel = ft::comparestr(text, "byCONC", os)    ? 1
                    : ft::comparestr(text, "byWILKE", os) ? 2
                                                          : 0;
    }
  }
  m.IsConc = m.ConcCount > 0;

  // 3. Flow: without velocities the balance equations are solved alone.
  m.IsFlow = false;
  // One component of either phase is enough to count as flow; whether every needed axis has its
  // component is left to acCheckModel.
  for (std::string_view u : {"UGX", "UGY", "UGZ", "ULX", "ULY", "ULZ"})
    m.IsFlow = m.IsFlow || has(u);
  if (!m.IsFlow) {
    // The number in Main and the enumerator in Way describe the same choice and are set together.
    // Whatever scheme the case asked for is overruled, as there is no velocity for SIMPLE or PISO
    // to correct.
    s.Main.WayOfSolve = static_cast<std::int32_t>(SolveWay::BalanceEQU);
    s.Way = SolveWay::BalanceEQU;
    s.IsSIMPLE = s.IsPISO = false;
  }

  // 4. The enthalpy model.
  acCheckHGModel(c);

  // 5. The free surface.
  m.IsVOFModel = m.IsVOFMassTransf = false;
  // Cleared ahead of readvof, which sets the mass transfer values only with TG; otherwise a case
  // without VOF or TG could keep those of an earlier read.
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
  // With a free surface a limit above 1 is replaced by 0.5, not cut back to 1. The default 1001
  // therefore ends as 0.5, a given 2 also as 0.5, and a given 0.8 is kept.
  if (vof && m.CriCourant > 1.0f) m.CriCourant = 0.5f;

  // 7. The model arrays, and those of the enthalpy mode.
  acAllocModelArrays(c);
  // acFreeModelArrays releases these arrays too, through acFreeHG, so one call there undoes both
  // allocations.
  acAllocHG(c);
}

// ---- model arrays ---------------------------------------------------------------------------

namespace {

constexpr int kMsgAlloc = 20;

// Which arrays the case needs; the same rules hold on both grid kinds.
struct Needs {
  // The flag three stands for a second old time level and implies unsteady.
  bool unsteady = false, three = false, turb = false, L2 = false;
  bool flow = false, TG = false, HG = false, WDIS = false, VOF = false, LDIS = false;
  bool phaseChange = false, srcTG_NU = false;
  // Species and enthalpy tables.
  bool CoCP = false, CoHH = false, CoHHold = false;
  // CpG here covers only the cases that solve TG; in the enthalpy mode acAllocHG supplies that
  // array.
  bool CpG = false, HHG = false, HHGold = false, HHGold_2 = false;
};

// Evaluated afresh by both acAllocModelArrays and acAllocVOFArrays, so the two sets follow one set
// of rules. It works on c.model and c.turb as they stand at the call, so calling it before
// acReadModel has set its flags gives a wrong selection.
Needs needsOf(HcContext& c) {
  const AcModel& m = c.model;
  const AcCase& s = c.cas;
  const ft::OsRule os = c.tools.os;
  Needs n;
  n.unsteady = !s.Main.isSteady;
  // A steady case keeps no old levels even when the three-level scheme is selected.
  n.three = n.unsteady && m.TemporalSheme == TimeScheme::TTS_3LEVEL;
  n.turb = c.turb.on();
  n.L2 = s.Main.NoL2Model != 0;
  n.flow = m.IsFlow;
  n.TG = acFindPhi(s, os, "TG") != 0;
  n.HG = acFindPhi(s, os, "HG") != 0;
  n.WDIS = acFindPhi(s, os, "WDIS") != 0;
  n.VOF = acFindPhi(s, os, "VOF") != 0;
  bool useLDIS = false;
  acGetLSpeDat(s.SpeDat, os, "USE_LDIS", useLDIS);
  // Any one of three reasons is enough: WDIS is solved, the case sets USE_LDIS, or the turbulence
  // model asks for it.
  n.LDIS = n.WDIS || useLDIS || c.turb.RequestLDIS;
  n.phaseChange = m.IsVOFMassTransf;
  n.srcTG_NU = s.Src.IsSrcTG_NU;
  // Without velocities or without TG every species and enthalpy table below stays unwanted. This
  // also keeps CpG from being allocated twice, because acCheckHGModel refuses TG next to HG and
  // acAllocHG then brings its own CpG.
  if (!(n.flow && n.TG)) return n;
  // Species: their heat capacities; an enthalpy table per species when some flow material
  // gives one by a value that is not a constant (or none defines it).
  if (m.ConcCount > 0) {
    n.CoCP = true;
    // Each species is asked on its own: a species without the property (-1) and one with a
    // tabled one (+1) must not cancel out.
    for (std::int32_t k = 0; k < m.ConcCount; ++k)
      if (acCountMatProp(c, "G", "CP." + m.ConcName[static_cast<std::size_t>(k)]) != 0)
        n.CoHH = true;
    // Species keep a single old enthalpy level, also under the three-level scheme.
    n.CoHHold = n.CoHH && n.unsteady;
  } else if (n.VOF) {
    // The table is wanted without asking about "CP", as this branch works with the constants
    // CP.GAS and CP.FLU that readvof requires. A second old level is not needed, since
    // acCheckModel stops VOF with the three-level scheme.
    n.CpG = n.HHG = true;
    n.HHGold = n.unsteady;
  } else {
    n.CpG = true;
    // A nonzero count means that "CP" is tabled in some material or defined in none. An unsteady
    // three-level case with a tabled "CP" thus gets CpG, HHG, HHGold and HHGold_2, while the same
    // case with a constant "CP" gets CpG alone.
    n.HHG = acCountMatProp(c, "G", "CP") != 0;
    n.HHGold = n.HHG && n.unsteady;
    n.HHGold_2 = n.HHG && n.three;
  }
  return n;
}

// The debug records of the PHI variables: a failure is message 20 with the name.
template <class Rec>
bool allocrecords(HcContext& c, StkRegistry& reg, std::string_view name, std::vector<Rec>& v,
                  std::int32_t n, const Rec& value) {
  try {
    // A negative count is taken as 0. The vector is then empty but its name is still registered,
    // and freerecords goes by the name.
    v.assign(static_cast<std::size_t>(std::max(n, 0)), value);
  } catch (const std::exception&) {
    // Swapping with a temporary gives the memory back, which clear() alone would not do.
    std::vector<Rec>().swap(v);
    acCheckAlloc(c, 1, name);
    return false;
  }
  reg.add(name);
  return true;
}

// The species and enthalpy tables and GFUN (viscous heating or a turbulence model), alike on both
// grid kinds: table(name, array, n, wanted) and array(name, array, wanted) are the grid kind's
// allocators.
template <class Arrays, class Table, class Array>
void allocheat(const Needs& n, std::int32_t ConcCount, Arrays& a, Table table, Array array) {
  // Unwanted arrays are passed along too, with a false flag, so the decision stays in Needs and
  // both grid kinds see the same list.
  table("CoCP", a.CoCP, ConcCount, n.CoCP);
  table("CoHH", a.CoHH, ConcCount, n.CoHH);
  table("CoHHold", a.CoHHold, ConcCount, n.CoHHold);
  array("CpG", a.CpG, n.CpG);
  array("HHG", a.HHG, n.HHG);
  array("HHGold", a.HHGold, n.HHGold);
  array("HHGold_2", a.HHGold_2, n.HHGold_2);
  // A turbulence model is reason enough by itself; the viscous heating source counts only together
  // with a flow.
  array("GFUN", a.GFUN, (n.flow && n.srcTG_NU) || n.turb);
}

}  // namespace

// Every column gets its full length of kSweeps zeros at once, so an entry can be written by its
// sweep index without growing the vectors. allocusk copies this record for each PHI variable.
AcFVEInfoIter acFreshFVEInfoIter() {
  AcFVEInfoIter h;
  constexpr std::size_t n = AcFVEInfoIter::kSweeps;
  h.CellID.assign(n, 0);
  h.NoLESiter.assign(n, 0);
  for (std::vector<double>* col :
       {&h.RP, &h.AP, &h.MaxCor, &h.F, &h.BegRes, &h.EndRes, &h.FinalRelRes, &h.TotRes})
    col->assign(n, 0.0);
  return h;
}

namespace {

void allocusk(HcContext& c, const Needs& n) {
  AcUskModelArrays& a = c.marr.u;
  StkRegistry& reg = c.marr.reg;
  const UskRanges& r = c.uskr;
  const AcModel& m = c.model;
  const std::int32_t NoPHI = c.cas.PhiINFO.size();
  const auto cell = [&](std::string_view name, cf::Array<float, 2>& x, bool wanted) {
    uskAllocCellArrayR4(c, reg, r, name, x, wanted);
  };
  const auto global = [&](std::string_view name, cf::Array<float, 2>& x, bool wanted) {
    uskAllocCellArrayR4Global(c, reg, r, name, x, wanted);
  };
  const auto table = [&](std::string_view name, cf::Array<float, 2>& x, std::int32_t cols,
                         bool wanted) { uskAllocCellTableR4(c, reg, r, name, x, cols, wanted); };
  const auto ints = [&](std::string_view name, auto& x, std::int32_t lead) {
    return uskAllocArray(c, reg, name, x, r.IpCVF, r.IpCVL, lead, 1, 1);
  };

  // The first failure ends the allocation. The arrays that were already made are registered, so
  // acFreeModelArrays can release them.
  if (!allocrecords(c, reg, "UskFVEDebug", a.UskFVEDebug, NoPHI, AcFVEDebug{}) ||
      !allocrecords(c, reg, "UskFVEInfoIter", a.UskFVEInfoIter, NoPHI, acFreshFVEInfoIter()))
    return;
  cell("Porous", a.Porous, true);
  cell("PorousOld", a.PorousOld, n.unsteady);
  cell("PorousOld_2", a.PorousOld_2, n.three);
  // uskCalcMatPropCol recognises this table by its address and fills it without under-relaxation,
  // because its previous content is another quantity.
  table("clAUX", a.clAUX, kAuxColumns, true);
  cell("clWork3D", a.clWork3D, true);
  if (!ints("clInt3D", a.clInt3D, 3)) return;
  cell("LDIS", a.LDIS, n.LDIS);
  // From here down to LamdaG everything depends on n.flow, so a conduction case without velocities
  // gets none of these arrays.
  cell("RhoG", a.RhoG, n.flow);
  cell("NuG", a.NuG, n.flow);
  cell("DDifG", a.DDifG, n.flow);
  cell("RhoGold", a.RhoGold, n.flow && n.unsteady);
  cell("RhoGold_2", a.RhoGold_2, n.flow && n.three);
  cell("NuTur", a.NuTur, n.flow && n.turb);
  cell("LamdaG", a.LamdaG, n.flow && (n.TG || n.HG));
  const bool L2 = n.flow && n.L2;
  global("AlfaL2", a.AlfaL2, L2);
  global("TL2", a.TL2, L2);
  // The arrays of an axis exist only when the grid has more than one cell along it: with NFX = 40,
  // NFY = 40 and NFZ = 1 the _Z pair is left out. Code that uses them has to make the same test.
  global("TL2_X", a.TL2_X, L2 && r.NFX > 1);
  global("AlfaL2_X", a.AlfaL2_X, L2 && r.NFX > 1);
  global("TL2_Y", a.TL2_Y, L2 && r.NFY > 1);
  global("AlfaL2_Y", a.AlfaL2_Y, L2 && r.NFY > 1);
  global("TL2_Z", a.TL2_Z, L2 && r.NFZ > 1);
  global("AlfaL2_Z", a.AlfaL2_Z, L2 && r.NFZ > 1);
  allocheat(n, m.ConcCount, a, table, cell);
  if (!n.VOF) return;
  uskAllocFaceArrayR4(c, reg, r, "fcFracVOF", a.fcFracVOF, true);
  ints("clMapVOFCV", a.clMapVOFCV, 1);
}

// Names go into v.reg and not into the registry of the model arrays, which lets acFreeVOFArrays
// release the set without the solver context.
void allocVOFusk(HcContext& c, const Needs& n, AcVOFArrays& v) {
  StkRegistry& reg = v.reg;
  const UskRanges& r = c.uskr;
  const auto cell = [&](std::string_view name, cf::Array<float, 2>& x, bool wanted) {
    uskAllocCellArrayR4(c, reg, r, name, x, wanted);
  };
  cell("clVOF_SMO", v.clVOF_SMO, true);
  cell("clVOF_A2V", v.clVOF_A2V, true);
  cell("clVOF_CURV", v.clVOF_CURV, true);
  if (!uskAllocArray(c, reg, "clVOF_GRAD", v.clVOF_GRAD, r.IpCVF, r.IpCVL, 3, 1, 1)) return;
  // The three arrays below serve the phase change and need both TG and its two saturation
  // constants, since phaseChange is the IsVOFMassTransf set by readvof.
  const bool qsum = n.TG && n.phaseChange;
  cell("clVOF_QSUM_CV", v.clVOF_QSUM_CV, qsum);
  cell("clVOF_MASS_CV", v.clVOF_MASS_CV, qsum);
  cell("clVOF_QSUM_PRE_CV", v.clVOF_QSUM_PRE_CV, qsum);
  if (!uskAllocArray(c, reg, "clMapFacetVOF", v.clMapFacetVOF, r.IpCVF, r.IpCVL, 1, 1, 1)) return;
  // Sized by the grid nodes 1..NoNodes, unlike the cell arrays above, so it must not be indexed
  // with a cell number.
  uskAllocArray(c, reg, "ndVOF", v.ndVOF, 1, r.NoNodes, 1, 1, 1);
}

// A structured array of 32-bit integers over the held CVs, zero-filled; a failure is message
// 20 with the name.
bool allocints(HcContext& c, StkRegistry& reg, const StkGridState& g, std::string_view name,
               cf::Array3<std::int32_t>& a) {
  try {
    a = cf::Array3<std::int32_t>({g.R[0].IDF, g.R[1].IDF, g.R[2].IDF},
                                 {g.R[0].IDL, g.R[1].IDL, g.R[2].IDL}, 0);
  } catch (const std::exception&) {
    a.release();
    acCheckAlloc(c, 1, name);
    return false;
  }
  reg.add(name);
  return true;
}

// The vertex table of the free surface: two values per grid vertex of the held ranges.
bool allocvertex(HcContext& c, StkRegistry& reg, const StkGridState& g, StkTable4R4& a) {
  try {
    // The bounds are the vertex ranges IVF..IVL, not the IDF..IDL of the CV arrays.
    a = stkTable4<float>({g.R[0].IVF, g.R[1].IVF, g.R[2].IVF}, {g.R[0].IVL, g.R[1].IVL, g.R[2].IVL},
                         2);
  } catch (const std::exception&) {
    a = StkTable4R4{};
    acCheckAlloc(c, 1, "VertexF8");
    return false;
  }
  reg.add("VertexF8");
  return true;
}

// These letters complete the names under which per-axis arrays are registered, such as FracVOFX.
// The release functions spell the full names out, so a change here has to be made there as well.
constexpr const char* kAxis[3] = {"X", "Y", "Z"};

void allocstk(HcContext& c, const Needs& n) {
  AcStkModelArrays& a = c.marr.s;
  StkRegistry& reg = c.marr.reg;
  const StkGridState& g = c.stk;
  const AcModel& m = c.model;
  const auto r4 = [&](std::string_view name, cf::Array3<float>& x, bool wanted) {
    stkAllocArrayR4(c, reg, g, name, x, wanted);
  };
  const auto r8 = [&](std::string_view name, cf::Array3<double>& x, bool wanted) {
    stkAllocArrayR8(c, reg, g, name, x, wanted);
  };
  const auto table = [&](std::string_view name, StkTable4R4& x, std::int32_t cols, bool wanted) {
    stkAllocArray4DR4(c, reg, g, name, x, cols, wanted);
  };

  if (!allocrecords(c, reg, "StkFVEDebug", a.StkFVEDebug, c.cas.PhiINFO.size(), StkFVEDebugRec{}))
    return;
  r4("Porous", a.Porous, true);
  r4("PorousOld", a.PorousOld, n.unsteady);
  r4("PorousOld_2", a.PorousOld_2, n.three);
  // The structured counterpart of clAUX: stkCalcMatPropCol knows it by its address and does not
  // relax a fill into it.
  table("stAUX", a.stAUX, kAuxColumns, true);
  r4("stWork3D", a.stWork3D, true);
  r4("LDIS", a.LDIS, n.LDIS);
  // All three gradients exist on every grid, also along an axis with a single cell, whereas
  // FracVOF and stVOF_GRAD further down are left out there.
  r8("Grad_X", a.Grad_X, true);
  r8("Grad_Y", a.Grad_Y, true);
  r8("Grad_Z", a.Grad_Z, true);
  r4("RhoG", a.RhoG, n.flow);
  r4("RhoGold", a.RhoGold, n.flow && n.unsteady);
  r4("RhoGold_2", a.RhoGold_2, n.flow && n.three);
  r4("NuG", a.NuG, n.flow);
  r4("NuTur", a.NuTur, n.flow && n.turb);
  r4("LamdaG", a.LamdaG, n.flow && (n.TG || n.HG));
  r4("DDifG", a.DDifG, n.flow);
  allocheat(n, m.ConcCount, a, table, r4);
  if (!n.VOF) return;
  for (int d = 0; d < 3; ++d)
    r4(std::string("FracVOF") + kAxis[d], a.FracVOF[static_cast<std::size_t>(d)], g.N(d) > 1);
  for (int d = 0; d < 3; ++d)
    r4(std::string("stVOF_GRAD") + kAxis[d], a.stVOF_GRAD[static_cast<std::size_t>(d)], g.N(d) > 1);
  allocints(c, reg, g, "MapVOFCV", a.MapVOFCV);
}

void allocVOFstk(HcContext& c, const Needs& n, AcVOFArrays& v) {
  StkRegistry& reg = v.reg;
  const StkGridState& g = c.stk;
  const auto r4 = [&](std::string_view name, cf::Array3<float>& x, bool wanted) {
    stkAllocArrayR4(c, reg, g, name, x, wanted);
  };
  if (!allocvertex(c, reg, g, v.VertexF8)) return;
  r4("stVOF_A2V", v.stVOF_A2V, true);
  r4("stVOF_SMO", v.stVOF_SMO, true);
  r4("stVOF_CURV", v.stVOF_CURV, true);
  for (int d = 0; d < 3; ++d)
    r4(std::string("stVOF_NORM") + kAxis[d], v.stVOF_NORM[static_cast<std::size_t>(d)], g.N(d) > 1);
  if (!allocints(c, reg, g, "MapFacetVOF", v.MapFacetVOF)) return;
  const bool qsum = n.TG && n.phaseChange;
  r4("stVOF_QSUM_CV", v.stVOF_QSUM_CV, qsum);
  r4("stVOF_QSUM_PRE_CV", v.stVOF_QSUM_PRE_CV, qsum);
  r4("stVOF_MASS_CV", v.stVOF_MASS_CV, qsum);
}

// An unallocated array gives a default view instead of one built on missing storage. The view
// keeps the array's own index bounds and points into its memory, so it must not be used after the
// array is released or allocated again.
template <class T>
StkArray3<T> view3(cf::Array3<T>& a) {
  if (a.empty()) return {};
  return {a.span().data(), {a.lo(0), a.lo(1), a.lo(2)}, {a.hi(0), a.hi(1), a.hi(2)}};
}

// Releases a structured array of 32-bit integers when it is allocated.
void freeints(StkRegistry& reg, std::string_view name, cf::Array3<std::int32_t>& a) {
  // The name is dropped only when there was an array, which mirrors allocints: it registers the
  // name only after a successful allocation.
  if (a.empty()) return;
  a.release();
  reg.drop(name);
}

template <class Rec>
void freerecords(StkRegistry& reg, std::string_view name, std::vector<Rec>& v) {
  // The registry is asked instead of v.empty(), because a case without PHI variables registers an
  // empty vector whose name still has to be dropped.
  if (!reg.has(name)) return;
  std::vector<Rec>().swap(v);
  reg.drop(name);
}

}  // namespace

void acAllocModelArrays(HcContext& c) {
  const Needs n = needsOf(c);
  if (c.cas.IsUnstructured)
    allocusk(c, n);
  else
    allocstk(c, n);
}

// Goes through the arrays of both grid kinds without consulting Needs, so the release does not
// depend on the case still being as it was at allocation. An array added to allocusk, allocstk or
// allocheat needs its entry here too.
void acFreeModelArrays(HcContext& c) {
  // The arrays of the enthalpy mode were allocated last and go first. They include CpG, which is
  // also in the lists below.
  acFreeHG(c);
  StkRegistry& reg = c.marr.reg;
  AcUskModelArrays& u = c.marr.u;
  freerecords(reg, "UskFVEDebug", u.UskFVEDebug);
  freerecords(reg, "UskFVEInfoIter", u.UskFVEInfoIter);
  // Each name must be spelled exactly as at allocation, because the registry entry is found by it.
  const std::pair<const char*, cf::Array<float, 2>*> ur4[] = {{"Porous", &u.Porous},
                                                              {"PorousOld", &u.PorousOld},
                                                              {"PorousOld_2", &u.PorousOld_2},
                                                              {"clAUX", &u.clAUX},
                                                              {"clWork3D", &u.clWork3D},
                                                              {"LDIS", &u.LDIS},
                                                              {"RhoG", &u.RhoG},
                                                              {"NuG", &u.NuG},
                                                              {"DDifG", &u.DDifG},
                                                              {"RhoGold", &u.RhoGold},
                                                              {"RhoGold_2", &u.RhoGold_2},
                                                              {"NuTur", &u.NuTur},
                                                              {"LamdaG", &u.LamdaG},
                                                              {"AlfaL2", &u.AlfaL2},
                                                              {"TL2", &u.TL2},
                                                              {"TL2_X", &u.TL2_X},
                                                              {"AlfaL2_X", &u.AlfaL2_X},
                                                              {"TL2_Y", &u.TL2_Y},
                                                              {"AlfaL2_Y", &u.AlfaL2_Y},
                                                              {"TL2_Z", &u.TL2_Z},
                                                              {"AlfaL2_Z", &u.AlfaL2_Z},
                                                              {"CoCP", &u.CoCP},
                                                              {"CoHH", &u.CoHH},
                                                              {"CoHHold", &u.CoHHold},
                                                              {"CpG", &u.CpG},
                                                              {"HHG", &u.HHG},
                                                              {"HHGold", &u.HHGold},
                                                              {"HHGold_2", &u.HHGold_2},
                                                              {"GFUN", &u.GFUN},
                                                              {"fcFracVOF", &u.fcFracVOF}};
  for (const auto& [name, x] : ur4) uskFreeArray(reg, name, *x);
  // The integer arrays do not fit the table of float pointers and are released one by one.
  uskFreeArray(reg, "clInt3D", u.clInt3D);
  uskFreeArray(reg, "clMapVOFCV", u.clMapVOFCV);

  AcStkModelArrays& s = c.marr.s;
  freerecords(reg, "StkFVEDebug", s.StkFVEDebug);
  const std::pair<const char*, cf::Array3<float>*> r4[] = {
      {"Porous", &s.Porous},
      {"PorousOld", &s.PorousOld},
      {"PorousOld_2", &s.PorousOld_2},
      {"stWork3D", &s.stWork3D},
      {"LDIS", &s.LDIS},
      {"RhoG", &s.RhoG},
      {"RhoGold", &s.RhoGold},
      {"RhoGold_2", &s.RhoGold_2},
      {"NuG", &s.NuG},
      {"NuTur", &s.NuTur},
      {"LamdaG", &s.LamdaG},
      {"DDifG", &s.DDifG},
      {"CpG", &s.CpG},
      {"HHG", &s.HHG},
      {"HHGold", &s.HHGold},
      {"HHGold_2", &s.HHGold_2},
      {"GFUN", &s.GFUN},
      {"FracVOFX", &s.FracVOF[0]},
      {"FracVOFY", &s.FracVOF[1]},
      {"FracVOFZ", &s.FracVOF[2]},
      {"stVOF_GRADX", &s.stVOF_GRAD[0]},
      {"stVOF_GRADY", &s.stVOF_GRAD[1]},
      {"stVOF_GRADZ", &s.stVOF_GRAD[2]},
  };
  for (const auto& [name, x] : r4) stkFreeArrayR4(reg, name, *x);
  stkFreeArrayR8(reg, "Grad_X", s.Grad_X);
  stkFreeArrayR8(reg, "Grad_Y", s.Grad_Y);
  stkFreeArrayR8(reg, "Grad_Z", s.Grad_Z);
  // The four-dimensional tables have a type of their own and so stand outside the list above.
  stkFreeArray(reg, "stAUX", s.stAUX);
  stkFreeArray(reg, "CoCP", s.CoCP);
  stkFreeArray(reg, "CoHH", s.CoHH);
  stkFreeArray(reg, "CoHHold", s.CoHHold);
  freeints(reg, "MapVOFCV", s.MapVOFCV);
}

// Does nothing for a case without VOF, so a caller need not test for it first.
void acAllocVOFArrays(HcContext& c, AcVOFArrays& v) {
  const Needs n = needsOf(c);
  if (!n.VOF) return;
  if (c.cas.IsUnstructured)
    allocVOFusk(c, n, v);
  else
    allocVOFstk(c, n, v);
}

// Covers both grid kinds, since only the array set is passed and it does not tell which kind
// filled it.
void acFreeVOFArrays(AcVOFArrays& v) {
  StkRegistry& reg = v.reg;
  const std::pair<const char*, cf::Array<float, 2>*> ur4[] = {
      {"clVOF_SMO", &v.clVOF_SMO},
      {"clVOF_A2V", &v.clVOF_A2V},
      {"clVOF_CURV", &v.clVOF_CURV},
      {"clVOF_QSUM_CV", &v.clVOF_QSUM_CV},
      {"clVOF_MASS_CV", &v.clVOF_MASS_CV},
      {"clVOF_QSUM_PRE_CV", &v.clVOF_QSUM_PRE_CV},
      {"ndVOF", &v.ndVOF}};
  for (const auto& [name, x] : ur4) uskFreeArray(reg, name, *x);
  uskFreeArray(reg, "clVOF_GRAD", v.clVOF_GRAD);
  uskFreeArray(reg, "clMapFacetVOF", v.clMapFacetVOF);
  const std::pair<const char*, cf::Array3<float>*> r4[] = {
      {"stVOF_A2V", &v.stVOF_A2V},         {"stVOF_SMO", &v.stVOF_SMO},
      {"stVOF_CURV", &v.stVOF_CURV},       {"stVOF_NORMX", &v.stVOF_NORM[0]},
      {"stVOF_NORMY", &v.stVOF_NORM[1]},   {"stVOF_NORMZ", &v.stVOF_NORM[2]},
      {"stVOF_QSUM_CV", &v.stVOF_QSUM_CV}, {"stVOF_QSUM_PRE_CV", &v.stVOF_QSUM_PRE_CV},
      {"stVOF_MASS_CV", &v.stVOF_MASS_CV}};
  for (const auto& [name, x] : r4) stkFreeArrayR4(reg, name, *x);
  stkFreeArray(reg, "VertexF8", v.VertexF8);
  freeints(reg, "MapFacetVOF", v.MapFacetVOF);
}

// Views of arrays the case did not need come back as default ones, for example MapVOFCV without
// VOF or FracVOFZ on a grid with one cell along z. The views have to be made again after each new
// allocation.
StkModelArrays acStkModelViews(AcStkModelArrays& a) {
  StkModelArrays v;
  v.MapVOFCV = view3(a.MapVOFCV);
  v.FracVOFX = view3(a.FracVOF[0]);
  v.FracVOFY = view3(a.FracVOF[1]);
  v.FracVOFZ = view3(a.FracVOF[2]);
  v.RhoG = view3(a.RhoG);
  v.Porous = view3(a.Porous);
  return v;
}

}  // namespace hc

// ---- model checks ---------------------------------------------------------------------------

namespace hc {

namespace {

constexpr int kMsgNoVelocity = 123;
constexpr int kMsgNegativeRelax = 151;
constexpr int kMsgWilkeNoTG = 448;

}  // namespace

// Expects acReadModel to have run, as it works from IsFlow, ConcCount, ConcModel and the source
// flags in c.model. It also changes the case: convection is switched off without flow, the
// settings of WDIS are overwritten, and DEV_TG_MODE may be cleared.
void acCheckModel(HcContext& c) {
  AcCase& s = c.cas;
  const AcModel& m = c.model;
  const AcPhiIndex& x = s.PhiIdx;

  // 1. A velocity component along every axis with more than one cell; the last axis missing
  // one is named.
  if (m.IsFlow) {
    const cf::KidMain& g = s.Main;
    const std::array<std::int32_t, 3> cells = s.IsUnstructured
                                                  ? std::array<std::int32_t, 3>{g.NFX, g.NFY, g.NFZ}
                                                  : std::array<std::int32_t, 3>{g.NX, g.NY, g.NZ};
    const std::array<std::int32_t, 3> u{x.IUGX, x.IUGY, x.IUGZ};
    constexpr const char* kCode[3] = {"UgX", "UgY", "UgZ"};
    std::string code;
    // On 40 x 40 x 1 cells with only UgX solved the message names UgY, as the single cell along z
    // needs no component. On 40 x 40 x 40 cells it names UgZ, because the later axis overwrites
    // the earlier one.
    for (std::size_t d = 0; d < 3; ++d)
      if (cells[d] > 1 && u[d] == 0) code = kCode[d];
    if (!code.empty())
      acError(c, std::string(acMsg(c.msg, kMsgNoVelocity)) + " " + acQuoted(code), " ", " ");
  }

  // 1b. Without a flow (no velocity of either phase) nothing is carried along: there is no mass
  // flux for a convection term (a conduction case of TG alone).
  if (!m.IsFlow)
    for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) s.PhiINFO(i).LConv = false;

  // 2. The wall distance is solved apart, by diffusion only, with 500 iterations.
  if (x.IWDIS != 0) {
    // Whatever the case gave for these fields is replaced. Phase 4 selects the flow cells, as in
    // stkPhaseMask.
    TPhiInfo& w = s.PhiINFO(x.IWDIS);
    w.Phase = 4;
    w.MaxIter = 500;
    w.LConv = false;
    w.LTrans = false;
    w.TypeDiff = 1;
    w.LTurb = false;
    w.IsSolvedApart = true;
  }

  // 3. The streamwise-periodic temperature needs TG and the periodic flow.
  if (x.ITG == 0 || s.Src.DEV_MODE == 0) s.Src.DEV_TG_MODE = 0;

  // 4-6. The free surface, the species and their thermo- and barodiffusion.
  const bool vof = x.IVOF != 0;
  if (vof && s.Main.isSteady) acStopNamed(c, "VOF and IsSteady = .TRUE.");
  if (vof && m.TemporalSheme == TimeScheme::TTS_3LEVEL)
    acStopNamed(c, "VOF and TemporalSheme == TTS_3LEVEL");
  // Stays false without species, so asking for either diffusion source then stops the run as well.
  // With three species, or with two species and two flow materials, it also remains false.
  bool diffusionAllowed = false;
  if (m.ConcCount != 0) {
    if (vof) acStopNamed(c, "VOF and NoUseConc /= 0");
    diffusionAllowed = m.ConcCount == 2 && s.Main.NoFMat == 1;
  }
  if (!diffusionAllowed && (m.IsSrcConc_TERMO || m.IsSrcConc_BARO))
    acStopNamed(c, "Thermo(baro)diffusion: NoUseConc <> 2 or NoFMAT <> 1");

  // 7. The pressure correction is not relaxed by a negative factor (a NaN passes).
  if (x.IPF != 0 && s.PhiINFO(x.IPF).Relax < 0.0f)
    acError(c, acMsg(c.msg, kMsgNegativeRelax), s.PhiINFO(x.IPF).Name, " ");

  // 8. The ideal-gas mixture density of byWILKE reads the gas temperature.
  if (m.ConcModel == 2 && x.ITG == 0) acError(c, acMsg(c.msg, kMsgWilkeNoTG), " ", " ");

  // 9. The walls of the streamwise-periodic temperature; on the unstructured grid also what the
  // drive needs.
  if (s.IsStructured) {
    stkCalcDevTEM(c, 1);
  } else {
    uskCalcDevTEM(c, 1);
    uskCheckDevDrive(c);
  }
}

}  // namespace hc
