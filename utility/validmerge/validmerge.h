// validmerge: copies a K-file and puts into the copy the reference values that a validation
// run of the solver wrote to validinfo.txt (in the current folder), as one dated block right
// after the header of the Special Data section. Reference values and blocks of an earlier merge
// are left out of the rest of the copy, so a case takes new reference values any number of
// times. Lines are copied as they are, cut at 256 characters and without trailing blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"
#include "utility/autools.h"

namespace validmerge {

// The block: the first marker with the date DD.MM.YYYY (34 characters in all), the lines of
// validinfo.txt, the closing marker.
inline constexpr std::string_view kAddedMarker = "!----- Base data added =";
inline constexpr std::string_view kFinishMarker = "!----- Base data finish -----";
// A line whose first characters, lower-cased, are these heads the Special Data section.
inline constexpr std::string_view kSpecialHeader = "[special";

inline constexpr std::size_t kLineLen = 256;

struct mydata {
  std::string kin;   // the input K-file
  std::string kout;  // the output K-file
};

// The first marker for the day: kAddedMarker and "DD.MM.YYYY".
std::string addedmarker(int day, int month, int year);
// The first marker for today (the local day).
std::string addedmarker();
// A line to leave out of the copy after the block: a reference statement (R("valid. in any
// letter case) or a marker of an earlier block.
bool testoper(std::string_view line, ut::OsRule os);
// Copies the input to the output up to and including the Special Data header; true when the
// header was found. ok turns false when a write fails.
bool readpart(os::Unit& in, os::Unit& out, ut::OsRule os, bool& ok);

// The program: validmerge <input K-file> <output K-file>. Status 0 when the output is written,
// 1 after an error message (the output then as it was).
int ValidmergeMain(const std::vector<std::string>& args);

}  // namespace validmerge
