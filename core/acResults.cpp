/*
 * Writes the header of a results or restart file and reads it back at a restart. The adapters
 * AcUnitOut and AcUnitIn let the record templates work on a logical unit and stop at a recorded
 * error. Process 0 does the file work, and the collective checks after it keep the processes in
 * step. On reading, the integer counts are checked against the case and broadcast first, because
 * they size the real vectors sent afterwards.
 */
#include "core/acResults.h"

#include <vector>

#include "core/acBcast.h"
#include "core/acContext.h"
#include "core/acError.h"
#include "core/acIO.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgRestartMissing = 59;  // restart file missing, unreadable or not of kind KRS
constexpr int kMsgRestartOther = 60;    // restart file of another grid or table

bool isroot(const HcContext& c) {
  return c.run.MyID == 0;
}

// A transfer that failed has recorded its error; the templates then stop.
bool fine(const HcContext& c) {
  return !acIsError(c.err);
}

}  // namespace

// The return value reflects the run's recorded error state, so an error recorded before this
// transfer also gives false. The other transfers of both classes work the same way.
bool AcUnitOut::chars(std::string_view s) {
  acWriteUnitChar(c_, L_, s);
  return fine(c_);
}
bool AcUnitOut::real(float v) {
  acWriteUnitReal(c_, L_, v);
  return fine(c_);
}
bool AcUnitOut::ints(std::span<const std::int32_t> a) {
  acWriteUnitIntArr(c_, L_, a, static_cast<int>(a.size()));
  return fine(c_);
}
bool AcUnitOut::reals(std::span<const float> a) {
  acWriteUnitRealArr(c_, L_, a, static_cast<int>(a.size()));
  return fine(c_);
}
bool AcUnitIn::chars(std::string& s, std::size_t len) {
  acReadUnitChar(c_, L_, s, len);
  return fine(c_);
}
bool AcUnitIn::real(float& v) {
  acReadUnitReal(c_, L_, v);
  return fine(c_);
}
bool AcUnitIn::ints(std::span<std::int32_t> a) {
  acReadUnitIntArr(c_, L_, a, static_cast<int>(a.size()));
  return fine(c_);
}
bool AcUnitIn::reals(std::span<float> a) {
  acReadUnitRealArr(c_, L_, a, static_cast<int>(a.size()));
  return fine(c_);
}

std::string acResultsName(const HcContext& c, std::int32_t SaveCount) {
  return cf::krsResultsName(c.main.CaseBase, SaveCount);
}
std::string acFinalResultsName(const HcContext& c) {
  return cf::krsFinalName(c.main.CaseBase);
}
std::string acRestartName(const HcContext& c) {
  return cf::krsRestartName(c.main.CaseBase);
}

void acWriteKRSHeader(HcContext& c, std::int32_t DataMode, const KrsRunValues& v) {
  const cf::KidMain& m = c.cas.Main;
  cf::KrsHeader h;
  h.Time = v.Time;
  h.dTime = v.dTime;
  h.NextSaveTime = v.NextSaveTime;
  h.Head.TypeMesh = m.TypeMesh;
  // An unstructured case stores its NFX, NFY and NFZ in the slots that hold NX, NY and NZ for a
  // structured one; acKrsHeadMismatch compares them by the same rule.
  if (c.cas.IsUnstructured) {
    h.Head.DataMode = DataMode;
    h.Head.NX = m.NFX;
    h.Head.NY = m.NFY;
    h.Head.NZ = m.NFZ;
    h.Head.NoCELLS = m.NoCELLS;
    h.Head.NoNodes = m.NoNodes;
  } else {
    // The caller's DataMode is ignored on this branch.
    h.Head.DataMode = 1;
    h.Head.NX = m.NX;
    h.Head.NY = m.NY;
    h.Head.NZ = m.NZ;
  }
  for (std::int32_t i = 1; i <= m.NoUSER; ++i)
    if (c.cas.UserInfo(i).Saved) ++h.Head.NoSavedUSER;
  h.Head.iTIME = v.iTIME;
  h.Head.SaveCount = v.SaveCount;
  for (std::int32_t i = 1; i <= m.NoPHI; ++i) h.Relax.push_back(c.cas.PhiINFO(i).Relax);
  h.Dev.assign(v.Dev.begin(), v.Dev.end());
  for (std::int32_t i = 1; i <= m.NoUSERSCAL; ++i) h.UserScal.push_back(c.cas.UserScalar(i).Value);
  AcUnitOut out(c, kLuResultsOut);
  // The form is taken from the unit's mode, so the unit must be set up and open before the header
  // is written.
  cf::krsWriteHeader(out, h, c.units[kLuResultsOut].mode == kUnitBinary);
}

void acOpenResultFile(HcContext& c, std::string_view name, std::int32_t DataMode,
                      const KrsRunValues& v) {
  if (isroot(c)) acOpenUnitChecked(c, kLuResultsOut, name);
  // Stands between opening and writing so that a failed open is dealt with before process 0 writes
  // to the unit.
  acCheckErrors(c);
  if (isroot(c)) acWriteKRSHeader(c, DataMode, v);
}

std::string acRestartFileName(const HcContext& c) {
  const std::string given = ft::trimr(c.cas.Main.NameStart);
  // A name given in the case wins even with StartMode 3.
  if (c.cas.Main.StartMode == 3 && given.empty()) return acRestartName(c);
  return given;
}

std::string acKrsHeadMismatch(const cf::KidMain& m, const cf::KrsHead& h) {
  // Each later mismatch overwrites the earlier one: if TypeMesh and NX both differ, the result is
  // "NX".
  std::string field;
  if (h.TypeMesh != m.TypeMesh) field = "TypeMesh";
  if (h.NoPHI != m.NoPHI) field = "NoPHI";
  // The case's mesh type, not the file's, selects the fields to compare.
  if (m.TypeMesh == 3 || m.TypeMesh == 4) {
    if (m.NFX != h.NX) field = "NFX";
    if (m.NFY != h.NY) field = "NFY";
    if (m.NFZ != h.NZ) field = "NFZ";
    if (m.NoCELLS != h.NoCELLS)
      field = "NoCells: " + std::to_string(h.NoCELLS) + " & " + std::to_string(m.NoCELLS);
    if (m.NoNodes != h.NoNodes)
      field = "NoNodes: " + std::to_string(h.NoNodes) + " & " + std::to_string(m.NoNodes);
  } else {
    if (m.NX != h.NX) field = "NX";
    if (m.NY != h.NY) field = "NY";
    if (m.NZ != h.NZ) field = "NZ";
  }
  return field;
}

namespace {

// The header reals of process 0 go to every process, each vector at the length of its count
// in the header (process 0's vectors already have it unless its read failed).
void bcastHeaderReals(const NtRun& r, cf::KrsHeader& h) {
  acBcastReal3(r, h.Time, h.dTime, h.NextSaveTime);
  for (auto [v, n] : {std::pair{&h.Relax, h.Head.NoPHI}, std::pair{&h.Dev, h.Head.NoDevReals},
                      std::pair{&h.UserScal, h.Head.NoUSERSCAL}}) {
    // Receivers must have the full length before the broadcast, as the count passed is the
    // vector's own size. A negative or zero count gives an empty vector.
    v->resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    acBcastRealArr(r, *v, static_cast<int>(v->size()));
  }
}

}  // namespace

bool acReadRestartHeader(HcContext& c, cf::KrsHeader& h) {
  // A new run leaves h untouched and opens nothing.
  if (c.cas.Main.StartMode == 1) return false;
  const std::string name = acRestartFileName(c);
  if (isroot(c)) {
    const FileHeader kind = acReadFileHeader(name);
    if (kind.kind == 0 || kind.tag != cf::kKrsTag) {
      acError(c, acMsg(c.msg, kMsgRestartMissing), name, " ");
    } else {
      // The detected form has to be set before the unit is opened in it.
      acSetUnitMode(c.units, kLuRestartIn, kind.kind == 1 ? kUnitBinary : kUnitText, 0);
      acOpenUnitChecked(c, kLuRestartIn, name);
    }
  }
  acCheckErrors(c);

  AcUnitIn in(c, kLuRestartIn);
  // The comparison is skipped when the first part could not be read, since h would then hold no
  // reliable counts.
  if (isroot(c) && cf::krsReadHeadStart(in, h)) {
    const std::string field = acKrsHeadMismatch(c.cas.Main, h.Head);
    if (!field.empty()) acError(c, acMsg(c.msg, kMsgRestartOther), name, "Field: " + field);
  }
  acCheckErrors(c);

  // The integer part travels as one flat array and is unpacked again on each process, so the item
  // order of the two conversions must agree.
  std::array<std::int32_t, cf::kKrsHeadItems> items = cf::krsHeadItems(h.Head);
  acBcastIntArr(c.run, items, cf::kKrsHeadItems);
  h.Head = cf::krsHeadFromItems(items);
  // Process 0 reads the rest of the header whole and passes the check before any count of the
  // file sizes a vector on the other processes.
  if (isroot(c)) cf::krsReadHeadRest(in, h);
  acCheckErrors(c);
  bcastHeaderReals(c.run, h);
  return true;
}

}  // namespace hc
