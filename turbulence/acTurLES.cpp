/*
 * Prepares a run for the LES turbulence models, opens their time files and lists and frees what
 * they share. Everything works on one AcLesFamily record: acLesReadCommon fills its options,
 * acLesSetup checks the case against them and adds sensors, wall scalars and indices, and
 * acLesInit then picks the restart or the new-start path. The options must be read before the
 * set-up, which uses CtPranTurSGS and IsCalcRANS. Work that a model can replace goes through the
 * virtual entries of AcLesParts, whose defaults either stop on a datum they do not support or do
 * nothing. AcLesRow forwards the time step, report and save hooks to those entries.
 */
#include "turbulence/acTurLES.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/base/acVersion.h"
#include "core/case/acCore.h"
#include "core/case/acKid.h"
#include "core/case/acVariant.h"
#include "core/grid/uskDebug.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr int kHeaderWidth = 40;
constexpr i32 kSensorUnit = 500;
constexpr std::size_t kNameChars = 32;
constexpr std::size_t kFileNameChars = 57;
constexpr int kMsgBadValue = 24;
constexpr int kMsgSensorNoCell = 172;
constexpr int kMsgUmPatchKind = 176;
constexpr int kMsgNoScalar = 177;
constexpr int kMsgScalarPatch = 178;
constexpr int kMsgStepLESOUT = 661;
constexpr int kMsgBadFileName = 662;
constexpr float kCourantAveraging = 1952.0f;

// The name begins with the prefix, without regard to letter case.
bool startsWith(std::string_view name, std::string_view prefix, ft::OsRule os) {
  if (name.size() < prefix.size()) return false;
  // Both sides are copied because toupper changes its argument in place; the tables keep the
  // spelling of the case.
  std::string head(name.substr(0, prefix.size()));
  std::string want(prefix);
  ft::toupper(head, os);
  ft::toupper(want, os);
  return head == want;
}

// Whether any datum of the kind's names begins with the prefix.
bool anyStartsWith(const std::vector<std::string>& names, std::string_view prefix, ft::OsRule os) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return startsWith(n, prefix, os); });
}

// A name that would leave the case's folder, or name another one, as part of a file name.
bool unsafeFileName(std::string_view name) {
  // Two adjacent dots are refused anywhere, so "a..b" fails although it holds no separator.
  return name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
         name.find("..") != std::string_view::npos;
}

// Writes the file anew with the one line (trailing blanks cut).
void writeHeader(const std::string& path, const std::string& line) {
  // Truncation drops whatever an earlier run left in the file, so this must not be reached on a
  // restart that continues it. Binary mode keeps the line end a single '\n' on every platform.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << ft::trimr(line) << '\n';
}

// An absent datum and one given as false both return false.
bool logicalDatum(const HcContext& c, std::string_view name) {
  bool v = false;
  return acGetLSpeDat(c.cas.SpeDat, c.tools.os, name, v) && v;
}

// The first name wins when the case has both; the second is searched only after the first gives 0.
i32 userScalar(const HcContext& c, std::string_view first, std::string_view second) {
  const i32 i = acFindUserScalar(c.cas, c.tools.os, first);
  return i != 0 ? i : acFindUserScalar(c.cas, c.tools.os, second);
}

void findUser(const HcContext& c, AcLesUserIndices& u) {
  const AcCase& s = c.cas;
  const ft::OsRule os = c.tools.os;
  // Clearing the whole record first leaves 0 in the indices whose block below is skipped, such as
  // TM and TV without ITG.
  u = AcLesUserIndices{};
  u.VortX = acFindUserVar(s, os, "VortX");
  u.VortY = acFindUserVar(s, os, "VortY");
  u.VortZ = acFindUserVar(s, os, "VortZ");
  u.VortMOD = acFindUserVar(s, os, "VortMOD");
  u.Qcrit = acFindUserVar(s, os, "Qcrit");
  u.EK = acFindUserScalar(s, os, "EK");
  u.UM = userScalar(c, "UM", "UBULK");
  if (s.PhiIdx.ITG != 0) {
    u.TM = userScalar(c, "TM", "TBULK");
    u.TV = userScalar(c, "TV", "TVOL");
  }
  if (s.PhiIdx.IHG != 0) {
    u.HV = userScalar(c, "HV", "HVOL");
    u.HM = userScalar(c, "HM", "HBULK");
  }
}

// The kind of a wall scalar by the prefix of its lower-cased value, and the prefix's length; 0
// when the prefix is none of the case's.
std::pair<i32, std::size_t> scalarKind(std::string_view v, bool TG, bool HG) {
  // The dot belongs to the prefix, so "qw.wall" gives kind 4 and length 3, and the patch name
  // starts right after it. In a case with neither TG nor HG the same text gives {0, 0}. Zero is
  // free to mean "no kind" because the enumeration starts at 1.
  const struct {
    std::string_view prefix;
    AcLesScalarKind kind;
    bool allowed;
  } kinds[] = {{"taux.", AcLesScalarKind::taux, true}, {"tauy.", AcLesScalarKind::tauy, true},
               {"tauz.", AcLesScalarKind::tauz, true}, {"qw.", AcLesScalarKind::qw, TG || HG},
               {"tw.", AcLesScalarKind::tw, TG || HG}, {"hw.", AcLesScalarKind::hw, HG}};
  for (const auto& k : kinds)
    if (k.allowed && v.substr(0, k.prefix.size()) == k.prefix)
      return {static_cast<i32>(k.kind), k.prefix.size()};
  return {0, 0};
}

}  // namespace

// ---- the later parts, until they are built ------------------------------------------------

void AcLesParts::acLesGConst(HcContext& c, AcLesFamily&, int mode) {
  // Only the set-up call looks at the datum; the listing and time-step calls (modes 2 and 3) pass
  // through without effect.
  if (mode == 1 && logicalDatum(c, "LES.IsGCONST")) acStopNotAvailable(c, "LES.IsGCONST", "");
}

// This default tests no option and stops on any call, so a caller has to check IsDumpPiomelli
// first.
float AcLesParts::acTurLESWallShearForDamping(HcContext& c, AcLesFamily&, i32) {
  acStopNotAvailable(c, "IsDumpPiomelli", "");
  return 0;
}

// Has to stay harmless by default: acLesInit calls it on every start other than mode 3, whatever
// the case asks for.
void AcLesParts::acTurLESResetSums(HcContext&, AcLesFamily&) {}

void AcLesParts::acLesReadRansStats(HcContext& c, AcLesFamily& f) {
  if (f.IsCalcRANS) acStopNotAvailable(c, "IsCalcRANS", "");
}

void AcLesParts::acLesInitFields(HcContext& c, AcLesFamily&) {
  const cf::SpeDatTables& d = c.cas.SpeDat;
  const ft::OsRule os = c.tools.os;
  // The fluctuation data are found by prefix among the real data, while LES.RANSIni below counts
  // by its presence alone, whatever its text.
  if (anyStartsWith(d.r.names, "LESFLUCT.", os)) acStopNotAvailable(c, "LESFLUCT.", "");
  std::string kind;
  if (acGetCSpeDat(d, os, "LES.RANSIni", kind)) acStopNotAvailable(c, "LES.RANSIni", "");
}

void AcLesParts::acLesStepReport(HcContext&, AcLesFamily&) {}

void AcLesParts::acLesSave(HcContext&, AcLesFamily&) {}

void AcLesParts::acLesReadPatch1D(HcContext& c, AcLesFamily&) {
  const ft::OsRule os = c.tools.os;
  // The table name is accepted with or without the dot after RANS, and neither spelling matters
  // unless IsNoRefZ is set.
  const std::vector<std::string>& names = c.cas.SpeDat.c.names;
  if (c.ugrid.grid.IsNoRefZ &&
      (anyStartsWith(names, "RANSPATCH1D", os) || anyStartsWith(names, "RANS.PATCH1D", os)))
    acStopNotAvailable(c, "RANS.PATCH1D", "");
}

void AcLesParts::acLesReadPatch2D(HcContext& c, AcLesFamily&) {
  if (c.ugrid.grid.IsNoRefZ && anyStartsWith(c.cas.SpeDat.c.names, "RANS.PATCH2D", c.tools.os))
    acStopNotAvailable(c, "RANS.PATCH2D", "");
}

void AcLesParts::acLesReadBParamZ(HcContext& c, AcLesFamily&) {
  if (c.ugrid.grid.IsNoRefZ && logicalDatum(c, "RANS.IsBParamZ"))
    acStopNotAvailable(c, "RANS.IsBParamZ", "");
}

void AcLesParts::acLesReadRarEvo(HcContext& c, AcLesFamily& f) {
  if (f.IsCalcRANS) acStopNotAvailable(c, "IsCalcRANS", "");
}

void AcLesParts::acLesReadZivAza(HcContext&, AcLesFamily&) {}

void AcLesParts::acLesResetPatch1D(HcContext&, AcLesFamily&) {}

void AcLesParts::acLesResetPatch2D(HcContext&, AcLesFamily&) {}

AcLesRow::AcLesRow(std::shared_ptr<AcLesParts> parts) {
  // A null argument keeps the default entries that AcLesState made, so the hooks can use les.parts
  // without a test.
  if (parts) les.parts = std::move(parts);
}

void AcLesRow::step(HcContext& c, AcTurbState&) {
  les.parts->acLesGConst(c, les.fam, 3);
}

void AcLesRow::stepReport(HcContext& c, AcTurbState&) {
  les.parts->acLesStepReport(c, les.fam);
}

void AcLesRow::output(HcContext& c, AcTurbState&) {
  les.parts->acLesSave(c, les.fam);
}

// ---- reading and set-up --------------------------------------------------------------------

void acLesReadCommon(HcContext& c, AcLesFamily& f) {
  // The negative start value marks "not given". If the section or the key is absent it survives to
  // the test below and becomes 0.85; a negative value from the case ends the same way, while 0 is
  // kept.
  f.CtPranTurSGS = -123.0f;
  f.IsCalcRANS = f.IsFAVRE = false;
  // Only process 0 reads the section. The || chain ends at the first reader that returns true, so
  // a line taken by one key is not offered to the next.
  if (c.run.MyID == 0 && acKidSeekSection(c, "Turbulence"))
    while (acKidNextLine(c))
      (void)(acKidGetReal(c, "CtPranTurSGS", f.CtPranTurSGS) ||
             acKidGetLogical(c, "IsCalcRANS", f.IsCalcRANS) ||
             acKidGetLogical(c, "IsFAVRE", f.IsFAVRE));
  // Every process has to make these broadcasts in the same order. They come before the default is
  // applied, so all processes derive the same number from the same value.
  acBcastReal(c.run, f.CtPranTurSGS);
  acBcastLogical2(c.run, f.IsCalcRANS, f.IsFAVRE);
  const cf::SpeDatTables& d = c.cas.SpeDat;
  const ft::OsRule os = c.tools.os;
  acGetLSpeDat(d, os, "LES.IsMinusTBULK", f.IsMinusTBULK);
  cf::SpeVec centre;
  acGetRVSpeDat(d, os, "PolarCenter", centre);
  f.PolarCenter = {centre.x, centre.y, centre.z};
  f.optionsRead = true;
  if (f.CtPranTurSGS < 0) f.CtPranTurSGS = 0.85f;
  f.RefDens = f.RefVisc = -1;
}

void acLesSetup(HcContext& c, AcLesState& s) {
  AcLesFamily& f = s.fam;
  AcCase& cas = c.cas;
  const ft::OsRule os = c.tools.os;
  const cf::SpeDatTables& d = cas.SpeDat;
  const AcPhiIndex& x = cas.PhiIdx;
  const cf::KidMain& m = cas.Main;
  if (x.ITS != 0 && x.IHG != 0) acStopNamed(c, "LES turb. model: Struct zones and use HG !");
  if (!cas.IsUnstructured) acStopNamed(c, "LES turb. model: Structured MESH !");
  // One direction with a single cell is enough to refuse the case: 64 x 64 x 1 stops here.
  if (m.NX == 1 || m.NY == 1 || m.NZ == 1) acStopNamed(c, "LES turb. model: only 3D case !");
  if (m.isSteady) acStopNamed(c, "LES turb. model: Steady case !");
  // The two scheme checks only print a message; the set-up goes on with the scheme as chosen.
  if (c.solver.Set.FVESheme <= 2)
    acPrintMessage(c, "LES turb. model: You need to use FVESheme > FVES_POWER !");
  if (c.solver.Set.TemporalSheme == static_cast<i32>(TimeScheme::TTS_IMPLICIT))
    acPrintMessage(c, "LES turb. model: You need to use TemporalSheme = TTS_3LEVEL !");
  // The default of 1 applies only when the datum is absent; a given 0 is kept and reaches the
  // check below.
  if (!acGetISpeDat(d, os, "LES.StepLESOUT", f.StepLESOUT)) f.StepLESOUT = 1;
  // Every f.StepLESOUT-th step is processed: 0 or less would divide by zero there.
  if (f.StepLESOUT < 1)
    acError(c, "LES model:", acMsg(c.msg, kMsgStepLESOUT), std::to_string(f.StepLESOUT));
  f.IsScalarTime = false;
  acGetLSpeDat(d, os, "LES.IsScalarTime", f.IsScalarTime);
  std::string text;
  const std::string um = acGetCSpeDat(d, os, "LES.UMPATCH", text) ? ft::trimcut(text, kNameChars)
                                                                  : std::string(1, '?');
  // UmPatch 0 means that there is no such patch; writeHeaders then leaves out the UM, BetaDP and
  // ReTAU columns.
  f.UmPatch = acFindPatch(cas, os, um);
  if (f.UmPatch != 0 && cas.Patches(f.UmPatch).Type != cf::kObjSurface) {
    acError(c, "LES model:", acMsg(c.msg, kMsgUmPatchKind),
            "operator C(\"LES.UMPATCH\") /= SURFACE");
    f.UmPatch = 0;
  }
  // acError returns to its caller, so a bad step and a bad patch can both be reported before this
  // check.
  acCheckErrors(c);
  // The model must have set ModelSGLS before this call: the default of 1 skips the test for the
  // LDIS array.
  if (!c.marr.u.LDIS.allocated() && f.ModelSGLS != 1)
    acError(c, "LES turbulence model:", "LDIS-variable not found!", " ");
  acCheckErrors(c);
  if (f.IsCalcRANS) acSetLSpeDat(c, "KRS.OUTCELL", true);
  // An index of 0 means the case does not solve that variable. Both variables get the same
  // constant turbulent Prandtl number.
  for (const i32 iphi : {x.ITG, x.IHG})
    if (iphi != 0) acSetVariantConst(cas.SigmaTur(iphi), f.CtPranTurSGS);
  if (f.IsCalcRANS) c.model.CriCourant = kCourantAveraging;
  acLesReadSensors(c, f);
  acLesReadScalars(c, f);
  acCheckErrors(c);
  findUser(c, f.user);
  AcLesParts& p = *s.parts;
  p.acLesReadPatch1D(c, f);
  p.acLesReadPatch2D(c, f);
  p.acLesReadBParamZ(c, f);
  acCheckErrors(c);
  // Emptied before the early return, so a second set-up without IsCalcRANS does not keep an old
  // buffer.
  f.usR8Buf.clear();
  if (!f.IsCalcRANS) return;
  p.acLesReadRansStats(c, f);
  const UskGrid& g = c.ugrid.grid;
  // Process 0 takes room for the cells of the whole grid, the others for their own range, both
  // ends included: 101 to 200 gives 100. An empty range such as 1 to 0 gives 0, and max guards the
  // conversion to an unsigned size against a negative count.
  const i32 n = c.run.MyID == 0 ? g.NoCells : g.IsCVL - g.IsCVF + 1;
  try {
    // A failed allocation is handed to the program's own error handling instead of leaving the
    // set-up as an exception.
    f.usR8Buf.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
  } catch (const std::bad_alloc&) {
    acCheckAlloc(c, 1, "usR8Buf");
  }
  acCheckErrors(c);
}

// Works in two passes: the first builds the list from the case data alone, the second locates the
// cells, which needs the grid and the other processes.
void acLesReadSensors(HcContext& c, AcLesFamily& f) {
  const cf::SpeItems<cf::SpeVec>& v = c.cas.SpeDat.v;
  const ft::OsRule os = c.tools.os;
  constexpr std::string_view prefix = "SENSOR.";
  f.Sensors.clear();
  // The size limit ends the loop without a message, so a 64th sensor is ignored.
  for (int k = 0; k < v.count() && f.Sensors.size() < kLesMaxSensors; ++k) {
    const std::string& name = v.names[static_cast<std::size_t>(k)];
    if (!startsWith(name, prefix, os)) continue;
    AcLesSensor r;
    r.name = ft::trimcut(name.substr(prefix.size()), kNameChars);
    // The size is taken before the push, so the first sensor gets 501 and the 63rd 563.
    r.unit = kSensorUnit + static_cast<i32>(f.Sensors.size()) + 1;
    // The name keeps its letter case and only the file part is lowered: "SENSOR.Inlet1" gives the
    // name "Inlet1" and the file "-inlet1.timeles", to which writeHeaders adds the case's base
    // name.
    if (!unsafeFileName(r.name)) {
      std::string file = ft::trimcut(r.name, kFileNameChars);
      ft::tolower(file, os);
      r.file = "-" + file + ".timeles";
    } else {
      acPrintMessage(c, std::string(acMsg(c.msg, kMsgBadFileName)) + " " + r.name);
    }
    const cf::SpeVec& p = v.values[static_cast<std::size_t>(k)];
    r.point = {p.x, p.y, p.z};
    f.Sensors.push_back(r);
  }
  const UskGrid& g = c.ugrid.grid;
  for (AcLesSensor& r : f.Sensors) {
    // The search is collective, so every process must walk the same list in the same order and
    // must not skip sensors outside its own cells.
    r.cell = uskFindNearestCell(c, r.point);
    if (r.cell == 0) {
      acError(c, acMsg(c.msg, kMsgSensorNoCell), "Sensor \"" + r.name + "\"", " ");
      break;
    }
    // The owner of the cell supplies its centre and the others supply zeros, so the sum below
    // leaves the centre on every process: (0,0,0) + (1.5,2,0.5) + (0,0,0). This relies on each
    // cell lying in the range of exactly one process; a cell counted twice would double the
    // coordinates.
    const bool mine = r.cell >= g.IsCVF && r.cell <= g.IsCVL;
    r.point = mine ? g.cells(r.cell).Centre : UskVec3{0, 0, 0};
    if (c.run.IsParallel) mpSUMN_4(r.point.data(), 3);
  }
  acCheckErrors(c);
}

void acLesReadScalars(HcContext& c, AcLesFamily& f) {
  const AcCase& cas = c.cas;
  const cf::SpeItems<std::string>& t = cas.SpeDat.c;
  const ft::OsRule os = c.tools.os;
  const bool TG = cas.PhiIdx.ITG != 0, HG = cas.PhiIdx.IHG != 0;
  constexpr std::string_view prefix = "LESSCAL.";
  f.LesScalars.clear();
  for (int k = 0; k < t.count(); ++k) {
    const std::string& name = t.names[static_cast<std::size_t>(k)];
    if (!startsWith(name, prefix, os)) continue;
    // Only accepted entries count towards the limit; those dropped below by continue take no
    // place.
    if (f.LesScalars.size() == kLesMaxSensors) break;
    AcLesScalar r;
    r.scalar = ft::trimcut(name.substr(prefix.size()), kNameChars);
    r.iscalar = acFindCalcUserScalar(cas, os, r.scalar);
    // An unknown user scalar ends the reading, whereas a bad kind or patch only drops its own
    // entry and lets later ones be checked too.
    if (r.iscalar == 0) {
      acError(c, acMsg(c.msg, kMsgNoScalar), r.scalar, " ");
      break;
    }
    std::string value = ft::trimr(t.values[static_cast<std::size_t>(k)]);
    // The whole value is lowered, not just the prefix, so r.patch also holds the patch name in
    // lower case.
    ft::tolower(value, os);
    const auto [kind, length] = scalarKind(value, TG, HG);
    if (kind == 0) {
      acError(c, acMsg(c.msg, kMsgBadValue), std::string(prefix) + r.scalar, " ");
      continue;
    }
    r.kind = static_cast<AcLesScalarKind>(kind);
    // For "taux.wall" the length is 5, which leaves "wall" as the patch.
    r.patch = ft::trimcut(value.substr(length), kNameChars);
    r.ipatch = acFindPatch(cas, os, r.patch);
    // Index 0 means not found and must not be used on Patches, so a missing patch takes type 0
    // instead.
    const i32 type = r.ipatch != 0 ? cas.Patches(r.ipatch).Type : 0;
    if (type != cf::kObjBS && type != cf::kObjFSFace) {
      acError(c, acMsg(c.msg, kMsgScalarPatch), r.patch, "oper LESSCAL");
      continue;
    }
    f.LesScalars.push_back(r);
  }
}

// ---- start-up --------------------------------------------------------------------------------

std::string acLesEnergyHeader(bool TG, bool HG, bool UmPatch) {
  // TG is tested first, so a case with both TG and HG gets the T columns and no H columns.
  if (TG) return UmPatch ? " Time  EK  UM  BetaDP ReTAU TBULK  TVOL" : " Time  EK TVOL";
  if (HG) return UmPatch ? " Time  EK  UM  BetaDP ReTAU HBULK  HVOL" : " Time  EK HVOL";
  return UmPatch ? " Time  EK  UM BetaDP ReTAU" : " Time  EK";
}

std::string acLesTimeHeader(const std::vector<std::string>& names) {
  std::string line = "Time";
  // Trimming before each addition keeps one blank between columns: "UGX  " and "P" give "Time UGX
  // P". An empty name leaves no column of its own, as its blank is cut in the next pass.
  for (const std::string& n : names) line = ft::trimr(line) + " " + n;
  return ft::trimr(line);
}

namespace {

// To be called on one process only, since each header truncates its file; acLesInit limits it to
// process 0.
void writeHeaders(HcContext& c, const AcLesFamily& f) {
  const AcCase& cas = c.cas;
  const std::string base = c.main.CaseBase;
  writeHeader(base + "_energy.timeles",
              acLesEnergyHeader(cas.PhiIdx.ITG != 0, cas.PhiIdx.IHG != 0, f.UmPatch != 0));
  std::vector<std::string> phi;
  // PhiINFO counts from 1. Every sensor file gets this same header, with one column for each
  // variable of the case.
  for (i32 i = 1; i <= cas.PhiINFO.size(); ++i) phi.push_back(ft::trimr(cas.PhiINFO(i).Name));
  const std::string sensors = acLesTimeHeader(phi);
  for (const AcLesSensor& r : f.Sensors)
    if (!r.file.empty()) writeHeader(base + r.file, sensors);
  if (!f.IsScalarTime) return;
  std::vector<std::string> scalars;
  for (const AcLesScalar& r : f.LesScalars) scalars.push_back(r.scalar);
  writeHeader(base + "_scalar.timeles", acLesTimeHeader(scalars));
}

}  // namespace

void acLesInit(HcContext& c, AcLesState& s) {
  AcLesFamily& f = s.fam;
  AcLesParts& p = *s.parts;
  const i32 start = c.cas.Main.StartMode;
  // This branch returns before writeHeaders, which would truncate the time files that the restart
  // continues. It also leaves out the resets, so sums read back are not cleared.
  if (start == 3) {
    if (f.IsCalcRANS) p.acLesReadRarEvo(c, f);
    p.acLesReadZivAza(c, f);
    f.StepCounter = 0;
    p.acLesGConst(c, f, 1);
    return;
  }
  p.acTurLESResetSums(c, f);
  p.acLesResetPatch1D(c, f);
  p.acLesResetPatch2D(c, f);
  f.StepCounter = 0;
  if (c.run.MyID == 0) writeHeaders(c, f);
  // Only start mode 1 sets initial fields and RETAU_MID; another mode that gets here keeps the
  // value already in the record.
  if (start == 1) {
    p.acLesInitFields(c, f);
    if (!acGetRSpeDat(c.cas.SpeDat, c.tools.os, "LES.RETAU_INI", f.RETAU_MID)) f.RETAU_MID = 1;
  }
  // Comes last, so an entry that replaces the default finds the counter, the initial fields and
  // RETAU_MID already set.
  p.acLesGConst(c, f, 1);
}

void acLesPrint(HcContext& c, AcLesState& s) {
  const AcLesFamily& f = s.fam;
  const bool listing = c.run.MyID == 0 && c.units.isOpen(kLuListing);
  const AcPhiIndex& x = c.cas.PhiIdx;
  if (listing) {
    acPrintHeader(c, kHeaderWidth, "Base LES model");
    acPrintItemLogical(c, "IsCalcRANS", f.IsCalcRANS);
    acPrintItemLogical(c, "IsFAVRE", f.IsFAVRE);
    if (x.ITG != 0 || x.IHG != 0) acPrintItemReal(c, "CtPranTurSGS", ' ', f.CtPranTurSGS, " ");
    acPrintItemInt(c, "StepLESOUT", f.StepLESOUT);
    if (x.ITG != 0) acPrintItemLogical(c, "IsMinusTBULK", f.IsMinusTBULK);
  }
  // Stands outside the listing test so that every process makes the call; an entry that
  // communicates would wait forever if process 0 called it alone.
  s.parts->acLesGConst(c, s.fam, 2);
  if (!listing || f.Sensors.empty()) return;
  os::Unit& u = c.units[kLuListing].file;
  u.write_line(" --------------(Sensors)--------------------------");
  u.write_line(" Name               iCELL          (XP,YP,ZP)");
  // The coordinates shown are those of the cell centre, because acLesReadSensors has replaced the
  // point given in the case.
  for (const AcLesSensor& r : f.Sensors)
    u.write_line(ft::fwrite("(a16,1x,i15,2x,3(a,1pg12.5),a)",
                            {acFixChars(r.name, kNameChars), r.cell, " {", r.point[0], ",",
                             r.point[1], ",", r.point[2], "}"}));
}

void acLesFree(HcContext&, AcLesState& s) {
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity. The
  // sensor and scalar lists stay as they are.
  std::vector<double>().swap(s.fam.usR8Buf);
}

}  // namespace hc
