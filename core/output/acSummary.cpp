/*
 * Prints the start-up case summary as label and value lines, from process 0 only. acPrintSummary
 * takes a snapshot of the solver options through acSummaryOptions, writes the general section,
 * then the grid section, and finally hands over to the listing routines of the other modules.
 * Integer codes of the case become words through the tables and entry(), which yields blank text
 * for a code it does not know. The order of the calls is the order of the listing, and the values
 * printed here are read from the context without being changed.
 */
#include "core/output/acSummary.h"

#include <array>
#include <string>
#include <string_view>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acPHI.h"
#include "core/case/acProps.h"
#include "core/case/acSolverSet.h"
#include "core/case/acSources.h"
#include "core/case/acSpeData.h"
#include "core/case/acTimeGrid.h"
#include "core/case/acUserVars.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kHeaderWidth = 40;
// Numbers of the labels that come from the message catalogue in c.msg; the other labels are
// literals at their print calls.
constexpr int kMsgSummary = 33;
constexpr int kMsgTitle = 34;
constexpr int kMsgGridKind = 35;
constexpr int kMsgRunKind = 36;
constexpr int kMsgSerial = 37;
constexpr int kMsgParallel = 38;
constexpr int kMsgNoProc = 39;
constexpr int kMsgSubDomains = 40;
constexpr int kMsgSteady = 41;
constexpr int kMsgFileFormat = 42;
constexpr int kMsgStepOutCP = 43;
constexpr int kMsgGridSection = 44;

// In these tables the position is the meaning: code k of the case selects element k - 1, so a new
// name belongs at the end and reordering would mislabel existing cases. TypeMesh 3, for example,
// reads element 2, "UnStruc. Cartesian".
constexpr std::array<std::string_view, 4> kGridKinds = {"Struc. Cartesian", "Struc. Cylind",
                                                        "UnStruc. Cartesian", "2D UnStruc. Cylind"};
constexpr std::array<std::string_view, 3> kStartModes = {"new run", "KRS-file", "restart CP"};
constexpr std::array<std::string_view, 3> kAlgorithms = {"BalanceEQU", "SIMPLE", "SIMPLE + PISO"};
constexpr std::array<std::string_view, 3> kFlowPhases = {"ONEPHASE", "TWOPHASE", "MIXTURE"};
constexpr std::array<std::string_view, 2> kCellToNodes = {"use Gradient", "use of Volume Weights"};
constexpr std::array<std::string_view, 2> kGradients = {"Gauss-Green", "Least Squares"};
constexpr std::array<std::string_view, 3> kLsmWeights = {"Unit Weight", "Norm Weight",
                                                         "Gauss Weight"};

// Entry code (from 1) of the table; blank for a code outside it.
template <std::size_t n>
std::string_view entry(const std::array<std::string_view, n>& table, std::int32_t code) {
  // The range test must come before the subtraction, since code 0 would otherwise turn into a huge
  // index. With a table of three, codes 0 and 4 give an empty view and code 3 gives the last
  // entry.
  if (code < 1 || code > static_cast<std::int32_t>(n)) return {};
  return table[static_cast<std::size_t>(code - 1)];
}

// The run kind, the process count and, on the structured grid, the process grid.
void printprocesses(HcContext& c) {
  const std::string_view label = acMsg(c.msg, kMsgRunKind);
  if (!c.run.IsParallel) {
    acPrintItemText(c, label, acMsg(c.msg, kMsgSerial));
    return;
  }
  acPrintItemText(c, label, acMsg(c.msg, kMsgParallel));
  acPrintItemInt(c, acMsg(c.msg, kMsgNoProc), c.run.NoProc);
  // The split into sub-domains along X, Y and Z exists for the structured grid only, so an
  // unstructured parallel run ends with the process count.
  if (!c.cas.IsStructured) return;
  // Trailing blanks of the catalogue text are cut so that the axis letter follows after exactly
  // one blank.
  const std::string sub = ft::trimr(acMsg(c.msg, kMsgSubDomains));
  const cf::KidParall& p = c.cas.Parall;
  acPrintItemInt(c, sub + " X", p.NoSubDomX);
  acPrintItemInt(c, sub + " Y", p.NoSubDomY);
  acPrintItemInt(c, sub + " Z", p.NoSubDomZ);
}

// The counts and options of the unstructured grid.
void printunstructured(HcContext& c, const AcSummaryOptions& o) {
  const UskGridCounts& u = c.usk;
  acPrintItemLogical(c, "IsCycleBC_INCL", c.cas.Main.ISCYCLEBC_INCL);
  acPrintItemInt(c, "NoCells", u.NoCells);
  acPrintItemInt(c, "NoFaceALL", u.NoFaceALL);
  acPrintItemInt(c, "NoFaceXYZ", u.NoFaceXYZ);
  acPrintItemInt(c, "NoFaceBS", u.NoFaceBS);
  acPrintItemInt(c, "NoFaceFS", u.NoFaceFS);
  acPrintItemInt(c, "NoNodes", u.NoNodes);
  acPrintItemInt(c, "NFX", u.NFX);
  acPrintItemInt(c, "NFY", u.NFY);
  acPrintItemInt(c, "NFZ", u.NFZ);
  acPrintItemInt(c, "MaxLevel", u.MaxLevel);
  acPrintItemText(c, "ModelCellToNodes", entry(kCellToNodes, c.cas.Main.ModelCellToNodes));
  // The body-force switches qualify the body-force model alone, so they are listed only when it is
  // on; the two VOF switches also need a case with VOF.
  if (o.IsBodyForce) {
    acPrintItemText(c, "ModelRHIE_CHOW", "Body Force model");
    acPrintItemLogical(c, "IsBodyForceDomain", o.IsBodyForceDomain);
    acPrintItemLogical(c, "IsBodyForcePorous", o.IsBodyForcePorous);
    if (c.cas.PhiIdx.IsVOF) {
      acPrintItemLogical(c, "IsBodyForceVOF", o.IsBodyForceVOF);
      acPrintItemLogical(c, "IsBodyForceVOF_byFACE", o.IsBodyForceVOF_byFACE);
    }
  } else {
    acPrintItemText(c, "ModelRHIE_CHOW", "Ferziger-Peric");
  }
  acPrintItemLogical(c, "IsTimeRHIE_CHOW", o.IsTimeRHIE_CHOW);
  acPrintItemText(c, "ModelCALC_GRAD", entry(kGradients, o.ModelCALC_GRAD));
  acPrintItemText(c, "ModelLSM_WEIGHT", entry(kLsmWeights, o.ModelLSM_WEIGHT));
  acPrintItemLogical(c, "InclFacePF", o.InclFacePF);
  acPrintItemLogical(c, "IsP_BN_EXT", o.IsP_BN_EXT);
  acPrintItemLogical(c, "IsPHI_BNCV_2ORDER", o.IsPHI_BNCV_2ORDER);
}

}  // namespace

// Collects the options from two places, the field state and the body-force state of the
// unstructured grid, into a copy. Call it after the field set-up, because later changes to the
// context do not reach the copy.
AcSummaryOptions acSummaryOptions(const HcContext& c) {
  const AcFields& f = c.fields;
  AcSummaryOptions o;
  o.ModelCALC_GRAD = f.ModelCALC_GRAD;
  o.ModelLSM_WEIGHT = f.ModelLSM_WEIGHT;
  o.InclFacePF = f.InclFacePF;
  o.IsP_BN_EXT = f.IsP_BN_EXT;
  o.IsPHI_BNCV_2ORDER = f.IsPHI_BNCV_2ORDER;
  o.IsCoupledSolveTGS = f.IsCoupledSolveTGS;
  o.ComprsPF = f.ComprsPF;
  o.AlfaPF_CDS = f.AlfaPF_CDS;
  o.IsUPCoefFVE = f.IsUPCoefFVE;
  const UskBodyForceState& b = c.ubody;
  // The member is renamed on the way: the model switch ModelRHIE_CHOW becomes IsBodyForce, which
  // later picks between the two texts of the ModelRHIE_CHOW line.
  o.IsBodyForce = b.ModelRHIE_CHOW;
  o.IsBodyForceDomain = b.IsBodyForceDomain;
  o.IsBodyForcePorous = b.IsBodyForcePorous;
  o.IsBodyForceVOF = b.IsBodyForceVOF;
  o.IsBodyForceVOF_byFACE = b.IsBodyForceVOF_byFACE;
  o.IsTimeRHIE_CHOW = b.IsTimeRHIE_CHOW;
  return o;
}

void acPrintSummary(HcContext& c) {
  // Every other process leaves here, so nothing below may wait for them: a collective call in this
  // function or in a routine it calls would hang a parallel run.
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  const cf::KidMain& m = c.cas.Main;
  const AcSummaryOptions o = acSummaryOptions(c);
  const auto msg = [&c](int n) { return acMsg(c.msg, n); };

  acPrintHeader(c, kHeaderWidth, msg(kMsgSummary));
  acPrintItemText(c, msg(kMsgTitle), m.VarTitle);
  // An unknown mesh code leaves the value blank instead of stopping the summary.
  acPrintItemText(c, msg(kMsgGridKind), entry(kGridKinds, m.TypeMesh));
  printprocesses(c);
  acPrintItemLogical(c, msg(kMsgSteady), m.isSteady);
  acPrintItemText(c, "StartMode", entry(kStartModes, m.StartMode));
  acPrintItemText(c, msg(kMsgFileFormat), m.IsBinFormat ? "Binary" : "Text");
  acPrintItemInt(c, msg(kMsgStepOutCP), m.StepOutCP);
  acPrintItemLogical(c, "IsCycleBCX", m.IsCycleBCX);
  acPrintItemLogical(c, "IsCycleBCY", m.IsCycleBCY);
  acPrintItemLogical(c, "IsCycleBCZ", m.IsCycleBCZ);
  acPrintItemText(c, "WayOfSolve", entry(kAlgorithms, m.WayOfSolve));
  acPrintItemLogical(c, "IsUPCoefFVE", o.IsUPCoefFVE);
  acPrintItemReal(c, "CriCourant", ' ', c.model.CriCourant, " ");
  acPrintItemText(c, "Flow phase", entry(kFlowPhases, m.TypeFlowPhase));

  acPrintHeader(c, kHeaderWidth, msg(kMsgGridSection));
  // The unstructured counts come from the grid itself (c.usk), while the structured sizes are the
  // NX, NY and NZ of the case settings.
  if (c.cas.IsUnstructured) {
    printunstructured(c, o);
  } else {
    acPrintItemInt(c, "NX", m.NX);
    acPrintItemInt(c, "NY", m.NY);
    acPrintItemInt(c, "NZ", m.NZ);
  }
  // From here on the lines apply to both grid kinds, which is why they stand after the branch
  // although they are still part of the grid section.
  acPrintItemLogical(c, "IsCoupledSolveTGS", o.IsCoupledSolveTGS);
  acPrintItemLogical(c, "ComprsPF", o.ComprsPF);
  acPrintItemReal(c, "AlfaPF_CDS", ' ', o.AlfaPF_CDS, " ");
  acPrintItemInt(c, "No. PHI-variables", m.NoPHI);
  // This count is held by the model state, unlike the neighbouring ones, which come from the main
  // case record.
  acPrintItemInt(c, "No. Conc-variables", c.model.ConcCount);
  acPrintItemInt(c, "No. USER-variables", m.NoUSER);
  acPrintItemInt(c, "No. USERSCALAR-variables", m.NoUSERSCAL);
  acPrintItemInt(c, "No. PATCHES", m.NoPatch);
  acPrintItemInt(c, "No. SOURCES", m.NoSource);
  acPrintItemInt(c, "No. BC", m.NoBound);
  acPrintItemInt(c, "No. Flow materials", m.NoFMat);
  acPrintItemInt(c, "No. Struct materials", m.NoSMat);
  acPrintItemInt(c, "No. Properties", m.NoProperty);
  acPrintItemInt(c, "No. Porous models", m.NoFSModel);
  acPrintItemLogical(c, "IsGALA", c.model.IsGALA);

  acListPHI(c);
  acListUserVariables(c);
  acListSpeData(c);
  acListGrid(c);
  acPrintTimeTable(c);
  acPrintSolverSection(c);
  acListSources(c);
  acListMaterials(c);
  acPrintFSModels(c);
  // Lets each registered model add its own lines, in the order of the list. Inside the loop m is
  // the model object and hides the case settings of the same name. The pointers are used without a
  // test, so the list must hold no null entry.
  for (AcRunEvents* m : c.models.events) m->listing(c);
}

}  // namespace hc
