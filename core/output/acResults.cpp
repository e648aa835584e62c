#include "core/output/acResults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acTimeGrid.h"
#include "core/case/acUserVars.h"
#include "core/equation/acSolvers.h"
#include "core/equation/acUserCalc.h"
#include "core/equation/stkFinish.h"
#include "core/equation/uskGrad.h"
#include "core/equation/uskMaxRes.h"
#include "core/grid/acGrid.h"
#include "core/grid/stkResults.h"
#include "core/output/acVTK.h"
#include "core/output/uskCellOrder.h"
#include "core/output/uskKCP.h"
#include "core/output/uskResults.h"
#include "fmpich/ntMpich.h"
#include "ftools/atFile.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

constexpr int kMsgOpenFailed = 21;

bool isroot(const HcContext& c) {
  return c.run.MyID == 0;
}

// A transfer that failed has recorded its error; the templates then stop.
bool fine(const HcContext& c) {
  return !acIsError(c.err);
}

}  // namespace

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
  if (c.cas.IsUnstructured) {
    h.Head.DataMode = DataMode;
    h.Head.NX = m.NFX;
    h.Head.NY = m.NFY;
    h.Head.NZ = m.NFZ;
    h.Head.NoCELLS = m.NoCELLS;
    h.Head.NoNodes = m.NoNodes;
  } else {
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
  cf::krsWriteHeader(out, h, c.units[kLuResultsOut].mode == kUnitBinary);
}

std::string acResultTempName(std::string_view name) {
  return ft::trimr(name) + ".tmp";
}

void acRemoveTempFiles(const HcContext& c) {
  for (const std::string& name :
       {acRestartName(c), acFinalResultsName(c), ft::trimr(c.main.CaseBase) + ".sord"})
    ft::delete_file(acResultTempName(name));
}

void acOpenResultFile(HcContext& c, std::string_view name, std::int32_t DataMode,
                      const KrsRunValues& v) {
  if (isroot(c)) {
    c.results.WritingName = ft::trimr(name);
    if (acOpenUnit(c.units, kLuResultsOut, acResultTempName(name)) == 0)
      acError(c, acMsg(c.msg, kMsgOpenFailed), c.results.WritingName, " ");
  }
  acCheckErrors(c);
  if (isroot(c)) acWriteKRSHeader(c, DataMode, v);
}

void acCloseResultFile(HcContext& c) {
  if (isroot(c) && c.units.isOpen(kLuResultsOut)) {
    const std::string temp = c.units[kLuResultsOut].file.name();
    const std::string name = std::exchange(c.results.WritingName, std::string());
    bool whole = !acIsError(c.err) && c.units[kLuResultsOut].file.sync();
    whole = acCloseUnit(c.units, kLuResultsOut) && whole;
    if (whole && !name.empty()) whole = std::rename(temp.c_str(), name.c_str()) == 0;
    if (!whole) {
      ft::delete_file(temp);
      if (!acIsError(c.err)) acWriteFailed(c, name);
    }
  }
  acCheckErrors(c);
}

void acDropResultFile(HcContext& c) {
  if (c.results.WritingName.empty() || !c.units.isOpen(kLuResultsOut)) return;
  const std::string temp = c.units[kLuResultsOut].file.name();
  acCloseUnit(c.units, kLuResultsOut);
  ft::delete_file(temp);
  c.results.WritingName.clear();
}

std::string acRestartFileName(const HcContext& c) {
  const std::string given = ft::trimr(c.cas.Main.NameStart);
  if (c.cas.Start == StartKind::FromRestart && given.empty()) return acRestartName(c);
  return given;
}

std::string acKrsHeadMismatch(const AcCase& cas, const cf::KrsHead& h) {
  const cf::KidMain& m = cas.Main;
  std::string field;
  if (h.TypeMesh != m.TypeMesh) field = "TypeMesh";
  if (h.NoPHI != m.NoPHI) field = "NoPHI";
  if (cas.IsUnstructured) {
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

// The bytes of the variable records of a binary structured file: NoPHI records, then in a
// results file one more per saved user variable. A file of any other size is message 60 with
// the bytes it has after the header, before a value is read: bytes put in would shift every
// later value.
void checkBinaryBody(HcContext& c, const cf::KrsHead& h, const std::string& name) {
  if (!isroot(c) || !c.cas.IsStructured || c.units[kLuRestartIn].mode != kUnitBinary) return;
  const std::uintmax_t record = static_cast<std::uintmax_t>(cf::krsVariableSize(h)) * sizeof(float);
  const std::uintmax_t phi = record * static_cast<std::uintmax_t>(std::max(h.NoPHI, 0));
  const std::uintmax_t users = record * static_cast<std::uintmax_t>(std::max(h.NoSavedUSER, 0));
  const std::uintmax_t left = acBytesLeft(c.units, kLuRestartIn);
  if (left != phi && left != phi + users)
    acError(
        c, acMsg(c.msg, kMsgRestartOther), name,
        "Field: " + std::to_string(left) + " bytes after the header, not " + std::to_string(phi));
}

// Process 0 at the end of the records it reads: bytes after the last record are message 60 with
// their count.
void checkFileEnd(HcContext& c, const std::string& name) {
  if (!isroot(c) || acIsError(c.err)) return;
  const std::uintmax_t left = acBytesLeft(c.units, kLuRestartIn);
  if (left != 0) acError(c, acMsg(c.msg, kMsgRestartOther), name, "Field: " + acSurplusText(left));
}

// Whether the variables' records are followed by the face fluxes (an unstructured restart file
// of cell values).
bool fluxesFollow(const HcContext& c, const cf::KrsHead& h) {
  return c.cas.IsUnstructured && c.cas.Start == StartKind::FromRestart && h.DataMode == 1;
}

// Process 0 after the PHI variables' records: nothing may follow but the records of the saved
// user variables of a results file (read past), or the face fluxes of an unstructured restart
// file (checked after them); bytes after the last record are message 60 with their count.
void checkRestartEnd(HcContext& c, const cf::KrsHead& h, const std::string& name) {
  if (!isroot(c) || fluxesFollow(c, h) || acIsError(c.err)) return;
  if (acBytesLeft(c.units, kLuRestartIn) != 0 && h.NoSavedUSER > 0) {
    AcUnitIn in(c, kLuRestartIn);
    std::vector<float>& record = c.stk.buf.whole;
    record.resize(static_cast<std::size_t>(cf::krsVariableSize(h)));
    for (std::int32_t i = 1; i <= h.NoSavedUSER; ++i)
      if (!cf::krsReadVariable(in, h, record)) break;
  }
  checkFileEnd(c, name);
}

// The header reals of process 0 go to every process, each vector at the length of its count
// in the header (process 0's vectors already have it unless its read failed).
void bcastHeaderReals(const NtRun& r, cf::KrsHeader& h) {
  acBcastReal3(r, h.Time, h.dTime, h.NextSaveTime);
  for (auto [v, n] : {std::pair{&h.Relax, h.Head.NoPHI}, std::pair{&h.Dev, h.Head.NoDevReals},
                      std::pair{&h.UserScal, h.Head.NoUSERSCAL}}) {
    v->resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    acBcastRealArr(r, *v, static_cast<int>(v->size()));
  }
}

}  // namespace

bool acReadRestartHeader(HcContext& c, cf::KrsHeader& h) {
  if (c.cas.Start == StartKind::NewRun) return false;
  const std::string name = acRestartFileName(c);
  if (isroot(c)) {
    const FileHeader kind = acReadFileHeader(name);
    if (kind.kind == 0 || kind.tag != cf::kKrsTag) {
      acError(c, acMsg(c.msg, kMsgRestartMissing), name, " ");
    } else {
      acSetUnitMode(c.units, kLuRestartIn, kind.kind == 1 ? kUnitBinary : kUnitText, 0);
      acOpenUnitChecked(c, kLuRestartIn, name);
    }
  }
  acCheckErrors(c);

  AcUnitIn in(c, kLuRestartIn);
  if (isroot(c) && cf::krsReadHeadStart(in, h)) {
    const std::string field = acKrsHeadMismatch(c.cas, h.Head);
    if (!field.empty()) acError(c, acMsg(c.msg, kMsgRestartOther), name, "Field: " + field);
  }
  acCheckErrors(c);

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

// ---- run values, saves and the restart writer ---------------------------------------------

namespace {

constexpr std::size_t kStatusLen = 20;

bool specialL(const HcContext& c, std::string_view name) {
  bool v = false;
  return acGetLSpeDat(c.cas.SpeDat, c.tools.os, name, v) && v;
}

// The value as "(1Pg13.6)" writes it, without its blanks.
std::string gtext(double v) {
  return ft::trim(ft::fwrite("(1Pg13.6)", {v}));
}

// The step status of the console line with the mark appended, at most 20 characters.
void markStatus(HcContext& c, std::string_view mark) {
  c.loop.StatusRES = (ft::trimr(c.loop.StatusRES) + std::string(mark)).substr(0, kStatusLen);
}

// Whether the case computes flow: one of the velocity variables exists.
bool isFlow(const HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  return x.IUGX != 0 || x.IUGY != 0 || x.IUGZ != 0 || x.IULX != 0 || x.IULY != 0 || x.IULZ != 0;
}

// One variable record of the open results or restart file: kind 1 PHI variable, 2 user
// variable; the data mode matters on the unstructured grid only.
void writeVariable(HcContext& c, std::int32_t i, std::int32_t kind, std::int32_t DataMode) {
  if (c.cas.IsUnstructured) {
    uskWriteVariable(c, i, kind, DataMode);
  } else if (kind == 1) {
    stkWriteVariable(c, c.stk.buf, c.views.F8.column(i));
  } else {
    stkWriteVariable(c, c.stk.buf, c.views.F4.column(i));
  }
}

// The face mass fluxes of the local faces 1..IFXYZ_P: the fluxes the equations use (empty
// without them).
std::span<double> faceFluxes(HcContext& c) {
  cf::Array<double, 2>& m = c.uskWork.fcMflow;
  if (!m.allocated()) return {};
  const std::span<double> all = m.span();
  return all.first(std::min(all.size(), static_cast<std::size_t>(c.ugrid.grid.IFXYZ_P)));
}

}  // namespace

KrsRunValues acKrsRunValues(const HcContext& c) {
  const AcIntSources& s = c.cas.Src;
  KrsRunValues v;
  v.Time = static_cast<float>(c.cur.Time);
  v.dTime = static_cast<float>(c.tgrid.dTime);
  v.NextSaveTime = static_cast<float>(c.tgrid.TimeNextRes);
  v.iTIME = c.loop.iTime;
  v.SaveCount = c.SaveCounter;
  v.Dev = {c.cas.P0,    s.DEV_DPDZ,  s.DEV_DTDZ, s.DEV_TBULK,
           s.DEV_TWALL, s.DEV_QWALL, s.DEV_TVOL, c.results.RETAU_MID};
  return v;
}

std::string acKrsNotFinite(const HcContext& c) {
  static constexpr std::array<std::string_view, cf::kKrsDevReals> kDevNames = {
      "P0", "DEV_DPDZ", "DEV_DTDZ", "DEV_TBULK", "DEV_TWALL", "DEV_QWALL", "DEV_TVOL", "RETAU_MID"};
  const KrsRunValues v = acKrsRunValues(c);
  for (const auto& [value, name] : {std::pair{v.Time, "Time"}, std::pair{v.dTime, "dTime"},
                                    std::pair{v.NextSaveTime, "NextSaveTime"}})
    if (!std::isfinite(value)) return name;
  for (std::size_t k = 0; k < v.Dev.size(); ++k)
    if (!std::isfinite(v.Dev[k])) return std::string(kDevNames[k]);
  for (std::int32_t i = 1; i <= c.cas.Main.NoUSERSCAL; ++i)
    if (!std::isfinite(c.cas.UserScalar(i).Value)) return ft::trimr(c.cas.UserScalar(i).Name);
  return {};
}

void acSaveResults(HcContext& c) {
  const cf::KidMain& m = c.cas.Main;
  AcRun& r = c.loop;
  // 1-2. The data mode, whether to save, and the name.
  const std::int32_t DataMode = specialL(c, "KRS.OUTCELL") ? 1 : 2;
  std::string name;
  if (!m.isSteady) {
    if (!acIsSaveTime(c.cur.Time, c.tgrid.dTime, c.tgrid.TimeNextRes, false, r.IsStopCommand))
      return;
    ++c.SaveCounter;
    name = acResultsName(c, c.SaveCounter);
    if (!r.IsStopCommand && c.tgrid.NoTimeZone > 0)
      c.tgrid.TimeNextRes += acZoneStepTimeRes(c.tgrid, c.cur.Time);
    if (isroot(c)) os::writeconsole("*Next Time of save KRS=" + gtext(c.tgrid.TimeNextRes));
  } else if (r.IsSaveSweep) {
    ++c.SaveCounter;
    name = acResultsName(c, c.SaveCounter);
    c.cur.Time = r.iSweep;
  } else {
    name = acFinalResultsName(c);
    c.SaveCounter = 0;
    c.cur.Time = 0;
  }
  // 3-4. The user event and the listing of a steady unstructured run.
  r.steps->acCalcUserEvent(c, kEvSave);
  if (m.isSteady && c.cas.IsUnstructured) uskPrintMinMaxPhi(c);
  // 5. The results file.
  if (m.IsSaveKVORRES) {
    acRunCheckpoint(c, "Before SaveRES");
    acOpenResultFile(c, name, DataMode, acKrsRunValues(c));
    for (std::int32_t i = 1; i <= m.NoPHI; ++i) writeVariable(c, i, 1, DataMode);
    for (std::int32_t i = 1; i <= m.NoUSER; ++i)
      if (c.cas.UserInfo(i).Saved) writeVariable(c, i, 2, DataMode);
    acCloseResultFile(c);
    acRunCheckpoint(c, "After SaveRES");
  }
  // 6. The VTK file: the results name with "vtk" for its last three characters.
  if (m.IsSaveVTKRES) {
    acRunCheckpoint(c, "Before SaveVTK");
    acSaveVTK(c, name.substr(0, name.size() - 3) + "vtk", m.IsSAveVTKbin);
    acRunCheckpoint(c, "After SaveVTK");
  }
  // 7-10. The epilogues.
  if (c.cas.IsStructured) stkFinishResults(c);
  for (AcRunEvents* h : c.models.events) h->saved(c, name);
  markStatus(c, " >RES");
}

void acWriteKCP(HcContext& c) {
  const cf::KidMain& m = c.cas.Main;
  acRunCheckpoint(c, "Before WriteKCP");
  acOpenResultFile(c, acRestartName(c), 1, acKrsRunValues(c));
  for (std::int32_t i = 1; i <= m.NoPHI; ++i) writeVariable(c, i, 1, 1);
  if (c.cas.IsUnstructured) uskWriteFaceFlux(c, c.ugrid.grid, faceFluxes(c), isFlow(c));
  acCloseResultFile(c);
  markStatus(c, " >CP");
  if (c.cas.IsUnstructured) {
    uskSaveGradient(c);
    uskWriteKCPOld(c);
  }
  acRunCheckpoint(c, "After WriteKCP");
}

// ---- restart read ---------------------------------------------------------------------------

namespace {

// Every process takes the run values of the header (steps 4-8 of the read).
void applyRestartHeader(HcContext& c, const cf::KrsHeader& h) {
  const cf::KidMain& m = c.cas.Main;
  const bool cp = c.cas.Start == StartKind::FromRestart;
  if (cp) {
    c.loop.iTime = h.Head.iTIME;
    c.SaveCounter = h.Head.SaveCount;
    c.cur.Time = h.Time;
    c.tgrid.dTime = h.dTime;
    c.tgrid.TimeNextRes = h.NextSaveTime;
    float reset = 0;
    if (acGetRSpeDat(c.cas.SpeDat, c.tools.os, "ReSetCurTimeRes", reset) &&
        static_cast<double>(reset) > c.cur.Time) {
      c.tgrid.TimeNextRes = reset;
      if (isroot(c)) os::writeconsole("*ReSet CurTimeRes=" + gtext(c.tgrid.TimeNextRes));
    }
  }
  if (cp && !m.isSteady)
    for (std::int32_t i = 1; i <= m.NoPHI && i <= static_cast<std::int32_t>(h.Relax.size()); ++i)
      c.cas.PhiINFO(i).Relax = h.Relax[static_cast<std::size_t>(i - 1)];

  const std::size_t n = h.Dev.size();
  if (n > 0) {
    AcIntSources& s = c.cas.Src;
    float* const first6[] = {&c.cas.P0,    &s.DEV_DPDZ,  &s.DEV_DTDZ,
                             &s.DEV_TBULK, &s.DEV_TWALL, &s.DEV_QWALL};
    for (std::size_t k = 0; k < 6 && k < n; ++k) *first6[k] = h.Dev[k];
    s.DEV_TVOL = n >= 7 ? h.Dev[6] : 0.0f;
    float retau = 1.0f;
    if (n >= 8) {
      retau = h.Dev[7];
    } else if (!acGetRSpeDat(c.cas.SpeDat, c.tools.os, "LES.RETAU_INI", retau)) {
      retau = 1.0f;
    }
    c.results.RETAU_MID = retau;
  }

  if (!h.UserScal.empty() && static_cast<std::int32_t>(h.UserScal.size()) == m.NoUSERSCAL)
    for (std::int32_t i = 1; i <= m.NoUSERSCAL; ++i) {
      TUserScalar& u = c.cas.UserScalar(i);
      if (u.Restored) u.Value = h.UserScal[static_cast<std::size_t>(i - 1)];
    }
}

}  // namespace

void acReadRestart(HcContext& c) {
  cf::KrsHeader h;
  if (!acReadRestartHeader(c, h)) return;
  const std::string name = acRestartFileName(c);
  checkBinaryBody(c, h.Head, name);
  acCheckErrors(c);
  applyRestartHeader(c, h);
  c.results.CellOrder.StartSaveCount = h.Head.SaveCount;
  const cf::KidMain& m = c.cas.Main;
  // 9. Every variable record, kept by the variables with their Restored flag.
  for (std::int32_t i = 1; i <= m.NoPHI; ++i) {
    const bool keep = c.cas.PhiINFO(i).Restored;
    if (c.cas.IsUnstructured) {
      uskReadVariable(c, i, keep, h.Head.DataMode);
    } else {
      stkReadVariable(c, c.stk.buf, c.views.F8.column(i), keep, c.cas.PhiINFO(i).Name);
    }
  }
  checkRestartEnd(c, h.Head, name);
  acCheckErrors(c);
  // 10. The face fluxes and old levels of an unstructured restart file of cell values.
  if (fluxesFollow(c, h.Head)) {
    c.results.IsFaceFluxRestored = uskReadFaceFlux(c, c.ugrid.grid, faceFluxes(c), isFlow(c), name);
    if (c.results.IsFaceFluxRestored) c.uflux.IsMflowReady = true;
    checkFileEnd(c, name);
    acCheckErrors(c);
    uskReadKCPOld(c);
  }
  // 11. Process 0 closes the file.
  if (isroot(c)) acCloseUnit(c.units, kLuRestartIn);
  acCheckErrors(c);
  // 12. The gradients of the restored variables on the unstructured grid.
  if (c.cas.IsUnstructured) {
    for (std::int32_t i = 1; i <= m.NoPHI; ++i)
      if (c.cas.PhiINFO(i).Restored) usCalcPHIGrad(c, i, false);
    uskFreeCellOrder(c);
  }
}

// ---- face mass-flux record ------------------------------------------------------------------

namespace {

// The global number of local face f.
std::int32_t globalFace(const HcContext& c, const UskGrid& g, std::int32_t f) {
  return c.run.IsParallel && g.MyFaceXYZ_ID.size() >= f ? g.MyFaceXYZ_ID(f) : f;
}

// The global numbers of the local faces 1..IFXYZ_P.
std::vector<std::int32_t> localFaceIDs(const HcContext& c, const UskGrid& g) {
  std::vector<std::int32_t> ids(static_cast<std::size_t>(std::max(g.IFXYZ_P, 0)));
  for (std::int32_t f = 1; f <= g.IFXYZ_P; ++f)
    ids[static_cast<std::size_t>(f - 1)] = globalFace(c, g, f);
  return ids;
}

// Face numbers and counts from another process that do not fit the grid are a fault of the
// run, never stored past the array.
void checkFaces(std::span<const std::int32_t> ids, std::int32_t NoFaceXYZ) {
  for (const std::int32_t id : ids)
    if (id < 1 || id > NoFaceXYZ) throw ft::StopError(kErrorStopCode);
}

// Process 0 receives the local face count and the global face numbers of process p.
std::vector<std::int32_t> receiveFaceIDs(int p, std::int32_t NoFaceXYZ) {
  std::int32_t n = 0;
  ntRecvI4(kTagFaceCount, &n, 1, p);
  if (n < 0 || n > NoFaceXYZ) throw ft::StopError(kErrorStopCode);
  std::vector<std::int32_t> ids(static_cast<std::size_t>(n));
  ntRecvI4(kTagFaceIDs, ids.data(), n, p);
  checkFaces(ids, NoFaceXYZ);
  return ids;
}

// Process r >= 1 sends its local face count and global face numbers to process 0.
void sendFaceIDs(const std::vector<std::int32_t>& ids) {
  const std::int32_t n = static_cast<std::int32_t>(ids.size());
  ntSsendI4(kTagFaceCount, &n, 1, 0);
  ntSsendI4(kTagFaceIDs, ids.data(), n, 0);
}

}  // namespace

void uskWriteFaceFlux(HcContext& c, const UskGrid& g, std::span<const double> fcMflow,
                      bool IsFlow) {
  AcUnitOut out(c, kLuResultsOut);
  if (!IsFlow) {
    if (isroot(c)) out.ints(std::array<std::int32_t, 1>{0});
    return;
  }
  const std::int32_t NoFaceXYZ = g.NoFaceXYZ;
  const std::vector<std::int32_t> ids = localFaceIDs(c, g);
  std::vector<float> mine(ids.size());
  for (std::size_t k = 0; k < ids.size() && k < fcMflow.size(); ++k)
    mine[k] = static_cast<float>(fcMflow[k]);
  if (!isroot(c)) {
    uskInTurn(c.run, kTagFaceToken, [&] {
      sendFaceIDs(ids);
      ntSsendR4(kTagFaceValues, mine.data(), static_cast<int>(mine.size()), 0);
    });
    return;
  }
  std::vector<float> usr4buf(static_cast<std::size_t>(std::max(NoFaceXYZ, 0)), 0.0f);
  auto place = [&](std::span<const std::int32_t> at, std::span<const float> v) {
    for (std::size_t k = 0; k < at.size(); ++k) usr4buf[static_cast<std::size_t>(at[k] - 1)] = v[k];
  };
  checkFaces(ids, NoFaceXYZ);
  place(ids, mine);
  for (int p = 1; c.run.IsParallel && p < c.run.NoProc; ++p) {
    const std::vector<std::int32_t> theirs = receiveFaceIDs(p, NoFaceXYZ);
    std::vector<float> v(theirs.size());
    ntRecvR4(kTagFaceValues, v.data(), static_cast<int>(v.size()), p);
    place(theirs, v);
  }
  if (out.ints(std::array<std::int32_t, 1>{NoFaceXYZ})) out.reals(usr4buf);
}

bool uskReadFaceFlux(HcContext& c, const UskGrid& g, std::span<double> fcMflow, bool IsFlow,
                     std::string_view name) {
  const std::int32_t NoFaceXYZ = g.NoFaceXYZ;
  AcUnitIn in(c, kLuRestartIn);
  std::array<std::int32_t, 1> n{0};
  std::vector<float> usr4buf;
  // a case without a flow reads the count (and the values) to the file's end and keeps none
  if (isroot(c) && in.ints(n) && n[0] != 0) {
    if (n[0] != NoFaceXYZ) {
      acError(c, acMsg(c.msg, kMsgRestartOther), name,
              "Field: NoFaceXYZ: " + std::to_string(n[0]) + " & " + std::to_string(NoFaceXYZ));
    } else {
      usr4buf.resize(static_cast<std::size_t>(NoFaceXYZ));
      in.reals(usr4buf);
    }
  }
  acCheckErrors(c);
  acBcastInt(c.run, n[0]);
  if (n[0] == 0 || !IsFlow) return false;

  const std::vector<std::int32_t> ids = localFaceIDs(c, g);
  std::vector<float> mine(ids.size());
  if (isroot(c)) {
    checkFaces(ids, NoFaceXYZ);
    for (std::size_t k = 0; k < ids.size(); ++k)
      mine[k] = usr4buf[static_cast<std::size_t>(ids[k] - 1)];
    for (int p = 1; c.run.IsParallel && p < c.run.NoProc; ++p) {
      const std::vector<std::int32_t> theirs = receiveFaceIDs(p, NoFaceXYZ);
      std::vector<float> v(theirs.size());
      for (std::size_t k = 0; k < theirs.size(); ++k)
        v[k] = usr4buf[static_cast<std::size_t>(theirs[k] - 1)];
      ntSsendR4(kTagFaceValues, v.data(), static_cast<int>(v.size()), p);
    }
  } else {
    uskInTurn(c.run, kTagFaceToken, [&] {
      sendFaceIDs(ids);
      ntRecvR4(kTagFaceValues, mine.data(), static_cast<int>(mine.size()), 0);
    });
  }
  for (std::size_t k = 0; k < mine.size() && k < fcMflow.size(); ++k) fcMflow[k] = mine[k];
  return true;
}

}  // namespace hc
