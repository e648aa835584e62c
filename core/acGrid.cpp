/*
 * Process 0 opens the case's .kgr file, checks its kind record and reads the head, then sends the
 * box and the grid version to the other processes. Each step on process 0 is followed by
 * acCheckErrors on every process, so all of them must call acOpenGridFile together. The unit stays
 * open, positioned behind the mesh type, until acCloseGridFile. Apart from this, a patch's type is
 * turned into a label eight characters wide.
 */
#include "core/acGrid.h"

#include <array>
#include <span>

#include "core/acBcast.h"
#include "core/acContext.h"
#include "core/acIO.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgNotGridFile = 4;
constexpr int kMsgOtherGrid = 5;
constexpr std::string_view kGridTag = "KGR";
constexpr std::size_t kTitleLen = 160;
constexpr std::size_t kListNameLen = 16;

bool isroot(const HcContext& c) {
  return c.run.MyID == 0;
}

// Process 0: records 2-8 of the head after the kind record. The name lists are read and dropped;
// a failed read ends the head (the unit reader has recorded it).
void readhead(HcContext& c, AcGridHead& g, std::array<float, 6>& box, std::int32_t& TypeMesh) {
  acReadUnitInt(c, kLuGrid, g.GridVersion);
  acReadUnitChar(c, kLuGrid, g.GridTitle, kTitleLen);
  // The dropped names still have to be read one by one, since the box and the mesh type follow
  // them in the file.
  for (int list = 0; list < 3 && !acIsError(c.err); ++list) {
    std::int32_t n = 0;
    acReadUnitInt(c, kLuGrid, n);
    std::string name;
    for (std::int32_t i = 0; i < n && !acIsError(c.err); ++i)
      acReadUnitChar(c, kLuGrid, name, kListNameLen);
  }
  if (acIsError(c.err)) return;
  acReadUnitRealArr(c, kLuGrid, box, static_cast<int>(box.size()));
  acReadUnitInt(c, kLuGrid, TypeMesh);
}

}  // namespace

void acOpenGridFile(HcContext& c) {
  const std::string name = ft::trimr(c.main.CaseBase) + ".kgr";
  // The kind record's form letter, not IsBinFormat, decides how the file is read.
  FileHeader kind;
  if (isroot(c)) {
    kind = acReadFileHeader(name);
    if (kind.kind != 0)
      acSetUnitMode(c.units, kLuGrid, kind.kind == 1 ? kUnitBinary : kUnitText, 0);
    acOpenUnitChecked(c, kLuGrid, name);
  }
  acCheckErrors(c);

  if (isroot(c)) {
    std::string record;
    if (kind.kind != 0) acReadUnitChar(c, kLuGrid, record, ft::kAtHeaderLen);
    // The test for kind 0 comes before substr: record is then still empty, and substr(3, 3) would
    // throw.
    if (!acIsError(c.err) && (kind.kind == 0 || record.substr(3, 3) != kGridTag))
      acError(c, std::string(acMsg(c.msg, kMsgNotGridFile)) + " .KGR", " ", " ");
  }
  acCheckErrors(c);

  AcGridHead& g = c.grid;
  std::array<float, 6> box{};
  if (isroot(c)) {
    std::int32_t TypeMesh = 0;
    readhead(c, g, box, TypeMesh);
    if (!acIsError(c.err) && TypeMesh != c.cas.Main.TypeMesh)
      acError(c, acMsg(c.msg, kMsgOtherGrid), " ", " ");
  }
  acCheckErrors(c);

  acBcastRealArr(c.run, box, static_cast<int>(box.size()));
  // Start and size alternate by axis: a box of 0, 2, 1, 4, 0, 3 gives Xbeg 0, SizeX 2, Ybeg 1,
  // SizeY 4.
  g.Xbeg = box[0], g.SizeX = box[1], g.Ybeg = box[2];
  g.SizeY = box[3], g.Zbeg = box[4], g.SizeZ = box[5];
  acBcastInt(c.run, g.GridVersion);
}

void acCloseGridFile(HcContext& c) {
  if (isroot(c)) acCloseUnit(c.units, kLuGrid);
}

std::string acPatchKindLabel(const AcCase& s, std::int32_t patch) {
  static constexpr std::array<std::string_view, 7> kLabels = {
      "Volume  ", "Surface ", "POINT   ", "BS      ", "FS-face ", "SF-face ", "SS-face "};
  if (patch < 1 || patch > s.Patches.size()) return "???     ";
  const TPatch& p = s.Patches(patch);
  // Type 4 with the wall flag is caught before the table, which would give the plain BS label at
  // index 3.
  if (p.Type == 4 && p.IsWall) return "BS(Wall)";
  if (p.Type < 1 || p.Type > static_cast<std::int32_t>(kLabels.size())) return "???     ";
  return std::string(kLabels[static_cast<std::size_t>(p.Type - 1)]);
}

}  // namespace hc
