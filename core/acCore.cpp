/*
 * Gives the solver core its entry points for turbulence, free-surface, porous and other physical
 * models and for user formulas, many of them as empty hooks or with a neutral result. Input that
 * selects a turbulence model, IsUseLDPM or a porous model ends in acStopNotAvailable instead of
 * running on without it. What does work is the patch and cell helpers and the dispatch of
 * porous-model routines. A routine stored by acSetFSModelProc is run by acCallFSModel, which
 * passes its arguments and results through the shared record c.fscall, so the routine has to be
 * set before the first call.
 */
#include "core/acCore.h"

#include <string>

#include "casefile/gridobj.h"
#include "core/acBcast.h"
#include "core/acContext.h"
#include "core/acIO.h"
#include "core/acKid.h"
#include "core/acVariant.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgNotAvailable = 420;

}  // namespace

// Records the error with the keyword and its value as detail, then has acCheckErrors act on the
// recorded errors at once.
void acStopNotAvailable(HcContext& c, std::string_view name, std::string_view detail) {
  acError(c, acMsg(c.msg, kMsgNotAvailable), name, detail);
  acCheckErrors(c);
}

CvPos acCurrentCV(const HcContext& c) {
  const AcCurrent& p = c.cur;
  return {p.ix, p.iy, p.iz, c.stk.held(p.ix, p.iy, p.iz)};
}

// A kObjBS patch counts only with IsWall set, while a kObjFSFace patch counts whatever its IsWall
// says; an inactive patch never does.
bool acIsWallPatch(const TPatch& p) {
  return p.active != 0 && ((p.Type == cf::kObjBS && p.IsWall) || p.Type == cf::kObjFSFace);
}

// The key is the trimmed patch name plus ".HR", so "LID  " looks up "LID.HR". HRPatch is 0
// whenever IsHRPatch is false, whatever the lookup left in it.
void acReadPatchHR(const HcContext& c, const TPatch& p, AcWallFace& w) {
  w.HRPatch = 0;
  w.IsHRPatch = acGetRSpeDat(c.cas.SpeDat, c.tools.os, ft::trim(p.Name) + ".HR", w.HRPatch);
  if (!w.IsHRPatch) w.HRPatch = 0;
}

// ---- turbulence models ------------------------------------------------------------------------

void acTurbRead(HcContext& c) {
  AcCase& s = c.cas;
  for (TVariant& v : s.SigmaTur.e) acSetVariantConst(v, 1.0f);
  acSetVariantConst(s.NuTVar, 0.0f);
  std::int32_t& model = c.turb.TurbModel;
  // Stays 0 when the section or the key is missing.
  model = 0;
  // The other keys of the section belong to the models' own readers.
  if (c.run.MyID == 0 && acKidSeekSection(c, "Turbulence")) {
    while (acKidNextLine(c)) acKidGetInt(c, "TurbModel", model);
  }
  // Only rank 0 reads the section; without the broadcast the other ranks would keep 0 and skip the
  // stop below.
  acBcastInt(c.run, model);
  if (model != 0) acStopNotAvailable(c, "TurbModel", std::to_string(model));
}

// acTurbRead reports every model other than 0 as not available, so these steps have nothing to
// add.
void acTurbSetup(HcContext&) {}
void acTurbInitFields(HcContext&) {}
void acTurbFree(HcContext&) {}
void acTurbPrintConstants(HcContext&) {}
void acTurbStep(HcContext&) {}
void acTurbOutput(HcContext&) {}
void acTurbBeginSweep(HcContext&) {}
void acTurbBeforeSolve(HcContext&) {}
void acTurbReport(HcContext&) {}
void acTurbWallBC(HcContext&) {}
void acTurbWallShear(HcContext&) {}
void uskLdisFromWDIS(HcContext&) {}
void uskCalcGamWDIS(HcContext&) {}
void uskAddWDISSource(HcContext&) {}
// The cell's own GamG serves for every face; the direction argument is ignored.
double acTurbFaceGammaSt(HcContext& c, std::int32_t, std::int32_t ix, std::int32_t iy,
                         std::int32_t iz) {
  return c.stkWork.GamG(ix, iy, iz);
}

// ---- free-surface (VOF) models --------------------------------------------------------------

void uskVOFBalance(HcContext&, int) {}
void uskVOFLeeCoefTime(HcContext&) {}
void stkVOFBalance(HcContext&, int) {}
void stkVOFLeeCoefTime(HcContext&) {}
void uskVOFPropInit(HcContext&) {}
void uskVOFPropInitExtra(HcContext&) {}
void stkVOFPropInit(HcContext&) {}
void stkVOFPropInitExtra(HcContext&) {}
void uskWriteCoefLee(HcContext&) {}
void uskWriteCoefLeeLine(HcContext&) {}
void stkVOFTemReport(HcContext&) {}
// Conductance over the distance d, the same for every side: GamG 0.5 and d 0.25 give 2. The caller
// must pass a nonzero d.
double stkVOFWallConductance(HcContext& c, const CvPos& at, std::int32_t, std::int32_t,
                             std::int32_t, double d) {
  return c.stkWork.GamG(at.ix, at.iy, at.iz) / d;
}
double stkVOFWallConductance(HcContext& c, std::int32_t sx, std::int32_t sy, std::int32_t sz,
                             double d) {
  return stkVOFWallConductance(c, acCurrentCV(c), sx, sy, sz, d);
}
void stkVOFTempBCMassOnly(HcContext&, const CvPos&, double, std::int32_t, std::int32_t,
                          std::int32_t) {}
void stkVOFTempBCMassOnly(HcContext& c, double A, std::int32_t dix, std::int32_t diy,
                          std::int32_t diz) {
  stkVOFTempBCMassOnly(c, acCurrentCV(c), A, dix, diy, diz);
}

// ---- other physical models and the porous (FS) models ---------------------------------------

void omInitModels(HcContext&) {}
void omListingHook(UnitTable&) {}
void omReadModels(HcContext&) {}
void omAfterGrid(HcContext&) {}

void omInitFields(HcContext& c) {
  bool ldpm = false;
  // Both tests are needed: the key has to be found and its value has to be true.
  if (acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsUseLDPM", ldpm) && ldpm)
    acStopNotAvailable(c, "IsUseLDPM", "T");
}

void omPrintModels(HcContext&) {}
void omFinishModels(HcContext&) {}
void omBeforeTimeLoop(HcContext&) {}
void omBeforeTimeStep(HcContext&) {}
void omAfterTimeStep(HcContext&) {}
void omBeforeSweep(HcContext&) {}
void omMHDStep(HcContext&) {}
void omAfterSolve(HcContext&) {}
void omBeforeSave(HcContext&) {}
void omEndRun(HcContext&) {}
void omFveHook(HcContext&) {}
void omAddSources(HcContext&) {}
bool omCheckMeltPhi(HcContext&, std::int32_t) {
  return false;
}
void prpBindH2(HcContext&, std::string_view, VariantFn&) {}

void acBindFSModelKinds(HcContext& c) {
  const std::int32_t n = c.cas.Main.NoFSModel;
  if (n > 0) acStopNotAvailable(c, "NoFSModel", std::to_string(n));
}

void acFSModelsOnAlloc(HcContext&) {}
void acFSModelsOnFree(HcContext&) {}
void acPrintFSModels(HcContext&) {}
void acSetFSModelCellValue(HcContext&) {}
void acCallAllFSModels(HcContext&, int) {}

// Model numbers start at 1. With a number out of range or no routine set, value and vec keep what
// the caller had in them. Otherwise both are overwritten from c.fscall, and the routine must set
// Value and Vec there itself, since the incoming values are not handed to it.
void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& value,
                   std::array<float, 3>& vec) {
  if (model < 1 || model > c.cas.FSmodel.size()) return;
  AcFSCall& f = c.fscall;
  f.Model = model;
  const FSModelProc proc = c.cas.FSmodel(model).ModelProc;
  if (proc == nullptr) return;
  f.Stage = stage;
  f.at = at;
  proc(c, model);
  value = f.Value;
  vec = f.Vec;
}

void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& out1,
                   float& out2) {
  // Seeded with out2 so that it survives when no routine runs: with model 0 and out2 = 3, vec[0]
  // is still 3 on return.
  std::array<float, 3> vec{out2, 0.0f, 0.0f};
  acCallFSModel(c, model, stage, at, out1, vec);
  out2 = vec[0];
}

void acCallFSModel(HcContext& c, std::int32_t model, int stage, float& value,
                   std::array<float, 3>& vec) {
  acCallFSModel(c, model, stage, acCurrentCV(c), value, vec);
}

void acCallFSModel(HcContext& c, std::int32_t model, int stage, float& out1, float& out2) {
  acCallFSModel(c, model, stage, acCurrentCV(c), out1, out2);
}

// A number out of range is ignored without an error; a null proc turns the model's calls off.
void acSetFSModelProc(HcContext& c, std::int32_t model, FSModelProc proc) {
  if (model >= 1 && model <= c.cas.FSmodel.size()) c.cas.FSmodel(model).ModelProc = proc;
}

// A number out of range gives mode 0.
std::int32_t acFSModelMassMode(HcContext& c, std::int32_t model) {
  if (model < 1 || model > c.cas.FSmodel.size()) return 0;
  return c.cas.FSmodel(model).MassMode;
}
void acL2CellSideIn(HcContext&) {}
void acL2CellSideOut(HcContext&) {}

// ---- user formulas and user routines ----------------------------------------------------------

void acCompileMyForm(HcContext&) {}
void acBindMyFormNames(HcContext&) {}

// Formula variants stop before the run (acPrintVariant) until the formulas are evaluated.
void acRunMyForm(HcContext&, const ft::TByteCode&, const CvPos&, float& value, std::string_view) {
  // Set even though nothing is evaluated, so the caller never reads an old value.
  value = 0.0f;
}
void acRunMyForm(HcContext&, const ft::TByteCode&, std::int32_t, float& value, std::string_view) {
  value = 0.0f;
}

void acWriteUserSensors(HcContext&, std::int32_t) {}
void acWriteUserScalars(HcContext&) {}

}  // namespace hc
