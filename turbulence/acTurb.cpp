/*
 * Drives the solver's turbulence models through one row object per TurbModel number, so the solver
 * calls the framework and the framework calls the row. Process 0 reads the settings and broadcasts
 * them; the row is picked, the constants are derived and the ramp is copied to the loops. Set-up
 * then builds the arrays and wall records, and initialisation binds NuTVar and the TKEFun routine.
 * Each sweep renews the wall records and NuTur before the source terms and wall coefficients are
 * asked for. AcTurbState holds what these steps share, and its context pointer is valid only
 * between readTurbulence and finish.
 */
#include "turbulence/acTurb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/acFields.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkSystem.h"
#include "core/equation/uskFlux.h"
#include "core/equation/uskSrc.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkIter.h"
#include "core/grid/uskService.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "turbulence/acKEps.h"
#include "turbulence/acTurbKdes.h"
#include "turbulence/acTurbKw.h"
#include "turbulence/acTurbLes.h"
#include "turbulence/acTurbLesUser.h"
#include "turbulence/acTurbLvel.h"
#include "turbulence/acTurbWall.h"
#include "turbulence/acWallFun.h"
#include "turbulence/acWallLaw.h"

namespace hc {

namespace {

constexpr int kHeaderWidth = 40;
constexpr int kMsgSigmaTurTitle = 101;
// These two widths match the a16 and a21 fields in the formats of printtables; change both sides
// together.
constexpr std::size_t kNameChars = 16;
constexpr std::size_t kVariantChars = 21;
// acTurbRead indexes the rows by TurbModel up to this number, so AcTurbRows needs 13 places, the
// unused index 0 included.
constexpr std::int32_t kLastModel = 12;
// The model-procedure codes of a TKEFun routine: set-up and listing.
constexpr std::int32_t kProcInit = 1;
constexpr std::int32_t kProcList = 2;

bool on(const AcTurbState& s, AcTurbModel m) {
  return s.set.TurbModel == static_cast<std::int32_t>(m);
}

// The models of the LES family, whose sources start with the driving force.
bool lesFamily(std::int32_t model) {
  return model == 7 || model == 9 || model == 10 || model == 11;
}

// AcTurbVars is filled by position, so this order has to follow its member order. An index of 0
// stands for a variable the case does not have, which is why later tests check for 0 first.
AcTurbVars varsOf(const AcPhiIndex& x) {
  return {x.IUGX, x.IUGY, x.IUGZ, x.ITG, x.IHG, x.IKTUR, x.IEPSTUR, x.IOMTUR, x.IKSGS};
}

// Process 0: the section's keys in their order; each line goes to the first key it matches.
void readkeys(HcContext& c, AcTurbSettings& t) {
  AcCase& s = c.cas;
  while (acKidNextLine(c)) {
    // A view of the case's own SigmaTur storage, so the values read land there directly. In the
    // chain below the short circuit of || ends the search at the first match, and a line that no
    // key matches is passed over.
    const std::span<TVariant> sigma(s.SigmaTur.e);
    (void)(acKidGetInt(c, "TurbModel", t.TurbModel) || acKidGetChar(c, "TKEFun", t.TKEFun, 16) ||
           acKidGetReal(c, "CtMasL", t.CtMasL) || acKidGetReal(c, "CtMU", t.CtMU) ||
           acKidGetInt(c, "SweepBeforeKE", t.SweepBeforeKE) ||
           acKidGetInt(c, "TimeBeforeKE", t.TimeBeforeKE) || acReadVariant(c, "NuTVar", s.NuTVar) ||
           acReadVariantArray(c, "SigmaTur", sigma) || acKidGetReal(c, "CtKappa", t.CtKappa) ||
           acKidGetReal(c, "CtE", t.CtE));
  }
}

// Runs on every process, since a broadcast needs all of them: the calls must come in the same
// order everywhere. Afterwards each process holds the values of process 0.
void sendkeys(HcContext& c, AcTurbSettings& t) {
  const NtRun& r = c.run;
  acBcastInt(r, t.TurbModel);
  acBcastText(r, t.TKEFun, 16);
  // The text travels as 16 characters; trailing blanks are cut so that the comparison with "$$NIL"
  // and the search by name in acTurbInitFields work on the bare name.
  t.TKEFun = ft::trimr(t.TKEFun);
  acBcastReal4(r, t.CtMasL, t.CtMU, t.CtKappa, t.CtE);
  acBcastInt2(r, t.SweepBeforeKE, t.TimeBeforeKE);
  parBCastVariant(c, c.cas.NuTVar);
  // One broadcast per element, so SigmaTur must have the same length on every process.
  for (TVariant& v : c.cas.SigmaTur.e) parBCastVariant(c, v);
}

// The two transport variables a restart must have restored for the model to start at once
// (0, 0 for a model without such a pair).
std::pair<i32, i32> restartPair(const AcTurbState& s) {
  switch (s.set.TurbModel) {
    case 2:
    case 3:
    case 4:
    case 8:
    case 12:
      return {s.vars.KTUR, s.vars.EPSTUR};
    case 5:
    case 6:
      return {s.vars.KTUR, s.vars.OMTUR};
    // LVEL (1) and the LES family (7, 9, 10, 11) end here. restored() rejects index 0, so a
    // restart leaves their delay settings as they are.
    default:
      return {0, 0};
  }
}

bool restored(const HcContext& c, i32 iphi) {
  // The test for 0 has to come first, because PhiINFO is counted from 1.
  return iphi != 0 && c.cas.PhiINFO(iphi).Restored;
}

// The loops' copies of the delay, the ramp and the step from which the delay is dropped.
void toloops(HcContext& c, const AcTurbSettings& t) {
  // These are copies: a later change of the settings reaches the loops only through another call,
  // as acTurbInitFields makes after a restart.
  AcRunSettings& r = c.loop.set;
  r.SweepBeforeKE = t.SweepBeforeKE;
  r.NoSmoSweepKE = t.NoSmoSweepKE;
  r.TimeBeforeKE = t.TimeBeforeKE;
}

// A TKEFun routine with the code (integer 0, reals 0, 0; the results are not used).
void callTKEFun(HcContext& c, AcTurbState& s, std::int32_t code) {
  double r1 = 0, r2 = 0;
  acTurbCallTKEFun(c, s, s.set.TKEFunRoutine, code, 0, 0.0, 0.0, r1, r2);
}

void allocarrays(HcContext& c, AcTurbState& s) {
  AcTurbArrays& a = s.arr;
  StkRegistry& reg = c.marr.reg;
  // An exact comparison, so specialdata must already have brought ModelKE_BUOY to one of its fixed
  // spellings.
  const bool buoy = s.set.ModelKE_BUOY != "None";
  const bool lowRe = on(s, AcTurbModel::LaunderSharma);
  if (c.cas.IsUnstructured) {
    const UskRanges& r = c.uskr;
    uskAllocCellArrayR4(c, reg, r, "usKE_GBUOY", a.usKE_GBUOY, buoy);
    uskAllocCellArrayR4(c, reg, r, "usKE_SDLOW", a.usKE_SDLOW, lowRe);
    uskAllocCellArrayR4(c, reg, r, "usKE_SELOW", a.usKE_SELOW, lowRe);
  } else {
    const StkGridState& g = c.stk;
    stkAllocArrayR4(c, reg, g, "stKE_GBUOY", a.stKE_GBUOY, buoy);
    stkAllocArrayR4(c, reg, g, "stKE_SDLOW", a.stKE_SDLOW, lowRe);
    stkAllocArrayR4(c, reg, g, "stKE_SELOW", a.stKE_SELOW, lowRe);
  }
}

// Goes through the unstructured and the structured set alike, although allocarrays handles only
// the one that fits the grid. The names are those used at allocation and have to stay equal to
// them.
void freearrays(HcContext& c, AcTurbArrays& a) {
  StkRegistry& reg = c.marr.reg;
  uskFreeCellArrayR4(reg, "usKE_GBUOY", a.usKE_GBUOY);
  uskFreeCellArrayR4(reg, "usKE_SDLOW", a.usKE_SDLOW);
  uskFreeCellArrayR4(reg, "usKE_SELOW", a.usKE_SELOW);
  stkFreeArrayR4(reg, "stKE_GBUOY", a.stKE_GBUOY);
  stkFreeArrayR4(reg, "stKE_SDLOW", a.stKE_SDLOW);
  stkFreeArrayR4(reg, "stKE_SELOW", a.stKE_SELOW);
}

// ModelKE_BUOY and koUTAU_UAST from the special data.
void specialdata(const HcContext& c, AcTurbSettings& t) {
  const cf::SpeDatTables& d = c.cas.SpeDat;
  const ft::OsRule os = c.tools.os;
  std::string buoy;
  t.ModelKE_BUOY = acGetCSpeDat(d, os, "ModelKE_BUOY", buoy) ? ft::trim(buoy) : "None";
  // Set before the lookup because the lookup's result is not tested: 0 is the value for a case
  // without this datum.
  t.koUTAU_UAST = 0;
  acGetISpeDat(d, os, "koUTAU_UAST", t.koUTAU_UAST);
  // A number outside 0..3 becomes 2, not the default 0: both 5 and -1 give 2.
  if (t.koUTAU_UAST > 3 || t.koUTAU_UAST < 0) t.koUTAU_UAST = 2;
  const AcPhiIndex& x = c.cas.PhiIdx;
  std::string u = t.ModelKE_BUOY;
  ft::toupper(u, os);
  // With neither TG nor HG in the case, the buoyancy term is switched off whatever the datum says.
  // Otherwise the upper-case copy is compared, so "simplegrad" is accepted and stored as
  // "SimpleGrad", and an unknown word gives "None".
  if (x.ITG == 0 && x.IHG == 0) {
    t.ModelKE_BUOY = "None";
  } else if (u == "SIMPLEGRAD") {
    t.ModelKE_BUOY = "SimpleGrad";
  } else if (u == "GENERALGRAD") {
    t.ModelKE_BUOY = "GeneralGrad";
  } else {
    t.ModelKE_BUOY = "None";
  }
}

void printtables(HcContext& c) {
  os::Unit& u = c.units[kLuListing].file;
  const AcCase& s = c.cas;
  const auto head = [&u](std::string_view title, std::string_view header) {
    u.write_line("");
    u.write_line(title);
    u.write_line(header);
    u.write_line(" --- ---------------- -----------");
  };
  head("  ========= " + ft::trimr(acMsg(c.msg, kMsgSigmaTurTitle)) + "  ============",
       "  #   Phi             SigmaTur");
  // Counts the printed lines, not the variables: if only variables 5 and 6 have LTurb, they are
  // listed as 1 and 2.
  std::int64_t n = 0;
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const TPhiInfo& p = s.PhiINFO(i);
    if (!p.LTurb) continue;
    u.write_line(ft::fwrite("(1x,i3,1x,a16,1x,a21)",
                            {++n, acFixChars(p.Name, kNameChars),
                             acFixChars(acVariantToStr(s.SigmaTur(i)), kVariantChars)}));
  }
  head("  ========= RouGH of patches  ============", "  #   Patch              HR,m");
  // The numbering starts again for the second table, which lists only wall patches for which
  // acReadPatchHR sets IsHRPatch.
  n = 0;
  for (std::int32_t ip = 1; ip <= s.Patches.size(); ++ip) {
    const TPatch& p = s.Patches(ip);
    if (!acIsWallPatch(p)) continue;
    AcPatchRoughness w;
    acReadPatchHR(c, p, w);
    if (!w.IsHRPatch) continue;
    u.write_line(
        ft::fwrite("(1x,i3,1x,a16,1x,g12.4)", {++n, acFixChars(p.Name, kNameChars), w.HRPatch}));
  }
}

}  // namespace

// ---- the settings ------------------------------------------------------------------------------

void acTurbRead(HcContext& c, AcTurbState& s, const AcTurbRows& rows) {
  // addTerms and wallGamma receive no context and use this pointer, so c must outlive the state's
  // use until finish clears it.
  s.ctx = &c;
  // Starts from the defaults, so nothing from an earlier read survives and a key missing in the
  // section keeps its default.
  s.set = AcTurbSettings{};
  s.vars = varsOf(c.cas.PhiIdx);
  AcTurbSettings& t = s.set;
  // Only process 0 touches the case file. The broadcast stands outside the test because every
  // process must join it, even when the section is absent.
  if (c.run.MyID == 0 && acKidSeekSection(c, "Turbulence")) readkeys(c, t);
  sendkeys(c, t);
  // Set ahead of the row's read, which receives s and so has the last word on it.
  t.IsUseWallTUR = true;
  // Passed on before the row is looked up, and for TurbModel 0 as well.
  c.turb.TurbModel = t.TurbModel;
  if (t.TurbModel != 0) {
    const bool known = t.TurbModel >= 1 && t.TurbModel <= kLastModel;
    // The placeholder of the numbers outside 0..12 stops the run.
    if (!known) return acTurbUserDummy(c);
    AcTurbRow* row = rows[static_cast<std::size_t>(t.TurbModel)].get();
    // The stop does not return: every process reaches it alike.
    if (row == nullptr) return acStopNotAvailable(c, "TurbModel", std::to_string(t.TurbModel));
    row->read(c, s);
  }
  // Without a model the constants stay underived and the loops' settings are not touched.
  if (t.TurbModel == 0) return;
  // trLVEL, which NuTVar will be, needs the wall distance.
  if (acTurbNuTVarIsLVEL(c.cas.NuTVar)) c.turb.RequestLDIS = true;
  // Must precede toloops, which copies the delay and the ramp worked out here.
  acTurbDerive(t);
  toloops(c, t);
}

void acTurbDerive(AcTurbSettings& s) {
  // Model 1 and no model have no transport equations to delay. For the others -1 is the mark of a
  // delay that was not given.
  if (s.TurbModel < 2) {
    s.SweepBeforeKE = 0;
    s.NoSmoSweepKE = 0;
  } else if (s.SweepBeforeKE == -1) {
    s.SweepBeforeKE = 100;
    s.NoSmoSweepKE = 40;
  } else if (s.SweepBeforeKE <= 0) {
    s.NoSmoSweepKE = 0;
  } else {
    // The cast drops the fraction: a delay of 50 sweeps gives a ramp of 20, one of 7 gives 2.8 and
    // so 2, and one of 1 or 2 gives 0.
    s.NoSmoSweepKE = static_cast<std::int32_t>(0.4f * static_cast<float>(s.SweepBeforeKE));
  }
  // A negative value marks a constant as not given, while 0 counts as given. The replacement has
  // to come before the roots below, since a fractional power of a negative number is not a number.
  if (s.CtMU < 0) s.CtMU = 0.09f;
  if (s.CtKappa < 0) s.CtKappa = 0.41f;
  if (s.CtE < 0) s.CtE = 8.6f;
  if (s.CtMasL < 0) s.CtMasL = 2.0f;
  // Needs the final CtKappa and CtE, so it follows their defaults.
  s.CtYPLUS_LAM = acWallFuncYplusLam(s.CtKappa, s.CtE);
  // With the default CtMU of 0.09 the powers 0.75, 0.25 and 0.5 are about 0.1643, 0.5477 and 0.3.
  // CtKappaMU025 is then about 0.2246 and CtEMU025 about 4.71. They are stored once, so a later
  // change of CtMU needs a new call of this function.
  s.CtMU075 = std::pow(s.CtMU, 0.75f);
  s.CtMU025 = std::pow(s.CtMU, 0.25f);
  s.CtMU05 = std::sqrt(s.CtMU);
  s.CtYPLUS_LAM_K = s.CtYPLUS_LAM / s.CtMU025;
  s.CtKappaMU025 = s.CtKappa * s.CtMU025;
  s.CtEMU025 = s.CtE * s.CtMU025;
}

float acTurbMaxLength(const AcTurbLengthKit& k) {
  float L = 1e28f;
  for (std::size_t a = 0; a < 3; ++a) {
    // Example: sizes 2, 1 and 0.5 with 10, 1 and 20 cells, none periodic. The second axis is
    // skipped for its single cell and the result is 0.5.
    if (k.cells[a] < 2 || k.cyclic[a]) continue;
    // SizeY is an angle here; times half of SizeX it becomes an arc length that can be compared
    // with the other two sizes. SizeX 2 and SizeY 3 give 3.
    const float size = a == 1 && k.cylindrical ? 0.5f * k.size[0] * k.size[1] : k.size[a];
    L = std::min(L, size);
  }
  return L;
}

// ---- the dispatchers ---------------------------------------------------------------------------

void acTurbSetup(HcContext& c, AcTurbState& s, AcTurbRow* row) {
  // Also runs for TurbModel 0, then with a null row.
  s.structured = !c.cas.IsUnstructured;
  // Kept for acTurbFaceGammaUs, which subtracts it from a cell number to get the place in the wall
  // map.
  s.IpCVF = c.ugrid.grid.IpCVF;
  // Has to come before allocarrays, which decides on the buoyancy arrays by ModelKE_BUOY.
  specialdata(c, s.set);
  allocarrays(c, s);
  acCheckErrors(c);
  // A case may give NuTVar as the built-in routine by name.
  TVariant& nut = c.cas.NuTVar;
  // A variant read from the case carries just the name; binding gives it the function and the
  // state it needs to be evaluated.
  if (nut.kind == cf::VariantKind::Inter && ft::trimr(nut.name) == "trLVEL")
    acTurbBindTrLVEL(c, s, nut);
  // The wall-function map, built once; the model's Setup fills IsWallFun of its records.
  acTurbWallFree(c, s);
  // When this is false the records stay empty, so treats() answers false and wallGamma returns the
  // coefficient it was given.
  if (s.set.IsUseWallTUR) {
    if (s.structured)
      stkTurbBuildWallMap(c, s);
    else
      uskTurbBuildWallMap(c, s);
  }
  // The order is fixed: the map must exist before the row fills its records, and acTurbWallViews
  // follows because it depends on what the row set.
  if (row != nullptr) row->setup(c, s);
  acTurbWallViews(c, s);
  std::string inlet;
  if (acGetCSpeDat(c.cas.SpeDat, c.tools.os, "GST.Inlet", inlet))
    acStopNotAvailable(c, "GST.Inlet", "");
}

TSourceEntry& acTurbWallCond(HcContext& c, int slot) {
  // With NoBound 6, slots 1 and 2 are entries 7 and 8 of VBound, which must have room for them.
  // The result is a reference into the case, so writing to it changes the condition itself.
  return c.cas.VBound(c.cas.Main.NoBound + slot);
}

void acTurbBindTrLVEL(HcContext&, AcTurbState& s, TVariant& v) {
  // Releases what v held before its fields are overwritten.
  acFreeVariant(v);
  v.kind = cf::VariantKind::Inter;
  v.value = 0;
  v.name = "trLVEL";
  // The pointer is also a mark: nuTurFromVar compares it to find out whether trLVEL is in use.
  v.fn = acTurbLvelNuT;
  // Keeps the address of s, not a copy, so the state must not move or end while v can still be
  // evaluated.
  v.state = &s;
}

bool acTurbNuTVarIsLVEL(const TVariant& v) {
  if (v.kind == cf::VariantKind::NotDef) return true;
  // Zero and negative constants count too, as the test has no lower bound.
  if (v.kind == cf::VariantKind::Const) return v.value < 1e-10f;
  if (v.kind != cf::VariantKind::Inter) return false;
  std::string n = ft::trim(v.name);
  ft::toupper(n, ft::OsRule{});
  return n == "TRLVEL";
}

void acTurbInitFields(HcContext& c, AcTurbState& s, AcTurbRow* row) {
  AcTurbSettings& t = s.set;
  float nut = 0;
  bool isConst = false;
  acGetVariantConst(c.cas.NuTVar, nut, isConst);
  if (isConst && nut < 1e-10f) acTurbBindTrLVEL(c, s, c.cas.NuTVar);
  // Arms the wall-distance test of trLVEL. LvelCheckPending falls in nuTurFromVar after the first
  // pass, so the collective check happens once per initialisation.
  s.LvelTestLDIS = s.LvelCheckPending = true;
  const cf::KidMain& m = c.cas.Main;
  AcTurbLengthKit k;
  k.size = {c.grid.SizeX, c.grid.SizeY, c.grid.SizeZ};
  k.cells = {m.NX, m.NY, m.NZ};
  k.cyclic = {m.IsCycleBCX, m.IsCycleBCY, m.IsCycleBCZ};
  k.cylindrical = c.cas.IsStructured && !c.stk.cartesian();
  // With the default CtMasL of 2 and a length of 0.5 the limit is 1. When no axis qualifies it is
  // about 2e28, in effect no limit.
  t.CtMAXLENTUR = t.CtMasL * acTurbMaxLength(k);
  // A TKEFun given by name (the case's user routine) comes from the model that has it.
  if (t.TKEFunRoutine == nullptr && t.TKEFun != "$$NIL")
    for (AcModelValues* m : c.models.values)
      if (m->modelProc(t.TKEFun, t.TKEFunRoutine)) break;
  // The row's init has to run first, as it is where TurbSolveList gets its variables; the next
  // line hands that list to the loops.
  if (row != nullptr) row->init(c, s);
  c.loop.set.TurbPhi = t.TurbSolveList;
  callTKEFun(c, s, kProcInit);
  const auto [a, b] = restartPair(s);
  // Both variables must have been restored: with just one of them the model still goes through its
  // delay and ramp.
  if (m.StartMode != 1 && restored(c, a) && restored(c, b)) {
    t.SweepBeforeKE = t.TimeBeforeKE = t.NoSmoSweepKE = 0;
    // The loops got the old values in acTurbRead, so they need the zeros as well.
    toloops(c, t);
  }
}

void acTurbPrintConstants(HcContext& c, AcTurbState& s, AcTurbRow* row) {
  const bool listing = c.run.MyID == 0 && c.units.isOpen(kLuListing);
  const AcTurbSettings& t = s.set;
  if (listing) {
    acPrintHeader(c, kHeaderWidth, " Turbulence constants");
    acPrintItemReal(c, "CtMU", ' ', t.CtMU, " ");
    acPrintItemReal(c, "CtKappa", ' ', t.CtKappa, " ");
    acPrintItemReal(c, "CtE", ' ', t.CtE, " ");
    acPrintItemReal(c, "CtYPLUS_LAM", ' ', t.CtYPLUS_LAM, " ");
    acPrintItemReal(c, "CtMasL", ' ', t.CtMasL, " ");
    acPrintItemReal(c, "CtMAXLENTUR", ' ', t.CtMAXLENTUR, " m");
    acPrintItemInt(c, "SweepBeforeKE", t.SweepBeforeKE);
    acPrintItemInt(c, "NoSmoSweepKE", t.NoSmoSweepKE);
    if (!c.cas.Main.isSteady) acPrintItemInt(c, "TimeBeforeKE", t.TimeBeforeKE);
    acPrintItemLogical(c, "IsUseWallTUR", t.IsUseWallTUR);
    acPrintItemText(c, "ModelKE_BUOY", t.ModelKE_BUOY);
  }
  // The model's block and the routine's lines may gather: every process takes part.
  if (row != nullptr) row->print(c, s);
  callTKEFun(c, s, kProcList);
  if (listing) printtables(c);
}

void acTurbTwoEquationInit(HcContext& c, AcTurbState& s, i32 a, float sa, i32 b, float sb) {
  AcCase& cas = c.cas;
  for (const auto& [iphi, sigma] : {std::pair{a, sa}, std::pair{b, sb}}) {
    // A model may pass 0 for a variable it lacks; PhiINFO and SigmaTur have no entry 0.
    if (iphi == 0) continue;
    acSetVariantConst(cas.SigmaTur(iphi), sigma);
    TPhiInfo& p = cas.PhiINFO(iphi);
    p.TypeDiff = 2;
    p.NamDiffX = acFixChars("#turb", 16);
  }
  // Cleared first, so that places after the second hold 0 and nothing from an earlier list
  // remains.
  s.set.TurbSolveList = {};
  s.set.TurbSolveList[0] = a;
  s.set.TurbSolveList[1] = b;
  // Both slots are filled even when a or b is 0.
  for (int slot : {1, 2}) {
    TSourceEntry& w = acTurbWallCond(c, slot);
    acSetVariantConst(w.Coef, -2e30f);
    acSetVariantConst(w.Value, 0.0f);
  }
}

namespace {

// "Relax.NuTur" from the second sweep on, clamped to 0.001..1 (not a number: 1); false without.
bool relaxNuTur(HcContext& c, float& r) {
  float v = 0;
  // On false r is left alone, so the caller must have set it beforehand; both callers start from
  // 1.
  if (c.loop.iSweep <= 1 || !acGetRSpeDat(c.cas.SpeDat, c.tools.os, "Relax.NuTur", v)) return false;
  // The first test is written as a negation to catch a value that is not a number, for which every
  // comparison is false. So 0.5 stays 0.5, 0 gives 0.001, and 3 gives 1.
  r = !(v < 1.0f) ? 1.0f : v <= 0.001f ? 0.001f : v;
  return true;
}

}  // namespace

bool acTurbModelBlend(HcContext& c, const TurbSweepState& t, float& r) {
  r = 1;
  // The ramp comes first: Relax.NuTur is looked up only when acTurbRampFactor returns false.
  return acTurbRampFactor(t, r) || relaxNuTur(c, r);
}

AcNuTurRelax acTurbNuTurRelax(HcContext& c, const AcTurbState& s) {
  AcNuTurRelax k;
  // Limited to LVEL, so a transport model in its ramp takes NuTVar's value unrelaxed; its own
  // relaxation goes through acTurbModelBlend.
  k.relax = on(s, AcTurbModel::LVEL) && relaxNuTur(c, k.r);
  return k;
}

void acTurbNuTurFromVar(HcContext& c, const AcTurbState& s) {
  const TVariant& v = c.cas.NuTVar;
  // A constant is taken straight from the variant, which spares an evaluation at every cell.
  const bool isConst = v.kind == cf::VariantKind::Const;
  const AcNuTurRelax relax = acTurbNuTurRelax(c, s);
  if (c.cas.IsUnstructured) {
    const UskNuTurKit k{uskView(c.marr.u.NuTur), relax};
    // The list holds flow cells alone, so NuTur elsewhere is not written. The structured branch
    // visits every CV of its box instead and sets the ones outside the flow to 0.
    const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
    for (std::int32_t i = 1; i <= cells.size(); ++i) {
      const std::int32_t cell = cells.at(i);
      uskTurbNuTurFromVar(k, cell, isConst ? v.value : acGetVariantValue(c, v, cell));
    }
  } else {
    const StkGridState& g = c.stk;
    const StkNuTurKit k{c.marr.s.NuTur.span().data(), g.mapcv.span().data(), relax};
    stkiter::box(g, stkiter::propLo(g), stkiter::propHi(g), [&](const CvPos& q) {
      stkTurbNuTurFromVar(k, q, isConst ? v.value : acGetVariantValue(c, v, q));
    });
  }
}

namespace {

// NuTur from NuTVar; after the first such pass of a run with trLVEL the collective check of its
// wall-distance test (every process makes the pass in the same sweep).
void nuTurFromVar(HcContext& c, AcTurbState& s) {
  acTurbNuTurFromVar(c, s);
  // The check is collective, so this condition must come out the same on every process; one that
  // returned early would leave the others waiting.
  if (!s.LvelCheckPending || c.cas.NuTVar.fn != acTurbLvelNuT) return;
  s.LvelCheckPending = false;
  acCheckErrors(c);
}

}  // namespace

void acTurbBeginSweep(HcContext& c, AcTurbState& s, AcTurbRow* row) {
  // LVEL is finished once NuTur is set: neither the wall map update nor the row's beginSweep is
  // reached.
  if (on(s, AcTurbModel::LVEL)) {
    nuTurFromVar(c, s);
    return;
  }
  const TurbSweepState t = acTurbSweepState(c);
  // The map is renewed before NuTur and the row's beginSweep, so both work with this sweep's
  // records.
  if (acTurbUpdateAllowed(t)) {
    if (s.structured)
      stkTurbUpdateWallMap(c, s);
    else
      uskTurbUpdateWallMap(c, s);
  }
  if (acTurbInRamp(t)) nuTurFromVar(c, s);
  // Runs after NuTur was taken from NuTVar, so the row finds the frozen value in place during the
  // ramp.
  if (row != nullptr) row->beginSweep(c, s);
  // A model may decide IsWallFun per record every sweep.
  acTurbWallViews(c, s);
}

double acTurbFaceGamma(const AcTurbState& s, i32 iphi, i32 rec, double gam) {
  // Records are counted from 1. Record 0, or one beyond the list, means that no wall function
  // applies and gam goes back unchanged.
  if (rec < 1 || static_cast<std::size_t>(rec) > s.WALLTUR.size()) return gam;
  const TWallTur& r = s.WALLTUR[static_cast<std::size_t>(rec - 1)];
  const AcTurbVars& x = s.vars;
  // The test for 0 matters because a variable missing from the case has index 0, which an iphi of
  // 0 would otherwise match.
  if (iphi != 0 && (iphi == x.UGX || iphi == x.UGY || iphi == x.UGZ)) return r.DViscWall;
  if (iphi != 0 && (iphi == x.TG || iphi == x.HG)) return r.DCondWall;
  if (!x.turbulence(iphi)) return r.DDifWall;
  return gam;
}

namespace {

i32 recordAt(const std::vector<std::int32_t>& map, std::ptrdiff_t at) {
  // A place outside the map, or an empty map, gives 0, which acTurbFaceGamma reads as no record.
  return at >= 0 && static_cast<std::size_t>(at) < map.size() ? map[static_cast<std::size_t>(at)]
                                                              : 0;
}

}  // namespace

double acTurbFaceGammaUs(const AcTurbState& s, const AcTurb& map, i32 iphi, i32 cell, double gam) {
  // The map starts at cell IpCVF: with IpCVF 1, cell 5 is found at place 4. The structured map is
  // indexed by cv.p directly.
  return acTurbFaceGamma(s, iphi, recordAt(map.clMapWALLTUR, cell - s.IpCVF), gam);
}

double acTurbFaceGammaSt(const AcTurbState& s, const AcTurb& map, i32 iphi, const CvPos& cv,
                         double gam) {
  return acTurbFaceGamma(s, iphi, recordAt(map.MapWALLTUR, cv.p), gam);
}

// ---- the model ---------------------------------------------------------------------------------

AcTurbFramework::AcTurbFramework(AcTurbRows rows, std::shared_ptr<AcTurbLESForce> les)
    : AcNamedModel(std::string(kTurbFramework)), rows_(std::move(rows)), les_(std::move(les)) {}

void AcTurbFramework::readTurbulence(HcContext& c) {  // acTurbRead
  // row_ only points into rows_, which owns the rows. It is cleared first so that TurbModel 0
  // leaves it null.
  row_ = nullptr;
  acTurbRead(c, state, rows_);
  // The index needs no range check here, because acTurbRead has already stopped the run for a
  // number without a row.
  if (state.set.TurbModel != 0) row_ = rows_[static_cast<std::size_t>(state.set.TurbModel)].get();
}

void AcTurbFramework::afterGrid(HcContext& c) {
  acTurbSetup(c, state, row_);
}

void AcTurbFramework::afterInit(HcContext& c) {
  if (state.set.TurbModel != 0) acTurbInitFields(c, state, row_);
}

void AcTurbFramework::listing(HcContext& c) {
  if (state.set.TurbModel != 0) acTurbPrintConstants(c, state, row_);
}

void AcTurbFramework::beforeSweep(HcContext& c) {
  if (state.set.TurbModel > 0) acTurbBeginSweep(c, state, row_);
}

void AcTurbFramework::beforeTurbulence(HcContext& c) {  // acTurbBeforeSolve
  // row_ is null for TurbModel 0, so this test switches the event off; the later events use it in
  // the same way.
  if (row_ != nullptr) row_->beforeSolve(c, state);
}

void AcTurbFramework::beforeTimeStep(HcContext& c) {  // acTurbStep
  if (row_ != nullptr) row_->step(c, state);
}

void AcTurbFramework::report(HcContext& c) {
  // acTurbReport: the wall map's y+ table (TurbModel above 1); then acTurbStepReport.
  if (state.set.TurbModel > 1) {
    if (state.structured)
      stkTurbYplusReport(c, state);
    else
      uskTurbYplusReport(c, state);
  }
  if (row_ != nullptr) row_->stepReport(c, state);
}

void AcTurbFramework::restartSaved(HcContext& c) {  // acTurbOutput
  if (row_ != nullptr) row_->output(c, state);
}

void AcTurbFramework::finish(HcContext& c) {  // acTurbFree
  // The row goes first, while the arrays and wall records it may refer to still exist. Clearing
  // ctx last makes wallGamma return its input from then on.
  if (row_ != nullptr) row_->free(c, state);
  freearrays(c, state.arr);
  acTurbWallFree(c, state);
  state.ctx = nullptr;
}

bool AcTurbFramework::les() const {
  return lesFamily(state.set.TurbModel);
}

bool AcTurbFramework::addsTo(i32 iphi) const {
  // The LES family answers true for every variable because its driving force is not tied to the
  // turbulence equations.
  return les() || (row_ != nullptr && state.vars.turbulence(iphi));
}

// One body serves both grid kinds: the argument types pick the matching structWalls overload.
template <class In, class Sys>
void AcTurbFramework::acTurbModelSources(const In& in, const Sys& sys) {
  if (les() && les_ != nullptr) les_->force(4, in, sys);
  // For velocities, heat and scalars the work ends here, after the LES force alone.
  if (row_ == nullptr || !state.vars.turbulence(in.iphi)) return;
  row_->sources(state, in, sys);
  // The fixed values of TurbWallCond at the fluid-structure walls; LES (7) has none.
  if (state.ctx != nullptr && !on(state, AcTurbModel::LES)) structWalls(*state.ctx, in, sys);
}

void AcTurbFramework::structWalls(HcContext& c, const StkTermInputs& in, const StkSystem& sys) {
  StkBCKit k;
  k.s = &c.stk;
  // phi is set only when iphi is a valid column of F8; otherwise the kit keeps its default.
  if (in.iphi >= 1 && in.iphi <= c.fields.F8.hi(3)) k.phi = c.fields.F8.view().column(in.iphi).data;
  k.Ap = sys.Ap.data;
  k.Rp = sys.Rp.data;
  double scratch = 0;
  // The kit needs somewhere to add the fluxes; without a residual record they go into scratch and
  // are dropped.
  k.BCFluxSum = sys.res != nullptr ? &sys.res->CurRefTotRes : &scratch;
  stkBCSetPlace(k, 0);
  k.PhaseKind = 1;
  stkTurbStructWalls(c, state, in.iphi, k);
}

void AcTurbFramework::structWalls(HcContext& c, const UskTermInputs& in, const UskSystem& sys) {
  // With forceSplit set, this overload adds nothing to the system.
  if (in.forceSplit) return;
  UskCellSourceKit k;
  k.diag = sys.Ap;
  k.Rp = sys.Rp;
  k.phi = in.phi;
  double scratch = 0;
  uskTurbStructWalls(c, state, in.iphi, k, sys.res != nullptr ? sys.res->CurRefTotRes : scratch);
}

void AcTurbFramework::addTerms(const StkTermInputs& in, const StkSystem& sys) {
  acTurbModelSources(in, sys);
}

void AcTurbFramework::addTerms(const UskTermInputs& in, const UskSystem& sys) {
  acTurbModelSources(in, sys);
}

bool AcTurbFramework::treats(i32) const {
  // The variable is ignored here: the choice by variable is made in wallCoefs and acTurbFaceGamma.
  return !state.WALLTUR.empty();
}

void AcTurbFramework::wallCoefs(HcContext& c, i32 iphi) {  // acTurbWallBC
  const AcTurbVars& x = state.vars;
  // What passes is TG, HG and the other scalars; velocities and turbulence variables are left out.
  if (row_ == nullptr || x.turbulence(iphi) || iphi == x.UGX || iphi == x.UGY || iphi == x.UGZ)
    return;
  if (acTurbTransportActive(acTurbSweepState(c)) && !state.WALLTUR.empty())
    row_->wallHeat(c, state, iphi);
}

double AcTurbFramework::wallGamma(const AcWallFace& f) {
  // Covers calls before the read and after finish, when there is no wall map to consult.
  if (state.ctx == nullptr) return f.gam;
  const AcTurb& map = state.ctx->turb;
  return state.structured ? acTurbFaceGammaSt(state, map, f.iphi, f.cv, f.gam)
                          : acTurbFaceGammaUs(state, map, f.iphi, f.cell, f.gam);
}

AcTurbRows acTurbBuiltRows(std::shared_ptr<AcLesParts> parts, TKEFunProc userLes) {
  // Starts with null everywhere. A number not filled below stays null, and acTurbRead stops a case
  // that asks for it.
  AcTurbRows rows{};
  rows[static_cast<std::size_t>(AcTurbModel::LVEL)] = std::make_shared<AcTurbLvelRow>();
  rows[static_cast<std::size_t>(AcTurbModel::KEpsilon)] = std::make_shared<AcKEWFRow>();
  rows[static_cast<std::size_t>(AcTurbModel::KOmega)] = std::make_shared<AcTurbKwRow>();
  rows[static_cast<std::size_t>(AcTurbModel::SST)] = std::make_shared<AcTurbSstRow>();
  // The three rows that take parts share one object, so what one of them changes in it the others
  // see.
  rows[static_cast<std::size_t>(AcTurbModel::LES)] = std::make_shared<AcTurbLesRow>(parts);
  rows[static_cast<std::size_t>(AcTurbModel::UserLES)] =
      std::make_shared<AcTurbLesUserRow>(parts, userLes);
  rows[static_cast<std::size_t>(AcTurbModel::KDES)] = std::make_shared<AcTurbKdesRow>(parts);
  return rows;
}

}  // namespace hc
