/*
 * Turns the statements of one PATCH2D block into wall maps held in memory and, from these, a VTK
 * surface file or a profile along the patch. lsRunPatch2DBlock reads the statements; a load
 * replaces the held patch, and the output statements store their parameters in the context before
 * calling the writer that reads them there. Both outputs rely on one storage order: the position
 * along the patch runs fastest, so point i of level k (from 0) is at k * NDir2 + i.
 */
#include "vididev/lsPatch2D.h"

#include <array>
#include <cmath>
#include <vector>

#include "ftools/atString.h"
#include "ftools/atVTK.h"
#include "ftools/fformat.h"
#include "vididev/lsAverage.h"
#include "vididev/lsContext.h"

namespace ls {

namespace {

constexpr int kMsgWrite = 2, kMsgPrefix = 15, kMsgLoad = 27, kMsgRead = 28, kMsgWordCount = 34,
              kMsgTitle = 39, kMsgPatch = 42, kMsgVtk = 43, kMsgQuantity = 44;
constexpr int kSlot = 2;  // the timer of the KRS and PATCH2D blocks
constexpr std::size_t kLsNameLen = 128, kLsStepLen = 16, kLsQuantityLen = 16, kLsKindLen = 64;
// Fills the band limits when a statement gives none; the averaging then takes all levels without
// comparing heights.
constexpr float kLsWide = 1e10f;

void put(LsContext& c, std::string_view line) {
  c.units.listing.write_line(line);
}

void item(LsContext& c, std::string_view fmt, std::initializer_list<ft::FArg> args) {
  put(c, ft::fwrite(ft::FFormat(fmt), args));
}

[[noreturn]] void fail(const LsContext& c, int msg, std::string_view text) {
  // The text is joined to the message without a separator, so callers begin it with a blank.
  lsError(c.script, lsMsg(c.main, msg) + std::string(text));
}

const char* stagetext(cf::Patch2DRead r) {
  switch (r) {
    case cf::Patch2DRead::Tag:
      return "(pref)";
    case cf::Patch2DRead::Direction:
      return "(chdir)";
    case cf::Patch2DRead::Counts:
      return "(nxz)";
    case cf::Patch2DRead::Positions:
      return "(xp/zp)";
    case cf::Patch2DRead::Maps:
      return "(tau/twall)";
    // Takes whatever has no stage of its own; the caller asks only after a read that did not end
    // in Done.
    default:
      return "(open)";
  }
}

// The maps by their names in the statements.
struct LsPatchMap {
  const char* name;
  std::vector<float> cf::Patch2DFile::*values;
  bool cf::Patch2DFile::*held;  // nullptr: every file holds it
};
// Pointers to members let one table serve the name check, the VTK output and the choice of the map
// to average, whichever file is loaded.
constexpr LsPatchMap kLsMaps[] = {
    {"TauW", &cf::Patch2DFile::tau2, nullptr},
    {"TWall", &cf::Patch2DFile::twall2, nullptr},
    {"HWall", &cf::Patch2DFile::hwall2, &cf::Patch2DFile::IsHwall},
    {"QWall", &cf::Patch2DFile::qwall2, &cf::Patch2DFile::IsQwall},
};

const char* dirname(char dir) {
  return dir == 'T' ? "Teta" : dir == 'Y' ? "Y" : "X";
}

// The first level at or above z: 1 at or below the first, NZ at or above the last.
std::int32_t levelof(const std::vector<float>& zp2, float z) {
  // The levels must be ascending and not empty. The result counts from 1: with levels 0, 1, 2.5
  // and 4, z = 1.2 gives 3, the level at 2.5. A z between the last two levels falls through the
  // loop to NZ.
  const auto NZ = static_cast<std::int32_t>(zp2.size());
  if (z <= zp2.front()) return 1;
  if (z >= zp2.back()) return NZ;
  for (std::int32_t k = 2; k < NZ; ++k)
    if (z <= zp2[static_cast<std::size_t>(k - 1)]) return k;
  return NZ;
}

void vtk(LsContext& c) {
  LsPatch2D& p = c.patch;
  const int n = ft::lsWordCount(c.script);
  const auto real = [&](int k) { return ft::lsGetWordReal(c.script, k); };
  // The direction of the loaded patch decides which words the statement must have, so the count is
  // checked before any number is read.
  if (p.map.dir == 'T') {
    if (n != 3) fail(c, kMsgWordCount, " VTK(X0,Y0,R)");
    p.X0 = real(1);
    p.Y0 = real(2);
    p.R = real(3);
  } else if (p.map.dir == 'X') {
    if (n != 1) fail(c, kMsgWordCount, " VTK(Y_OFF)");
    p.Y_OFF = real(1);
    p.X_OFF = 0;
  } else {
    if (n != 1) fail(c, kMsgWordCount, " VTK(X_OFF)");
    p.X_OFF = real(1);
    p.Y_OFF = 0;
  }
  lsPatch2DVTK(c);
}

void average(LsContext& c) {
  LsPatch2D& p = c.patch;
  const std::string word = ft::trimr(ft::lsGetWord(c.script, 1, kLsQuantityLen));
  bool known = false;
  for (const LsPatchMap& m : kLsMaps)
    known = known || ft::comparestr(word, m.name, c.main.tools.os);
  // The name is checked before it becomes the current variable, which lsPatch2DAverage uses to
  // pick the map.
  if (!known) fail(c, kMsgQuantity, " AverageSPACE =" + word);
  c.var.name = word;
  c.var.fname = word;
  // Only a statement of exactly three words sets a band; otherwise the whole height is averaged.
  p.IsBandAVE = ft::lsWordCount(c.script) == 3;
  p.ZBegAVE = p.IsBandAVE ? ft::lsGetWordReal(c.script, 2) : -kLsWide;
  p.ZEndAVE = p.IsBandAVE ? ft::lsGetWordReal(c.script, 3) : kLsWide;
  lsPatch2DAverage(c);
}

}  // namespace

void lsFreePatch2D(LsPatch2D& p) {
  if (!p.IsLoaded) return;
  const char dir = p.map.dir;
  // Assigning an empty object releases the positions and the maps.
  p.map = cf::Patch2DFile{};
  p.map.dir = dir;  // kept until the next load
  p.IsLoaded = false;
}

void lsLoadPatch2D(LsContext& c) {
  LsPatch2D& p = c.patch;
  // Freed before the read, so two patches are not held at once and a failed read leaves IsLoaded
  // false.
  lsFreePatch2D(p);
  const std::string load = lsMsg(c.main, kMsgLoad) + "    ";
  lsStageMessage(c.main, load + "patch2D", 1, kSlot);
  const std::string name = cf::patch2dFileName(p.PrefixRES, p.NamePatch, p.NoResStep);
  const cf::Patch2DRead r = cf::readPatch2D(name, p.map);
  if (r != cf::Patch2DRead::Done)
    fail(c, kMsgRead, std::string(" -") + stagetext(r) + " : " + ft::trimr(name));
  // Set only after a complete read, because the output statements are accepted on this flag alone.
  p.IsLoaded = true;

  const cf::Patch2DFile& m = p.map;
  put(c, "");
  const std::string equals = " " + std::string(58, '=');
  put(c, equals);
  put(c, " ===    " + lsMsg(c.main, kMsgPatch));
  put(c, equals);
  put(c, " 1. Prefix RES.........................= " + ft::trimr(p.PrefixRES));
  put(c, " 2. NoResStep..........................= " + ft::trimr(p.NoResStep));
  put(c, " 3. NamePatch..........................= " + ft::trimr(p.NamePatch));
  put(c, std::string(" 4. Вторая координата..................= ") + (m.dir == 'T'   ? "Teta"
                                                                     : m.dir == 'Y' ? "Y   "
                                                                                    : "X   "));
  item(c, "(a,2I10)", {" 5. NDir2/NZ...........................= ", m.NDir2, m.NZ});
  item(c, "(a,2(1x,1pg12.5))",
       {" 6. SizeZ.(начало/конец)...............= ", m.zp2.front(), m.zp2.back()});
  if (m.dir == 'T') {
    // Teta positions are in radians: 1.5708 * 180 / 3.1416 gives 90 degrees.
    const auto deg = [](float a) { return a * 180.0f / 3.1416f; };
    item(c, "(a,2(1x,f8.2),a)",
         {" 7. Teta.(начало/конец).    ...........= ", deg(m.xp2.front()), deg(m.xp2.back()),
          " град"});
  } else {
    item(c, "(a,2(1x,1pg12.5))",
         {m.dir == 'X' ? " 7. X.(начало/конец).    ..............= "
                       : " 7. Y.(начало/конец).    ..............= ",
          m.xp2.front(), m.xp2.back()});
  }
  lsStageMessage(c.main, load + "patch2d", 0, kSlot);
}

void lsPatch2DVTK(LsContext& c) {
  const LsPatch2D& p = c.patch;
  const cf::Patch2DFile& m = p.map;
  const std::string stage = lsMsg(c.main, kMsgVtk) + "    VTK()";
  lsStageMessage(c.main, stage, 1, kSlot);
  // "?" means that the script has not set the prefix.
  if (ft::trimr(c.set.PrefixOutFiles) == "?") fail(c, kMsgPrefix, " PrefixOutFiles!");
  // The save is not part of the name, so two saves of one patch written under the same prefix go
  // to the same file.
  const std::string name = ft::trimcut(c.main.outdir + ft::trimr(c.set.PrefixOutFiles) +
                                           "_patch2d_" + ft::trimr(p.NamePatch) + ".vtk",
                                       256);
  const auto nd = static_cast<std::size_t>(m.NDir2), nz = static_cast<std::size_t>(m.NZ);
  ft::VtkWriter w;
  // The counts are announced before the data, so the loops below must deliver exactly as many:
  // NDir2 = 4 and NZ = 3 give 12 points and 6 quadrilaterals.
  bool ok = ft::atopenvtk(w, name, "Objects Faces", m.NDir2 * m.NZ, (m.NDir2 - 1) * (m.NZ - 1),
                          ft::kVtkQuads, 1);
  if (!ok) fail(c, kMsgWrite, " " + name);
  std::vector<std::array<float, 3>> points;
  points.reserve(nd * nz);
  // The points go out level by level, in the storage order of the maps, so the maps can be written
  // later without reordering.
  for (std::size_t k = 0; k < nz; ++k)
    for (std::size_t i = 0; i < nd; ++i) {
      const float a = m.xp2[i];
      if (m.dir == 'T')
        points.push_back({p.R * std::cos(a) + p.X0, p.R * std::sin(a) + p.Y0, m.zp2[k]});
      else if (m.dir == 'X')
        points.push_back({a, p.Y_OFF, m.zp2[k]});
      else
        points.push_back({p.X_OFF, a, m.zp2[k]});
    }
  ok = ft::ataddpointsvtk(w, points) && ft::atbegincellsvtk(w);
  const auto at = [nd](std::size_t i, std::size_t k) {
    // Point numbers count from 1: with nd = 4, i = 1 on level k = 2 is point 10.
    return static_cast<std::int32_t>(k * nd + i + 1);
  };
  // k + 1 < nz avoids the unsigned wrap that nz - 1 would have at 0. A failed write ends both
  // loops through ok.
  for (std::size_t k = 0; ok && k + 1 < nz; ++k)
    for (std::size_t i = 1; ok && i < nd; ++i) {
      // The corners follow the outline of the cell; with nd = 4 the first is 1, 2, 6, 5. Swapping
      // the last two would cross its edges.
      const std::array<std::int32_t, 4> q{at(i - 1, k), at(i, k), at(i, k + 1), at(i - 1, k + 1)};
      ok = ft::ataddcellvtk(w, q);
    }
  ok = ok && ft::atcelltypesvtk(w);
  for (const LsPatchMap& f : kLsMaps)
    if (ok && (f.held == nullptr || m.*f.held)) ok = ft::atscalarvtk(w, f.name, m.*f.values, 0);
  // The close stands first in the condition, so the file is closed even when an earlier write
  // failed.
  if (!ft::atclosevtk(w) || !ok) fail(c, kMsgWrite, " " + name);
  lsStageMessage(c.main, stage, 0, kSlot);
}

void lsPatch2DAverage(LsContext& c) {
  const LsPatch2D& p = c.patch;
  const cf::Patch2DFile& m = p.map;
  const std::string q = ft::trimr(c.var.name);
  const std::string title = lsMsg(c.main, kMsgTitle);
  lsListingBanner(c, title);
  put(c, " 1. Поле..............................= " + q);
  c.signal.xname = dirname(m.dir);
  put(c, " 2. DirFunction.......................= " + c.signal.xname);
  std::int32_t izBeg = 1, izEnd = m.NZ;
  std::string suffix = "_zall";
  if (p.IsBandAVE) {
    suffix = "_z" + lsBandMiddle(p.ZBegAVE, p.ZEndAVE, "(f10.1)");
    lsRangeLine(c, " 3. ZBegAVE - ZEndAVE..................= ", p.ZBegAVE, p.ZEndAVE);
    // Both ends move up to a level: with levels 0, 1, 2 and 3, the band 0.5 to 2.5 becomes levels
    // 2 to 4, heights 1 to 3.
    izBeg = levelof(m.zp2, p.ZBegAVE);
    izEnd = levelof(m.zp2, p.ZEndAVE);
    item(c, "(a,2i10)", {" 4. izBeg - izEnd......................= ", izBeg, izEnd});
  }
  // Patch "wall1" without a band gives the tag "_patch2d_wall1_zall_".
  const std::string kind =
      ft::trimcut("_patch2d_" + ft::trimr(p.NamePatch), kLsKindLen) + suffix + "_";

  const std::vector<float>* Q = &m.tau2;
  for (const LsPatchMap& f : kLsMaps)
    if (ft::comparestr(q, f.name, c.main.tools.os)) Q = &(m.*f.values);
  const auto nd = static_cast<std::size_t>(m.NDir2);
  const auto b = static_cast<std::size_t>(izBeg - 1), e = static_cast<std::size_t>(izEnd - 1);
  std::vector<double> v_x(nd), v_f(nd, 0.0);
  const std::vector<float>& z = m.zp2;
  for (std::size_t i = 0; i < nd; ++i) {
    v_x[i] = static_cast<double>(m.xp2[i]);
    // A single level has no height to integrate over, and the rule below would divide 0 by 0, so
    // its value is taken as it is.
    if (b == e) {
      v_f[i] = static_cast<double>((*Q)[b * nd + i]);
    } else if (b < e) {
      double sum = 0;
      // Each pair of neighbouring levels counts by its distance: values 2, 4, 6 at heights 0, 1, 3
      // give 3 + 10 = 13, and the mean is 13 / 3.
      for (std::size_t k = b + 1; k <= e; ++k)
        sum += static_cast<double>(((*Q)[(k - 1) * nd + i] + (*Q)[k * nd + i]) / 2 *
                                   (z[k] - z[k - 1]));
      // Divides by the height between the levels used, not by the band requested, to match the
      // sum.
      v_f[i] = sum / static_cast<double>(z[e] - z[b]);
    }
  }
  lsWriteProfile(c, title, q, kind, v_x, v_f);
}

void lsRunPatch2DBlock(LsContext& c) {
  LsPatch2D& p = c.patch;
  // A patch from an earlier block does not count; this one must load its own.
  p.IsLoaded = false;
  lsResetSettings(c.set);
  const ft::OsRule os = c.main.tools.os;
  while (ft::lsParseStatement(c.script)) {
    // Settings are tried first, so they take effect even before a load.
    if (lsReadSettings(c.script, c.set, c.graph)) continue;
    const std::string& name = ft::lsGetStatementName(c.script);
    if (ft::comparestr(name, "LoadPATCH2D", os)) {
      p.PrefixRES = ft::lsGetWord(c.script, 1, kLsNameLen);
      p.NamePatch = ft::lsGetWord(c.script, 2, kLsNameLen);
      p.NoResStep = ft::lsGetWord(c.script, 3, kLsStepLen);
      lsLoadPatch2D(c);
    } else if (p.IsLoaded && ft::comparestr(name, "VTK", os)) {
      vtk(c);
    } else if (p.IsLoaded && ft::comparestr(name, "AVERAGESPACE", os)) {
      average(c);
    }
  }
  lsEndSettings(c.set);
  lsFreePatch2D(p);
}

}  // namespace ls
