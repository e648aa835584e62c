/*
 * Runs a whole compile, from the command line to the final stop. The arguments become settings, a
 * first scan of the K-file records which sections it has, and coMain then calls the stages in a
 * fixed order. The stages work on one shared CoContext, where the earlier ones leave the settings,
 * names and grids that the later ones take as arguments. The order therefore matters: the output
 * prefix, for one, is used only after the main sections are read.
 */
#include "compile/comain.h"

#include <filesystem>

#include "compile/coCalc.h"
#include "compile/coKid.h"
#include "compile/coSpeDat.h"
#include "compile/coUserSections.h"
#include "compile/coVariant.h"
#include "compile/coWidths.h"
#include "ftools/atStop.h"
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

// The value of an option with a colon: the rest of the argument after its first colon.
std::string optionvalue(const std::string& arg) {
  // Only the first colon splits, so a value may hold colons of its own: -err:a:b gives a:b. An
  // argument without a colon gives an empty value.
  const std::size_t p = arg.find(':');
  return p == std::string::npos ? std::string() : ft::trimr(arg.substr(p + 1));
}

// What the options leave for after the loop: whether -err: and -f90: were given.
struct OptionsSeen {
  // These flags tell an option given without a value from one not given at all, which the stored
  // strings alone need not show.
  bool err = false;
  bool f90 = false;
};

// An option: compared with an argument over its first count characters, letter case ignored;
// the first option that matches applies to the argument.
struct Option {
  const char* name;
  int count;
  void (*apply)(CoSettings& st, OptionsSeen& seen, const std::string& arg);
};

// The count is the shortest spelling accepted. Four characters are just enough to tell -nologo
// from -nogenf90 (-nol and -nog), while -list must be written in full. An entry with a colon
// counts it too, so the colon is required.
constexpr Option kOptions[] = {
    {"-f90:", 5,
     [](CoSettings& st, OptionsSeen& seen, const std::string& arg) {
       st.f90prefix = optionvalue(arg);
       seen.f90 = true;
     }},
    {"-nologo", 4, [](CoSettings& st, OptionsSeen&, const std::string&) { st.logo = false; }},
    {"-offline", 4, [](CoSettings& st, OptionsSeen&, const std::string&) { st.offline = true; }},
    {"-nogenf90", 4, [](CoSettings& st, OptionsSeen&, const std::string&) { st.genf90 = false; }},
    {"-list", 5, [](CoSettings& st, OptionsSeen&, const std::string&) { st.list = true; }},
    {"-err:", 5,
     [](CoSettings& st, OptionsSeen& seen, const std::string& arg) {
       st.errfile = optionvalue(arg);
       if (st.errfile.empty()) st.errfile = "report.log";
       seen.err = true;
     }},
    {"-p:", 3,
     [](CoSettings& st, OptionsSeen&, const std::string& arg) {
       std::int32_t n = 1;
       // A failed conversion sets 1 again, whatever strtoint left in n.
       if (!ft::strtoint(optionvalue(arg), n)) n = 1;
       st.nproc = n;
     }},
};

bool fileexists(const std::string& name) {
  std::error_code ec;
  // The overload with an error code returns false on a failure where the other would throw. A
  // folder is not a regular file and gives false too.
  return std::filesystem::is_regular_file(name, ec);
}

// Opens an output text file whose failure the sequence otherwise passes over (the error file,
// the listing): a folder in its place is message 58, and the folder stays.
void openoutput(CoDiag& d, int slot, const std::string& name) {
  if (!coOpenTextUnit(d, slot, name, true) && coIsFolder(name)) coReportError(d, coMsg(d, 58));
}

// The built-in usage lines (English), for a catalogue without them.
constexpr std::string_view kUsageLines[] = {
    "Usage: casebuild <K-file> [-list] [-err:<file>] [-nologo] [-nogenf90] [-f90:<prefix>] "
    "[-offline] [-p:<n>]",
    "  -list           write the compile listing <prefix>.kclst",
    "  -err:<file>     copy the compile's messages into the file (no name: report.log)",
    "  -nologo         no banner",
    "  -nogenf90       write no user-code sources",
    "  -f90:<prefix>   prefix of the user-code sources (exezz/atempzz)",
    "  -offline        line numbers of messages counted from the section header",
    "  -p:<n>          n sub-domains for a parallel run (unstructured grid)",
    "Exit status: 2 the compile reached its end, 8 an error.",
};

}  // namespace

const ft::UsageText kCoUsage{"Compiler", 111, kUsageLines};

std::string coCasePath(std::string_view kfile) {
  const std::string name = ft::trimr(kfile);
  const std::size_t start = ft::lastcomponent(name);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < start) return name;
  return name.substr(0, dot);
}

// The text before the last component, taken as written; a bare file name gives an empty string.
std::string coCaseFolder(std::string_view kfile) {
  const std::string name = ft::trimr(kfile);
  return name.substr(0, ft::lastcomponent(name));
}

std::vector<std::string> coBannerLines(const CoDiag& d, bool listing) {
  std::vector<std::string> lines = {kBanner1, "Release: " + ft::compilerinfo(), kBanner3, kBanner4};
  const std::string ed = coMsg(d, 160);
  // A text for message 160 that is empty or starts with a question mark leaves the edition block
  // out, so the banner then has four lines.
  if (!ed.empty() && ed[0] != '?') {
    const std::string frame = listing ? "*** ------" : "*** -----";
    lines.push_back(frame);
    lines.push_back(kEditionCaption + coTrim(ed));
    lines.push_back(kEditionOwner);
    lines.push_back(frame);
  }
  return lines;
}

void coParseCommandLine(CoSettings& st, CoDiag& d) {
  if (st.args.empty()) {
    coReportError(d, "casebuild : Compiler K-language", CoSeverity::Warning);
    coReportError(d, "Release: " + ft::compilerinfo(), CoSeverity::Warning);
    coReportError(d, " Usage: casebuild <K-file> -nologo -nogenf90 /err:<File>");
  }
  OptionsSeen seen;
  for (const auto& a : st.args) {
    std::string arg = coCut(a, kTextWidth);
    // On Windows /list and -list are the same option. Elsewhere the slash must stay, as it can
    // begin an absolute path to the K-file.
    if (d.tools.win() && !arg.empty() && arg[0] == '/') arg[0] = '-';
    // Each argument without a leading dash replaces the K-file name, so the last one stands.
    if (arg.empty() || arg[0] != '-') {
      st.kfile = arg;
      continue;
    }
    // The break keeps an argument from matching a second entry; an option that matches none passes
    // without a message.
    for (const Option& o : kOptions) {
      if (!ft::comparestr(arg, o.name, o.count, d.tools.os)) continue;
      o.apply(st, seen, arg);
      break;
    }
  }
  // Written after the loop, because -nologo may stand anywhere among the arguments.
  if (st.logo)
    for (const auto& l : coBannerLines(d, false)) os::writeconsole(l);
  // The delimiters are put right before the name is copied and split, so the diagnostics, the case
  // path and the case folder all derive from the same form.
  st.kfile = coCut(ft::fixpathdelim(st.kfile, d.tools.os), kPathWidth);
  d.kfile = st.kfile;
  d.offline = st.offline;
  d.where.file = coCut(st.kfile, kTextWidth);
  st.casepath = coCasePath(st.kfile);
  st.casefolder = coCaseFolder(st.kfile);
  // The default prefix is taken only for -f90: without a value; otherwise the prefix held in the
  // settings just gets its delimiters put right.
  if (seen.f90 && st.f90prefix.empty())
    st.f90prefix = kDefaultF90;
  else
    st.f90prefix = ft::fixpathdelim(st.f90prefix, d.tools.os);
  // Opened before the K-file is tested, so the error file is already set up when message 59 is
  // reported.
  if (seen.err) openoutput(d, kSlotError, st.errfile);
  if (!st.list) coDisableUnit(d, kSlotListing);
  if (fileexists(st.kfile))
    coReportError(d, "", CoSeverity::Warning);
  else
    coReportError(d, coMsg(d, 59));
  st.kfiledir = ft::fixfolderpath(ft::getenvdefault("KFILEDIR", ""), d.tools.os);
}

// Reads the K-file into rd.files and marks in the directory the sections it finds. The directory
// must be initialised before, since names already in it keep their own mode and key checking, and
// only new names get the defaults below.
void coScanSections(CoReader& rd, CoDiag& d, const std::string& kfile) {
  const int k = coReadTextFile(rd, d, kSlotKFile, kfile);
  if (k < 0) coReportError(d, coMsg(d, 60));
  for (const std::string& line : rd.files[k].lines) {
    const std::string l = coCut(line, kHeaderColumns);
    if (l.empty() || l[0] != '[') continue;
    const std::size_t rb = l.find(']');
    // A header needs its bracket in the first column and a name of at least two characters: in
    // [AB] the closing bracket is at index 3, while [A] has it at 2 and is passed over.
    if (rb == std::string::npos || rb < 3) continue;
    std::string name = coCut(l.substr(1, rb - 1), kSectionWidth);
    ft::toupper(name, d.tools.os);
    bool known = false;
    // A header that repeats a name only marks the existing entry again, so the directory gets no
    // duplicate and the section limit isn't touched.
    for (auto& s : rd.dir.sections) {
      if (ft::comparestr(s.name, name, d.tools.os)) {
        s.presence = CoPresence::InKFile;
        known = true;
        break;
      }
    }
    if (known) continue;
    if (static_cast<int>(rd.dir.sections.size()) >= kMaxSections) coReportError(d, coMsg(d, 61));
    CoSectionMode mode = CoSectionMode::Statements;
    // Only the first two characters are compared, so the routine name after VF doesn't matter.
    if (ft::comparestr(name, "VF", 2, d.tools.os)) mode = CoSectionMode::FreeText;
    if (ft::comparestr(name, "$$", 2, d.tools.os)) mode = CoSectionMode::NotRead;
    coAddSectionDir(rd.dir, name, mode, CoKeyCheck::Declared);
    rd.dir.sections.back().presence = CoPresence::InKFile;
  }
  coReadMacroSub(rd, d, k);
}

// Covers the three lists whose entries own a variant: the PHI variables, the user variables and
// the user scalars.
void coFreeVariantLists(CoPHITable& phi, CoUserVars& uv) {
  for (auto& v : phi.vars) coFreeVariant(v.PhiINIT);
  for (auto& v : uv.vars) coFreeVariant(v.calc);
  for (auto& v : uv.scalars) coFreeVariant(v.calc);
}

int coRunGuarded(const std::function<void()>& body) {
  return ft::runguarded("casebuild", body);
}

void coMain(CoContext& c) {
  CoDiag& d = c.diag;
  CoReader& rd = c.rd;
  coInitIO(d);            // 1
  d.outputs.held = true;  // the compiled case is put in place whole when the compile ends
  c.calc.os = d.tools.os;
  coInitSectionDir(rd.dir);                                                                    // 2
  // The messages are loaded before the configuration and the command line are read, as errors
  // there are reported through d, and coParseCommandLine fetches texts by number.
  d.msgs = coLoadMessages(d.tools, coCalcDefaultMessages());                                   // 3
  coReadConfig(c.config, d.tools, [&d](const std::string& text) { coReportError(d, text); });  // 4
  coParseCommandLine(c.set, d);                                                                // 5
  // Needs the K-file name from step 5 and the directory from step 2. It comes before the statement
  // readers, which look their sections up in that directory.
  coScanSections(rd, d, c.set.kfile);                                                          // 6
  coReadSystemMacros(rd, d, c.calc, c.macros);                                                 // 7
  coOpenInput(rd, d, c.set.kfile);                                                             // 8
  coReadMacroVars(rd, d, c.calc, c.macros);                                                    // 9
  coReadMainSections(rd, d, c.calc, c.mainset, c.solver, c.control);                           // 10
  coSpeDat(rd, d, c.calc, c.spe, CoSpeDatPass::Read);                                          // 11
  // A reference, valid only because step 10 has filled the main settings; the names of the listing
  // and the .kid file are built from it.
  const std::string& prefix = c.mainset.prefix;
  openoutput(d, kSlotListing, prefix + ".kclst");  // 12
  for (const auto& l : coBannerLines(d, true)) coPrintLine(d, l);
  coPrintMainSummary(d, c.mainset, c.calc, c.macros);                                       // 13
  if (!coOpenTextUnit(d, kSlotKid, prefix + ".kid", true)) coReportError(d, coMsg(d, 58));  // 14
  coReadParall(rd, d, c.calc, c.parall, c.set.nproc, c.mainset.unstructured());             // 15
  coBuildGeometry(c);                                                                       // 16
  coWriteSolver(d, c.mainset, c.stgrid, c.us.grid, c.us.base, c.us.pig.IsPIG, c.solver,
                c.control);  // 17
  // Pass 1 runs before coReadPHI and passes 2 and 3 after it, all on the same context, so moving a
  // pass across that call changes what it finds there.
  coUserVarsPass(c, 1);      // 18
  coReadPHI(rd, c.calc, d, c.phi, c.names, c.usercode, c.mainset, c.solver, c.grid);
  coUserVarsPass(c, 2);
  coUserVarsPass(c, 3);
  // Writes from the c.spe that the Read pass filled at step 11.
  coSpeDat(rd, d, c.calc, c.spe, CoSpeDatPass::Write);    // 19
  coWritePHIFile(d, prefix, c.phi, c.names, c.uservars);  // 20
  coWriteBounds(c);                                       // 21
  coWriteSources(c);
  coReadProperties(c);  // 22
  coWritePorous(c);     // 23
  coWriteTurbulence(c);
  coReadUserEvents(c);  // 24
  coUserFields(c);
  coWriteUserSections(rd, d, c.calc, c.names, c.usercode, c.mainset);  // 25
  coWriteMain(d, c.mainset, c.solver, c.grid, c.counts, c.phi.vars, c.names, c.spe);
  if (c.set.genf90) coGenerateF90(c);                                         // 26
  coCloseNested(rd, d);                                                       // 27
  // Released only after the last writers, which still take the grids, the PHI variables and the
  // names from the context.
  coFreeGeometry(c.patches, c.mainset, c.us, c.parall, c.stgrid, c.objects);  // 28
  coFreeVariantLists(c.phi, c.uservars);
  coStop(d);
}

}  // namespace co
