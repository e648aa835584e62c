// Line writers of the compiled case (.kid, slot 1): section headers and KEY,index,value lines.
// Nothing is written while the compiled case is not open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compile/coContext.h"

namespace co {

// "[NAME]" on a line of its own.
void coPutSection(CoContext& c, std::string_view name);
// KEY,index,"text" (the text trimmed, no escaping).
void coPutText(CoContext& c, std::string_view key, int index, std::string_view text);
// KEY,index,value with the value texts of the tools library.
void coPutInt(CoContext& c, std::string_view key, int index, std::int32_t value);
void coPutReal(CoContext& c, std::string_view key, int index, float value);
void coPutLog(CoContext& c, std::string_view key, int index, bool value);

// Writes every user section (statement sections whose keys must be declared), in directory
// order: the header, then one key line per statement by its declared type.
void coWriteUserSections(CoContext& c);

// The trimmed value texts the writers use.
std::string coIntToStr(std::int32_t v);
std::string coRealToStr(float v);
std::string coLogToStr(bool v);

}  // namespace co
