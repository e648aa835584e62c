/*
 * Starts and stops named timers only when the case switches ask for them, and reports the run's
 * elapsed minutes on the console, at checkpoints from process 0 alone.
 */
#include "core/base/acProf.h"

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "ftools/atString.h"
#include "ftools/atTimer.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

// With LesProf 3, iterations 0 and 3 pass and 2 does not; LesProf 0 rejects even iteration 0.
bool lestimed(const AcProf& p, std::int32_t iter) {
  return p.IsSweepProf && p.LesProf != 0 && (iter == 0 || iter == p.LesProf);
}

}  // namespace

bool acSweepProfOn(const HcContext& c) {
  return c.loop.prof.IsSweepProf;
}

void acSweepProfStart(HcContext& c, std::string_view label, int group) {
  if (c.loop.prof.IsSweepProf) ft::profstart(c.timers, label, group);
}

// Tests the flag afresh, so changing it between start and stop would leave the pair incomplete.
void acSweepProfStop(HcContext& c, std::string_view label) {
  if (c.loop.prof.IsSweepProf) ft::profstop(c.timers, label);
}

void acLesProfStart(HcContext& c, std::int32_t iter, std::string_view label) {
  if (lestimed(c.loop.prof, iter)) ft::profstart(c.timers, label, kLesProfGroup);
}

void acLesProfStop(HcContext& c, std::int32_t iter, std::string_view label) {
  if (lestimed(c.loop.prof, iter)) ft::profstop(c.timers, label);
}

void acRunCheckpoint(HcContext& c, std::string_view label) {
  if (c.run.MyID != 0) return;
  bool on = false;
  if (acGetLSpeDat(c.cas.SpeDat, c.tools.os, "IsCurTimeRUN", on) && on)
    acPrintWorkingTime(c, label);
}

// For 90 s the 10-wide field holds 1.5 behind seven blanks, which trim removes.
std::string acMinutesText(double seconds) {
  return ft::trim(ft::fwrite("(f10.1)", {seconds / 60.0}));
}

void acPrintWorkingTime(HcContext& c, std::string_view label) {
  os::writeconsole("Working Time at \"" + ft::trimr(label) +
                   "\"=" + acMinutesText(ft::timerelapsed(c.timers, 1)) + " min");
}

}  // namespace hc
