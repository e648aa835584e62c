/*
 * Creates, aims and releases the arrays that the unstructured equations are assembled in. The
 * needs of the case are gathered into a plain record first, and each optional array is then
 * created or skipped by a condition on that record. The current-equation aliases and the linear
 * system's views own no storage: they are aimed at the flow set after creation, moved by
 * uskSetPhaseArrays when the phase changes, and emptied on release. Creation and release meet
 * through the registry by name, so both must spell a name alike.
 */
#include "core/equation/uskWork.h"

#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"

namespace hc {

namespace {

// The status of a failed reservation, as the allocation check reports it.
constexpr int kAllocFailed = 5014;

// Suffixes of the per-direction names, used by creation and release alike.
constexpr const char* kAxis[3] = {"X", "Y", "Z"};

// The direction whose structure diffusion array direction d uses: its own with more than one
// column, else the first of the others (in the order of the two below) that has more.
int gamSFrom(const std::array<std::int32_t, 3>& NF, int d) {
  if (NF[static_cast<std::size_t>(d)] > 1) return d;
  // For d = 2 the candidates are a = 0 and b = 1: with NF = {1, 8, 1}, direction 0 has one column,
  // so 1 is returned. The last candidate is returned without a test, so a useful answer needs some
  // direction with more than one column.
  const int a = d == 0 ? 1 : 0;
  const int b = d == 2 ? 1 : 2;
  return NF[static_cast<std::size_t>(a)] > 1 ? a : b;
}

// An array that was not created gives an empty span, so aiming at a set the case does not have
// leaves empty views.
std::span<double> viewof(cf::Array<double, 2>& a) {
  return a.allocated() ? a.span() : std::span<double>{};
}

// Points the aliases at the given arrays and the linear system at them.
void point(UskWorkArrays& w, UskLES& L, cf::Array<double, 2>& Ap, cf::Array<double, 2>& Rp,
           cf::Array<double, 2>* Coef12, cf::Array<double, 2>& Apos, cf::Array<double, 2>& Aneg) {
  w.clApCur = viewof(Ap);
  w.clRpCur = viewof(Rp);
  // The pair has no second coefficient of its own and passes null; the alias then stays on the set
  // chosen before.
  if (Coef12 != nullptr) w.clCoef12Cur = viewof(*Coef12);
  w.fcAposCur = viewof(Apos);
  w.fcAnegCur = viewof(Aneg);
  // Taken from the aliases just set, so the assembly and the linear system see the same memory.
  // The second cell coefficient is not handed to the system.
  L.clAp = w.clApCur;
  L.clRp = w.clRpCur;
  L.fcApos = w.fcAposCur;
  L.fcAneg = w.fcAnegCur;
}

}  // namespace

// Reads the settings without changing them. An index of 0 in PhiIdx means that the variable does
// not exist, so the variable set-up must be finished before this is called.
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
  // The loop can only switch the pair on: one variable with a partner is enough, even where the
  // two conditions above fail.
  for (const TPhiInfo& p : cas.PhiINFO.e)
    if (p.PairPHI != 0) n.IsPair = true;
  n.IsContRes = c.fields.IsContRes;
  n.NF = {c.uskr.NFX, c.uskr.NFY, c.uskr.NFZ};
  return n;
}

void uskInitWorkArrays(HcContext& c, const UskRanges& r, UskWorkArrays& w, UskLES& L) {
  const UskWorkNeeds& n = w.need;
  StkRegistry& reg = w.reg;
  // The four helpers are called for unwanted arrays too; the condition travels as the last
  // argument, so the list below reads as one table of name, array and need.
  const auto cell8 = [&](std::string_view name, cf::Array<double, 2>& a, bool wanted) {
    uskAllocCellArrayR8(c, reg, r, name, a, wanted);
  };
  const auto cell4 = [&](std::string_view name, cf::Array<float, 2>& a, bool wanted) {
    uskAllocCellArrayR4(c, reg, r, name, a, wanted);
  };
  const auto face8 = [&](std::string_view name, cf::Array<double, 2>& a, bool wanted) {
    uskAllocFaceArrayR8(c, reg, r, name, a, wanted);
  };
  const auto face4 = [&](std::string_view name, cf::Array<float, 2>& a, bool wanted) {
    uskAllocFaceArrayR4(c, reg, r, name, a, wanted);
  };
  // Over the boundary faces 1..IFBS_L + 1, outside the family.
  const auto boundary = [&](std::string_view name, cf::Array<float, 2>& a, std::int32_t cols) {
    // Hands back the result of the allocation, which the callers test in order to leave early.
    return uskAllocArray(c, reg, name, a, 1, r.IFBS_L + 1, 1, cols, kAllocFailed);
  };
  const bool flow = n.IsFlow;
  const bool body = flow && n.ModelRHIE_CHOW;

  face8("fcDwork1", w.fcDwork1, true);
  face8("fcDwork2", w.fcDwork2, true);
  face8("fcDwork3", w.fcDwork3, true);
  cell8("clApG", w.G.clAp, true);
  cell8("clApS", w.S.clAp, true);
  // Only the diagonal and the right-hand side are made for the pair; its face coefficients are
  // those of the flow or structure set.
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
    // Recorded for every direction, with or without an array. NF = {10, 1, 5} creates X and Z and
    // gives the sources {0, 0, 2}, so Y reads the array of X.
    w.clGamSFrom[static_cast<std::size_t>(d)] = gamSFrom(n.NF, d);
  }
  face8("fcAposG", w.G.fcApos, true);
  face8("fcAnegG", w.G.fcAneg, true);
  face8("fcAposS", w.S.fcApos, true);
  face8("fcAnegS", w.S.fcAneg, true);
  face8("fcMflow", w.fcMflow, flow);
  face8("fcVolflow", w.fcVolflow, flow && n.IsVOFModel);
  // The older face velocity is needed only when the time term is on and the scheme has three
  // levels; fcVelFTime needs the time term alone.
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
  // Leaving here skips the PISO arrays and the aiming at the end, so the aliases and the views of
  // L stay as they were on entry.
  if (n.IsConc && !boundary("bsCoFlux", w.bsCoFlux, n.ConcCount)) return;
  face8("fcApos_UXYZ", w.fcApos_UXYZ, n.IsPISO);
  face8("fcAneg_UXYZ", w.fcAneg_UXYZ, n.IsPISO);
  for (int d = 0; d < 3; ++d)
    cell8(std::string("clH_VEC") + kAxis[d], w.clH_VEC[static_cast<std::size_t>(d)],
          n.IsPISO && n.HasUG[static_cast<std::size_t>(d)]);
  for (int d = 0; d < 3; ++d)
    cell8(std::string("clCorr_UG") + kAxis[d], w.clCorr_UG[static_cast<std::size_t>(d)],
          n.IsPISO && n.HasUG[static_cast<std::size_t>(d)]);

  // Has to follow the allocations, because a span taken earlier would be empty or refer to old
  // storage.
  point(w, L, w.G.clAp, w.G.clRp, &w.G.clCoef12, w.G.fcApos, w.G.fcAneg);
  // The correction is shared by all phases, so it is set once here and uskSetPhaseArrays leaves it
  // alone.
  L.clFCOR = viewof(w.clFCOR);
  L.IsParallel = c.run.IsParallel;
}

void uskSetPhaseArrays(HcContext& c, UskWorkArrays& w, UskLES& L, AcCoefSet kind) {
  switch (kind) {
    case AcCoefSet::Struct:
      point(w, L, w.S.clAp, w.S.clRp, &w.S.clCoef12, w.S.fcApos, w.S.fcAneg);
      return;
    case AcCoefSet::NoArrays:
      // Nothing is aimed in this case: the aliases keep the set they had when the error is raised.
      acError(c, acMsg(c.msg, kMsgNoPhaseArrays), "Kind=2", " ");
      acCheckErrors(c);
      return;
    case AcCoefSet::PairFlow:
      // Both pair kinds use the same diagonal and right-hand side and differ only in their faces,
      // so what is written for either phase lands in the same cell arrays.
      point(w, L, w.ZZ.clAp, w.ZZ.clRp, nullptr, w.G.fcApos, w.G.fcAneg);
      return;
    case AcCoefSet::PairStruct:
      point(w, L, w.ZZ.clAp, w.ZZ.clRp, nullptr, w.S.fcApos, w.S.fcAneg);
      return;
    // Any value without a case of its own also gets the flow set.
    case AcCoefSet::Flow:
    default:
      point(w, L, w.G.clAp, w.G.clRp, &w.G.clCoef12, w.G.fcApos, w.G.fcAneg);
      return;
  }
}

// Goes through the full list without asking w.need, so an array added to the creation needs an
// entry here as well.
void uskFreeWorkArrays(UskWorkArrays& w, UskLES& L) {
  StkRegistry& reg = w.reg;
  const auto free = [&](std::string_view name, auto& a) { uskFreeArray(reg, name, a); };
  // Each of three directions, named name + X, Y, Z.
  const auto free3 = [&](std::string_view name, auto& set) {
    for (int d = 0; d < 3; ++d)
      uskFreeArray(reg, std::string(name) + kAxis[d], set[static_cast<std::size_t>(d)]);
  };
  free("fcDwork1", w.fcDwork1);
  free("fcDwork2", w.fcDwork2);
  free("fcDwork3", w.fcDwork3);
  free("clApG", w.G.clAp);
  free("clApS", w.S.clAp);
  free("clApZZ", w.ZZ.clAp);
  free("clRpG", w.G.clRp);
  free("clRpS", w.S.clRp);
  free("clRpZZ", w.ZZ.clRp);
  free("clFCOR", w.clFCOR);
  free("clCoef12G", w.G.clCoef12);
  free("clCoef12S", w.S.clCoef12);
  free("fcAposG", w.G.fcApos);
  free("fcAnegG", w.G.fcAneg);
  free("fcAposS", w.S.fcApos);
  free("fcAnegS", w.S.fcAneg);
  free("clGamG", w.clGamG);
  // A borrowed array is its owner's: each of the three is released once, by its own entry.
  free3("clGamS", w.clGamSXYZ);
  // Back to each direction using its own array, the state before creation.
  w.clGamSFrom = {0, 1, 2};
  free("fcMflow", w.fcMflow);
  free("fcVelFOLD_2", w.fcVelFOLD_2);
  free("fcVelFTime", w.fcVelFTime);
  free("clDrho_dtau", w.clDrho_dtau);
  free("fcVolflow", w.fcVolflow);
  free("fcVolARG", w.fcVolARG);
  free("fcVolFlowBV", w.fcVolFlowBV);
  free("fcARG", w.fcARG);
  free("clMassCV", w.clMassCV);
  free("clAPUXYZ", w.clAPUXYZ);
  free3("clSourceMINUS_", w.clSourceMINUS);
  free3("clForceMINUS_", w.clForceMINUS);
  free3("clForcePLUS_", w.clForcePLUS);
  free("fcForcePLUS_FACE", w.fcForcePLUS_FACE);
  free("fcForceMINUS_FACE", w.fcForceMINUS_FACE);
  free("clForceBAL", w.clForceBAL);
  free("fcContRes", w.fcContRes);
  free("fcCoFlux", w.fcCoFlux);
  free("bsCoFlux", w.bsCoFlux);
  free("fcApos_UXYZ", w.fcApos_UXYZ);
  free("fcAneg_UXYZ", w.fcAneg_UXYZ);
  free3("clH_VEC", w.clH_VEC);
  free3("clCorr_UG", w.clCorr_UG);
  // The spans would otherwise still point into released storage.
  w.clApCur = w.clRpCur = w.clCoef12Cur = w.fcAposCur = w.fcAnegCur = {};
  L.clAp = L.clRp = L.fcApos = L.fcAneg = {};
  L.clFCOR = {};
}

void uskInitWorkArrays(HcContext& c) {
  // The needs must be stored first, since the call below reads them from w.need.
  c.uskWork.need = uskWorkNeedsOf(c);
  uskInitWorkArrays(c, c.uskr, c.uskWork, c.ules);
}

void uskFreeWorkArrays(HcContext& c) {
  uskFreeWorkArrays(c.uskWork, c.ules);
}

}  // namespace hc
