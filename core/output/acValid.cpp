/*
 * Turns the solved fields into one mean per variable and writes those means, a performance line or
 * the whole inner field to files. acValidReport picks a single branch by option kind; the branches
 * that need means first let acValidMean store them in PhiINFO, then write from there. acValidMean
 * adds up sums across processes, so every process must reach it for the same variables in the same
 * order, while text output is left to process 0. The field dump involves no such exchange and runs
 * only in a serial structured run.
 */
#include "core/output/acValid.h"

#include <array>
#include <cmath>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/grid/stkGrid.h"
#include "core/grid/uskService.h"
#include "ftools/atFile.h"
#include "ftools/atString.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr float kDefaultValidEps = 0.001f;
constexpr std::size_t kNameLen = 16;
constexpr std::size_t kLabelLen = 40;

// Gives the name a fixed width, so the text after it keeps its column whatever the name's length.
std::string name16(const TPhiInfo& p) {
  return acFixChars(ft::trimr(p.Name), kNameLen);
}

// Appends the line to validate.txt (created when absent); nothing when it cannot be opened.
void appendValidate(const std::vector<std::string>& lines) {
  os::Unit u;
  if (!u.open_text(std::string(kValidateFile), os::OpenStatus::Unknown, true)) return;
  for (const std::string& l : lines) u.write_line(l);
}

void meanOfSolved(HcContext& c) {
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i)
    if (c.cas.PhiINFO(i).Solved) acValidMean(c, i);
}

void getvalid(HcContext& c) {
  // Only process 0 opens the file, but the error check that follows is reached by every process.
  if (c.run.MyID == 0) acOpenUnitChecked(c, kLuTextOut, kValidInfoFile);
  acCheckErrors(c);
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i) {
    const TPhiInfo& p = c.cas.PhiINFO(i);
    if (!p.Solved) continue;
    // Stays outside the process 0 test below: in a parallel run the call sums over the processes.
    acValidMean(c, i);
    if (c.run.MyID == 0)
      c.units[kLuTextOut].file.write_line(cf::validInfoLine(p.Name, p.ValidValue));
  }
  if (c.run.MyID == 0) acCloseUnit(c.units, kLuTextOut);
}

void les(HcContext& c, std::string_view RunTime, i32 NoSweep) {
  if (c.run.MyID != 0) return;
  const std::string solver = acFixChars(acDefaultLESSolver(c), 32);
  // The 32-character solver name makes "Solver=" a label of 39 characters, padded to 40;
  // "ParalSolver(4)=" takes 15, so the cut leaves 25 characters of the name.
  std::string label = c.run.IsParallel
                          ? "ParalSolver(" + ft::trimr(ft::inttostr(c.run.NoProc)) + ")=" + solver
                          : "Solver=" + solver;
  label = acFixChars(label, kLabelLen);
  // The variable with the largest error above 0 among those the sweep solves.
  const TPhiInfo* worst = nullptr;
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i) {
    const TPhiInfo& p = c.cas.PhiINFO(i);
    // The strict comparison keeps the first of equal errors, and a NaN error is never chosen
    // because it fails the test against 0.
    if (p.Solved && !p.IsSolvedApart && p.Err > 0 && (!worst || p.Err > worst->Err)) worst = &p;
  }
  // With no variable chosen the line is still written, with a blank name and zeros.
  std::string name(kNameLen, ' ');
  float err = 0;
  double mon = 0;
  if (worst) {
    name = name16(*worst);
    err = worst->Err;
    const i32 kind = acTypeMonWin(c);
    mon = kind == 2 ? worst->CurMaxValue : kind == 3 ? worst->CurMinValue : worst->MonValue;
  }
  appendValidate({label + ", NoSweep=" + ft::fwrite("(i5)", {std::int64_t{NoSweep}}) + " Time=" +
                  ft::trimr(RunTime) + " Err(" + name + ")=" + ft::fwrite("(1pe9.2)", {err}) +
                  " MonVal(" + name + ")=" + ft::fwrite("(1pe9.2)", {mon})});
}

void valid(HcContext& c, std::string_view RunTime, i32 NoSweep) {
  // Must come before the return of the other processes, which take part in the sums.
  meanOfSolved(c);
  if (c.run.MyID != 0) return;
  std::vector<std::string> lines;
  lines.push_back("   >ResFiles=\"" + ft::trimr(c.main.CaseBase) + "\" NoSweep=" +
                  ft::fwrite("(i5)", {std::int64_t{NoSweep}}) + ", Time=" + ft::trimr(RunTime));
  float eps = kDefaultValidEps;
  // The default is set again on failure, so the tolerance does not depend on what the call leaves
  // in eps.
  if (!acGetRSpeDat(c.cas.SpeDat, c.tools.os, "valideps", eps)) eps = kDefaultValidEps;
  int compared = 0, differ = 0;
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i) {
    const TPhiInfo& p = c.cas.PhiINFO(i);
    float ref = 0;
    if (!p.Solved || !acGetRSpeDat(c.cas.SpeDat, c.tools.os, "valid." + ft::trimr(p.Name), ref))
      continue;
    ++compared;
    // The difference is relative to the sum of both magnitudes, so it lies in 0..1 for finite
    // values. With reference 1, a mean of 1.002 gives 0.002/2.002 = 0.000999 and agrees at 0.001;
    // 1.003 gives 0.0015 and is listed as 0.150 %. A zero against any nonzero value gives 1, that
    // is 100 %.
    const double cur = p.ValidValue;
    const double r = ref;
    // Equal values agree (also 0 and 0); a NaN on either side differs.
    const double d = cur == r ? 0.0 : std::fabs(cur - r) / (std::fabs(cur) + std::fabs(r));
    // Written as a negation because a NaN fails every comparison: d > eps would let it pass as
    // agreeing.
    if (!(d <= eps)) {
      ++differ;
      lines.push_back("   #PHI=\"" + name16(p) + "\" CurVal=" + ft::fwrite("(g12.5)", {cur}) +
                      ", Valid=" + ft::fwrite("(g12.5)", {r}) +
                      ", Differ=" + ft::fwrite("(f10.3)", {100.0 * d}) + " %");
    }
  }
  // When some variable differs neither closing line is added; the lines of the differing variables
  // are the result.
  if (compared == 0)
    lines.push_back("   >ERROR: Validation Values not FOUND !!!");
  else if (differ == 0)
    lines.push_back("   >Validation = OK!");
  appendValidate(lines);
}

// Inner CVs of a direction of N CVs: 2..N-1, or 1..1.
i32 innerFirst(i32 N) {
  // The three helpers must agree, since the dump sizes its buffers by the count and fills them by
  // the bounds. N = 8 gives 2..7, 6 CVs; N = 2 gives the empty range 2..1, count 0.
  return N == 1 ? 1 : 2;
}
i32 innerLast(i32 N) {
  return N == 1 ? 1 : N - 1;
}
i32 innerCount(i32 N) {
  return innerLast(N) - innerFirst(N) + 1;
}

}  // namespace

std::string acDefaultLESSolver(const HcContext& c) {
  return c.solver.Set.LESSolver;
}

std::int32_t acTypeMonWin(const HcContext& c) {
  return c.ctl.Set.TypeMonWin;
}

namespace {

// The sums of |value| x volume and of the volumes over the calculated CVs of the phase that
// this process holds.
void stkValidSums(const HcContext& c, i32 iphi, i32 Phase, double& S, double& V) {
  const i32 mask = (Phase == 1 || Phase == 6) ? (kMapFlow | kMapStruct)
                   : Phase == 5               ? kMapStruct
                                              : kMapFlow;
  const StkArray3<double> f = c.views.F8.column(iphi);
  const StkSplit& s = c.split;
  for (i32 iz = s.Z.ISF; iz <= s.Z.ISL; ++iz)
    for (i32 iy = s.Y.ISF; iy <= s.Y.ISL; ++iy)
      for (i32 ix = s.X.ISF; ix <= s.X.ISL; ++ix) {
        const i32 map = c.stk.mapcv(ix, iy, iz);
        // The empty flag overrules the phase flags; otherwise one matching bit of the mask is
        // enough.
        if ((map & kMapEmpty) != 0 || (map & mask) == 0) continue;
        const double vol = c.stk.volume(ix, iy, iz);
        S += std::fabs(f(ix, iy, iz)) * vol;
        V += vol;
      }
}

}  // namespace

void acValidMean(HcContext& c, std::int32_t iphi) {
  const i32 Phase = c.cas.PhiINFO(iphi).Phase;
  double S = 0, V = 0;
  if (c.cas.IsUnstructured) {
    const UskGridService& s = c.ugrid;
    // Stops at the last own cell: a halo cell belongs to another process and would enter the total
    // twice.
    uskForOwnCells(uskPhaseCellList(s, Phase), s.grid.IsCVL, [&](i32 cell) {
      const double vol = s.grid.cells(cell).Volume;
      S += std::fabs(c.fields.usF8(cell, iphi)) * vol;
      V += vol;
    });
  } else {
    stkValidSums(c, iphi, Phase, S, V);
  }
  // Numerator and denominator are summed before the division, because a mean of the processes'
  // means would ignore their different volumes.
  if (c.run.IsParallel) mpSUM2_8(S, V);
  // The small term makes a phase without cells give 0 instead of 0/0.
  c.cas.PhiINFO(iphi).ValidValue = S / (V + 1e-20);
}

void acWriteResultFile(HcContext& c, std::string_view RunTime, std::int32_t NoSweep) {
  const std::string name(kResultFileName);
  // Deleting comes before opening, so a failed open does not leave old results that look current.
  ft::delete_file(name);  // a dump of an earlier run is never kept
  os::Unit u;
  if (!os::open_binary_file(u, name, true)) return;
  const cf::StkGrid& g = c.stk.g;
  const std::array<i32, 3> N{g.NX, g.NY, g.NZ};
  std::vector<i32> solved;
  cf::ValidDumpHead head;
  head.NX = innerCount(N[0]);
  head.NY = innerCount(N[1]);
  head.NZ = innerCount(N[2]);
  head.NoIter = NoSweep;
  head.RunTime = std::string(RunTime);
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i)
    if (c.cas.PhiINFO(i).Solved) {
      // Names and indices are collected together, so the value blocks written later follow the
      // order of the names in the head.
      solved.push_back(i);
      head.names.push_back(ft::trimr(c.cas.PhiINFO(i).Name));
    }
  const auto count = static_cast<std::size_t>(head.cells());
  // Calls f(ix, iy, iz, k) for every inner CV, X fastest, k counting from 0.
  auto inner = [&](auto f) {
    // On an 8 x 6 x 6 grid k runs over 6 x 4 x 4 = 96 values: CV (2,2,2) is 0, (3,2,2) is 1 and
    // (2,3,2) is 6. Flags and values share this order.
    std::size_t k = 0;
    for (i32 iz = innerFirst(N[2]); iz <= innerLast(N[2]); ++iz)
      for (i32 iy = innerFirst(N[1]); iy <= innerLast(N[1]); ++iy)
        for (i32 ix = innerFirst(N[0]); ix <= innerLast(N[0]); ++ix) f(ix, iy, iz, k++);
  };
  std::vector<std::uint8_t> flags(count);
  inner([&](i32 ix, i32 iy, i32 iz, std::size_t k) {
    flags[k] = static_cast<std::uint8_t>(c.stk.mapcv(ix, iy, iz) & 7);
  });
  if (!cf::writeValidDumpHead(u, head) || !cf::writeValidDumpFlags(u, flags)) return;
  std::vector<float> work(count);
  const AcPhiIndex& idx = c.cas.PhiIdx;
  for (i32 i : solved) {
    const StkArray3<double> f = c.views.F8.column(i);
    // The axis along which the variable is a velocity component stored on faces, or -1.
    int axis = -1;
    // An axis with a single CV has no next one to average with, so its component is written as
    // stored.
    if (i == idx.IUGX && N[0] > 1) axis = 0;
    if (i == idx.IUGY && N[1] > 1) axis = 1;
    if (i == idx.IUGZ && N[2] > 1) axis = 2;
    inner([&](i32 ix, i32 iy, i32 iz, std::size_t k) {
      if (axis < 0) {
        work[k] = static_cast<float>(f(ix, iy, iz));
        return;
      }
      // The comparison adds 1 along the chosen axis only. The inner range ends at N - 1, so the
      // neighbour is at most N and stays inside the grid.
      const i32 jx = ix + (axis == 0), jy = iy + (axis == 1), jz = iz + (axis == 2);
      work[k] = static_cast<float>(0.5 * (f(ix, iy, iz) + f(jx, jy, jz)));
    });
    if (!cf::writeValidDumpValues(u, work)) break;
  }
}

void acValidReport(HcContext& c, std::string_view RunTime, std::int32_t NoSweep) {
  std::string kind;
  if (!ft::getargkey(c.args, "rep", kind, c.tools.os)) return;
  std::string k = ft::trimr(kind);
  // Upper case makes the comparisons below independent of how the option was typed.
  ft::toupper(k, c.tools.os);
  if (k == "GETVALID") {
    getvalid(c);
  } else if (k == "LES") {
    les(c, RunTime, NoSweep);
  } else if (k == "VALID") {
    valid(c, RunTime, NoSweep);
  } else if (k == "COMPARE") {
    if (!c.run.IsParallel && c.cas.IsStructured) acWriteResultFile(c, RunTime, NoSweep);
  }
}

}  // namespace hc
