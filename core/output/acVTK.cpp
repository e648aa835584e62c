/*
 * Runs one VTK save and provides the steps that both grid writers share. acSaveVTK calls the
 * writer for the grid kind on every process; process 0 then adds the file to the series index or
 * prints a note, and all processes meet in the error check. The index is kept as text: its closing
 * is cut off, one entry is added and the closing is put back. For the velocity, acVTKBeginVelocity
 * must succeed and the component arrays must be filled before acVTKPutVelocity writes them.
 */
#include "core/output/acVTK.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/output/stkVTK.h"
#include "core/output/uskVTK.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/atVTK.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

// Pieces of the index text. The closing must match the end of an existing index byte for byte,
// because that is how updateSeries finds the place for the next entry.
constexpr std::string_view kSeriesOpening = R"({"file-series-version": "1.0", "files": [)";
constexpr std::string_view kEntryStart = R"({"name": ")";
constexpr std::string_view kNamePrefix = "./";
constexpr std::string_view kNameToTime = R"(", "time": )";
constexpr std::string_view kEntryEnd = "}";
constexpr std::string_view kSeparator = ", ";
constexpr std::string_view kSeriesClosing = "]}";

// The whole file as bytes; false when it cannot be read.
bool readBytes(const std::string& name, std::string& out) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end of the file is the normal way out and does not set the bad state, so only a
  // real read error gives false.
  return !in.bad();
}

// Replaces the file by the bytes through a file beside it, so a failed write leaves the old
// index as it was; false when the new index could not be put in place.
bool replaceFile(const std::string& name, const std::string& bytes) {
  const std::string tmp = name + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may reach the disk only at the close, so the stream is tested after it; a
    // full disk might otherwise go unnoticed and the rename would install a cut-off index.
    out.close();
    if (!out) {
      ft::delete_file(tmp);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, name, ec);
  if (ec) ft::delete_file(tmp);
  return !ec;
}

// Process 0: the entry of the written file appended to the series.
void updateSeries(HcContext& c, std::string_view vtkname) {
  const std::string series = ft::trimr(c.main.CaseBase) + ".vtk.series";
  // The flag is cleared only here, and this function runs only after a file was written, so a
  // failed first save leaves the fresh start to the next one.
  if (c.vtk.IsFirstVTKSave && c.cas.Start != StartKind::FromRestart) {
    ft::delete_file(series);
    c.vtk.IsFirstVTKSave = false;
  }
  std::string buffer;
  bool separator = false;
  if (ft::isfileexists(series)) {
    // An index that exists but cannot be read is left alone, since rewriting it from an empty
    // buffer would lose its earlier entries.
    if (!readBytes(series, buffer)) return;
    if (buffer.ends_with(kSeriesClosing)) buffer.resize(buffer.size() - kSeriesClosing.size());
    // An index without entries takes its first one without a separator.
    separator = !buffer.ends_with("[");
  } else {
    acSeriesAppend(kSeriesOpening, buffer);
  }
  const std::string file = ft::vtkfilename(vtkname);
  // Only the last component of the path is listed, so "out/pipe1.vtk" appears as "./pipe1.vtk".
  const std::string bare = file.substr(ft::lastcomponent(file));
  const std::string time = ft::fwrite("(g12.5)", {c.cur.Time});
  std::string entry;
  if (separator) entry += kSeparator;
  entry += kEntryStart;
  entry += kNamePrefix;
  entry += bare;
  entry += kNameToTime;
  entry += ft::trimr(time);
  entry += kEntryEnd;
  // The entry is joined first and appended as a whole: appended alone, the separator would lose
  // its blank to the trimming.
  acSeriesAppend(entry, buffer);
  acSeriesAppend(kSeriesClosing, buffer);
  if (!replaceFile(series, buffer)) acWriteFailed(c, series);
}

}  // namespace

void acSeriesAppend(std::string_view text, std::string& buffer) {
  buffer += text.substr(0, ft::trimlen(text));
}

bool acVTKOutCell(const HcContext& c) {
  bool outcell = false;
  acGetLSpeDat(c.cas.SpeDat, c.tools.os, "VTK.OUTCELL", outcell);
  return outcell;
}

bool acVTKOpen(HcContext& c, ft::VtkWriter& vtk, std::string_view name, bool binary,
               std::int32_t NoPointsVTK, std::int32_t NoCellsVTK, int kind) {
  return ft::atopenvtk(vtk, name, ft::trimr(c.cas.Main.VarTitle), NoPointsVTK, NoCellsVTK, kind,
                       binary ? ft::kVtkBinary : 1);
}

bool acVTKClose(HcContext& c, ft::VtkWriter& vtk, bool complete) {
  // The name is copied before the close, so the error message does not depend on what the close
  // leaves in the writer.
  const std::string name = vtk.filename;
  const bool written = ft::atclosevtk(vtk);
  if (!written && complete) acWriteFailed(c, name);
  return written;
}

void acVTKReportNoMemory(HcContext& c) {
  if (c.units.isOpen(kLuListing))
    c.units[kLuListing].file.write_line(ft::trimr(acMsg(c.msg, kMsgVTKNoMemory)));
}

std::array<std::int32_t, 3> acVTKVelocity(const HcContext& c) {
  const AcPhiIndex& ix = c.cas.PhiIdx;
  return {ix.IUGX, ix.IUGY, ix.IUGZ};
}

std::int32_t acVTKBeginVelocity(HcContext& c, ft::VtkWriter& vtk, std::int32_t NoPointsVTK,
                                bool outcell, bool reportNoMemory, AcVTKVelocity& v) {
  const std::array<std::int32_t, 3> comp = acVTKVelocity(c);
  v = {};
  // This return comes before the broadcast, so all processes must hold the same component numbers
  // or some would wait in it alone.
  if (std::none_of(comp.begin(), comp.end(), [](std::int32_t k) { return k > 0; })) return 0;
  const bool root = c.run.MyID == 0;
  // U, V, W node values; a missing component stays 0.
  std::array<std::vector<float>, 3>& uvw = v.uvw;
  std::int32_t status = 0;
  if (root) {
    if (outcell) ft::atrestartdatavtk(vtk);
    try {
      for (auto& a : uvw) a.assign(static_cast<std::size_t>(NoPointsVTK), 0.0f);
    } catch (const std::bad_alloc&) {
      // Drops the arrays already obtained, for instance two when the third one failed.
      uvw = {};
      status = kVTKNoMemory;
      if (reportNoMemory) acVTKReportNoMemory(c);
    }
  }
  // Only process 0 allocates, so the others learn the outcome here and all leave, or continue,
  // together.
  acBcastInt(c.run, status);
  if (status != 0) {
    if (root) vtk.failed = true;  // the file lacks its velocity
    return status;
  }
  v.comp = comp;
  return 0;
}

void acVTKPutVelocity(const HcContext& c, ft::VtkWriter& vtk, const AcVTKVelocity& vel,
                      std::span<const float> angle) {
  if (c.run.MyID != 0) return;
  const std::array<std::vector<float>, 3>& uvw = vel.uvw;
  const auto NoPointsVTK = static_cast<std::int32_t>(uvw[0].size());
  ft::atbeginvectorsvtk(vtk, "G-velocity");
  for (std::size_t p = 0; p < static_cast<std::size_t>(NoPointsVTK); ++p) {
    float u = uvw[0][p], v = uvw[1][p];
    if (!angle.empty()) {
      const float a = angle[p];
      // Both results use the unturned u and v, hence the temporaries. With a = π/2, the radial
      // vector (1, 0) becomes about (0, 1). There must be one angle per point.
      const float cu = u * std::cos(a) - v * std::sin(a);
      const float cv = u * std::sin(a) + v * std::cos(a);
      u = cu;
      v = cv;
    }
    ft::ataddvectorvtk(vtk, u, v, uvw[2][p]);
  }
}

void acSaveVTK(HcContext& c, std::string_view name, bool binary) {
  const bool written =
      c.cas.IsUnstructured ? uskWriteVTK(c, name, binary) : stkWriteVTK(c, name, binary);
  if (c.run.MyID == 0) {
    if (written) {
      updateSeries(c, name);
    } else if (!acIsError(c.err)) {
      acPrintNote(c, ft::trimr(acMsg(c.msg, kMsgVTKNotWritten)) + " " + ft::vtkfilename(name));
    }
  }
  // A file, or the series, that could not be written stops every process here.
  acCheckErrors(c);
}

}  // namespace hc
