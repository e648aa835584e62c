// The K-file statement reader: opens the K-file and the macro-sub files read inside it,
// positions the reader at a section (inside a "#case(" block of a macro-sub file when one is
// selected) and delivers the section's statements or raw lines. The reader also holds what the
// compile learns of the case's input: the section directory, the selected macro-sub files and
// the declared keys.
//
// Each input file is read into memory once per compile (the K-file by the section scan, the
// macro-sub files by the [Macro Sub] list); finding a section searches those lines.
//
// Statements are read from the first 128 columns of a line, headers found in the first 132 and
// raw lines given with up to 256; the columns are characters, so a Russian line keeps its
// length. "!" starts a comment outside double quotes; a line ending in "&" continues on the
// next one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coIO.h"
#include "compile/coKeys.h"
#include "compile/coSections.h"
#include "compile/coStmt.h"
#include "ftools/atCalc.h"
#include "ftools/atTOOLS.h"

namespace co {

inline constexpr int kMaxMacroSub = 32;

// One entry of [Macro Sub]: the file etc/<file>.km and the case block selected in it.
struct CoMacroSub {
  std::string file;      // 16, as written
  std::string casename;  // 16, as written
  std::string path;      // the file found for it (coFindEtcFile)
};

// An input file read whole: its name as opened and its lines.
struct CoTextFile {
  std::string name;
  std::vector<std::string> lines;
};

// Where reading stands in a file: the file (an index of CoReader::files, -1 none) and the
// index of its next line.
struct CoReadPos {
  int file = -1;
  std::size_t next = 0;
};

// What the reader reads: nothing, the K-file (or a file read on its own), or a macro-sub file
// nested in the K-file.
enum class CoReaderMode { None, KFile, Nested };

struct CoReader {
  CoSectionDir dir;                  // the section directory
  std::vector<CoMacroSub> macrosub;  // the macro-sub files of [Macro Sub], in their order
  CoKeys keys;                       // declared keys; key checking of the section being read
  std::vector<CoTextFile> files;     // every input file read so far
  CoReaderMode mode = CoReaderMode::None;
  CoReadPos pos;  // the file being read
  bool insection = false;
  CoReadPos savedpos;  // the K-file's read position while a macro-sub file is read
  CoWhere saved;       // the K-file's place for the diagnostics meanwhile
  std::string buf;     // statement buffer (5000)
  CoStmt stmt;         // the statement last read
};

// The index in rd.files of the named file: read through the slot (opened and closed again)
// the first time; -1 when it cannot be opened.
int coReadTextFile(CoReader& rd, CoDiag& d, int slot, const std::string& name);
// The path of a file of the install folder's etc folder (etc/system.k, etc/<name>.km).
std::string coEtcFile(const ft::Tools& t, std::string_view name);
// The file of the etc folder for a name that came from a case: the name as given, else with
// its last component lower-cased, else the entry of its folder that matches it without regard
// to letter case (ft::findinputfile); the install folder's name is used as it is. Empty when
// there is none.
std::string coFindEtcFile(const ft::Tools& t, std::string_view name);

// Opens an input file: the K-file (or a file read on its own, through slot 2), or, while one
// is open, a macro-sub file nested in it (through slot 5).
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
