/*
 * Checks that the faces around each cell close up: face areas projected on an axis, added with a
 * sign for the side, cancel out over a closed cell. coSumArea runs coVRFCells for each axis with
 * more than one fine cell and reuses one array of sums. A run first adds up all faces, then
 * compares what remains in each cell with the cell's cross-section and prints error classes or an
 * OK line. The grid is only read, and errors found are only printed. An item of [Special Data] can
 * name a cell whose faces are traced to the log.
 */
#include "compile/coSumArea.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "compile/coSpeDat.h"
#include "ftools/atString.h"
#include "ftools/atVector.h"
#include "ftools/fformat.h"

namespace co {

namespace {

constexpr int kMsgNoMemory = 68, kMsgStage = 155;
constexpr std::int16_t kStructLow = 32, kStructHigh = 1024;  // media of Cell1 that turn an
                                                             // interface face's sign

// Error classes in per cent: 5 < p < 10, 10 <= p < 20, 20 <= p < 50, p > 50.
constexpr std::array<const char*, 4> kClassLabels = {" 5-10", "10-20", "20-50", " > 50"};
// The result indexes kClassLabels and the counters of coVRFCells; -1 keeps a cell out of the
// table. For example 12 per cent gives 1.
int errorclass(float p) {
  if (p > 5 && p < 10) return 0;
  if (p >= 10 && p < 20) return 1;
  if (p >= 20 && p < 50) return 2;
  if (p > 50) return 3;
  return -1;
}

// The cross-section of cell c across the axis.
float crosssection(const CousBaseGrid& b, const UNCell& c, int axis) {
  // The widths are taken at the cell's own level LEV, so the error of a refined cell is measured
  // against its own size.
  const float dx = b.adx(c.IX, c.LEV), dy = b.ady(c.IY, c.LEV), dz = b.adz(c.IZ, c.LEV);
  return axis == 1 ? dy * dz : axis == 2 ? dx * dz : dx * dy;
}

std::string i12(std::int32_t v) {
  return ft::fwrite("(I12)", {v});
}

// The trace lines of face f before its update, seen from the traced cell.
void traceface(CoDiag& d, const UNFace& u, std::int32_t f, bool fromCell2, const float* normal) {
  const auto put = [&d](const std::string& l) { coWriteSlot(d, kSlotDebugLog, l); };
  put(" Тип грани......... = " + ft::trimr(coFaceKindLabel(u.FaceFlags, fromCell2)));
  put(" ID Грани.......... = " + i12(f));
  // Prints the neighbour across the face: Cell1 lies on the negative side when the traced cell is
  // Cell2, and the other way round. A 0 means there is no cell on that side.
  if (fromCell2 && u.Cell1 != 0) put(" Neg CellID........ = " + i12(u.Cell1));
  if (!fromCell2 && u.Cell2 != 0) put(" POS CellID........ = " + i12(u.Cell2));
  if (u.ObjFace != 0) put(" ObjID Грани....... = " + i12(u.ObjFace));
  put(" Нормаль Грани..... = " + ft::fwrite("(3F8.3)", {normal[0], normal[1], normal[2]}));
}

}  // namespace

CoAreaTrace coAreaTraceOf(CoDiag& d, const cf::SpeDatTables& spe, const std::string& prefix) {
  CoAreaTrace t;
  std::int32_t v = 0;
  const char* items[] = {"VRFCELL.XDIR", "VRFCELL.YDIR", "VRFCELL.ZDIR"};
  for (int a = 0; a < 3; ++a)
    if (coGetIntSpeDat(spe, items[a], v, d.tools.os)) {
      // Only one trace is kept: the largest cell number, along the last axis that has an item.
      // XDIR 7 and ZDIR 4 give cell 7 on axis 3.
      t.cell = std::max(t.cell, v);
      t.axis = a + 1;
    }
  // Leaves before the log is touched, so a compile without a trace request does not open it here.
  if (t.cell < 1) return {};
  // The log may be open already and is then shared. If it cannot be opened, the trace is dropped
  // and the check itself still runs.
  if (!coIsOpen(d, kSlotDebugLog) && !coOpenTextUnit(d, kSlotDebugLog, prefix + ".log", true))
    return {};
  return t;
}

std::string coTraceSumArea(float before, float added, float after) {
  return " SumAREA: До/Добавляем/После... = " +
         ft::fwrite("(3(1X,ES12.4))", {before, added, after});
}

std::string coFaceKindLabel(std::uint16_t fl, bool fromCell2) {
  // One inner face has two names: it is the high side of Cell1 and the low side of Cell2, so an X
  // face reads E from Cell1 and W from Cell2.
  const auto pick = [fromCell2](const char* high, const char* low) {
    return std::string(fromCell2 ? high : low);
  };
  // The order of the tests decides the label when several flags are set: boundary first, then
  // flow-solid, and within the inner kinds the CUT flag before the axis.
  if (fl & kFaceBoundary) {
    const std::pair<std::uint16_t, const char*> sides[] = {{kFaceSideW, "W"}, {kFaceSideE, "E"},
                                                           {kFaceSideN, "N"}, {kFaceSideS, "S"},
                                                           {kFaceSideH, "H"}, {kFaceSideL, "L"}};
    std::string side;
    for (const auto& [bit, letter] : sides)
      if (fl & bit) side = letter;
    return side.empty() ? std::string() : "Граничная " + side + " - грань";
  }
  if (fl & kFaceFlowSolid) {
    if (fl & kFaceFree) return "FS-граница CUT - грань";
    if (fl & kFaceInnerX) return pick("FS-граница W - грань", "FS-граница E - грань");
    if (fl & kFaceInnerY) return pick("FS-граница S - грань", "FS-граница N - грань");
    return pick("FS-граница L - грань", "FS-граница H - грань");
  }
  if (fl & kFaceFree) return "Внутренняя CUT - грань";
  if (fl & kFaceInnerX) return pick("Внутренняя W - грань", "Внутренняя E - грань");
  if (fl & kFaceInnerY) return pick("Внутренняя S - грань", "Внутренняя N - грань");
  if (fl & kFaceInnerZ) return pick("Внутренняя L - грань", "Внутренняя H - грань");
  return "Внутренняя ??? - грань";
}

void coVRFCells(CoDiag& d, int axis, std::string_view letter, const CoAreaTrace& trace,
                const CousBaseGrid& b, const CousGrid& g, std::vector<float>& sumarea) {
  // The array is shared by the runs of all axes and has to start from zero each time. It must hold
  // NoCells entries.
  std::fill(sumarea.begin(), sumarea.end(), 0.0f);
  const bool traced = trace.cell >= 1 && trace.axis == axis;
  if (traced) {
    coWriteSlot(d, kSlotDebugLog, "");
    coWriteSlot(d, kSlotDebugLog,
                coJoin({" ************* DIR = ", letter, " , CellID= ", ft::inttostr(trace.cell),
                        " *****************"}));
  }
  const auto sum = [&sumarea](std::int32_t c) -> float& {
    return sumarea[static_cast<std::size_t>(c - 1)];
  };
  std::array<float, 3 * kFaceNodes> points{};
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const UNFace& u = g.face(f);
    int n = 0;
    // The node list ends at the first 0 or when all kFaceNodes places are used. points is not
    // cleared between faces, so only the first n nodes are valid.
    while (n < kFaceNodes && u.FaceNodes[static_cast<std::size_t>(n)] != 0) {
      const ft::Vec3& p = g.node(cousNodeOf(u.FaceNodes[static_cast<std::size_t>(n)]));
      std::copy(p.begin(), p.end(), points.begin() + 3 * n);
      ++n;
    }
    float normal[3] = {0, 0, 0};
    // With fewer than three nodes there is no area, and the zero normal makes the projection zero
    // too.
    const float A = n >= 3 ? ft::areapolygon(points.data(), n, normal) : 0.0f;
    const float a = A * normal[axis - 1];
    // mine2 is settled first and excludes mine1, so a face is traced from one side only.
    const bool mine2 = traced && u.Cell2 == trace.cell;
    const bool mine1 = traced && !mine2 && u.Cell1 == trace.cell;
    if (mine1 || mine2) traceface(d, u, f, mine2, normal);
    // adds x to the sum of cell c, traced when c is the traced cell
    const auto add = [&](std::int32_t c, float x) {
      // Cell number 0 stands for no cell, and sum(0) would index before the array.
      if (c == 0) return;
      const float before = sum(c);
      sum(c) += x;
      if ((mine1 || mine2) && c == trace.cell)
        coWriteSlot(d, kSlotDebugLog, coTraceSumArea(before, x, sum(c)));
    };
    if (u.FaceFlags & kFaceBoundary) {
      // The larger of the two numbers picks the cell that exists when the other one is 0.
      add(std::max(u.Cell1, u.Cell2), -a);
    } else if (u.FaceFlags & kFaceFlowSolid) {
      // Without a Cell1 the medium counts as 0, so s is -1 and Cell2 receives +a. With medium 100
      // in Cell1, s is 1 and the signs are those of an ordinary inner face.
      const std::int16_t m = u.Cell1 != 0 ? g.cell(u.Cell1).PRPS : 0;
      const float s = m >= kStructLow && m <= kStructHigh ? 1.0f : -1.0f;
      add(u.Cell1, s * a);
      add(u.Cell2, -s * a);
    } else {
      add(u.Cell1, a);
      add(u.Cell2, -a);
    }
  }
  std::array<std::int32_t, 4> count{}, last{};
  float emax = -1;  // the largest error (its cell is the first of equal ones)
  for (std::int32_t c = 1; c <= g.NoCells; ++c) {
    // The tiny term prevents a division by zero for a cell without cross-section. A remainder of
    // 0.03 over 0.25 gives 0.12, or 12 per cent.
    const float e = std::fabs(sum(c)) / (crosssection(b, g.cell(c), axis) + 1e-20f);
    emax = std::max(emax, e);
    const int k = errorclass(100 * e);
    if (k < 0) continue;
    ++count[static_cast<std::size_t>(k)];
    // Overwritten by each further cell of the class, so the number printed is the highest one.
    last[static_cast<std::size_t>(k)] = c;
  }
  // emax is still -1 when the grid has no cells; the clamp makes that an error of 0 and the OK
  // line.
  const float pmax = 100 * std::max(emax, 0.0f);
  if (pmax >= 5) {
    for (std::size_t k = 0; k < 4; ++k)
      if (count[k] != 0)
        coPrintLine(d,
                    coJoin({" >Sum of Area Faces along ", letter, ". Error =", kClassLabels[k],
                            "%, No. Cells=", std::to_string(count[k]),
                            ", Cell ID=", std::to_string(last[k])}),
                    true);
  } else {
    coPrintLine(d, coJoin({" >Sum of Area Faces along ", letter, " is OK!"}), true);
    coPrintLine(d, coJoin({"  >Max error=", ft::realtostr(pmax), " %"}), true);
  }
}

void coSumArea(CoDiag& d, const cf::SpeDatTables& spe, const std::string& prefix,
               const CousBaseGrid& b, const CousGrid& g) {
  const std::string stage = coMsg(d, kMsgStage);
  coReportStage(d, stage, CoStageLine::Start);
  std::vector<float> sumarea;
  try {
    sumarea.resize(static_cast<std::size_t>(g.NoCells));
  } catch (const std::bad_alloc&) {
    // The check is optional to the compile, so missing memory is only a warning. The stage is
    // closed here as well, so that each Start line gets its End line.
    coReportError(d, coMsg(d, kMsgNoMemory) + " SumArea", CoSeverity::Warning);
    coReportStage(d, stage, CoStageLine::End);
    return;
  }
  // Found once before the loop, so the log is open before the first axis writes to it.
  const CoAreaTrace trace = coAreaTraceOf(d, spe, prefix);
  const std::pair<std::int32_t, const char*> axes[] = {{b.NFX, "X"}, {b.NFY, "Y"}, {b.NFZ, "Z"}};
  for (int a = 1; a <= 3; ++a)
    if (axes[a - 1].first != 1) coVRFCells(d, a, axes[a - 1].second, trace, b, g, sumarea);
  coReportStage(d, stage, CoStageLine::End);
}

}  // namespace co
