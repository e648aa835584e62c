// Typed file header and typed record I/O.
//
// Every file the suite writes starts with a 12-character header "$F$KKK$VVVV$" (F: "B" binary,
// "T" text; KKK: the file kind; VVVV: the version) written with atwritechar, followed by the
// values in the file's order, written with the at* routines below in the same form.
//
// Every routine takes the unit first and the flag isbin last (true: binary, false: text) and
// returns true when the transfer succeeded (for reading: no read error and no end of file).
//
// Binary form: the unit is an unformatted stream (open_binary_file or openbigendian); each
// value goes as its bytes in the unit's byte order, a logical as 4 bytes (1/0; any non-zero
// value reads as true), a text as exactly its length in bytes; nothing separates the values.
// Binary arrays stop at the first failing element.
//
// Text form: the unit is a formatted text file; each call is one formatted record statement:
//   text "(A)"; integer(4) "(I10)", arrays "(8I10)"; integer(2) "(I6)", arrays "(12I6)";
//   integer(1) arrays "(20I4)"; real(4) "(E13.6)", arrays "(6E13.6)"; logical "(L1)",
//   arrays "(80L1)".
// An array call of n values writes ceil(n / repeat count) lines (one empty line for n = 0).
// On reading, an all-blank field reads as zero and a short line as if padded with blanks.
//
// Arrays: the "arr" routines transfer the first n elements of a span (n <= 0: none); the
// "parr" section routines take the span together with the index of its first element
// ("first") and transfer the elements lo..hi in that numbering (hi < lo: none). A count or
// section that does not lie inside the span transfers nothing and returns false.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "os/atOS.h"

namespace ft {

// ---- Typed header ----------------------------------------------------------------------------

inline constexpr std::size_t kAtHeaderLen = 12;
inline constexpr std::string_view kAtHeaderVersion = "3.01";

// "$B$<kind>$<version>$" (isbin) or "$T$<kind>$<version>$"; kind has 3 characters, version 4.
std::string atheader(std::string_view kind, bool isbin,
                     std::string_view version = kAtHeaderVersion);
// True when the header's form character is "B" (isbin) or "T" (text) and characters 4-6 are kind.
bool atheaderis(std::string_view header, std::string_view kind, bool isbin);

// ---- Text ------------------------------------------------------------------------------------

// Writes s as it is: binary all its bytes, text one line "(A)" with trailing blanks kept.
bool atwritechar(os::Unit& u, std::string_view s, bool isbin);
// Reads a text of len characters: binary exactly len bytes; text one line, cut or blank-padded.
bool atreadchar(os::Unit& u, std::string& s, std::size_t len, bool isbin);

// ---- integer(4) ------------------------------------------------------------------------------

bool atwriteint(os::Unit& u, std::int32_t v, bool isbin);
bool atreadint(os::Unit& u, std::int32_t& v, bool isbin);
bool atwriteintarr(os::Unit& u, std::span<const std::int32_t> a, int n, bool isbin);
bool atreadintarr(os::Unit& u, std::span<std::int32_t> a, int n, bool isbin);
bool atwriteint4parr(os::Unit& u, std::span<const std::int32_t> a, int first, int lo, int hi,
                     bool isbin);
bool atreadint4parr(os::Unit& u, std::span<std::int32_t> a, int first, int lo, int hi, bool isbin);

// ---- integer(2) ------------------------------------------------------------------------------

bool atwriteint2(os::Unit& u, std::int16_t v, bool isbin);
bool atreadint2(os::Unit& u, std::int16_t& v, bool isbin);
bool atwriteint2arr(os::Unit& u, std::span<const std::int16_t> a, int n, bool isbin);
bool atreadint2arr(os::Unit& u, std::span<std::int16_t> a, int n, bool isbin);
bool atwriteint2parr(os::Unit& u, std::span<const std::int16_t> a, int first, int lo, int hi,
                     bool isbin);
bool atreadint2parr(os::Unit& u, std::span<std::int16_t> a, int first, int lo, int hi, bool isbin);

// ---- integer(1) ------------------------------------------------------------------------------

bool atwriteint1arr(os::Unit& u, std::span<const std::int8_t> a, int n, bool isbin);
bool atreadint1arr(os::Unit& u, std::span<std::int8_t> a, int n, bool isbin);
bool atwriteint1parr(os::Unit& u, std::span<const std::int8_t> a, int first, int lo, int hi,
                     bool isbin);
bool atreadint1parr(os::Unit& u, std::span<std::int8_t> a, int first, int lo, int hi, bool isbin);

// ---- real(4) ---------------------------------------------------------------------------------

bool atwritereal(os::Unit& u, float v, bool isbin);
bool atreadreal(os::Unit& u, float& v, bool isbin);
bool atwriterealarr(os::Unit& u, std::span<const float> a, int n, bool isbin);
bool atreadrealarr(os::Unit& u, std::span<float> a, int n, bool isbin);
bool atwriterealparr(os::Unit& u, std::span<const float> a, int first, int lo, int hi, bool isbin);
bool atreadrealparr(os::Unit& u, std::span<float> a, int first, int lo, int hi, bool isbin);

// ---- logical ---------------------------------------------------------------------------------

bool atwritelog(os::Unit& u, bool v, bool isbin);
bool atreadlog(os::Unit& u, bool& v, bool isbin);
bool atwritelogarr(os::Unit& u, std::span<const bool> a, int n, bool isbin);
bool atreadlogarr(os::Unit& u, std::span<bool> a, int n, bool isbin);

// ---- Files -----------------------------------------------------------------------------------

// True when a file (not a folder) of this name exists; trailing blanks of the name are ignored.
bool isfileexists(std::string_view name);
// Deletes the named file when it exists: only a regular file or a symbolic link (the link, not
// what it points to) is ever deleted. The name "con" (the console; trailing blanks ignored,
// letter case exact) is never deleted. Returns false when the file could not be deleted or
// something else stands in its place (a folder, a device, a FIFO), which is left alone; never
// throws.
bool delete_file(std::string_view name);

// What stands in the place of an input file that is to be read whole.
enum class InputFileKind {
  Regular,     // a regular file, or a symbolic link to one, of at most the given size
  TooLarge,    // such a file, larger than the given size
  NotRegular,  // nothing, a folder, a device, a FIFO or a socket
};
// Looks at the named file before it is opened (trailing blanks ignored). Only a regular file may
// be opened as input: a device may never end and opening a FIFO waits for a writer.
InputFileKind checkinputfile(std::string_view name,
                             std::uintmax_t maxbytes = std::numeric_limits<std::uintmax_t>::max());

}  // namespace ft
