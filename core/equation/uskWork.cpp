#include "core/equation/uskWork.h"

#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"

namespace hc {

namespace {

// The status of a failed reservation, as the allocation check reports it.
constexpr int kAllocFailed = 5014;

constexpr const char* kAxis[3] = {"X", "Y", "Z"};

// The direction whose structure diffusion array direction d uses: its own with more than one
// column, else the first of the others (in the order of the two below) that has more.
int gamSFrom(const std::array<std::int32_t, 3>& NF, int d) {
  if (NF[static_cast<std::size_t>(d)] > 1) return d;
  const int a = d == 0 ? 1 : 0;
  const int b = d == 2 ? 1 : 2;
  return NF[static_cast<std::size_t>(a)] > 1 ? a : b;
}

std::span<double> viewof(UskTable<double>& a) {
  return a.allocated() ? a.v.span() : std::span<double>{};
}

// Points the aliases at the given arrays and the linear system at them.
void point(UskWorkArrays& w, UskLES& L, UskTable<double>& Ap, UskTable<double>& Rp,
           UskTable<double>* Coef12, UskTable<double>& Apos, UskTable<double>& Aneg) {
  w.clApCur = viewof(Ap);
  w.clRpCur = viewof(Rp);
  if (Coef12 != nullptr) w.clCoef12Cur = viewof(*Coef12);
  w.fcAposCur = viewof(Apos);
  w.fcAnegCur = viewof(Aneg);
  L.clAp = w.clApCur;
  L.clRp = w.clRpCur;
  L.fcApos = w.fcAposCur;
  L.fcAneg = w.fcAnegCur;
}

}  // namespace

UskWorkNeeds uskWorkNeedsOf(const HcContext& c) {
  UskWorkNeeds n;
  const AcCase& cas = c.cas;
  const AcModel& m = c.model;
  n.IsFlow = m.IsFlow;
  n.IsVOFModel = m.IsVOFModel;
  n.IsConc = m.IsConc;
  n.ConcCount = m.ConcCount;
  n.isSteady = cas.Main.isSteady;
  n.ThreeLevel = m.TemporalSheme == TimeScheme::TTS_3LEVEL;
  n.IsPISO = cas.IsPISO;
  n.IsTimeRHIE_CHOW = c.ubody.IsTimeRHIE_CHOW;
  n.ModelRHIE_CHOW = c.ubody.ModelRHIE_CHOW;
  n.HasUG = {cas.PhiIdx.IUGX != 0, cas.PhiIdx.IUGY != 0, cas.PhiIdx.IUGZ != 0};
  n.HasVOF = cas.PhiIdx.IVOF != 0;
  n.IsPair = cas.Main.NoFSModel > 0 || (cas.PhiIdx.ITG != 0 && cas.PhiIdx.ITS != 0);
  for (const TPhiInfo& p : cas.PhiINFO.e)
    if (p.PairPHI != 0) n.IsPair = true;
  n.IsContRes = c.fields.IsContRes;
  n.NF = {c.uskr.NFX, c.uskr.NFY, c.uskr.NFZ};
  return n;
}

void uskInitWorkArrays(HcContext& c, const UskRanges& r, UskWorkArrays& w, UskLES& L) {
  const UskWorkNeeds& n = w.need;
  StkRegistry& reg = w.reg;
  const auto cell8 = [&](std::string_view name, UskTable<double>& a, bool wanted) {
    uskAllocCellArrayR8(c, reg, r, name, a, wanted);
  };
  const auto cell4 = [&](std::string_view name, UskTable<float>& a, bool wanted) {
    uskAllocCellArrayR4(c, reg, r, name, a, wanted);
  };
  const auto face8 = [&](std::string_view name, UskTable<double>& a, bool wanted) {
    uskAllocFaceArrayR8(c, reg, r, name, a, wanted);
  };
  const auto face4 = [&](std::string_view name, UskTable<float>& a, bool wanted) {
    uskAllocFaceArrayR4(c, reg, r, name, a, wanted);
  };
  // Over the boundary faces 1..IFBS_L + 1, outside the family.
  const auto boundary = [&](std::string_view name, UskTable<float>& a, std::int32_t cols) {
    return uskAllocArray(c, reg, name, a, 1, r.IFBS_L + 1, 1, cols, kAllocFailed);
  };
  const bool flow = n.IsFlow;
  const bool body = flow && n.ModelRHIE_CHOW;

  face8("fcDwork1", w.fcDwork1, true);
  face8("fcDwork2", w.fcDwork2, true);
  face8("fcDwork3", w.fcDwork3, true);
  cell8("clApG", w.G.clAp, true);
  cell8("clApS", w.S.clAp, true);
  cell8("clApZZ", w.ZZ.clAp, n.IsPair);
  cell8("clRpG", w.G.clRp, true);
  cell8("clRpS", w.S.clRp, true);
  cell8("clRpZZ", w.ZZ.clRp, n.IsPair);
  cell8("clFCOR", w.clFCOR, true);
  cell8("clCoef12G", w.G.clCoef12, true);
  cell8("clCoef12S", w.S.clCoef12, true);
  cell4("clGamG", w.clGamG, true);
  for (int d = 0; d < 3; ++d) {
    cell4(std::string("clGamS") + kAxis[d], w.clGamSXYZ[static_cast<std::size_t>(d)],
          n.NF[static_cast<std::size_t>(d)] > 1);
    w.clGamSFrom[static_cast<std::size_t>(d)] = gamSFrom(n.NF, d);
  }
  face8("fcAposG", w.G.fcApos, true);
  face8("fcAnegG", w.G.fcAneg, true);
  face8("fcAposS", w.S.fcApos, true);
  face8("fcAnegS", w.S.fcAneg, true);
  face8("fcMflow", w.fcMflow, flow);
  face8("fcVolflow", w.fcVolflow, flow && n.IsVOFModel);
  face8("fcVelFOLD_2", w.fcVelFOLD_2, flow && n.IsTimeRHIE_CHOW && n.ThreeLevel);
  face4("fcVelFTime", w.fcVelFTime, flow && n.IsTimeRHIE_CHOW);
  cell8("clDrho_dtau", w.clDrho_dtau, flow && !n.isSteady);
  face8("fcVolARG", w.fcVolARG, flow && n.IsVOFModel);
  // The boundary values of the volume flux are written before they are read; they start at 0
  // all the same, as every other array.
  if (flow && n.HasVOF && !boundary("fcVolFlowBV", w.fcVolFlowBV, 1)) return;
  face8("fcARG", w.fcARG, flow);
  cell8("clAPUXYZ", w.clAPUXYZ, flow);
  cell8("clMassCV", w.clMassCV, flow);
  for (int d = 0; d < 3; ++d)
    cell8(std::string("clSourceMINUS_") + kAxis[d], w.clSourceMINUS[static_cast<std::size_t>(d)],
          flow && n.HasUG[static_cast<std::size_t>(d)]);
  for (int d = 0; d < 3; ++d)
    cell8(std::string("clForceMINUS_") + kAxis[d], w.clForceMINUS[static_cast<std::size_t>(d)],
          body && n.HasUG[static_cast<std::size_t>(d)]);
  for (int d = 0; d < 3; ++d)
    cell8(std::string("clForcePLUS_") + kAxis[d], w.clForcePLUS[static_cast<std::size_t>(d)],
          body && n.HasUG[static_cast<std::size_t>(d)]);
  face8("fcForcePLUS_FACE", w.fcForcePLUS_FACE, body);
  face8("fcForceMINUS_FACE", w.fcForceMINUS_FACE, body);
  if (body &&
      !uskAllocArray(c, reg, "clForceBAL", w.clForceBAL, r.IpCVF, r.IpCVL, 6, 1, kAllocFailed))
    return;
  face4("fcContRes", w.fcContRes, n.IsContRes);
  uskAllocFaceTableR4(c, reg, r, "fcCoFlux", w.fcCoFlux, n.ConcCount, n.IsConc);
  if (n.IsConc && !boundary("bsCoFlux", w.bsCoFlux, n.ConcCount)) return;
  face8("fcApos_UXYZ", w.fcApos_UXYZ, n.IsPISO);
  face8("fcAneg_UXYZ", w.fcAneg_UXYZ, n.IsPISO);
  for (int d = 0; d < 3; ++d)
    cell8(std::string("clH_VEC") + kAxis[d], w.clH_VEC[static_cast<std::size_t>(d)],
          n.IsPISO && n.HasUG[static_cast<std::size_t>(d)]);
  for (int d = 0; d < 3; ++d)
    cell8(std::string("clCorr_UG") + kAxis[d], w.clCorr_UG[static_cast<std::size_t>(d)],
          n.IsPISO && n.HasUG[static_cast<std::size_t>(d)]);

  point(w, L, w.G.clAp, w.G.clRp, &w.G.clCoef12, w.G.fcApos, w.G.fcAneg);
  L.clFCOR = viewof(w.clFCOR);
  L.IsParallel = c.run.IsParallel;
}

void uskSetPhaseArrays(HcContext& c, UskWorkArrays& w, UskLES& L, int kind) {
  switch (kind) {
    case 1:
      point(w, L, w.S.clAp, w.S.clRp, &w.S.clCoef12, w.S.fcApos, w.S.fcAneg);
      return;
    case 2:
      acError(c, acMsg(c.msg, kMsgNoPhaseArrays), "Kind=2", " ");
      acCheckErrors(c);
      return;
    case 4:
      point(w, L, w.ZZ.clAp, w.ZZ.clRp, nullptr, w.G.fcApos, w.G.fcAneg);
      return;
    case 5:
      point(w, L, w.ZZ.clAp, w.ZZ.clRp, nullptr, w.S.fcApos, w.S.fcAneg);
      return;
    default:
      point(w, L, w.G.clAp, w.G.clRp, &w.G.clCoef12, w.G.fcApos, w.G.fcAneg);
  }
}

void uskFreeWorkArrays(UskWorkArrays& w, UskLES& L) {
  StkRegistry& reg = w.reg;
  for (UskTable<double>* a :
       {&w.fcDwork1, &w.fcDwork2, &w.fcDwork3, &w.G.clAp, &w.S.clAp, &w.ZZ.clAp, &w.G.clRp,
        &w.S.clRp, &w.ZZ.clRp, &w.clFCOR, &w.G.clCoef12, &w.S.clCoef12, &w.G.fcApos, &w.G.fcAneg,
        &w.S.fcApos, &w.S.fcAneg})
    uskFreeArray(reg, *a);
  uskFreeArray(reg, w.clGamG);
  // A borrowed array is its owner's: each of the three is released once, by its own entry.
  for (UskTable<float>& a : w.clGamSXYZ) uskFreeArray(reg, a);
  w.clGamSFrom = {0, 1, 2};
  for (UskTable<double>* a : {&w.fcMflow, &w.fcVelFOLD_2}) uskFreeArray(reg, *a);
  uskFreeArray(reg, w.fcVelFTime);
  for (UskTable<double>* a : {&w.clDrho_dtau, &w.fcVolflow, &w.fcVolARG}) uskFreeArray(reg, *a);
  uskFreeArray(reg, w.fcVolFlowBV);
  for (UskTable<double>* a : {&w.fcARG, &w.clMassCV, &w.clAPUXYZ}) uskFreeArray(reg, *a);
  for (auto* set : {&w.clSourceMINUS, &w.clForceMINUS, &w.clForcePLUS})
    for (UskTable<double>& a : *set) uskFreeArray(reg, a);
  for (UskTable<double>* a : {&w.fcForcePLUS_FACE, &w.fcForceMINUS_FACE, &w.clForceBAL})
    uskFreeArray(reg, *a);
  for (UskTable<float>* a : {&w.fcContRes, &w.fcCoFlux, &w.bsCoFlux}) uskFreeArray(reg, *a);
  for (UskTable<double>* a : {&w.fcApos_UXYZ, &w.fcAneg_UXYZ}) uskFreeArray(reg, *a);
  for (auto* set : {&w.clH_VEC, &w.clCorr_UG})
    for (UskTable<double>& a : *set) uskFreeArray(reg, a);
  w.clApCur = w.clRpCur = w.clCoef12Cur = w.fcAposCur = w.fcAnegCur = {};
  L.clAp = L.clRp = L.fcApos = L.fcAneg = {};
  L.clFCOR = {};
}

void uskInitWorkArrays(HcContext& c) {
  c.uskWork.need = uskWorkNeedsOf(c);
  uskInitWorkArrays(c, c.uskr, c.uskWork, c.ules);
}

void uskFreeWorkArrays(HcContext& c) {
  uskFreeWorkArrays(c.uskWork, c.ules);
}

}  // namespace hc
