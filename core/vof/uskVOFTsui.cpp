/*
 * Removes over- and underfilled cells from the VOF field by moving their excess or deficit
 * downstream along the volume fluxes. The loop builds one kit of array views and repeats six
 * passes over it until passes 1 to 4 change nothing or the iteration limit is reached. Passes 5
 * and 6 round values close to 0 or 1 in place. Passes 1 to 4 freeze VOF in a snapshot, derive each
 * cell's outflow sum from it, visit each flow face from both sides and finally clip cells at
 * pressure boundaries. The sums must follow the snapshot they read, and node values must be
 * renewed before a pass that tests them. In a parallel run the halo corrections go to their owners
 * first, then the halo copies of VOF are refreshed.
 */
#include "core/vof/uskVOFTsui.h"

#include <cmath>
#include <span>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/case/acScheme.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskIter.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atOS.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// What a halo cell's usgradbuf holds after a pass: the correction of the cell the halo copies,
// the new fraction of its face and whether the face was corrected.
constexpr int kHaloDV = 0, kHaloFrac = 1, kHaloSet = 2;

// True for the passes whose bound is 1. The bound a donor is set to and the sign of the volume it
// passes on both depend on this.
bool fills(int pass) {
  return pass == kTsuiNoOvFI || pass == kTsuiUnFi;
}

// Whether every node of the cell is on the side (acVofSide).
bool allNodes(const UskTsuiKit& k, i32 cell, std::int32_t side) {
  const UskGrid& g = k.s->grid;
  UskCellNodes nodes;
  uskGetCellNodes(g, uskVOFSubDomLists(g), cell, nodes);
  for (const i32 n : nodes) {
    // A node number of 0 ends the list, so cells with fewer nodes than the array holds stop here.
    if (n == 0) break;
    if (acVofSide(k.ndVOF(n)) != side) return false;
  }
  return true;
}

// The rule of the pass that cell A (snapshot a) breaks.
bool breaks(const UskTsuiKit& k, int pass, i32 A, float a) {
  switch (pass) {
    case kTsuiNoOvFI:
      return a > 1.0f;
    case kTsuiNoOvDe:
      return a < 0.0f;
    case kTsuiUnFi:
      return a < 1.0f && allNodes(k, A, 1);
    case kTsuiUnDe:
      // Compared in double: the float nearest to 1.0e-5 lies just below it, so that value is left
      // to pass 5, whose test includes it.
      return static_cast<double>(a) > 1.0e-5 && allNodes(k, A, -1);
    default:
      return false;
  }
}

// The volume that liquid can occupy: the cell volume times its porosity. Transfers are computed in
// this volume, so cells of different size or porosity exchange the same amount of liquid.
float openVolume(const UskTsuiKit& k, i32 cell) {
  return k.s->grid.cells(cell).Volume * uskAt1(k.Porous, cell);
}

bool traced(const UskTsuiKit& k, i32 cell) {
  return k.traceCell != 0 && cell == k.traceCell && k.trace != nullptr;
}

void traceLine(const UskTsuiKit& k, std::string line) {
  k.trace->push_back(std::move(line));
}

// Passes 5 and 6.
void snapPass(const UskTsuiKit& k, UskTsuiCounts& q) {
  const UskGridService& s = *k.s;
  const bool zero = q.pass == kTsuiNoZERO;
  // No snapshot is needed here: a cell is judged by its own value and by node values, which this
  // loop does not change.
  for (i32 i = 1; i <= s.PhaseCells.size(); ++i) {
    i32 cell = 0;
    if (uskGetPhaseCell(s, i, false, cell)) break;
    const double v = k.vof(cell);
    const float e = static_cast<float>(v);
    // Values already exactly at the bound are left out, so n counts real changes. In pass 5, -3e-6
    // becomes 0 and 0.0 is skipped; in pass 6, 1.00005 becomes 1 and 1.0 is skipped.
    const bool taken =
        zero ? std::abs(static_cast<double>(e)) <= 1.0e-5 && e != 0.0f
             : v > static_cast<double>(0.9999f) && v < static_cast<double>(1.0001f) && v != 1.0;
    if (!taken || !allNodes(k, cell, zero ? -1 : 1)) continue;
    ++q.n;
    if (k.iGO) k.iGO(cell) = static_cast<float>(q.pass);
    if (traced(k, cell)) {
      traceLine(k, ft::fwrite("(a,i2,a,2i6)", {" VOF: TSUI pass", std::int64_t{q.pass},
                                               "  iSweep, iter.....=", std::int64_t{k.sweep},
                                               std::int64_t{q.iteration}}));
      traceLine(k, ft::fwrite("(a,i10,1x,1pg14.6)",
                              {"   cell, VOF before.......=", std::int64_t{cell}, v}));
    }
    k.vof(cell) = zero ? 0.0 : 1.0;
  }
}

// The pressure-boundary step of passes 1 and 2: a cell with an outflow pressure boundary face
// is clipped to its bound.
void pressureBounds(const UskTsuiKit& k, UskTsuiCounts& q) {
  if (q.pass != kTsuiNoOvFI && q.pass != kTsuiNoOvDe) return;
  const UskGrid& g = k.s->grid;
  for (i32 face = 1; face <= g.IFBS_L; ++face) {
    const UskFaceBS& r = g.facebs(face);
    // A positive boundary flux enters the cell, as in the outflow sums, so those faces are passed
    // over; a zero flux still counts as outflow here.
    if (!(r.flags & kUskFacePressBound) || k.fcVolFlowBV(face) > 0.0f) continue;
    // The test uses the snapshot, not the current VOF, so corrections received in the face loop do
    // not decide whether the cell is clipped.
    const float a = k.snapshot(r.Cell);
    if (q.pass == kTsuiNoOvFI && a > 1.0f) {
      k.vof(r.Cell) = 1.0;
      ++q.n;
    } else if (q.pass == kTsuiNoOvDe && a < 0.0f) {
      k.vof(r.Cell) = 0.0;
      ++q.n;
    }
  }
}

// The corrections listed for the halo cells to their owners: each process adds those of its
// halo faces to its own cells and sets the faces' fractions.
void sendHaloCorrections(const UskTsuiKit& k, UskTsuiCounts& q) {
  std::int32_t h = q.h;
  // The count is summed so that all processes take the same branch. With its local count, a
  // process that listed nothing would skip an exchange its neighbours take part in.
  mpSUM_I(h);
  if (h < 1) return;
  UskGrid& g = k.s->grid;
  UskArray<UskVec3>& buf = g.usgradbuf;
  // Entries are read from and written back to the same halo slots. Afterwards a slot no longer
  // holds what this process listed but what the neighbour listed for the cell owned here.
  uskExchangeEntries<double, 3>(
      g, kUskTagR8, [&](i32 j, int c) { return static_cast<double>(buf(g.HaloCell(j))[c]); },
      [&](i32 j, int c, double x) { buf(g.HaloCell(j))[c] = static_cast<float>(x); });
  for (i32 j = 1; j <= g.NoFaceHALO; ++j) {
    const UskVec3& x = buf(g.HaloCell(j));
    // An unset mark means that the neighbour corrected nothing through this face. Without the test
    // its zero entry would overwrite a valid face fraction.
    if (x[kHaloSet] == 0.0f) continue;
    // Halo cells and halo faces are numbered in step: halo cell IsCVL + 3 belongs to face IFXYZ_L
    // + 3.
    const i32 face = g.IFXYZ_L + (g.HaloCell(j) - g.IsCVL);
    k.vof(g.HaloOwnCell(j)) += x[kHaloDV];
    k.fcFracVOF(face) = x[kHaloFrac];
  }
}

}  // namespace

UskTsuiKit uskTsuiKit(HcContext& c, UskVOFState& v) {
  UskTsuiKit k;
  k.s = &c.ugrid;
  k.run = &c.run;
  k.vof = uskView(c.fields.usF8, c.cas.PhiIdx.IVOF);
  k.ndVOF = uskView(std::as_const(v.a.ndVOF));
  k.fcFracVOF = uskView(c.marr.u.fcFracVOF);
  k.fcVolflow = uskView(std::as_const(c.uskWork.fcVolflow));
  k.fcVolFlowBV = uskView(std::as_const(c.uskWork.fcVolFlowBV));
  k.Porous = uskView(std::as_const(c.marr.u.Porous));
  k.snapshot = uskView(c.marr.u.clAUX, auxColumn(AuxCol::TsuiSnapshot));
  k.outflow = uskView(c.marr.u.clAUX, auxColumn(AuxCol::TsuiOutflow));
  // The two double columns live in the VOF state and cover cells IpCVF to IpCVL. The views point
  // into these vectors, so a later resize that moves their storage would leave the kit dangling.
  const std::size_t cells = static_cast<std::size_t>(c.uskr.IpCVL - c.uskr.IpCVF + 1);
  v.tsuiStart.resize(cells);
  v.tsuiOutflow.resize(cells);
  k.start = UskView<double>(v.tsuiStart.data(), c.uskr.IpCVF);
  k.sums = UskView<double>(v.tsuiOutflow.data(), c.uskr.IpCVF);
  // A result of 0 means that the case has no such variable; iGO then stays null and the passes
  // skip writing to it.
  const i32 iGO = acFindUserVar(c.cas, c.tools.os, "VOF_iGO");
  if (iGO != 0) k.iGO = uskView(c.fields.usF4, iGO);
  k.dTime = static_cast<float>(c.tgrid.dTime);
  k.IsCorrOutFlux = c.model.IsCorrOutFlux;
  k.sweep = c.loop.iSweep;
  k.traceCell = c.udebug.InfoCell;
  return k;
}

bool uskTsuiAcceptFace(int pass, float x, float r, bool IsCorrOutFlux, int& inflow) {
  // Set before the early return, because an inflow has x < 0 and would otherwise leave the
  // function without being reported.
  inflow = (pass == kTsuiUnFi || pass == kTsuiUnDe) && x < 0.0f && r >= 1.0f ? 1 : 0;
  if (x <= 0.0f) return false;
  if (!IsCorrOutFlux || pass == 0) return true;
  switch (pass) {
    case kTsuiNoOvFI:
    case kTsuiUnFi:
      return r < 1.0f;
    case kTsuiNoOvDe:
    case kTsuiUnDe:
      return r > 0.0f;
    default:
      return false;
  }
}

void uskTsuiOutflowSums(const UskTsuiKit& k, int pass) {
  UskGrid& g = k.s->grid;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    // The tiny start value keeps the later division by the sum away from zero. The inflow mark is
    // cleared along with it, so marks of an earlier pass do not carry over.
    k.sums(cell) = static_cast<double>(1e-20f);
    g.clflags(cell) = static_cast<std::uint16_t>(g.clflags(cell) & ~kUskCellInflowMark);
  }
  const bool marks = pass == kTsuiUnFi || pass == kTsuiUnDe;
  const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const i32 P = g.posCell(face), N = g.negCell(face);
    const float F = static_cast<float>(k.fcVolflow(face));
    const float aP = k.snapshot(P), aN = k.snapshot(N);
    int inN = 0, inP = 0;
    // A positive flux runs from the NEG to the POS cell. F = 0.3 adds 0.3 to the sum of N if P may
    // receive it; F = -0.3 adds 0.3 to the sum of P if N may.
    if (uskTsuiAcceptFace(pass, F, aP, k.IsCorrOutFlux, inN)) k.sums(N) += F;
    if (uskTsuiAcceptFace(pass, -F, aN, k.IsCorrOutFlux, inP)) k.sums(P) += -F;
    if (marks && inN != 0) g.clflags(N) |= kUskCellInflowMark;
    if (marks && inP != 0) g.clflags(P) |= kUskCellInflowMark;
  }
  for (i32 face = 1; face <= g.IFBS_L; ++face) {
    const UskFaceBS& r = g.facebs(face);
    if (!(r.flags & kUskFacePressBound)) continue;
    // Outflow through a pressure boundary enlarges the sum although no cell receives its share.
    // With 0.3 through an inner face and Q = -0.1, the sum is 0.4: the neighbour gets 75 percent
    // and the rest leaves the domain.
    const float Q = k.fcVolFlowBV(face);
    if (Q > 0.0f)
      g.clflags(r.Cell) |= kUskCellInflowMark;
    else
      k.sums(r.Cell) -= Q;
  }
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
    k.outflow(cell) = static_cast<float>(k.sums(cell));
}

void uskTsuiCorrectFace(const UskTsuiKit& k, UskTsuiCounts& q, i32 face, i32 A, i32 B, float s,
                        bool bHalo) {
  UskGrid& g = k.s->grid;
  if (A > g.IsCVL) return;  // a halo copy: its owner makes the transfer
  const int pass = q.pass;
  const float a = k.snapshot(A), b = k.snapshot(B);
  if (!breaks(k, pass, A, a)) return;
  // In pass 4 a cell that is being fed keeps its liquid even when its nodes are all gas.
  if (pass == kTsuiUnDe && (g.clflags(A) & kUskCellInflowMark)) return;
  const float F = static_cast<float>(s * k.fcVolflow(face));
  // The two calls for a face differ in the sign s, so at most one of them gets past this line and
  // a face transfers in one direction per pass.
  if (F <= 0.0f) return;
  const double before[2] = {k.vof(A), k.vof(B)};
  // The bound plus what A has received; from now on its base is the bound.
  const double bound = fills(pass) ? 1.0 : 0.0;
  // Example for pass 1: started at 1.05 and received 0.02, so VOF is 1.07; it becomes 1 + 0.02 =
  // 1.02 and the base becomes 1. A second outflow face of A then computes 1.02 again, so repeating
  // the step does no harm.
  k.vof(A) = bound + (k.vof(A) - k.start(A));
  k.start(A) = bound;
  int inflow = 0;
  if (!uskTsuiAcceptFace(pass, F, b, k.IsCorrOutFlux, inflow)) return;
  ++q.n;
  // E is signed. With an open volume of 2, a = 1.05 in pass 1 gives +0.1 to hand on, while a = 0.9
  // in pass 3 gives -0.2, which lowers the receivers.
  const float E = fills(pass) ? (a - 1.0f) * openVolume(k, A) : a * openVolume(k, A);
  const float w = F / k.outflow(A);
  if (k.iGO) k.iGO(A) = static_cast<float>(pass);
  // With E = 0.1, F = 0.3 and an outflow sum of 0.4, w is 0.75; a neighbour of open volume 2 gains
  // 0.75 * 0.1 / 2 = 0.0375.
  const float dv = w * E / openVolume(k, B);
  k.vof(B) += dv;
  const float frac0 = k.fcFracVOF(face);
  // The same transferred volume, divided by the volume that crosses the face in one time step,
  // gives the change of the face fraction. The small addend limits the quotient when F is tiny.
  const float d = w * E / (F + 1e-15f) / k.dTime;
  const float f = frac0 + d;
  // NaN needs its own test: it fails f > 1, and std::max would return it unchanged. It becomes 1
  // here.
  k.fcFracVOF(face) = std::isnan(f) || f > 1.0f ? 1.0f : std::max(f, 0.0f);
  if (bHalo && k.run->IsParallel) {
    UskVec3& x = g.usgradbuf(B);
    x[kHaloDV] += dv;
    x[kHaloFrac] = k.fcFracVOF(face);
    x[kHaloSet] = 1.0f;
    ++q.h;
  }
  if (traced(k, A) || traced(k, B)) {
    traceLine(k, ft::fwrite("(a,i2,a,2i6)", {" VOF: TSUI pass", std::int64_t{pass},
                                             "  iSweep, iter.....=", std::int64_t{k.sweep},
                                             std::int64_t{q.iteration}}));
    traceLine(k, ft::fwrite("(a,2i10,a,i2)",
                            {"   A, B...................=", std::int64_t{A}, std::int64_t{B},
                             "  axis=", std::int64_t{uskFaceAxis(g.facexyz(face).flags)}}));
    traceLine(k, ft::fwrite("(a,4(1x,1pg14.6))",
                            {"   snapshot A B, VOF A B..=", a, b, before[0], before[1]}));
    traceLine(k, ft::fwrite("(a,2(1x,1pg14.6))", {"   FracVOF, FracVolFlow...=", frac0, w}));
    traceLine(k, ft::fwrite("(a,2(1x,1pg14.6))", {"   ACOR_VOF(NB), ACORR_VOF_FACE=", dv, d}));
    traceLine(k, ft::fwrite("(a,3(1x,1pg14.6))", {"   VOF A B, FracVOF after.=", k.vof(A), k.vof(B),
                                                  k.fcFracVOF(face)}));
  }
}

void uskCorrVOF_TSUI(const UskTsuiKit& k, int pass, std::int32_t& n, int iteration) {
  UskGrid& g = k.s->grid;
  const bool parallel = k.run->IsParallel;
  UskTsuiCounts q{pass, iteration, 0, 0};
  if (pass == kTsuiNoZERO || pass == kTsuiNoONE) {
    snapPass(k, q);
  } else {
    // Cleared first because a leftover mark in a halo slot would be taken for a correction of this
    // pass.
    if (parallel)
      for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) g.usgradbuf(cell) = UskVec3{};
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
      // Decisions use the float snapshot, while the double start value serves to work out what a
      // cell has received since.
      k.snapshot(cell) = static_cast<float>(k.vof(cell));
      k.start(cell) = k.vof(cell);
    }
    uskTsuiOutflowSums(k, pass);
    const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
    for (i32 i = 1; i <= flow.size(); ++i) {
      const i32 face = flow.at(i);
      const UskFaceXYZ& r = g.facexyz(face);
      // The sign of POS and NEG flags a halo cell, so the cell number is the absolute value.
      const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
      uskTsuiCorrectFace(k, q, face, P, N, -1.0f, r.NEG < 0);
      uskTsuiCorrectFace(k, q, face, N, P, 1.0f, r.POS < 0);
    }
    pressureBounds(k, q);
    if (parallel) sendHaloCorrections(k, q);
  }
  n = q.n;
  if (!parallel) return;
  mpSUM_I(n);
  // n is now the global sum, so all processes agree on whether to enter the exchange.
  if (n != 0)
    uskReal8Exchange(g,
                     std::span<double>(k.vof.p, static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1)));
}

// ---- the loop ------------------------------------------------------------------------------

void UskVOFSteps::uskCorrVOF_TSUI(const UskTsuiKit& k, int pass, std::int32_t& n, int iteration) {
  // The qualification is needed: inside the member the plain name would find the member itself.
  hc::uskCorrVOF_TSUI(k, pass, n, iteration);
}

void UskVOFSteps::uskCalcVOFFlux(HcContext& c, UskVOFState& v) {
  const i32 ivof = c.cas.PhiIdx.IVOF;
  const std::string name = ft::trimr(c.cas.PhiINFO(ivof).Name);
  const UskGrid& g = c.ugrid.grid;
  std::vector<std::string> lines;
  UskTsuiKit k = uskTsuiKit(c, v);
  if (k.traceCell != 0) k.trace = &lines;
  const UskVOFKit nodes = uskVOFKit(c, v);
  std::int32_t& NoCorIter = c.loop.set.VofCorIter;
  NoCorIter = 0;
  if (k.iGO)
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) k.iGO(cell) = 0.0f;
  // The passes test node values, so these must match the current VOF before the first pass runs.
  uskCellToNodesVOF(nodes, 2);
  if (const i32 u = acFindSavedUserVar(c.cas, c.tools.os, "VOF_before_cor"); u != 0)
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
      c.fields.usF4(cell, u) = static_cast<float>(k.vof(cell));
  // A pass under its profiler label; the node values again when it changed something.
  const auto pass = [&](std::string_view label, int p, int iteration, bool renode) {
    AcSweepProfTimer t(c, label, name, 2);
    std::int32_t n = 0;
    uskCorrVOF_TSUI(k, p, n, iteration);
    // Trace lines are written and cleared after each pass, so they appear in pass order and not
    // twice.
    for (const std::string& line : lines) acWriteDebug(c, line);
    lines.clear();
    if (renode && n != 0) uskCellToNodesVOF(nodes, 2);
    return n;
  };
  const std::int32_t most = c.model.MAX_VOFCOR_ITER;
  for (int iteration = 1; iteration <= most; ++iteration) {
    pass("After_NoZERO/NoONE::", kTsuiNoZERO, iteration, false);
    pass("After_NoZERO/NoONE::", kTsuiNoONE, iteration, false);
    const std::int32_t c1 = pass("After_NoOvFI::", kTsuiNoOvFI, iteration, false);
    const std::int32_t c2 = pass("After_NoOvDe::", kTsuiNoOvDe, iteration, false);
    // Passes 1 and 2 do not look at nodes, so one renewal after both is enough; it must come
    // before pass 3, which does.
    if (c1 != 0 || c2 != 0) {
      AcSweepProfTimer t(c, "After_Cell2Vert::", name, 2);
      uskCellToNodesVOF(nodes, 2);
    }
    const std::int32_t c3 = pass("After_UnFi::", kTsuiUnFi, iteration, true);
    const std::int32_t c4 = pass("After_UnDe::", kTsuiUnDe, iteration, true);
    // The counts are global, so all processes leave in the same iteration. Passes 5 and 6 have no
    // say in this. With a limit of 3, changes in iterations 1 and 2 alone give NoCorIter = 2 and
    // no message; changes in all three give 3 and the message.
    if (c1 == 0 && c2 == 0 && c3 == 0 && c4 == 0) break;
    ++NoCorIter;
  }
  acTsuiLoopEnd(c.run, most, NoCorIter);
}

void acTsuiLoopEnd(const NtRun& run, std::int32_t most, std::int32_t NoCorIter) {
  if (NoCorIter < most || run.MyID != 0) return;
  os::writeconsole(ft::fwrite(
      "(a,i5,a)",
      {"AfterSolve_VOF: Exceeded the number of inner iterations = ", std::int64_t{most}, " !"}));
}

}  // namespace hc
