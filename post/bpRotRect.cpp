// "RotRectVTK": the settings of a rectangle attached to a body, read and checked; the statement
// writes no file.
#include "ftools/atString.h"
#include "os/atOS.h"
#include "post/bpContext.h"
#include "post/bpIO.h"
#include "post/bpStatements.h"

namespace bp {

namespace {

// The statement's settings.
struct RotRect {
  int axis = 0;        // 1 x, 2 y, 3 z; 0 not set
  float angle = 1000;  // radians; 1000 not set
  float size1 = -1, size2 = -1;
  std::array<float, 3> RotCentre{};
  std::string OutFormat = "vtk";   // "vtk" or "xyz"
  std::string OutCoord = "scene";  // "body" or "scene"
};

// Handles one parameter line for bpReadParams, which gets it as a callback. A name it knows is
// stored in r and answered with true; any other name returns false with r untouched.
bool ownParameter(const BpContext& c, RotRect& r) {
  const BpMain& m = c.main;
  const ft::LsScript& s = c.script;
  const ft::OsRule os = m.tools.os;
  const std::string& name = ft::lsGetStatementName(s);
  const int nw = ft::lsWordCount(s);
  const auto is = [&](std::string_view key) { return ft::comparestr(name, key, os); };
  const auto bad = [&] { bpError(m, s, bpMsg(m, 21) + ": " + ft::trim(name)); };
  const auto lowered = [&](int k) {
    std::string w = ft::trim(ft::lsGetWord(s, k));
    ft::tolower(w, os);
    return w;
  };
  if (is("BodyRect")) {
    if (nw != 4) bad();
    const std::string w = lowered(1);
    // An empty word becomes a blank, which lies outside x to z and is refused like a wrong letter.
    // Only the first letter counts, and 'y' gives 'y' - 'x' + 1 = 2.
    const char letter = w.empty() ? ' ' : w[0];
    if (letter < 'x' || letter > 'z') bad();
    r.axis = letter - 'x' + 1;
    const float degrees = ft::lsGetWordReal(s, 2);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too. An
    // accepted angle is at most about 6.2832 radians in magnitude, so it can't be mistaken for the
    // 1000 that means not set.
    if (!(degrees >= -360 && degrees <= 360)) bad();
    r.angle = degrees * 3.1416f / 180;
    r.size1 = ft::lsGetWordReal(s, 3);
    r.size2 = ft::lsGetWordReal(s, 4);
  } else if (is("RotCentre")) {
    if (nw != 3) bad();
    for (int k = 0; k < 3; ++k)
      r.RotCentre[static_cast<std::size_t>(k)] = ft::lsGetWordReal(s, k + 1);
  } else if (is("OutFormat")) {
    r.OutFormat = lowered(1);
  } else if (is("OutCoord")) {
    r.OutCoord = lowered(1);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void bpRotRectVTK(BpContext& c) {
  const BpMain& m = c.main;
  const ft::LsScript& s = c.script;
  os::writeconsole(bpMsg(m, 30));  // 1
  RotRect r;
  bpReadParams(c, [&] { return ownParameter(c, r); });
  // These checks wait until the parameter lines are read, since BodyRect may stand anywhere among
  // them. Without that line the defaults are still in place, and the axis is the first one
  // reported.
  if (r.axis == 0) bpError(m, s, bpMsg(m, 33) + ": BodyRect/RotDir");  // 2
  if (r.angle == 1000) bpError(m, s, bpMsg(m, 33) + ": BodyRect/RotAngle");
  if (r.size1 < 0) bpError(m, s, bpMsg(m, 33) + ": BodyRect/SizeRectAxis");
  // An unknown word does not stop the run here: the setting falls back to its default.
  if (r.OutFormat != "vtk" && r.OutFormat != "xyz") r.OutFormat = "vtk";  // 3
  if (r.OutCoord != "body" && r.OutCoord != "scene") r.OutCoord = "scene";
  // 4: one empty polygon record per cell, released as the statement ends
  std::vector<std::vector<std::array<float, 3>>> CellPolygonds;
  bpAllocate(m, s, "CellPolygonds",
             [&] { CellPolygonds.resize(static_cast<std::size_t>(c.cs.NoCells)); });
}

}  // namespace bp
