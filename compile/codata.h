// The section directory lookups, the statement iteration over a section (macro-sub blocks,
// then the K-file), the name tables several stages share, and Special Data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "compile/coContext.h"

namespace co {

// A statement handler: reads the current statement through the accessors and typed readers.
using CoStmtHandler = std::function<void(CoContext&)>;

// Number (1-based) of the section in the directory, 0 when absent; sets the key checking of
// the current section.
int coFindSectionDir(CoContext& c, std::string_view name);
// Runs the handler over every statement of the section: the blocks of the selected macro-sub
// files first, then the K-file's own statements. Declaration lines are taken by
// coDeclareKeys and never reach the handler.
void coForEachStmt(CoContext& c, std::string_view section, const CoStmtHandler& handler);

// Lookups of the shared name tables: 1-based number or 0.
int coFindPHI(const CoContext& c, std::string_view name);
int coFindUserVar(const CoContext& c, std::string_view name);
int coFindUserScalar(const CoContext& c, std::string_view name);
int coFindFSModel(const CoContext& c, std::string_view name);
// Find-or-append operations: the 1-based number.
int coAddFSModel(CoContext& c, std::string_view name, int defined);
int coAddStructMat(CoContext& c, std::string_view name);
int coAddFlowMat(CoContext& c, std::string_view name);

// Special Data: mode 1 reads [Special Data]; any other mode writes the five sections.
void coSpeDat(CoContext& c, int mode);
// Getters: reset the output, copy the first item of that name; false when there is none.
bool coGetCharSpeDat(const CoContext& c, std::string_view name, std::string& out, std::size_t len);
bool coGetIntSpeDat(const CoContext& c, std::string_view name, std::int32_t& out);
bool coGetRealSpeDat(const CoContext& c, std::string_view name, float& out);
bool coGetVecSpeDat(const CoContext& c, std::string_view name, float& x, float& y, float& z);
bool coGetLogSpeDat(const CoContext& c, std::string_view name, bool& out);

}  // namespace co
