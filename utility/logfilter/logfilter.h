// logfilter: shows the log of a Fortran compiler run on the console with the compiler's
// locations rewritten as file:line:column:, and tells its caller by the exit status whether
// any location occurred. The log is deleted after it has been shown, unless -nd is given.
#pragma once

#include <string>
#include <vector>

#include "utility/autools.h"

namespace logfilter {

struct logdata {
  std::string logname = "report.log";  // the log, 128 characters
  bool isdelete = true;                // delete the log after showing it
  std::string line;                    // the line being shown, 256 characters
  int result = 0;                      // 4 once a location has been rewritten
};

// Rewrites one line of the log in place; sets result to 4 when the line was a location.
// "In file solver.f90:125" becomes "solver.f90:125:"; otherwise at the first of the patterns
// ".f08:", ".F08:", ".f90:", ".F90:", ".FOR:", ".for:", ".f:", ".F:" that occurs, the first "."
// of the rest (cut to 130 characters) becomes ":", so "solver.f90:125.10:" becomes
// "solver.f90:125:10:". A line already in that form ("bad.f90:3:3:", as gfortran writes it)
// is a location too.
void gfortran(std::string& line, int& result, ut::OsRule os);

// The whole program; its exit status: 4 when the log held a location, else 0.
int LogfilterMain(const std::vector<std::string>& args);

}  // namespace logfilter
