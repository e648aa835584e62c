/*
 * Links the case to its models: it settles the turbulence model, binds and calls the routines of
 * the porous models, and runs compiled user formulas. A porous model needs its routine in
 * ModelProc, which acSetFSModelProc supplies for user kinds and acBindFSModelKinds for built-in
 * ones. Calls then pass through the one shared record c.fscall, which carries model, stage and
 * position in and the answers out. Formulas likewise share c.form, whose clock is refreshed before
 * a run. Problems are reported through acError, and several routines end with the collective
 * acCheckErrors.
 */
#include "core/case/acCore.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "casefile/models.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "core/grid/stkGridState.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

constexpr int kMsgNotAvailable = 420;
// The stages of the porous models' routines at the field allocation and at the release.
constexpr int kFSStageAlloc = 0;
// The stage numbers are an agreement with the model routines, which receive them through c.fscall,
// so a number cannot be changed here alone.
constexpr int kFSStageFree = 1;

}  // namespace

// Ends in the collective check, so in a parallel run all processes have to arrive here together.
void acStopNotAvailable(HcContext& c, std::string_view name, std::string_view detail) {
  acError(c, acMsg(c.msg, kMsgNotAvailable), name, detail);
  acCheckErrors(c);
}

// A BS patch needs its wall flag, while an FS face counts as a wall without it; an inactive patch
// of either type does not.
bool acIsWallPatch(const TPatch& p) {
  return p.active != 0 && ((p.Type == cf::kObjBS && p.IsWall) || p.Type == cf::kObjFSFace);
}

// The roughness is looked up under the patch name with ".HR" added, so a patch named Floor uses
// "Floor.HR". Without such a datum the value is 0 and the flag false.
void acReadPatchHR(const HcContext& c, const TPatch& p, AcPatchRoughness& w) {
  w.HRPatch = 0;
  w.IsHRPatch = acGetRSpeDat(c.cas.SpeDat, c.tools.os, ft::trim(p.Name) + ".HR", w.HRPatch);
  if (!w.IsHRPatch) w.HRPatch = 0;
}

// ---- turbulence models ------------------------------------------------------------------------

void acTurbRead(HcContext& c) {
  AcCase& s = c.cas;
  // The defaults are set before the branch below, so they hold for both ways of reading, and a
  // reader can replace them.
  for (TVariant& v : s.SigmaTur.e) acSetVariantConst(v, 1.0f);
  acSetVariantConst(s.NuTVar, 0.0f);
  std::int32_t& model = c.turb.TurbModel;
  model = 0;
  if (acHasModel(c.models, kTurbFramework)) {
    // With the framework present its readers take over completely, and the key lookup and
    // broadcast below are skipped.
    for (AcRunEvents* m : c.models.events) m->readTurbulence(c);
    return;
  }
  // The other keys of the section belong to the models' own readers.
  if (c.run.MyID == 0 && acKidSeekSection(c, "Turbulence")) {
    while (acKidNextLine(c)) acKidGetInt(c, "TurbModel", model);
  }
  // Process 0 alone has read the section; a case without it leaves the number at 0, which asks for
  // no model.
  acBcastInt(c.run, model);
  // Comes after the broadcast so that every process tests the same number.
  if (model != 0) acRequireModel(c, "TurbModel", std::to_string(model));
}

TurbSweepState acTurbSweepState(const HcContext& c) {
  const AcRun& r = c.loop;
  return {r.iSweep, c.turb.TurbModel, r.set.SweepBeforeKE, r.set.NoSmoSweepKE};
}

// ---- the porous (FS) models --------------------------------------------------------------------

namespace {

constexpr int kMsgTitle = 2;
constexpr int kMsgMassSource = 3;
constexpr int kMsgNoParam = 129;
constexpr int kMsgBadProc = 133;
constexpr int kMsgNoProc = 134;
constexpr int kMsgBadKind = 135;
// The stages of the listing and of the porosity of a cell; the longest parameter name looked up.
constexpr int kFSStagePrint = 3;
constexpr int kFSStageCellValue = 6;
constexpr int kFSStageTubes = 9;
constexpr std::size_t kParamNameMax = 100;
// The built-in kinds, in the order they are tried.
constexpr std::string_view kKinds[] = {"FINE_PINS", "PERF_PLATE", "THROT_PLATE", "PLAIN_PINS",
                                       "POR_BALL"};
// The listing names of MassMode 0..3.
constexpr std::string_view kMassModes[] = {"None    ", "Default ", "Chemical", "HeatBL  "};

// Model numbers count from 1, so 0 (no model) fails here too. The test must come before any use of
// the number as a table index.
bool inTable(const HcContext& c, std::int32_t model) {
  return model >= 1 && model <= c.cas.FSmodel.size();
}

// A user kind exactly: "$$VF" blank-padded.
bool userKind(const TFSModel& f) {
  return ft::trimr(f.NameVF) == cf::kUserRoutineName;
}

// The model's routine at the position c.fscall holds; the answers into value and vec.
void callFSModel(HcContext& c, std::int32_t model, int stage, float& value,
                 std::array<float, 3>& vec) {
  // The model number is stored before the routine runs because acGetFSParam takes the parameter
  // prefix from it. Without a routine the function returns early and leaves the caller's value and
  // vec as they were.
  AcFSCall& f = c.fscall;
  f.Model = model;
  const FSModelProc proc = c.cas.FSmodel(model).ModelProc;
  if (proc == nullptr) return;
  f.Stage = stage;
  proc(c, model);
  value = f.Value;
  vec = f.Vec;
}

// The porosity of structured CVs from stage 6, but where the CV map marks no gradient (bit 0).
void stkCellValues(HcContext& c) {
  const StkGridState& s = c.stk;
  const cf::Array3<std::int8_t>& mfs = s.g.ModelFS;
  float* porous = c.marr.s.Porous.span().data();
  const std::int32_t* map = s.mapcv.span().data();
  // A case without a model map, porosity field or CV map has nothing to set, and the loop relies
  // on all three.
  if (mfs.span().empty() || porous == nullptr || map == nullptr) return;
  for (i32 iz = s.R[2].IDF; iz <= s.R[2].IDL; ++iz)
    for (i32 iy = s.R[1].IDF; iy <= s.R[1].IDL; ++iy)
      for (i32 ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix) {
        const i32 m = mfs(ix, iy, iz);
        // One offset serves both the CV map and the porosity array, while the model map is read by
        // its three indices.
        const std::ptrdiff_t p = s.held(ix, iy, iz);
        if (m == 0 || (map[p] & kMapEmpty) != 0) continue;
        float value = 0.0f;
        // The present porosity is the starting value, so a CV whose model has no routine gets the
        // same number back.
        std::array<float, 3> vec{porous[p], 0.0f, 0.0f};
        acCallFSModel(c, m, kFSStageCellValue, CvPos{ix, iy, iz, p}, value, vec);
        porous[p] = vec[0];
      }
}

// The porosity of unstructured local cells from stage 6.
void uskCellValues(HcContext& c) {
  const UskArray<std::int8_t>& mfs = c.ugrid.grid.usmodelfs;
  cf::Array<float, 2>& porous = c.marr.u.Porous;
  if (mfs.empty() || !porous.allocated()) return;
  // The two arrays may cover different cells, so only the overlap is visited: porosity on 1..120
  // and models on 1..100 give 1..100, and no overlap gives no pass.
  const i32 lo = std::max<i32>(porous.lo(0), mfs.lo()), hi = std::min<i32>(porous.hi(0), mfs.hi());
  for (i32 P = lo; P <= hi; ++P) {
    const i32 m = mfs(P);
    if (m == 0) continue;
    float value = 0.0f;
    // As in the structured case, the present porosity is put in first, so it survives when no
    // routine answers.
    std::array<float, 3> vec{porous(P, 1), 0.0f, 0.0f};
    acCallFSModel(c, m, kFSStageCellValue, P, value, vec);
    porous(P, 1) = vec[0];
  }
}

}  // namespace

bool acGetFSParam(HcContext& c, std::string_view key, float& value, bool required) {
  // Cleared first, so a parameter that is not found gives 0 whether or not it is required.
  value = 0.0f;
  const AcCase& s = c.cas;
  // The full name is the current model's name, a dot and the key: model Core with key Por looks
  // for "Core.Por". The model is the one last stored in c.fscall, so this is meant to be called
  // from within a model routine.
  std::string name =
      (inTable(c, c.fscall.Model) ? ft::trimr(s.FSmodel(c.fscall.Model).Name) : std::string()) +
      "." + std::string(key);
  if (name.size() > kParamNameMax) name.resize(kParamNameMax);
  for (std::int32_t i = 1; i <= s.FSParamName.size(); ++i)
    if (ft::comparestr(s.FSParamName(i), name, c.tools.os)) {
      value = s.FSParamVal(i);
      return true;
    }
  // The required flag decides only whether the absence is reported; the result is false either
  // way.
  if (required) acError(c, acMsg(c.msg, kMsgNoParam), " " + name, " ");
  return false;
}

// The first match wins, and 0 for an unknown name is a number that inTable rejects.
std::int32_t acFindFSModel(const HcContext& c, std::string_view name) {
  for (std::int32_t i = 1; i <= c.cas.FSmodel.size(); ++i)
    if (ft::comparestr(c.cas.FSmodel(i).Name, name, c.tools.os)) return i;
  return 0;
}

void acBindFSModelKinds(HcContext& c) {
  AcCase& s = c.cas;
  for (std::int32_t i = 1; i <= s.FSmodel.size(); ++i) {
    TFSModel& f = s.FSmodel(i);
    if (userKind(f)) {
      // A user kind must have received its routine through acSetFSModelProc before this point.
      if (f.ModelProc == nullptr) acError(c, acMsg(c.msg, kMsgNoProc), ft::trimr(f.Name), " ");
      // Going on to the next model lets one pass report the problems of several, before the check
      // after the loop.
      continue;
    }
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](std::string_view k) {
      return ft::comparestr(f.NameVF, k, c.tools.os);
    });
    if (kind == std::end(kKinds)) {
      acError(c, acMsg(c.msg, kMsgBadKind), ft::trimr(f.NameVF), " ");
      continue;
    }
    // The kind may be known by name while the registered models offer no routine for it; that case
    // is told apart from an unknown kind.
    f.ModelProc = acPorousKindRoutine(c.models, *kind);
    if (f.ModelProc == nullptr) acStopNotAvailable(c, *kind, "NameVF");
  }
  acCheckErrors(c);
}

void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& value,
                   std::array<float, 3>& vec) {
  if (!inTable(c, model)) return;
  c.fscall.at = at;
  // The position and the cell number exclude each other: each overload resets the other one, so a
  // routine does not see a place left from an earlier call.
  c.fscall.cell = 0;
  callFSModel(c, model, stage, value, vec);
}

void acCallFSModel(HcContext& c, std::int32_t model, int stage, std::int32_t cell, float& value,
                   std::array<float, 3>& vec) {
  if (!inTable(c, model)) return;
  c.fscall.at = CvPos{};
  c.fscall.cell = cell;
  callFSModel(c, model, stage, value, vec);
}

void acCallFSModel(HcContext& c, std::int32_t model, int stage, const CvPos& at, float& out1,
                   float& out2) {
  // The second output is also an input: its value goes in as the first component and comes back
  // unchanged when no routine runs.
  std::array<float, 3> vec{out2, 0.0f, 0.0f};
  acCallFSModel(c, model, stage, at, out1, vec);
  out2 = vec[0];
}

// Uses the model, position and cell already in c.fscall, so the caller must have set them.
void acCallFSModelR8(HcContext& c, int stage, float& value, std::array<float, 3>& vec, double) {
  if (inTable(c, c.fscall.Model)) callFSModel(c, c.fscall.Model, stage, value, vec);
}

void acFSModelTubesPerArea(HcContext& c, float& value, double x) {
  // The routine needs some place to work at, so the first cell of the range is used, by number on
  // an unstructured grid and by three indices on a structured one.
  if (c.cas.IsUnstructured) {
    c.fscall.at = CvPos{};
    c.fscall.cell = c.ugrid.grid.IsCVF;
  } else {
    const StkGridState& s = c.stk;
    const i32 ix = s.R[0].ISF, iy = s.R[1].ISF, iz = s.R[2].ISF;
    c.fscall.at = CvPos{ix, iy, iz, s.held(ix, iy, iz)};
    c.fscall.cell = 0;
  }
  float r = 0.0f;
  // Starts at zero, so the result is 0 when the current model is not in the table or has no
  // routine.
  std::array<float, 3> vec{};
  acCallFSModelR8(c, kFSStageTubes, r, vec, x);
  value = vec[0];
}

// The calls carry an empty position and their answers are dropped, so this suits stages that
// concern a model as a whole and not a cell.
void acCallAllFSModels(HcContext& c, int stage) {
  for (std::int32_t model = 1; model <= c.cas.FSmodel.size(); ++model) {
    float value = 0.0f;
    std::array<float, 3> vec{};
    acCallFSModel(c, model, stage, CvPos{}, value, vec);
  }
}

void acFSModelsOnAlloc(HcContext& c) {
  acCallAllFSModels(c, kFSStageAlloc);
  // Checked once after all models have run, so errors from several of them are reported together.
  acCheckErrors(c);
}

void acFSModelsOnFree(HcContext& c) {
  acCallAllFSModels(c, kFSStageFree);
}

void acSetFSModelCellValue(HcContext& c) {
  if (c.cas.Main.NoFSModel <= 0) return;
  if (c.cas.IsUnstructured) {
    uskCellValues(c);
  } else {
    stkCellValues(c);
  }
}

void acPrintFSModels(HcContext& c) {
  const AcCase& s = c.cas;
  if (s.Main.NoFSModel <= 0) return;
  acPrintHeader(c, 40, ft::trimr(acMsg(c.msg, kMsgTitle)));
  for (std::int32_t i = 1; i <= s.FSmodel.size(); ++i) {
    const TFSModel& f = s.FSmodel(i);
    const std::string name = ft::trimr(f.Name);
    acPrintHeader(c, 40, ft::fwrite("(a,i2,a,a,a)", {" FS(", i, "): ", "\"", name + "\" "}));
    float value = 0.0f;
    std::array<float, 3> vec{};
    // The routine gets its print stage between the model's header and its items; the values it
    // returns are not used.
    acCallFSModel(c, i, kFSStagePrint, CvPos{}, value, vec);
    // Guards the table lookup below: a MassMode outside 0..3 prints question marks instead of
    // indexing past the four names.
    const bool known = f.MassMode >= 0 && f.MassMode <= 3;
    acPrintItemText(c, ft::trimr(acMsg(c.msg, kMsgMassSource)),
                    known ? kMassModes[f.MassMode] : "????????");
    std::string prefix = name;
    ft::toupper(prefix, c.tools.os);
    for (std::int32_t k = 1; k <= s.FSParamName.size(); ++k) {
      std::string p = ft::trimr(s.FSParamName(k));
      std::string u = p;
      ft::toupper(u, c.tools.os);
      // Both sides are upper-cased for the comparison only. For model Core the parameter
      // "CORE.Por" matches and is listed as ".Por", in its own spelling.
      if (u.rfind(prefix, 0) == 0)
        acPrintItemReal(c, p.substr(prefix.size()), ' ', s.FSParamVal(k), " ");
    }
  }
}

void acSetFSModelProc(HcContext& c, std::int32_t model, FSModelProc proc) {
  // The table test stands first, so the model is looked up only with a valid number. Built-in
  // kinds are refused because acBindFSModelKinds chooses their routines.
  if (!inTable(c, model) || !userKind(c.cas.FSmodel(model))) {
    acError(c, acMsg(c.msg, kMsgBadProc), "IFS= " + std::to_string(model), " ");
    return;
  }
  c.cas.FSmodel(model).ModelProc = proc;
}

std::int32_t acFSModelMassMode(HcContext& c, std::int32_t model) {
  // An unknown model gives 0, the same as the mode listed as "None".
  if (!inTable(c, model)) return 0;
  return c.cas.FSmodel(model).MassMode;
}

// ---- user formulas ----------------------------------------------------------------------------

namespace {

constexpr int kMsgFormulaFailed = 48;

// The run's clock as the formulas read it.
void setclock(HcContext& c) {
  // Formulas see the time in single precision. It is copied before each run or block, so a formula
  // cannot work with the time of an earlier step.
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
  // One clock setting serves the whole block, since all its points belong to the same moment.
  setclock(c);
  const ft::BcBlockResult r = ft::bcrunblock(c.form.calc, code, lines, values);
  if (r.code != 0) failed(c, r.code, text);
}

void acAddFormPoint(std::vector<ft::BcLine>& lines, std::int32_t i1, std::int32_t i2,
                    std::int32_t i3) {
  // Only the last line is tried, so points should arrive with the first index running fastest. The
  // points (3,1,1), (4,1,1) and (6,1,1) give a line from 3 with two points and a new line at 6.
  if (!lines.empty()) {
    ft::BcLine& l = lines.back();
    // The sum is formed in 64 bits, so a line ending near the largest 32-bit index does not
    // overflow.
    if (l.i2 == i2 && l.i3 == i3 && std::int64_t{l.i1} + l.n == i1) {
      ++l.n;
      return;
    }
  }
  lines.push_back({i1, i2, i3, 1});
}

}  // namespace hc
