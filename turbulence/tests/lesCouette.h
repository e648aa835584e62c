// The Couette box of the LES family's end-to-end tests: X and Z periodic, walls at y = 0 and
// y = H, the top one moving at U along X; 8 x 16 x 8 cells of 0.1 x H x 0.1 on the octree grid,
// unsteady (5 steps of 0.1 s, 2 sweeps each), UGX starting from U·y/H by a table of Y.
#pragma once

#include <string>

namespace lestest {

inline constexpr double kU = 0.01, kH = 0.2;

// The Couette box with the [Turbulence] lines, the variables, the properties, the special data,
// the user variables and the user routines ([VF ...] sections) given.
inline std::string couetteK(const std::string& turbulence,
                            const std::string& vars = "PF, UGX, UGY, UGZ",
                            const std::string& props = "", const std::string& special = "",
                            const std::string& userVars = "", const std::string& code = "") {
  return "!$CODE_UTF8\n[Description]\nCouette flow between walls, LES.\n"
         "[Macro Variables]\nmacro(U, H)\nU = 0.01\nH = 0.2\n"
         "[Main]\nPrefixResFiles = couette\nWayOfSolve = 2\nTypeMesh = 3\nIsSteady = F\n"
         "IsCycleBCX = T\nIsCycleBCZ = T\n"
         "[Special Data]\n" +
         special + "[PHI Variables]\nUsed(" + vars +
         ")\nRelax(\"PF\") = 0.3\nInit(\"UGX\") = MyTable(Y, 0, 0, H, U)\nInit(\"UGY\") = 0\n"
         "Init(\"UGZ\") = 0\n"
         "[Solver]\nMaxSweep = 2\nFVESheme = 3\nTemporalSheme = 2\nEps = 1.0E-6\n"
         "XpfZERO = 0.05\nYpfZERO = 0.1\n"
         "[Time Grid]\nTZone(0, 0.5, 0.1, 1.0, 0)\n"
         "[XR Grid]\nZone(1) = 0.1, 8, 1, 1\n[YFI Grid]\nZone(1) = H, 16, 1, 1\n"
         "[ZZ Grid]\nZone(1) = 0.1, 8, 1, 1\n"
         "[Unstructed Cartesian Grid]\nMaxLevel = 0\nNoLayers = 1\n"
         "[Control]\n[Properties]\nPROP(\"Water.Dens\") = 1000\nPROP(\"Water.Visc\") = 1.0E-6\n" +
         props +
         "[Patches]\nBox = Domain(10, Water)\nFloor = PATCH(Floor, 3, 0, 0, 0, 0.1, 0, 0.1)\n"
         "Top = PATCH(Top, 3, 0, H, 0, 0.1, 0, 0.1)\n"
         "[Boundary Conditions]\nCOEF(\"Top.UGX\") = BC_FIXVAL\nVAL(\"Top.UGX\") = U\n"
         "[Sources]\n[Parall]\n[User Data]\n[Internal Sources]\n" +
         code +
         "[Porous Models]\n"
         "[Turbulence]\n" +
         turbulence + "[User Variables]\n" + userVars +
         "[User Scalars]\n[Vector Variables]\n[User Event]\n"
         "[User Fortran Fields]\n[User Fortran Variables]\n[User Fortran Subroutines]\n";
}

// The [Turbulence] lines of TurbModel 7 with the sub-grid model given.
inline std::string les(int model) {
  return "int(TurbModel)\nint(LesMODEL)\nTurbModel = 7\nLesMODEL = " + std::to_string(model) + "\n";
}

}  // namespace lestest
