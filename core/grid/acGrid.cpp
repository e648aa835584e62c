/*
 * Opens the grid file of the case, checks that it fits, and gives its head to all processes. Only
 * the root process touches the file; the error checks between the stages are reached by every
 * process, so a failure on the root is dealt with before the next stage. The end check and the
 * closing follow once the records have been read.
 */
#include "core/grid/acGrid.h"

#include <array>
#include <string>

#include "casefile/kgr.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgNotGridFile = 4;
constexpr int kMsgOtherGrid = 5;

bool isroot(const HcContext& c) {
  return c.run.MyID == 0;
}

}  // namespace

void acOpenGridFile(HcContext& c) {
  const std::string name = ft::trimr(c.main.CaseBase) + ".kgr";
  // The kind record's form letter, not IsBinFormat, decides how the file is read.
  FileHeader kind;
  if (isroot(c)) {
    kind = acReadFileHeader(name);
    // The mode must be set before the unit is opened; a kind of 0 leaves it unchanged and is
    // rejected below.
    if (kind.kind != 0)
      acSetUnitMode(c.units, kLuGrid, kind.kind == 1 ? kUnitBinary : kUnitText, 0);
    acOpenUnitChecked(c, kLuGrid, name);
  }
  acCheckErrors(c);

  if (isroot(c)) {
    std::string record;
    // With kind 0 no record is read, and the test order then keeps substr away from an empty
    // string.
    if (kind.kind != 0) acReadUnitChar(c, kLuGrid, record, ft::kAtHeaderLen);
    if (!acIsError(c.err) && (kind.kind == 0 || record.substr(3, 3) != cf::kKgrTag))
      acError(c, std::string(acMsg(c.msg, kMsgNotGridFile)) + " .KGR", " ", " ");
  }
  acCheckErrors(c);

  // The rest of the head; the name lists are read and dropped.
  AcGridHead& g = c.grid;
  cf::KgrHeader h;
  if (isroot(c)) {
    if (!cf::readKgrHeader(c.units[kLuGrid].file, h, c.units[kLuGrid].mode == kUnitBinary)) {
      acReadUnitFailed(c, kLuGrid, " .KGR");
    } else if (h.TypeMesh != c.cas.Main.TypeMesh) {
      acError(c, acMsg(c.msg, kMsgOtherGrid), " ", " ");
    }
    g.GridTitle = h.title;
  }
  acCheckErrors(c);

  // Only the root has filled h.domain so far. It holds start and size axis by axis: {0, 2, 1, 4,
  // 5, 3} gives Xbeg 0, SizeX 2, Ybeg 1, SizeY 4. GridTitle is not broadcast.
  acBcastRealArr(c.run, h.domain, static_cast<int>(h.domain.size()));
  g.Xbeg = h.domain[0], g.SizeX = h.domain[1], g.Ybeg = h.domain[2];
  g.SizeY = h.domain[3], g.Zbeg = h.domain[4], g.SizeZ = h.domain[5];
  g.GridVersion = h.version;
  acBcastInt(c.run, g.GridVersion);
}

std::string acSurplusText(std::uintmax_t bytes) {
  return std::to_string(bytes) + " bytes after the last record";
}

void acCheckGridFileEnd(HcContext& c) {
  // After an earlier error the file may be only partly read, so leftover bytes would mean nothing.
  if (!isroot(c) || acIsError(c.err) || !c.units.isOpen(kLuGrid)) return;
  const std::uintmax_t left = acBytesLeft(c.units, kLuGrid);
  if (left != 0)
    acError(c, std::string(acMsg(c.msg, kMsgOtherGrid)) + " .KGR", c.units[kLuGrid].file.name(),
            acSurplusText(left));
}

void acCloseGridFile(HcContext& c) {
  if (isroot(c)) acCloseUnit(c.units, kLuGrid);
}

void acTakePatchRecord(TPatch& p, const cf::GridObject& o) {
  p.Name = o.Name;
  p.Type = o.Kind;
  p.ixF = o.ixF;
  p.ixL = o.ixL;
  p.iyF = o.iyF;
  p.iyL = o.iyL;
  p.izF = o.izF;
  p.izL = o.izL;
  p.FileBox = {o.ixF, o.ixL, o.iyF, o.iyL, o.izF, o.izL};
  p.IsWall = o.IsWall;
  p.IsMapCV = o.IsMapCV;
  p.VolTrue = o.VolTrue;
  p.VolMesh = o.VolGrid;
  p.AreaTrue = o.AreaTrue;
  p.AreaMesh = o.AreaGrid;
}

}  // namespace hc
