#include "compile/comain.h"

#include <filesystem>

#include "compile/coCalc.h"
#include "compile/codata.h"
#include "compile/coConfig.h"
#include "compile/coIO.h"
#include "compile/coKid.h"
#include "compile/coMacro.h"
#include "compile/copar.h"
#include "compile/coReader.h"
#include "compile/coStages.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"

namespace co {

namespace {

constexpr const char* kBanner1 = "Kvor: Compiler K-language. Version 3.01 (000001)";
constexpr const char* kBanner3 = "Date of version: December 2023";
constexpr const char* kBanner4 = "Case compiler of the kvor7qt suite";
constexpr const char* kEditionCaption = "*** Edition: ";
constexpr const char* kEditionOwner = "*** Prepared for the users of this installation";
constexpr const char* kDefaultF90 = "exezz/atempzz";

struct StdSection {
  const char* name;
  int mode;
  int keycheck;
};

constexpr StdSection kStdSections[31] = {
    {"Description", 3, 1},      {"Macro Variables", 1, 1},
    {"Macro Sub", 1, 1},        {"Main", 1, 1},
    {"Special Data", 1, 1},     {"PHI Variables", 1, 1},
    {"User Variables", 1, 1},   {"User Scalars", 1, 1},
    {"Vector Variables", 1, 1}, {"Solver", 1, 1},
    {"Unstructed Cartesian Grid", 1, 1},
    {"XR Grid", 1, 1},          {"YFI Grid", 1, 1},
    {"ZZ Grid", 1, 1},          {"Time Grid", 1, 1},
    {"Control", 1, 1},          {"User Event", 1, 1},
    {"User Fortran Variables", 1, 1},
    {"User Fortran Fields", 1, 1},
    {"User Fortran Subroutines", 1, 1},
    {"Porous Models", 1, 1},    {"Turbulence", 1, 1},
    {"Properties", 1, 1},       {"Sources", 1, 1},
    {"Boundary Conditions", 1, 1},
    {"Patches", 1, 1},          {"Parall", 1, 1},
    {"User Data", 1, 0},        {"Internal Sources", 1, 0},
    {"Preprocessor", 3, 1},     {"GL Models", 3, 1},
};

// The value of an option with a colon: the rest of the argument after its first colon.
std::string optionvalue(const std::string& arg) {
  const std::size_t p = arg.find(':');
  return p == std::string::npos ? std::string() : ft::trimr(arg.substr(p + 1));
}

bool fileexists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

}  // namespace

std::string coCasePath(std::string_view kfile) {
  const std::string name = ft::trimr(kfile);
  const std::size_t start = ft::lastcomponent(name);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < start) return name;
  return name.substr(0, dot);
}

std::string coCaseFolder(std::string_view kfile) {
  const std::string name = ft::trimr(kfile);
  return name.substr(0, ft::lastcomponent(name));
}

std::vector<std::string> coBannerLines(const CoContext& c, bool listing) {
  std::vector<std::string> lines = {kBanner1, "Release: " + ft::compilerinfo(), kBanner3, kBanner4};
  const std::string ed = coMsg(c, 160);
  if (!ed.empty() && ed[0] != '?') {
    const std::string frame = listing ? "*** ------" : "*** -----";
    lines.push_back(frame);
    lines.push_back(kEditionCaption + coTrim(ed));
    lines.push_back(kEditionOwner);
    lines.push_back(frame);
  }
  return lines;
}

void coAddSectionDir(CoContext& c, std::string_view name, int mode, int keycheck) {
  CoSection s;
  s.name = coCut(name, 35);
  s.mode = mode;
  s.keycheck = keycheck;
  s.presence = -1;
  s.mask = 0;
  c.sections.push_back(s);
}

void coInitSectionDir(CoContext& c) {
  c.sections.clear();
  for (const auto& s : kStdSections) coAddSectionDir(c, s.name, s.mode, s.keycheck);
  c.names = CoNames{};
  c.spe = cf::SpeDatTables{};
}

void coParseCommandLine(CoContext& c) {
  CoSettings& st = c.set;
  if (st.args.empty()) {
    coReportError(c, "casebuild : Compiler K-language", 0);
    coReportError(c, "Release: " + ft::compilerinfo(), 0);
    coReportError(c, " Usage: casebuild <K-file> -nologo -nogenf90 /err:<File>");
  }
  bool errseen = false;
  bool f90seen = false;
  for (const auto& a : st.args) {
    std::string arg = coCut(a, 128);
    if (c.tools.win() && !arg.empty() && arg[0] == '/') arg[0] = '-';
    if (arg.empty() || arg[0] != '-') {
      st.kfile = arg;
      continue;
    }
    if (ft::comparestr(arg, "-f90:", 5, c.tools.os)) {
      st.f90prefix = optionvalue(arg);
      f90seen = true;
    } else if (ft::comparestr(arg, "-nologo", 4, c.tools.os)) {
      st.logo = false;
    } else if (ft::comparestr(arg, "-offline", 4, c.tools.os)) {
      st.offline = true;
    } else if (ft::comparestr(arg, "-nogenf90", 4, c.tools.os)) {
      st.genf90 = false;
    } else if (ft::comparestr(arg, "-list", 5, c.tools.os)) {
      st.list = true;
    } else if (ft::comparestr(arg, "-err:", 5, c.tools.os)) {
      st.errfile = optionvalue(arg);
      if (st.errfile.empty()) st.errfile = "report.log";
      errseen = true;
    } else if (ft::comparestr(arg, "-p:", 3, c.tools.os)) {
      std::int32_t n = 1;
      if (!ft::strtoint(optionvalue(arg), n)) n = 1;
      st.nproc = n;
    }
  }
  if (st.logo)
    for (const auto& l : coBannerLines(c, false)) os::writeconsole(l);
  st.kfile = coCut(ft::fixpathdelim(st.kfile, c.tools.os), 256);
  c.rd.filename = coCut(st.kfile, 128);
  st.casepath = coCasePath(st.kfile);
  st.casefolder = coCaseFolder(st.kfile);
  if (f90seen && st.f90prefix.empty())
    st.f90prefix = kDefaultF90;
  else
    st.f90prefix = ft::fixpathdelim(st.f90prefix, c.tools.os);
  if (errseen) coOpenTextUnit(c, 3, st.errfile, true);
  if (!st.list) coDisableUnit(c, 6);
  if (fileexists(st.kfile))
    coReportError(c, "", 0);
  else
    coReportError(c, coMsg(c, 59));
  st.kfiledir = ft::fixfolderpath(ft::getenvdefault("KFILEDIR", ""), c.tools.os);
}

void coScanSections(CoContext& c) {
  if (!coOpenTextUnit(c, 2, c.set.kfile)) coReportError(c, coMsg(c, 60));
  std::string line;
  while (coReadSlot(c, 2, line)) {
    const std::string l = ft::trimcut(line, 132);
    if (l.empty() || l[0] != '[') continue;
    const std::size_t rb = l.find(']');
    if (rb == std::string::npos || rb < 3) continue;
    std::string name = coCut(l.substr(1, rb - 1), 35);
    ft::toupper(name, c.tools.os);
    bool known = false;
    for (auto& s : c.sections) {
      if (ft::comparestr(s.name, name, c.tools.os)) {
        s.presence = 0;
        known = true;
        break;
      }
    }
    if (known) continue;
    if (static_cast<int>(c.sections.size()) >= kMaxSections) {
      coCloseUnit(c, 2);
      coReportError(c, coMsg(c, 61));
    }
    int mode = 1;
    if (ft::comparestr(name, "VF", 2, c.tools.os)) mode = 2;
    if (ft::comparestr(name, "$$", 2, c.tools.os)) mode = 3;
    coAddSectionDir(c, name, mode, 0);
    c.sections.back().presence = 0;
  }
  coReadMacroSub(c, 2);
  coCloseUnit(c, 2);
}

void coFreeVariantLists(CoContext& c) {
  for (auto& v : c.phi) coFreeVariant(v.PhiINIT);
}

void coMain(CoContext& c) {
  coInitIO(c);                     // 1
  coInitSectionDir(c);             // 2
  c.msgs = coLoadMessages(c.tools, coCalcDefaultMessages());  // 3
  coReadConfig(c.config, c.tools, [&c](const std::string& text) { coReportError(c, text); });  // 4
  coParseCommandLine(c);           // 5
  coScanSections(c);               // 6
  coReadSystemMacros(c);           // 7
  coOpenInput(c, c.set.kfile);     // 8
  coReadMacroVars(c);              // 9
  coReadMainSections(c);           // 10
  coSpeDat(c, 1);                  // 11
  const std::string& prefix = c.mainset.prefix;
  coOpenTextUnit(c, 6, prefix + ".kclst", true);  // 12
  for (const auto& l : coBannerLines(c, true)) coPrintLine(c, l);
  coPrintMainSummary(c);           // 13
  if (!coOpenTextUnit(c, 1, prefix + ".kid", true)) coReportError(c, coMsg(c, 58));  // 14
  coReadParall(c);                 // 15
  coBuildGeometry(c);              // 16
  coWriteSolver(c);                // 17
  coUserVarsPass(c, 1);            // 18
  coReadPHI(c);
  coUserVarsPass(c, 2);
  coUserVarsPass(c, 3);
  coSpeDat(c, 2);                  // 19
  coWritePHIFile(c);               // 20
  coWriteBounds(c);                // 21
  coWriteSources(c);
  coReadProperties(c);             // 22
  coWritePorous(c);                // 23
  coWriteTurbulence(c);
  coReadUserEvents(c);             // 24
  coUserFields(c);
  coWriteUserSections(c);          // 25
  coWriteMain(c);
  if (c.set.genf90) coGenerateF90(c);  // 26
  coCloseNested(c);                // 27
  coStop(c);                       // 28
}

}  // namespace co
