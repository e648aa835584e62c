// The differentially heated square cavity: its K-file and the figures of a solved run.
//
// Dimensionless form: side L = 1, hot wall x = 0 at T = 1, cold wall x = 1 at T = 0, adiabatic
// top and bottom, density, heat capacity, conductivity and expansion coefficient 1, viscosity
// Pr = 0.71; Boussinesq buoyancy about T = 0.5 with gravity -Ra·Pr along Y, so that the
// Rayleigh number is Ra and velocities come out scaled by α/L. QUICK for velocities and TG.
//
// The published benchmark solution (de Vahl Davis 1983, Int. J. Numer. Meth. Fluids 3:249-264)
// gives the mean Nusselt number of the hot wall, the largest horizontal velocity on the
// vertical mid-line with its height and the largest vertical velocity on the horizontal
// mid-line with its abscissa.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "core/base/acContext.h"
#include "core/runtests/ktail.h"
#include "parall/mpReduce.h"

namespace heatcav {

struct Reference {
  double Ra, Nu, umax, yumax, vmax, xvmax;
};

// The rows of ../shared/reference/devahldavis1983_heated_cavity.csv (columns Ra, Nu_avg,
// u_max, y_at_u_max, v_max, x_at_v_max), from:
//   de Vahl Davis (1983), Int. J. Numer. Meth. Fluids 3:249-264. Differentially heated square
//   cavity, Pr=0.71, adiabatic top/bottom. Velocities scaled by alpha/L.
inline constexpr Reference kRa1e3{1e3, 1.118, 3.649, 0.813, 3.697, 0.178};
inline constexpr Reference kRa1e4{1e4, 2.243, 16.178, 0.823, 19.617, 0.119};

inline std::string num(double v) {
  std::ostringstream o;
  o.precision(10);
  o << v;
  return o.str();
}

// The K-file of the cavity at Rayleigh number Ra on n x n CVs, converged to residual eps in at
// most maxSweep sweeps.
inline std::string caseText(double Ra, int n, double eps = 1e-6, int maxSweep = 5000) {
  const double Pr = 0.71;
  std::string vars;
  for (const char* v : {"UGX", "UGY", "TG"}) vars += "FVESheme(\"" + std::string(v) + "\") = 3\n";
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Differentially heated square cavity, Boussinesq buoyancy.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Heated cavity\"\n"
         "PrefixResFiles = heatcav\n"
         "WayOfSolve = 2\n"
         "TypeMesh = 1\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "[PHI Variables]\n"
         "Used(PF, UGX, UGY, TG)\n"
         "Relax(\"PF\") = 0.3\n"
         "Relax(\"UGX\") = 0.7\n"
         "Relax(\"UGY\") = 0.7\n"
         "Init(\"UGX\") = 0\n"
         "Init(\"UGY\") = 0\n"
         "Init(\"TG\") = 0.5\n"
         "MaxIter(\"PF\") = 50\n"
         "TypeDiff(\"TG\") = 3\n"
         "NamDiff(\"TG\") = \"Cond\"\n" +
         vars +
         "[Solver]\n"
         "MaxSweep = " +
         std::to_string(maxSweep) +
         "\n"
         "Eps = " +
         num(eps) +
         "\n"
         "XpfZERO = 0.5\n"
         "YpfZERO = 0.5\n"
         "[XR Grid]\n"
         "Zone(1) = 1, " +
         std::to_string(n) +
         ", 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 1, " +
         std::to_string(n) +
         ", 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.1, 1, 1, 1\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Fluid.Dens\") = 1\n"
         "PROP(\"Fluid.Visc\") = " +
         num(Pr) +
         "\n"
         "PROP(\"Fluid.CP\") = 1\n"
         "PROP(\"Fluid.Cond\") = 1\n"
         "PROP(\"Fluid.BetaT\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Fluid)\n"
         "Hot = PATCH(Hot, 3, 0, 0, 0, 0, 1, 0.1)\n"
         "Cold = PATCH(Cold, 3, 1, 0, 0, 0, 1, 0.1)\n"
         "Bottom = PATCH(Bottom, 3, 0, 0, 0, 1, 0, 0.1)\n"
         "Top = PATCH(Top, 3, 0, 1, 0, 1, 0, 0.1)\n"
         "[Boundary Conditions]\n"
         "COEF(\"Hot.TG\") = -1.0E30\n"
         "VAL(\"Hot.TG\") = 1\n"
         "COEF(\"Cold.TG\") = -1.0E30\n"
         "VAL(\"Cold.TG\") = 0\n"
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n"
         "integer(ArxForce)\n"
         "real(AGravY, TArx)\n"
         "ArxForce = 2\n"
         "AGravY = " +
         num(-Ra * Pr) +
         "\n"
         "TArx = 0.5\n" +
         runtest::kEmptyModelSections;
}

struct Figures {
  double Nu = 0, umax = 0, yumax = 0, vmax = 0, xvmax = 0;
  double h = 0;  // the CV width
};

namespace detail {

// The extremum of the parabola through (a, fa), (b, fb), (c, fc) with b in the middle: the
// peak of a discrete profile between its neighbours.
inline void peak(double a, double fa, double b, double fb, double c, double fc, double& at,
                 double& value) {
  const double d1 = (fb - fa) / (b - a), d2 = (fc - fb) / (c - b);
  const double curv = (d2 - d1) / (c - a);
  if (curv == 0) {
    at = b;
    value = fb;
    return;
  }
  // f(x) = fb + s (x - b) + curv (x - b)^2 with s the slope at b.
  const double s = d1 + curv * (b - a);
  at = b - s / (2 * curv);
  value = fb - s * s / (4 * curv);
}

// The largest value of f(k), k from first to last of this process's own positions along one
// line, refined by the parabola through its neighbours (held values, also of halo positions):
// the largest over every process, and its position.
template <class F, class Pos>
void linePeak(const hc::HcContext& c, std::int32_t first, std::int32_t last, std::int32_t lo,
              std::int32_t hi, F&& f, Pos&& pos, double& value, double& at) {
  double best = -std::numeric_limits<double>::infinity();
  std::int32_t kb = 0;
  for (std::int32_t k = first; k <= last; ++k)
    if (f(k) > best) {
      best = f(k);
      kb = k;
    }
  double v = -std::numeric_limits<double>::infinity(), x = 0;
  if (kb != 0) {
    v = best;
    x = pos(kb);
    if (kb > lo && kb < hi)
      peak(pos(kb - 1), f(kb - 1), pos(kb), f(kb), pos(kb + 1), f(kb + 1), x, v);
  }
  double all = v;
  if (c.run.IsParallel) hc::mpMAX_8(all);
  double where = v == all ? x : -std::numeric_limits<double>::infinity();
  if (c.run.IsParallel) hc::mpMAX_8(where);
  value = all;
  at = where;
}

}  // namespace detail

// The figures of the solved cavity in c (PF, UGX, UGY, TG the variables 1 to 4), over every
// process of a parallel run (each calls it). The Nusselt number is the conducted flux of the
// hot wall, the one the equations hold: (T(wall) - T(first CV)) over their distance.
inline Figures figures(hc::HcContext& c) {
  const hc::StkGridState& s = c.stk;
  const hc::StkArray4<double> F8 = c.fields.F8.view();
  const hc::StkArray3<double> U = F8.column(2), V = F8.column(3), T = F8.column(4);
  const auto& g = s.g;
  const hc::StkRange &X = s.R[0], &Y = s.R[1];
  Figures f;
  f.h = g.dx(2);
  if (X.IAF == 1)
    for (std::int32_t iy = Y.ISF; iy <= Y.ISL; ++iy)
      f.Nu += (T(1, iy, 1) - T(2, iy, 1)) / (double{g.x(2)} - g.x(1)) * g.dy(iy);
  if (c.run.IsParallel) hc::mpSUM_8(f.Nu);
  // The velocity faces on the mid-lines: the low X face of CV mx and the low Y face of CV my.
  const auto middle = [](const cf::Array1<float>& faces, std::int32_t lo, std::int32_t hi) {
    for (std::int32_t i = lo; i <= hi; ++i)
      if (std::abs(faces(i) - 0.5f) < 1e-5f) return i;
    return std::int32_t{0};
  };
  const std::int32_t mx = middle(g.xface, X.IUF, X.IUL), my = middle(g.yface, Y.IUF, Y.IUL);
  detail::linePeak(
      c, mx != 0 ? Y.ISF : 1, mx != 0 ? Y.ISL : 0, Y.IDF, Y.IDL,
      [&](std::int32_t iy) { return U(mx, iy, 1); },
      [&](std::int32_t iy) { return double{g.y(iy)}; }, f.umax, f.yumax);
  detail::linePeak(
      c, my != 0 ? X.ISF : 1, my != 0 ? X.ISL : 0, X.IDF, X.IDL,
      [&](std::int32_t ix) { return V(ix, my, 1); },
      [&](std::int32_t ix) { return double{g.x(ix)}; }, f.vmax, f.xvmax);
  return f;
}

}  // namespace heatcav
