// The per-face routines of the structured assembly, called for every face normal to an axis.
// The face of index a lies between the low CV b and the high CV a; the face loop hands the high
// CV a (its position q) and the face's kind: Cut, one of the two CVs is outside the pass's mask;
// Interior (b = a − 1); Wrap, the wrap face of a cyclic axis (a = 2, b = N − 1; work arrays and
// mass fluxes are also written at index N).
//
// - stkAddFluxFace: the two neighbour coefficients of the face from its mass flux DConv
//   (Dwork2) and conductance DDiff (Dwork1) by the variable's scheme, with their explicit
//   parts added to the residuals of both CVs;
// - stkDiffCondFace: DDiff from the diffusion coefficient of the axis;
// - stkCopyMFlowFace: DConv = the face mass flux.
//
// The coefficient, conductance and copy kernels read a face kit (StkFaceKit), built once per
// axis pass by stkFaceKit; stkAddFluxX/Y/Z, stkDiffCondX/Y/Z and stkCopyMFlowFaceX/Y/Z run them
// with the kit of the pass the context is set up for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/acKernel.h"
#include "core/equation/stkSystem.h"
#include "core/grid/stkGrid.h"

namespace os {
class Unit;
}

namespace hc {

struct HcContext;
struct AcStkModelArrays;

// The INFO trace of the face coefficients: the trace CV, the listing its blocks go to (null:
// closed) and what their header names.
struct StkFaceTrace {
  std::array<std::int32_t, 3> cv{0, 0, 0};
  os::Unit* listing = nullptr;
  std::string name;  // the variable's name, trimmed
  std::int32_t iSweep = 0;
};

// What an axis pass of a variable is set to besides its arrays.
struct StkFaceSettings {
  std::int32_t scheme = 2;                   // FVESheme of the variable
  AcPhaseMode PhaseMode = AcPhaseMode::All;  // the open fraction of a face from its CVs' porosity
  std::int32_t mask = 6;        // the phase mask: a face between two CVs of the mask is open
  std::int32_t SpeciesCol = 0;  // species column of the variable, 0 when not a species
  bool LConv = false, LDif = false, IsUPCoefFVE = true;
  float beta = 0.1f;                    // BetaFVES
  const StkFaceTrace* trace = nullptr;  // null: no trace CV armed
};

// The views and settings the faces of one axis read and write, built once per pass by
// stkFaceKit: raw arrays over the held CVs (one linear index serves all of them), the axis
// arrays (element 0 is index 1) and the settings of the pass.
struct StkFaceKit {
  Axis axis = Axis::X;
  std::int32_t N = 1;         // CVs of the axis, boundary CVs included
  std::ptrdiff_t stride = 1;  // step of the linear index along the axis
  bool cyclic = false;
  double period = 0.0;  // face N less face 2: the length of a cyclic axis
  double *AP = nullptr, *RP = nullptr, *Alow = nullptr, *Ahigh = nullptr;
  double *DDiff = nullptr, *DConv = nullptr;
  const double* phi = nullptr;        // current values of the variable
  const double* grad = nullptr;       // gradient component of the axis
  const float* centre = nullptr;      // CV centres of the axis
  const float* wlow = nullptr;        // cxp/cyp/czp of the axis
  const float* whigh = nullptr;       // cxe/cyn/czh of the axis
  const float* width = nullptr;       // dx/dy/dz of the axis
  const float* area = nullptr;        // areaw/areas/areal
  const float* gam = nullptr;         // the diffusion coefficient of the axis (null: none)
  const float* porous = nullptr;      // porosity, null when not allocated
  const float* radius = nullptr;      // X centres on a cylindrical grid along Y, else null
  const double* mflow = nullptr;      // MFlowX/Y/Z
  float* coflux = nullptr;            // species flux column, null when not a species
  const std::int32_t* map = nullptr;  // flag words
  std::int32_t mask = 6;              // the phase mask
  std::int32_t scheme = 2;
  AcPhaseMode PhaseMode = AcPhaseMode::All;
  bool LConv = false, LDif = false, IsUPCoefFVE = true;
  float beta = 0.1f;
  const StkFaceTrace* trace = nullptr;
};

// The kit of axis a: the grid's arrays of the axis, the views of the system L, the
// work arrays Dwork1 (DDiff), Dwork2 (DConv) and the mass and species fluxes of the axis of w,
// the gradient of the axis and the porosity of m, phi the variable's values and gam its
// diffusion coefficient along the axis (null when none is chosen).
StkFaceKit stkFaceKit(Axis a, const StkGridState& s, const StkSystem& L, StkWorkArrays& w,
                      AcStkModelArrays& m, const double* phi, const float* gam,
                      const StkFaceSettings& set);

// The face term of the kit's axis: for every face normal to it, in the order and with the kind
// stkForEachFace gives, the conductance into DDiff (with LDif), the mass flux into DConv (with
// LConv) and the two neighbour coefficients by the scheme, their explicit parts added to the
// residuals of both CVs and their magnitudes to the system's term sum (CurRefTotRes).
void stkFaceTerm(const StkGridState& s, const StkFaceKit& k, const StkSystem& sys);

// The coefficients of the face whose high CV is q (Interior or Wrap; nothing for Cut) from the
// kit's DConv (when LConv) and DDiff (when LDif); the magnitudes added to the two residuals are
// added to term.
void stkAddFluxFace(const StkFaceKit& k, const CvPos& q, FaceKind status, double& term);
// DDiff of the face: the conductance, or 0 for a Cut face.
void stkDiffCondFace(const StkFaceKit& k, const CvPos& q, FaceKind status);
// DConv of the face: the face mass flux, or 0 for a Cut face.
void stkCopyMFlowFace(const StkFaceKit& k, const CvPos& q, FaceKind status);

// The kernels above along an axis with the kit of the context's current variable (its LDif of
// the axis, and the diffusion coefficient stkAddDiffAxis chooses), the term sum into
// CurRefTotRes; the X, Y, Z entries are these on their axis.
void stkAddFlux(HcContext& c, Axis axis, const CvPos& q, FaceKind status);
void stkDiffCond(HcContext& c, Axis axis, const CvPos& q, FaceKind status);
void stkCopyMFlowFace(HcContext& c, Axis axis, const CvPos& q, FaceKind status);
void stkAddFluxX(HcContext& c, const CvPos& q, FaceKind status);
void stkAddFluxY(HcContext& c, const CvPos& q, FaceKind status);
void stkAddFluxZ(HcContext& c, const CvPos& q, FaceKind status);
void stkDiffCondX(HcContext& c, const CvPos& q, FaceKind status);
void stkDiffCondY(HcContext& c, const CvPos& q, FaceKind status);
void stkDiffCondZ(HcContext& c, const CvPos& q, FaceKind status);
void stkCopyMFlowFaceX(HcContext& c, const CvPos& q, FaceKind status);
void stkCopyMFlowFaceY(HcContext& c, const CvPos& q, FaceKind status);
void stkCopyMFlowFaceZ(HcContext& c, const CvPos& q, FaceKind status);

}  // namespace hc
