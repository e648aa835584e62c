#include "post/bpIO.h"

#include <cstdio>

#include "ftools/atStop.h"
#include "os/atOS.h"

namespace bp {

std::string bpMsg(const BpMain& m, int n) {
  return ft::trimr(ft::atmsg(m.msgs, n));
}

void bpProgressBegin(BpMain& m, std::string_view text) {
  os::writeconsole(bpMsg(m, 1) + " " + ft::trim(text) + " ...");
  ft::timerstart(m.timers, 1);
}

void bpProgressEnd(BpMain& m, std::string_view text) {
  double seconds = 0;
  const std::string elapsed = ft::timertext(m.timers, 1, seconds);
  os::writeconsole(bpMsg(m, 2) + " " + ft::trim(text) + ", time=" + elapsed);
}

void bpWaitEnter(const BpMain& m) {
  if (!m.wait) return;
  os::writeconsole(".");
  os::writeconsole(".......... Press ENTER ............");
  for (int ch = std::getchar(); ch != '\n' && ch != EOF;) ch = std::getchar();
}

void bpError(const BpMain& m, const ft::LsScript& s, std::string_view text) {
  // The number of the line read last stays after the end of the script: an error that a
  // statement finds once its lines are read still names its last line.
  const std::string t = ft::trim(text);
  const std::string line =
      s.linenotext.empty() ? "Error: " + t : "Error (" + s.linenotext + "): " + t;
  os::writeconsole(line);
  bpWaitEnter(m);
  throw ft::StopError(8, line);
}

std::string bpOutputName(const BpMain& m, const ft::LsScript& s, std::string_view suffix,
                         std::string_view ext) {
  const std::string sfx = ft::trim(suffix);
  if (sfx.find_first_of("/\\") != std::string::npos || sfx.find("..") != std::string::npos)
    bpError(m, s, bpMsg(m, 41) + " " + sfx);
  return ft::trimcut(ft::trimr(m.OutPrefix) + "_" + sfx + std::string(ext), kBpNameLen);
}

}  // namespace bp
