/*
 * Finds the fan patches of a case, reads and checks their settings, prints them in the listing and
 * passes the events of the run to the sweep and force routines. omFanAfterGrid must come first,
 * since it sizes the fan table and stores the patch number through which omFanInit reaches each
 * fan's settings. A fan becomes usable when initFan sets IsSet as its last step; the sweep and the
 * forces skip it until then. Failures are reported through acError and passed up as false or 0, so
 * a set-up step ends at its first error. OmFanModel owns the shared state, which holds the fans,
 * the velocity variable numbers and the context.
 */
#include "omodels/omFan.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acModels.h"
#include "core/equation/stkSystem.h"
#include "core/equation/uskFlux.h"
#include "core/grid/uskPatchLists.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"
#include "omodels/omModels.h"
#include "os/atOS.h"

namespace hc {

namespace {

// Characters of a fan's name.
constexpr std::size_t kFanNameLen = 16;

// The name is stored padded to 16 characters, so the blanks must go before the key is joined: a
// fan "Main" with key "dir" gives "Main.dir".
std::string fanKey(const FanInfo& f, std::string_view key) {
  return ft::trimr(f.Name) + "." + std::string(key);
}

// The text datum of the fan's key (its first 16 characters), lower-cased and without trailing
// blanks; dflt when missing.
std::string lowerText(HcContext& c, const FanInfo& f, std::string_view key, std::string_view dflt) {
  // The text is cut to 16 characters before the blanks go and the case is folded, so callers can
  // compare it with plain lower-case words.
  std::string v;
  if (!acGetCSpeDat(c.cas.SpeDat, c.tools.os, fanKey(f, key), v)) v = dflt;
  v = ft::trimr(ft::strcopychars(v, 16, c.tools.os));
  ft::tolower(v, c.tools.os);
  return v;
}

float realDatum(HcContext& c, const FanInfo& f, std::string_view key, float dflt) {
  float v = 0;
  return acGetRSpeDat(c.cas.SpeDat, c.tools.os, fanKey(f, key), v) ? v : dflt;
}

// The user scalar of the fan's key, 0 when the case has none.
std::int32_t userScalar(const HcContext& c, const FanInfo& f, std::string_view key) {
  // A result of 0 needs no test by the callers: the setters used by the sweep ignore an index that
  // is not positive.
  return acFindCalcUserScalar(c.cas, c.tools.os, fanKey(f, key));
}

void fanError(HcContext& c, std::string_view p1, std::string_view p2) {
  acError(c, p1, p2, " ");
}

// The direction of an unstructured surface patch (signed 1..3; 0 when it has none).
std::int32_t patchDirection(const TPatch& p) {
  // The sign is kept here; callers that need just the axis take the absolute value.
  return p.USType == kUskPatchByFineFaces ? p.ObjID : 0;
}

// The bits of axis a (1..3) in a face-side flag word: west and east, south and north, low and
// high.
std::int16_t axisBits(std::int32_t a) {
  // Two neighbouring bits per axis: a = 1 gives 3, a = 2 gives 12, a = 3 gives 48. The axis must
  // be at least 1, as 0 would shift by a negative count.
  return static_cast<std::int16_t>(3 << (2 * (a - 1)));
}

// One pair table read from the lines after the title: Ok with the pairs read completely (at most
// limit + 1 of them), Error at an item that is not a number.
ft::FReadStatus readPairs(std::span<const std::string> lines, std::size_t limit,
                          std::vector<std::pair<float, float>>& pairs) {
  ft::LinesSource src(lines);
  for (;;) {
    float a = 0, b = 0;
    const ft::FRef outs[] = {&a, &b};
    const ft::FReadStatus st = ft::listread(src, outs);
    // End of input is the normal way out. It also drops a last pair that has its first number but
    // not its second.
    if (st == ft::FReadStatus::End) return ft::FReadStatus::Ok;
    if (st == ft::FReadStatus::Error) return st;
    pairs.emplace_back(a, b);
    // Stopping one pair past the limit lets the caller tell a full table from one that is too long
    // without reading the rest of the file.
    if (pairs.size() > limit) return ft::FReadStatus::Ok;
  }
}

// Process 0's part of the table reader: the pairs of the file named by the key, or an error.
std::int32_t readTableFile(HcContext& c, const FanInfo& f, std::string_view key, FanTable& first,
                           FanTable& second) {
  // Each failure reports its own error and returns 0, the count that omFanReadTable broadcasts as
  // the sign of failure.
  std::string name;
  if (!acGetCSpeDat(c.cas.SpeDat, c.tools.os, fanKey(f, key), name)) {
    fanError(c, "FAN: Не указан параметр " + std::string(key), ft::trimr(f.Name));
    return 0;
  }
  name = ft::trim(name);
  const std::string path = ft::findinputfile(name, c.tools.os);
  if (path.empty() || !ft::isfileexists(path)) {
    fanError(c, "FAN: Не найден файл", name);
    return 0;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // The file is opened in binary mode, so a carriage return before the line feed stays in the
    // line and is removed here.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
  }
  std::vector<std::pair<float, float>> pairs;
  // The title line is skipped. An empty file needs its own case, because subspan(1) of an empty
  // span is undefined.
  const std::span<const std::string> data =
      lines.empty() ? std::span<const std::string>() : std::span(lines).subspan(1);
  if (readPairs(data, kFanTablePoints, pairs) == ft::FReadStatus::Error) {
    fanError(c, "FAN: Неверная структура файла " + std::string(key), ft::trimr(f.Name));
    return 0;
  }
  // A table without a pair, or longer than the table holds, stops the set-up.
  if (pairs.empty() || pairs.size() > kFanTablePoints) {
    acError(c, ft::trimr(acMsg(c.msg, kMsgFanTablePoints)), name, ft::trimr(f.Name));
    return 0;
  }
  // The fixed arrays are filled after the count has been checked, so no index passes their end.
  // Entries from the returned count on are left as they were and must not be read.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    first[i] = pairs[i].first;
    second[i] = pairs[i].second;
  }
  return static_cast<std::int32_t>(pairs.size());
}

// Steps 1-9 of the set-up of fan f.
bool initFan(HcContext& c, FanInfo& f) {
  const TPatch& p = c.cas.Patches(f.IPatch);
  // Drops the three characters of "#F_" and pads the rest, so "#F_Main" becomes "Main" and twelve
  // blanks. This comes first because every settings key is built from the name.
  f.Name = ft::fixlen(p.Name.size() > 3 ? p.Name.substr(3) : std::string(), kFanNameLen);
  const std::string model = lowerText(c, f, "FanModel", "?");
  // A missing model reads as "?" and ends as 0, just like an unknown word, so both give the same
  // error.
  f.FanModel = model == "pjm" ? kFanPJM : model == "adm" ? kFanADM : 0;
  if (f.FanModel == 0) {
    fanError(c, "FAN: Не задана мат.модель для:", ft::trimr(f.Name));
    return false;
  }
  // The axis must be known before omFanReadADM, which uses it to choose the axis coordinates and
  // to check the linked patches.
  f.Axis = omFanAxis(c, f);
  if (f.Axis == 0) return false;
  // Any word other than "back" counts as forward. The result is a factor of +1 or -1 that the
  // force routines multiply in.
  f.Dir = lowerText(c, f, "dir", "forward") == "back" ? -1.0f : 1.0f;
  f.CorrVol = realDatum(c, f, "CorrVol", 1);
  c.cas.Patches(f.IPatch).BodyForceNo = kFanBodyForceNo;
  f.DensTEST = 0;
  f.CorrRPM = 1;
  if (f.FanModel == kFanPJM) {
    if (!omFanReadTable(c, f, "dpfile", f.NoDP, f.VolTab, f.DPTab)) return false;
    f.iDP_FAN = userScalar(c, f, "DP_FAN");
    f.iPower_FAN = 0;
    f.XAXIS = f.YAXIS = f.ZAXIS = 0;
    bool add = false;
    // True needs both the datum to be present and its value to be true.
    f.IsAddPDIN = acGetLSpeDat(c.cas.SpeDat, c.tools.os, fanKey(f, "IsAddPDIN"), add) && add;
    f.DensTEST = realDatum(c, f, "DensTEST", 0);
    f.CorrRPM = realDatum(c, f, "CorrRPM", 1);
  } else {
    // The usability check goes first, so the blade data and cell links are not read for a grid or
    // run mode that the disk does not support.
    if (!omFanCheckADM(c, f) || !omFanReadADM(c, f)) return false;
    f.iDP_FAN = 0;
    f.iPower_FAN = userScalar(c, f, "Power_FAN");
    f.iPower_FORCE = userScalar(c, f, "Power_FORCE");
    f.IsAddPDIN = false;
  }
  f.iPower_AIR = userScalar(c, f, "Power_AIR");
  f.iVOL_FAN = userScalar(c, f, "VOL_FAN");
  // Set last, so a fan whose set-up failed on the way here is not marked ready.
  f.IsSet = true;
  return true;
}

// The error of omFanReadADM: "FAN: " and the fan name first.
bool admError(HcContext& c, const FanInfo& f, std::string_view text) {
  fanError(c, "FAN: " + ft::trimr(f.Name), text);
  return false;
}

// The error of omFanLinkCells: "FAN ADM модель: " and the fan name first.
bool linkError(HcContext& c, const FanInfo& f, std::string_view text) {
  fanError(c, "FAN ADM модель: " + ft::trimr(f.Name), text);
  return false;
}

// A disk cell whose centre lies on the axis: the blade load would divide by r = 0.
bool checkOffAxis(HcContext& c, const FanInfo& f) {
  const TPatch& p = c.cas.Patches(f.IPatch);
  const UskGrid& g = c.ugrid.grid;
  const std::array<float, 3> point{f.XAXIS, f.YAXIS, f.ZAXIS};
  const std::size_t a = static_cast<std::size_t>(f.Axis - 1);
  // The two directions across the axis, in cyclic order: for axis 3, a is 2 and these are 0 and 1.
  // The force loop of the Cartesian disk forms its radius from the same pair.
  const std::size_t t1 = (a + 1) % 3, t2 = (a + 2) % 3;
  for (const std::int32_t cell : p.clLIst) {
    const UskVec3& x = g.cells(cell).Centre;
    float m = x[t1] - point[t1], o = x[t2] - point[t2];
    // On a cylindrical grid the first coordinate of the centre is already the radius, so the axis
    // point plays no part.
    if (g.cylindrical()) m = x[0], o = 0;
    if (std::sqrt(m * m + o * o) == 0.0f) {
      acError(c, ft::trimr(acMsg(c.msg, kMsgFanCellOnAxis)), ft::trimr(f.Name),
              std::to_string(cell));
      return false;
    }
  }
  return true;
}

// One format can give several lines, which are written one by one: "(/a)" yields an empty line and
// then the text.
void writeRecords(os::Unit& u, std::string_view fmt, std::initializer_list<ft::FArg> args) {
  const ft::FFormat f(fmt);
  const std::vector<ft::FArg> a(args);
  for (const std::string& r : ft::fwrite_records(f, a)) u.write_line(r);
}

void printTable(os::Unit& u, std::string_view header, std::int32_t n, const FanTable& x,
                const FanTable& y) {
  u.write_line(header);
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
    writeRecords(u, "(2(1x,1pg12.3))", {x[j], y[j]});
}

}  // namespace

bool omFanIsFan(const TPatch& p, const HcContext& c) {
  return p.Type == cf::kObjSurface && ft::comparestr(p.Name, "#F_", 3, c.tools.os);
}

void omFanAfterGrid(HcContext& c, OmFanState& s) {
  // The context is kept because addTerms is not handed one; a null pointer there means that no
  // forces are added.
  s.ctx = &c;
  const AcPhiIndex& x = c.cas.PhiIdx;
  // The variable numbers of the three velocity components, in axis order. A component that is not
  // solved has 0, which later code tests for.
  s.UG = {x.IUGX, x.IUGY, x.IUGZ};
  s.NoFan = 0;
  // Counting and filling use the same test, so the second loop below writes exactly NoFan entries.
  // Patch numbers start at 1.
  for (const TPatch& p : c.cas.Patches.e)
    if (omFanIsFan(p, c)) ++s.NoFan;
  if (s.NoFan == 0) return;
  try {
    s.Fans.assign(static_cast<std::size_t>(s.NoFan), FanInfo{});
  } catch (const std::exception&) {
    acCheckAlloc(c, 1, "FanInfo");
    return;
  }
  s.allocated = true;
  std::size_t n = 0;
  for (std::int32_t ip = 1; ip <= c.cas.Patches.size(); ++ip)
    if (omFanIsFan(c.cas.Patches(ip), c)) s.Fans[n++].IPatch = ip;
  c.ubody.ModelRHIE_CHOW = true;
}

void omFanInit(HcContext& c, OmFanState& s) {
  // Returns at the first fan that fails, leaving those after it untouched.
  for (FanInfo& f : s.Fans)
    if (!initFan(c, f)) return;
}

std::int32_t omFanAxis(HcContext& c, const FanInfo& f) {
  const TPatch& p = c.cas.Patches(f.IPatch);
  std::int32_t a = 0;
  if (c.cas.IsUnstructured) {
    a = std::abs(patchDirection(p));
    if (a > 3) a = 0;
  } else {
    const std::array<std::int32_t, 6>& b = p.FileBox;
    const cf::StkGrid& g = c.stk.g;
    // The fan's axis is the one along which its box is a single index thick. A direction with one
    // cell is passed over, as any box is thin there: with NZ = 1, equal b[4] and b[5] say nothing.
    // The first match wins, so a box thin in both X and Y gives axis 1.
    if (b[0] == b[1] && g.NX > 1) {
      a = 1;
    } else if (b[2] == b[3] && g.NY > 1) {
      a = 2;
    } else if (b[4] == b[5] && g.NZ > 1) {
      a = 3;
    }
    // The box alone is not enough: the patch must also flag a face on that axis. For axis 2 the
    // mask is 12, so a patch flagged just west (1) is refused. Patches with flags per CV are
    // refused too.
    if (a != 0 && (p.IsMapCV || (p.SideFlags & axisBits(a)) == 0)) a = 0;
  }
  if (a == 0) fanError(c, "FAN: Неверное направление вентилятора", ft::trimr(f.Name));
  return a;
}

bool omFanReadTable(HcContext& c, const FanInfo& f, std::string_view key, std::int32_t& n,
                    FanTable& first, FanTable& second) {
  // Process 0 alone touches the file. The count is broadcast before the arrays, so after a failure
  // every process leaves with false and none waits for data. All processes must therefore make
  // these calls in the same order.
  n = 0;
  if (c.run.MyID == 0) n = readTableFile(c, f, key, first, second);
  if (c.run.IsParallel) {
    acBcastInt(c.run, n);
    if (n <= 0) return false;
    acBcastRealArr(c.run, first, n);
    acBcastRealArr(c.run, second, n);
  }
  return n > 0;
}

bool omFanCheckADM(HcContext& c, const FanInfo& f) {
  // Later tests overwrite earlier text, so a single message appears; when several conditions hold,
  // the parallel one is reported.
  std::string text;
  if (c.cas.IsStructured) text = "нельзя использовать для структурной сетки";
  if (c.cas.IsUnstructured && c.ugrid.grid.cylindrical() && c.cas.PhiIdx.IUGY == 0)
    text = "необходима угловая скорость UGY";
  if (c.run.IsParallel) text = "нельзя пока использовать в параллельном режиме";
  if (text.empty()) return true;
  fanError(c, "FAN: ADM модель :" + ft::trimr(f.Name), text);
  return false;
}

bool omFanReadADM(HcContext& c, FanInfo& f) {
  const cf::SpeDatTables& t = c.cas.SpeDat;
  const ft::OsRule os = c.tools.os;
  // The values are held in locals and stored in the fan after the range check further down.
  float rhub = 0, rfan = 0, rpm = 0;
  std::int32_t blades = 0;
  if (!acGetRSpeDat(t, os, fanKey(f, "RHUB"), rhub))
    return admError(c, f, "не задан параметр RHUB");
  if (!acGetRSpeDat(t, os, fanKey(f, "RFAN"), rfan))
    return admError(c, f, "не задан параметр RFAN");
  if (!acGetRSpeDat(t, os, fanKey(f, "RPMFAN"), rpm))
    return admError(c, f, "не задан параметр RPMFAN");
  if (!acGetISpeDat(t, os, fanKey(f, "NOBLADE"), blades))
    return admError(c, f, "не задан параметр NOBLADE");
  const UskGrid& g = c.ugrid.grid;
  f.XAXIS = f.YAXIS = f.ZAXIS = 0;
  if (!g.cylindrical()) {
    if (g.NFX < 2 || g.NFY < 2 || g.NFZ < 2)
      return admError(c, f, "ADM модель применима только в декартовой 3D СК");
    static constexpr std::string_view keys[] = {"XAXIS", "YAXIS", "ZAXIS"};
    float* point[] = {&f.XAXIS, &f.YAXIS, &f.ZAXIS};
    // Asks just for the two coordinates across the axis; the third stays 0 as it does not affect
    // the radius. Axis 3 gives k = 0 and 1, so XAXIS and YAXIS; axis 2 gives 2 and 0, so ZAXIS and
    // XAXIS.
    for (const std::int32_t k : {f.Axis % 3, (f.Axis + 1) % 3})
      if (!acGetRSpeDat(t, os, fanKey(f, keys[k]), *point[k]))
        return admError(c, f, "не задана координата оси вентилятора");
  }
  // A hub radius of 0 is allowed, but the tip must lie outside the hub.
  if (rhub < 0 || rfan < 0 || rfan <= rhub)
    return admError(c, f, "недопустимые значения RHUB или RFAN");
  f.RFAN = rfan;
  f.NOBLADE = blades;
  f.RPMFAN = rpm;
  f.RHUB = rhub;
  // Revolutions per minute to radians per second: 1500 rpm gives about 157.08.
  f.Omega = f.RPMFAN * 6.283184f / 60.0f;
  // Blades per radian of the circle. omFanBladeLoad multiplies this by chord / r, which gives the
  // share of the ring at radius r that the blades cover.
  f.BladeFactor = static_cast<float>(f.NOBLADE) / 6.283184f;
  // The first column is what the lookup enters with: the attack angle in degrees for CL and CD,
  // the radius for Gamma and Chord.
  if (!omFanReadTable(c, f, "CL", f.NoCL, f.CLAlfa, f.CLVal)) return false;
  if (!omFanReadTable(c, f, "CD", f.NoCD, f.CDAlfa, f.CDVal)) return false;
  if (!omFanReadTable(c, f, "Gamma", f.NoGamma, f.GammaR, f.GammaDeg)) return false;
  if (!omFanReadTable(c, f, "Chord", f.NoChord, f.ChordR, f.ChordVal)) return false;
  // Entry 0 holds the upstream cells and entry 1 the downstream ones; the force loops average the
  // velocities of the two.
  std::array<std::vector<std::int32_t>, 2>& ud = f.CellsUD;
  if (!omFanLinkCells(c, f, "PatchUP", ud[0])) return false;
  if (!omFanLinkCells(c, f, "PatchDOWN", ud[1])) return false;
  return checkOffAxis(c, f);
}

bool omFanLinkCells(HcContext& c, const FanInfo& f, std::string_view key,
                    std::vector<std::int32_t>& link) {
  std::string name;
  if (!acGetCSpeDat(c.cas.SpeDat, c.tools.os, fanKey(f, key), name))
    return linkError(c, f, "не задан параметр " + fanKey(f, key));
  name = ft::trim(name);
  const std::int32_t ip = acFindPatch(c.cas, c.tools.os, name);
  if (ip == 0) return linkError(c, f, "отсутствует патч " + acQuoted(name));
  const TPatch& q = c.cas.Patches(ip);
  if (q.Type != cf::kObjSurface)
    return linkError(c, f, "Патч " + acQuoted(name) + " должен быть SURFACE");
  // The sign is ignored: the linked patch may face either way along the fan's axis.
  if (std::abs(patchDirection(q)) != f.Axis)
    return linkError(c, f, "Патч " + acQuoted(name) + " - неверное направление.");
  const TPatch& p = c.cas.Patches(f.IPatch);
  try {
    // Zero marks a cell without a partner. The links keep the order of the fan's cell list, as the
    // force loops pick them by position in the fan's patch.
    link.assign(p.clLIst.size(), 0);
  } catch (const std::exception&) {
    acCheckAlloc(c, 1, "FAN.CellsUD");
    return false;
  }
  if (c.run.MyID == 0)
    os::writeconsole("Fan/ADM: Starting links for " + ft::trimr(f.Name) + " ...");
  const UskGrid& g = c.ugrid.grid;
  // The two grid indices across the axis.
  const auto across = [&](std::int32_t cell) {
    const UskCell& k = g.cells(cell);
    const std::array<std::int32_t, 3> i{k.ix, k.iy, k.iz};
    const std::size_t a = static_cast<std::size_t>(f.Axis - 1);
    return std::pair(i[(a + 1) % 3], i[(a + 2) % 3]);
  };
  for (std::size_t n = 0; n < p.clLIst.size(); ++n) {
    const auto want = across(p.clLIst[n]);
    // A linear search for each fan cell, so the cost grows with the product of the two patch
    // sizes. It runs once per link in the set-up.
    const auto hit =
        std::ranges::find_if(q.clLIst, [&](std::int32_t k) { return across(k) == want; });
    if (hit != q.clLIst.end()) link[n] = *hit;
  }
  // One fan cell without a partner fails the whole fan, since the force loops use both links
  // without testing them.
  for (std::size_t n = 0; n < link.size(); ++n)
    if (link[n] == 0)
      return linkError(
          c, f, "нет " + acQuoted(key) + " связи для FAN-ячейки=" + std::to_string(p.clLIst[n]));
  if (c.run.MyID == 0) os::writeconsole("Fan/ADM: Finished links for " + ft::trimr(f.Name) + ".");
  return true;
}

void omFanFree(OmFanState& s) {
  if (s.NoFan == 0) return;
  // Swapping with an empty vector gives the memory back, which clear() would not be bound to do.
  for (FanInfo& f : s.Fans)
    for (std::vector<std::int32_t>& l : f.CellsUD) std::vector<std::int32_t>().swap(l);
  std::vector<FanInfo>().swap(s.Fans);
  s.allocated = false;
  s.NoFan = 0;
}

void omFanPrint(HcContext& c, const OmFanState& s) {
  // Tested before the unit is used: the listing is written by process 0, and just when it is open.
  if (c.run.MyID != 0 || s.NoFan == 0 || !c.units.isOpen(kLuListing)) return;
  acPrintHeader(c, 40, ft::trimr(acMsg(c.msg, kMsgFanTitle)));
  os::Unit& u = c.units[kLuListing].file;
  for (const FanInfo& f : s.Fans) {
    writeRecords(u, "(/a)", {" --------[ Name Fan= " + ft::trimr(f.Name) + " ]-------"});
    u.write_line(f.FanModel == kFanADM ? "Model.....................= ADM (Actuator Disk)"
                                       : "Model.....................= PJM (Pressure Jump)");
    writeRecords(u, "(a,i2)", {"FAN_AXIS..................=", std::int64_t{f.Axis}});
    writeRecords(u, "(a,1pg12.4)", {"Coeff(CorrVOL)............=", f.CorrVol});
    u.write_line(f.Dir > 0 ? "FAN_DIRECT................= Вдоль оси"
                           : "FAN_DIRECT................= Против оси");
    if (f.FanModel == kFanPJM) {
      u.write_line(f.IsAddPDIN ? "IsAddPDIN................= Добавляем к DP динамический напор!"
                               : "IsAddPDIN................= Используем DP как есть!");
      writeRecords(u, "(a,1pg12.4)", {"DensTEST..................=", f.DensTEST});
      writeRecords(u, "(a,1pg12.4)", {"CorrRPM...................=", f.CorrRPM});
      printTable(u, "--- VOL_FAN, m^3/s ----- DP, Pa --------", f.NoDP, f.VolTab, f.DPTab);
      // A pressure-jump fan ends here; the lines below print blade data that the set-up reads for
      // a disk alone.
      continue;
    }
    writeRecords(u, "(a,3(1x,1pg12.4))",
                 {"Point on FAN_AXIS.........=", f.XAXIS, f.YAXIS, f.ZAXIS});
    writeRecords(u, "(a,1pg12.4)", {"R_HUB.....................=", f.RHUB});
    writeRecords(u, "(a,1pg12.4)", {"R_FAN.....................=", f.RFAN});
    writeRecords(u, "(a,1pg12.4)", {"RPM(FAN)..................=", f.RPMFAN});
    writeRecords(u, "(a,i3)", {"NoBlade...................=", std::int64_t{f.NOBLADE}});
    printTable(u, "--- R, m ----- Gamma, deg --------", f.NoGamma, f.GammaR, f.GammaDeg);
    printTable(u, "--- R, m ----- Blade Chord, m --------", f.NoChord, f.ChordR, f.ChordVal);
    printTable(u, "--- Alfa, deg ----- C(Lift) --------", f.NoCL, f.CLAlfa, f.CLVal);
    printTable(u, "--- Alfa, deg ----- C(Drag) --------", f.NoCD, f.CDAlfa, f.CDVal);
  }
}

// ---- the model -----------------------------------------------------------------------------

OmFanModel::OmFanModel() : AcNamedModel(std::string(kOmFan)) {}

void OmFanModel::afterGrid(HcContext& c) {
  omFanAfterGrid(c, state);
}

void OmFanModel::afterInit(HcContext& c) {
  omFanInit(c, state);
}

void OmFanModel::listing(HcContext& c) {
  omFanPrint(c, state);
}

// Must run before the forces of the sweep are added: it stores the density and the jump they use,
// and zeroes the disk powers that addTerms then sums face by face.
void OmFanModel::beforeSweep(HcContext& c) {
  omFanSweep(c, state);
}

void OmFanModel::finish(HcContext&) {
  omFanFree(state);
  // With the context cleared, a later addTerms does nothing.
  state.ctx = nullptr;
}

bool OmFanModel::addsTo(i32 iphi) const {
  // The test against 0 is needed because UG holds 0 for a missing velocity component, which a
  // search for variable 0 would otherwise find.
  return state.NoFan > 0 && iphi != 0 && std::ranges::find(state.UG, iphi) != state.UG.end();
}

void OmFanModel::addTerms(const StkTermInputs& in, const StkSystem& sys) {
  // Disks add nothing on this path: omFanSourcesSt handles pressure-jump fans alone.
  if (state.ctx != nullptr) omFanSourcesSt(*state.ctx, state, in.iphi, sys);
}

void OmFanModel::addTerms(const UskTermInputs& in, const UskSystem&) {
  // The system argument is unused, as the forces go into the force sums carried by the inputs.
  if (state.ctx != nullptr) omFanSetup(*state.ctx, state, in);
}

void omRegisterFan(AcModelRegistry& registry, const AcCase&) {
  acRegisterModel(registry, std::make_shared<OmFanModel>());
}

}  // namespace hc
