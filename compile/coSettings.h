// casebuild's command-line settings and the names derived from the K-file (set once by
// coParseCommandLine).
#pragma once

#include <string>
#include <vector>

namespace co {

struct CoSettings {
  std::vector<std::string> args;            // the command-line arguments after the program name
  std::string kfile;                        // K-file name (256)
  std::string errfile = "?";                // error file of -err: (128)
  std::string f90prefix = "exezz/atempzz";  // prefix of the generated user-code sources (256)
  bool list = false;                        // -list
  bool offline = false;                     // -offline
  bool genf90 = true;                       // not -nogenf90
  bool logo = true;                         // not -nologo
  int nproc = 1;                            // -p:
  std::string casepath;                     // K-file name without its extension
  std::string casefolder;                   // folder of the K-file, with its delimiter, or ""
  std::string kfiledir;                     // KFILEDIR as a folder prefix, or ""
};

}  // namespace co
