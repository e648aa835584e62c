/*
 * Runs the batch program from the command line to the last statement of the script. bpMain sets up
 * the tools and the message catalogue, checks the options, loads the case and opens the script;
 * bpRunStatements then hands each statement to its handler from a table. All steps share one
 * BpContext, and their order matters because error texts need the catalogue and the handlers need
 * the loaded case. Errors leave as exceptions, so a failing statement ends the run.
 */
#include "post/bpMain.h"

#include "ftools/atStop.h"
#include "os/atOS.h"
#include "post/bpContext.h"
#include "post/bpIO.h"
#include "post/bpStatements.h"

namespace bp {

namespace {

// A statement the loop knows: its name after oper, the label of its progress lines (a message,
// or a text of its own; none when the statement prints its own) and its handler.
struct BpStatement {
  std::string_view name;
  // 0 means no message: text is used instead, and if that is empty too the loop prints no progress
  // lines.
  int label;
  std::string_view text;
  void (*run)(BpContext&);
};
constexpr BpStatement kBpStatements[] = {
    {"Graph", 11, {}, bpGraph},
    {"SectVTK", 0, {}, bpSectVTK},
    {"PatchVTK", 13, {}, bpPatchVTK},
    {"RotRectVTK", 13, {}, bpRotRectVTK},
    {"User", 0, "Произвольная обработка", bpUser},
};

// The catalogue message of a script reader's error.
int readerMessage(ft::LsErrorKind kind) {
  // Kind 0 gives message 7 and kind 3 message 10, so the order of the kinds and the catalogue must
  // change together.
  return 7 + static_cast<int>(kind);
}

// An option's value cut to its length, or the default when the option is not given.
std::string option(const BpMain& m, std::string_view key, std::size_t len, std::string def) {
  std::string v;
  return ft::getargkey(m.args, key, v, m.tools.os) ? ft::trimcut(v, len) : def;
}

}  // namespace

void bpLoadMessages(BpMain& m) {
  const ft::MsgSections sections{
      "Dudaz", kBpMessages, "", 0,
      "Dudaz Error: Not found (or corrupt) " + ft::atcataloguename(m.tools)};
  try {
    ft::atloadmessages(m.tools, sections, m.msgs);
  } catch (const ft::StopError&) {
    // The catalogue did not load, so this hint cannot come from it.
    os::writeconsole(ft::atinstallhint(m.tools));
    throw;
  }
}

std::vector<std::string> bpBannerLines() {
  return {"Kvor: Batch postprocessor. Version 3.01 (000001)",
          "Release: " + ft::trimr(ft::compilerinfo()), "Date of version: December 2023"};
}

void bpParseArgs(BpContext& c) {
  BpMain& m = c.main;
  const ft::OsRule os = m.tools.os;
  if (m.args.empty()) {  // 1
    os::writeconsole("Kvor : Batch postprocessor");
    os::writeconsole("Release: " + ft::trimr(ft::compilerinfo()));
    os::writeconsole(" Usage: postbatch.exe -i:<script-file> -r:<PrefRes> [-od:<OutFolder>]");
    os::writeconsole("         [-nt:<No. time step>]");
    ft::stopcode(8);
  }
  std::string v;  // 2
  // The default "?" marks an option as not given and is tested below.
  m.script = option(m, "i", kBpNameLen, "?");
  m.PrefRes = ft::fixpathdelim(option(m, "r", kBpNameLen, "?"), os);
  m.OutFolder = option(m, "od", kBpNameLen, "?");
  m.step = option(m, "nt", kBpStepLen, "0");
  m.binary = ft::getargkey(m.args, "bin", v, os);
  // Read before the first bpError, which waits for ENTER according to this flag.
  m.wait = ft::getargkey(m.args, "wait", v, os);
  if (m.PrefRes == "?") bpError(m, c.script, bpMsg(m, 3) + " -r:<PrefRes>");  // 3
  if (ft::findinputfile(m.PrefRes + ".kgr", os).empty())                      // 4
    bpError(m, c.script, bpMsg(m, 4) + " " + m.PrefRes + ".kgr");
  if (m.script == "?") bpError(m, c.script, bpMsg(m, 3) + " -i:<Script-file>");  // 5
  if (ft::findinputfile(m.script, os).empty())                                   // 6
    bpError(m, c.script, bpMsg(m, 4) + " " + m.script);
  const std::size_t last = ft::lastcomponent(m.PrefRes);  // 7
  // With PrefRes "out/run1" and last = 4 the case is "run1", and without -od the folder is taken
  // from "out/".
  m.CaseName = m.PrefRes.substr(last);
  if (m.OutFolder == "?") m.OutFolder = m.PrefRes.substr(0, last);  // 8
  m.OutFolder = ft::fixfolderpath(m.OutFolder, os);
  m.OutPrefix = ft::trimcut(m.OutFolder + m.CaseName, kBpNameLen);  // 9
}

void bpRunStatements(BpContext& c) {
  BpMain& m = c.main;
  while (ft::lsNextStatement(c.script)) {
    const BpStatement* st = nullptr;
    for (const BpStatement& k : kBpStatements)
      if (!st && ft::comparestr(c.script.block, k.name, m.tools.os)) st = &k;
    if (!st) bpError(m, c.script, bpMsg(m, 6) + ": " + ft::trim(c.script.block));
    os::writeconsole(std::string(44, '-'));
    const std::string label = st->label != 0 ? bpMsg(m, st->label) : std::string(st->text);
    // Progress uses the single timer 1, so a handler that opens its own activity must have no
    // label here; a nested start would reset the time.
    if (!label.empty()) bpProgressBegin(m, label);
    st->run(c);
    if (!label.empty()) bpProgressEnd(m, label);
  }
}

void bpMain(BpContext& c) {
  BpMain& m = c.main;
  // The arguments must already be in m.args, as no step here fills them.
  m.tools = ft::initutil();  // 1
  m.timers.os = m.tools.os;
  c.script.os = m.tools.os;
  bpLoadMessages(m);                                                            // 2
  for (const std::string& l : bpBannerLines()) os::writeconsole(l);             // 3
  bpParseArgs(c);                                                               // 4
  // Loaded before the script is opened, so an error up to here names no script line.
  bpLoadCase(m, c.script, c.cs);                                                // 5
  if (!ft::lsOpenText(c.script.unit, ft::findinputfile(m.script, m.tools.os)))  // 6
    bpError(m, c.script, bpMsg(m, 5) + " " + m.script);
  // Only the script reader's errors are turned into messages here; the StopError of bpError passes
  // through to the caller.
  try {
    bpRunStatements(c);  // 7
  } catch (const ft::LsScriptError& e) {
    bpError(m, c.script, bpMsg(m, readerMessage(e.kind)));
  }
  bpWaitEnter(m);  // 8
}

}  // namespace bp
