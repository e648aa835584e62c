#include "core/case/acPorous.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <variant>

#include "casefile/models.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/case/acCase.h"
#include "core/case/acCore.h"
#include "core/case/acKid.h"
#include "core/grid/stkGridState.h"

namespace hc {

namespace {

constexpr int kMsgIndexBounds = 25;
// Degrees to radians as the models were tuned with.
constexpr float kDegree = 0.017453333f;

using RotPart = std::pair<std::array<float, 3> TFSModel::*, std::size_t>;

// A key of a model record and the field it sets.
struct ModelKey {
  std::string_view key;
  std::variant<std::string TFSModel::*, std::int32_t TFSModel::*, float TFSModel::*, RotPart> field;
};

const ModelKey kModelKeys[] = {
    {"Name", &TFSModel::Name},
    {"NameVF", &TFSModel::NameVF},
    {"MassMode", &TFSModel::MassMode},
    {"L2Name", &TFSModel::L2Name},
    {"RotAngle", &TFSModel::RotAngle},
    {"RotDir", &TFSModel::RotDir},
    {"RotSBody.X", RotPart{&TFSModel::RotSBody, 0}},
    {"RotSBody.Y", RotPart{&TFSModel::RotSBody, 1}},
    {"RotSBody.Z", RotPart{&TFSModel::RotSBody, 2}},
    {"ROTBCENTRE.X", RotPart{&TFSModel::ROTBCENTRE, 0}},
    {"ROTBCENTRE.Y", RotPart{&TFSModel::ROTBCENTRE, 1}},
    {"ROTBCENTRE.Z", RotPart{&TFSModel::ROTBCENTRE, 2}},
};

// The index of the line is a number in 1..n; 0 is message 26 (by the indexed readers), another
// number outside message 25. Either way nothing is stored.
bool inside(HcContext& c, std::string_view key, std::int32_t index, std::int32_t n) {
  if (index == 0) return false;
  if (index >= 1 && index <= n) return true;
  acError(c, acMsg(c.msg, kMsgIndexBounds), key, " ", true);
  return false;
}

// Offers the current line to the key; true when it was the key's.
bool readfield(HcContext& c, const ModelKey& k, CaseTable<TFSModel>& t) {
  struct Get {
    HcContext& c;
    const ModelKey& k;
    CaseTable<TFSModel>& t;
    bool operator()(std::string TFSModel::*m) const {
      std::int32_t i = 0;
      std::string v;
      if (!acKidGetIndexedChar(c, k.key, i, v, cf::kPorousNameLen)) return false;
      if (inside(c, k.key, i, t.size())) t(i).*m = v;
      return true;
    }
    bool operator()(std::int32_t TFSModel::*m) const {
      std::int32_t i = 0, v = 0;
      if (!acKidGetIndexedInt(c, k.key, i, v)) return false;
      if (inside(c, k.key, i, t.size())) t(i).*m = v;
      return true;
    }
    bool operator()(float TFSModel::*m) const {
      std::int32_t i = 0;
      float v = 0;
      if (!acKidGetIndexedReal(c, k.key, i, v)) return false;
      if (inside(c, k.key, i, t.size())) t(i).*m = v;
      return true;
    }
    bool operator()(RotPart m) const {
      std::int32_t i = 0;
      float v = 0;
      if (!acKidGetIndexedReal(c, k.key, i, v)) return false;
      if (inside(c, k.key, i, t.size())) (t(i).*m.first)[m.second] = v;
      return true;
    }
  };
  return std::visit(Get{c, k, t}, k.field);
}

// Process 0: the models, then (a second pass, so that the order of the lines does not matter)
// the parameters.
void readsection(HcContext& c) {
  AcCase& s = c.cas;
  acKidFindSection(c, cf::kSectionPorous);
  while (acKidNextLine(c))
    for (const ModelKey& k : kModelKeys)
      if (readfield(c, k, s.FSmodel)) break;
  if (!s.FSParamName.allocated) return;
  acKidFindSection(c, cf::kSectionPorous);
  while (acKidNextLine(c)) {
    std::int32_t i = 0;
    std::string name;
    float v = 0;
    if (acKidGetIndexedChar(c, "ParamName", i, name, cf::kPorousParamNameLen)) {
      if (inside(c, "ParamName", i, s.FSParamName.size())) s.FSParamName(i) = name;
    } else if (acKidGetIndexedReal(c, "ParamVal", i, v)) {
      if (inside(c, "ParamVal", i, s.FSParamVal.size())) s.FSParamVal(i) = v;
    }
  }
}

void bcastmodel(const NtRun& r, TFSModel& f) {
  acBcastString(r, f.Name);
  acBcastString(r, f.NameVF);
  acBcastString(r, f.L2Name);
  acBcastInt2(r, f.MassMode, f.RotDir);
  acBcastReal(r, f.RotAngle);
  acBcastReal3(r, f.RotSBody[0], f.RotSBody[1], f.RotSBody[2]);
  acBcastReal3(r, f.ROTBCENTRE[0], f.ROTBCENTRE[1], f.ROTBCENTRE[2]);
}

// The flow fraction of every cell at the initial state: 0 in a cell of structure material alone,
// else 1 (a CV of no material, as the boundary CVs of the structured grid are, keeps 1: its faces
// with the flow keep their whole conductance); the old levels start from it, unless the restart
// gave them back.
void initporosity(HcContext& c) {
  const bool unsteady = !c.cas.Main.isSteady && !c.loop.set.IsTimeRestart;
  if (c.cas.IsUnstructured) {
    AcUskModelArrays& a = c.marr.u;
    if (!a.Porous.allocated()) return;
    const UskGrid& g = c.ugrid.grid;
    for (std::int32_t i = a.Porous.lo(0); i <= a.Porous.hi(0); ++i)
      a.Porous(i, 1) = g.usmatf(i) == 0 && g.usmats(i) != 0 ? 0.0f : 1.0f;
    for (cf::Array<float, 2>* old : {&a.PorousOld, &a.PorousOld_2})
      if (unsteady && old->allocated()) *old = a.Porous;
    return;
  }
  AcStkModelArrays& a = c.marr.s;
  if (a.Porous.empty()) return;
  const std::span<float> porous = a.Porous.span();
  const std::span<const std::int32_t> map = c.stk.mapcv.span();
  // Without the flag words (a grid not read yet) every CV counts as flow.
  const bool flags = map.size() == porous.size();
  for (std::size_t q = 0; q < porous.size(); ++q)
    porous[q] = flags && (map[q] & (kMapFlow | kMapStruct)) == kMapStruct ? 0.0f : 1.0f;
  for (cf::Array3<float>* old : {&a.PorousOld, &a.PorousOld_2})
    if (unsteady && !old->empty()) std::copy(porous.begin(), porous.end(), old->span().begin());
}

}  // namespace

void acReadPorousModels(HcContext& c) {
  AcCase& s = c.cas;
  const cf::KidMain& m = s.Main;
  if (m.NoFSModel == 0) return;
  if (!acAllocTable(c, s.FSmodel, m.NoFSModel, "FSmodel")) return;
  if (m.NoFSParam != 0 && !(acAllocTable(c, s.FSParamName, m.NoFSParam, "FSParam") &&
                            acAllocTable(c, s.FSParamVal, m.NoFSParam, "FSParam")))
    return;
  if (c.run.MyID == 0) readsection(c);
  for (std::int32_t i = 1; i <= s.FSmodel.size(); ++i) bcastmodel(c.run, s.FSmodel(i));
  if (s.FSParamName.allocated) {
    for (std::string& n : s.FSParamName.e) acBcastString(c.run, n);
    acBcastRealArr(c.run, s.FSParamVal.e, s.FSParamVal.size());
  }
  for (TFSModel& f : s.FSmodel.e) {
    if (f.RotDir == 0) continue;
    const float a = f.RotAngle * kDegree;
    f.CosRot = std::cos(a);
    f.SinRot = std::sin(a);
    f.Cos2Rot = f.CosRot * f.CosRot;
    f.SinCosRot = f.CosRot * f.SinRot;
    f.Sin2Rot = f.SinRot * f.SinRot;
  }
}

void acFSModelsInit(HcContext& c) {
  constexpr int kFSStageInit = 2;
  acCallAllFSModels(c, kFSStageInit);
  initporosity(c);
  acCheckErrors(c);
}

}  // namespace hc
