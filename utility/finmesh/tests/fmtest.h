// What the finmesh tests share: running the program in a folder and checking its surfaces.
#pragma once

#include <string>
#include <vector>

#include "utility/tests/tooltest.h"

namespace fmtest {

namespace fs = std::filesystem;
using tooltest::area;
using tooltest::closedness;
using tooltest::Facet;
using tooltest::readfile;
using tooltest::readstl;
using tooltest::Run;
using tooltest::scratch;
using tooltest::volume;
using tooltest::writefile;

// finmesh with the arguments in the folder dir; KVOROS as given ("" leaves it unset).
inline Run finmesh(const fs::path& dir, std::vector<std::string> args,
                   const std::string& kvoros = "") {
  return tooltest::run("finmesh", dir, std::move(args), kvoros);
}

// ∫((ρ + r)² − ρ²) dz over a profile of straight segments (Simpson, exact for them): the
// volume a profile adds per radian of a regular polygon sector, times 2/sin Δ.
template <class Profile>
double profileintegral(const Profile& profile, double rho) {
  double s = 0;
  const auto f = [&](double r) { return (rho + r) * (rho + r) - rho * rho; };
  for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
    const auto &a = profile[k], &b = profile[k + 1];
    s += (b.z - a.z) / 6.0 * (f(a.r) + 4 * f((a.r + b.r) / 2.0) + f(b.r));
  }
  return s;
}

}  // namespace fmtest
