/*
 * Creates, registers and releases the solver's field tables, and settles the assembly options that
 * go with them. acAllocFields picks the unstructured or structured path by grid kind; both stop at
 * the first reservation that fails, and the model settings and hooks follow only after success.
 * Successful reservations enter their name in the registry of AcFields, and acFreeFields has to
 * repeat the same names to undo them. The time scheme in the context is read while the tables are
 * made, ahead of acReadModel, so it must be in place before acAllocFields is called.
 * acPhiUsesHypre depends on the coupling flag settled during allocation.
 */
#include "core/equation/acFields.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acControl.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acProps.h"
#include "core/case/acSources.h"
#include "core/equation/acModel.h"
#include "core/equation/uskBodyForce.h"
#include "ftools/atString.h"

namespace hc {

// ---- the allocator family -----------------------------------------------------------------

namespace {

// The status of a failed reservation, as the allocation check reports it.
constexpr int kAllocFailed = 5014;

}  // namespace

// Replaces whatever the array held: old storage is released before the new one is reserved, so
// earlier values are lost even when the reservation fails.
template <class T, int R>
bool uskAllocArray(HcContext& c, StkRegistry& reg, std::string_view name, cf::Array<T, R>& a,
                   std::int32_t lo, std::int32_t hi, std::int32_t lead, std::int32_t cols,
                   int failStatus, bool clear) {
  static_assert(R == 2 || R == 3);
  // A two-index table has no dimension for components, so any other lead is a programming error.
  // It is thrown outside the try block and therefore reaches the caller instead of being reported
  // as a failed allocation.
  if (R == 2 && lead != 1)
    throw std::logic_error("a table of one component made with " + std::to_string(lead));
  a.release();
  // An inverted range becomes an empty one: lo = 5 and hi = 2 give hi = 4, an extent of hi - lo +
  // 1 = 0. The same is done for a negative column count.
  hi = std::max(hi, lo - 1);
  cols = std::max(cols, 0);
  // The values start at T{} whether or not the caller asks for them cleared.
  static_cast<void>(clear);
  try {
    // The branch is chosen at compile time because the two ranks take bound lists of different
    // length. In the three-index form the component runs fastest in the list, ahead of the cell or
    // face index.
    if constexpr (R == 2)
      a = cf::Array<T, 2>({lo, 1}, {hi, cols}, T{});
    else
      a = cf::Array<T, 3>({1, lo, 1}, {lead, hi, cols}, T{});
  } catch (const std::exception&) {
    // Leaves the array unallocated, so that a later uskFreeArray skips it and does not look for a
    // registry entry that was not made.
    a.release();
    acCheckAlloc(c, failStatus, name);
    return false;
  }
  // Entered only once the storage exists.
  reg.add(name);
  return true;
}

template <class T, int R>
void uskFreeArray(StkRegistry& reg, std::string_view name, cf::Array<T, R>& a) {
  // The state of the array decides, not the registry, so a second call does nothing. The name must
  // be the one used at allocation, or the wrong entry is dropped.
  if (!a.allocated()) return;
  reg.drop(name);
  a.release();
}

// The template bodies live in this source file, so other sources can link only against the
// instantiations listed here. A new element type needs its own line for each rank it is used with.
#define HC_USK_ARRAY(T, R)                                                                        \
  template bool uskAllocArray<T, R>(HcContext&, StkRegistry&, std::string_view, cf::Array<T, R>&, \
                                    std::int32_t, std::int32_t, std::int32_t, std::int32_t, int,  \
                                    bool);                                                        \
  template void uskFreeArray<T, R>(StkRegistry&, std::string_view, cf::Array<T, R>&);
HC_USK_ARRAY(double, 2)
HC_USK_ARRAY(float, 2)
HC_USK_ARRAY(std::int32_t, 2)
HC_USK_ARRAY(double, 3)
HC_USK_ARRAY(float, 3)
HC_USK_ARRAY(std::int32_t, 3)
#undef HC_USK_ARRAY

namespace {

// An unwanted array is also released if it was allocated before, so a switch turned off takes
// effect on the next call. The result is false both for an unwanted array and for a failed one; a
// caller that must tell them apart has to look at wanted.
template <class T>
bool family(HcContext& c, StkRegistry& reg, std::string_view name, cf::Array<T, 2>& a, bool wanted,
            std::int32_t lo, std::int32_t hi, std::int32_t cols = 1) {
  if (!wanted) {
    uskFreeArray(reg, name, a);
    return false;
  }
  return uskAllocArray(c, reg, name, a, lo, hi, 1, cols, kAllocFailed);
}

}  // namespace

template <class T>
bool uskAllocCellArray(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                       cf::Array<T, 2>& a, bool wanted, std::int32_t n) {
  return family(c, reg, name, a, wanted, r.IpCVF, r.IpCVL, n);
}
template <class T>
bool uskAllocFaceArray(HcContext& c, StkRegistry& reg, const UskRanges& r, std::string_view name,
                       cf::Array<T, 2>& a, bool wanted, std::int32_t n) {
  return family(c, reg, name, a, wanted, 1, r.faceHi(), n);
}
template bool uskAllocCellArray<double>(HcContext&, StkRegistry&, const UskRanges&,
                                        std::string_view, cf::Array<double, 2>&, bool,
                                        std::int32_t);
template bool uskAllocCellArray<float>(HcContext&, StkRegistry&, const UskRanges&, std::string_view,
                                       cf::Array<float, 2>&, bool, std::int32_t);
template bool uskAllocFaceArray<double>(HcContext&, StkRegistry&, const UskRanges&,
                                        std::string_view, cf::Array<double, 2>&, bool,
                                        std::int32_t);
template bool uskAllocFaceArray<float>(HcContext&, StkRegistry&, const UskRanges&, std::string_view,
                                       cf::Array<float, 2>&, bool, std::int32_t);

// A process that does not hold the whole grid still gets an array, over its own cells, so the
// index range under the same name differs between processes.
bool uskAllocCellArrayR4Global(HcContext& c, StkRegistry& reg, const UskRanges& r,
                               std::string_view name, cf::Array<float, 2>& a, bool wanted) {
  return r.IsGlobalHolder ? family(c, reg, name, a, wanted, 1, r.NoCells)
                          : family(c, reg, name, a, wanted, r.IpCVF, r.IpCVL);
}

// ---- field tables ---------------------------------------------------------------------------

namespace {

// Makes n arrays over the index box IDF..IDL of the three directions. A negative n counts as 0,
// which still registers the table, and freetable4 relies on that entry.
template <class T>
bool alloctable4(HcContext& c, StkRegistry& reg, const StkGridState& g, std::string_view name,
                 StkTable4<T>& a, std::int32_t n) {
  try {
    a = stkTable4<T>({g.R[0].IDF, g.R[1].IDF, g.R[2].IDF}, {g.R[0].IDL, g.R[1].IDL, g.R[2].IDL},
                     std::max(n, 0));
  } catch (const std::exception&) {
    a = StkTable4<T>{};
    acCheckAlloc(c, kAllocFailed, name);
    return false;
  }
  reg.add(name);
  return true;
}

// A table of no arrays holds no values but was created: the registry says which ones were.
template <class T>
void freetable4(StkRegistry& reg, std::string_view name, StkTable4<T>& a) {
  if (!reg.has(name)) return;
  a.release();
  reg.drop(name);
}

// The value of a logical special datum, or absent when the lookup does not find it.
bool spedatLog(const HcContext& c, std::string_view name, bool absent) {
  bool v = false;
  return acGetLSpeDat(c.cas.SpeDat, c.tools.os, name, v) ? v : absent;
}

// Whether the solver name of the variable is exactly the word (trailing blanks ignored).
bool solvedBy(const AcCase& s, std::int32_t iphi, std::string_view word) {
  // The range test comes first, so a variable the case does not have, with an index such as 0,
  // gives false without reading the table. The comparison is exact: "hypre" is not "HYPRE".
  return iphi >= 1 && iphi <= s.PhiINFO.size() && ft::trimr(s.PhiINFO(iphi).LESSolver) == word;
}

// TG and TS solved as one system: flow and structure materials without porous models, and the
// special datum (absent: true). On the unstructured grid only when TG or TS is solved by
// "HYPRE" or "KIVA".
bool coupledTGS(const HcContext& c) {
  const AcCase& s = c.cas;
  if (s.Main.NoFMat <= 0 || s.Main.NoSMat <= 0 || s.Main.NoFSModel > 0) return false;
  if (!spedatLog(c, "IsCoupledSolveTGS", true)) return false;
  if (!s.IsUnstructured) return true;
  for (const std::int32_t iphi : {s.PhiIdx.ITG, s.PhiIdx.ITS})
    if (solvedBy(s, iphi, "HYPRE") || solvedBy(s, iphi, "KIVA")) return true;
  return false;
}

// The unstructured tables; false after a failure.
bool allocusk(HcContext& c) {
  AcFields& f = c.fields;
  const UskRanges& r = c.uskr;
  StkRegistry& reg = f.reg;
  const AcCase& s = c.cas;
  const std::int32_t NoPHI = s.PhiINFO.size();
  const bool unsteady = !s.Main.isSteady;
  const auto cells = [&](std::string_view name, auto& a, std::int32_t lead, std::int32_t cols,
                         bool clear = true) {
    return uskAllocArray(c, reg, name, a, r.IpCVF, r.IpCVL, lead, cols, kAllocFailed, clear);
  };
  if (!cells("usF8", f.usF8, 1, NoPHI)) return false;
  // Previous time levels exist only in unsteady runs, the second one only with the three-level
  // scheme; code that reads them must test the same conditions.
  if (unsteady && !cells("usF8OLD", f.usF8OLD, 1, NoPHI)) return false;
  if (unsteady && c.model.TemporalSheme == TimeScheme::TTS_3LEVEL &&
      !cells("usF8OLD_2", f.usF8OLD_2, 1, NoPHI))
    return false;
  if (s.Main.NoUSER != 0 && !cells("usF4", f.usF4, 1, s.Main.NoUSER)) return false;
  // The extra entry keeps the table at one row or more even when IFBS_L is 0.
  if (!uskAllocArray(c, reg, "usFBV", f.usFBV, 1, r.IFBS_L + 1, 1, NoPHI, kAllocFailed))
    return false;
  if (c.usk.NoFaceFS != 0 &&
      !uskAllocArray(c, reg, "usTG_FS", f.usTG_FS, 1, c.usk.NoFaceFS, 1, 1, kAllocFailed, false))
    return false;
  if (!cells("clGrad", f.clgrad, 3, NoPHI) || !cells("clgradcor", f.clgradcor, 3, 1)) return false;

  // The gradient method and the least-squares weights.
  const ft::OsRule os = c.tools.os;
  std::string text;
  // Without the datum the method is 2. With it, only "LSM" gives 2 and any other text gives 1, so
  // a misspelt word does not fall back to the default.
  f.ModelCALC_GRAD = 2;
  if (acGetCSpeDat(s.SpeDat, os, "ModelCALC_GRAD", text))
    f.ModelCALC_GRAD = ft::comparestr(ft::trim(text), "LSM", os) ? 2 : 1;
  // Here an unrecognised text does keep the default, 3.
  f.ModelLSM_WEIGHT = 3;
  if (acGetCSpeDat(s.SpeDat, os, "ModelLSM_WEIGHT", text)) {
    if (ft::comparestr(ft::trim(text), "W_UNIT", os)) f.ModelLSM_WEIGHT = 1;
    if (ft::comparestr(ft::trim(text), "W_NORM", os)) f.ModelLSM_WEIGHT = 2;
  }
  acReadBodyForceModel(c);

  f.IsP_BN_EXT = spedatLog(c, "IsP_BN_EXT", false);
  // The arrays share one registry name, added once for each array and dropped once for each in
  // acFreeFields.
  for (cf::Array<double, 3>& v : f.clVEC)
    if (!cells("clVEC?", v, 3, 1, false)) return false;
  f.IsIntStressSource = spedatLog(c, "IsIntStressSource", false);
  if (f.IsIntStressSource && !cells("clGradMuG", f.clGradMuG, 3, 1)) return false;
  f.IsCoupledSolveTGS = coupledTGS(c);
  f.IsPHI_BNCV_2ORDER = spedatLog(c, "IsPHI_BNCV_2ORDER", false);
  return true;
}

bool allocstk(HcContext& c) {
  AcFields& f = c.fields;
  const AcCase& s = c.cas;
  const std::int32_t NoPHI = s.PhiINFO.size();
  const bool unsteady = !s.Main.isSteady;
  f.IsCoupledSolveTGS = coupledTGS(c);
  // The chain stops at the first failure. A table the run does not need counts as success through
  // the left side of its "or".
  const bool ok = alloctable4(c, f.reg, c.stk, "F8", f.F8, NoPHI) &&
                  (!unsteady || alloctable4(c, f.reg, c.stk, "F8OLD", f.F8OLD, NoPHI)) &&
                  (!unsteady || c.model.TemporalSheme != TimeScheme::TTS_3LEVEL ||
                   alloctable4(c, f.reg, c.stk, "F8OLD_2", f.F8OLD_2, NoPHI)) &&
                  (s.Main.NoUSER == 0 || alloctable4(c, f.reg, c.stk, "F4", f.F4, s.Main.NoUSER));
  // The table variants read the fields through the views.
  c.views.F8 = f.F8.view();
  c.views.F4 = f.F4.view();
  return ok;
}

// A source entry of a structure variable (phase 5) on a patch of kind 7.
bool contactResistance(const AcCase& s) {
  // Bounded by both the declared count and the table's size. Entries whose patch or variable
  // number lies outside its table are passed over before either is read.
  for (std::int32_t i = 1; i <= std::min(s.Main.NoSource, s.VSource.size()); ++i) {
    const TSourceEntry& e = s.VSource(i);
    if (e.IPATCH < 1 || e.IPATCH > s.Patches.size()) continue;
    if (e.IPHI < 1 || e.IPHI > s.PhiINFO.size()) continue;
    if (s.PhiINFO(e.IPHI).Phase == 5 && s.Patches(e.IPATCH).Type == cf::kObjSSFace) return true;
  }
  return false;
}

}  // namespace

void acAllocFields(HcContext& c) {
  const bool ok = c.cas.IsUnstructured ? allocusk(c) : allocstk(c);
  // After a failure the model settings are not read, the hooks do not run and IsContRes keeps its
  // former value.
  if (!ok) return;
  acReadModel(c);
  acFSModelsOnAlloc(c);
  // The hooks run last of the set-up steps, so they find the field tables allocated and the model
  // settings read.
  for (AcRunEvents* m : c.models.events) m->afterGrid(c);
  acCheckErrors(c);
  c.fields.IsContRes = contactResistance(c.cas);
}

// Works after a partial allocation too, since tables that were not made are skipped. The options
// in AcFields are left as they are.
void acFreeFields(AcFields& f) {
  StkRegistry& reg = f.reg;
  const std::pair<const char*, cf::Array<double, 2>*> r8[] = {{"usF8", &f.usF8},
                                                              {"usF8OLD", &f.usF8OLD},
                                                              {"usF8OLD_2", &f.usF8OLD_2},
                                                              {"usFBV", &f.usFBV},
                                                              {"usTG_FS", &f.usTG_FS}};
  for (const auto& [name, a] : r8) uskFreeArray(reg, name, *a);
  uskFreeArray(reg, "clGrad", f.clgrad);
  uskFreeArray(reg, "clgradcor", f.clgradcor);
  for (cf::Array<double, 3>& v : f.clVEC) uskFreeArray(reg, "clVEC?", v);
  uskFreeArray(reg, "usF4", f.usF4);
  uskFreeArray(reg, "clGradMuG", f.clGradMuG);
  freetable4(reg, "F8", f.F8);
  freetable4(reg, "F8OLD", f.F8OLD);
  freetable4(reg, "F8OLD_2", f.F8OLD_2);
  freetable4(reg, "F4", f.F4);
}

void acReadPFOptions(HcContext& c) {
  AcFields& f = c.fields;
  const cf::SpeDatTables& t = c.cas.SpeDat;
  const ft::OsRule os = c.tools.os;
  f.ComprsPF = spedatLog(c, "ComprsPF", false);
  // The default is written back when the datum is absent, so a value from an earlier call does not
  // survive.
  if (!acGetRSpeDat(t, os, "AlfaPF_CDS", f.AlfaPF_CDS)) f.AlfaPF_CDS = 0.0f;
  f.InclFacePF = spedatLog(c, "InclFacePF", false) && c.cas.Main.IsCUTCELL;
  f.IsUPCoefFVE = spedatLog(c, "IsUPCoefFVE", true);
}

double acCellPhaseFraction(const HcContext& c, std::int32_t iCell) {
  const cf::Array<double, 2>& F = c.fields.usF8;
  const std::int32_t ivof = c.cas.PhiIdx.IVOF;
  if (!F.allocated() || ivof < 1 || ivof > F.hi(1) || iCell < F.lo(0) || iCell > F.hi(0))
    return 0.0;
  const double v = F(iCell, ivof);
  // Written as a negated test so that NaN gives 0; std::min alone would pass NaN through. A value
  // of 1.2 becomes 1 and -0.1 becomes 0.
  if (!(v > 0.0)) return 0.0;
  return std::min(v, 1.0);
}

// Needs IsCoupledSolveTGS settled first by acAllocFields. The coupled system rules out hypre here
// for whichever variable is asked about, not just TG and TS.
bool acPhiUsesHypre(const HcContext& c, std::int32_t iPhi) {
  if (!solvedBy(c.cas, iPhi, "HYPRE") || c.fields.IsCoupledSolveTGS) return false;
  const bool cells = c.cas.IsUnstructured ? c.usk.VolFlow > 0 || c.usk.VolStruct > 0
                                          : c.stk.VolFlow > 0 || c.stk.VolStruct > 0;
  return cells;
}

}  // namespace hc
