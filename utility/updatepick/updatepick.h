// updatepick: tells the installation's update script which downloaded update archive to apply
// next. The archives are the files "*.zip" of the install folder's update/ (the full sets
// "*_all.zip" left out); those named in etc/update.kcfg are applied already; of the others the
// one with the earliest date in its name is the answer, as the result line FILEUPDATE. The
// script applies it and records it in update.kcfg; updatepick itself never adds a name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "utility/autools.h"

namespace updatepick {

// The result values besides an archive name.
inline constexpr std::string_view kNone = "_none";      // no archive left to apply
inline constexpr std::string_view kError1 = "_error1";  // a folder or update.kcfg unusable
inline constexpr std::string_view kError2 = "_error2";  // a remaining archive without a date

// The record of applied archives, created with these four lines when missing.
inline constexpr std::string_view kUpdateKcfg = "update.kcfg";
inline constexpr std::string_view kUpdateKcfgFrame = "#==========================================";
inline constexpr std::string_view kUpdateKcfgHeader[] = {
    kUpdateKcfgFrame, "# Kvor 7QT: Файл обновления системы", "#   НЕ редактируйте этот файл",
    kUpdateKcfgFrame};

inline constexpr std::size_t kNameLen = 64;   // an archive name
inline constexpr std::size_t kLineLen = 256;  // a line of update.kcfg

struct mydata {
  // The archives found, in byte order of their names; an applied one is blanked.
  std::vector<std::string> updatefiles;
  // The names recorded in update.kcfg.
  std::vector<std::string> useupdatefiles;
  int noupdatefiles() const { return static_cast<int>(updatefiles.size()); }
  int nouseupdatefiles() const { return static_cast<int>(useupdatefiles.size()); }
};

// The archives of the folder into updatefiles: regular files named "*.zip" that are not
// "*_all.zip", each name cut to 64 characters. A missing folder holds none. False when the
// folder cannot be read.
bool listupdates(const std::string& folder, mydata& d);
// Creates update.kcfg with its four header lines when it does not exist. False when it cannot
// be created.
bool makeupdatekcfg(const std::string& name);
// The recorded names of update.kcfg into useupdatefiles: each line cut at its first "#", blank
// lines skipped, cut to 64 characters. False when it cannot be opened.
bool readupdatekcfg(const std::string& name, mydata& d);
// Blanks every found archive whose name equals a recorded one (letter case counts).
void markapplied(mydata& d);
// The date of an archive name: the day, month and year pairs before its 4-character
// extension, "update_15.10.23.zip" giving 15, 10, 23. False when the name is too short for
// them or a pair is no number.
bool archivedate(std::string_view name, int& day, int& month, int& year);
// The archive that is not blanked with the earliest date (year, month, day), the first in the
// list of those dated alike; kNone when all are blanked; kError2 when one of them has no date.
std::string chooseupdate(const mydata& d);

// Steps 2-8 under the rules and install folder of au: the value of the result line.
std::string pickupdate(const ut::Autools& au);
// The program: the result line FILEUPDATE; always 0.
int UpdatepickMain();

}  // namespace updatepick
