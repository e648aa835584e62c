// The CICSAM step of the free surface on the unstructured grid: an explicit, time-centred update
// of VOF whose face values blend donor and acceptor by the CICSAM weighting (core/vof/acCICSAM.h),
//
//   VOF = VOF_old + (Δt/V)·(Rp + Σ ±F·f)      (+ for the POS cell of a face, − for NEG)
//
// iterated to the variable's tolerance. Two variants: the plain one (f the mean of the face
// values at the step's start and now, β and the gradient recomputed in each iteration, the update
// clipped to 0..1) and the Ubbink one (f = ½·(β·(αA⁰ + αA) + (1 − β)·(αD⁰ + αD)) with β fixed,
// then bounded by correction passes on β). The donor D of a face is upstream of its volume flux
// (NEG when F ≥ 0), the acceptor A the other cell.
//
// Each kernel takes the kit of exactly what it reads and writes; the step that joins them to the
// run is UskVOFSteps::uskStepVOF_CICSAM (core/vof/uskVOF.h).
#pragma once

#include <cstdint>

#include "core/equation/uskFlux.h"
#include "core/vof/acCICSAM.h"
#include "fmpich/ntMpich.h"

namespace hc {

// What the CICSAM kernels read and write: the grid with the VOF variable's phase lists, the run
// (exchanges and maxima over the processes), VOF now (written) and at the previous time level,
// its gradient (clgrad), the volume fluxes of the inner and boundary faces, the face values
// fcFracVOF and those of the step's start fcFracVOFPrev, fcBeta_CICSAM, clBP_CICSAM, the Courant
// array C (clApG of the VOF equation), the boundary and source terms Rp (clRpG), the marks
// clMapVOFCV, the user variable iVOF_TRU (null when the case has none) and the settings.
struct UskCICSAMKit {
  UskGridService* s = nullptr;
  const NtRun* run = nullptr;
  UskView<double> vof;
  UskView<const double> vofOld;
  UskGradView grad;
  UskView<const double> fcVolflow;
  UskView<const float> fcVolFlowBV;
  UskView<float> fcFracVOF;
  UskView<const float> fcFracVOFPrev;
  UskView<double> fcBeta, clBP, C;
  UskView<const double> Rp;
  UskView<const std::int32_t> mark;
  UskView<float> vofTru;
  double dt = 0;
  double D_ZERO_GRAD = 0;
  float KgammaCICSAM = 1;
  float CoefCompressVOF = 1;
  bool ubbink = false;     // IsUseBetaF_UBbink
  bool compress = false;   // IsCompressTerm (plain variant)
  bool firstStep = false;  // the run's first time step: fcFracVOFPrev not yet set
  // The update iterations: MaxIter, Relax and Eps of the VOF record.
  std::int32_t MaxIter = 0;
  float Relax = 1;
  double Eps = 0;
};

// The largest Courant numbers of a step: of all cells and of the cells with 0.001 ≤ VOF ≤ 0.999.
struct UskCourantVOF {
  float CoMax = 0, CoInt = 0;
};

// The outflow of face's donor into C: F ≥ 0 adds F to C(NEG), F < 0 adds −F to C(POS).
void uskCourantFaceVOF(const UskCICSAMKit& k, i32 face);
// C = Δt·(what C held + the outflow through the flow faces and the boundary faces)/V of each
// phase cell, exchanged; the maxima over the processes.
UskCourantVOF uskCourantVOF_CICSAM(const UskCICSAMKit& k);

// A face as the weighting reads it, with its donor and acceptor.
struct UskCICSAMFaceInputs {
  i32 D = 0, A = 0;
  AcCICSAMFace r;
};
// The donor, acceptor, their VOF, the donor's Courant number, the normal of its gradient and the
// far-upwind value αA − 2·∇αD·dDA limited to 0..1.
UskCICSAMFaceInputs uskFaceInputsCICSAM(const UskCICSAMKit& k, i32 face);
// fcBeta_CICSAM = β and fcFracVOF = β·αA + (1 − β)·αD of every flow face.
void uskBetaVOF_CICSAM(const UskCICSAMKit& k);

// The compression factor G = CoefCompressVOF·|F|·(n̂f·nface) of a face, n̂f the normal of the
// gradient interpolated to it by the linear weight.
double uskCompressFluxVOF(const UskCICSAMKit& k, i32 face);
// clBP_CICSAM: the sum of ±F·f over each cell's flow faces by the variant's face value f (and
// G·fc·(1 − fc) with the compression term).
void uskFluxVOF_CICSAM(const UskCICSAMKit& k);

// What the plain variant repeats before each later iteration: Rp back to the boundary and source
// terms of the current VOF, and its gradient (uskGradVOFCorr).
class UskCICSAMTerms {
 public:
  virtual ~UskCICSAMTerms() = default;
  virtual void terms() = 0;
  virtual void gradient() = 0;
};
// The update iterations (at most MaxIter; none when it is ≤ 0): n the count, r the largest
// change of the last one (0 without any).
void uskIterVOF_CICSAM(const UskCICSAMKit& k, UskCICSAMTerms& t, std::int32_t& n, double& r);

// One bounding pass over β of the Ubbink variant: a face of β ≥ 0.01 whose donor left 0..1 gets
// β lowered by at most β; returns the faces corrected, summed over the processes.
std::int32_t uskCorrBetaUbbink(const UskCICSAMKit& k);

// The final bounding: Ubbink variant to 0..1; then outside the interface (mark bit 16) values
// below 1e-4 become 0 and above 0.999 become 1; exchanged.
void uskClipVOF_CICSAM(const UskCICSAMKit& k);

}  // namespace hc
