// Speed of the wall laws that run for every wall cell in every sweep: ns per call of
// acSpaldingUplus, acWallFuncCfLS and acWallFuncStLS over a table of wall Reynolds numbers from
// the viscous sublayer to the log layer, and the number of operator new calls they make (the
// goal: none).
//
//   walllaw_bench [calls]   calls per routine (default 2e6)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "besttime.h"
#include "newcount.h"
#include "turbulence/acTurb.h"
#include "turbulence/acWallLaw.h"

int main(int argc, char** argv) {
  const long calls = argc > 1 ? std::atol(argv[1]) : 2000000;
  hc::AcTurbSettings t;
  t.TurbModel = 2;
  hc::acTurbDerive(t);
  constexpr int kTable = 64;
  std::vector<float> Re(kTable);
  for (int i = 0; i < kTable; ++i) Re[i] = std::pow(10.0f, -1.0f + 6.0f * i / (kTable - 1));
  const long rounds = calls / kTable;
  volatile float sink = 0;
  struct Routine {
    const char* name;
    float (*f)(const hc::AcTurbSettings&, float);
  };
  const Routine routines[] = {
      {"acSpaldingUplus",
       [](const hc::AcTurbSettings& t, float re) { return hc::acSpaldingUplus(t, re, false, 0); }},
      {"acWallFuncCfLS",
       [](const hc::AcTurbSettings& t, float re) {
         return hc::acWallFuncCfLS(t, 0.3f * std::sqrt(re), re, false, 0);
       }},
      {"acWallFuncStLS",
       [](const hc::AcTurbSettings& t, float re) {
         return hc::acWallFuncStLS(t, 0.3f * std::sqrt(re), re, 0.004f, 0.7f, 0.9f, false, 0);
       }},
  };
  for (const Routine& r : routines) {
    long news = 0;
    const double s = benchtime::best(3, [&] {
      const long before = gNews.load();
      float acc = 0;
      for (long k = 0; k < rounds; ++k)
        for (int i = 0; i < kTable; ++i) acc += r.f(t, Re[static_cast<std::size_t>(i)]);
      news += gNews.load() - before;
      sink = sink + acc;
    });
    std::printf("%-16s %8.1f ns/call  operator new calls: %lld\n", r.name,
                1e9 * s / static_cast<double>(rounds * kTable), static_cast<long long>(news));
  }
  return 0;
}
