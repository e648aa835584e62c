// The settings of [Main], [Solver] and [Control] with the defaults of the K-file, which every
// later stage reads (read and written by coCommon).
#pragma once

#include <cstdint>
#include <string>

#include "casefile/meshkind.h"

namespace co {

// The case-wide settings with their defaults. A required integer not given stays -2.
struct CoMainSet {
  // [Main]
  std::string title = "Kvor7qt Calculation";  // VariantTitle (160)
  std::string prefix;                         // PrefixResFiles (256), lower case
  std::string namestart;                      // NameStart (256), lower case
  std::int32_t startmode = 1;                 // StartMode
  std::int32_t wayofsolve = -2;               // WayOfSolve (required)
  std::int32_t typeflowphase = 1;             // TypeFlowPhase
  std::int32_t typemesh = -2;                 // TypeMesh (required)
  float timesolution = -1.0f;                 // TimeSolution
  bool issteady = true;                       // IsSteady
  bool iscyclebcx = false, iscyclebcy = false, iscyclebcz = false;  // IsCycleBCX/Y/Z
  bool isdbgmain = false;                                           // IsDbgMain
  bool isparinfo = false;                                           // IsParInfo
  bool isbinformat = true;                                          // IsBinFormat
  bool issavestlobj = false;                                        // IsSaveStlObj
  bool issavevtkgrid = false;                                       // IsSaveVTKgrid
  bool issavevtkbin = true;                                         // IsSaveVTKbin
  bool issavevtkres = false;                                        // IsSaveVTKRES
  bool issavekvorres = true;                                        // IsSaveKVORRES
  std::int32_t stepoutcp = -1;                                      // StepOutCP
  bool isprintmytable = false;                                      // IsPrintMyTable
  std::int32_t modelcelltonodes = 1;                                // ModelCellToNodes
  // the grid kind of TypeMesh
  cf::MeshKind mesh() const { return cf::meshKind(typemesh); }
  bool cartesian() const { return mesh() == cf::MeshKind::Cartesian; }
  bool unstructured() const { return cf::isUnstructured(mesh()); }
  bool cylindrical() const { return cf::isCylindrical(mesh()); }
};

struct CoSolverSet {
  std::int32_t typeendsweep = 2;                // TypeEndSweep
  std::int32_t fvesheme = 2;                    // FVESheme
  std::int32_t temporalsheme = 1;               // TemporalSheme
  std::string lessolver = "KIVA";               // LESSolver (32)
  float speedres = 0.5f;                        // SpeedRES
  std::int32_t rhofacemodel = 2;                // RhoFaceModel
  std::int32_t maxsweep = 100;                  // MaxSweep
  std::int32_t maxbeforesweep = 1000;           // MaxBeforeSweep
  float xpfzero = 0, ypfzero = 0, zpfzero = 0;  // XpfZERO, YpfZERO, ZpfZERO
  float eps = 1.0e-5f;                          // Eps
  // located reference cell (coWriteSolver)
  std::int32_t ixpfzero = 0, iypfzero = 0, izpfzero = 0, idcvpfzero = 0;
};

struct CoControlSet {
  std::int32_t typereswin = 2;         // TypeResWin
  std::int32_t typemonwin = 1;         // TypeMonWin
  float timeoutsweep = 2.0f;           // TimeOutSweep
  float monx = 0, mony = 0, monz = 0;  // MonX, MonY, MonZ
  std::int32_t nodialogsweep = 1;      // NoDialogSweep
  // located monitor cell (coWriteSolver)
  std::int32_t imonx = 0, imony = 0, imonz = 0, idmon = 0;
};

}  // namespace co
