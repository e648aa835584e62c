// The 2-D channel of the unstructured run tests: plane Poiseuille flow between two walls on the
// octree grid, height h and length 8h, 32 cells across, the inlet at a fixed pressure and the
// outlet at a static pressure.
#pragma once

#include <string>

#include "core/runtests/ktail.h"

namespace runtest::channel {

// h 1, length 8, depth 1/8, density 1, viscosity 0.1: the inlet pressure 9.6 gives U about 1
// (Re 10).
constexpr double kH = 1, kL = 8, kMu = 0.1, kDepth = 0.125;

struct Grid {
  const char* name;
  int nx, ny;  // base cells along and across
  int level;   // refinement along the patches
};

// 32 cells across: uniform (cells 1/8 along, 1/32 across), or 16 base cells refined one level in
// a band of two layers along the walls and the ends.
inline const Grid kGrids[] = {{"uniform", 64, 32, 0}, {"band", 32, 16, 1}};

inline std::string channelCase(const Grid& g) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Plane Poiseuille flow between two walls on the octree grid.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Channel, octree grid\"\n"
         "PrefixResFiles = channel\n"
         "WayOfSolve = 2\n"
         "TypeMesh = 3\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "R(\"CorrEpsStopLES\") = 0.01\n"
         "[PHI Variables]\n"
         "Used(PF, UGX, UGY)\n"
         "Relax(\"PF\") = 0.1\n"
         "Relax(\"UGX\") = 0.9\n"
         "Relax(\"UGY\") = 0.9\n"
         "Init(\"UGX\") = 0\n"
         "Init(\"UGY\") = 0\n"
         "MaxIter(\"PF\") = 20\n"
         "MaxIter(\"UGX\") = 5\n"
         "MaxIter(\"UGY\") = 5\n"
         "[Solver]\n"
         "MaxSweep = 3000\n"
         "FVESheme = 3\n"
         "Eps = 1.0E-6\n"
         "[XR Grid]\n"
         "Zone(1) = 8, " +
         std::to_string(g.nx) +
         ", 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 1, " +
         std::to_string(g.ny) +
         ", 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.125, 1, 1, 1\n"
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = " +
         std::to_string(g.level) +
         "\n"
         "NoLayers = 2\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Oil.Dens\") = 1\n"
         "PROP(\"Oil.Visc\") = 0.1\n"
         "[Patches]\n"
         "Box = Domain(10, Oil)\n"
         "Inlet = PATCH(Inlet, 4, 0, 0, 0, 0, 1, 0.125)\n"
         "Outlet = PATCH(Outlet, 4, 8, 0, 0, 0, 1, 0.125)\n"
         "Bottom = PATCH(Bottom, 3, 0, 0, 0, 8, 0, 0.125)\n"
         "Top = PATCH(Top, 3, 0, 1, 0, 8, 0, 0.125)\n"
         "[Boundary Conditions]\n"
         "COEF(\"Inlet.PF\") = BC_FIXPRESS\n"
         "VAL(\"Inlet.PF\") = 9.6\n"
         "COEF(\"Outlet.PF\") = BC_OUTPRESS\n"
         "VAL(\"Outlet.PF\") = 0\n"
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

}  // namespace runtest::channel
