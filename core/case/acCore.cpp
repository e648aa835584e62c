#include "core/case/acCore.h"

#include <cstdint>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgNotAvailable = 420;
// The stages of the porous models' routines at the field allocation and at the release.
constexpr int kFSStageAlloc = 0;
constexpr int kFSStageFree = 1;

}  // namespace

void acStopNotAvailable(HcContext& c, std::string_view name, std::string_view detail) {
  acError(c, acMsg(c.msg, kMsgNotAvailable), name, detail);
  acCheckErrors(c);
}

bool acIsWallPatch(const TPatch& p) {
  return p.active != 0 && ((p.Type == cf::kObjBS && p.IsWall) || p.Type == cf::kObjFSFace);
}

void acReadPatchHR(const HcContext& c, const TPatch& p, AcPatchRoughness& w) {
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
  model = 0;
  if (acHasModel(c.models, kTurbFramework)) {
    for (AcRunEvents* m : c.models.events) m->readTurbulence(c);
    return;
  }
  // The other keys of the section belong to the models' own readers.
  if (c.run.MyID == 0 && acKidSeekSection(c, "Turbulence")) {
    while (acKidNextLine(c)) acKidGetInt(c, "TurbModel", model);
  }
  acBcastInt(c.run, model);
  if (model != 0) acRequireModel(c, "TurbModel", std::to_string(model));
}

TurbSweepState acTurbSweepState(const HcContext& c) {
  const AcRun& r = c.loop;
  return {r.iSweep, c.turb.TurbModel, r.set.SweepBeforeKE, r.set.NoSmoSweepKE};
}

// ---- other physical models and the porous (FS) models ---------------------------------------

void acCheckParticleModel(HcContext& c) {
  bool ldpm = false;
  if (acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsUseLDPM", ldpm) && ldpm)
    acRequireModel(c, "IsUseLDPM", "T");
}

void acBindFSModelKinds(HcContext& c) {
  const std::int32_t n = c.cas.Main.NoFSModel;
  if (n > 0) acRequireModel(c, "NoFSModel", std::to_string(n));
}

namespace {

// The model's routine at the position f holds; the answers into value and vec.
void callFSModel(HcContext& c, std::int32_t model, int stage, float& value,
                 std::array<float, 3>& vec) {
  AcFSCall& f = c.fscall;
  f.Model = model;
  const FSModelProc proc = c.cas.FSmodel(model).ModelProc;
  if (proc == nullptr) return;
  f.Stage = stage;
  proc(c, model);
  value = f.Value;
  vec = f.Vec;
}

}  // namespace

void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& value,
                   std::array<float, 3>& vec) {
  if (model < 1 || model > c.cas.FSmodel.size()) return;
  c.fscall.at = at;
  c.fscall.cell = 0;
  callFSModel(c, model, stage, value, vec);
}

void acCallFSModel(HcContext& c, std::int32_t model, int stage, std::int32_t cell, float& value,
                   std::array<float, 3>& vec) {
  if (model < 1 || model > c.cas.FSmodel.size()) return;
  c.fscall.at = CvPos{};
  c.fscall.cell = cell;
  callFSModel(c, model, stage, value, vec);
}

void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& out1,
                   float& out2) {
  std::array<float, 3> vec{out2, 0.0f, 0.0f};
  acCallFSModel(c, model, stage, at, out1, vec);
  out2 = vec[0];
}

void acCallAllFSModels(HcContext& c, int stage) {
  for (std::int32_t model = 1; model <= c.cas.FSmodel.size(); ++model) {
    float value = 0.0f;
    std::array<float, 3> vec{};
    acCallFSModel(c, model, stage, CvPos{}, value, vec);
  }
}

void acFSModelsOnAlloc(HcContext& c) {
  acCallAllFSModels(c, kFSStageAlloc);
  acCheckErrors(c);
}

void acFSModelsOnFree(HcContext& c) {
  acCallAllFSModels(c, kFSStageFree);
}

void acSetFSModelCellValue(HcContext& c) {
  if (c.cas.Main.NoFSModel > 0) acStopNotAvailable(c, "acSetFSModelCellValue", "");
}

void acPrintFSModels(HcContext& c) {
  if (c.cas.Main.NoFSModel > 0) acStopNotAvailable(c, "acPrintFSModels", "");
}

void acSetFSModelProc(HcContext& c, std::int32_t model, FSModelProc proc) {
  if (model >= 1 && model <= c.cas.FSmodel.size()) c.cas.FSmodel(model).ModelProc = proc;
}

std::int32_t acFSModelMassMode(HcContext& c, std::int32_t model) {
  if (model < 1 || model > c.cas.FSmodel.size()) return 0;
  return c.cas.FSmodel(model).MassMode;
}

// ---- user formulas ----------------------------------------------------------------------------

namespace {

constexpr int kMsgFormulaFailed = 48;

// The run's clock as the formulas read it.
void setclock(HcContext& c) {
  c.form.Time = static_cast<float>(c.cur.Time);
  c.form.dTime = static_cast<float>(c.tgrid.dTime);
}

// A failure of a run: message 48 with the calculator's text and the quantity's name in quotes.
void failed(HcContext& c, int rc, std::string_view name) {
  acError(c, ft::trimr(acMsg(c.msg, kMsgFormulaFailed)),
          ft::bcerrortext(c.form.calc, rc, c.msg.ByteCode),
          "UserName= \"" + ft::trimr(name) + "\"");
}

// Runs the program at the position (i1, i2, i3).
void runform(HcContext& c, const ft::TByteCode& code, int i1, int i2, int i3, float& value,
             std::string_view name) {
  setclock(c);
  const int rc = ft::bcrun(c.form.calc, i1, i2, i3, code, value);
  if (rc != 0) failed(c, rc, name);
}

}  // namespace

void acRunMyForm(HcContext& c, const ft::TByteCode& code, const CvPos& at, float& value,
                 std::string_view text) {
  runform(c, code, at.ix, at.iy, at.iz, value, text);
}

// The cell stands in the first position index, where the structured grid has ix.
void acRunMyForm(HcContext& c, const ft::TByteCode& code, std::int32_t cell, float& value,
                 std::string_view text) {
  runform(c, code, cell, 0, 0, value, text);
}

void acRunMyFormLines(HcContext& c, const ft::TByteCode& code, std::span<const ft::BcLine> lines,
                      std::span<float> values, std::string_view text) {
  setclock(c);
  const ft::BcBlockResult r = ft::bcrunblock(c.form.calc, code, lines, values);
  if (r.code != 0) failed(c, r.code, text);
}

void acAddFormPoint(std::vector<ft::BcLine>& lines, std::int32_t i1, std::int32_t i2,
                    std::int32_t i3) {
  if (!lines.empty()) {
    ft::BcLine& l = lines.back();
    if (l.i2 == i2 && l.i3 == i3 && std::int64_t{l.i1} + l.n == i1) {
      ++l.n;
      return;
    }
  }
  lines.push_back({i1, i2, i3, 1});
}

}  // namespace hc
