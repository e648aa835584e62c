// The K-file of a developed-flow section one CV thick along Z, shared by the duct run tests:
// the plates (Cartesian, X from a symmetry plane at 0 to the wall at H, one CV along Y), the
// pipe (cylindrical, X the radius from the axis to the wall at H, the full circle in cyclic
// CVs) or the square duct (Cartesian, side H, walls on all four sides). UGZ is driven to the
// rate DEV_MASSRATEZ (DEV_MODE 1) or by the given gradient DEV_DPDZ (DEV_MODE 2); TG is solved
// when DEV_TG_MODE is set or conditions of TG are given.
#pragma once

#include <string>
#include <vector>

#include "core/runtests/ktail.h"

namespace runtest::duct {

// The fluid, the wall heat flux, the target rate and the size H of the sections.
constexpr double kRho = 1.0, kNu = 1.0, kCond = 1.0, kCp = 1.0, kFlux = 10.0, kRate = 0.01;
constexpr double kH = 0.5;

enum class Shape { Pipe, Plates, Square };

// A condition of TG on a patch: coefficient -1e30 a given temperature, -2e30 a given flux.
struct TGCondition {
  std::string patch;
  std::string coef;
  std::string value;
};

struct Section {
  Shape shape = Shape::Pipe;
  int cells = 20;                 // CVs along the radius, the half-width or each side
  int angles = 8;                 // angular CVs of the pipe
  std::string model = "Default";  // ModelMassRate
  int devMode = 1;                // 1: the rate kRate is held; 2: the gradient dpdz is given
  std::string dpdz = "8";         // DEV_DPDZ
  int tgMode = 0;                 // DEV_TG_MODE
  std::vector<TGCondition> tg;    // conditions of TG; with tgMode 2 and none, kFlux on the walls
  bool lowWall = false;           // plates: a wall Low at X = 0 in place of the symmetry plane
  bool walls = true;              // false: no wall patch at all
  bool frozenUGZ = false;         // UGZ not solved, held at its initial value initUGZ
  std::string initUGZ = "0";      // Init of UGZ
  std::string rho = "1";          // the density
  int sweeps = 5;                 // MaxSweep
  std::string epsUGZ = "1.0E-5";  // Eps of UGZ
  std::string epsTG = "1.0E-9";   // Eps of TG
  std::string solver;             // LESSolver of UGZ and TG when not empty
  std::string parall = "TypeSplit = 1\n";  // the [Parall] lines
  bool createDevVel = true;
  bool steady = true;  // false: time steps of 0.1 up to 0.2
  int nz = 1;          // CVs along Z
};

// The names of the wall patches of the shape.
inline std::vector<std::string> wallPatches(const Section& s) {
  if (!s.walls) return {};
  if (s.shape == Shape::Square) return {"East", "West", "South", "North"};
  if (s.lowWall) return {"Wall", "Low"};
  return {"Wall"};
}

inline std::string caseText(const Section& s) {
  const bool pipe = s.shape == Shape::Pipe, square = s.shape == Shape::Square;
  std::vector<TGCondition> tg = s.tg;
  if (tg.empty() && s.tgMode == 2)
    for (const std::string& w : wallPatches(s)) tg.push_back({w, "-2.0E30", std::to_string(kFlux)});
  const bool heat = s.tgMode != 0 || !tg.empty();
  const std::string across = pipe ? "6.283185307" : square ? "H" : "0.1";
  const std::string cells = std::to_string(s.cells);
  std::string k =
      "!$CODE_UTF8\n"
      "[Description]\n"
      "Fully developed laminar flow.\n"
      "[Macro Variables]\n"
      "macro(H)\n"
      "H = " +
      std::to_string(kH) +
      "\n"
      "[Main]\n"
      "VariantTitle = \"Duct\"\n"
      "PrefixResFiles = duct\n"
      "WayOfSolve = 1\n"
      "TypeMesh = " +
      std::string(pipe ? "2\nIsCycleBCY = T\n" : "1\n") + "IsSteady = " + (s.steady ? "T" : "F") +
      "\n"
      "[Special Data]\n"
      "C(\"ModelMassRate\") = \"" +
      s.model +
      "\"\n"
      "I(\"StepDPDZ\") = 1\n"
      "L(\"CreateDevVel\") = " +
      (s.createDevVel ? "T" : "F") +
      "\n"
      "[PHI Variables]\n" +
      (heat ? "Used(PF, UGX, UGY, UGZ, TG)\n" : "Used(PF, UGX, UGY, UGZ)\n") +
      "Solved(\"PF\") = F\n"
      "Solved(\"UGX\") = F\n"
      "Solved(\"UGY\") = F\n" +
      (s.frozenUGZ ? "Solved(\"UGZ\") = F\n" : "") + "Init(\"UGZ\") = " + s.initUGZ +
      "\n"
      "Relax(\"UGZ\") = 1\n"
      "MaxIter(\"UGZ\") = 2000\n"
      "Eps(\"UGZ\") = " +
      s.epsUGZ + "\n";
  if (heat) k += "Relax(\"TG\") = 1\nMaxIter(\"TG\") = 2000\nEps(\"TG\") = " + s.epsTG + "\n";
  if (!s.solver.empty()) {
    k += "LESSolver(\"UGZ\") = \"" + s.solver + "\"\n";
    if (heat) k += "LESSolver(\"TG\") = \"" + s.solver + "\"\n";
  }
  k += "[Solver]\nMaxSweep = " + std::to_string(s.sweeps) + "\nEps = 1.0E-9\n";
  if (!s.steady) k += "[Time Grid]\nTZone(0, 0.2, 0.1, 0.2, 0)\n";
  k += "[XR Grid]\nZone(1) = H, " + cells + ", 1, 1\n";
  k += "[YFI Grid]\nZone(1) = " + across + ", " +
       (pipe     ? std::to_string(s.angles)
        : square ? cells
                 : "1") +
       ", 1, 1\n";
  k += "[ZZ Grid]\nZone(1) = 0.1, " + std::to_string(s.nz) + ", 1, 1\n";
  k += "[Control]\n[Properties]\n";
  k += "PROP(\"Water.Dens\") = " + s.rho + "\nPROP(\"Water.Visc\") = " + std::to_string(kNu) +
       "\nPROP(\"Water.Cond\") = " + std::to_string(kCond) +
       "\nPROP(\"Water.Cp\") = " + std::to_string(kCp) + "\n";
  k += "[Patches]\nBox = Domain(10, Water)\n";
  if (s.walls) {
    if (square) {
      k += "East = PATCH(East, 3, H, 0, 0, 0, H, 0.1)\nWest = PATCH(West, 3, 0, 0, 0, 0, H, 0.1)\n"
           "South = PATCH(South, 3, 0, 0, 0, H, 0, 0.1)\nNorth = PATCH(North, 3, 0, H, 0, H, 0, "
           "0.1)\n";
    } else {
      k += "Wall = PATCH(Wall, 3, H, 0, 0, 0, " + across + ", 0.1)\n";
      if (s.lowWall) k += "Low = PATCH(Low, 3, 0, 0, 0, 0, " + across + ", 0.1)\n";
    }
  }
  k += "[Boundary Conditions]\n";
  for (const TGCondition& t : tg)
    k += "COEF(\"" + t.patch + ".TG\") = " + t.coef + "\nVAL(\"" + t.patch + ".TG\") = " + t.value +
         "\n";
  k += "[Sources]\n[Parall]\n" + s.parall;
  k += "[User Data]\n[Internal Sources]\nint(DEV_MODE, DEV_TG_MODE)\n";
  if (s.devMode == 1) {
    k += "var(DEV_MASSRATEZ)\nDEV_MODE = 1\nDEV_MASSRATEZ = " + std::to_string(kRate) + "\n";
  } else {
    k +=
        "real(DEV_DPDZ)\nDEV_MODE = " + std::to_string(s.devMode) + "\nDEV_DPDZ = " + s.dpdz + "\n";
  }
  k += "DEV_TG_MODE = " + std::to_string(s.tgMode) + "\n";
  return k + kEmptyModelSections;
}

}  // namespace runtest::duct
