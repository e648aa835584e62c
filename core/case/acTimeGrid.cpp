/*
 * Builds the table of time zones for an unsteady run, answers lookups of step size and save
 * interval by time, and prints the grid part of the listing. Process 0 parses the zones and checks
 * their numbering; after a collective error check every process receives them and closes the gaps
 * itself, which gives equal tables without another broadcast. The lookups rely on those closed
 * gaps. The listing only reads the context and chooses between a structured and an unstructured
 * block, with the volumes and patch areas printed the same way for both.
 */
#include "core/case/acTimeGrid.h"

#include <string>
#include <vector>

#include "casefile/ktime.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

constexpr int kMsgIndexBounds = 25;
constexpr int kMsgNoZone = 97;
constexpr int kMsgZonesNotNumbered = 424;
constexpr int kMsgGridHeader = 35;
constexpr int kMsgPatchTable = 6;
constexpr int kMsgCountX = 7;  // then Y (8) and Z (9)
constexpr int kMsgCartesian = 10;
constexpr int kMsgCylindrical = 11;
constexpr int kMsgPatchVolumes = 12;
constexpr int kHeaderWidth = 40;
// So large that a term divided by the time step practically vanishes.
constexpr float kSteadyStep = 1e20f;

// The real fields of a zone by their keys; ModelChange is the one integer.
struct RealKey {
  const char* key;
  float TTimeZone::*field;
};
// "BegTime" is missing here on purpose: it is the key that makes a zone count, so readzones
// handles it separately.
constexpr RealKey kRealKeys[] = {
    {"EndTime", &TTimeZone::EndTime},
    {"dTime", &TTimeZone::dTime},
    {"StepTimeRes", &TTimeZone::StepTimeRes},
};

// Reading state of process 0: which zones have their "BegTime" line and the highest zone number
// any line named, so that the zones can be checked to be numbered 1..n.
struct ZoneLines {
  std::array<bool, AcTimeGrid::kMaxZones> hasBeg{};
  std::int32_t highest = 0;
};

// The zone number of a line, 1..256; 0 (the indexed readers have reported it) and a number
// outside the table (message 25 with the key) give false.
bool inzone(HcContext& c, std::string_view key, std::int32_t i, ZoneLines& z) {
  if (i == 0) return false;
  if (i < 1 || i > AcTimeGrid::kMaxZones) {
    acError(c, acMsg(c.msg, kMsgIndexBounds), key, " ", true);
    return false;
  }
  // Raised for every key and not just for "BegTime", so a "dTime" line for zone 5 makes 5 the
  // highest number even if that zone never gets a beginning.
  z.highest = std::max(z.highest, i);
  return true;
}

void notnumbered(HcContext& c) {
  acError(c, acMsg(c.msg, kMsgZonesNotNumbered), cf::kSectionTimeGrid, " ");
}

// Process 0: the zones of the section.
void readzones(HcContext& c, AcTimeGrid& g) {
  ZoneLines z;
  acKidFindSection(c, cf::kSectionTimeGrid);
  g.NoTimeZone = 0;
  while (acKidNextLine(c)) {
    std::int32_t i = 0, n = 0;
    float v = 0;
    // A true result says that the line carried this key, even if its number is unusable; inzone
    // then decides whether the value is stored.
    if (acKidGetIndexedReal(c, "BegTime", i, v)) {
      // Tested before the number is looked at: with 256 zones counted, each number is taken, so a
      // further "BegTime" line cannot name a new one.
      if (g.NoTimeZone == AcTimeGrid::kMaxZones) {
        notnumbered(c);
        return;
      }
      if (!inzone(c, "BegTime", i, z)) continue;
      g.zone(i).BegTime = v;
      if (z.hasBeg[static_cast<std::size_t>(i - 1)]) {
        notnumbered(c);  // a zone given twice leaves a number without its line
        return;
      }
      // The count grows only together with a newly set flag, so NoTimeZone is the number of
      // distinct zones that have a beginning.
      z.hasBeg[static_cast<std::size_t>(i - 1)] = true;
      ++g.NoTimeZone;
      continue;
    }
    bool taken = false;
    for (const RealKey& k : kRealKeys) {
      if (!acKidGetIndexedReal(c, k.key, i, v)) continue;
      if (inzone(c, k.key, i, z)) g.zone(i).*k.field = v;
      // Set even when inzone refused the number: the line belonged to this key and must not be
      // tried as "ModelChange".
      taken = true;
      break;
    }
    if (taken) continue;
    if (acKidGetIndexedInt(c, "ModelChange", i, n) && inzone(c, "ModelChange", i, z))
      g.zone(i).ModelChange = n;
  }
  if (g.NoTimeZone == 0) {
    acError(c, acMsg(c.msg, kMsgNoZone), " ", " ");
    return;
  }
  // The counted numbers are distinct, so they are exactly 1..n when the highest does not exceed n.
  // Beginnings for zones 1 and 3 give a count of 2 and a highest of 3, which is an error.
  if (z.highest > g.NoTimeZone) notnumbered(c);
}

}  // namespace

void acReadTimeGrid(HcContext& c) {
  AcTimeGrid& g = c.tgrid;
  // Every process takes this branch by itself and nothing is broadcast, so isSteady must already
  // agree everywhere.
  if (c.cas.Main.isSteady) {
    g.NoTimeZone = 0;
    c.cur.Time = 0;
    g.dTime = kSteadyStep;
    g.RunBegTime = g.RunEndTime = 0;
    return;
  }
  if (c.run.MyID == 0) readzones(c, g);
  // Has to come before the zones are used. An empty section leaves NoTimeZone at 0, for which
  // readzones has recorded an error; zone(0) further down would make at() throw.
  acCheckErrors(c);
  // Sent first, since the receiving processes need it to run the loop of zone broadcasts the same
  // number of times.
  acBcastInt(c.run, g.NoTimeZone);
  for (std::int32_t i = 1; i <= g.NoTimeZone; ++i) {
    TTimeZone& z = g.zone(i);
    acBcastReal4(c.run, z.BegTime, z.EndTime, z.dTime, z.StepTimeRes);
    acBcastInt(c.run, z.ModelChange);
  }
  // Moves an end only forward, up to the next beginning. With zone 1 ending at 10, a zone 2 from
  // 12 moves that end to 12, while one from 8 leaves it at 10. An end that was not given is 0 and
  // is filled the same way. The last zone keeps its own.
  for (std::int32_t i = 1; i < g.NoTimeZone; ++i)
    if (g.zone(i + 1).BegTime > g.zone(i).EndTime) g.zone(i).EndTime = g.zone(i + 1).BegTime;
  g.dTime = g.zone(1).dTime;
  c.cur.Time = g.RunBegTime = g.TimeNextRes = g.zone(1).BegTime;
  // Taken from the zone with the highest number, not from the latest end in the table.
  g.RunEndTime = g.zone(g.NoTimeZone).EndTime;
}

// Both ends of a zone belong to it, so at a shared boundary the lower number wins: with zones 0 to
// 10 and 10 to 20, t = 10 gives the step of zone 1. Without zones the loop does not run and the
// default is returned.
double acZoneDTime(const AcTimeGrid& g, double t, double def) {
  for (std::int32_t i = 1; i <= g.NoTimeZone; ++i) {
    const TTimeZone& z = g.zone(i);
    if (z.BegTime <= t && t <= z.EndTime) return z.dTime;
  }
  return def;
}

double acZoneStepTimeRes(const AcTimeGrid& g, double t) {
  if (t < g.zone(1).BegTime) return g.zone(1).StepTimeRes;
  const TTimeZone& last = g.zone(g.NoTimeZone);
  if (t > last.EndTime) return last.StepTimeRes;
  // With the gaps closed, a t within the range finds a zone: being past the end of zone i puts it
  // at or past the beginning of zone i+1, and so on up to the last.
  for (std::int32_t i = 1; i <= g.NoTimeZone; ++i) {
    const TTimeZone& z = g.zone(i);
    if (z.BegTime <= t && t <= z.EndTime) return z.StepTimeRes;
  }
  // Reached for a NaN, which fails every comparison above, or for a table whose gaps were not
  // closed.
  return g.zone(1).StepTimeRes;
}

namespace {

std::string pair(std::string_view label, float a, float b) {
  return ft::fwrite("(a,2(1X,g12.5))", {label, a, b});
}

// The slash in the format starts a new record, so the text begins with a line break, which put
// writes as an empty line above the title.
std::string titled(HcContext& c, std::string_view left, int msg) {
  return ft::fwrite("(/a)", {std::string(left) + ft::trimr(acMsg(c.msg, msg)) + " ========"});
}

// Writes each record of a formatted text as its own line.
void put(os::Unit& u, const std::string& text) {
  // Each pass writes the part before a line break, and the rest follows after the loop. "\nabc"
  // gives an empty line and "abc"; a text without a break gives one line.
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    u.write_line(text.substr(from, at - from));
  u.write_line(text.substr(from));
}

// Two less than the stored number, but 1 for a direction of size 1 or below: 12 is listed as 10,
// and 1 stays 1.
std::int64_t calccount(std::int32_t n) {
  return n > 1 ? n - 2 : 1;
}

void listunstructured(HcContext& c, os::Unit& u, const UskGridCounts& k) {
  const AcCase& s = c.cas;
  const char* fi = "(a,1X,i10)";
  put(u, ft::fwrite(fi, {"4. No. CELLS..............= ", std::int64_t{k.NoCells}}));
  put(u, ft::fwrite(fi, {"5. No. Faces..............= ", std::int64_t{k.NoFaceALL}}));
  put(u, ft::fwrite(fi, {"5. No. XYZ Faces..........= ", std::int64_t{k.NoFaceXYZ}}));
  put(u, ft::fwrite(fi, {"7. No. FS Faces...........= ", std::int64_t{k.NoFaceFS}}));
  put(u, ft::fwrite(fi, {"6. No. BS Faces...........= ", std::int64_t{k.NoFaceBS}}));
  put(u, ft::fwrite(fi, {"7. No. Nodes..............= ", std::int64_t{k.NoNodes}}));
  put(u, ft::fwrite("(a,1X,3(1x,i5))", {"8. Fine NX,NY,NZ..........= ", std::int64_t{k.NFX},
                                        std::int64_t{k.NFY}, std::int64_t{k.NFZ}}));
  put(u, ft::fwrite("(a,1X,i4)", {"9. Max Level..............= ", std::int64_t{k.MaxLevel}}));
  put(u, ft::fwrite("(a,1X,l4)", {"10. IsPOOR_MESH...........= ", k.IsPOOR_MESH}));
  put(u, ft::fwrite("(a,1X,l4)", {"10. IsPOOR_MESH_TGS.......= ", k.IsPOOR_MESH_TGS}));
  put(u, ft::fwrite("(a,1X,I10)", {"11. NoPOOR_FACES..........= ", std::int64_t{k.NoPOOR_FACES}}));
  put(u, titled(c, " ======== ", kMsgPatchTable));
  u.write_line("  #   Name             Type     NoCells     NoFaces");
  u.write_line(" --- ---------------- --------  ---------- ----------");
  // Patches are addressed from 1 through the call operator, so p is both the index and the printed
  // number.
  for (std::int32_t p = 1; p <= s.Patches.size(); ++p) {
    const TPatch& t = s.Patches(p);
    put(u, ft::fwrite("(1x,i3,1x,a,1x,a,2(1X,i10))",
                      {std::int64_t{p}, acFixChars(t.Name, 16), acPatchKindLabel(s, p),
                       std::int64_t{t.NoCells}, std::int64_t{t.NoFaces}}));
  }
}

void liststructured(HcContext& c, os::Unit& u) {
  const AcCase& s = c.cas;
  const cf::KidMain& m = s.Main;
  const std::int32_t n[3] = {m.NX, m.NY, m.NZ};
  for (int d = 0; d < 3; ++d)
    put(u,
        ft::fwrite("(a,1X,i5)", {ft::trimr(acMsg(c.msg, kMsgCountX + d)) + " ", calccount(n[d])}));
  put(u, ft::fwrite("(a,a)", {acMsg(c.msg, s.IsStructCart ? kMsgCartesian : kMsgCylindrical), ""}));
  put(u, titled(c, " ======== ", kMsgPatchTable));
  u.write_line("  #   Name             Type     ixF  ixL  iyF  iyL  izF  izL  IsMapCV");
  u.write_line(" --- ---------------- --------  ---- ---- ---- ---- ---- ---- -------");
  for (std::int32_t p = 1; p <= s.Patches.size(); ++p) {
    const TPatch& t = s.Patches(p);
    put(u, ft::fwrite("(1x,i3,1x,a,1x,a,6(1X,i4),1X,l7)",
                      {std::int64_t{p}, acFixChars(t.Name, 16), acPatchKindLabel(s, p),
                       std::int64_t{t.ixF}, std::int64_t{t.ixL}, std::int64_t{t.iyF},
                       std::int64_t{t.iyL}, std::int64_t{t.izF}, std::int64_t{t.izL}, t.IsMapCV}));
  }
}

}  // namespace

void acListGrid(HcContext& c) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuListing)) return;
  os::Unit& u = c.units[kLuListing].file;
  const AcCase& s = c.cas;
  const AcGridHead& h = c.grid;
  acPrintHeader(c, kHeaderWidth, acMsg(c.msg, kMsgGridHeader));
  put(u, pair("1. Xbeg, SizeX............= ", h.Xbeg, h.SizeX));
  put(u, pair("2. Ybeg, SizeY............= ", h.Ybeg, h.SizeY));
  put(u, pair("3. Zbeg, SizeZ............= ", h.Zbeg, h.SizeZ));
  // The two grid kinds keep their volumes in different structures. Copying them in pairs, flow at
  // 0 and 1, structure at 2 and 3, space at 4 and 5, lets the lines below serve both.
  float vol[6];
  if (s.IsUnstructured) {
    const UskGridCounts& k = c.usk;
    vol[0] = k.VolFlow, vol[1] = k.glVolFlow, vol[2] = k.VolStruct, vol[3] = k.glVolStruct;
    vol[4] = k.VolSpace, vol[5] = k.glVolSpace;
  } else {
    const StkGridState& k = c.stk;
    vol[0] = k.VolFlow, vol[1] = k.glVolFlow, vol[2] = k.VolStruct, vol[3] = k.glVolStruct;
    vol[4] = k.VolSpace, vol[5] = k.glVolSpace;
  }
  put(u, pair("4. VolFlow/glVolFlow......= ", vol[0], vol[1]));
  put(u, pair("4. VolStruct/glVolStruct..= ", vol[2], vol[3]));
  put(u, pair("4. VolSpace/glVolSpace....= ", vol[4], vol[5]));
  if (s.IsUnstructured)
    listunstructured(c, u, c.usk);
  else
    liststructured(c, u);
  put(u, titled(c, " ========= ", kMsgPatchVolumes));
  u.write_line(
      " #   Name             Type     Vol(True)    Vol(Solver)  Area(True)   Area(Solver)");
  u.write_line(
      " --- ---------------- -------- ------------ ------------ ------------ ------------");
  for (std::int32_t p = 1; p <= s.Patches.size(); ++p) {
    const TPatch& t = s.Patches(p);
    put(u, ft::fwrite("(i3,1x,a,1x,a,4(1X,g12.4))",
                      {std::int64_t{p}, acFixChars(t.Name, 16), acPatchKindLabel(s, p), t.VolTrue,
                       t.VolMesh, t.AreaTrue, t.AreaMesh}));
  }
}

}  // namespace hc
