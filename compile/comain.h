// casebuild's driver: the main sequence, the command line, the banner, the names derived from
// the K-file and the scan of the K-file's headers.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coContext.h"
#include "ftools/atMessages.h"

namespace co {

// The program: runs the main sequence and ends in coStop (throws ft::StopError with the code).
[[noreturn]] void coMain(CoContext& c);

// Runs the program's body and gives its exit status: the stop's code modulo 256; 0 when the
// body returns; 8, after the console line "casebuild: internal error: " and the exception's
// text, for any other exception.
int coRunGuarded(const std::function<void()>& body);

// The usage casebuild prints for --help and -h (messages 111..119 of the section "Compiler").
extern const ft::UsageText kCoUsage;

// Reads the arguments, prints the banner, derives the names, opens the error file, enables or
// disables the listing and checks that the K-file exists.
void coParseCommandLine(CoSettings& st, CoDiag& d);

// Scans the K-file for its headers (user sections are registered), then reads [Macro Sub].
void coScanSections(CoReader& rd, CoDiag& d, const std::string& kfile);

// Releases the variant records of the PHI variables, user variables and user scalars.
void coFreeVariantLists(CoPHITable& phi, CoUserVars& uv);

// The K-file name without its extension (searched in the last path component only).
std::string coCasePath(std::string_view kfile);
// The folder of the name, up to and including its last delimiter; "" without one.
std::string coCaseFolder(std::string_view kfile);

// The console banner lines (and, with the listing frame, the listing's).
std::vector<std::string> coBannerLines(const CoDiag& d, bool listing);

}  // namespace co
