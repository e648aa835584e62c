/*
 * Measures wall-clock intervals in numbered slots and builds a named profiler on top of them. A
 * start stores the clock reading in the array held by Timers, and an elapsed query subtracts that
 * reading from the current clock without changing the slot. The profiler keeps one record per name
 * and borrows the slot at level + 3, so profstop depends on the reading left by profstart.
 * Finished intervals gather in the record, from which profreport prints two tables.
 */
#include "ftools/atTimer.h"

#include <algorithm>

#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace ft {

using namespace std::string_view_literals;

namespace {

// Guards both the store and the read, so the index slot - 1 stays inside the array.
bool validslot(int slot) {
  return slot >= 1 && slot <= Timers::kSlots;
}

// Linear search in order of first start. The pointer goes into the vector, so a later push_back
// may invalidate it.
ProfTimer* findtimer(Timers& t, std::string_view key) {
  for (ProfTimer& p : t.prof) {
    if (comparestr(p.name, key, t.os)) return &p;
  }
  return nullptr;
}

// The tree prefix of a report line: "|", one ".." per level, "->", cut at 16 bytes.
std::string treeprefix(int level) {
  std::string s = "|";
  // Level 2 gives "|....->". Levels above 8 print like 8, and a level of 0 or less gives "|->".
  for (int i = 0; i < std::min(level, 8); ++i) s += "..";
  s += "->";
  // The cut is first felt at level 7, whose 17 bytes lose the ">".
  if (s.size() > 16) s.resize(16);
  return s;
}

// One format can yield several records, as "(/a)" does with its leading empty line, so each is
// written as its own line.
bool writerecs(os::Unit& u, const std::vector<std::string>& recs) {
  for (const std::string& r : recs) {
    if (!u.write_line(r)) return false;
  }
  return true;
}

bool writef(os::Unit& u, std::string_view fmt, std::initializer_list<FArg> args) {
  const FFormat f(fmt);
  return writerecs(u, fwrite_records(f, std::span<const FArg>(args.begin(), args.size())));
}

}  // namespace

void timerstart(Timers& t, int slot) {
  if (validslot(slot)) t.slots[static_cast<std::size_t>(slot - 1)] = t.clock();
}

double timerelapsed(const Timers& t, int slot) {
  if (!validslot(slot)) return 0.0;
  return t.clock() - t.slots[static_cast<std::size_t>(slot - 1)];
}

// 3725.5 s splits into 1 h, 2 min and 5.5 s, formatted as "001.02. 5.500" and patched to
// "001.02.05:500".
std::string timertext(const Timers& t, int slot, double& seconds) {
  double x = timerelapsed(t, slot);
  seconds = x;
  const auto h = static_cast<std::int64_t>(x / 3600.0);
  x -= 3600.0 * static_cast<double>(h);
  const auto m = static_cast<std::int64_t>(x / 60.0);
  const double s = x - 60.0 * static_cast<double>(m);
  static const FFormat f("(i3.3,'.' , i2.2,'.' , f6.3 )");
  const FArg args[] = {h, m, s};
  std::string r = fwrite(f, args);
  r.resize(13, ' ');
  // F6.3 pads with blanks, so the two places before the decimal point are filled with zeros and
  // the point itself becomes the colon.
  if (r[7] == ' ') r[7] = '0';
  if (r[8] == ' ') r[8] = '0';
  r[9] = ':';
  return r;
}

void profstart(Timers& t, std::string_view name, int level) {
  // The stored names are 64 bytes; a longer name is known by its first 64 bytes, so that
  // repeated starts and the stop find the record made by the first start.
  const std::string key = fixlen(name, Timers::kNameLen);
  if (trimlen(key) == 0) return;
  if (const ProfTimer* p = findtimer(t, key)) {
    // The stored level picks the slot, not the argument, because profstop knows nothing but the
    // name and reads the slot of the stored level.
    timerstart(t, p->level + 3);
    return;
  }
  if (t.prof.size() >= Timers::kProfMax) return;
  ProfTimer p;
  p.level = level;
  p.name = key;
  t.prof.push_back(std::move(p));
  timerstart(t, level + 3);
}

void profstop(Timers& t, std::string_view name) {
  ProfTimer* p = findtimer(t, fixlen(name, Timers::kNameLen));
  if (!p) return;
  // The slot keeps its reading after a stop, so each stop needs its own start; a second stop would
  // add the time since the same start again.
  const double e = timerelapsed(t, p->level + 3);
  p->total += e;
  p->calls += 1;
  if (e < p->min) p->min = e;
  if (e > p->max) p->max = e;
}

void profreport(const Timers& t, os::Unit& u, double runtime, int iterations,
                std::string_view solvername) {
  if (t.prof.empty() || !u.is_open()) return;
  const std::string solver = fixlen(solvername, 32);
  // The && chain ends the heading at the first write that fails, and the tables are then skipped.
  bool ok =
      writef(u, "(/a)", {"======== ПРОФИЛИРОВАНИЕ ==========================="sv}) &&
      writef(u, "(a,a)",
             {" LES По умолчанию.......................="sv, std::string_view(solver)}) &&
      writef(u, "(a,I10)",
             {" Число итераций........................="sv, std::int64_t{iterations}}) &&
      writef(u, "(a,g14.4,a)", {" Время итерационного процесса..........="sv, runtime, " сек"sv}) &&
      writef(u, "(/a)",
             {"--- Уровень --- Число вызовов --- Время, Cек --- Мин. время, мСек ---  Макс. "
              "время,мСек --- Имя подпрограммы ---"sv});
  if (!ok) return;

  const FFormat line("(1x,a,i10,1x,i12,3(1x,g14.5),1x,a)");
  for (const ProfTimer& p : t.prof) {
    // The arguments hold views, so these strings must live until the line has been formatted.
    const std::string prefix = treeprefix(p.level);
    const std::string name = trimr(p.name);
    const FArg args[] = {
        std::string_view(prefix), std::int64_t{p.level}, std::int64_t{p.calls}, p.total,
        p.min * 1000.0,           p.max * 1000.0,        std::string_view(name)};
    if (!writerecs(u, fwrite_records(line, args))) return;
  }

  if (!writef(u, "(/a)", {" --- Время, % --- Имя подпрограммы ---"sv})) return;
  const FFormat share("(1x,a,1x,g14.5,1x,a)");
  // An outer timer's total includes the timers nested in it, so the shares can add up to more than
  // 100. A total of 2.5 s in a 10 s run prints as 25.
  for (const ProfTimer& p : t.prof) {
    const std::string prefix = treeprefix(p.level);
    const std::string name = trimr(p.name);
    const FArg args[] = {std::string_view(prefix), p.total / runtime * 100.0,
                         std::string_view(name)};
    if (!writerecs(u, fwrite_records(share, args))) return;
  }
}

}  // namespace ft
