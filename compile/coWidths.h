// The text widths of the case language, in bytes (cut at a whole character by coCut).
#pragma once

#include <cstddef>

namespace co {

inline constexpr std::size_t kNameWidth = 32;       // statement names, arguments, qualifiers,
                                                    // keys, labels, LESSolver
inline constexpr std::size_t kSectionWidth = 35;    // section names
inline constexpr std::size_t kVarNameWidth = 16;    // variables, materials, porous models,
                                                    // macro-sub entries, table arguments
inline constexpr std::size_t kTextWidth = 128;      // character values; file names of the
                                                    // diagnostics; command-line arguments
inline constexpr std::size_t kTitleWidth = 160;     // VariantTitle
inline constexpr std::size_t kPathWidth = 256;      // the K-file, PrefixResFiles, NameStart;
                                                    // texts whose macros are being expanded
inline constexpr std::size_t kValueWidth = 1000;    // a statement's value as its accessors give it
inline constexpr std::size_t kHeaderColumns = 132;  // columns searched for a section header

}  // namespace co
