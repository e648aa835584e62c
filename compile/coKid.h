// Writers of the compiled case (.kid, slot 1): section headers, KEY,index,value lines, raw
// lines (CharCode records, table points), user sections and the final [MAIN] section.
// Nothing is written while the compiled case is not open. The line forms and key tables are
// casefile/kid.h's; the file format is described in casefile/KID_FORMAT.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "casefile/kid.h"
#include "casefile/phivar.h"
#include "casefile/spedat.h"
#include "compile/coGrid.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/coStages.h"
#include "compile/coUserCode.h"
#include "compile/codata.h"

namespace co {

// "[NAME]" on a line of its own.
void coPutSection(CoDiag& d, std::string_view name);
// KEY,index,"text" (the text without its trailing blanks). A text holding a double quote
// cannot be written inside the quotes: it is an error (coCheckKidText).
void coPutText(CoDiag& d, std::string_view key, int index, std::string_view text);
// KEY,index,value with the value texts of the tools library.
void coPutInt(CoDiag& d, std::string_view key, int index, std::int32_t value);
void coPutReal(CoDiag& d, std::string_view key, int index, float value);
void coPutLog(CoDiag& d, std::string_view key, int index, bool value);
// One line as it is (records of a compiled formula, points of a table).
void coPutLine(CoDiag& d, std::string_view line);
// The items a key table of casefile/ gives: key lines through the writers above (texts
// checked), raw lines as they are.
void coPutItems(CoDiag& d, std::span<const cf::KidItem> items);
// The section's header and its items.
void coPutBlock(CoDiag& d, const cf::KidBlock& block);

// Writes [MAIN]: the case's settings and the final counts of every stage.
void coWriteMain(CoDiag& d, const CoMainSet& m, const CoSolverSet& sv, const CoGridCounts& g,
                 const CoStageCounts& counts, std::span<const cf::PHIVar> phi, const CoNames& n,
                 const cf::SpeDatTables& spe);

// Maps the record of a compiled formula in place: on unstructured grids the name records of
// XP, YP, ZP and VOL become function records, on every grid those of YPLUS and L2ZONE.
void coMapFieldName(const CoMainSet& m, std::string& record, ft::OsRule os);

// The trimmed value texts the writers use.
std::string coIntToStr(std::int32_t v);
std::string coRealToStr(float v);
std::string coLogToStr(bool v);

}  // namespace co
