// The face mass-flux record of an unstructured restart file on the minigrid box (4 x 4 x 4
// coarse cells, the low octant refined), whole or cut into the parts of the run's processes.
// Face f of the whole grid carries the flux 0.5 f + 0.25, exact in real32 and in the six
// digits of the text form.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/output/acResults.h"
#include "core/testing/hctest.h"

namespace usktest {

inline double faceFlux(std::int32_t globalFace) {
  return 0.5 * globalFace + 0.25;
}

struct FluxBox {
  hc::HcContext c;
  kvtest::TempDir d;

  explicit FluxBox(const hc::NtRun& run) {
    c.run = run;
    hctest::setup(c);
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    hc::mgUnstructBox(c, hc::MgUnstructSpec{});
  }
  const hc::UskGrid& grid() const { return c.ugrid.grid; }
  // The global number of local face f.
  std::int32_t global(std::int32_t f) const {
    return grid().MyFaceXYZ_ID.empty() ? f : grid().MyFaceXYZ_ID(f);
  }
  // The local faces' fluxes (or `fill` everywhere).
  std::vector<double> fluxes(bool filled = true, double fill = -9.0) const {
    std::vector<double> v(static_cast<std::size_t>(grid().IFXYZ_P), fill);
    for (std::int32_t f = 1; filled && f <= grid().IFXYZ_P; ++f)
      v[static_cast<std::size_t>(f - 1)] = faceFlux(global(f));
    return v;
  }
  // Process 0 opens logical unit L on the file in the form.
  void open(int L, const std::string& file, bool isbin) {
    hc::acSetUnitMode(c.units, L, isbin ? hc::kUnitBinary : hc::kUnitText, 0);
    if (c.run.MyID == 0) hc::acOpenUnitChecked(c, L, file);
  }
  void close(int L) {
    if (c.run.MyID == 0) hc::acCloseUnit(c.units, L);
  }
};

// The record of a grid of n faces as a binary file holds it: the integer n, then n real32.
inline std::string binaryRecord(std::int32_t n) {
  std::string b(4, '\0');
  std::memcpy(b.data(), &n, 4);
  for (std::int32_t f = 1; f <= n; ++f) {
    const float v = static_cast<float>(faceFlux(f));
    b.append(reinterpret_cast<const char*>(&v), 4);
  }
  return b;
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace usktest
