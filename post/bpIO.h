// postbatch's console and file routines: catalogue texts, progress lines, the wait for ENTER,
// the one error exit and the names of the output files.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "ftools/lsScript.h"
#include "post/bpMain.h"

namespace bp {

// Message n of the catalogue without trailing blanks ("?????" when the catalogue lacks it).
std::string bpMsg(const BpMain& m, int n);

// Opens an activity: "<message 1> <text> ..." and timer 1 started. bpProgressEnd closes it:
// "<message 2> <text>, time=hhh.mm.ss:fff", the time since timer 1 was started.
void bpProgressBegin(BpMain& m, std::string_view text);
void bpProgressEnd(BpMain& m, std::string_view text);

// With -wait: the lines "." and ".......... Press ENTER ............", then one line read from
// standard input. Nothing otherwise.
void bpWaitEnter(const BpMain& m);

// The error exit: "Error (<line>): <text>" once a script line has been read (the line read
// last, also after the end of the script), "Error: <text>" before; the wait of -wait; status 8.
// What was written stays.
[[noreturn]] void bpError(const BpMain& m, const ft::LsScript& s, std::string_view text);

// Runs make, which allocates a table; a failed allocation is the error exit with message 16,
// ": " and the table's name.
template <class F>
void bpAllocate(const BpMain& m, const ft::LsScript& s, std::string_view table, F&& make) {
  try {
    make();
  } catch (const std::bad_alloc&) {
    bpError(m, s, bpMsg(m, 16) + ": " + std::string(table));
  }
}

// The name of an output file: OutPrefix, "_", the trimmed suffix (a PostFix or a patch name) and
// the extension, cut to 256 characters. A suffix that holds "/", "\" or ".." would name a file
// outside the output folder: error exit with message 41 and the suffix, before any file is
// touched.
std::string bpOutputName(const BpMain& m, const ft::LsScript& s, std::string_view suffix,
                         std::string_view ext);

}  // namespace bp
