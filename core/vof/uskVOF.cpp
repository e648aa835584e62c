/*
 * Moves the volume fraction through a time step and derives from it what the flow equations read.
 * One route assembles a system with explicit face fluxes and solves it for a correction; the
 * CICSAM route updates the field directly. Both then renew marks, gradient and area density before
 * smoothing, mixture properties and curvature, so that these see the new field. Parts that can be
 * exchanged are called through v.steps. The model class at the end connects the solver to the
 * events of the run, owns the arrays' state and passes the surface force to the momentum equations
 * through a kit it rebuilds before each sweep.
 */
#include "core/vof/uskVOF.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acGather.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/case/acCore.h"
#include "core/case/acScheme.h"
#include "core/equation/acFields.h"
#include "core/equation/acModel.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskGrad.h"
#include "core/equation/uskInfo.h"
#include "core/equation/uskMaxRes.h"
#include "core/equation/uskSrc.h"
#include "core/equation/uskWork.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskIter.h"
#include "core/vof/uskCICSAM.h"
#include "core/vof/uskVOFForce.h"
#include "core/vof/uskVOFGeom.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

using ProfTimer = AcSweepProfTimer;

// The flag bits of clMapVOFCV.
constexpr std::int32_t kMarkMixed = 2;       // nodes on both sides
constexpr std::int32_t kMarkLiquid = 4;      // no node on the gas side
constexpr std::int32_t kMarkGas = 8;         // all nodes on the gas side
constexpr std::int32_t kMarkInterface = 16;  // a face crossing 0.5
constexpr std::int32_t kMarkBits = kMarkMixed | kMarkLiquid | kMarkGas | kMarkInterface;

// The coefficient set of the free surface's equation (the flow set).
constexpr AcCoefSet kVOFCoefSet = AcCoefSet::Flow;

// The residual measures of the VOF record: the step never holds back the sweep's convergence.
constexpr double kVOFResidual = 1e-20;

bool isCICSAM(const AcModel& m) {
  return ft::trimr(m.ModelVOF) == "VOF_CICSAM";
}

// Whether the case solves the temperature (heat coupling of the two phases).
bool heatCoupled(const HcContext& c) {
  return c.cas.PhiIdx.ITG != 0;
}

// Mode 1 reads the previous time level, 2 the current one and any other number the smoothed field.
// The node interpolation works in single precision, so the double fields are rounded here.
float cellValue(const UskVOFKit& k, int mode, i32 cell) {
  switch (mode) {
    case 1:
      return static_cast<float>(k.vofOld(cell));
    case 2:
      return static_cast<float>(k.vof(cell));
    default:
      return k.smoothed(cell);
  }
}

// The step's residual bookkeeping: one iteration, no linear-solver residuals, measures 1e-20
// over references 1.
void fixedResiduals(TPhiInfo& p) {
  p.LESIter = 1;
  p.BegRes = p.EndRes = p.FinalRelRes = 0;
  p.MaxRes = p.TotRes = p.TotBalance = kVOFResidual;
  p.RefMax = p.RefTot = p.RefCor = 1.0;
}

// The local phase cell of the largest |Rp| (the first on ties; 0 without cells).
i32 maxResCell(const UskGridService& s, const UskView<const double>& Rp) {
  i32 best = 0;
  // Starting below zero lets a cell with Rp = 0 be chosen, so the result is 0 only when no cell is
  // visited or no value compares, as with NaN.
  double top = -1.0;
  for (i32 i = 1; i <= s.PhaseCells.size(); ++i) {
    i32 cell = 0;
    if (uskGetPhaseCell(s, i, false, cell)) break;
    if (std::abs(Rp(cell)) > top) {
      top = std::abs(Rp(cell));
      best = cell;
    }
  }
  return best;
}

// F·f of a face, both taken as single-precision values.
double faceFlux(const UskFluxVOFKit& k, i32 face) {
  // The assembly and the trace share this product, so the trace can take out of Rp the same
  // amounts that were put in.
  const float F = static_cast<float>(k.fcVolflow(face));
  const float f = k.fcFracVOF(face);
  return F * f;
}

// The debug blocks of the traced cell (c.udebug.InfoCell, 0 none): the time term, each face
// flux of the cell with its running right-hand side and the values of the face's nodes, the
// coefficients before the solve and the value after it.
struct VOFTrace {
  // Holds a reference to the context and prints only for a nonzero cell. The blocks are called
  // from the solve in the order of assembly, since each shows Rp as it stands at that point.
  HcContext& c;
  i32 cell = 0;
  bool on() const { return cell != 0; }
  void time(double e, double a0, double a, double d, double rp) const {
    if (!on()) return;
    acWriteDebug(c, "(/a,2I6)",
                 {" VOF: TransTERM  iTime, iSweep.....=", std::int64_t{c.loop.iTime},
                  std::int64_t{c.loop.iSweep}});
    acWriteDebug(c, "(a,1pg14.6)", {"   Porous.................=", e});
    acWriteDebug(c, "(a,2(1x,1pg14.6))", {"   VOF old, current.......=", a0, a});
    acWriteDebug(c, "(a,2(1x,1pg14.6))", {"   RP added, current......=", d, rp});
  }
  void fluxes(const UskFluxVOFKit& k, const UskVOFState& v) const {
    if (!on()) return;
    const UskGrid& g = *k.g;
    // Called after the fluxes were assembled, so Rp already contains them. With Rp = 3 after a POS
    // flux of 2 and a NEG flux of 0.5, the replay starts from 1.5 and climbs back to 3.
    double rp = k.sys.Rp(cell);
    // The right-hand side before the faces: the fluxes taken out again.
    for (i32 face = 1; face <= g.IFXYZ_P; ++face) {
      if (g.posCell(face) == cell) rp -= faceFlux(k, face);
      if (g.negCell(face) == cell) rp += faceFlux(k, face);
    }
    UskFaceNodes nodes;
    for (i32 face = 1; face <= g.IFXYZ_P; ++face) {
      const bool pos = g.posCell(face) == cell;
      if (!pos && g.negCell(face) != cell) continue;
      const double add = pos ? faceFlux(k, face) : -faceFlux(k, face);
      rp += add;
      acWriteDebug(c, "(a,a,a,I2)",
                   {" VOF: FluxVOF  ", pos ? "POS" : "NEG",
                    "  axis=", std::int64_t{uskFaceAxis(g.facexyz(face).flags)}});
      acWriteDebug(c, "(a,2(1x,1pg14.6))",
                   {"   VolFlow, FracVOF.......=", k.fcVolflow(face), k.fcFracVOF(face)});
      acWriteDebug(c, "(a,2(1x,1pg14.6))", {"   RP added, current......=", add, rp});
      uskGetFaceXYZNodes(g, uskVOFSubDomLists(g), face, nodes);
      std::string line = "   Nodes.................=";
      for (const i32 n : nodes) {
        // A zero ends the node list, as faces may have fewer nodes than the array has room for.
        if (n == 0) break;
        line += ft::fwrite("(1x,1pg12.5)", {v.a.ndVOF(n, 1)});
      }
      acWriteDebug(c, line);
    }
  }
  void beforeSolve(const UskSystem& sys) const {
    if (!on()) return;
    acWriteDebug(c, "(a,2(1x,1pg14.6))",
                 {" VOF: ApG, RpG.............=", sys.Ap(cell), sys.Rp(cell)});
  }
  void afterSolve(double value) const {
    if (!on()) return;
    acWriteDebug(c, "(a,1pg14.6)", {" VOF: new value............=", value});
  }
};

// The mixture properties' kit of the context.
UskVOFPropKit propKit(HcContext& c, UskVOFState& v) {
  UskVOFPropKit k;
  const AcModel& m = c.model;
  k.cells = uskCellList(c.ugrid, kUskPhaseFlow);
  // Just one of the two views is set. The property loop tests the smoothed one first and falls
  // back to VOF when it is empty.
  if (m.IsSMO_VOFPROP)
    k.smoothed = uskView(std::as_const(v.a.clVOF_SMO));
  else
    k.vof = uskView(std::as_const(c.fields.usF8), c.cas.PhiIdx.IVOF);
  k.DensFLU = m.DensFLU;
  k.DensGAS = m.DensGAS;
  k.ViscFLU = m.ViscFLU;
  k.ViscGAS = m.ViscGAS;
  k.RhoG = uskView(c.marr.u.RhoG);
  k.NuG = uskView(c.marr.u.NuG);
  return k;
}

// VOF made the variable being solved; its record.
TPhiInfo& selectVOF(HcContext& c) {
  // The boundary, source and solver routines called later receive only the context and no
  // variable, so this selection has to come before them.
  AcSolveSeq& q = c.solve;
  q.iCurPHI = c.cas.PhiIdx.IVOF;
  q.CurPHI = &c.cas.PhiINFO(q.iCurPHI);
  q.IsCurVel = false;
  return *q.CurPHI;
}

// Phase change in the first sweep of a time step: at the run's first step the node values and
// marks of the old level, then the mass transfer and its VOF source.
void phaseChangePrep(HcContext& c, UskVOFState& v, const UskVOFKit& vk) {
  const AcModel& m = c.model;
  const AcRun& run = c.loop;
  if (run.iSweep != 1) return;
  if (run.NoStep <= 1) {
    // The marks are built from the node values, so these come first. In later time steps both are
    // left over from the end of the previous step.
    uskCellToNodesVOF(vk, 1);
    uskMarkInterfaceVOF(vk);
    if (m.IsVOFMassTransf) {
      v.steps->uskVOFMassTransfer(c, v);
      v.steps->uskMass_VOF(c, v);
    }
  } else if (m.IsVOFMassTransf) {
    // The heat flux is needed by this one mass transfer model only, and has to be known before its
    // source is formed.
    if (ft::trimr(m.ModelMassTransfVOF) == "MASSGF_QTRU") v.steps->uskVOFHeatFluxQTRU(c, v);
    v.steps->uskMass_VOF(c, v);
  }
}

// The VOF variable's cell and face lists and working arrays selected, its system cleared (the
// coefficients, the right-hand side, the boundary volume fluxes).
UskSystem clearVOFSystem(HcContext& c, const TPhiInfo& p) {
  UskGridService& s = c.ugrid;
  UskWorkArrays& w = c.uskWork;
  const UskGrid& g = s.grid;
  // The lists and arrays are selected before the views are taken, because uskSystemOf reads the
  // arrays that w points to at that moment.
  uskSetPhaseCellList(s, p.Phase);
  uskSetPhaseFaceList(s, p.Phase);
  uskSetPhaseArrays(c, w, c.ules, kVOFCoefSet);
  UskSystem sys = uskSystemOf(w, g.IpCVF, c.res);
  std::fill_n(sys.Apos.p, g.IFXYZ_P, 0.0);
  std::fill_n(sys.Aneg.p, g.IFXYZ_P, 0.0);
  // The count runs over IpCVF to IpCVL, so the cells exchanged with other processes are cleared
  // along with the own ones.
  const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
  std::fill_n(sys.Ap.p, n, 0.0);
  std::fill_n(sys.Rp.p, n, 0.0);
  std::ranges::fill(w.fcVolFlowBV.span(), 0.0f);
  return sys;
}

}  // namespace

// ---- the seam ------------------------------------------------------------------------------

void UskVOFSteps::uskSmoothVOF(HcContext& c, UskVOFState& v) {
  // The qualified name reaches the free kernel; inside the class the plain name would find this
  // member.
  hc::uskSmoothVOF(uskVOFKit(c, v));
}
void UskVOFSteps::uskCalcGradVOF_SMO(HcContext& c, UskVOFState& v) {
  // CICSAM: corrected Gauss-Green passes; otherwise the gradient model's gradient of clVOF_SMO
  // into usgradbuf, copied into clVOF_GRAD.
  if (isCICSAM(c.model)) {
    hc::uskGradVOF_SMOCorr(uskVOFKit(c, v));
    return;
  }
  if (c.model.NoSMO_VOF != 0) uskCalcFieldGrad(c, std::as_const(v.a.clVOF_SMO).span());
  hc::uskCalcGradVOF_SMO(uskVOFKit(c, v));
}
void UskVOFSteps::uskCalcCurvVOF(HcContext& c, UskVOFState& v) {
  const UskVOFKit k = uskVOFKit(c, v);
  // The face-based curvature needs both conditions: the CICSAM scheme and a curvature model other
  // than BYNORMCV. Any other case takes the cell-based one.
  if (isCICSAM(c.model) && ft::trimr(c.model.ModelCurvVOF) != "BYNORMCV")
    uskCurvVOF_ByFace(k);
  else
    hc::uskCalcCurvVOF(k);
}
void UskVOFSteps::uskVOFMassTransfer(HcContext& c, UskVOFState&) {
  acStopNotAvailable(c, "uskVOFMassTransfer", "");
}
void UskVOFSteps::uskMass_VOF(HcContext& c, UskVOFState&) {
  acStopNotAvailable(c, "uskMass_VOF", "");
}
void UskVOFSteps::uskVOFHeatFluxQTRU(HcContext& c, UskVOFState&) {
  acStopNotAvailable(c, "uskVOFHeatFluxQTRU", "");
}
void UskVOFSteps::uskCalcThermPropVOF(HcContext& c, UskVOFState&) {
  acStopNotAvailable(c, "uskCalcThermPropVOF", "");
}

UskVOFSteps& uskVOFSolverSteps() {
  // One object serves the whole program. It is built on the first call and lives until exit, so
  // the reference stays valid.
  static UskVOFSteps steps;
  return steps;
}

// ---- node values, face fractions, marks, gradient ---------------------------------------------

UskVOFKit uskVOFKit(HcContext& c, UskVOFState& v) {
  // The kit holds views and pointers, not copies. It can be built once at the start of a step and
  // still shows later changes of the fields, but not a reallocation of the arrays.
  UskVOFKit k;
  const i32 ivof = c.cas.PhiIdx.IVOF;
  k.s = &c.ugrid;
  k.run = &c.run;
  k.vof = uskView(std::as_const(c.fields.usF8), ivof);
  k.vofOld = uskView(std::as_const(c.fields.usF8OLD), ivof);
  k.smoothed = uskView(std::as_const(v.a.clVOF_SMO));
  k.ndVOF = uskView(v.a.ndVOF);
  cf::Array<float, 2>& frac = c.marr.u.fcFracVOF;
  k.fcFracVOF = uskView(frac);
  k.fracCount = static_cast<i32>(frac.span().size());
  k.FBV = uskView(c.fields.usFBV, ivof);
  k.mark = uskView(c.marr.u.clMapVOFCV);
  k.a = &v.a;
  k.geom = uskFaceKit(c);
  k.clgrad = &c.fields.clgrad;
  k.ivof = ivof;
  k.usgradbuf = &c.ugrid.grid.usgradbuf;
  k.clAUX = &c.marr.u.clAUX;
  k.usF4 = &c.fields.usF4;
  k.cas = &c.cas;
  k.os = c.tools.os;
  k.model = &c.model;
  k.firstStep = c.loop.NoStep <= 1;
  return k;
}

// A node's value is the mean of the cells around it, weighted by the inverse of their volume:
// volumes 1 and 2 with values 1 and 0.4 give (1 + 0.5·0.4)/1.5 = 0.8. The cells are reached
// through their faces, so a cell adds its share once for each visited face that touches the node.
void uskCellToNodesVOF(const UskVOFKit& k, int mode) {
  UskGrid& g = k.s->grid;
  const bool parallel = uskVOFSubDomLists(g);
  // The node array is taken with the length of rden_nodes and must hold at least that many
  // entries.
  std::span<float> den = g.rden_nodes.span(), nd(k.ndVOF.p, den.size());
  std::ranges::fill(nd, 0.0f);
  std::ranges::fill(den, 0.0f);
  std::ranges::fill(g.phi_nodes.span(), 0.0f);
  const UskView<float> ndV(nd.data(), 1), denV(den.data(), 1);
  // The factor lifts the share of a coarser cell next to a finer one. A cell of volume 8 beside
  // one of volume 1 gets 8·(1/8) = 1, the weight of the fine cell; a grid one cell thick in some
  // direction uses 4.
  const float F = g.NFX == 1 || g.NFY == 1 || g.NFZ == 1 ? 4.0f : 8.0f;
  // Cell `cell`'s share, times f, at the nodes of the list.
  const auto add = [&](const UskFaceNodes& nodes, i32 cell, float f) {
    const float w = 1.0f / g.cells(cell).Volume;
    const float val = cellValue(k, mode, cell);
    for (const i32 n : nodes) {
      // The list of nodes ends at the first zero.
      if (n == 0) break;
      ndV(n) += f * w * val;
      denV(n) += f * w;
    }
  };
  UskFaceNodes nodes;
  const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const UskFaceXYZ& r = g.facexyz(face);
    // A negative index still names a cell whose level is compared, but the tests below keep that
    // cell from adding a share.
    const std::int8_t LP = g.cells(std::abs(r.POS)).level, LN = g.cells(std::abs(r.NEG)).level;
    uskGetFaceXYZNodes(g, parallel, face, nodes);
    if (r.POS > 0) add(nodes, r.POS, LP < LN ? F : 1.0f);
    if (r.NEG > 0) add(nodes, r.NEG, LN < LP ? F : 1.0f);
  }
  for (i32 face = 1; face <= g.IFBS_L; ++face) {
    const i32 cell = g.facebs(face).Cell;
    if (g.usmatf(cell) == 0) continue;
    uskGetFaceBSNodes(g, parallel, face, nodes);
    add(nodes, cell, 1.0f);
  }
  const UskListView contact = uskContactFaceList(*k.s);
  for (i32 i = 1; i <= contact.size(); ++i) {
    const i32 face = contact.at(i);
    const UskFaceXYZ& r = g.facexyz(face);
    uskGetFaceXYZNodes(g, parallel, face, nodes);
    // Either side of a contact face may be solid or carry a negative index; only a cell with a
    // nonzero usmatf contributes.
    for (const i32 cell : {r.POS, r.NEG})
      if (cell > 0 && g.usmatf(cell) != 0) add(nodes, cell, 1.0f);
  }
  // Numerator and denominator are summed separately over the processes and divided afterwards.
  // Averaging finished node values would give wrong weights at nodes that several processes share.
  acSumAcrossProcsR4(*k.run, nd.data(), static_cast<i32>(nd.size()));
  acSumAcrossProcsR4(*k.run, den.data(), static_cast<i32>(den.size()));
  // The small addend turns a node that no cell reached into 0 instead of NaN.
  for (std::size_t n = 0; n < nd.size(); ++n) nd[n] = nd[n] / (den[n] + 1e-20f);
}

void uskInterpCellToNodes(const UskVOFKit& k, int mode) {
  uskCellToNodesVOF(k, mode);
}

void uskVOFVertToFace(const UskVOFKit& k) {
  const UskGrid& g = k.s->grid;
  // The face values come from the node values, so uskCellToNodesVOF has to run first; its mode
  // decides which time level the faces get.
  const UskVOFFracKit fk = uskVOFFracKit(g, k.ndVOF);
  UskVOFFaceLists lists;
  lists.inner = uskFaceList(*k.s, kUskPhaseSpace);
  lists.contact = uskContactFaceList(*k.s);
  lists.IFBS_L = g.IFBS_L;
  uskVOFVertToFace(fk, lists, k.fcFracVOF, k.fracCount, k.FBV);
}

// Sets four bits of a cell's mark from two sources: the side its nodes lie on, and whether VOF
// passes 0.5 between it and a neighbour. It therefore needs node values as well as the cell field,
// and the first loop must finish before the second because it clears the interface bit.
void uskMarkInterfaceVOF(const UskVOFKit& k) {
  UskGrid& g = k.s->grid;
  const bool parallel = uskVOFSubDomLists(g);
  const UskView<std::int32_t> mark = k.mark;
  const UskView<const float> nd = k.ndVOF;
  UskCellNodes nodes;
  for (i32 i = 1; i <= k.s->PhaseCells.size(); ++i) {
    i32 cell = 0;
    if (uskGetPhaseCell(*k.s, i, false, cell)) break;
    uskGetCellNodes(g, parallel, cell, nodes);
    i32 n = 0, kL = 0, k0 = 0, kG = 0;
    for (const i32 node : nodes) {
      if (node == 0) break;
      ++n;
      switch (acVofSide(nd(node))) {
        case 1:
          ++kL;
          break;
        case 0:
          ++k0;
          break;
        default:
          ++kG;
          break;
      }
    }
    // Only the four bits set here are cleared; other bits of the mark are kept.
    std::int32_t m = mark(cell) & ~kMarkBits;
    // With 8 nodes, 5 liquid and 3 gas give the mixed bit alone, and 8 gas nodes the gas bit
    // alone. With 6 liquid nodes and 2 on the dividing value the first two tests both hold, so the
    // mark gets 2 and 4.
    if (n != kG && n != kL) m |= kMarkMixed;
    if (n == kL + k0) m |= kMarkLiquid;
    if (n == kG) m |= kMarkGas;
    mark(cell) = m;
  }
  const UskListView flow = uskFaceList(*k.s, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const i32 P = g.posCell(face), N = g.negCell(face);
    const float vP = static_cast<float>(k.vof(P)), vN = static_cast<float>(k.vof(N));
    // The product is negative when the cells lie on opposite sides: 0.7 and 0.4 give 0.2·(−0.1) =
    // −0.02. A cell at exactly 0.5 makes it 0, which marks both cells whatever the other holds.
    if ((vP - 0.5f) * (vN - 0.5f) <= 0.0f) {
      mark(P) |= kMarkInterface;
      mark(N) |= kMarkInterface;
    }
  }
  // Boundary faces can carry a flag that marks their cell without any test of its value.
  for (i32 face = 1; face <= g.IFBS_L; ++face)
    if (g.facebs(face).flags & kUskFaceVOFMark) mark(g.facebs(face).Cell) |= kMarkInterface;
  // The exchange comes last, so that it carries the finished marks, the interface bits of both
  // face loops included.
  if (k.run->IsParallel)
    uskIntExchange(g, {mark.p, static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1)});
}

// Gauss-Green gradient: the face values times the area vectors are summed over a cell and divided
// by its volume. A nonzero mode interpolates VOF linearly between the two cells, mode 0 takes the
// stored face fractions.
void uskGradVOFGauss(HcContext& c, int mode) {
  const UskGrid& g = c.ugrid.grid;
  const i32 ivof = c.cas.PhiIdx.IVOF;
  const cf::Array<double, 2>& F8 = c.fields.usF8;
  const cf::Array<float, 2>& frac = c.marr.u.fcFracVOF;
  cf::Array<double, 3>& G = c.fields.clgrad;
  const auto grad = [&](i32 cell) { return &G(1, cell, ivof); };
  const UskListView& cells = c.ugrid.PhaseCells;
  for (i32 i = 1; i <= cells.size(); ++i) std::fill_n(grad(cells.at(i)), 3, 0.0);
  const auto addTo = [](double* gr, double s, float A, const UskVec3& n) {
    for (std::size_t d = 0; d < 3; ++d) gr[d] += s * A * n[d];
  };
  const UskListView flow = uskFaceList(c.ugrid, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const UskFaceXYZ& r = g.facexyz(face);
    const i32 P = g.posCell(face), N = g.negCell(face);
    const double t = r.Weight;
    // The weight belongs to the NEG cell: t = 0.25 with N = 1 and P = 0.2 gives 0.25 + 0.15 = 0.4.
    const double s = mode != 0 ? t * F8(N, ivof) + (1.0 - t) * F8(P, ivof) : frac(face, 1);
    // The normal points from NEG to POS, out of the first and into the second, hence the opposite
    // signs.
    addTo(grad(N), s, r.Area, r.Normal);
    addTo(grad(P), -s, r.Area, r.Normal);
  }
  const UskListView contact = uskContactFaceList(c.ugrid);
  for (i32 i = 1; i <= contact.size(); ++i) {
    const i32 face = contact.at(i);
    const UskFaceXYZ& r = g.facexyz(face);
    const i32 fluid = (r.CycFlags & kUskCycContactFlowPOS) ? g.posCell(face) : g.negCell(face);
    // There is no second fluid cell to interpolate with at a contact face, so the fluid cell's own
    // value stands in for the face value.
    const double s = mode != 0 ? F8(fluid, ivof) : frac(face, 1);
    addTo(grad(fluid), -s, r.Area, r.Normal);
  }
  const cf::Array<double, 2>& FBV = c.fields.usFBV;
  for (i32 face = 1; face <= g.IFBS_L; ++face) {
    const UskFaceBS& r = g.facebs(face);
    addTo(grad(r.Cell), -FBV(face, ivof), r.Area, r.Normal);
  }
  if (g.cylindrical())
    for (i32 i = 1; i <= cells.size(); ++i) {
      const i32 cell = cells.at(i);
      // The face areas of a cylindrical cell do not cancel in the radial direction. Taking off
      // this area times the cell's value lets a uniform field keep a zero gradient.
      grad(cell)[0] -= g.usAREA_ZR_2D(cell) * F8(cell, ivof);
    }
  for (i32 i = 1; i <= cells.size(); ++i) {
    i32 cell = 0;
    // Only own cells are divided by their volume; the others hold partial sums, which the exchange
    // below replaces with the owner's gradient.
    if (uskGetPhaseCell(c.ugrid, i, false, cell)) break;
    double* gr = grad(cell);
    const double V = g.cells(cell).Volume;
    for (std::size_t d = 0; d < 3; ++d) gr[d] /= V;
  }
  if (c.run.IsParallel) uskExchangeGrad(c, ivof);
}

// The flux goes wholly to the right-hand side and both neighbour coefficients stay 0, so
// convection is explicit. F = 2 and f = 0.5 take 1 from NEG and give 1 to POS; the return value 2
// counts the amount once for each cell.
double uskFluxVOFFace(const UskFluxVOFKit& k, i32 face) {
  const UskGrid& g = *k.g;
  k.sys.Apos(face) = 0.0;
  k.sys.Aneg(face) = 0.0;
  const double flux = faceFlux(k, face);
  k.sys.Rp(g.negCell(face)) -= flux;
  k.sys.Rp(g.posCell(face)) += flux;
  return 2.0 * std::abs(flux);
}

double uskFluxVOF(const UskFluxVOFKit& k) {
  double S = 0;
  for (i32 face = 1; face <= k.g->IFXYZ_P; ++face) S += uskFluxVOFFace(k, face);
  return S;
}

// ---- mixture properties, area density, balances ------------------------------------------

void uskCalcVOFPropsCells(const UskVOFPropKit& k) {
  for (i32 i = 1; i <= k.cells.size(); ++i) {
    const i32 cell = k.cells.at(i);
    float a = k.smoothed ? k.smoothed(cell) : static_cast<float>(k.vof(cell));
    float b;
    // Values outside 0..1 are limited before mixing, and NaN is taken as pure liquid, so density
    // and viscosity remain finite.
    if (a >= 1.0f || std::isnan(a)) {
      a = 1.0f;
      b = 0.0f;
    } else if (a > 0.0f) {
      b = 1.0f - a;
    } else {
      a = 0.0f;
      b = 1.0f;
    }
    // Density mixes linearly: 1000 and 1 at a = 0.25 give 250.75. uskVOFBalance inverts this line
    // to get the old VOF back, so the two must change together.
    k.RhoG(cell) = k.DensFLU * a + k.DensGAS * b;
    // Viscosity is the harmonic mean: 1 and 3 at a = 0.5 give 1/(0.5 + 0.1667) = 1.5. The small
    // addends allow a viscosity of 0.
    k.NuG(cell) = 1.0f / (a / (k.ViscFLU + 1e-20f) + b / (k.ViscGAS + 1e-20f));
  }
}

void uskCalcVOFProps(HcContext& c, UskVOFState& v) {
  uskCalcVOFPropsCells(propKit(c, v));
  // The thermal properties follow the same mixture and are renewed only when temperature is
  // solved.
  if (heatCoupled(c)) v.steps->uskCalcThermPropVOF(c, v);
}

void uskCalcA2V(const UskGrid& g, const UskGradView& grad, UskView<float> A2V) {
  // The loop also covers the cells beyond the own ones, so the gradient must have been exchanged
  // before.
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const double* gr = grad.at(cell);
    float s = 0.0f;
    for (std::size_t d = 0; d < 3; ++d) {
      const float x = static_cast<float>(gr[d]);
      s += x * x;
    }
    // The length of the VOF gradient serves as interface area per volume.
    A2V(cell) = std::sqrt(s);
  }
}

// Writes the imbalance of each cell into user variables found by their names; mode 1 belongs to
// the solve, mode 2 to the end of the time step. Each variable gathers the net inflow over the
// faces, then the storage term and the phase-change source, and is divided by a mean flux.
void uskVOFBalance(HcContext& c, UskVOFState& v, int mode) {
  const ft::OsRule os = c.tools.os;
  const auto find = [&](const char* name) { return acFindSavedUserVar(c.cas, os, name); };
  // The user variables of the mode: VOF, smoothed, volume, mass (0: absent).
  i32 uVOF, uSMO = 0, uVol, uMass = 0;
  if (mode == 1) {
    uVOF = find("bal_vof_tru");
    uSMO = find("bal_vof_smo");
    uVol = find("bal_volume_flux");
  } else {
    uVOF = find("bal_vof_tru_time");
    uVol = find("bal_volume_time");
    uMass = find("bal_mass_time");
  }
  // A case that defines none of the variables pays nothing beyond the name search.
  if (uVOF == 0 && uSMO == 0 && uVol == 0 && uMass == 0) return;
  const UskGrid& g = c.ugrid.grid;
  cf::Array<float, 2>& U = c.fields.usF4;
  // An absent variable gives an empty view, which the tests below and the helper add treat as
  // nothing to do.
  const auto column = [&](i32 u) { return u == 0 ? UskView<float>{} : uskView(U, u); };
  const UskView<float> bVOF = column(uVOF), bSMO = column(uSMO), bVol = column(uVol),
                       bMass = column(uMass);
  for (const UskView<float>* b : {&bVOF, &bSMO, &bVol, &bMass})
    if (*b)
      for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) (*b)(cell) = 0.0f;
  const auto add = [](const UskView<float>& b, i32 cell, double x) {
    if (b) b(cell) += static_cast<float>(x);
  };
  // The sums start just above zero, so a flow at rest does not divide by 0.
  float Hv = 1e-28f, Hm = 1e-28f;
  const UskWorkArrays& w = c.uskWork;
  const UskView<const double> Vol = uskView(w.fcVolflow), Mfl = uskView(w.fcMflow);
  const UskView<const float> frac = uskView(std::as_const(c.marr.u.fcFracVOF));
  const UskView<const float> SMO = uskView(std::as_const(v.a.clVOF_SMO));
  const UskListView flow = uskFaceList(c.ugrid, kUskPhaseFlow);
  for (i32 i = 1; i <= flow.size(); ++i) {
    const i32 face = flow.at(i);
    const i32 P = g.posCell(face), N = g.negCell(face);
    // The mass flux array is optional; without it the mass fluxes count as 0.
    const double F = Vol(face), M = Mfl ? Mfl(face) : 0.0;
    const double f = frac(face);
    const double t = g.facexyz(face).Weight;
    add(bVol, N, -F);
    add(bVol, P, F);
    add(bVOF, N, -F * f);
    add(bVOF, P, F * f);
    if (bSMO) {
      const double s = (1.0 - t) * SMO(P) + t * SMO(N);
      add(bSMO, N, -F * s);
      add(bSMO, P, F * s);
    }
    add(bMass, N, -M);
    add(bMass, P, M);
    Hv += static_cast<float>(std::abs(F));
    Hm += static_cast<float>(std::abs(M));
  }
  const i32 ivof = c.cas.PhiIdx.IVOF;
  const UskView<const float> VBV = uskView(w.fcVolFlowBV);
  for (i32 face = 1; face <= g.IFBS_L; ++face) {
    const i32 cell = g.facebs(face).Cell;
    if (g.usmatf(cell) == 0) continue;
    const double F = VBV(face), val = c.fields.usFBV(face, ivof);
    // Boundary volume fluxes count positive into the cell, so they are added without a change of
    // sign.
    add(bVol, cell, F);
    add(bVOF, cell, F * val);
    add(bSMO, cell, F * val);
    Hv += static_cast<float>(std::abs(F));
  }
  const AcUskModelArrays& m = c.marr.u;
  const UskListView cells = uskCellList(c.ugrid, kUskPhaseFlow);
  const float N = static_cast<float>(cells.size());
  // The scale is the mean absolute flux per listed cell: a sum of 50 over 100 cells gives 0.5, and
  // an imbalance of 0.005 is then stored as 0.01.
  const double S = Hv / N, Sm = Hm / N;
  const double dt = c.tgrid.dTime;
  const double rF = c.model.DensFLU, rG = c.model.DensGAS;
  const UskView<const float> mass = uskView(std::as_const(v.a.clVOF_MASS_CV));
  const UskView<const float> e = uskView(m.Porous), e0 = uskView(m.PorousOld);
  for (i32 i = 1; i <= cells.size(); ++i) {
    i32 cell = 0;
    if (uskGetListCell(cells, g.IsCVL, i, false, cell)) break;
    const double V = g.cells(cell).Volume, q = mass ? mass(cell) : 0.0;
    const double en = uskAt1(e, cell), eo = uskAt1(e0, cell);
    // A mass q that condenses adds q/rF of liquid and removes q/rG of gas. With densities 1000 and
    // 1 and q = 2 the volume changes by 2·(0.001 − 1) = −1.998.
    if (bVol) bVol(cell) = static_cast<float>((bVol(cell) + (1.0 / rF - 1.0 / rG) * q) / S);
    if (bVOF) {
      const double a = c.fields.usF8(cell, ivof), a0 = c.fields.usF8OLD(cell, ivof);
      // Zero when storage matches inflow: V = 1, Δt = 0.1 and porosity 1 with VOF rising from 0.3
      // to 0.35 give −0.5, which cancels a net inflow of 0.5.
      bVOF(cell) = static_cast<float>((bVOF(cell) + V / dt * (eo * a0 - en * a) + q / rF) / S);
    }
    if (bSMO) {
      // No old smoothed field is kept, so it is recovered from the old density: 250.75 with
      // densities 1000 and 1 gives 249.75/999 = 0.25. The two densities must differ.
      const double old = (m.RhoGold(cell, 1) - rG) / (rF - rG);
      bSMO(cell) =
          static_cast<float>((bSMO(cell) + V / dt * (eo * old - en * SMO(cell)) + q / rF) / S);
    }
    if (bMass)
      bMass(cell) = static_cast<float>(
          (bMass(cell) + V / dt * (eo * m.RhoGold(cell, 1) - en * m.RhoG(cell, 1))) / Sm);
  }
}

void uskVOFPropInit(HcContext& c, UskVOFState& v) {
  // The smoothed field has to exist before the properties are mixed from it; with unsmoothed
  // properties this step can be left out.
  if (c.model.IsSMO_VOFPROP) v.steps->uskSmoothVOF(c, v);
  uskCalcVOFProps(c, v);
}

void uskAllocVOF_CICSAM(HcContext& c) {
  AcModel& m = c.model;
  if (!m.IsVOFModel || !isCICSAM(m)) return;
  const UskRanges& r = c.uskr;
  StkRegistry& reg = c.marr.reg;
  AcUskModelArrays& a = c.marr.u;
  // The registry knows this array as fcFracVOF, although the member is fcFracVOFPrev; the release
  // below has to use the same name.
  uskAllocFaceArrayR4(c, reg, r, "fcFracVOF", a.fcFracVOFPrev, true);
  uskAllocCellArrayR8(c, reg, r, "clBP_CICSAM", a.clBP_CICSAM, true);
  uskAllocFaceArrayR8(c, reg, r, "fcBeta_CICSAM", a.fcBeta_CICSAM, true);
  // The mean volume of the grid's cells, the own ones of every process, flow and structure.
  const UskGrid& g = c.ugrid.grid;
  double sum = 0;
  // Only own cells are summed, so that the total over the processes counts each cell once.
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) sum += g.cells(cell).Volume;
  if (c.run.IsParallel) mpSUM_8(sum);
  const double mean = sum / g.NoCells;
  // The threshold scales as one over a cell length, like a gradient of VOF. A mean volume of 0.001
  // has a length of about 0.1 and gives about 1e-7.
  m.D_ZERO_GRAD = 1e-8 / std::pow(mean, static_cast<double>(0.3333f));
}

void uskFreeVOF_CICSAM(StkRegistry& reg, AcUskModelArrays& a) {
  uskFreeArray(reg, "fcFracVOF", a.fcFracVOFPrev);
  uskFreeArray(reg, "clBP_CICSAM", a.clBP_CICSAM);
  uskFreeArray(reg, "fcBeta_CICSAM", a.fcBeta_CICSAM);
}

// ---- the step ------------------------------------------------------------------------------

void uskSolveVOF(HcContext& c, UskVOFState& v) {
  const AcModel& m = c.model;
  if (isCICSAM(m)) {
    v.steps->uskStepVOF_CICSAM(c, v);
    return;
  }
  const AcRun& run = c.loop;
  const i32 ivof = c.cas.PhiIdx.IVOF;
  TPhiInfo& p = selectVOF(c);
  const std::string name = ft::trimr(p.Name);
  uskInfoSelectCell(c);
  const VOFTrace trace{c, c.udebug.InfoCell};
  const UskVOFKit vk = uskVOFKit(c, v);
  // Comes before the early return below and does its own test of the sweep number.
  phaseChangePrep(c, v, vk);
  // With ONESWEEP the field is solved in the first sweep only. Later sweeps report it as solved
  // and renew just the thermal properties, since the temperature may have changed.
  if (ft::trimr(m.SweepVOFModelID) == "ONESWEEP" && run.iSweep >= 2) {
    p.IsSolvedEarly = true;
    if (heatCoupled(c)) v.steps->uskCalcThermPropVOF(c, v);
    return;
  }

  UskGridService& s = c.ugrid;
  UskWorkArrays& w = c.uskWork;
  const UskGrid& g = s.grid;
  UskSystem sys;
  {
    ProfTimer t(c, "ClearCoef::", name, 2);
    sys = clearVOFSystem(c, p);
  }
  // Starts slightly above zero because the sum becomes the reference of the total residual.
  double S = 1e-40;
  {
    ProfTimer t(c, "TransTERM::", name, 2);
    const AcUskModelArrays& ma = c.marr.u;
    const UskView<const float> e = uskView(ma.Porous), e0 = uskView(ma.PorousOld);
    const double dt = c.tgrid.dTime;
    for (i32 i = 1; i <= s.PhaseCells.size(); ++i) {
      i32 cell = 0;
      if (uskGetPhaseCell(s, i, false, cell)) break;
      const double V = g.cells(cell).Volume, en = uskAt1(e, cell), eo = uskAt1(e0, cell);
      // The system is solved for a correction to the current value, so the right-hand side holds
      // old minus current. With V = 1, Δt = 0.1, porosity 1, old 0.3 and current 0.35, Rp gets
      // −0.5 and Ap gets 10, which alone would correct by −0.05.
      const double d =
          (eo * c.fields.usF8OLD(cell, ivof) - en * c.fields.usF8(cell, ivof)) * V / dt;
      sys.Rp(cell) += d;
      sys.Ap(cell) += en * V / dt;
      S += std::abs(d);
      if (cell == trace.cell)
        trace.time(en, c.fields.usF8OLD(cell, ivof), c.fields.usF8(cell, ivof), d, sys.Rp(cell));
    }
  }
  {
    ProfTimer t(c, "Cell2Vert::", name, 2);
    // The node values, and through them the face fractions, come from the old level, which makes
    // the fluxes below explicit in time.
    uskInterpCellToNodes(vk, 1);
  }
  {
    ProfTimer t(c, "Vert2Face::", name, 2);
    uskVOFVertToFace(vk);
  }
  {
    ProfTimer t(c, "FluxVOF::", name, 2);
    UskFluxVOFKit k{&g, sys, uskView(std::as_const(w.fcVolflow)),
                    uskView(std::as_const(c.marr.u.fcFracVOF))};
    // Each face's flux enters the reference twice, beside the absolute time terms of the cells.
    S += uskFluxVOF(k);
    trace.fluxes(k, v);
  }
  c.res.CurRefTotRes = S;
  uskAddBoundaryConds(c);
  uskAddSources(c);
  fixedResiduals(p);
  // The largest entry is searched after boundary conditions and sources, when the right-hand side
  // is complete.
  const i32 top = maxResCell(s, sys.Rp);
  uskKeepMaxResCell(c, top);
  uskLogMaxRes(c, 1, top);
  trace.beforeSolve(sys);
  {
    ProfTimer t(c, "RunLES::", name, 2);
    // The face fluxes left no neighbour coefficients, so a point solver is enough; uskAddCOR then
    // adds the correction to the field.
    acSolvePointJacobi(c);
    uskAddCOR(c);
    acCalcPHIResidual(c, 2);
    // Set again because the residual routine has just run on the same record; the fixed values are
    // what the convergence test of the sweep should see.
    fixedResiduals(p);
    p.MaxCor = kVOFResidual;
    p.Err = static_cast<float>(kVOFResidual);
  }
  if (trace.on()) trace.afterSolve(c.fields.usF8(trace.cell, ivof));
  {
    ProfTimer t(c, "AfterSolve::", name, 2);
    v.steps->uskCalcVOFFlux(c, v);
  }
  uskMarkInterfaceVOF(vk);
  // The gradient comes before the area density, which is its length, and uses the interpolated
  // cell values rather than the face fractions of the old level.
  uskGradVOFGauss(c, 1);
  uskCalcA2V(g, uskGradView(c.fields.clgrad, ivof), uskView(v.a.clVOF_A2V));
  uskSetZeroGradBound(c, ivof);
  {
    ProfTimer t(c, "Smooth::", name, 2);
    v.steps->uskSmoothVOF(c, v);
  }
  {
    ProfTimer t(c, "Prop_Curv::", name, 2);
    // The properties may be mixed from the smoothed field, and the gradient after them is that of
    // the smoothed field, so both wait for the smoothing above.
    uskCalcVOFProps(c, v);
    v.steps->uskCalcGradVOF_SMO(c, v);
    v.steps->uskCalcCurvVOF(c, v);
  }
  // Leaves node values of the new field behind, replacing those of the old level used for the
  // fluxes.
  uskCellToNodesVOF(vk, 2);
  uskVOFBalance(c, v, 1);
}

// ---- the CICSAM step -----------------------------------------------------------------------

namespace {

// What the plain variant repeats before each later update: the right-hand side back to the
// boundary and source terms of the current VOF (the Courant numbers in the coefficients kept),
// and the corrected gradient of VOF.
class CICSAMTerms : public UskCICSAMTerms {
 public:
  // Keeps references to the kit and the system, which are locals of the step, so the object must
  // not outlive that call.
  CICSAMTerms(HcContext& c, const UskVOFKit& vk, const UskSystem& sys) : c(c), vk(vk), sys(sys) {}
  void terms() override {
    const UskGrid& g = c.ugrid.grid;
    const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
    // The Courant numbers live in the storage of Ap, to which boundary conditions and sources may
    // add their coefficients. They are saved here and put back below, or the next β would be
    // formed from changed numbers.
    courant.assign(sys.Ap.p, sys.Ap.p + n);
    // Without clearing, the terms of the previous iteration would be counted a second time.
    std::fill_n(sys.Rp.p, n, 0.0);
    uskAddBoundaryConds(c);
    uskAddSources(c);
    std::ranges::copy(courant, sys.Ap.p);
  }
  void gradient() override { uskGradVOFCorr(vk); }

 private:
  HcContext& c;
  const UskVOFKit& vk;
  const UskSystem& sys;
  std::vector<double> courant;
};

// The trace file of the cell INFO.CELLID, "<case>_time_cell_<id>.dat": its header line only,
// written by process 0 at the first step that names a cell.
void cicsamTraceFile(HcContext& c, UskVOFState& v) {
  std::int32_t id = 0;
  if (v.cicsamTraced || !acGetISpeDat(c.cas.SpeDat, c.tools.os, "INFO.CELLID", id) || id == 0)
    return;
  // Set before the process test, so that every process stops asking after the first hit although
  // only process 0 writes.
  v.cicsamTraced = true;
  if (c.run.MyID != 0) return;
  acOpenUserFile(c, kLuTextOut,
                 ft::trimr(c.main.CaseBase) + "_time_cell_" + std::to_string(id) + ".dat");
  if (!c.units.isOpen(kLuTextOut)) return;
  acWriteUnitChar(c, kLuTextOut, " iTime Time  VOF  VOF_TRU  TG  QV");
  acCloseUnitChecked(c, kLuTextOut);
}

UskCICSAMKit cicsamKit(HcContext& c, const UskSystem& sys, const TPhiInfo& p) {
  UskCICSAMKit k;
  const AcModel& m = c.model;
  const i32 ivof = c.cas.PhiIdx.IVOF;
  AcUskModelArrays& a = c.marr.u;
  UskWorkArrays& w = c.uskWork;
  k.s = &c.ugrid;
  k.run = &c.run;
  k.vof = uskView(c.fields.usF8, ivof);
  k.vofOld = uskView(std::as_const(c.fields.usF8OLD), ivof);
  k.grad = uskGradView(c.fields.clgrad, ivof);
  k.fcVolflow = uskView(std::as_const(w.fcVolflow));
  k.fcVolFlowBV = uskView(std::as_const(w.fcVolFlowBV));
  k.fcFracVOF = uskView(a.fcFracVOF);
  k.fcFracVOFPrev = uskView(std::as_const(a.fcFracVOFPrev));
  k.fcBeta = uskView(a.fcBeta_CICSAM);
  k.clBP = uskView(a.clBP_CICSAM);
  // C and Ap are one array. What boundary conditions and sources put into Ap is the starting value
  // of the outflow sum, so both must be added before the Courant numbers are formed.
  k.C = sys.Ap;
  k.Rp = sys.Rp;
  k.mark = uskView(std::as_const(a.clMapVOFCV));
  // The variable is optional; when it is missing the view stays empty and the update writes no
  // unlimited values.
  const i32 tru = acFindUserVar(c.cas, c.tools.os, "iVOF_TRU");
  if (tru != 0) k.vofTru = uskView(c.fields.usF4, tru);
  k.dt = c.tgrid.dTime;
  k.D_ZERO_GRAD = m.D_ZERO_GRAD;
  k.KgammaCICSAM = m.KgammaCICSAM;
  k.CoefCompressVOF = m.CoefCompressVOF;
  k.ubbink = m.IsUseBetaF_UBbink;
  k.compress = m.IsCompressTerm;
  k.firstStep = c.loop.NoStep <= 1;
  k.MaxIter = p.MaxIter;
  k.Relax = p.Relax;
  k.Eps = p.Eps;
  return k;
}

}  // namespace

// The explicit step: right-hand side, Courant numbers, update iterations, bounding, then the
// derived fields. Its order matters, because Ap is reused for the Courant numbers and the bounding
// reads marks that are renewed only after it.
void UskVOFSteps::uskStepVOF_CICSAM(HcContext& c, UskVOFState& v) {
  const AcModel& m = c.model;
  const i32 ivof = c.cas.PhiIdx.IVOF;
  TPhiInfo& p = selectVOF(c);
  uskInfoSelectCell(c);
  cicsamTraceFile(c, v);
  const UskVOFKit vk = uskVOFKit(c, v);
  phaseChangePrep(c, v, vk);
  // The update runs once per time step, in its first sweep.
  if (c.loop.iSweep >= 2) {
    p.IsSolvedEarly = true;
    if (heatCoupled(c)) v.steps->uskCalcThermPropVOF(c, v);
    return;
  }
  const UskSystem sys = clearVOFSystem(c, p);
  uskAddBoundaryConds(c);
  uskAddSources(c);
  const UskCICSAMKit k = cicsamKit(c, sys, p);
  const UskCourantVOF co = uskCourantVOF_CICSAM(k);
  AcUskModelArrays& a = c.marr.u;
  // Saves the face fractions of the step's start before the iterations overwrite them; the plain
  // variant averages both sets.
  std::ranges::copy(std::as_const(a.fcFracVOF).span(), a.fcFracVOFPrev.span().begin());
  CICSAMTerms terms(c, vk, sys);
  std::int32_t NoIter = 0, NoCorr = 0;
  double change = 0;
  if (m.IsUseBetaF_UBbink) {
    // Here β is computed once, from the field at the start of the step, because the iterations of
    // this variant neither renew it nor the gradient.
    uskGradVOFCorr(vk);
    uskBetaVOF_CICSAM(k);
    uskIterVOF_CICSAM(k, terms, NoIter, change);
    for (std::int32_t pass = 1; pass <= m.MAX_VOFCOR_ITER; ++pass) {
      // The count is summed over the processes, so they leave the loop together. A corrected β
      // needs a new set of iterations, which again start from the old time level.
      if (uskCorrBetaUbbink(k) == 0) break;
      ++NoCorr;
      std::int32_t n = 0;
      uskIterVOF_CICSAM(k, terms, n, change);
      // The reported count is the largest of the passes, not their sum: 3, 5 and 2 iterations give
      // 5.
      NoIter = std::max(NoIter, n);
    }
  } else {
    uskIterVOF_CICSAM(k, terms, NoIter, change);
  }
  c.solver.VofCourantAll = co.CoMax;
  c.solver.VofCourantFS = co.CoInt;
  c.loop.set.CicsamIter = NoIter;
  c.loop.set.VofCorrStep = NoCorr;
  // The step line shows the correction passes of the Ubbink variant.
  c.loop.set.IsVofSubStep = m.IsUseBetaF_UBbink;
  // The residual record: the largest change of the last update over references 1.
  const double r = static_cast<float>(change);
  p.LESIter = 1;
  p.BegRes = p.EndRes = p.FinalRelRes = 0;
  p.MaxRes = p.TotRes = p.MaxCor = r;
  p.RefMax = p.RefTot = p.RefCor = 1.0;
  p.IsSolvedEarly = true;
  // Bounding comes before the node values, marks and gradient, so that these are taken from the
  // final field. The marks need the new node values and therefore follow them.
  uskClipVOF_CICSAM(k);
  uskCellToNodesVOF(vk, 2);
  uskMarkInterfaceVOF(vk);
  uskGradVOFCorr(vk);
  uskCalcA2V(c.ugrid.grid, uskGradView(c.fields.clgrad, ivof), uskView(v.a.clVOF_A2V));
  uskSetZeroGradBound(c, ivof);
  v.steps->uskSmoothVOF(c, v);
  uskCalcVOFProps(c, v);
  v.steps->uskCalcGradVOF_SMO(c, v);
  v.steps->uskCalcCurvVOF(c, v);
}

// ---- the model ---------------------------------------------------------------------------

namespace {

// The force's kit of the context and the model's arrays.
UskVOFForceKit forceKit(HcContext& c, UskVOFState& v) {
  UskVOFForceKit k;
  const AcModel& m = c.model;
  const AcIntSources& src = c.cas.Src;
  const i32 ivof = c.cas.PhiIdx.IVOF;
  k.g = &c.ugrid.grid;
  k.geom = uskFaceKit(c);
  k.gravity = src.ArxForce == 3;
  // A surface tension coefficient of 1e-10 or less counts as none and switches the term off.
  k.tension = m.SigmaFG > 1e-10f;
  k.DensFLU = m.DensFLU;
  k.DensGAS = m.DensGAS;
  k.SigmaFG = m.SigmaFG;
  k.grav = {src.AGravX, src.AGravY, src.AGravZ};
  k.xr = {m.CenterVOFGravCX, m.CenterVOFGravCY, m.CenterVOFGravCZ};
  k.smoothed = m.IsSMO_VOFPROP;
  k.SMO = uskView(std::as_const(v.a.clVOF_SMO));
  k.lo = c.uskr.IpCVF;
  // The address of the first entry may be taken only when the array exists and has at least one
  // cell; otherwise the pointer stays unset.
  if (v.a.clVOF_GRAD.allocated() && c.uskr.IpCVL >= c.uskr.IpCVF)
    k.GRAD = &v.a.clVOF_GRAD(1, k.lo, 1);
  k.VOF = uskView(std::as_const(c.fields.usF8), ivof);
  k.vofGrad = uskGradView(c.fields.clgrad, ivof);
  k.CURV = uskView(std::as_const(v.a.clVOF_CURV));
  k.por = uskView(std::as_const(c.marr.u.Porous));
  return k;
}

// Joins the VOF solver to the run. afterRead stores the index of the variable, and an index of 0
// turns the later hooks for stepping and forces into no-ops. The force kit consists of views, so
// it is taken again before the time loop and before each sweep.
class VOFModel : public AcNamedModel,
                 public AcRunEvents,
                 public AcVarSolver,
                 public AcTermModel,
                 public AcFaceForce {
 public:
  VOFModel() : AcNamedModel("VOF") {}
  void afterRead(HcContext& c) override {
    const AcPhiIndex& x = c.cas.PhiIdx;
    IVOF = x.IVOF;
    UG = {x.IUGX, x.IUGY, x.IUGZ};
  }
  void afterGrid(HcContext& c) override {
    if (IVOF == 0) return;
    acAllocVOFArrays(c, state.a);
    uskAllocVOF_CICSAM(c);
    const AcModel& m = c.model;
    // Phase change is still to come.
    if (m.IsVOFMassTransf)
      acStopNotAvailable(c, "uskVOFMassTransfer",
                         "ModelMassTransfVOF=" + ft::trimr(m.ModelMassTransfVOF));
  }
  void beforeTimeLoop(HcContext& c) override {
    if (IVOF == 0) return;
    // The mixture properties must be ready before the first sweep, since the solve renews them
    // only at its end.
    uskVOFPropInit(c, state);
    takeForce(c);
  }
  void beforeSweep(HcContext& c) override {
    if (IVOF != 0) takeForce(c);
  }
  void afterTimeStep(HcContext& c) override {
    if (IVOF != 0) uskVOFBalance(c, state, 2);
  }
  void finish(HcContext& c) override {
    acFreeVOFArrays(state.a);
    uskFreeVOF_CICSAM(c.marr.reg, c.marr.u);
  }
  bool solves(i32 iphi) const override { return IVOF != 0 && iphi == IVOF; }
  void solve(HcContext& c, i32) override { uskSolveVOF(c, state); }

  // The cell forms of the force: into the body forces' cells when they carry it but not at the
  // faces, else into the momentum sources when the body forces do not carry it at all.
  bool addsTo(i32 iphi) const override { return IVOF != 0 && component(iphi) != 0; }
  void addTerms(const UskTermInputs& in, const UskSystem& sys) override {
    // Callers have to ask addsTo first: for another variable the component is 0 and the index
    // below would fall outside the array.
    const int p = component(in.iphi);
    const UskView<float> user = forcePlus[static_cast<std::size_t>(p - 1)];
    if (in.forceSplit) {
      if (body && !byFace) uskVOFForceSources(force, p, in, user);
    } else if (!body) {
      uskVOFForceSourceComp(force, p, in, sys, user);
    }
  }
  void faceForce(i32 face, const std::array<double, 3>& d, double& normal, double& s) override {
    if (cicsam) {
      // out1 is the jump over d·A: times the area it is the jump over d·n, as below.
      float out1 = 0, out2 = 0;
      uskVOFFaceForceCICSAM(force, face, d, out1, out2);
      normal = double{out1} * force.g->facexyz(face).Area;
      s = out2;
      return;
    }
    // The face value along d per normal distance, as the face flux takes the pressure
    // difference of the cells: φf·(α(P) − α(N))/(d·n).
    const std::array<double, 3> F = uskVOFFaceForce(force, face, d);
    const UskVec3& n = force.g->facexyz(face).Normal;
    s = F[0] * d[0] + F[1] * d[1] + F[2] * d[2];
    // F = (3, 0, 0), d = (2, 1, 0) and n = (1, 0, 0) give s = 6 and a normal value of 6/2 = 3. The
    // cell distance must not lie in the plane of the face, or the divisor is 0.
    normal = s / (d[0] * n[0] + d[1] * n[1] + d[2] * n[2]);
  }
  double faceForceCorr(i32 face, double wP, double wN, double r,
                       const std::array<double, 3>& d) override {
    return uskVOFFaceForceCorr(force, face, wP, wN, r, d);
  }

 private:
  // 1, 2, 3 for the velocity components X, Y, Z, 0 for other variables.
  int component(i32 iphi) const {
    // A velocity component that the case does not solve has index 0 and is passed over, so it
    // cannot match.
    for (std::size_t d = 0; d < 3; ++d)
      if (UG[d] != 0 && iphi == UG[d]) return static_cast<int>(d) + 1;
    return 0;
  }
  // The force's kit, the way the run carries it and the user variables "force_plus_x/y/z".
  void takeForce(HcContext& c) {
    force = forceKit(c, state);
    body = c.ubody.IsBodyForceVOF;
    byFace = c.ubody.IsBodyForceVOF_byFACE;
    cicsam = isCICSAM(c.model);
    static constexpr std::array<const char*, 3> kNames{"force_plus_x", "force_plus_y",
                                                       "force_plus_z"};
    for (std::size_t d = 0; d < 3; ++d) {
      const i32 u = acFindUserVar(c.cas, c.tools.os, kNames[d]);
      // An empty view is stored when the variable is missing, which also clears the one from an
      // earlier call.
      forcePlus[d] = u != 0 ? uskView(c.fields.usF4, u) : UskView<float>{};
    }
  }

  i32 IVOF = 0;
  std::array<i32, 3> UG{};
  UskVOFState state;
  UskVOFForceKit force;
  bool body = false, byFace = false, cicsam = false;
  std::array<UskView<float>, 3> forcePlus{};
};

}  // namespace

std::shared_ptr<AcNamedModel> uskVOFModel() {
  return std::make_shared<VOFModel>();
}

}  // namespace hc
