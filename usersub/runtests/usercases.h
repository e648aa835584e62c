// The K-files of the formula and user-code run tests: a steady case of gas at rest (its
// properties 1, its density as given) on a block or an octree grid, built from the parts that
// differ between the tests.
#pragma once

#include <array>
#include <string>

namespace usercases {

struct KCase {
  std::string prefix;                // PrefixResFiles
  int way = 2;                       // WayOfSolve
  int typeMesh = 1;                  // TypeMesh
  std::string special;               // the lines of [Special Data]
  std::string phi;                   // the lines of [PHI Variables]
  int sweeps = 1;                    // MaxSweep
  std::array<std::string, 3> zones;  // the zones of [XR Grid], [YFI Grid], [ZZ Grid]
  std::string octree;                // the lines of [Unstructed Cartesian Grid]; empty: none
  std::string dens = "1";            // the density of the gas
  std::string patch;                 // the patch beside the domain
  std::string code;                  // the [VF ...] sections of the user routines
  std::string userVariables, userEvent;
};

inline std::string kfile(const KCase& k) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "A run test of formulas and user code.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"" +
         k.prefix + "\"\nPrefixResFiles = " + k.prefix + "\nWayOfSolve = " + std::to_string(k.way) +
         "\nTypeMesh = " + std::to_string(k.typeMesh) +
         "\n"
         "IsSteady = T\n"
         "[Special Data]\n" +
         k.special + "[PHI Variables]\n" + k.phi +
         "[Solver]\nMaxSweep = " + std::to_string(k.sweeps) + "\n[XR Grid]\n" + k.zones[0] +
         "[YFI Grid]\n" + k.zones[1] + "[ZZ Grid]\n" + k.zones[2] +
         (k.octree.empty() ? "" : "[Unstructed Cartesian Grid]\n" + k.octree) +
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Gas.Dens\") = " +
         k.dens +
         "\n"
         "PROP(\"Gas.Visc\") = 1\n"
         "PROP(\"Gas.Cond\") = 1\n"
         "PROP(\"Gas.CP\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Gas)\n" +
         k.patch +
         "[Boundary Conditions]\n"
         "[Sources]\n"
         "[Parall]\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         k.code +
         "[Porous Models]\n"
         "[Turbulence]\n"
         "[User Variables]\n" +
         k.userVariables +
         "[User Scalars]\n"
         "[Vector Variables]\n"
         "[User Event]\n" +
         k.userEvent +
         "[User Fortran Fields]\n"
         "[User Fortran Variables]\n"
         "[User Fortran Subroutines]\n";
}

// A zone of n CVs over 0..length.
inline std::string zone(const std::string& length, int n) {
  return "Zone(1) = " + length + ", " + std::to_string(n) + ", 1, 1\n";
}

}  // namespace usercases
