/*
 * Sets the subgrid viscosity of the octree grid for an LES run, and holds the helpers that the LES
 * rows share. Reading settles the settings in three steps: process 0 parses the case, the raw
 * values are broadcast, and then the defaults are resolved on every process. In each sweep,
 * beginSweep builds a kit of views on the current fields and passes it to the GFUN and viscosity
 * kernels. The cell widths and the first-update flag outlive a sweep, and reading the settings
 * again resets both.
 */
#include "turbulence/acTurbLes.h"

#include <cmath>
#include <utility>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acKid.h"
#include "core/case/acVariant.h"
#include "core/equation/uskGrad.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kHeaderWidth = 40;
constexpr float kCSMDefault = 0.045454547f;  // 1/22

bool listingOpen(const HcContext& c) {
  return c.run.MyID == 0 && c.units.isOpen(kLuListing);
}

}  // namespace

// ---- shared by the family's rows ---------------------------------------------------------------

AcTurLESKit acTurLESKitOf(HcContext& c, const AcLesFamily& f) {
  AcTurLESKit k;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcFields& a = c.fields;
  const std::array<i32, 3> vel{x.IUGX, x.IUGY, x.IUGZ};
  for (std::size_t i = 0; i < 3; ++i) {
    // An index of 0 marks a velocity component without a variable. Its slot keeps the default view
    // and hasGrad stays as constructed, so kernels must test hasGrad before using a gradient.
    if (vel[i] == 0) continue;
    if (a.clgrad.allocated()) {
      k.grad[i] = uskGradView(a.clgrad, vel[i]);
      k.hasGrad[i] = true;
    }
    if (a.usF8.allocated()) k.vel[i] = uskView(a.usF8, vel[i]);
  }
  const UskGrid& g = c.ugrid.grid;
  // Passing lo() lets the view be indexed by the grid's own cell numbers instead of from 0.
  if (g.cells.allocated()) k.cells = UskView<const UskCell>(g.cells.data(), g.cells.lo());
  k.PolarCenter = f.PolarCenter;
  k.options = f.optionsRead;
  return k;
}

// Gives an empty view when the index is 0 or the user array is not allocated, so optional output
// needs no separate switch.
UskView<float> acLesUserColumn(HcContext& c, i32 iuser) {
  if (iuser == 0 || !c.fields.usF4.allocated()) return {};
  return uskView(c.fields.usF4, iuser);
}

UskView<float> acLesUserVar(HcContext& c, std::string_view name) {
  return acLesUserColumn(c, acFindUserVar(c.cas, c.tools.os, name));
}

float* acStkUserVar(HcContext& c, std::string_view name) {
  const i32 iu = acFindUserVar(c.cas, c.tools.os, name);
  if (iu == 0 || c.fields.F4.empty()) return nullptr;
  return c.fields.F4.view().column(iu).data;
}

void acLesVelocityGradients(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  if (!c.fields.clgrad.allocated()) return;
  for (const i32 iphi : {x.IUGX, x.IUGY, x.IUGZ})
    if (iphi != 0) usCalcPHIGrad(c, iphi, true);
}

void acLesRowDefaults(HcContext& c, AcTurbState& s) {
  s.set.IsUseWallTUR = false;
  acSetVariantConst(c.cas.NuTVar, 1.0f);
  s.set.SweepBeforeKE = 0;
}

std::string_view acLesWidthName(i32 ModelSGLS) {
  return ModelSGLS == 1 ? "VOL^0.333" : "Shur 2008";
}

// The test on MyID comes first, so the other processes never touch the case file. They get false,
// skip the reading loop and depend on the broadcasts that follow it.
bool acLesSeekTurbulence(HcContext& c) {
  return c.run.MyID == 0 && acKidSeekSection(c, "Turbulence");
}

// ---- the kernels -------------------------------------------------------------------------------

void acTurbLesDefaults(i32 LesMODEL, AcTurbLesSettings& s, AcLesFamily& f) {
  // A number outside 1..4, such as the -1 that read starts from, selects Smagorinsky.
  s.LesMODEL =
      LesMODEL >= 1 && LesMODEL <= 4 ? static_cast<AcLesModel>(LesMODEL) : AcLesModel::Smagorinsky;
  if (s.LesMODEL == AcLesModel::WALE) f.IsDumpPiomelli = false;
  // CSM overrides the width and damping choices of the case. This has to happen here, before read
  // decides from the same two values whether LDIS is needed.
  if (s.LesMODEL == AcLesModel::CSM) {
    f.IsDumpPiomelli = false;
    f.ModelSGLS = 1;
  }
  // A value given in the case is kept; only one still equal to kTurbUnset is replaced.
  // Smagorinsky, for example, gets 0.1 with ModelSGLS 1 and 0.2 otherwise. CSM leaves it unset, as
  // its constant is CtConstCSM.
  if (s.CtConstSGS == kTurbUnset) {
    switch (s.LesMODEL) {
      case AcLesModel::Smagorinsky:
        s.CtConstSGS = f.ModelSGLS == 1 ? 0.1f : 0.2f;
        break;
      case AcLesModel::WALE:
        s.CtConstSGS = 0.325f;
        break;
      case AcLesModel::PseudoDNS:
        s.CtConstSGS = 0.0f;
        break;
      case AcLesModel::CSM:
        break;
    }
  }
  if (s.CtConstCSM == kTurbUnset) s.CtConstCSM = kCSMDefault;
}

void acTurbLesWidths(const UskGrid& g, AcLesModel model, std::vector<float>& width) {
  // Both exponents are rounded cube roots, and the rounding shows in the results: a volume of 1e-9
  // gives about 1.0007e-3 with 0.3333 and 1.00007e-3 with 0.33333.
  const float e = model == AcLesModel::CSM ? 0.33333f : 0.3333f;
  // The clamp to 0 covers an empty cell range; a negative count would turn into a huge size in the
  // cast.
  width.resize(static_cast<std::size_t>(std::max(g.IpCVL - g.IpCVF + 1, 0)));
  for (i32 c = g.IpCVF; c <= g.IpCVL; ++c)
    width[static_cast<std::size_t>(c - g.IpCVF)] = std::pow(g.cells(c).Volume, e);
}

void acTurbLesGfun(const AcTurbLesKit& k, const UskListView& cells) {
  for (i32 i = 1; i <= cells.size(); ++i) acTurbLesGfunCell(k, cells.at(i));
}

void acTurbLesViscosity(const AcTurbLesKit& k, const UskListView& cells, bool& first) {
  switch (k.model) {
    case AcLesModel::Smagorinsky:
    case AcLesModel::WALE:
      for (i32 i = 1; i <= cells.size(); ++i) acTurbLesViscosityCell(k, cells.at(i));
      break;
    case AcLesModel::CSM:
      for (i32 i = 1; i <= cells.size(); ++i) acTurbLesCSMCell(k, cells.at(i));
      break;
    case AcLesModel::PseudoDNS:
      // Pseudo DNS zeroes NuTur on the first update only. Later sweeps leave the field as it is,
      // so whatever else writes to it stays.
      if (first)
        for (i32 i = 1; i <= cells.size(); ++i) k.NuTur(cells.at(i)) = 0.0f;
      break;
  }
  first = false;
}

// ---- the row -----------------------------------------------------------------------------------

AcTurbLesRow::AcTurbLesRow(std::shared_ptr<AcLesParts> parts) : AcLesRow(std::move(parts)) {}

void AcTurbLesRow::read(HcContext& c, AcTurbState& s) {
  AcLesFamily& f = les.fam;
  acLesReadCommon(c, f);
  set = AcTurbLesSettings{};
  i32 model = -1;
  f.ModelSGLS = 1;
  f.IsDumpPiomelli = false;
  // The || chain stops at the first key that accepts the line, and a line matching none is passed
  // over.
  if (acLesSeekTurbulence(c))
    while (acKidNextLine(c))
      (void)(acKidGetInt(c, "LesMODEL", model) || acKidGetReal(c, "CtConstSGS", set.CtConstSGS) ||
             acKidGetInt(c, "ModelSGLS", f.ModelSGLS) ||
             acKidGetLogical(c, "IsDumpPiomelli", f.IsDumpPiomelli) ||
             acKidGetReal(c, "CtConstCSM", set.CtConstCSM));
  // These calls stand outside the reading branch because every process must take part. They
  // precede acTurbLesDefaults so that all processes resolve the same settings.
  acBcastInt2(c.run, model, f.ModelSGLS);
  acBcastReal2(c.run, set.CtConstSGS, set.CtConstCSM);
  acBcastLogical(c.run, f.IsDumpPiomelli);
  acTurbLesDefaults(model, set, f);
  acLesRowDefaults(c, s);
  // Tested after the defaults: a CSM case that gives ModelSGLS 2 is back at 1 by now and requests
  // no LDIS from here.
  if (f.ModelSGLS != 1 || f.IsDumpPiomelli) c.turb.RequestLDIS = true;
  // The width exponent depends on the model, so cached widths can't survive a new read.
  firstUpdate_ = true;
  width_.clear();
}

void AcTurbLesRow::setup(HcContext& c, AcTurbState&) {
  acLesSetup(c, les);
}

void AcTurbLesRow::free(HcContext& c, AcTurbState&) {
  acLesFree(c, les);
  // Swapping with an empty temporary gives the memory back, while clear() would keep the capacity.
  std::vector<float>().swap(tauw_);
  std::vector<float>().swap(width_);
}

void AcTurbLesRow::init(HcContext& c, AcTurbState&) {
  acLesInit(c, les);
  acLesVelocityGradients(c);
  if (les.fam.IsDumpPiomelli && !c.marr.u.LDIS.allocated())
    acError(c, "LES turbulence model:", "IsDumpPiomelli=.True.", "LDIS-variable not found!");
  acCheckErrors(c);
}

void AcTurbLesRow::print(HcContext& c, AcTurbState&) {
  acLesPrint(c, les);
  if (!listingOpen(c)) return;
  const AcLesFamily& f = les.fam;
  acPrintHeader(c, kHeaderWidth, "Smagorinsky LES model");
  switch (set.LesMODEL) {
    case AcLesModel::CSM:
      acPrintItemText(c, "ViscSGS model", "CSM: Coherent Smagorinsky Model");
      acPrintItemReal(c, "CtConstCSM", ' ', set.CtConstCSM, " ");
      // The coefficient is the square root of the constant: the default 1/22 prints as about
      // 0.2132.
      acPrintItemReal(c, "ConstSGS(0)", ' ', std::sqrt(set.CtConstCSM), " ");
      acPrintItemText(c, "ModelSGLS", acLesWidthName(1));
      break;
    case AcLesModel::PseudoDNS:
      acPrintItemText(c, "ViscSGS model", "Pseudo DNS");
      acPrintItemReal(c, "CtConstSGS", ' ', set.CtConstSGS, " ");
      break;
    case AcLesModel::Smagorinsky:
    case AcLesModel::WALE:
      acPrintItemText(c, "ViscSGS model",
                      set.LesMODEL == AcLesModel::WALE ? "WALE" : "Smagorinsky-Lilly");
      acPrintItemReal(c, "CtConstSGS", ' ', set.CtConstSGS, " ");
      acPrintItemText(c, "ModelSGLS", acLesWidthName(f.ModelSGLS));
      acPrintItemLogical(c, "IsDumpPiomelli", f.IsDumpPiomelli);
      break;
  }
}

// The kit borrows width_ and the field arrays, so it is built anew in each sweep and must not be
// kept past a read, a free or a reallocation.
AcTurbLesKit AcTurbLesRow::kit(HcContext& c, const AcTurbState& s) {
  AcLesFamily& f = les.fam;
  AcUskModelArrays& a = c.marr.u;
  AcTurbLesKit k;
  k.ops = acTurLESKitOf(c, f);
  k.model = set.LesMODEL;
  k.C = set.CtConstSGS;
  k.CtConstCSM = set.CtConstCSM;
  k.kappa = s.set.CtKappa;
  k.Shur = f.ModelSGLS == 2 && a.LDIS.allocated();
  // The defaults drop the damping for WALE and CSM but not for Pseudo DNS, so the model is tested
  // again here.
  k.Piomelli = f.IsDumpPiomelli && set.LesMODEL == AcLesModel::Smagorinsky;
  k.cells = k.ops.cells;
  k.GFUN = uskView(a.GFUN);
  k.NuTur = uskView(a.NuTur);
  k.LDIS = uskView(std::as_const(a.LDIS));
  k.RhoG = uskView(std::as_const(a.RhoG));
  k.NuG = uskView(std::as_const(a.NuG));
  AcTurbLesUserVars& u = k.user;
  u.iSGLS = acLesUserVar(c, "iSGLS");
  u.iDLES = acLesUserVar(c, "iDLES");
  u.iYPLUS = acLesUserVar(c, "iYPLUS");
  u.iCSGS_VAR = acLesUserVar(c, "iCSGS_VAR");
  u.iF_CS = acLesUserVar(c, "iF_CS");
  u.iF_OMEGA = acLesUserVar(c, "iF_OMEGA");
  u.iQQ = acLesUserVar(c, "iQQ");
  u.iEE = acLesUserVar(c, "iEE");
  const UskGrid& g = c.ugrid.grid;
  // Computed at the first kit and then reused; if cell volumes or the cell range change, width_
  // must be emptied first.
  if (width_.empty() && g.cells.allocated()) acTurbLesWidths(g, set.LesMODEL, width_);
  if (!width_.empty()) k.width = UskView<const float>(width_.data(), g.IpCVF);
  if (k.Piomelli) {
    // One value per Z layer of the finest background grid, asked of every process alike.
    tauw_.assign(static_cast<std::size_t>(std::max(c.ugrid.grid.NFZ, 1)), 0.0f);
    // Layers count from 1, so tauw_[0] holds layer 1.
    for (std::size_t iz = 0; iz < tauw_.size(); ++iz)
      tauw_[iz] = les.parts->acTurLESWallShearForDamping(c, f, static_cast<i32>(iz) + 1);
    k.tauw = tauw_;
  }
  return k;
}

void AcTurbLesRow::beginSweep(HcContext& c, AcTurbState& s) {
  const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
  const AcTurbLesKit k = kit(c, s);
  // Pseudo DNS needs no GFUN, as its viscosity branch only writes zeros.
  if (k.model != AcLesModel::PseudoDNS) acTurbLesGfun(k, cells);
  acTurbLesViscosity(k, cells, firstUpdate_);
  acCheckErrors(c);
  les.parts->acLesGConst(c, les.fam, 5);
}

}  // namespace hc
