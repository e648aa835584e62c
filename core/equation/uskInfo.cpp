/*
 * Traces one chosen cell through the solution: details go to the debug file, one line of values
 * per call of stage 8 to a history file, and a short form to the console. Debug keys pick the
 * cell, the time step and the variable, and uskInfoPrintCell checks them before it hands over to
 * the routine of a stage. Stage 1 has to come first, because it stores the cell's faces and
 * neighbours in c.udebug, where the later stages find them, and opens the history file. The rest
 * selects the traced cell for other code, relates a cell to its background box and reports the
 * extremes of an array.
 */
#include "core/equation/uskInfo.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acSpeData.h"
#include "core/equation/uskFVE.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskIter.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using ft::FArg;

// The history line's buffer.
constexpr std::size_t kHistoryChars = 256;
// The cycle bits of a face that the trace names, with their lines, and their mask (542).
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 6> kCycleLines{{
    {2, " isCYCLE(X)......= ДА"},
    {4, " isCYCLE(Y)......= ДА"},
    {8, " isCYCLE(Z)......= ДА"},
    {16, " isCYCLE(AXY)......= ДА"},
    {32, " isCYCLE(BXY)......= ДА"},
    {512, " CYCLE(Z)_PIZ......= ДА"},
}};
// One of these bits is enough for stage 1 to print the geometry checks of a face, so a bit added
// to the table above needs adding here too.
constexpr std::uint16_t kCycleMask = 2 | 4 | 8 | 16 | 32 | 512;

FArg num(i32 v) {
  return std::int64_t{v};
}

// A value of a table, 0 where the table is not allocated.
template <class T>
double value(const cf::Array<T, 2>& t, i32 cell, i32 col = 1) {
  return t.allocated() ? static_cast<double>(t(cell, col)) : 0.0;
}

// The table is indexed by component, cell and variable, with components counted from 1, while the
// result counts from 0. An unallocated table gives a zero vector, so a trace line is still
// printed.
std::array<double, 3> gradient(const cf::Array<double, 3>& t, i32 cell, i32 col = 1) {
  if (!t.allocated()) return {0, 0, 0};
  std::array<double, 3> g{};
  for (i32 k = 1; k <= 3; ++k) g[static_cast<std::size_t>(k - 1)] = t(k, cell, col);
  return g;
}

void line3(HcContext& c, std::string_view fmt, std::string_view label,
           const std::array<double, 3>& v) {
  acWriteDebug(c, fmt, {label, v[0], v[1], v[2]});
}

void line3(HcContext& c, std::string_view fmt, std::string_view label, const UskVec3& v) {
  acWriteDebug(c, fmt, {label, v[0], v[1], v[2]});
}

// A name as a 16-character field holds it (characters, not bytes, counted).
std::string name16(const std::string& name) {
  return acFixChars(ft::trimr(name), 16);
}

// The traced cell: "INFO.CELLID" when the debug file is open and the cell is an own cell, else 0.
i32 tracedCell(HcContext& c) {
  // A closed debug file silences the history file as well, since stage 8 also passes through this
  // test.
  if (!c.units.isOpen(kLuDebug)) return 0;
  const std::optional<i32>& id = acDebugKeys(c).CELLID;
  const UskGrid& g = c.ugrid.grid;
  // The range test comes before the number is used as an index, and 0 is the answer callers take
  // as "no cell here".
  if (!id || *id == 0 || *id < g.IsCVF || *id > g.IsCVL) return 0;
  return *id;
}

// In an unsteady run, the time step "INFO.TimeStep" names (required).
bool tracedStep(HcContext& c) {
  if (c.cas.Main.isSteady) return true;
  const std::optional<i32>& step = acDebugKeys(c).TimeStep;
  // An unsteady run without the key traces no step, so only the geometry of stage 1 appears.
  return step && *step == c.loop.iTime;
}

// The variable being solved is the one "INFO.PHI" names (absent or "*": every variable).
bool tracedVariable(HcContext& c) {
  const std::optional<std::string>& phi = acDebugKeys(c).PHI;
  return !phi || *phi == "*" || acFindPhi(c.cas, c.tools.os, *phi) == c.solve.iCurPHI;
}

// ---- stage 1 ----------------------------------------------------------------------------

// The three geometry checks of a periodic face.
void faceChecks(HcContext& c, i32 f) {
  const UskGrid& g = c.ugrid.grid;
  const UskFaceKit k = uskFaceKit(c);
  const UskFaceXYZ& r = g.facexyz(f);
  const UskVec3& P = g.cells(g.posCell(f)).Centre;
  const UskVec3& N = g.cells(g.negCell(f)).Centre;
  // Length of d along the face normal, with the sign dropped so that both sides read as positive
  // distances: d = (3, 4, 0) with normal (0, 1, 0) gives 4, not the full length 5.
  const auto along = [&](const UskVec3& d) {
    return std::abs(d[0] * r.Normal[0] + d[1] * r.Normal[1] + d[2] * r.Normal[2]);
  };
  // One layout for both distance routines, so the two blocks can be compared line by line.
  const auto distances = [&](std::string_view title, const UskVec3& pos, const UskVec3& neg) {
    acWriteDebug(c, "(/a)", {title});
    line3(c, "(a,3(1x,g13.6))", "   Pos%Centre(1:3).....=", P);
    line3(c, "(a,3(1x,g13.6))", "   DistPOS(1:3)........=", pos);
    acWriteDebug(c, "(a,g13.6)", {"   DistPOS.............=", along(pos)});
    line3(c, "(a,3(1x,g13.6))", "   Neg%Centre(1:3).....=", N);
    line3(c, "(a,3(1x,g13.6))", "   DistNEG(1:3)........=", neg);
    acWriteDebug(c, "(a,g13.6)", {"   DistNEG.............=", along(neg)});
  };
  UskVec3 pos{}, neg{};
  uskDist2Face(k, f, pos, neg);
  distances("   --- Subroutine uskDist2Face(CFace,DistPOS,DistNEG) ----", pos, neg);
  // Reuses pos and neg, so the results of uskDist2Face have to be printed before this call.
  uskDist2XYZ(k, f, pos, neg);
  distances("   --- Subroutine uskDist2XYZ(CFace,DistPOS,DistNEG) ----", pos, neg);
  UskVec3 lin{}, delta{}, pn{};
  uskFaceVectors(k, f, lin, delta, pn);
  acWriteDebug(c, "(/a)",
               {"   --- Subroutine uskFaceVectors(CFace,PFace_LIN,Delta_FACE,Dist_PN) ----"});
  line3(c, "(a,3(1x,g13.6))", "   CFaces%Centre(1:3)..=", r.Centre);
  line3(c, "(a,3(1x,g13.6))", "   PFace_LIN(1:3)......=", lin);
  line3(c, "(a,3(1x,g13.6))", "   Delta_FACE(1:3).....=", delta);
  line3(c, "(a,3(1x,g13.6))", "   Dist_PN(1:3)........=", pn);
}

// The cell's kind, volume, centre and their fractions of its background box, under the labels
// of the cell ("CV") or of a neighbour ("NB").
void cellLines(HcContext& c, i32 cell, std::string_view who) {
  const UskGrid& g = c.ugrid.grid;
  const UskCell& k = g.cells(cell);
  const std::string w(who);
  acWriteDebug(c, "(a,i10)", {" " + w + ".CellID............=", num(cell)});
  acWriteDebug(c, "(a,a)", {" CV.Mat...............=", uskCellMatText(g, cell)});
  acWriteDebug(c, "(a,g13.6)", {" " + w + ".Volume............=", k.Volume});
  acWriteDebug(c, "(a,g13.6)", {" " + w + ".Frac(Volume)......=", uskFracVolume(g, cell)});
  line3(c, "(a,3(1x,g13.6))", " " + w + ".Centre............=", k.Centre);
  line3(c, "(a,3(1x,g13.6))", " " + w + ".Frac(Centre)......=", uskFracCentre(g, cell));
}

// Declared ahead because stage 1 ends by opening the history file, whose routines stand further
// down.
void historyHeader(HcContext& c, i32 cell);

// Prints the cell's geometry and builds the face lists by searching the whole face tables. That
// search is affordable because uskInfoPrintCell lets this stage run once only.
void stage1(HcContext& c, i32 cell) {
  const UskGrid& g = c.ugrid.grid;
  UskDebugState& s = c.udebug;
  const UskCell& k = g.cells(cell);
  acWriteDebug(c, "(/a,I12,a)",
               {" *********** Геометрия, CELLID =", num(cell), " *************************"});
  acWriteDebug(c, "(a,I4)", {" ObjID...........=", num(k.ObjID)});
  acWriteDebug(c, "(a,I2)", {" MatF............=", num(g.usmatf(cell))});
  acWriteDebug(c, "(a,I2)", {" MatS............=", num(g.usmats(cell))});
  acWriteDebug(c, "(a,I2)", {" ModelID.........=", num(g.usmodelfs(cell))});
  acWriteDebug(c, "(a,g12.5)", {" Volume..........=", k.Volume});
  line3(c, "(a,3(1x,g13.6))", " Centre(3).......=", k.Centre);

  acWriteDebug(c, " ----- FaceXYZ -----------");
  // TraceFaces and TraceNB are parallel lists, so they are cleared together and filled in the same
  // pass; entry e of one belongs to entry e of the other.
  s.TraceFaces.clear();
  s.TraceNB.clear();
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const UskFaceXYZ& r = g.facexyz(f);
    const bool isPos = g.posCell(f) == cell;
    if (!isPos && g.negCell(f) != cell) continue;
    // The sign records the side: positive when the cell is the face's positive cell, negative
    // otherwise. Face numbers start at 1, so the sign is never lost on a zero.
    s.TraceFaces.push_back(isPos ? f : -f);
    // Kept with its sign, because a negative neighbour number is later labelled as a halo cell;
    // its magnitude is the index used to read the tables.
    s.TraceNB.push_back(isPos ? r.NEG : r.POS);
    acWriteDebug(c, "(a,3(1x,i10),a)",
                 {" ------ iFACE,iPOS,iNEG=", num(f), num(r.POS), num(r.NEG), " --------"});
    // Each bit is tested on its own, so a face can print several lines: flags 10 = 2 + 8 print the
    // X and the Z line.
    for (const auto& [bit, text] : kCycleLines)
      if (r.CycFlags & bit) acWriteDebug(c, text);
    acWriteDebug(c, "(a,I4)", {" iDIR............=", num(uskFaceAxis(r.flags))});
    acWriteDebug(c, "(a,I4)", {" ObjID...........=", num(r.ObjID)});
    acWriteDebug(c, "(a,g13.6)", {" Area............=", r.Area});
    line3(c, "(a,3(1x,g13.6))", " Centre(3).......=", r.Centre);
    line3(c, "(a,3(1x,g13.6))", " PN(3)...........=", r.Normal);
    acWriteDebug(c, "(a,g13.6)", {" FnegLin.........=", r.Weight});
    if (r.CycFlags & kCycleMask) faceChecks(c, f);
  }

  acWriteDebug(c, " ============== FaceBS =============");
  s.TraceBS.clear();
  for (i32 f = 1; f <= g.IFBS_L; ++f) {
    const UskFaceBS& b = g.facebs(f);
    // The cell number can carry a sign here, so the comparison uses its magnitude while the trace
    // prints it as stored.
    if (std::abs(b.Cell) != cell) continue;
    s.TraceBS.push_back(f);
    acWriteDebug(c, "(a,2(1x,i10),a)",
                 {" ------ iFACE,iCELL.....=", num(f), num(b.Cell), " --------"});
    acWriteDebug(c, "(a,I4)", {" iDIR............=", num(uskFaceSignedDir(b.flags))});
    acWriteDebug(c, "(a,I4)", {" ObjID...........=", num(b.ObjID)});
    acWriteDebug(c, "(a,g12.5)", {" Area............=", b.Area});
    line3(c, "(a,3(1x,g13.6))", " Centre(3).......=", b.Centre);
    line3(c, "(a,3(1x,g13.6))", " PN(3)...........=", b.Normal);
    acWriteDebug(c, "(a,g13.6)", {" Dist............=", b.Dist});
  }

  acWriteDebug(c, "(/a)", {" *********** Ячейка *************************"});
  cellLines(c, cell, "CV");
  acWriteDebug(c, "(/a)", {" *********** СОСЕДИ *************************"});
  for (std::size_t e = 0; e < s.TraceFaces.size(); ++e) {
    // The sign only tells the side, so it is dropped before the face table is indexed.
    const i32 f = std::abs(s.TraceFaces[e]);
    acWriteDebug(c, "(/a,i5)", {" iDIR.................= ", num(uskFaceAxis(g.facexyz(f).flags))});
    cellLines(c, std::abs(s.TraceNB[e]), "NB");
  }
  // Comes last and leaves the history unit open, which is the condition historyLine tests before
  // writing.
  historyHeader(c, cell);
}

// ---- the history file ---------------------------------------------------------------------

// The buffer's text: the part before cut at its 256 characters, trimmed.
std::string historyText(std::string line) {
  // Callers append a further column after this cut, so a line can pass the limit for a moment;
  // they call this once more before writing.
  if (line.size() > kHistoryChars) line.resize(kHistoryChars);
  return ft::trimr(line);
}

// For a case named "run" and cell 57 the file is run_cell_57.dat. The names follow the order of
// PhiINFO, which historyLine repeats for its values.
void historyHeader(HcContext& c, i32 cell) {
  acOpenUnitChecked(c, kLuCellInfo,
                    ft::trimr(c.main.CaseBase) + "_cell_" + std::to_string(cell) + ".dat");
  std::string line = " Iter";
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i)
    line = historyText(line) + " " + name16(c.cas.PhiINFO(i).Name);
  acWriteUnitChar(c, kLuCellInfo, historyText(line));
}

void historyLine(HcContext& c, i32 cell) {
  // Without the file that stage 1 opens there is nothing to append to, and the call does nothing.
  if (!c.units.isOpen(kLuCellInfo)) return;
  const ft::FFormat f("(1PG16.8)");
  std::string line = std::to_string(c.loop.iSweep);
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i) {
    // A named variable is needed because the formatter takes a span, here one built on the address
    // of this single value.
    const FArg v = c.fields.usF8(cell, i);
    std::string field = ft::fwrite(f, std::span<const FArg>(&v, 1));
    field = ft::trim(field);
    // Brings the number to exactly 16 characters; the blanks added here are trimmed again when the
    // next column is appended.
    field.resize(16, ' ');
    line = historyText(line) + " " + field;
  }
  acWriteUnitChar(c, kLuCellInfo, historyText(line));
}

// ---- stages 2-7 ---------------------------------------------------------------------------

constexpr std::array<char, 3> kAxisLetter{'X', 'Y', 'Z'};

// Per face of the cell, the label of the neighbour ("<what>(" or "<what>_HALO(", its number,
// ")......=") and its number.
template <class F>
void forNeighbours(HcContext& c, std::string_view what, F&& f) {
  const UskDebugState& s = c.udebug;
  for (std::size_t e = 0; e < s.TraceFaces.size(); ++e) {
    const i32 nb = s.TraceNB[e];
    const i32 n = std::abs(nb);
    std::string label = " ";
    // With "F_NB" and a stored neighbour of −35 the label reads "F_NB_HALO(35)......=" and the
    // callback receives 35.
    label.append(what).append(nb < 0 ? "_HALO(" : "(").append(std::to_string(n));
    label.append(")......=");
    f(label, n);
  }
}

// The coefficient of each face of the cell toward the cell's side, and its mass flux.
void anbLines(HcContext& c, bool massFlux) {
  const UskSystem sys = uskSystemOf(c.uskWork, c.ugrid.grid.IpCVF, c.res);
  const cf::Array<double, 2>& mflow = c.uskWork.fcMflow;
  for (const i32 e : c.udebug.TraceFaces) {
    const i32 f = std::abs(e);
    const std::string n = std::to_string(f);
    // The sign of the entry picks the coefficient: 12 reads Apos(12), while −12 reads Aneg(12). A
    // view that tests false prints as 0.
    const double a = e > 0 ? (sys.Apos ? sys.Apos(f) : 0.0) : (sys.Aneg ? sys.Aneg(f) : 0.0);
    acWriteDebug(c, "(a,g15.8)", {" ANB(" + n + ")......=", a});
    if (massFlux && mflow.allocated())
      acWriteDebug(c, "(a,g15.8)", {" MassFlux(" + n + ")......=", mflow(f, 1)});
  }
}

// State before the linear solver: value, gradient and equation of the current variable in the
// cell, then the values and coefficients of its neighbours. The system is whichever one is
// current, so the call has to come while this variable's coefficients are still in place.
void stage2(HcContext& c, i32 cell) {
  const i32 iphi = c.solve.iCurPHI;
  const AcFields& fl = c.fields;
  const UskWorkArrays& w = c.uskWork;
  const UskSystem sys = uskSystemOf(c.uskWork, c.ugrid.grid.IpCVF, c.res);
  const double F = fl.usF8(cell, iphi);
  acWriteDebug(c, "(a,a)", {" PHI................=", name16(c.solve.CurPHI->Name)});
  acWriteDebug(c, "(a,g15.8)", {" F..................=", F});
  line3(c, "(a,3(1x,g15.8))", " grad(F)............=", gradient(fl.clgrad, cell, iphi));
  acWriteDebug(c, "(a,g15.8)", {" RP.................=", sys.Rp ? sys.Rp(cell) : 0.0});
  acWriteDebug(c, "(a,g15.8)", {" AP.................=", sys.Ap ? sys.Ap(cell) : 0.0});
  Axis a = Axis::X;
  // The initial X is only a placeholder; the axis is used inside this branch alone, after
  // isVelocity has accepted the variable.
  if (c.cas.PhiIdx.isVelocity(iphi, a)) {
    const std::size_t d = static_cast<std::size_t>(ax(a));
    const std::string x(1, kAxisLetter[d]);
    acWriteDebug(c, "(a,g15.8)",
                 {" SMINUS_" + x + "...........=", value(w.clSourceMINUS[d], cell)});
    // This table decides for the whole force block; ForcePLUS alone missing would print 0.
    if (w.clForceMINUS[d].allocated()) {
      const double force = w.clForceMINUS[d](cell, 1);
      acWriteDebug(c, "(a,g15.8)", {" ForceMINUS_" + x + ".......=", static_cast<float>(force)});
      // The product is formed in double precision and narrowed to single only for printing.
      acWriteDebug(c, "(a,g15.8)",
                   {" ForceMINUS_" + x + "*U" + x + "....=", static_cast<float>(force * F)});
      acWriteDebug(c, "(a,g15.8)",
                   {" ForcePLUS_" + x + "........=", value(w.clForcePLUS[d], cell)});
    }
  }
  forNeighbours(c, "F_NB", [&](const std::string& label, i32 nb) {
    acWriteDebug(c, "(a,g15.8)", {label, fl.usF8(nb, iphi)});
    line3(c, "(a,3(1x,g15.8))", " grad(F_NB)........=", gradient(fl.clgrad, nb, iphi));
  });
  anbLines(c, true);
  // The two calls cover all own cells, which shows how the traced cell's AP and RP stand against
  // the rest.
  uskInfoPrintMinMax(c, "Before LES::AP", w.clApCur);
  uskInfoPrintMinMax(c, "Before LES::RP", w.clRpCur);
}

// The solver's result: the correction in the cell and in its neighbours, printed as 0 where clFCOR
// is not allocated.
void stage3(HcContext& c, i32 cell) {
  const cf::Array<double, 2>& fcor = c.uskWork.clFCOR;
  acWriteDebug(c, "(a,i5)", {" Число LES Итераций.......=", num(c.solve.CurPHI->LESIter)});
  acWriteDebug(c, "(a,a)", {" PHI......................=", name16(c.solve.CurPHI->Name)});
  acWriteDebug(c, "(a,g15.8)", {" FCOR.....................=", value(fcor, cell)});
  forNeighbours(c, "FCOR_NB", [&](const std::string& label, i32 nb) {
    acWriteDebug(c, "(a,g15.8)", {label, value(fcor, nb)});
  });
}

// Stages 4 and 7: the new pressure, its gradient (stage 4), that of its correction and the new
// velocities.
void pressureLines(HcContext& c, i32 cell, bool withGrad) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcFields& fl = c.fields;
  acWriteDebug(c, "(a,g15.8)", {" PF(new)...........=", x.IPF != 0 ? fl.usF8(cell, x.IPF) : 0.0});
  if (withGrad)
    line3(c, "(a,3(1x,g15.8))", " GRAD(PF)..........=",
          x.IPF != 0 ? gradient(fl.clgrad, cell, x.IPF) : std::array<double, 3>{});
  // This table is read at its first column whatever the current variable is, unlike clgrad, which
  // has a column per variable.
  line3(c, "(a,3(1x,g15.8))", " GRAD(PFCOR).......=", gradient(fl.clgradcor, cell));
  for (const Axis a : kAxes) {
    const i32 iu = x.UG(a);
    // Index 0 means the component is not among the solved variables, and column 0 of the field
    // table must not be read.
    if (iu == 0) continue;
    const std::string l(1, kAxisLetter[static_cast<std::size_t>(ax(a))]);
    acWriteDebug(c, "(a,g15.8)", {" U" + l + "(new)...........=", fl.usF8(cell, iu)});
  }
}

// Prints the velocity diagonal and, for each solved component, its correction, source and H
// vector. The work arrays are held one per axis and counted from 0, hence the index d.
void stage5(HcContext& c, i32 cell) {
  const UskWorkArrays& w = c.uskWork;
  acWriteDebug(c, "(a,g15.8)", {" AP_UXYZ............=", value(w.clAPUXYZ, cell)});
  // The labels of the three lines per component, as the trace has always written them.
  static constexpr std::array<std::array<std::string_view, 3>, 3> kLabels{{
      {" UCOR_X.............=", " clSourceMINUS_X.....=", " H_X................="},
      {" UCOR_Y.............=", " clSourceMINUS_Y.........=", " H_Y................="},
      {" UCOR_Z.............=", " clSourceMINUS_Z.........=", " H_Z................="},
  }};
  for (const Axis a : kAxes) {
    if (c.cas.PhiIdx.UG(a) == 0) continue;
    const std::size_t d = static_cast<std::size_t>(ax(a));
    acWriteDebug(c, "(a,g15.8)", {kLabels[d][0], value(w.clCorr_UG[d], cell)});
    acWriteDebug(c, "(a,g15.8)", {kLabels[d][1], value(w.clSourceMINUS[d], cell)});
    acWriteDebug(c, "(a,g15.8)", {kLabels[d][2], value(w.clH_VEC[d], cell)});
  }
}

void stage6(HcContext& c, i32 cell) {
  const i32 ipf = c.cas.PhiIdx.IPF;
  // The labels below speak of PCOR, but the values come from the current coefficient set, so this
  // stage is meaningful only while the pressure correction equation occupies it.
  const UskSystem sys = uskSystemOf(c.uskWork, c.ugrid.grid.IpCVF, c.res);
  acWriteDebug(c, "(a,g15.8)", {" PF..............=", ipf != 0 ? c.fields.usF8(cell, ipf) : 0.0});
  acWriteDebug(c, "(a,g15.8)", {" RP(PCOR)........=", sys.Rp ? sys.Rp(cell) : 0.0});
  acWriteDebug(c, "(a,g15.8)", {" AP(PCOR)........=", sys.Ap ? sys.Ap(cell) : 0.0});
  anbLines(c, false);
}

// Indexed by stage − 2, so stage 5 takes entry 3, "PISO: AFTER uskCalcH_VEC". A new stage needs an
// entry here, a wider range test and a case in uskInfoPrintCell.
constexpr std::array<std::string_view, 6> kStageTitles{
    " *********** BEFORE LES: iSWEEP= ",         " *********** AFTER LES: iSWEEP= ",
    " *********** AFTER CalcCorrGrad: iSWEEP= ", " *********** PISO: AFTER uskCalcH_VEC, iSWEEP= ",
    " *********** PISO: BEFORE PCORR, iSWEEP= ", " *********** PISO: AFTER PCORR, iSWEEP= ",
};

}  // namespace

void uskInfoPrintCell(HcContext& c, int stage) {
  const i32 cell = tracedCell(c);
  if (cell == 0) return;
  UskDebugState& s = c.udebug;
  // Geometry is printed regardless of the chosen time step and variable. The flag falls only when
  // a cell is really traced, so calls made before the debug file is open do not use up the single
  // run.
  if (s.IsFirstTrace && stage == 1) {
    s.IsFirstTrace = false;
    stage1(c, cell);
    return;
  }
  if (!tracedStep(c)) return;
  // The history holds every variable, so it depends on the time step but not on the variable test;
  // the next line then ends the call for stage 8.
  if (stage == 8) historyLine(c, cell);
  // Also ends repeated calls of stage 1, and keeps the index into the titles between 0 and 5.
  if (stage < 2 || stage > 7 || !tracedVariable(c)) return;
  acWriteDebug(c, "(/a,I12,a)",
               {kStageTitles[static_cast<std::size_t>(stage - 2)], num(c.loop.iSweep),
                " *************************"});
  switch (stage) {
    case 2:
      stage2(c, cell);
      break;
    case 3:
      stage3(c, cell);
      break;
    case 4:
      pressureLines(c, cell, true);
      break;
    case 5:
      stage5(c, cell);
      break;
    case 6:
      stage6(c, cell);
      break;
    // Stage 7 is the only one left here, given the range test above.
    default:
      pressureLines(c, cell, false);
      break;
  }
}

// Console form of the trace for the current variable. It makes its own cell test instead of using
// tracedCell, because it has to work without an open debug file.
void uskInfoQuickCell(HcContext& c, std::string_view text) {
  const AcDebugKeys& k = acDebugKeys(c);
  if (!k.OutQuickCell.value_or(false) || !k.CELLID) return;
  const i32 cell = *k.CELLID;
  const UskGrid& g = c.ugrid.grid;
  // The cell number is checked first, since AP and RP are read at that index below.
  if (cell == 0 || cell < g.IsCVF || cell > g.IsCVL || !tracedVariable(c) || !tracedStep(c)) return;
  const UskSystem sys = uskSystemOf(c.uskWork, g.IpCVF, c.res);
  os::writeconsole(ft::fwrite("(a,2i5)", {"~~~OneCELL(" + ft::trimr(text) + ") myID,iSWEEP: ",
                                          num(c.run.MyID), num(c.loop.iSweep)}));
  os::writeconsole(ft::fwrite("(a,i10,a)", {"   iCELL, PHI: ", num(cell),
                                            "  \"" + ft::trimr(c.solve.CurPHI->Name) + "\""}));
  os::writeconsole(ft::fwrite("(a,2(1x,1pg12.5))", {"   AP,RP=", sys.Ap ? sys.Ap(cell) : 0.0,
                                                    sys.Rp ? sys.Rp(cell) : 0.0}));
}

// The answer of the first call is kept for the rest of the run, so a debug file opened later does
// not change it. uskInfoSelectCell evaluates the choice afresh each time.
std::int32_t uskInfoCellID(HcContext& c) {
  UskDebugState& s = c.udebug;
  if (s.IsFirstCellID) {
    s.IsFirstCellID = false;
    s.CellID = tracedCell(c);
  }
  return s.CellID;
}

void uskInfoSelectCell(HcContext& c) {
  UskDebugState& s = c.udebug;
  // The unit is stored apart from the cell: it can be set while InfoCell is 0, and 0 stands for a
  // closed debug file.
  s.InfoCellUnit = c.units.isOpen(kLuDebug) ? kLuDebug : 0;
  s.InfoCell = tracedCell(c);
  // A missing time step key counts as step 0 here.
  if (!c.cas.Main.isSteady && acDebugKeys(c).TimeStep.value_or(0) != c.loop.iTime) s.InfoCell = 0;
}

// The selection has to run first because it sets InfoCell anew; the variable test can then only
// withdraw the cell, not choose one.
void uskInfoSelectCellPhi(HcContext& c) {
  uskInfoSelectCell(c);
  if (c.udebug.InfoCell != 0 && !tracedVariable(c)) c.udebug.InfoCell = 0;
}

// A cell with a flow material counts as fluid. Both texts are six characters long, so they fill
// the same width.
std::string uskCellMatText(const UskGrid& g, std::int32_t cell) {
  return g.usmatf(cell) != 0 ? "Fluid " : "Struct";
}

namespace {

// The background box the cell's indexes and level address.
void backgroundBox(const UskGrid& g, i32 cell, UskVec3& lo, UskVec3& hi) {
  const UskCell& r = g.cells(cell);
  const std::size_t L = static_cast<std::size_t>(r.level);
  lo = {g.usxf(r.ix), g.usyf(r.iy), g.uszf(r.iz)};
  // The level's mask is the number of further background indexes the cell spans. With ix = 5 and a
  // mask of 3 the box runs from the first face of index 5 to the last face of index 8, four
  // background cells wide.
  hi = {g.usxl(r.ix + g.usLevelMaskX[L]), g.usyl(r.iy + g.usLevelMaskY[L]),
        g.uszl(r.iz + g.usLevelMaskZ[L])};
}

}  // namespace

// The result is 1 when the cell fills its box and smaller when it holds only a part: a volume of
// 1.5 in a box of 2 × 1 × 1 gives 0.75.
float uskFracVolume(const UskGrid& g, std::int32_t cell) {
  UskVec3 lo{}, hi{};
  backgroundBox(g, cell, lo, hi);
  float box = (hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
  if (g.cylindrical()) box *= 0.5f * (lo[0] + hi[0]);
  return g.cells(cell).Volume / box;
}

// Offset of the centre from the middle of the box in box widths, so 0 is the middle and −0.5 and
// 0.5 are the faces: limits 2 and 4 with a centre at 3.5 give (3.5 − 3)/2 = 0.25.
UskVec3 uskFracCentre(const UskGrid& g, std::int32_t cell) {
  UskVec3 lo{}, hi{};
  backgroundBox(g, cell, lo, hi);
  const UskVec3& x = g.cells(cell).Centre;
  UskVec3 f{};
  for (std::size_t d = 0; d < 3; ++d) f[d] = (x[d] - 0.5f * (lo[d] + hi[d])) / (hi[d] - lo[d]);
  return f;
}

void uskInfoPrintMinMax(HcContext& c, std::string_view name, std::span<const double> A) {
  if (!c.units.isOpen(kLuDebug)) return;
  const UskGrid& g = c.ugrid.grid;
  // Without own cells these start values are printed with cell number 0. The comparisons below are
  // strict, so the first of equal values is reported, and a NaN never replaces an extreme.
  double max = -1e40, min = 1e40;
  std::int32_t imax = 0, imin = 0;
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    // Element 0 of the array belongs to cell IpCVF, not to the first own cell: with IpCVF = 1 and
    // IsCVF = 101, cell 101 is read at position 100. An array passed in must start at the same
    // cell.
    const double a = A[static_cast<std::size_t>(k - g.IpCVF)];
    if (a > max) {
      max = a;
      imax = k;
    }
    if (a < min) {
      min = a;
      imin = k;
    }
  }
  os::Unit& u = c.units[kLuDebug].file;
  // The process number belongs in the heading because the extremes cover this process's own cells;
  // nothing is combined across processes here.
  const std::string head = "=========== Min/Max " + ft::trimr(name) + " for myID=";
  u.write_line(ft::fwrite("(/a,i5,a)", {std::string_view(head), std::int64_t{c.run.MyID},
                                        std::string_view(" ====================")}));
  u.write_line(ft::fwrite("(a,i15)", {"iCELL(MAX)...........................=", imax}));
  u.write_line(ft::fwrite("(a,i15)", {"iCELL(MIN)...........................=", imin}));
  u.write_line(ft::fwrite("(a,1pg13.5)", {"A(MIN)...............................=", min}));
  u.write_line(ft::fwrite("(a,1pg13.5)", {"A(MAX)...............................=", max}));
}

}  // namespace hc
