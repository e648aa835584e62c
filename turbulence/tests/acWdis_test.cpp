// The conversion of WDIS into the wall distance, cell by cell, and the wall records over it.
#include "turbulence/acWdis.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace hc;

// phi = (h^2 - y^2)/2 with its exact gradient -y (h = 1) gives h - |y| where g^2 <= 100 phi and
// phi/g where the gradient is steeper; phi 0 with no gradient is 0.
TEST(UskLdisFromWdisCell, HandValuesOnBothSidesOfTheSwitch) {
  struct Row {
    const char* what;
    double phi;
    std::array<double, 3> g;
    float want;
  };
  const Row rows[] = {
      {"mid-channel", 0.5, {0, 0, 0}, 1.0f},
      {"y = 0.5", 0.375, {0, -0.5, 0}, 0.5f},
      {"y = -0.9", 0.095, {0, 0.9, 0}, 0.1f},
      // g^2 = 0.998001 > 100 phi = 0.09995: phi/g.
      {"y = 0.999", 0.0009995, {0, -0.999, 0}, 0.0010005005f},
      {"steep, along two axes", 0.01, {3, 4, 0}, 0.002f},
      {"phi 0, g 0", 0.0, {0, 0, 0}, 0.0f},
  };
  const int n = static_cast<int>(std::size(rows));
  std::vector<double> phi, grad;
  for (const Row& r : rows) {
    phi.push_back(r.phi);
    grad.insert(grad.end(), r.g.begin(), r.g.end());
  }
  std::vector<float> L(static_cast<std::size_t>(n), -7.0f);
  UskWdisKit k;
  k.phi = {phi.data(), 1};
  k.grad = UskGradView(grad.data(), 1);
  k.LDIS = {L.data(), 1};
  for (int cell = 1; cell <= n; ++cell) uskLdisFromWdisCell(k, cell);
  for (int i = 0; i < n; ++i)
    EXPECT_FLOAT_EQ(L[static_cast<std::size_t>(i)], rows[i].want) << rows[i].what;
}

// Each record's distance goes to its own cell; the other cells keep the converted values, and a
// record not yet given a cell touches nothing.
TEST(UskLdisFromWallRecords, RecordsOverwriteTheirCellsOnly) {
  std::vector<float> L = {0.5f, 0.4f, 0.3f, 0.2f};
  std::vector<TWallTur> rec(3);
  rec[0].ICV = 12;
  rec[0].Dist = 0.05f;
  rec[1].ICV = 0;
  rec[1].Dist = 9.0f;
  rec[2].ICV = 13;
  rec[2].Dist = 0.07f;
  uskLdisFromWallRecords(rec, {L.data(), 10});
  EXPECT_EQ(L, (std::vector<float>{0.5f, 0.4f, 0.05f, 0.07f}));
}

}  // namespace
