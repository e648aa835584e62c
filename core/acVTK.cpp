#include "core/acVTK.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/acContext.h"
#include "core/acError.h"
#include "core/acIO.h"
#include "core/stkVTK.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/atVTK.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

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
  return !in.bad();
}

// Replaces the file by the bytes through a file beside it, so a failed write leaves the old
// index as it was.
void replaceFile(const std::string& name, const std::string& bytes) {
  const std::string tmp = name + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      ft::delete_file(tmp);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, name, ec);
  if (ec) ft::delete_file(tmp);
}

// Process 0: the entry of the written file appended to the series.
void updateSeries(HcContext& c, std::string_view vtkname) {
  const std::string series = ft::trimr(c.main.CaseBase) + ".vtk.series";
  if (c.vtk.IsFirstVTKSave && c.cas.Main.StartMode != 3) {
    ft::delete_file(series);
    c.vtk.IsFirstVTKSave = false;
  }
  std::string buffer;
  bool separator = false;
  if (ft::isfileexists(series)) {
    if (!readBytes(series, buffer)) return;
    if (buffer.ends_with(kSeriesClosing)) buffer.resize(buffer.size() - kSeriesClosing.size());
    // An index without entries takes its first one without a separator.
    separator = !buffer.ends_with("[");
  } else {
    acSeriesAppend(kSeriesOpening, buffer);
  }
  const std::string file = ft::vtkfilename(vtkname);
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
  acSeriesAppend(entry, buffer);
  acSeriesAppend(kSeriesClosing, buffer);
  replaceFile(series, buffer);
}

}  // namespace

void acSeriesAppend(std::string_view text, std::string& buffer) {
  buffer += text.substr(0, ft::trimlen(text));
}

bool uskWriteVTK(HcContext& /*c*/, std::string_view /*name*/, bool /*binary*/) {
  // Replaced by the unstructured writer when the unstructured grid lands.
  return false;
}

void acSaveVTK(HcContext& c, std::string_view name, bool binary) {
  const bool written =
      c.cas.IsUnstructured ? uskWriteVTK(c, name, binary) : stkWriteVTK(c, name, binary);
  if (c.run.MyID != 0) return;
  if (written) {
    updateSeries(c, name);
    return;
  }
  const std::string line = ft::trimr(acMsg(c.msg, kMsgVTKNotWritten)) + " " + ft::vtkfilename(name);
  if (c.units.isOpen(kLuListing)) c.units[kLuListing].file.write_line(line);
  os::writeconsole(line);
}

}  // namespace hc
