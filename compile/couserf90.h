// The user code of a case as two Fortran sources, made from the templates etc/mn.f90 (copied)
// and etc/mu.f90 (whose marker lines are replaced by the generated lines and the K-file's user
// sections), and the user fields ([User Fortran Fields]) that the second source declares,
// allocates and releases. The stages (coUserFields, coGenerateF90 of coStages.h) are in
// couserf90.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coMainSet.h"
#include "compile/coReader.h"
#include "compile/coUserCode.h"
#include "ftools/atCalc.h"

namespace co {

inline constexpr int kMaxUserFields = 64000;
inline constexpr std::size_t kTemplateLineLen = 250;  // template lines are read this far
inline constexpr std::size_t kSourceLineLen = 80;     // longer generated lines are continued

// The user fields: per field its declaration, allocation and release line, in order.
struct CoUserFields {
  std::vector<std::string> decl;
  std::vector<std::string> alloc;
  std::vector<std::string> release;
};

// Reads the ArrCells lists of [User Fortran Fields] (the K-file's) into the emptied lists:
// cell arrays of the structured grid, or of the unstructured one.
void coReadUserFields(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoMainSet& m,
                      CoUserFields& f);

// A generated line as the source holds it: the line when it has at most 80 characters, else
// a continued statement: pieces of at most 80 characters, each but the last ending in "&",
// broken after a comma, an opening bracket or a blank outside quotes (a name is never cut).
std::vector<std::string> coContinuedLines(std::string_view line);

// The raw lines of a K-file section, each without its trailing blanks.
using CoRawSection = std::function<std::vector<std::string>(std::string_view section)>;

// The second source: the template's lines (each cut to 250 characters), the marker lines
// replaced by their expansions, every line without its trailing blanks.
std::vector<std::string> coExpandUserTemplate(std::span<const std::string> tmpl,
                                              const CoUserCode& u, const CoUserFields& f,
                                              const CoSectionDir& dir, const CoRawSection& raw,
                                              ft::OsRule os);

// Writes both sources, <prefix>0.f90 and <prefix>1.f90, from the install folder's templates.
void coWriteUserSources(CoReader& rd, CoDiag& d, const std::string& prefix, const CoUserCode& u,
                        const CoUserFields& f);

}  // namespace co
