// casebuild's refinement with cut cells at MaxLevel 6, the plain vote of MARK_CUT (every leaf
// over every ray through it, in each step) against the settled vote (the ray ends, one vote per
// leaf), taken in turn so that both see the same machine, on two cases:
// - the example sphere (examples/sphere: 960 triangles, base cells of 2 D, a wake zone), whole
//   compiles in-process, the refinement timed from its start line to its end line on the
//   console;
// - the sphere of cutgrid_bench (a Block(Wall) sphere of radius 0.3, about 10^5 triangles, in
//   the unit box of 8^3 base cells), cousRefineCells with its cut pass timed alone (the rays
//   cast before, not timed).
// Printed: the median time of each vote and of the ratio plain / settled with the range of the
// runs, and whether both votes gave the same leaves (media, objects, levels, cell numbers) or,
// for the example, the same grid file. Goal: a ratio of at least 2.
//
//   refine_bench [runs [MaxLevel of the second case]]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/usbody.h"
#include "compile/coContext.h"
#include "compile/coCutGrid.h"
#include "compile/comain.h"
#include "compile/cousREFI.h"
#include "ftools/atStop.h"

namespace {

struct Run {
  double seconds = 0;
  std::vector<std::int64_t> leaves;  // per pool cell: medium, volume object, level, number
};

Run refine(bool PlainVote, int MaxLevel) {
  bench::SphereCase s(true, MaxLevel);
  s.w.PlainVote = PlainVote;
  s.rays();
  Run run;
  const auto t0 = std::chrono::steady_clock::now();
  s.refine();
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (const co::ARCell& c : s.t.ARCells)
    run.leaves.push_back(c.PRPS + (std::int64_t{c.ObjVOL} << 16) + (std::int64_t{c.Lev} << 32) +
                         (std::int64_t{c.iUN} << 40));
  co::cousFreeRays(s.r);
  co::cousFreeOctree(s.t);
  return run;
}

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The console lines of an in-process compile with the time each was written (stdout is
// flushed line by line).
struct Console {
  std::vector<std::pair<Clock::time_point, std::string>> lines;
  std::string part;
};
ssize_t noteline(void* cookie, const char* buf, size_t n) {
  Console& c = *static_cast<Console*>(cookie);
  c.part.append(buf, n);
  for (std::size_t e; (e = c.part.find('\n')) != std::string::npos; c.part.erase(0, e + 1))
    c.lines.emplace_back(Clock::now(), c.part.substr(0, e));
  return static_cast<ssize_t>(n);
}

std::string readfile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The example sphere compiled in-process in dir with the vote: the time from the refinement's
// start line to its end line, and the grid file.
std::pair<double, std::string> example(bool PlainVote, const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* f : {"sphere.k", "sphere.stl"})
    fs::copy_file(fs::path(KV_EXAMPLES) / "sphere" / f, dir / f);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  Console con;
  FILE* saved = stdout;
  stdout = fopencookie(&con, "w", {nullptr, noteline, nullptr, nullptr});
  auto c = std::make_unique<co::CoContext>();
  c->set.args = {"sphere.k", "-nologo", "-nogenf90"};
  c->us.refi.PlainVote = PlainVote;
  try {
    co::coMain(*c);
  } catch (const ft::StopError&) {
  }
  std::fclose(stdout);
  stdout = saved;
  fs::current_path(here);
  const std::string stage = co::coMsg(c->diag, 140);
  Clock::time_point t0{}, t1{};
  for (const auto& [t, line] : con.lines) {
    if (line.find(stage) == std::string::npos) continue;
    (t0 == Clock::time_point{} ? t0 : t1) = t;
  }
  return {std::chrono::duration<double>(t1 - t0).count(), readfile(dir / "sphere.kgr")};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void print(const char* name, std::vector<double> v, const char* unit) {
  std::sort(v.begin(), v.end());
  std::printf("%-16s median %.3f%s (range %.3f - %.3f)\n", name, median(v), unit, v.front(),
              v.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int MaxLevel = argc > 2 ? std::atoi(argv[2]) : 6;
  ::setenv("KVOR7QT", KV_STAGE "/", 1);
  ::setenv("KVOROS", "", 1);
  const fs::path tmp = fs::temp_directory_path() / ("refine_bench." + std::to_string(getpid()));
  // the example: whole compiles, its own console lines are read by the timing
  std::vector<double> plain, settled, ratio;
  bool same = true;
  for (int k = 0; k < runs; ++k) {
    const auto a = example(true, tmp / "plain");
    const auto b = example(false, tmp / "settled");
    same = same && !a.second.empty() && a.second == b.second;
    plain.push_back(a.first);
    settled.push_back(b.first);
    ratio.push_back(a.first / b.first);
  }
  fs::remove_all(tmp);
  std::printf("examples/sphere (MaxLevel 6, cut cells), %d runs in turn\n", runs);
  print("plain vote", plain, " s");
  print("settled vote", settled, " s");
  print("plain / settled", ratio, "");
  std::printf("same grid file: %s (goal: ratio >= 2)\n", same ? "yes" : "NO");

  // the sphere of cutgrid_bench: the stage lines go nowhere
  std::fflush(stdout);
  const int out = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (out < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) return 1;
  plain.clear();
  settled.clear();
  ratio.clear();
  bool leaves = true;
  for (int k = 0; k < runs; ++k) {
    const Run a = refine(true, MaxLevel);
    const Run b = refine(false, MaxLevel);
    leaves = leaves && a.leaves == b.leaves;
    plain.push_back(a.seconds);
    settled.push_back(b.seconds);
    ratio.push_back(a.seconds / b.seconds);
  }
  std::fflush(stdout);
  dup2(out, STDOUT_FILENO);
  std::printf("sphere R 0.3, 8^3 base cells, cut cells, MaxLevel %d, %d runs in turn\n", MaxLevel,
              runs);
  print("plain vote", plain, " s");
  print("settled vote", settled, " s");
  print("plain / settled", ratio, "");
  std::printf("same leaves: %s (goal: ratio >= 2)\n", leaves ? "yes" : "NO");
  return same && leaves ? 0 : 1;
}
