// drivefix: keeps a portable installation (one that runs from a removable drive) usable when
// its drive letter changes. A list file names, in its first line, the drive of the last run
// ("E:\") and, one per line, the configuration files that hold absolute paths; run from another
// drive, drivefix replaces the old drive by the current one in every listed file and records the
// current drive in the list file.
//
// Drive letters belong to the Windows rules: under the Linux rules drivefix says so and does
// nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utility/autools.h"

namespace drivefix {

// Line 1 of a rewritten list file: the drive and this note (33 characters in all).
inline constexpr std::string_view kFieldNote = "   <- НЕ изменяйте это поле!!!";
inline constexpr std::string_view kNoDrives =
    " drivefix: drive letters are not used on this system";

inline constexpr std::size_t kLineLen = 256;          // a line of the list file
inline constexpr std::size_t kConfigLineLen = 40000;  // a line of a configuration file

struct mydata {
  std::string portfile;            // the list file, as given
  std::string olddrive;            // the drive of the last run, from line 1: "E:\"
  std::string newdrive;            // the current drive: "D:\"
  std::vector<std::string> files;  // the listed files, as written (comments removed)
  int nofiles() const { return static_cast<int>(files.size()); }
};

// s begins with a drive: "X:\" (any character before ":\").
bool isdrive(std::string_view s);
// The file a listed name stands for: a name that begins with "\" and has no drive lies on the
// current drive; any other is used as written.
std::string actualname(const mydata& d, std::string_view listed);
// Every occurrence of the old drive (letter case counts) replaced by the new one.
void replacedrive(std::string& line, std::string_view olddrive, std::string_view newdrive);

// Steps 1-5: reads the list file into d; its status: 0 to go on (files listed and the drive
// changed), 1 after an error message, -1 when there is nothing to do.
int readportfile(ut::OsRule os, mydata& d);
// Step 7 for one file: copies it line by line with the drive replaced, each line cut at 40000
// characters and without trailing blanks, into a new file that then takes its place. False,
// with the file as it was, when it cannot be read or replaced.
bool rewriteconfig(const std::string& name, std::string_view olddrive, std::string_view newdrive);
// Step 8: the list file anew: the current drive with its note, then the listed names.
bool rewriteportfile(const mydata& d);

// The program with its arguments, the current folder given (its first three characters are the
// current drive). Its status: 0 when done or nothing was to be done, 1 after an error.
int DrivefixMain(const std::vector<std::string>& args, std::string_view curdir);

}  // namespace drivefix
