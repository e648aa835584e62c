/*
 * Hands the sub-grid viscosity of an LES run to a routine of the case and leaves the rest to the
 * shared LES family. Most hooks do the family's work first and then call the routine with a code
 * naming the moment; release runs the other way round. In a sweep the strain field is filled, the
 * routine is called once to prepare, and then once per flow cell for that cell's NuTur.
 */
#include "turbulence/acTurbLesUser.h"

#include <utility>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acVersion.h"
#include "core/equation/uskSrc.h"
#include "turbulence/acTurbLes.h"

namespace hc {

namespace {

constexpr int kMsgNoRoutine = 179;

// The routine with the code (integer 0, reals 0, 0); its second result.
double callUser(HcContext& c, TKEFunProc routine, AcLesUserCode code) {
  double r1 = 0, r2 = 0;
  uskCallModelProc(c, routine, static_cast<i32>(code), 0, 0.0, 0.0, r1, r2);
  return r2;
}

}  // namespace

AcTurbLesUserRow::AcTurbLesUserRow(std::shared_ptr<AcLesParts> parts, TKEFunProc routine)
    : AcLesRow(std::move(parts)), routine_(routine) {}

void AcTurbLesUserRow::read(HcContext& c, AcTurbState& s) {
  acLesReadCommon(c, les.fam);
  acLesRowDefaults(c, s);
  // A routine given at construction overrides the one in the settings, so the later hooks consult
  // only the settings.
  if (routine_ != nullptr) s.set.TKEFunRoutine = routine_;
}

void AcTurbLesUserRow::setup(HcContext& c, AcTurbState&) {
  acLesSetup(c, les);
}

void AcTurbLesUserRow::free(HcContext& c, AcTurbState& s) {
  // The routine goes first, while the family's data still exist.
  if (s.set.TKEFunRoutine != nullptr) callUser(c, s.set.TKEFunRoutine, AcLesUserCode::Free);
  acLesFree(c, les);
}

void AcTurbLesUserRow::init(HcContext& c, AcTurbState& s) {
  acLesInit(c, les);
  acLesVelocityGradients(c);
  if (s.set.TKEFunRoutine == nullptr)
    acError(c, "LesUSER model:", acMsg(c.msg, kMsgNoRoutine), "Turbulence::TKEfun !");
  // acError only records the message; this collective check stops the run before the null routine
  // is called.
  acCheckErrors(c);
  callUser(c, s.set.TKEFunRoutine, AcLesUserCode::Init);
}

void AcTurbLesUserRow::print(HcContext& c, AcTurbState& s) {
  acLesPrint(c, les);
  callUser(c, s.set.TKEFunRoutine, AcLesUserCode::Print);
}

void AcTurbLesUserRow::beginSweep(HcContext& c, AcTurbState& s) {
  const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
  const AcTurLESKit ops = acTurLESKitOf(c, les.fam);
  AcUskModelArrays& a = c.marr.u;
  const UskView<float> GFUN = uskView(a.GFUN), NuTur = uskView(a.NuTur);
  // GFUN is complete before the first call, so the routine may also read neighbouring cells.
  for (i32 i = 1; i <= cells.size(); ++i) acTurLESStrainSquareCell(ops, GFUN, cells.at(i));
  const TKEFunProc routine = s.set.TKEFunRoutine;
  callUser(c, routine, AcLesUserCode::Sweep);
  UskModelCall& b = c.usrc.call;
  for (i32 i = 1; i <= cells.size(); ++i) {
    const i32 cell = cells.at(i);
    // The call's arguments are the same for every cell, so this field alone tells the routine
    // which one is meant.
    b.cell = cell;
    NuTur(cell) = static_cast<float>(callUser(c, routine, AcLesUserCode::Cell));
  }
  b.cell = 0;
  les.parts->acLesGConst(c, les.fam, 5);
}

void AcTurbLesUserRow::step(HcContext& c, AcTurbState& s) {
  AcLesRow::step(c, s);
  callUser(c, s.set.TKEFunRoutine, AcLesUserCode::Step);
}

void acTurbUserDummy(HcContext& c) {
  acStopNamed(c, "trUSER - это модель ПУСТЫШКА");
}

}  // namespace hc
