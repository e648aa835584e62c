// The correction of over- and underfilled cells after the explicit VOF step on the unstructured
// grid (the step's "AfterSolve::", core/vof/uskVOF.h): pass after pass the cells that break a
// rule are set to their bound and their excess or deficit of liquid goes to the cells downstream
// of them in proportion to the volume flux leaving through each face; the face fraction of each
// face involved is corrected by the same volume, so the fluxes agree with the corrected field.
//
// The passes, by the number they write into the user variable VOF_iGO:
//   1 NoOvFI  VOF > 1                       2 NoOvDe  VOF < 0
//   3 UnFi    VOF < 1, every node liquid    4 UnDe    VOF > 1e-5, every node gas
//   5 NoZERO  |VOF| near 0, nodes gas: 0    6 NoONE   VOF near 1, nodes liquid: 1
// Passes 1 to 4 decide from a snapshot of VOF taken at their start (clAUX, TsuiSnapshot) and
// the eligible outflow sum of each cell (TsuiOutflow); the corrections accumulate in VOF in
// face-list order. A donor is set to its bound plus what it has received in the pass (its
// value less that of the pass's start), so a correction that reaches it before its own
// transfers is kept.
//
// A parallel pass makes each transfer once, on the process that owns the donor cell, from the
// donor's complete outflow sum (a halo copy of a donor moves nothing). A correction of a halo
// cell goes into its halo copy and, with the new fraction of its face, into usgradbuf at that
// halo cell (each halo face has a halo cell of its own); after the pass the values travel over
// the exchange lists, one message per neighbour, and the owner adds them to its cell and sets
// the face fraction, so the field is that of the serial pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/vof/uskVOF.h"

namespace hc {

// clflags bit 6: the cell is fed through an inflow pressure boundary or by a full neighbour
// (set by the outflow sums of a pass, read by pass 4).
inline constexpr std::uint16_t kUskCellInflowMark = 64;
// The boundary-face flag of a face of a patch with a pressure condition
// (uskMarkPressBoundFaces, core/equation/uskBC.h).
inline constexpr std::uint16_t kUskFacePressBound = 0x8000;

// The passes.
inline constexpr int kTsuiNoOvFI = 1;
inline constexpr int kTsuiNoOvDe = 2;
inline constexpr int kTsuiUnFi = 3;
inline constexpr int kTsuiUnDe = 4;
inline constexpr int kTsuiNoZERO = 5;
inline constexpr int kTsuiNoONE = 6;

// What a pass reads and writes: the grid service (the flow faces, the current phase's cells,
// clflags and usgradbuf of the grid), the run, VOF, CELL_NODES (node n at n), the face
// fractions, the volume fluxes of the inner and the boundary faces, the porosity (null: 1),
// the two scratch columns of clAUX, VOF at the pass's start and the outflow sums in double
// precision (so the sums do not depend on the order of the faces), the user variable VOF_iGO (null
// when the case has none), the time step and IsCorrOutFlux. With traceCell (INFO.CELLID) a change
// of that cell appends its lines to *trace.
struct UskTsuiKit {
  UskGridService* s = nullptr;
  const NtRun* run = nullptr;
  UskView<double> vof;
  UskView<const float> ndVOF;
  UskView<float> fcFracVOF;
  UskView<const double> fcVolflow;
  UskView<const float> fcVolFlowBV;
  UskView<const float> Porous;
  UskView<float> snapshot, outflow;
  UskView<double> start, sums;
  UskView<float> iGO;
  float dTime = 0;
  bool IsCorrOutFlux = true;
  i32 sweep = 0;
  i32 traceCell = 0;
  std::vector<std::string>* trace = nullptr;
};
// The kit of the context and the model's arrays.
UskTsuiKit uskTsuiKit(HcContext& c, UskVOFState& v);

// May volume x leave a cell through a face towards a neighbour of snapshot value r: never for
// x <= 0; always without IsCorrOutFlux (or pass 0); else passes 1 and 3 when r < 1, passes 2
// and 4 when r > 0. inflow is 1 in passes 3 and 4 when x < 0 and r >= 1 (the cell is fed by a
// full neighbour), else 0.
bool uskTsuiAcceptFace(int pass, float x, float r, bool IsCorrOutFlux, int& inflow);

// The outflow sums of passes 1 to 4 into the TsuiOutflow column (1e-20 plus every accepted
// outflow and every outflow through a pressure boundary face) and the inflow marks.
void uskTsuiOutflowSums(const UskTsuiKit& k, int pass);

// The running counts of a pass: the changes n and, in a parallel run, the corrections h listed
// for the neighbours.
struct UskTsuiCounts {
  int pass = 0;
  int iteration = 0;
  std::int32_t n = 0, h = 0;
};

// Inner face `face` seen from cell A with neighbour B: s = -1 when A is its POS cell, +1 when
// its NEG cell (s·fcVolflow leaves A); bHalo when B is a halo cell.
void uskTsuiCorrectFace(const UskTsuiKit& k, UskTsuiCounts& counts, i32 face, i32 A, i32 B, float s,
                        bool bHalo);

// The end of a correction loop of either grid: when NoCorIter reached the limit most (every
// iteration changed something, or no iteration ran), process 0 says so on the console.
void acTsuiLoopEnd(const NtRun& run, std::int32_t most, std::int32_t NoCorIter);

// One pass (1..6): n the changes, summed over the processes. The halo copies of VOF are
// exchanged after a pass that changed something.
void uskCorrVOF_TSUI(const UskTsuiKit& k, int pass, std::int32_t& n, int iteration);

}  // namespace hc
