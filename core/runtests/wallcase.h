// The composite wall of the conjugate run tests: gas at rest (conductivity 1) beside a solid
// slab (conductivity 4) along X, the outer ends held at fixed temperatures, the faces between
// them an interface patch the compiler creates (IsCreateSF). The steady temperature is
// piecewise linear: one heat flux through the resistances in series.
#pragma once

#include <sstream>
#include <string>

#include "core/runtests/ktail.h"

namespace runtest {

inline constexpr int kCells = 20;  // along X, of width 1/20
inline constexpr double kGasCond = 1.0, kSolidCond = 4.0, kHot = 100.0, kCold = 20.0;

// The gas from x = 0 to `interface` (the solid beyond) or, with gasLeft false, the solid from
// 0 to `interface` and the gas beyond; x = 0 is held at kHot, x = 1 at kCold.
// In a flow case (SIMPLE) the gas has velocities and a pressure, not solved.
struct Wall {
  double interface;
  bool gasLeft;
  bool coupled;
  bool flowCase = false;
  std::string name() const {
    std::ostringstream o;
    o << (gasLeft ? "gas" : "solid") << " up to "
      << interface << (coupled ? ", coupled system" : ", interface exchange")
      << (flowCase ? ", SIMPLE" : "");
    return o.str();
  }
  bool gas(double x) const { return gasLeft == (x < interface); }
  double cond(double x) const { return gas(x) ? kGasCond : kSolidCond; }
};

inline std::string num(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

inline std::string wallCase(const Wall& w) {
  // The structure occupies a block of its material inside the gas domain; IsCreateSF makes
  // the interface patch on the gas CVs beside it.
  const double s0 = w.gasLeft ? w.interface : 0.0, s1 = w.gasLeft ? 1.0 : w.interface;
  const std::string hot = w.gasLeft ? "TG" : "TS", cold = w.gasLeft ? "TS" : "TG";
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Gas at rest beside a solid slab.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Wall\"\n"
         "PrefixResFiles = wall\n"
         "WayOfSolve = " +
         std::string(w.flowCase ? "2" : "1") +
         "\n"
         "TypeMesh = 1\n"
         "IsSteady = T\n"
         "[Special Data]\n" +
         std::string(w.coupled ? "" : "L(\"IsCoupledSolveTGS\") = F\n") + "[PHI Variables]\n" +
         std::string(w.flowCase ? "Used(PF, UGX, TG, TS)\nSolved(\"PF\") = F\nSolved(\"UGX\") = F\n"
                                : "Used(TG, TS)\n") +
         "LConv(\"TG\") = F\n"
         "TypeDiff(\"TG\") = 3\n"
         "NamDiff(\"TG\") = \"Cond\"\n"
         "Init(\"TG\") = 50\n"
         "Init(\"TS\") = 50\n"
         "MaxIter(\"TG\") = 2000\n"
         "Eps(\"TG\") = 1.0E-13\n"
         "MaxIter(\"TS\") = 2000\n"
         "Eps(\"TS\") = 1.0E-13\n"
         "[Solver]\n"
         "MaxSweep = " +
         std::string(w.coupled ? "5" : "300") +
         "\n"
         "Eps = 1.0E-12\n"
         "[XR Grid]\n"
         "Zone(1) = 1, " +
         std::to_string(kCells) +
         ", 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 0.1, 1, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.1, 1, 1, 1\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Gas.Dens\") = 1\n"
         "PROP(\"Gas.Visc\") = 1\n"
         "PROP(\"Gas.Cond\") = " +
         num(kGasCond) +
         "\n"
         "PROP(\"Gas.CP\") = 1\n"
         "PROP(\"Slab.Dens\") = 1\n"
         "PROP(\"Slab.Cond\") = " +
         num(kSolidCond) +
         "\n"
         "PROP(\"Slab.CP\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Gas)\n"
         "IsCreateSF = T\n"
         "Slab = PATCH(Slab, 8, " +
         num(s0) + ", 0, 0, " + num(s1 - s0) +
         ", 0.1, 0.1, Slab)\n"
         "Hot = PATCH(Hot, 3, 0, 0, 0, 0, 0.1, 0.1)\n"
         "Cold = PATCH(Cold, 3, 1, 0, 0, 0, 0.1, 0.1)\n"
         "[Boundary Conditions]\n"
         "COEF(\"Hot." +
         hot +
         "\") = -1.0E30\n"
         "VAL(\"Hot." +
         hot + "\") = " + num(kHot) +
         "\n"
         "COEF(\"Cold." +
         cold +
         "\") = -1.0E30\n"
         "VAL(\"Cold." +
         cold + "\") = " + num(kCold) +
         "\n"
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

// The heat flux through the wall and the exact temperature at x.
inline double wallFlux(const Wall& w) {
  const double a = w.interface;
  return (kHot - kCold) / (a / w.cond(0.5 * a) + (1 - a) / w.cond(0.5 * (1 + a)));
}
inline double wallExact(const Wall& w, double x) {
  const double q = wallFlux(w), a = w.interface;
  const double low = w.cond(0.5 * a), high = w.cond(0.5 * (1 + a));
  if (x <= a) return kHot - q * x / low;
  return kHot - q * a / low - q * (x - a) / high;
}

}  // namespace runtest
