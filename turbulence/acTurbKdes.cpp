/*
 * Drives a one-equation hybrid RANS-LES model on KSGS: reads its constants, owns three cell arrays
 * and runs the per-cell kernels of the header. Each sweep packs views and constants into a kit,
 * fills the strain term, then the lengths, then the viscosity, which reads the arrays that the
 * length pass has just written. The kit is kept in kit_, so that the later source call for KSGS
 * uses the same sweep's data; beginSweep therefore has to run before sources.
 */
#include "turbulence/acTurbKdes.h"

#include <utility>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acKid.h"
#include "core/case/acVariant.h"
#include "core/equation/acFields.h"
#include "ftools/atString.h"
#include "turbulence/acTurb.h"
#include "turbulence/acTurbLes.h"

namespace hc {

namespace {

constexpr int kHeaderWidth = 40;

// The damping of "KDES.DumpFUN", "KDES.AMU" and "KDES.AEPS".
AcKdesDamping dampingOf(const HcContext& c) {
  // The function name is read before the constants because it picks their defaults: "nor-ren " is
  // trimmed and upper-cased to NOR-REN and gives 50.1 and 5.3, while any other text or a missing
  // key gives 70.0 and 5.1. An explicit KDES.AMU or KDES.AEPS then replaces its default.
  const cf::SpeDatTables& d = c.cas.SpeDat;
  const ft::OsRule os = c.tools.os;
  AcKdesDamping k;
  std::string fun;
  if (acGetCSpeDat(d, os, "KDES.DumpFUN", fun)) {
    fun = ft::trimr(fun);
    ft::toupper(fun, os);
    k.NorRen = fun == "NOR-REN";
  }
  k.AMU = k.NorRen ? 50.1 : 70.0;
  k.AEPS = k.NorRen ? 5.3 : 5.1;
  float v = 0;
  if (acGetRSpeDat(d, os, "KDES.AMU", v)) k.AMU = v;
  if (acGetRSpeDat(d, os, "KDES.AEPS", v)) k.AEPS = v;
  return k;
}

}  // namespace

AcTurbKdesRow::AcTurbKdesRow(std::shared_ptr<AcLesParts> parts) : AcLesRow(std::move(parts)) {}

void AcTurbKdesRow::read(HcContext& c, AcTurbState& s) {
  AcLesFamily& f = les.fam;
  acLesReadCommon(c, f);
  // Set after the common read, so these defaults replace whatever it left in the shared family;
  // lines of the case can still change the three named values, but not IsDumpPiomelli.
  CtConstSGS = 0.1f;
  VerKDES = 1;
  f.ModelSGLS = 1;
  f.IsDumpPiomelli = false;
  if (acLesSeekTurbulence(c))
    while (acKidNextLine(c))
      (void)(acKidGetReal(c, "CtConstSGS", CtConstSGS) ||
             acKidGetInt(c, "ModelSGLS", f.ModelSGLS) || acKidGetInt(c, "VerKDES", VerKDES));
  acBcastReal(c.run, CtConstSGS);
  acBcastInt2(c.run, f.ModelSGLS, VerKDES);
  damp = dampingOf(c);
  acLesRowDefaults(c, s);
  // Both candidate lengths need the wall distance: the RANS length is kappa·LDIS, and LDIS also
  // enters Re_y.
  c.turb.RequestLDIS = true;
}

void AcTurbKdesRow::setup(HcContext& c, AcTurbState&) {
  acLesSetup(c, les);
  StkRegistry& reg = c.marr.reg;
  const UskRanges& r = c.uskr;
  uskAllocCellArrayR4(c, reg, r, "RETN", RETN, true);
  uskAllocCellArrayR4(c, reg, r, "LDES_KDES", LDES_KDES, true);
  uskAllocCellArrayR4(c, reg, r, "FLES_KDES", FLES_KDES, true);
  acCheckErrors(c);
}

void AcTurbKdesRow::free(HcContext& c, AcTurbState&) {
  acLesFree(c, les);
  StkRegistry& reg = c.marr.reg;
  uskFreeCellArrayR4(reg, "RETN", RETN);
  uskFreeCellArrayR4(reg, "LDES_KDES", LDES_KDES);
  uskFreeCellArrayR4(reg, "FLES_KDES", FLES_KDES);
}

void AcTurbKdesRow::init(HcContext& c, AcTurbState& s) {
  acLesInit(c, les);
  acLesVelocityGradients(c);
  AcCase& cas = c.cas;
  const i32 k = s.vars.KSGS;
  // Without a KSGS variable only the shared LES part is initialised; no diffusion, solve list or
  // wall condition is set.
  if (k == 0) return;
  TPhiInfo& p = cas.PhiINFO(k);
  p.TypeDiff = 2;
  p.NamDiffX = "#turb";
  acSetVariantConst(cas.SigmaTur(k), 1.0f);
  s.set.TurbSolveList = {k};
  // KSGS = 0 on the walls without a condition of their own (BC_FIXVAL).
  TSourceEntry& w = acTurbWallCond(c, 1);
  acSetVariantConst(w.Coef, -1e30f);
  acSetVariantConst(w.Value, 0.0f);
  for (const i32 iphi : {cas.PhiIdx.ITG, cas.PhiIdx.IHG})
    if (iphi != 0) acSetVariantConst(cas.SigmaTur(iphi), les.fam.CtPranTurSGS);
}

void AcTurbKdesRow::print(HcContext& c, AcTurbState&) {
  if (c.run.MyID == 0 && c.units.isOpen(kLuListing)) {
    acPrintHeader(c, kHeaderWidth, "Hibrid KDES model");
    acPrintItemText(c, "Версия KDES", VerKDES == 1 ? "сглаживание L(LES)" : "сглаживание L(RANS)");
    acPrintItemText(c, "Модель K", damp.NorRen ? "Норриса-Рейнольдса" : "Вольфштейна");
    acPrintItemText(c, "ModelSGLS", acLesWidthName(les.fam.ModelSGLS));
    acPrintItemReal(c, "CtConstSGS", ' ', CtConstSGS, " ");
    acPrintItemReal(c, "AMU_KDES", ' ', static_cast<float>(damp.AMU), " ");
    acPrintItemReal(c, "AEPS_KDES", ' ', static_cast<float>(damp.AEPS), " ");
  }
  acLesPrint(c, les);
}

AcTurbKdesKit AcTurbKdesRow::kit(HcContext& c, const AcTurbState& s) {
  AcUskModelArrays& a = c.marr.u;
  AcTurbKdesKit k;
  k.ops = acTurLESKitOf(c, les.fam);
  k.damp = damp;
  // Any version other than 1 damps the RANS length, and any ModelSGLS other than 1 takes the width
  // limited by h_max and wall distance.
  k.version1 = VerKDES == 1;
  k.volume = les.fam.ModelSGLS == 1;
  k.C = CtConstSGS;
  k.kappa = s.set.CtKappa;
  k.CtMU025 = s.set.CtMU025;
  k.CtMU075 = s.set.CtMU075;
  // The k view below stays empty without KSGS or an allocated field, which beginSweep takes as
  // nothing to compute.
  k.cells = k.ops.cells;
  if (s.vars.KSGS != 0 && c.fields.usF8.allocated())
    k.k = uskView(std::as_const(c.fields.usF8), s.vars.KSGS);
  k.LDIS = uskView(std::as_const(a.LDIS));
  k.NuG = uskView(std::as_const(a.NuG));
  k.RhoG = uskView(std::as_const(a.RhoG));
  k.Porous = uskFluidPorous(a.Porous);
  k.GFUN = uskView(a.GFUN);
  k.NuTur = uskView(a.NuTur);
  k.RETN = uskView(RETN);
  k.LDES = uskView(LDES_KDES);
  k.FLES = uskView(FLES_KDES);
  AcKdesUserVars& u = k.user;
  u.iRK = acLesUserVar(c, "iRK");
  u.iLDES = acLesUserVar(c, "iLDES");
  u.iLLES = acLesUserVar(c, "iLLES");
  u.iLRANS = acLesUserVar(c, "iLRANS");
  u.iFLES = acLesUserVar(c, "iFLES");
  u.iF_PSI = acLesUserVar(c, "iF_PSI");
  return k;
}

void AcTurbKdesRow::beginSweep(HcContext& c, AcTurbState& s) {
  const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
  kit_ = kit(c, s);
  // Example at high Re_y with a version other than 1: d_w 0.01 and kappa 0.41 give a RANS length
  // near 0.0041; V 1e-6 gives a width near 0.01, so C 0.1 gives 0.001, the smaller one, and FLES
  // becomes 1.
  if (cells.size() > 0 && kit_.k) {
    for (i32 i = 1; i <= cells.size(); ++i)
      acTurLESStrainSquareCell(kit_.ops, kit_.GFUN, cells.at(i));
    for (i32 i = 1; i <= cells.size(); ++i) acTurbKdesLengthsCell(kit_, cells.at(i));
    for (i32 i = 1; i <= cells.size(); ++i) acTurbKdesViscosityCell(kit_, cells.at(i));
  }
  les.parts->acLesGConst(c, les.fam, 5);
}

void AcTurbKdesRow::sources(const AcTurbState& s, const UskTermInputs& in, const UskSystem& sys) {
  // An empty RETN view means that no sweep has filled the kit yet.
  if (in.iphi != s.vars.KSGS || !kit_.RETN) return;
  AcTurbKdesKit k = kit_;
  // The sink and diagonal take k from the field being solved, while viscosity and length stay
  // those of the sweep.
  k.k = in.phi;
  for (i32 i = 1; i <= in.cells.size(); ++i) {
    const i32 cell = in.cells.at(i);
    // Stopping here, not skipping, relies on the list holding the cells up to IsCVL first.
    if (cell > in.IsCVL) break;
    acTurbKdesSourceCell(k, sys, cell);
  }
}

}  // namespace hc
