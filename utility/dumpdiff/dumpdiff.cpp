/*
 * Loads two result dumps, writes their run data to a text report and, when the grids match,
 * compares each variable of the second dump with its namesake in the first. ddRun sets the order:
 * both dumps go into DdRun before the report opens, then componephi runs once per variable,
 * feeding cells to a DdAccum and printing its extremes, means and differences. Failures leave
 * through stop as ft::StopError, which DumpdiffMain turns into the exit status.
 */
#include "utility/dumpdiff/dumpdiff.h"

#include <cmath>
#include <vector>

#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace dumpdiff {

namespace {

// The stop of loadres: the console line and status 1.
[[noreturn]] void stop(const DdRun& st, std::string_view what, std::string_view name) {
  ut::writeconsole(st.au.os,
                   " *Error dumpdiff: " + std::string(what) + " \"" + std::string(name) + "\" !");
  throw ft::StopError(1, "dumpdiff: " + std::string(what));
}

void line(DdRun& st, const std::string& text) {
  st.report.write_line(text);
}

float extended(long double v) {
  return static_cast<float>(v);
}

// 200 |x - y| / (|x| + |y| + 1e-20)
double rel(float x, float y) {
  const long double a = x, b = y;
  // The tiny term keeps 0 against 0 at 0 instead of a division by zero; the result runs from 0 to
  // 200, so -2 against -1 gives 200 * 1 / 3 = 66.667 and 0 against 1 gives 200.
  return static_cast<double>(200 * std::fabs(a - b) / (std::fabs(a) + std::fabs(b) + 1e-20L));
}

// x / (m + 1e-20) * 100
double percent(float x, float m) {
  // A zero m does not fail: x = 1 gives about 1e22, which overflows the f10.5 field and prints as
  // asterisks.
  return static_cast<double>(static_cast<long double>(x) / (static_cast<long double>(m) + 1e-20L) *
                             100);
}

}  // namespace

void DdAccum::add(float a, float b, std::int32_t i, std::int32_t j, std::int32_t k) {
  ++count;
  if (a > maxA) maxA = a;
  if (a < minA) minA = a;
  if (b > maxB) maxB = b;
  if (b < minB) minB = b;
  sumA = extended(static_cast<long double>(sumA) + std::fabs(static_cast<long double>(a)));
  sumB = extended(static_cast<long double>(sumB) + std::fabs(static_cast<long double>(b)));
  // Rounded to 4 bytes before it is summed and compared, so sumD and maxD work on the same value.
  const float d = extended(std::fabs(static_cast<long double>(a) - b));
  sumD = extended(static_cast<long double>(sumD) + d);
  // Strictly greater: of several equal differences the first cell wins, and if no cell differs the
  // cell and its values stay 0.
  if (d > maxD) {
    maxD = d;
    ix = i;
    iy = j;
    iz = k;
    atA = a;
    atB = b;
  }
}

float DdAccum::mean(float sum) const {
  // With no cells added, the sum is 0 and the result is 0 / 1e-20 = 0.
  return extended(static_cast<long double>(sum) / (static_cast<long double>(count) + 1e-20L));
}

void loadres(DdRun& st, std::string_view name, cf::ValidDump& d) {
  os::Unit u;
  if (ut::open_binary_file(u, name, false) == 0) stop(st, "Open file error", name);
  if (!cf::readValidDump(u, d)) stop(st, "Illegal file structure", name);
  // componephi compares names exactly, so "PF" in one dump meets "pf" in the other only because
  // both are folded here.
  for (std::string& n : d.head.names) ut::tolower(n, st.au.os);
}

void freeres(cf::ValidDump& d) {
  d = cf::ValidDump{};
}

void componephi(DdRun& st, std::int32_t v) {
  const std::string& name = st.q7.head.names[static_cast<std::size_t>(v - 1)];
  const std::vector<std::string>& first = st.zx.head.names;
  std::size_t j = 0;
  while (j < first.size() && first[j] != name) ++j;
  if (j == first.size()) {
    line(st, "* Указанная PHI отсутствует в KvorZX результатах!!!");
    return;
  }
  const cf::ValidDumpHead& h = st.q7.head;
  // The cell count of the second dump serves both value arrays, so the caller must have checked
  // that NX, NY and NZ agree.
  const auto N = static_cast<std::size_t>(h.cells());
  // Values lie variable after variable, N cells each; j counts from 0, while v counts from 1.
  const float* a = st.zx.values.data() + j * N;
  const float* b = st.q7.values.data() + static_cast<std::size_t>(v - 1) * N;
  DdAccum s;
  std::size_t c = 0;
  // i runs fastest, so c equals ((k - 1) * NY + jy - 1) * NX + i - 1. It advances for skipped
  // cells too; a cell is skipped when bit 0 of the first dump's flag is set, whatever the second
  // dump's flag says.
  for (std::int32_t k = 1; k <= h.NZ; ++k)
    for (std::int32_t jy = 1; jy <= h.NY; ++jy)
      for (std::int32_t i = 1; i <= h.NX; ++i, ++c)
        if ((st.zx.flags[c] & 1) == 0) s.add(a[c], b[c], i, jy, k);
  const float meanA = s.mean(s.sumA), meanB = s.mean(s.sumB), meanD = s.mean(s.sumD);
  static const ft::FFormat kTwo("(a,2(g12.5,4X), f10.5,a)");
  for (const auto& [label, x, y] : {std::tuple{"PHI max..........=", s.maxA, s.maxB},
                                    std::tuple{"PHI min..........=", s.minA, s.minB},
                                    std::tuple{"PHI sum..........=", meanA, meanB}}) {
    const ft::FArg args[] = {label, x, y, rel(x, y), " %"};
    line(st, ft::fwrite(kTwo, args));
  }
  // Both differences are percentages of the first dump's mean |a|: mean values 0.66667 and 2 give
  // 33.33333.
  line(st, ft::fwrite("(a,f10.5,a)", {"Средняя разница..=", percent(meanD, meanA), " %"}));
  line(st, ft::fwrite("(a,f10.5,a)", {"Макс. разница....=", percent(s.maxD, meanA), " %"}));
  line(st, ft::fwrite("(a,2(g12.5,4X))", {"Макс. ZX/7QT....=", s.atA, s.atB}));
  line(st, ft::fwrite("(a,3(i5,4X))", {"Макс.(ix,iy,iz)..=", std::int64_t{s.ix}, std::int64_t{s.iy},
                                       std::int64_t{s.iz}}));
}

void ddRun(DdRun& st) {
  ut::initutil(st.au);
  // Both dumps are read before the report is opened, so a stop here leaves an earlier report as it
  // was.
  loadres(st, cf::kValidDumpOtherName, st.zx);
  loadres(st, cf::kValidDumpName, st.q7);
  if (!st.report.open_text(std::string(kReportFile), os::OpenStatus::Unknown, true))
    stop(st, "Open file error", kReportFile);
  const cf::ValidDumpHead &a = st.zx.head, &b = st.q7.head;
  line(st, ">Общие параметры ................... KvorZX ........... Kvor7QT ........");
  line(st, ft::fwrite("(a,2(i5,4X))", {"Число итераций..........=", std::int64_t{a.NoIter},
                                       std::int64_t{b.NoIter}}));
  line(st, ft::fwrite("(a,2(a,4X))", {"Время решения...........=", a.RunTime, b.RunTime}));
  if (a.NX == b.NX && a.NY == b.NY && a.NZ == b.NZ) {
    line(st, ft::fwrite("(a,i5)", {"NX......................=", std::int64_t{b.NX}}));
    line(st, ft::fwrite("(a,i5)", {"NY......................=", std::int64_t{b.NY}}));
    line(st, ft::fwrite("(a,i5)", {"NZ......................=", std::int64_t{b.NZ}}));
    // Driven by the second dump's names: a variable found only in the first is not mentioned.
    for (std::int32_t v = 1; v <= static_cast<std::int32_t>(b.names.size()); ++v) {
      line(st, "");
      line(st, ">PHI =\"" + ft::trimr(b.names[static_cast<std::size_t>(v - 1)]) +
                   "\"............... KvorZX ........... Kvor7QT ........");
      componephi(st, v);
    }
  } else {
    line(st, ft::fwrite("(a,2(a,4X))", {"ОШИБКА..................= НЕ СОВПАДАЮТ NX,NY,NZ"}));
    static const ft::FFormat kSizes("(a,3(i5,4X))");
    for (const auto& [label, h] :
         {std::pair{"ZX(nx,ny,nz)............=", &a}, std::pair{"7qt(nx,ny,nz)..........=", &b}}) {
      const ft::FArg args[] = {label, std::int64_t{h->NX}, std::int64_t{h->NY},
                               std::int64_t{h->NZ}};
      line(st, ft::fwrite(kSizes, args));
    }
  }
  freeres(st.zx);
  freeres(st.q7);
  st.report.close();
}

int DumpdiffMain() {
  DdRun st;
  try {
    ddRun(st);
  } catch (const ft::StopError& e) {
    // Only ft::StopError becomes a status; other exceptions pass through to the caller.
    return e.code;
  }
  return 0;
}

}  // namespace dumpdiff
