// The K-file statement reader: opens the K-file and the macro-sub files read inside it,
// positions the reader at a section (inside a "#case(" block of a macro-sub file when one is
// selected) and delivers the section's statements or raw lines. The reader also holds what the
// compile learns of the case's input: the section directory, the selected macro-sub files and
// the declared keys.
//
// Statements are read from the first 128 columns of a line (bytes, cut at a whole character);
// "!" starts a comment outside double quotes; a line ending in "&" continues on the next one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "compile/coSections.h"
#include "compile/coStmt.h"
#include "ftools/atCalc.h"

namespace co {

inline constexpr int kMaxMacroSub = 32;

// One entry of [Macro Sub]: the file etc/<file>.km and the case block selected in it.
struct CoMacroSub {
  std::string file;      // 16, lower case
  std::string casename;  // 16, as written
};

struct CoReader {
  CoSectionDir dir;                  // the section directory
  std::vector<CoMacroSub> macrosub;  // the macro-sub files of [Macro Sub], in their order
  CoKeys keys;                       // declared keys; key checking of the section being read
  int mode = 0;  // 0 none, 1 the K-file (or a file read on its own), 2 nested macro-sub file
  int unit = 0;  // slot being read: 2 or 5
  bool insection = false;
  CoWhere saved;    // the K-file's place while a macro-sub file is read
  std::string buf;  // statement buffer (5000)
  CoStmt stmt;      // the statement last read
};

// Opens an input file: the K-file (or a file read on its own) in slot 2, or, while one is
// open, a macro-sub file nested in slot 5.
void coOpenInput(CoReader& rd, CoDiag& d, const std::string& name);
// Positions the reader at the section's first line (with a case name in nested reading,
// inside that "#case(" block).
void coFindSection(CoReader& rd, CoDiag& d, std::string_view name, std::string_view casename = {});
// Reads and parses the next statement of the current section into rd.stmt; false at its end.
bool coNextStmt(CoReader& rd, CoDiag& d, ft::CalcState& calc);
// The next raw line of the current section (up to 256 columns, unchanged); false at its end.
bool coNextLine(CoReader& rd, CoDiag& d, std::string& line);
// Closes the file of the current mode and returns to the enclosing one.
void coCloseNested(CoReader& rd, CoDiag& d);

// True when the line begins with "#case(" (letter case ignored).
bool coIsCaseLine(std::string_view line, ft::OsRule os);

}  // namespace co
