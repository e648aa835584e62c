// The command line, the console messages and the .instl key file of finmesh.
#include <cstdio>
#include <string>
#include <vector>

#include "ftools/atFile.h"
#include "ftools/atStop.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"
#include "os/atOS.h"
#include "utility/autools.h"
#include "utility/finmesh/finmesh.h"

namespace finmesh {

namespace {

constexpr std::size_t kLineBytes = 256;   // bytes read of an .instl line
constexpr std::size_t kValueBytes = 128;  // bytes kept of a value and of an option value
constexpr std::size_t kNumberBytes = 20;  // bytes of a value read as a number

const char* const kBanner = "finmesh : Program for creating STL files. Ver. 1.01";
const char* const kUsage = "Usage: -i:<input file> -o:<output file> [-ru] [-oem]";

struct Message {
  int no;
  const char* english;
  const char* russian;
};

// The numbers are a contract with the callers of fmFatal and with the builders, which return 4 to
// 7, 9 and 11. The lookup goes by number, so the order of the rows is free.
const Message kMessages[] = {
    {1, "Input filename is not specified -i:<filename>",
     "Не задано имя входного файла -i:<имя файла>"},
    {2, "Output filename is not specified -o:<filename>",
     "Не задано имя выходного файла -o:<имя файла>"},
    {3, "Input file is not found", "Входной файл не найден"},
    {4, "Wrong value of NPhi", "Не верно задан параметр NPhi"},
    {5, "Wrong value of Step", "Не верно задан параметр Step"},
    {6, "Wrong value of N", "Не верно задан параметр N"},
    {7, "Wrong value of l_part", "Не верно задан параметр l_part"},
    {8, "Wrong value of NPoint", "Не верно задан параметр NPoint"},
    {9, "Edges intersect", "Ребра пересекаются"},
    {10, "Not enough points are specified", "Не указано необходимое количество точек"},
    {11, "Wrong value of N_Hole", "Не верно задан параметр N_Hole"},
    {12, "Wrong Integer Value", "Недопустимое целое значение"},
    {13, "Wrong Real Value", "Недопустимое действительное значение"},
    {14, "Wrong Value of TUBE_TYPE", "Недопустимое значение TUBE_TYPE"},
    {15, "STL file cannot be created", "Не удается создать STL файл"},
};

// Picks the language only; fmSay converts the code page later.
const char* text(const Console& con, const char* english, const char* russian) {
  return con.russian ? russian : english;
}

// Puts the line together first and writes it in one call, with the bytes as they are. The flush
// makes it appear even if the run stops right after.
void sayplain(std::string_view s) {
  std::string line = " ";
  line += s;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// Letter case ignored: Latin a-z and, for keys in CP1251, а-я.
bool samekey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The Windows letter table is used on Linux too, so the same key file matches its keys alike on
  // both.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ft::toupperchar(a[i], ft::OsRule::Win) != ft::toupperchar(b[i], ft::OsRule::Win))
      return false;
  return true;
}

std::string_view dropleading(std::string_view s) {
  const std::size_t i = s.find_first_not_of(' ');
  // The test is needed because substr throws when the position is npos.
  return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

std::string_view droptrailing(std::string_view s) {
  const std::size_t i = s.find_last_not_of(' ');
  return i == std::string_view::npos ? std::string_view() : s.substr(0, i + 1);
}

// The first 20 bytes of a number value without trailing blanks.
std::string numbertext(const std::string& value) {
  // The cut comes first, so the 20 bytes include blanks inside the value, but leading ones are
  // already gone.
  return std::string(droptrailing(std::string_view(value).substr(0, kNumberBytes)));
}

[[noreturn]] void badnumber(const Console& con, int no, std::string_view key) {
  // The key goes out in quotes after the message, as in: Wrong Integer Value: "NPhi".
  std::string quoted(1, '"');
  quoted += key;
  quoted += '"';
  fmFatal(con, no, quoted);
}

}  // namespace

bool fmGetOption(const std::vector<std::string>& args, std::string_view name, std::string& value) {
  for (const std::string& a : args) {
    if (a.empty()) continue;
    // Drops the first character whatever it is, so -i:x and /i:x read alike; the check for an
    // empty argument above keeps substr in range.
    const std::string_view s = std::string_view(a).substr(1);
    const std::size_t colon = s.find(':');
    // Without a colon the whole rest is the name, as in -ru; the value is then empty and the
    // option still counts as present.
    const std::string_view opt = droptrailing(s.substr(0, colon));
    if (opt.empty() || !samekey(opt, std::string(name))) continue;
    std::string v(colon == std::string_view::npos ? std::string_view() : s.substr(colon + 1));
    if (!v.empty() && v.front() == '"') v.erase(0, 1);
    const std::size_t last = v.find_last_not_of(' ');
    // The closing quote is turned into a blank for trimcut to drop: -i:"my tube.instl" yields my
    // tube.instl.
    if (last != std::string::npos && v[last] == '"') v[last] = ' ';
    value = ft::trimcut(v, kValueBytes);
    return true;
  }
  return false;
}

void fmSay(const Console& con, std::string_view s) {
  // The texts are UTF-8: Linux prints them unchanged, Windows gets CP1251, and with -oem the line
  // goes through writeconsole, which needs the leading blank added here.
  if (con.os == ft::OsRule::Linux) return sayplain(s);
  const std::string cp = os::utf8_to_cp1251(s);
  if (con.oem) {
    std::string line = " ";
    line += cp;
    ut::writeconsole(ft::OsRule::Win, line);
  } else {
    sayplain(cp);
  }
}

std::string fmErrorText(const Console& con, int no) {
  for (const Message& m : kMessages)
    if (m.no == no) return text(con, m.english, m.russian);
  return {};
}

void fmFatal(const Console& con, int no, std::string_view detail) {
  std::string line = text(con, "Error :-(", "Ошибка :-(");
  line += ' ';
  line += fmErrorText(con, no);
  if (!detail.empty()) {
    line += ": ";
    line += detail;
  }
  fmSay(con, line);
  // Thrown after the message is out; FinmeshMain calls this inside ft::runguarded.
  throw ft::StopError(1, "finmesh error " + std::to_string(no));
}

bool fmReadInstl(const std::string& name, InstlFile& f) {
  os::Unit u;
  if (!ft::isfileexists(name) || !u.open_text(name, os::OpenStatus::Old)) return false;
  // Cleared only once the file is open, so a failure leaves f as it was.
  f.lines.clear();
  std::string line;
  while (u.read_line(line, 1 << 16)) {
    // A carriage return goes before the cut, so it does not use up one of the 256 bytes.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLineBytes) line.resize(kLineBytes);
    f.lines.push_back(line);
  }
  return true;
}

bool fmFindKey(const InstlFile& f, std::string_view key, std::string& value) {
  for (const std::string& raw : f.lines) {
    const std::string_view line = dropleading(raw);
    // Blank lines and lines beginning with '!' are comments.
    if (line.empty() || line.front() == '!') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the first '=' separates, so a value may contain more of them. "  NPhi = 90" gives the
    // key NPhi and the value 90; a later line with the same key is not reached.
    if (!samekey(droptrailing(line.substr(0, eq)), key)) continue;
    // Trailing blanks stay in the value; the typed readers trim them where it matters.
    value = std::string(dropleading(line.substr(eq + 1)).substr(0, kValueBytes));
    return true;
  }
  return false;
}

void fmGetKeyString(const InstlFile& f, std::string_view key, std::size_t len, std::string& v) {
  std::string value;
  if (fmFindKey(f, key, value)) v = ft::trimcut(value, len);
}

void fmGetKeyInt(const Console& con, const InstlFile& f, std::string_view key, int& v) {
  std::string value;
  if (!fmFindKey(f, key, value)) return;
  const std::string s = numbertext(value);
  if (s == "*") return;
  // Read into a local first, so v changes only when the text is a valid number.
  std::int32_t x = 0;
  if (!ft::isintstr(s) || !ft::strtoint(s, x)) badnumber(con, 12, key);
  v = x;
}

void fmGetKeyReal(const Console& con, const InstlFile& f, std::string_view key, float& v) {
  std::string value;
  if (!fmFindKey(f, key, value)) return;
  std::string s = numbertext(value);
  if (s == "*") return;
  // A whole number such as 5 goes to the real check as 5.0.
  if (ft::isintstr(s)) s += ".0";
  float x = 0;
  if (!ft::isrealstr(s) || !ft::strtoreal(s, x)) badnumber(con, 13, key);
  v = x;
}

void fmGetKeyLogical(const InstlFile& f, std::string_view key, bool& v) {
  std::string value;
  if (!fmFindKey(f, key, value) || value.starts_with('*')) return;
  // Any other text, an empty value included, means false, and replaces a default of true.
  v = value.starts_with(".t") || value.starts_with(".T") || value.starts_with('y') ||
      value.starts_with('Y');
}

namespace {

// NPoint, checked against the profile table.
void readnpoint(const Console& con, const InstlFile& f, TubeParams& tp) {
  fmGetKeyInt(con, f, "NPoint", tp.npoint);
  // Zero passes here and stops in readprofile with message 10.
  if (tp.npoint < 0 || tp.npoint > kMaxPoints) fmFatal(con, 8);
}

// P1 ... Pn: two numbers each, separated by blanks or a comma.
void readprofile(const Console& con, const InstlFile& f, TubeParams& tp) {
  if (tp.npoint == 0) fmFatal(con, 10);
  // Sized from NPoint before the loop, so the references handed to listread stay valid.
  tp.profile.assign(static_cast<std::size_t>(tp.npoint), ProfilePoint{});
  for (int i = 1; i <= tp.npoint; ++i) {
    std::string key = "P", value;
    key += std::to_string(i);
    // Every point from P1 to Pn must be present; a missing one or the word NONE is fatal, with no
    // default taken.
    if (!fmFindKey(f, key, value) || ft::trimr(value) == "NONE") fmFatal(con, 10);
    ProfilePoint& p = tp.profile[static_cast<std::size_t>(i - 1)];
    const ft::FRef refs[] = {&p.z, &p.r};  // anything after the second number is ignored
    if (ft::listread(value, refs) != ft::FReadStatus::Ok) fmFatal(con, 10);
  }
}

void readradius(const Console& con, const InstlFile& f, TubeParams& tp) {
  float r = 1;
  fmGetKeyReal(con, f, "R", r);
  // The sign is only a switch: R = -5 gives radius 5 without walls and caps, and R = 0 also turns
  // them off.
  tp.radius = r < 0 ? -r : r;
  tp.body = r > 0;
}

}  // namespace

// Defaults that depend on the tube type are set before the keys are read, because an absent key
// leaves its field alone. The order of reading also decides which message appears when several
// keys are wrong, as the first one ends the run.
void fmReadParams(const Console& con, const InstlFile& f, TubeParams& tp) {
  tp.title = text(con, "Example", "EXAMPLE");
  fmGetKeyString(f, "TITLE", 64, tp.title);
  fmGetKeyString(f, "TUBE_TYPE", 32, tp.tubetype);
  // Compared exactly, unlike the key names: "Polygon" is refused with message 14.
  const std::string type = ft::trimr(tp.tubetype);
  const bool polygon = type == "polygon", screw = type == "screw", hole = type == "hole";
  if (!polygon && !screw && !hole) fmFatal(con, 14);
  tp.n = polygon ? 0 : 10;
  tp.npoint = polygon ? 2 : 4;
  readradius(con, f, tp);
  fmGetKeyInt(con, f, "N", tp.n);
  fmGetKeyReal(con, f, "Xc", tp.xc);
  fmGetKeyReal(con, f, "Yc", tp.yc);
  if (hole) {
    fmGetKeyLogical(f, "Chess", tp.chess);
    // Goes through the integer reader although the field is a float, so the key is held to the
    // integer rules.
    int lpart = 8;
    fmGetKeyInt(con, f, "l_part", lpart);
    tp.l_part = static_cast<float>(lpart);
    fmGetKeyInt(con, f, "N_Hole", tp.n_hole);
    fmGetKeyReal(con, f, "S", tp.step);
  }
  fmGetKeyReal(con, f, "z0", tp.z0);
  fmGetKeyReal(con, f, "z1", tp.z1);
  fmGetKeyLogical(f, "surf_out", tp.surf_out);
  fmGetKeyInt(con, f, "NPhi", tp.nphi);
  readnpoint(con, f, tp);
  fmGetKeyLogical(f, "IsBIN", tp.isbin);
  if (hole) {
    // Pits go round the full circle; PhiBeg and PhiEnd are not read for this type.
    tp.phibeg = 0;
    tp.phiend = 360;
    readprofile(con, f, tp);
    return;
  }
  fmGetKeyReal(con, f, "PhiBeg", tp.phibeg);
  fmGetKeyReal(con, f, "PhiEnd", tp.phiend);
  readprofile(con, f, tp);
  if (polygon) {
    fmGetKeyLogical(f, "DO_Quater", tp.doquater);
    fmGetKeyReal(con, f, "S", tp.step);
    tp.pitch = 0;
  } else {
    // S is the pitch here and the step for the other types. The local default of 1 applies when S
    // is absent; the field itself starts at 0.
    float pitch = 1;
    fmGetKeyReal(con, f, "S", pitch);
    tp.pitch = pitch;
    tp.step = 0;
  }
}

int FinmeshMain(const std::vector<std::string>& args) {
  Console con;
  con.os = ut::getos() == 1 ? ft::OsRule::Win : ft::OsRule::Linux;
  // Printed before the options are read, so the banner does not depend on language or code page.
  sayplain(kBanner);
  if (args.empty()) {
    sayplain(kUsage);
    return 0;
  }
  return ft::runguarded("finmesh", [&] {
    TubeParams tp;
    std::string v;
    con.russian = tp.russian = fmGetOption(args, "ru", v);
    // -oem counts only together with -ru.
    con.oem = tp.oem = con.russian && fmGetOption(args, "oem", v);
    if (!fmGetOption(args, "i", tp.inname)) fmFatal(con, 1);
    if (!fmGetOption(args, "o", tp.outname)) fmFatal(con, 2);
    InstlFile f;
    if (!fmReadInstl(tp.inname, f)) fmFatal(con, 3, tp.inname);
    fmReadParams(con, f, tp);
    FmStl stl;
    // Opened after the keys are read, so a bad key stops the run before the output file is
    // touched.
    if (!fmOpenStl(stl, tp.outname, tp.title, tp.isbin)) fmFatal(con, 15, tp.outname);
    const int no =
        ft::trimr(tp.tubetype) == "hole" ? fmBuildPitTube(tp, stl) : fmBuildFinTube(tp, stl);
    if (no != 0) {
      // Closed before fmFatal, which throws and does not come back.
      fmCloseStl(stl);
      fmFatal(con, no);
    }
    // Success is announced only after the close, since a binary file gets its facet count there; a
    // failure counts as message 15.
    if (!fmCloseStl(stl)) fmFatal(con, 15, tp.outname);
    fmSay(con,
          std::string(text(con, "STL file was created successfully", "STL файл создан успешно")) +
              ": " + tp.outname);
  });
}

}  // namespace finmesh
