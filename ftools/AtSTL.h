// STL surface files, text and binary: reading facet by facet and writing.
//
// Text STL: a "solid <title>" line, then per facet seven lines ("facet normal nx ny nz",
// "outer loop", three "vertex x y z" lines, "endloop", "endfacet"), then "endsolid". On reading
// the keywords match without regard to letter case, leading blanks and blank lines are passed
// over, and the words of a facet's lines are not compared with anything.
//
// Binary STL: an 80-byte title, the 32-bit facet count, then per facet 50 bytes: the normal,
// the three vertices (32-bit reals, little-endian) and a 16-bit attribute.
//
// One file is read at a time through an AtSTLRead and one written through an AtSTLSave; each
// owns its file, which closes when the state is closed or destroyed. Nothing here reports:
// failures are a count of 0 or a false result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ftools/atVector.h"
#include "os/atOS.h"

namespace ft {

enum class StlMode { Text, Binary };

inline constexpr std::size_t kStlTitleLen = 80;    // binary title bytes; text title cut
inline constexpr std::size_t kStlFacetBytes = 50;  // one binary facet
inline constexpr std::size_t kStlHeadBytes = 84;   // binary title and facet count
// Binary facets are read and written in blocks of at most this many bytes (80000 facets).
inline constexpr std::size_t kStlBlockBytes = 80000 * kStlFacetBytes;

// The STL file being read: its unit, its form, the facets still to read and its title.
struct AtSTLRead {
  os::Unit unit;
  StlMode mode = StlMode::Text;
  int left = 0;
  // The title: the first line of the file, at most 80 bytes, up to its first zero byte or
  // line end, without trailing blanks. A binary file has it in its 80-byte head; a text file's
  // is its whole "solid ..." line, left-adjusted.
  std::string title;
  // A binary file's facets read ahead: block[at, end) are the bytes not yet taken.
  std::vector<char> block;
  std::size_t at = 0, end = 0;
};

// The STL file being written. A binary file's facets are gathered in a block and written when
// it is full, when the file is closed, and when the state is destroyed or given a new value.
struct AtSTLSave {
  os::Unit unit;
  StlMode mode = StlMode::Text;
  std::vector<char> block;  // binary facets not yet written: block[0, used)
  std::size_t used = 0;

  AtSTLSave() = default;
  AtSTLSave(AtSTLSave&& o) noexcept;
  AtSTLSave& operator=(AtSTLSave&& o) noexcept;
  ~AtSTLSave();
};

// Opens an STL file for reading and returns its number of facets; 0 when the file cannot be
// opened, is neither a consistent binary nor a consistent text STL, or has no facet. A text
// file counts when its facet lines are exactly a seventh of its lines between "solid" and
// "endsolid"; a binary file when its header count is 0 (or negative) or matches its size.
// The title is kept whenever the head of the file could be read, also when the count is 0.
int atOpenReadSTL(AtSTLRead& st, const std::string& name);
// The next facet: vertices and the normal written in the file. False when no file is open,
// no facet remains or the facet cannot be read.
bool atReadSTLFacet(AtSTLRead& st, Vec3& p1, Vec3& p2, Vec3& p3, Vec3& normal);
void atCloseReadSTL(AtSTLRead& st);

// Creates the STL file (an existing one is replaced) and writes its head: binary, the title in
// 80 bytes (zero-padded) and the facet count the caller gives; text, "solid " and the title.
// The title is trimmed and cut to 80 bytes at a whole character; an empty title is one blank.
// False when the file cannot be created or written.
bool atOpenSaveSTL(AtSTLSave& st, const std::string& name, std::string_view title, int count,
                   bool binary);
// Writes one facet: the unit normal of (p2 - p1) x (p3 - p1), then the vertices. False when
// no file is open or the write fails.
bool atAddFacetSTL(AtSTLSave& st, const float* p1, const float* p2, const float* p3);
// One facet when a file is open; nothing otherwise.
void atAddTriSTL(AtSTLSave& st, const float* p1, const float* p2, const float* p3);
// The quadrilateral a, b, c, d as the two facets (a, b, c) and (a, c, d).
void atAddQuadSTL(AtSTLSave& st, const float* a, const float* b, const float* c, const float* d);
// Ends a text file with "endsolid" and closes the file. False when a write or the close fails.
bool atCloseSaveSTL(AtSTLSave& st);

}  // namespace ft
