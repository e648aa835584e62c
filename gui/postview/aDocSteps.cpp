// The variables file <case>.kphi and the saved steps <case><n>.krs of the document.
#include <filesystem>
#include <new>
#include <system_error>

#include "casefile/kphi.h"
#include "casefile/krs.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "gui/common/kvFormat.h"
#include "gui/postview/aDoc.h"
#include "os/atOS.h"

namespace fieldscope {

namespace {

void noMemory(const char* tag) {
  DocError(QStringLiteral("Мало памяти\n") + QString::fromLatin1(tag));
}

// Names are cut to 16 characters here, and ReadPhiFile compares the cut names.
TVarRec varRec(const cf::KphiField& f) {
  TVarRec v;
  v.Name = CaseText(f.name).left(16);
  // 1, 2, 3: the lower X, Y or Z faces; 0, negative and larger words: none
  v.OnFaceX = f.PPoint == 1;
  v.OnFaceY = f.PPoint == 2;
  v.OnFaceZ = f.PPoint == 3;
  v.Kind = static_cast<std::int32_t>(f.location);
  return v;
}

}  // namespace

// Loads the variable tables, all numbered from 1. VarCount is cleared first, so a file that cannot
// be read leaves no variables to use; a later memory failure also returns false, but with the
// tables before it already replaced.
bool TADoc::ReadPhiFile(os::Unit& u) {
  VarCount = 0;
  cf::KphiFile f;
  if (!cf::readKphi(u, f)) return false;
  try {
    Vars.clear();
    Vars.reserve(f.phi.size() + f.user.size() + 1);
    // Slot 0 is a placeholder. Solved variables follow, then user fields: with 5 and 2 of them,
    // the user fields are 6 and 7 and VarCount is 7.
    Vars.emplace_back();
    for (const cf::KphiField& v : f.phi) Vars.push_back(varRec(v));
    for (const cf::KphiField& v : f.user) Vars.push_back(varRec(v));
  } catch (const std::bad_alloc&) {
    noMemory("{FieldInfo}");
    return false;
  }
  PhiCount = std::int32_t(f.phi.size());
  UserFieldCount = std::int32_t(f.user.size());
  VarCount = PhiCount + UserFieldCount;
  try {
    UserVarNames.assign(f.scalars.size() + 2, QString());
    UserVarValues.assign(f.scalars.size() + 2, 0.0f);
  } catch (const std::bad_alloc&) {
    noMemory("{UserVariables}");
    return false;
  }
  UserVarCount = std::int32_t(f.scalars.size());
  for (std::size_t k = 0; k < f.scalars.size(); ++k)
    UserVarNames[k + 1] = CaseText(f.scalars[k]).left(16);
  try {
    Vectors.assign(f.vectors.size() + 1, TVectorRec{});
  } catch (const std::bad_alloc&) {
    noMemory("{VectorInfo}");
    return false;
  }
  VectorCount = std::int32_t(f.vectors.size());
  for (std::size_t k = 0; k < f.vectors.size(); ++k) {
    TVectorRec& v = Vectors[k + 1];
    v.Name = CaseText(f.vectors[k].name);
    v.CompX = f.vectors[k].comp[0];
    v.CompY = f.vectors[k].comp[1];
    v.CompZ = f.vectors[k].comp[2];
  }
  // The flags come from exact names, compared in upper case, over solved variables and user fields
  // alike; one match is enough for each flag.
  HasVelocity = HasTemperature = HasTurbulence = false;
  for (int k = 1; k <= VarCount; ++k) {
    const QString n = Vars[std::size_t(k)].Name.toUpper();
    for (const char* s : {"UGX", "UGY", "UGZ", "ULX", "ULY", "ULZ"})
      HasVelocity = HasVelocity || n == QLatin1String(s);
    for (const char* s : {"TG", "TL", "TS", "TM"})
      HasTemperature = HasTemperature || n == QLatin1String(s);
    HasTurbulence = HasTurbulence || n == QLatin1String("KTUR") || n == QLatin1String("EPSTUR");
  }
  return true;
}

// Collects the saved steps that fit the loaded case and returns whether there are any. The grid
// sizes and the counts from ReadPhiFile must be in place before the call, because each header is
// checked against them.
bool TADoc::ReadResultFiles() {
  namespace fs = std::filesystem;
  DataMode = 0;
  int vofCount = 0;
  Steps.clear();
  const QString prefix = QString::fromStdString(CaseName);
  std::error_code ec;
  const fs::path dir = CaseDir.empty() ? fs::path(".") : fs::path(CaseDir);
  // The error-code forms make a missing or unreadable folder end the loop with no steps instead of
  // throwing.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string found = it->path().filename().string();
    if (found.empty() || found[0] == '.' || !it->is_regular_file(ec)) continue;
    const QString qname = QString::fromStdString(found);
    if (!qname.startsWith(prefix, Qt::CaseInsensitive) ||
        !qname.endsWith(QLatin1String(".krs"), Qt::CaseInsensitive))
      continue;
    // the step text: after the prefix, up to the first "."
    std::string text = qname.mid(prefix.size()).toStdString();
    // For the case "duct", the file "duct12.krs" gives "12", while "ductA.krs" gives "A" and is
    // passed over as not an integer.
    text = text.substr(0, text.find('.'));
    if (!ft::isintstr(text) || text.find(' ') != std::string::npos) continue;

    os::Unit u;
    const std::string path = CaseDir + found;
    const int form = cf::krsOpen(u, path);
    if (form == 0) continue;
    cf::KrsUnitIn in(u, form == 1);
    cf::KrsHeader h;
    if (!cf::krsReadHeadStart(in, h)) continue;
    const cf::KrsHead& w = h.Head;
    // A file from another grid or another set of variables is skipped without a message, since its
    // values could not be matched to the tables in memory.
    if (w.TypeMesh != GridMode || w.NX != NX || w.NY != NY || w.NZ != NZ || w.NoPHI != PhiCount ||
        w.NoSavedUSER != UserFieldCount || w.NoUSERSCAL != UserVarCount || w.NoCELLS != CellCount ||
        w.NoNodes != NodeCount || w.NoDevReals < 0)
      continue;
    // The first file that fits sets the data mode, and later files with a different mode are left
    // out, so all listed steps share one mode.
    if (DataMode == 0)
      DataMode = w.DataMode;
    else if (w.DataMode != DataMode)
      continue;
    DevStateCount = w.NoDevReals;

    TStepEntry e;
    e.Info.Time = h.Time;
    e.Info.ResultFile = found;
    // the free-surface file of the step, found by the open rule
    const std::string vof = FindCaseFile(CaseDir + CaseName + "_VOFS_" + text + ".vtk");
    if (!vof.empty() && fs::is_regular_file(vof, ec)) {
      // Only the file name is kept, without the folder, just as ResultFile is.
      e.Info.VofFile = vof.substr(ft::lastcomponent(vof));
      ++vofCount;
    }
    e.Text = gui::kvFormat(QStringLiteral("%.5g ,сек"), {double(h.Time)});
    Steps.push_back(std::move(e));
  }
  // Directory iteration has no set order, so the steps are sorted once all are collected.
  SortStepsByTime();
  HasResults = !Steps.empty();
  if (HasResults) {
    // Mode 1 keeps one value for each cell, other modes one for each node. With no steps the mode
    // is set to 2, which counts nodes.
    DataCount = DataMode == 1 ? CellCount : NodeCount;
  } else {
    DataMode = 2;
    DataCount = NodeCount;
  }
  HasVectors = false;
  for (int k = 1; k <= VectorCount; ++k) {
    TVectorRec& v = Vectors[std::size_t(k)];
    v.Available = true;
    // Component 0 means that the vector has none along that axis and does no harm; a number above
    // VarCount makes the vector unavailable.
    for (const std::int32_t c : {v.CompX, v.CompY, v.CompZ})
      if (c != 0 && c > VarCount) v.Available = false;
    HasVectors = HasVectors || v.Available;
  }
  // the micro level and the particle tracks are read with their windows
  HasL2 = false;
  HasTracks = false;
  HasVofSurfaces = vofCount > 0;
  return HasResults;
}

// Shell sort by exchanges, earliest time first: 7 steps use gaps 3 and 1. The final pass with gap
// 1 is a full insertion sort, which guarantees the order. Whole entries are swapped, so labels and
// file names stay with their times.
void TADoc::SortStepsByTime() {
  const int n = int(Steps.size());
  if (n < 2) return;
  for (int gap = n / 2; gap >= 1; gap /= 2)
    for (int p = gap; p < n; ++p)
      for (int q = p - gap; q >= 0; q -= gap)
        if (Steps[std::size_t(q)].Info.Time > Steps[std::size_t(q + gap)].Info.Time)
          std::swap(Steps[std::size_t(q)], Steps[std::size_t(q + gap)]);
}

}  // namespace fieldscope
