// The state of the magnetohydrodynamics model (omodels/omMHD.h): its settings, the indices of
// the variables and user variables it reads and writes, and its cell arrays.
//
// The cell arrays hold one value per slot: on the unstructured grid the local cell minus IpCVF
// (own and halo cells), on the structured grid the held position of the CV (the position every
// array over the held CVs shares).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/base/acKernel.h"
#include "core/case/acCaseState.h"

namespace hc {

struct HcContext;

// Three components per slot.
using MdVec = std::array<std::vector<double>, 3>;
using MdVec4 = std::array<std::vector<float>, 3>;

struct OmMHDState {
  bool IsMHD = false;
  i32 iPHIE = 0;
  // The three Cartesian components of the induction: BCX, BCY, BCZ.
  std::array<TVariant, 3> BC;
  float Ctur1M = 0.025f;     // MHD.Ctur1M
  bool KEsource = false;     // MHD.KEsource
  bool IsBalanceSRC = true;  // MHD.IsBalanceSRC

  // The output user variables (0: the case has none of the name), looked up at the field
  // set-up: iEX.., iJX.., iBX.., iUB_X.., iSRC_B_UX.., iEBnormZ, iSRC_PHIE, iMHDSRC_K,
  // iMHDSRC_EPS.
  std::array<i32, 3> iE{}, iJ{}, iB{}, iUB{}, iSRC_B_U{};
  i32 iEBnormZ = 0, iSRC_PHIE = 0, iMHDSRC_K = 0, iMHDSRC_EPS = 0;

  // The variables the model reads: the velocity components (0: none), KTUR and EPSTUR.
  std::array<i32, 3> UG{};
  i32 KTUR = 0, EPSTUR = 0;

  bool structured = false;
  bool cylindrical = false;
  // The cell arrays: usmdEX.. / mdEX.. (E), usmdJX.. / mdJX.. (J), usmdBX.. / mdBX.. (B),
  // usmdSIGMA / mdSIGMA (σ, in the layout of the property fills).
  MdVec E, J;
  MdVec4 B;
  // Scratch of the structured face values (PHIE, cell velocities, −σ u × B), one per axis.
  MdVec W;
  cf::Array<float, 2> usmdSIGMA;
  cf::Array3<float> mdSIGMA;
  bool allocated = false;

  // The variable solved last in the current sweep, and whether the unstructured PHIE branch
  // wrote its console line.
  i32 lastSolved = 0;
  bool orderLineWritten = false;

  // The run, for the term entries (set at the after-grid set-up, cleared at the finish).
  HcContext* ctx = nullptr;
};

}  // namespace hc
