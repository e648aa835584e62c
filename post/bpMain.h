// postbatch: the main program, its command line and the statement loop.
//
//   postbatch -i:<script> -r:<PrefRes> [-od:<OutFolder>] [-nt:<step>] [-bin] [-wait]
//
// PrefRes is the case's PrefixResFiles: every file read is PrefRes and its suffix (".kphi",
// ".kgr", <step> ".krs"). The case is loaded once (bpCase.h), then the script runs statement by
// statement: "oper = Graph", "SectVTK", "PatchVTK", "RotRectVTK" or "User" starts one, which
// lasts to the next oper line. Every output file is named <OutPrefix>_<suffix> (bpIO.h); the
// listing is <OutPrefix>.lst. Exit status 0 after the last statement, 8 on any error.
#pragma once

#include <string>
#include <vector>

#include "ftools/atMessages.h"
#include "ftools/atTOOLS.h"
#include "ftools/atTimer.h"

namespace bp {

struct BpContext;

inline constexpr int kBpMessages = 200;         // texts of the catalogue section Dudaz
inline constexpr std::size_t kBpNameLen = 256;  // a file or folder name
inline constexpr std::size_t kBpStepLen = 16;   // the step text

// The program's state (its options as given and the names derived from them).
struct BpMain {
  ft::Tools tools;                // rules, install folder, language
  std::vector<std::string> args;  // the command-line arguments after the program name
  std::string script = "?";       // -i:
  std::string PrefRes = "?";      // -r: folder and case name, no extension
  std::string OutFolder = "?";    // -od:, else the folder of PrefRes; ends with the delimiter
  std::string step = "0";         // -nt: the step as written in the result file's name
  bool binary = false;            // -bin: VTK extracts in binary
  bool wait = false;              // -wait: wait for ENTER before the program ends
  std::string CaseName;           // PrefRes after its last folder delimiter
  std::string OutPrefix;          // OutFolder and CaseName: every output name starts with it
  ft::MsgTable msgs;              // Dudaz: message n at msgs[n]
  ft::Timers timers;              // slot 1: every progress line
};

// The program: the main sequence, from the catalogue to the last statement.
void bpMain(BpContext& c);
// The catalogue's section Dudaz, or the not-found line and status 8.
void bpLoadMessages(BpMain& m);
// The three banner lines.
std::vector<std::string> bpBannerLines();
// The options, their checks in order and the derived names; the usage text and status 8 when
// there is no argument.
void bpParseArgs(BpContext& c);
// The statement loop: each statement of the script after the 44-dash line, by its name.
void bpRunStatements(BpContext& c);

}  // namespace bp
