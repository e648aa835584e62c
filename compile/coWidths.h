// The text widths of the case language. They count characters, so a Russian text keeps its
// length (coCut cuts at a whole character); the byte widths of binary fields are the file
// formats' own (casefile/).
#pragma once

#include <cstddef>

namespace co {

inline constexpr std::size_t kNameWidth = 32;       // statement names, arguments, qualifiers,
                                                    // keys, labels
inline constexpr std::size_t kSectionWidth = 35;    // section names
inline constexpr std::size_t kVarNameWidth = 16;    // variables, materials, porous models,
                                                    // macro-sub entries, table arguments
inline constexpr std::size_t kTextWidth = 128;      // character values; file names of the
                                                    // diagnostics; command-line arguments
inline constexpr std::size_t kPathWidth = 256;      // the K-file, PrefixResFiles;
                                                    // texts whose macros are being expanded
inline constexpr std::size_t kValueWidth = 1000;    // a statement's value as its accessors give it
inline constexpr std::size_t kHeaderColumns = 132;  // columns searched for a section header
inline constexpr std::size_t kMaxCharBytes = 4;     // bytes of the longest UTF-8 character

}  // namespace co
