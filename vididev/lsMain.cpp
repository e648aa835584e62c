/*
 * Takes a run from the command line to a closed listing. lsMain loads the message catalogue, reads
 * the arguments, opens the script and the listing, and then hands each block of the script to the
 * runner that a name table selects. The state travels in one LsContext, which the runners receive
 * whole. The order matters: error texts come from the catalogue, and the listing's name needs both
 * the script name and the output folder. Failures found here go through lsError, which prints and
 * throws instead of returning.
 */
#include "vididev/lsMain.h"

#include <filesystem>
#include <system_error>

#include "ftools/atFile.h"
#include "ftools/atStop.h"
#include "vididev/lsContext.h"
#include "vididev/lsFieldBlock.h"
#include "vididev/lsPatch2D.h"
#include "vididev/lsTimeBlock.h"

namespace ls {

namespace {

constexpr std::string_view kLsDashes = "--------------------------------------------";

// A block the main program knows: its name after oper, the label of its stage lines (a
// message), its timer slot and its runner.
struct LsBlockKind {
  std::string_view name;
  int label;
  int slot;
  void (*run)(LsContext&);
};
// The dispatch loop knows a block only by its row here; the runner reads the block's own
// statements from the context.
constexpr LsBlockKind kLsBlocks[] = {
    {"TimeValues", 3, 1, lsRunTimeBlock},
    {"KRS", 32, 2, lsRunFieldBlock},
    {"PATCH2D", 42, 2, lsRunPatch2DBlock},
};

// Step 10: the blocks of the script in their order.
void lsRunBlocks(LsContext& c) {
  LsMain& m = c.main;
  while (ft::lsNextStatement(c.script)) {
    const LsBlockKind* kind = nullptr;
    // The first matching row wins; once kind is set the comparison is skipped.
    for (const LsBlockKind& k : kLsBlocks)
      if (!kind && ft::comparestr(c.script.block, k.name, m.tools.os)) kind = &k;
    // lsError does not return, so kind points to a row from here on.
    if (!kind) lsError(c.script, lsMsg(m, 4) + ": " + c.script.block);
    os::writeconsole(kLsDashes);
    const std::string label = lsMsg(m, kind->label);
    lsStageMessage(m, label, 1, kind->slot);
    kind->run(c);
    lsStageMessage(m, label, 0, kind->slot);
  }
}

}  // namespace

void lsError(const ft::LsScript& s, std::string_view text) {
  const std::string line = ft::lsErrorText(s, text);
  os::writeconsole(line);
  // The exception carries the same text that was just printed, with exit status 8, and unwinds
  // through the running block.
  throw ft::StopError(8, line);
}

void lsStop(int code) {
  ft::stopcode(code);
}

int lsErrorMessage(ft::LsErrorKind kind) {
  switch (kind) {
    case ft::LsErrorKind::Syntax:
      return 6;
    case ft::LsErrorKind::Logical:
      return 7;
    case ft::LsErrorKind::Integer:
      return 8;
    case ft::LsErrorKind::Real:
      return 9;
  }
  // Reached only by a value outside the four kinds, which is then reported as a syntax error.
  // Without a default label, compilers can warn when a new kind is not handled.
  return 6;
}

std::string lsMsg(const LsMain& m, int n) {
  return ft::trimr(ft::atmsg(m.msgs, n));
}

void lsStageMessage(LsMain& m, std::string_view text, int begin, int slot) {
  // The begin and end calls must name the same slot, since the end line reads the timer that the
  // begin call started.
  if (begin != 0) {
    os::writeconsole(lsMsg(m, 11) + " " + ft::trimr(text) + " ...");
    ft::timerstart(m.timers, slot);
    return;
  }
  double seconds = 0;
  os::writeconsole(lsMsg(m, 12) + " " + ft::trimr(text) +
                   ", time=" + ft::timertext(m.timers, slot, seconds));
}

std::vector<std::string> lsBannerLines() {
  return {"Kvor: LES postprocessor. Version 3.01 (000001)",
          "Release: " + ft::trimr(ft::compilerinfo()), "Date of version: December 2023"};
}

void lsLoadMessages(LsMain& m) {
  // The not-found text is built in here because the catalogue that would supply it is what failed
  // to load.
  const ft::MsgSections sections{
      "VIDidev", kLsMessages, "", 0,
      "VIDIdev Error: Not found (or corrupt) " + ft::atcataloguename(m.tools)};
  try {
    ft::atloadmessages(m.tools, sections, m.msgs);
  } catch (const ft::StopError&) {
    // The hint is added to the console, then the same exception goes on with its own status.
    os::writeconsole(ft::atinstallhint(m.tools));
    throw;
  }
}

void lsParseArgs(LsMain& m, const ft::LsScript& s) {
  const ft::OsRule os = m.tools.os;
  m.scriptname.clear();
  if (m.args.empty()) {
    os::writeconsole("Kvor : LES PostProcessor");
    os::writeconsole("Release: " + ft::trimr(ft::compilerinfo()));
    os::writeconsole(" Usage: eddystat.exe -i:<script-file> [-od:<OutFolder>]");
    lsStop(8);
  }
  std::string v;
  // "?" marks a missing -i, so the check below also rejects a script literally named "?".
  m.scriptname = ft::getargkey(m.args, "i", v, os) ? ft::trimcut(v, kLsNameMax) : "?";
  m.outdir = ft::getargkey(m.args, "od", v, os) ? ft::trimcut(v, kLsNameMax) : "";
  if (m.scriptname == "?") lsError(s, lsMsg(m, 3) + " -i:<Script-file>");
  if (ft::findinputfile(m.scriptname, os).empty()) lsError(s, lsMsg(m, 5) + " " + m.scriptname);
  m.outdir = ft::fixfolderpath(m.outdir, os);
}

std::string lsListingName(const LsMain& m) {
  // With script "in/run.v2.txt" and output folder "out/", the last component is "run.v2.txt", the
  // cut at its last dot leaves "run.v2", and the result is "out/run.v2.lst". The dot is looked for
  // only after the folders are removed, so a dot in a folder name cuts nothing.
  const std::string name = ft::fixpathdelim(m.scriptname, m.tools.os);
  std::string base = name.substr(ft::lastcomponent(name));
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  return m.outdir + ft::trim(base) + ".lst";
}

void lsMain(LsContext& c) {
  LsMain& m = c.main;
  m.tools = ft::initutil();  // 1
  // The timers and the script reader hold their own copies of the platform rule, so both are set
  // before either is used.
  m.timers.os = m.tools.os;
  c.script.os = m.tools.os;
  lsLoadMessages(m);  // 2
  const std::vector<std::string> banner = lsBannerLines();
  for (const std::string& l : banner) os::writeconsole(l);  // 3
  lsParseArgs(m, c.script);                                 // 4
  const std::string script = ft::findinputfile(m.scriptname, m.tools.os);
  if (!ft::lsOpenText(c.script.unit, script))  // 5
    lsError(c.script, lsMsg(m, 2) + " " + m.scriptname);
  m.listname = lsListingName(m);  // 6
  // A script named like its listing (run.lst) is not replaced by it.
  std::error_code same;
  // Must precede the opening for writing in step 7. It compares the files themselves, so another
  // spelling of the same path is caught too; a listing that does not exist yet gives false through
  // the error code, without an exception.
  if (std::filesystem::equivalent(script, m.listname, same))
    lsError(c.script, lsMsg(m, 2) + " " + m.listname);
  if (!ft::lsOpenText(c.units.listing, m.listname, true))  // 7
    lsError(c.script, lsMsg(m, 2) + " " + m.listname);
  for (const std::string& l : banner) c.units.listing.write_line(l);  // 8
  lsGraphInit(c.graph);                                               // 9
  try {
    lsRunBlocks(c);  // 10
  } catch (const ft::LsScriptError& e) {
    // The reader's exception carries only a kind; the text is looked up here.
    lsError(c.script, lsMsg(m, lsErrorMessage(e.kind)));
  }
  // A listing that could not be written whole is no success.
  if (!c.units.listing.close()) lsError(c.script, lsMsg(m, 2) + " " + m.listname);
}

namespace {

// The built-in usage lines (English), for a catalogue without them.
constexpr std::string_view kUsageLines[] = {
    "Usage: eddystat -i:<script-file> [-od:<OutFolder>]",
    "  -i:<file>       the processing script",
    "  -od:<folder>    the folder of the output files (default: the working folder)",
    "Exit status: 0 the script ran to its end, 8 an error.",
};

}  // namespace

const ft::UsageText kLsUsage{"VIDidev", 52, kUsageLines};

}  // namespace ls
