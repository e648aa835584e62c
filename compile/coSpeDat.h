// Special Data: named typed items of [Special Data], looked up by name by the later stages and
// carried in the five [... SPEDATA] sections of the compiled case (tables: casefile/spedat.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "casefile/spedat.h"
#include "compile/coReader.h"
#include "ftools/atCalc.h"

namespace co {

inline constexpr int kMaxSpeDat = 90000;

enum class CoSpeDatPass { Read = 1, Write = 2 };
// Pass Read reads [Special Data] of the K-file into the tables; pass Write writes the five
// sections of the compiled case.
void coSpeDat(CoReader& rd, CoDiag& d, ft::CalcState& calc, cf::SpeDatTables& spe,
              CoSpeDatPass pass);
// Getters: reset the output, copy the first item of that name; false when there is none.
bool coGetCharSpeDat(const cf::SpeDatTables& spe, std::string_view name, std::string& out,
                     std::size_t len, ft::OsRule os);
bool coGetIntSpeDat(const cf::SpeDatTables& spe, std::string_view name, std::int32_t& out,
                    ft::OsRule os);
bool coGetRealSpeDat(const cf::SpeDatTables& spe, std::string_view name, float& out, ft::OsRule os);
bool coGetVecSpeDat(const cf::SpeDatTables& spe, std::string_view name, float& x, float& y,
                    float& z, ft::OsRule os);
bool coGetLogSpeDat(const cf::SpeDatTables& spe, std::string_view name, bool& out, ft::OsRule os);

}  // namespace co
