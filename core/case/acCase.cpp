/*
 * Reads a case into c.cas, sizes its tables, checks it and frees it. acReadMain comes first:
 * process 0 parses [Main] and, in a parallel run, [Parall], the records are broadcast, and the
 * flags and process grid are derived from them. The counts in Main then size the tables in
 * acAllocCaseTables, acReadCase runs the readers of the other sections, and acCheckCase and
 * acCheckCaseVariants look at the result. Errors are recorded with acError and dealt with at
 * acCheckErrors, a collective call, so the processes must take the same path to it; branches
 * around it therefore test broadcast or identically computed values.
 */
#include "core/case/acCase.h"

#include <climits>
#include <span>

#include "casefile/gridobj.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/base/acVersion.h"
#include "core/case/acControl.h"
#include "core/case/acCore.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "core/case/acPHI.h"
#include "core/case/acPorous.h"
#include "core/case/acProps.h"
#include "core/case/acSolverSet.h"
#include "core/case/acSources.h"
#include "core/case/acSpeData.h"
#include "core/case/acTimeGrid.h"
#include "core/case/acUserVars.h"
#include "core/case/acVariant.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"
#include "parall/stkSplit.h"

namespace hc {

namespace {

// acMsg looks these numbers up in c.msg, so each must keep matching the wording held there.
constexpr int kMsgSubDomains = 31;
constexpr int kMsgNoProcGrid = 32;
constexpr int kMsgCyclicSplit = 45;
constexpr int kMsgDirection = 46;
constexpr int kMsgL2Structured = 131;
constexpr int kMsgL2Count = 132;
constexpr int kMsgSplitOneCV = 136;
constexpr int kMsgOutOfRange = 403;
constexpr int kMsgExcessSplit = 423;
constexpr int kMsgPressureNoFlow = 510;

// Characters of the context text of a variant check.
constexpr std::size_t kContextChars = 38;
// Characters of a variable, material, patch or property name.
constexpr std::size_t kNameChars = 16;

// Indexed by direction 0..2, in the same order as the arrays from gridsize and subdomains; a
// change of order in one must be made in all three.
constexpr char kDirLetter[3] = {'X', 'Y', 'Z'};

// INT32_MAX as an upper limit makes the test v > hi impossible to meet, so only the lower limit
// acts for these keys.
constexpr std::int32_t kCount = kKeyNoBound;

// Values of [Main] that index fixed tables or pick listing texts later, and the counts, which
// are never negative; casebuild writes no more than 255 PHI variables and 511 user variables
// and scalars (a count beyond took gigabytes for tables of records the file does not hold), and
// the level masks of the unstructured grid hold levels 0..39.
constexpr KeyRange<cf::KidMain> kMainRanges[] = {
    {&cf::KidMain::TypeMesh, 1, 4},         {&cf::KidMain::StartMode, 1, 3},
    {&cf::KidMain::WayOfSolve, 1, 3},       {&cf::KidMain::TypeFlowPhase, 1, 3},
    {&cf::KidMain::ModelCellToNodes, 1, 2}, {&cf::KidMain::NoPHI, 0, 255},
    {&cf::KidMain::NoUSER, 0, 511},         {&cf::KidMain::NoUSERSCAL, 0, 511},
    {&cf::KidMain::NoPatch, 0, kCount},     {&cf::KidMain::NoSource, 0, kCount},
    {&cf::KidMain::NoBound, 0, kCount},     {&cf::KidMain::NoFMat, 0, kCount},
    {&cf::KidMain::NoSMat, 0, kCount},      {&cf::KidMain::NoProperty, 0, kCount},
    {&cf::KidMain::NoPropName, 0, kCount},  {&cf::KidMain::NoFSModel, 0, kCount},
    {&cf::KidMain::NoFSParam, 0, kCount},   {&cf::KidMain::NoL2Model, 0, kCount},
    {&cf::KidMain::NoRSPEDAT, 0, kCount},   {&cf::KidMain::NoISPEDAT, 0, kCount},
    {&cf::KidMain::NoRVSPEDAT, 0, kCount},  {&cf::KidMain::NoLSPEDAT, 0, kCount},
    {&cf::KidMain::NoCSPEDAT, 0, kCount},   {&cf::KidMain::NX, 0, kCount},
    {&cf::KidMain::NY, 0, kCount},          {&cf::KidMain::NZ, 0, kCount},
    {&cf::KidMain::NoCELLS, 0, kCount},     {&cf::KidMain::NoFaceALL, 0, kCount},
    {&cf::KidMain::NoFaceXYZ, 0, kCount},   {&cf::KidMain::NoFaceBS, 0, kCount},
    {&cf::KidMain::NoFaceFS, 0, kCount},    {&cf::KidMain::NoNodes, 0, kCount},
    {&cf::KidMain::NFX, 0, kCount},         {&cf::KidMain::NFY, 0, kCount},
    {&cf::KidMain::NFZ, 0, kCount},         {&cf::KidMain::MaxLevel, 0, 39},
    {&cf::KidMain::TypeEndSweep, 1, 3},
};

// TypeSplit must be 1 or 2 because deriveParall casts it to SplitKind without a test. The
// sub-domain counts are only kept from being negative here; checkprocgrid compares them with the
// number of processes.
constexpr KeyRange<cf::KidParall> kParallRanges[] = {
    {&cf::KidParall::TypeSplit, 1, 2},       {&cf::KidParall::NoSubDomX, 0, kCount},
    {&cf::KidParall::NoSubDomY, 0, kCount},  {&cf::KidParall::NoSubDomZ, 0, kCount},
    {&cf::KidParall::NoSubDomUS, 0, kCount},
};

std::string num(std::int64_t v) {
  return std::to_string(v);
}

// Process 0: the keys of the section into the record, the first key that matches a line taking
// its value.
template <class R>
void readsection(HcContext& c, std::string_view section, std::span<const cf::KidField<R>> fields,
                 std::span<const KeyRange<R>> ranges, R& r) {
  // A value out of range is recorded and the loop goes on, so one pass can report several bad
  // keys. The caller's acCheckErrors acts on them afterwards.
  acKidFindSection(c, section);
  while (acKidNextLine(c)) {
    // The range test runs before the next line is taken, so the message can still refer to the
    // line that gave the value. A line that matches no field gives null and is passed over.
    if (const cf::KidField<R>* f = acKidGetField(c, fields, r)) acCheckKeyRange(c, *f, ranges, r);
  }
}

std::array<std::int32_t, 3> gridsize(const cf::KidMain& m) {
  return {m.NX, m.NY, m.NZ};
}

std::array<std::int32_t, 3> subdomains(const cf::KidParall& p) {
  return {p.NoSubDomX, p.NoSubDomY, p.NoSubDomZ};
}

// The mode fields of [Main] (their ranges checked on reading) and what follows from them.
void derive(AcCase& s) {
  const cf::KidMain& m = s.Main;
  // These four casts do not test their numbers. They rely on kMainRanges holding the fields to the
  // enumerators, for example TypeMesh to 1..4, and on acReadMain checking errors before it calls
  // derive.
  s.Mesh = static_cast<MeshKind>(m.TypeMesh);
  s.Way = static_cast<SolveWay>(m.WayOfSolve);
  s.Start = static_cast<StartKind>(m.StartMode);
  s.Phases = static_cast<FlowPhase>(m.TypeFlowPhase);
  s.IsStructCart = s.Mesh == MeshKind::StructCartesian;
  s.IsUnstructured =
      s.Mesh == MeshKind::UnstructCartesian || s.Mesh == MeshKind::UnstructCylindrical;
  s.IsStructured = !s.IsUnstructured;
  s.IsCylindrical =
      s.Mesh == MeshKind::StructCylindrical || s.Mesh == MeshKind::UnstructCylindrical;
  s.IsFlowMat = m.NoFMat != 0;
  s.IsStructMat = m.NoSMat != 0;
  s.IsFSModel = m.NoFSModel != 0;
  s.IsL2Model = m.NoL2Model != 0;
  // PISO counts as SIMPLE too, so WayOfSolve 3 sets both flags; code that must tell the two apart
  // has to test IsPISO.
  s.IsSIMPLE = s.Way == SolveWay::SIMPLE || s.Way == SolveWay::PISO;
  s.IsPISO = s.Way == SolveWay::PISO;
  const std::array<std::int32_t, 3> N = gridsize(m);
  for (int d = 0; d < 3; ++d) {
    s.NoCalcCV[d] = stkCalcCount(N[d]);
    // With more than one CV, the first and last of the direction are left out: N = 10 gives 2..9.
    // A direction of a single CV keeps it, 1..1, and N = 2 gives 2..1, an empty range for a loop
    // that counts upwards.
    s.CalcCVF[d] = N[d] == 1 ? 1 : 2;
    s.CalcCVL[d] = N[d] == 1 ? 1 : N[d] - 1;
  }
}

// The split kind of [Parall] (its range checked on reading).
void deriveParall(AcCase& s) {
  // In a parallel run process 0 calls this twice: before checkprocgrid, which needs Split ahead of
  // the broadcast, and again with all the processes after it.
  s.Split = static_cast<SplitKind>(s.Parall.TypeSplit);
}

// Process 0 of a parallel run: the sub-domains of [Parall] against the processes and the grid.
void checkprocgrid(HcContext& c) {
  const AcCase& s = c.cas;
  const cf::KidParall& p = s.Parall;
  const std::string procs = "NoProc=" + num(c.run.NoProc);
  if (s.IsUnstructured) {
    // The unstructured grid is split by one count only, so the tests by direction below do not
    // apply to it.
    if (p.NoSubDomUS != c.run.NoProc)
      acError(c, acMsg(c.msg, kMsgSubDomains), procs, "NoSub=" + num(p.NoSubDomUS));
    return;
  }
  // With a chosen split the counts by direction are not input: setprocgrid works them out and
  // overwrites them.
  if (s.Split != SplitKind::Given) return;
  const std::array<std::int32_t, 3> NoSD = subdomains(p);
  const std::array<std::int32_t, 3> N = gridsize(s.Main);
  // Widening the first factor makes the whole product 64-bit: 2000 x 2000 x 2000 = 8000000000
  // would not fit in 32 bits. A count left at 0 gives the product 0, which cannot equal the number
  // of processes and is reported.
  const std::int64_t product = std::int64_t{NoSD[0]} * NoSD[1] * NoSD[2];
  if (product != c.run.NoProc)
    acError(c, acMsg(c.msg, kMsgSubDomains), procs, "NoSub=" + num(product));
  for (int d = 0; d < 3; ++d) {
    // A direction of one CV has nothing to share out, so NX = 1 with NoSubDomX = 2 is an error.
    // The return keeps the general excess test below from reporting the same direction again.
    if (NoSD[d] > 1 && N[d] == 1) {
      acError(c, acMsg(c.msg, kMsgSplitOneCV), std::string(1, kDirLetter[d]),
              "NoSub=" + num(NoSD[d]));
      return;
    }
  }
  // The result carries the letter of the direction at fault with its sub-domain and CV counts; a
  // dir of 0 means that no direction has too many sub-domains.
  const StkExcessSplit e = stkCheckSubDomains(NoSD, N);
  if (e.dir != 0)
    acError(c, acMsg(c.msg, kMsgExcessSplit), std::string(1, e.dir),
            "NoSub=" + num(e.NoSD) + " NoCV=" + num(e.Nc));
}

// Structured grid: the process grid chosen from the calculated CVs (TypeSplit 1) or given.
void setprocgrid(HcContext& c) {
  AcCase& s = c.cas;
  // For a given split or an unstructured grid these counts are final. For a chosen split they are
  // only the starting contents of the array that mpChooseProcGrid receives.
  c.split.NoSD = subdomains(s.Parall);
  if (!s.IsStructured || s.Split != SplitKind::Chosen) return;
  bool failed = false;
  mpChooseProcGrid(s.NoCalcCV[0], s.NoCalcCV[1], s.NoCalcCV[2], c.run.NoProc, c.split.NoSD, failed);
  if (failed) {
    // Every process finds the same; process 0 records it.
    if (c.run.MyID == 0)
      acError(c, acMsg(c.msg, kMsgNoProcGrid), "NoProc=" + num(c.run.NoProc),
              "NoCV=" + num(s.NoCalcCV[0]) + "x" + num(s.NoCalcCV[1]) + "x" + num(s.NoCalcCV[2]));
  } else {
    // The chosen grid is copied back so that Parall and c.split agree; acCheckCase later reads the
    // counts from Parall to test the cyclic directions.
    s.Parall.NoSubDomX = c.split.NoSD[0];
    s.Parall.NoSubDomY = c.split.NoSD[1];
    s.Parall.NoSubDomZ = c.split.NoSD[2];
  }
  // This stands outside the test for process 0 because every process has to join the check. The
  // early return above depends on values that all processes share, so none of them skips it alone.
  acCheckErrors(c);
}

// Opens the unit on the file and writes its first line when it opened.
void openwithline(HcContext& c, int L, const std::string& name, std::string_view first) {
  acOpenUnitChecked(c, L, name);
  // A unit that failed to open is not written to; the callers follow with acCheckErrors.
  if (c.units.isOpen(L)) acWriteUnitChar(c, L, first);
}

// The context of a variant check: cut to its width.
std::string context(std::string_view s) {
  return std::string(os::utf8_firstchars(s, kContextChars));
}

}  // namespace

void acKeyOutOfRange(HcContext& c, std::string_view key, std::int32_t v, std::int32_t lo,
                     std::int32_t hi) {
  // TypeMesh = 7 is shown as "7 (1..4)", while a count of -1, which has no upper limit, is shown
  // as "-1 (>= 0)".
  const std::string allowed = hi == kCount ? ">= " + num(lo) : num(lo) + ".." + num(hi);
  acError(c, acMsg(c.msg, kMsgOutOfRange), key, num(v) + " (" + allowed + ")", true);
}

void acReadMain(HcContext& c) {
  AcCase& s = c.cas;
  // Every process starts from fresh records, so a key missing from the case keeps its default and
  // nothing remains from an earlier read.
  s.Main = cf::KidMain{};
  s.Parall = cf::KidParall{};
  if (c.run.MyID == 0)
    readsection<cf::KidMain>(c, cf::kSectionMain, cf::kMainFields, kMainRanges, s.Main);
  acCheckErrors(c);
  // Each process needs the case name, since each builds the name of its own debug file from it
  // below.
  acBcastString(c.run, c.main.CaseBase);
  acBcastRecord<cf::KidMain>(c.run, cf::kMainFields, s.Main);

  derive(s);
  if (!s.Main.IsBinFormat) {
    acSetUnitMode(c.units, kLuResultsOut, kUnitText, 0);
    acSetUnitMode(c.units, kLuGrid, kUnitText, 0);
  }
  // The special-data tables take their sizes from counts in [Main], so this has to follow the
  // broadcast.
  acReadSpeData(c);

  if (c.run.IsParallel) {
    if (c.run.MyID == 0) {
      readsection<cf::KidParall>(c, cf::kSectionParall, cf::kParallFields, kParallRanges, s.Parall);
      deriveParall(s);
      checkprocgrid(c);
    }
    acCheckErrors(c);
  }
  acCheckErrors(c);
  // This runs in a serial run too, where Parall still holds its defaults, so Split and c.split are
  // set in either case.
  acBcastRecord<cf::KidParall>(c.run, cf::kParallFields, s.Parall);
  deriveParall(s);
  setprocgrid(c);

  if (s.Main.IsDbgMain) {
    std::string name = ft::trimr(c.main.CaseBase);
    // The process text keeps parallel processes from writing to one file: case "duct" with process
    // text "2" gives duct_P_2.deb, and a serial run gives duct.deb.
    if (c.run.IsParallel) name += "_P_" + ft::trimr(c.run.ProcText);
    openwithline(c, kLuDebug, name + ".deb", " ----[ Debug information] ----");
  }
  acCheckErrors(c);
  if (c.run.IsParallel && s.Main.IsParInfo) {
    openwithline(c, kLuParInfo, "INFOPAR.P" + ft::trimr(c.run.ProcText),
                 ft::fwrite("(1x,a,i4,a)",
                            {"----[ Parallel Info: MyID=", std::int64_t{c.run.MyID}, " ] ----"}));
    acCheckErrors(c);
  }
}

// The && chain stops at the first failure. A group whose count is 0 passes as true without
// allocating: with NoPatch = 0 the chain goes on and Patches.allocated stays false, which
// acFreeCaseData relies on. The result is dropped because acAllocTable has already recorded the
// failure.
void acAllocCaseTables(HcContext& c) {
  AcCase& s = c.cas;
  const cf::KidMain& m = s.Main;
  // The sum is formed in 64 bits because NoBound may be as large as INT32_MAX. The two extra
  // entries mean that VBound and DH_BC are allocated even when NoBound is 0.
  const std::int64_t bounds = std::int64_t{m.NoBound} + 2;
  // Each allocation runs only when those before it succeeded.
  (void)(acAllocTable(c, s.PhiINFO, m.NoPHI, "PhiINFO") &&
         acAllocTable(c, s.PhiINIT, m.NoPHI, "PhiINIT") &&
         acAllocTable(c, s.SigmaTur, m.NoPHI, "SigmaTur") &&
         (m.NoUSER == 0 || (acAllocTable(c, s.UserInfo, m.NoUSER, "UserInfo") &&
                            acAllocTable(c, s.UserValue, m.NoUSER, "UserValue"))) &&
         (m.NoUSERSCAL == 0 ||
          (acAllocTable(c, s.UserScalar, m.NoUSERSCAL, "UserScalar") &&
           acAllocTable(c, s.UserScalarForm, m.NoUSERSCAL, "UserScalarForm"))) &&
         (m.NoPatch == 0 || acAllocTable(c, s.Patches, m.NoPatch, "Patches")) &&
         (m.NoSource == 0 || (acAllocTable(c, s.VSource, m.NoSource, "VSource") &&
                              acAllocTable(c, s.DH_SRC, m.NoSource, "DH_SRC"))) &&
         acAllocTable(c, s.VBound, bounds, "VBound") && acAllocTable(c, s.DH_BC, bounds, "DH_BC") &&
         (m.NoFMat == 0 || (acAllocTable(c, s.FlowMat, m.NoFMat, "FlowMat") &&
                            acAllocTable(c, s.HgId, m.NoFMat, "HgId"))) &&
         (m.NoSMat == 0 || acAllocTable(c, s.StructMat, m.NoSMat, "StructMat")) &&
         (m.NoProperty == 0 || (acAllocTable(c, s.MatPropName, m.NoPropName, "MatPropName") &&
                                acAllocTable(c, s.MatPropValue, m.NoProperty, "MatPropValue") &&
                                acAllocTable(c, s.MatIndex, m.NoProperty, "MatIndex") &&
                                acAllocTable(c, s.PropIndex, m.NoProperty, "PropIndex"))));
}

void acReadCase(HcContext& c) {
  acReadPHIVariables(c);
  acReadUserVariables(c);
  acReadControl(c);
  acReadSolver(c);
  acReadMaterials(c);
  // Errors from the five readers above are dealt with here, before the turbulence, user data, time
  // grid, source and porous readers start.
  acCheckErrors(c);
  acTurbRead(c);
  acReadUserData(c);
  acReadTimeGrid(c);
  acReadSources(c);
  acReadPorousModels(c);
  acCheckErrors(c);
}

// Every process makes the same tests and returns at the same place, while process 0 alone records
// the error. The function holds no collective check, so that is left to the caller, and it records
// at most one error per call.
void acCheckCase(HcContext& c) {
  const AcCase& s = c.cas;
  const cf::KidMain& m = s.Main;
  const std::array<bool, 3> cyclic = {m.IsCycleBCX, m.IsCycleBCY, m.IsCycleBCZ};
  // For a chosen split these are the counts that setprocgrid wrote back, so the cyclic test below
  // covers chosen and given grids alike.
  const std::array<std::int32_t, 3> NoSD = subdomains(s.Parall);
  const bool rank0 = c.run.MyID == 0;
  for (int d = 0; d < 3; ++d) {
    if (!cyclic[d] || NoSD[d] == 1) continue;
    if (rank0)
      acError(c, acMsg(c.msg, kMsgCyclicSplit),
              ft::trimr(acMsg(c.msg, kMsgDirection)) + " " + kDirLetter[d], " ");
    return;
  }
  // On an unstructured grid the L2 models must equal the porous models in number: NoL2Model = 2
  // with NoFSModel = 3 is an error. A case without L2 models is not tested.
  if (s.IsUnstructured && s.IsL2Model && m.NoL2Model != m.NoFSModel) {
    if (rank0)
      acError(c, acMsg(c.msg, kMsgL2Count), "NoL2Model=" + num(m.NoL2Model),
              "NoFSModel=" + num(m.NoFSModel));
    return;
  }
  if (s.IsStructured && s.IsL2Model) {
    if (rank0) acError(c, acMsg(c.msg, kMsgL2Structured), " ", " ");
    return;
  }
  // Unlike the other tests, this one is not limited to process 0: every process makes the stop
  // call.
  if (c.cas.Way == SolveWay::PISO && m.isSteady) acStopNamed(c, "PIMPLE & IsSTEADY = .TRUE.");
  // The pressure correction works on the velocities and the face fluxes: a solved PF needs one.
  const AcPhiIndex& x = s.PhiIdx;
  // A variable number of 0 means the case does not have that variable, so one nonzero velocity
  // number is enough.
  const bool flow =
      x.IUGX != 0 || x.IUGY != 0 || x.IUGZ != 0 || x.IULX != 0 || x.IULY != 0 || x.IULZ != 0;
  // The order of the tests matters: x.IPF is held to 1..size before PhiINFO is indexed, because
  // the table's access throws on a number outside it.
  if (x.IPF != 0 && x.IPF <= s.PhiINFO.size() && s.PhiINFO(x.IPF).Solved && !flow) {
    if (rank0) acError(c, acMsg(c.msg, kMsgPressureNoFlow), ft::trimr(s.PhiINFO(x.IPF).Name), " ");
    return;
  }
}

void acCheckCaseVariants(HcContext& c) {
  AcCase& s = c.cas;
  // The collective check after each variant obliges all processes to walk the same variants in the
  // same order. The loops below therefore run on table sizes, counts and kinds, not on anything
  // particular to one process.
  const auto check = [&c](TVariant& v, std::string_view name, const std::string& ctx) {
    acPrintVariant(c, v, name, context(ctx));
    acCheckErrors(c);
  };
  const auto named = [](std::string_view name) { return "for " + acFixChars(name, kNameChars); };
  // Used for the user values and scalars, which may stay undefined and are then skipped. The other
  // variants go to the check whatever their kind.
  const auto defined = [](const TVariant& v) { return v.kind != cf::VariantKind::NotDef; };

  check(s.NuTVar, "NuTVar", "");
  check(s.MassRateZ, "MassRateZ", "");
  for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i) {
    const std::string ctx = named(s.PhiINFO(i).Name);
    check(s.PhiINIT(i), "PhiInit", ctx);
    check(s.SigmaTur(i), "SigmaTur", ctx);
  }
  // A table that was not allocated has size 0, so this loop and the next need no test of their own
  // for a case without user variables or scalars.
  for (std::int32_t i = 1; i <= s.UserInfo.size(); ++i)
    if (defined(s.UserValue(i))) check(s.UserValue(i), "UserValue", named(s.UserInfo(i).Name));
  for (std::int32_t i = 1; i <= s.UserScalar.size(); ++i)
    if (defined(s.UserScalarForm(i)))
      check(s.UserScalarForm(i), "UserScalarForm", named(s.UserScalar(i).Name));
  const auto entries = [&](CaseTable<TSourceEntry>& t, std::int32_t count, std::string_view coef,
                           std::string_view value) {
    // The loop ends at the count from [Main], not at the table's size, because VBound holds two
    // entries more than NoBound.
    for (std::int32_t i = 1; i <= count; ++i) {
      TSourceEntry& e = t(i);
      const bool patch = e.IPATCH >= 1 && e.IPATCH <= s.Patches.size();
      // Names at full length just fit the context width: "for " 4, variable 16, bracket 1, patch
      // 16, bracket 1, together 38. Patch 0, or a number outside the table, reads as "Domain", and
      // an unknown variable gives a blank name instead of a failed access.
      const std::string ctx =
          named(e.IPHI >= 1 && e.IPHI <= s.PhiINFO.size() ? s.PhiINFO(e.IPHI).Name : "") + "(" +
          (patch ? ft::trimr(s.Patches(e.IPATCH).Name) : "Domain") + ")";
      check(e.Coef, coef, ctx);
      check(e.Value, value, ctx);
    }
  };
  entries(s.VBound, s.Main.NoBound, "Boundary.Coef", "Boundary.Value");
  if (s.VSource.allocated) entries(s.VSource, s.Main.NoSource, "Source.Coef", "Source.Value");
  // The property values, of the flow materials and then of the structure materials.
  for (const int sign : {1, -1}) {
    const CaseTable<std::string>& mats = sign > 0 ? s.FlowMat : s.StructMat;
    for (std::int32_t i = 1; i <= s.MatPropValue.size(); ++i) {
      // The sign of MatIndex selects the table. An entry of -3 gives m = -3 in the first pass and
      // is skipped, then m = 3 in the second and names structure material 3. An entry of 0 is
      // skipped in both.
      const std::int32_t m = sign * s.MatIndex(i);
      const std::int32_t j = s.PropIndex(i);
      if (m < 1 || m > mats.size()) continue;
      // A property number outside the name table leaves the name empty, and the value is still
      // checked.
      const std::string prop = j >= 1 && j <= s.MatPropName.size() ? s.MatPropName(j) : "";
      check(s.MatPropValue(i), sign > 0 ? "FlowProperty" : "StructProperty",
            "for " + ft::trimr(mats(m)) + "." + ft::trimr(prop));
    }
  }
  acBindFSModelKinds(c);
}

void acFreeCaseData(HcContext& c) {
  AcCase& s = c.cas;
  // Each table only when it is allocated; the names are those of the checked releases.
  const auto release = [&c](auto& table, std::string_view name = {}) {
    // Without this test a table that a zero count left unallocated would record message 20 under
    // its name, since acFreeTable reports such a release when it is given one.
    if (table.allocated) acFreeTable(c, table, name);
  };
  release(s.PhiINFO);
  release(s.PhiINIT, "phiinit");
  release(s.SigmaTur, "sigmatur");
  release(s.UserInfo, "userinfo");
  release(s.UserValue, "uservalue");
  release(s.UserScalar, "userscalar");
  release(s.UserScalarForm, "userscalarform");
  release(s.Patches);
  release(s.VSource, "vsource");
  release(s.DH_SRC, "dh_src");
  release(s.VBound, "vbound");
  release(s.DH_BC, "dh_bc");
  release(s.FlowMat);
  release(s.HgId, "hgid");
  release(s.StructMat);
  release(s.MatPropName, "matpropname");
  release(s.PropIndex, "propindex");
  release(s.MatIndex, "matindex");
  release(s.MatPropValue, "matpropvalue");
  // These three are not case tables and have no allocated flag, so they are replaced by fresh
  // values; both variants become NotDef again.
  s.SpeDat = cf::SpeDatTables{};
  s.NuTVar = TVariant{};
  s.MassRateZ = TVariant{};
}

std::string acPatchKindLabel(const AcCase& s, std::int32_t patch) {
  // The order follows the patch type numbers from 1, so Type 3 takes the third label, "POINT   ".
  // A new label must keep the width of 8 characters and stand at its type's place.
  static constexpr std::array<std::string_view, 7> kLabels = {
      "Volume  ", "Surface ", "POINT   ", "BS      ", "FS-face ", "SF-face ", "SS-face "};
  if (patch < 1 || patch > s.Patches.size()) return "???     ";
  const TPatch& p = s.Patches(patch);
  // The wall label has no place in the table, so it must be decided before the lookup, which would
  // give the plain "BS      ".
  if (p.Type == cf::kObjBS && p.IsWall) return "BS(Wall)";
  // The upper limit comes from the length of the table, so it moves along when a label is added at
  // the end.
  if (p.Type < cf::kObjVolume || p.Type > static_cast<std::int32_t>(kLabels.size()))
    return "???     ";
  return std::string(kLabels[static_cast<std::size_t>(p.Type - 1)]);
}

}  // namespace hc
