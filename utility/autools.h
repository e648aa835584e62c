// The utility module of the small console tools: texts and numbers, vectors and polygons, the
// console and the result lines for scripts, the rules and the install folder, small file
// routines, the typed records with the typed file header check, and STL files.
//
// The module gives the tools the routines of the core tools library (ftools) under the names
// the tools use, with the module's own conventions where they differ: the record and file
// routines answer 1 or 0, getos answers 1 or 2, the console goes through the console code page
// under the Windows rules. Nothing here prints an error or stops a program: every failure is a
// result of 0, false or a count of 0.
//
// Texts follow the rules the tool runs under (Autools::os): under the Windows rules they are
// CP1251 bytes, under the Linux rules UTF-8 (letter case folds whole characters, Ё too).
// File names may carry trailing blanks, which are ignored.
//
// The files are os::Unit objects of the caller. The STL reader and writer are the module
// state's stlin and stlout; the typed header check and the file deletion use units of their
// own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ftools/AtSTL.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atVector.h"
#include "os/atOS.h"

namespace ut {

using ft::OsRule;
using ft::Vec3;

// The state of the module, one per tool, held by the tool's context and set by initutil.
struct Autools {
  OsRule os = OsRule::Linux;  // "win" or "linux"; the Linux rules until initutil
  char dl = '/';              // folder delimiter of the rules
  std::string pathkvor;       // install folder: KVOR7QT as it is, else the default folder
  ft::AtSTLRead stlin;        // the STL file being read
  ft::AtSTLSave stlout;       // the STL file being written
  // The STL file being written is binary.
  bool isbin_out() const { return stlout.mode == ft::StlMode::Binary; }
};

// ---- Texts and numbers ---------------------------------------------------------------------

// a and b equal without regard to letter case and trailing blanks; an empty text never equals
// anything.
inline bool comparestr(std::string_view a, std::string_view b, OsRule os) {
  return ft::comparestr(a, b, os);
}
// The same for the first n characters of a and b (blank-padded, at most 128 bytes: characters
// under the Windows rules, whole UTF-8 characters under the Linux rules); n <= 0 gives true.
bool comparestr(std::string_view a, std::string_view b, int n, OsRule os);
// Folds s to lower case in place.
using ft::tolower;
// The first n characters of s: bytes under the Windows rules, whole UTF-8 characters under the
// Linux rules.
std::string_view firstchars(std::string_view s, std::size_t n, OsRule os);
// 16-character value texts, left-adjusted: (l7), (i13), (i7), (1Pg13.6), (1Pg16.8).
using ft::doubletostr;
using ft::int2tostr;
using ft::inttostr;
using ft::logtostr;
using ft::realtostr;
// isintstr / isrealstr: every character of the trimmed text is one of "-+0123456789" /
// "-+0123456789.Ee" (not empty, not a lone sign, no leading blank). strtoint / strtoreal: the
// text as a number; false and 0 when it is not one.
using ft::isintstr;
using ft::isrealstr;
using ft::strtoint;
using ft::strtoreal;

// The CP1251 text s (up to its last non-blank, at most 256 bytes) in the console code page
// CP866, as 256 bytes blank-padded: А..п (192-239) become 128-175, р..я (240-255) 224-239;
// every other byte (Ё, ё, №, ...) is kept.
std::string char2oem(std::string_view s);

// A text of the tool's own (UTF-8 in the source) in the code page of the rules: CP1251 under
// the Windows rules, as it is under the Linux rules.
std::string tooltext(OsRule os, std::string_view text);
// The name, trimmed, with its last component (after the last folder delimiter) folded to lower
// case: a name the tool writes. Folder names keep their letters.
std::string lowerlast(std::string_view name, OsRule os);

// ---- Vectors and polygons (single precision; a polygon is n points x, y, z in a row) -------

using ft::areapolygon;  // area and unit normal; a degenerate polygon gives 0 and (0, 0, 0)
using ft::areatri;
using ft::crossproduct;
using ft::crossproduct2d;
using ft::dirareapolygon;
using ft::dotproduct;
using ft::trianglenormal;
using ft::vecequal;
using ft::vecmod;
using ft::vecnorm;
using ft::vector;
using ft::voltripiramid;  // voltripiramid(p, q, r, s): ((r - q) x (s - q) / 2) . (q - p) / 3
// Area of the quadrilateral of 4 points P1..P4 in a row: area(P1, P2, P3) + area(P1, P3, P4).
float arearect(const float* quad);

// ---- Console, result lines, rules and install folder ---------------------------------------

// One console line, without trailing blanks: under the Windows rules converted by char2oem
// (so at most 256 bytes), else as it is. The line carries no blank of its own.
void writeconsole(OsRule os, std::string_view text);
// One result line for the script that started the tool: under the Windows rules
// " name=value", else " value" with every "\" made "/". A value with a blank inside (before
// its last non-blank) is put in double quotes; the value is cut at 256 bytes, the quoted one
// too. Not converted to the console code page.
void outvalue(OsRule os, std::string_view name, std::string_view value);
// The failure result line of the tools that answer scripts ("kerror=8" under the Windows rules,
// "_kerror" under the Linux rules), then a stop with exit status 8 (ft::StopError).
[[noreturn]] void stopkerror(OsRule os);
// 2 (Linux) when KVOROS is unset or blank or begins with "linux" in any letter case, else 1.
int getos();
// Sets os, dl and pathkvor from the environment: pathkvor is KVOR7QT as it is (no delimiter
// added or removed), else $HOME/kvor7qt under the Linux rules and c:\kvor7qt under the
// Windows rules.
void initutil(Autools& au);

// ---- Files ---------------------------------------------------------------------------------

// isfileexists(name): a file (not a folder) of this name exists. delete_file(name): deletes
// the file when it exists; "con" and anything that is not a file stay.
using ft::delete_file;
using ft::isfileexists;
// Opens a text file: isnew, a new file (an existing one is deleted first; "con" is standard
// output, never deleted or created); otherwise an existing regular file for reading.
// 1 when opened, 0 when not.
int openfile(os::Unit& u, std::string_view name, bool isnew = false);
// Opens a text file that the tool reads as its input: an existing regular file, read as UTF-8,
// or as CP1251 when it is not valid UTF-8. 1 when opened, 0 when not.
int openinputfile(os::Unit& u, std::string_view name);
// The next line of a file opened by openinputfile, without its end of line, in the text of the
// rules (CP1251 under the Windows rules, UTF-8 under the Linux rules) and cut to n characters.
// False at the end of the file or on a read error.
bool readrecord(os::Unit& u, std::string& line, std::size_t n, OsRule os);
// Opens a byte stream: isnew, a new file (an existing one is deleted first); otherwise an
// existing regular file for reading. 1 when opened, 0 when not (a new "con" is refused).
int open_binary_file(os::Unit& u, std::string_view name, bool isnew);

// A text file that takes the place of the named one only when it has been written whole: the
// lines go to a new file of a name of its own in the same folder (the named file's, through a
// symbolic link the file it points to), which closereplacing renames over the named file,
// with the permissions of the file it replaces. So a failure, a full disk or a stop leaves the
// earlier file as it was, and no temporary file stays behind.
struct ReplacingFile {
  os::Unit u;          // the temporary file, open for writing
  std::string target;  // the file to replace
  std::string temp;    // the temporary file's name
};
// Creates the temporary file for name; false when it cannot be created.
bool openreplacing(ReplacingFile& f, std::string_view name);
// Closes the temporary file; when keep is true and every write to it succeeded, renames it over
// the named file, else deletes it. True when the named file now holds what was written.
bool closereplacing(ReplacingFile& f, bool keep = true);

// ---- Typed records: 1 when the transfer succeeded, 0 on a write or read error or at the end
// of the file. isbin chooses the binary (true) or the text form, as the unit was opened. The
// arr routines transfer the first n elements; the parr routines the elements lo..hi of an
// array whose first element has the index first. ---------------------------------------------

namespace detail {
inline int result(bool ok) {
  return ok ? 1 : 0;
}
}  // namespace detail

inline int atwritechar(os::Unit& u, std::string_view s, bool isbin) {
  return detail::result(ft::atwritechar(u, s, isbin));
}
// Reads a text of len characters (binary: exactly len bytes).
inline int atreadchar(os::Unit& u, std::string& s, std::size_t len, bool isbin) {
  return detail::result(ft::atreadchar(u, s, len, isbin));
}

inline int atwriteint(os::Unit& u, std::int32_t v, bool isbin) {
  return detail::result(ft::atwriteint(u, v, isbin));
}
inline int atreadint(os::Unit& u, std::int32_t& v, bool isbin) {
  return detail::result(ft::atreadint(u, v, isbin));
}
inline int atwriteint2(os::Unit& u, std::int16_t v, bool isbin) {
  return detail::result(ft::atwriteint2(u, v, isbin));
}
inline int atreadint2(os::Unit& u, std::int16_t& v, bool isbin) {
  return detail::result(ft::atreadint2(u, v, isbin));
}
inline int atwritereal(os::Unit& u, float v, bool isbin) {
  return detail::result(ft::atwritereal(u, v, isbin));
}
inline int atreadreal(os::Unit& u, float& v, bool isbin) {
  return detail::result(ft::atreadreal(u, v, isbin));
}
inline int atwritelog(os::Unit& u, bool v, bool isbin) {
  return detail::result(ft::atwritelog(u, v, isbin));
}
inline int atreadlog(os::Unit& u, bool& v, bool isbin) {
  return detail::result(ft::atreadlog(u, v, isbin));
}

inline int atwriteintarr(os::Unit& u, std::span<const std::int32_t> a, int n, bool isbin) {
  return detail::result(ft::atwriteintarr(u, a, n, isbin));
}
inline int atreadintarr(os::Unit& u, std::span<std::int32_t> a, int n, bool isbin) {
  return detail::result(ft::atreadintarr(u, a, n, isbin));
}
inline int atwriteint2arr(os::Unit& u, std::span<const std::int16_t> a, int n, bool isbin) {
  return detail::result(ft::atwriteint2arr(u, a, n, isbin));
}
inline int atreadint2arr(os::Unit& u, std::span<std::int16_t> a, int n, bool isbin) {
  return detail::result(ft::atreadint2arr(u, a, n, isbin));
}
inline int atwriteint1arr(os::Unit& u, std::span<const std::int8_t> a, int n, bool isbin) {
  return detail::result(ft::atwriteint1arr(u, a, n, isbin));
}
inline int atreadint1arr(os::Unit& u, std::span<std::int8_t> a, int n, bool isbin) {
  return detail::result(ft::atreadint1arr(u, a, n, isbin));
}
inline int atwriterealarr(os::Unit& u, std::span<const float> a, int n, bool isbin) {
  return detail::result(ft::atwriterealarr(u, a, n, isbin));
}
inline int atreadrealarr(os::Unit& u, std::span<float> a, int n, bool isbin) {
  return detail::result(ft::atreadrealarr(u, a, n, isbin));
}
inline int atwritelogarr(os::Unit& u, std::span<const bool> a, int n, bool isbin) {
  return detail::result(ft::atwritelogarr(u, a, n, isbin));
}
inline int atreadlogarr(os::Unit& u, std::span<bool> a, int n, bool isbin) {
  return detail::result(ft::atreadlogarr(u, a, n, isbin));
}

inline int atwriteint4parr(os::Unit& u, std::span<const std::int32_t> a, int first, int lo, int hi,
                           bool isbin) {
  return detail::result(ft::atwriteint4parr(u, a, first, lo, hi, isbin));
}
inline int atreadint4parr(os::Unit& u, std::span<std::int32_t> a, int first, int lo, int hi,
                          bool isbin) {
  return detail::result(ft::atreadint4parr(u, a, first, lo, hi, isbin));
}
inline int atwriteint2parr(os::Unit& u, std::span<const std::int16_t> a, int first, int lo, int hi,
                           bool isbin) {
  return detail::result(ft::atwriteint2parr(u, a, first, lo, hi, isbin));
}
inline int atreadint2parr(os::Unit& u, std::span<std::int16_t> a, int first, int lo, int hi,
                          bool isbin) {
  return detail::result(ft::atreadint2parr(u, a, first, lo, hi, isbin));
}
inline int atwriteint1parr(os::Unit& u, std::span<const std::int8_t> a, int first, int lo, int hi,
                           bool isbin) {
  return detail::result(ft::atwriteint1parr(u, a, first, lo, hi, isbin));
}
inline int atreadint1parr(os::Unit& u, std::span<std::int8_t> a, int first, int lo, int hi,
                          bool isbin) {
  return detail::result(ft::atreadint1parr(u, a, first, lo, hi, isbin));
}
inline int atwriterealparr(os::Unit& u, std::span<const float> a, int first, int lo, int hi,
                           bool isbin) {
  return detail::result(ft::atwriterealparr(u, a, first, lo, hi, isbin));
}
inline int atreadrealparr(os::Unit& u, std::span<float> a, int first, int lo, int hi, bool isbin) {
  return detail::result(ft::atreadrealparr(u, a, first, lo, hi, isbin));
}

// The typed file header of the named file ("$B$KGR$3.01$", "$T$PAR$3.01$", ...): kind 1 for
// a binary file, 2 for a text file, with ftype its 3 characters of kind and version its 4;
// kind 0 (ftype and version untouched) when the file is missing, is not a regular file, is
// shorter than 12 bytes or has neither "B" nor "T" as its second character.
void checkafile(std::string_view name, int& kind, std::string& ftype, std::string& version);

// ---- STL files (one read through Autools::stlin, one written through Autools::stlout) -----

// Creates the STL file (an existing one is replaced) and writes its head: binary, the title in
// 80 bytes and the facet count n, which must be the number of facets that follow; text,
// "solid " and the title. The title is trimmed and cut at 80 bytes; an empty title is one
// blank. False when the file cannot be created.
inline bool atopensavestl(ft::AtSTLSave& stl, std::string_view name, std::string_view title, int n,
                          bool isbin) {
  return ft::atOpenSaveSTL(stl, ft::trimr(name), title, n, isbin);
}
// One facet with the unit normal of (P2 - P1) x (P3 - P1) (a degenerate facet: (0, 0, 0)).
inline bool ataddfacetstl(ft::AtSTLSave& stl, const float* p1, const float* p2, const float* p3) {
  return ft::atAddFacetSTL(stl, p1, p2, p3);
}
// The facets (P1, P2, P3) and (P1, P3, P4).
inline void ataddrectstl(ft::AtSTLSave& stl, const float* p1, const float* p2, const float* p3,
                         const float* p4) {
  ft::atAddQuadSTL(stl, p1, p2, p3, p4);
}
// Ends a text file with "endsolid" and closes the file; false when a write failed.
inline bool atclosesavestl(ft::AtSTLSave& stl) {
  return ft::atCloseSaveSTL(stl);
}

// Opens an STL file for reading: its number of facets, 0 when it cannot be opened, is neither
// a consistent text nor a consistent binary STL, or holds no facet. title gets the first line
// of the file (at most 80 bytes, cut at its first zero byte; for a text STL the whole
// "solid ..." line). The form is stl.mode.
inline int atopenloadstl(ft::AtSTLRead& stl, std::string_view name, std::string& title) {
  const int n = ft::atOpenReadSTL(stl, ft::trimr(name));
  title = stl.title;
  return n;
}
// The next facet: false when none is left or it cannot be read.
inline bool atreadfacetstl(ft::AtSTLRead& stl, Vec3& p1, Vec3& p2, Vec3& p3, Vec3& normal) {
  return ft::atReadSTLFacet(stl, p1, p2, p3, normal);
}
inline void atcloseloadstl(ft::AtSTLRead& stl) {
  ft::atCloseReadSTL(stl);
}

}  // namespace ut
