// Wall-clock timer slots and the named profiler.
//
// Timer slots 1..64 each hold the clock value at which the slot was last started; the solver
// uses slot 1 for the whole run, slot 2 for the run loop and slot 3 for the current sweep or
// time step, and the profiler uses slot level + 3 for its nesting levels (named timers of one
// level share one slot, so their intervals must not overlap; nesting uses growing levels).
//
// The state lives in a Timers value owned by the program's context. Its clock defaults to
// wallclock() (whole seconds of a monotonic clock); a test may put in its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ftools/atString.h"
#include "os/atOS.h"

namespace ft {

// One named timer of the profiler.
struct ProfTimer {
  std::int32_t level = 0;  // nesting level of the first start; timer slot level + 3
  std::string name;        // 64 bytes, blank-padded
  double total = 0.0;      // accumulated seconds
  double min = 1e20;       // shortest interval, seconds
  double max = -1.0;       // longest interval, seconds
  std::int32_t calls = 0;  // completed intervals
};

struct Timers {
  static constexpr int kSlots = 64;
  static constexpr std::size_t kProfMax = 1024;
  static constexpr std::size_t kNameLen = 64;

  std::function<double()> clock = [] { return os::wallclock(); };
  OsRule os = OsRule::Linux;           // letter case of the timer names (the program's rules)
  std::array<double, kSlots> slots{};  // slot k at slots[k - 1]
  std::vector<ProfTimer> prof;         // in order of first start, at most kProfMax
};

// Slot 1..64: stores the clock; other slots: nothing.
void timerstart(Timers& t, int slot);
// Clock minus the slot's start; 0 for slots outside 1..64.
double timerelapsed(const Timers& t, int slot);
// Elapsed time of the slot as the 13-character text hhh.mm.ss:fff; seconds receives it as a number.
std::string timertext(const Timers& t, int slot, double& seconds);

// Starts the named timer (names match letter-case-blind, trailing blanks ignored, the first
// 64 bytes counting). A new name is registered with this level; a known one keeps the level
// of its first start. A blank name, or a new name when the table is full, is ignored.
void profstart(Timers& t, std::string_view name, int level);
// Stops the named timer and adds the interval to its record; an unknown name is ignored.
void profstop(Timers& t, std::string_view name);
// Writes the profiling report to the unit: nothing when the table is empty or the unit is not
// open. runtime is the run time in seconds, solvername the default solver (32 bytes).
void profreport(const Timers& t, os::Unit& u, double runtime, int iterations,
                std::string_view solvername);

}  // namespace ft
