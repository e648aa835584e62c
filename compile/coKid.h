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
#include "compile/coContext.h"

namespace co {

// "[NAME]" on a line of its own.
void coPutSection(CoContext& c, std::string_view name);
// KEY,index,"text" (the text without its trailing blanks). A text holding a double quote
// cannot be written inside the quotes: it is an error (coCheckKidText).
void coPutText(CoContext& c, std::string_view key, int index, std::string_view text);
// KEY,index,value with the value texts of the tools library.
void coPutInt(CoContext& c, std::string_view key, int index, std::int32_t value);
void coPutReal(CoContext& c, std::string_view key, int index, float value);
void coPutLog(CoContext& c, std::string_view key, int index, bool value);
// One line as it is (records of a compiled formula, points of a table).
void coPutLine(CoContext& c, std::string_view line);
// The items a key table of casefile/ gives: key lines through the writers above (texts
// checked), raw lines as they are.
void coPutItems(CoContext& c, std::span<const cf::KidItem> items);
// The section's header and its items.
void coPutBlock(CoContext& c, const cf::KidBlock& block);

// Error (catalogue message 73, the key) when the text holds a double quote, which would end
// the quoted value of its .kid line early.
void coCheckKidText(CoContext& c, std::string_view key, std::string_view text);

// Writes every user section (statement sections whose keys must be declared), in directory
// order: the header, then one key line per statement by its declared type.
void coWriteUserSections(CoContext& c);
// Writes [MAIN]: the case's settings and the final counts of every stage.
void coWriteMain(CoContext& c);

// Maps the record of a compiled formula in place: on unstructured grids the name records of
// XP, YP, ZP and VOL become function records, on every grid those of YPLUS and L2ZONE.
void coMapFieldName(const CoContext& c, std::string& record);

// The trimmed value texts the writers use.
std::string coIntToStr(std::int32_t v);
std::string coRealToStr(float v);
std::string coLogToStr(bool v);

}  // namespace co
