// The rays of the unstructured grid cast in-process over a Block domain, and what a ray
// record holds, for the tests of the rays and their crossings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compile/cousRAY.h"
#include "compile/tests/casebuild_finding.h"

namespace cbtest {

// The patches prepared and the rays cast over a Block domain (or a domain of the medium
// PRPSDomain); the console lines of the casting in `console`.
struct Cast {
  co::CoPatches p;
  co::CousRays r;
  std::vector<std::string> console;
};

// With a diagnostics state given, its debug log and result prefix serve the reports.
inline void cast(Cast& c, co::CoDiag& d, const co::CousGridKeys& keys, const co::CousBaseGrid& g,
                 std::string_view prefix = "", std::int16_t PRPSDomain = 0) {
  co::CousLevelZones z;
  testing::internal::CaptureStdout();
  co::cousReadLevelZones(d, {}, keys, g, c.p, z);
  co::cousCastRays(d, keys, g, c.p, PRPSDomain, prefix, c.r);
  const std::string out = testing::internal::GetCapturedStdout();
  for (std::size_t p = 0, e; p < out.size(); p = e + 1) {
    e = out.find('\n', p);
    if (e == std::string::npos) e = out.size();
    std::string line = out.substr(p, e - p);
    const std::size_t t = line.find(", time=");
    c.console.push_back(t == std::string::npos ? line : line.substr(0, t));
  }
}

inline void cast(Cast& c, const co::CousGridKeys& keys, const co::CousBaseGrid& g,
                 std::int16_t PRPSDomain = 0) {
  co::CoDiag d;
  testdiag(d);
  cast(c, d, keys, g, "", PRPSDomain);
}

// What a record holds: its crossings, their types and patches, and the stretches.
struct Ray {
  std::vector<float> points;
  std::vector<co::CoCrossType> types;
  std::vector<std::int16_t> objs;
  std::vector<std::pair<std::int16_t, std::int16_t>> stretches;  // (medium, object)
  bool operator==(const Ray&) const = default;
};

inline void PrintTo(const Ray& r, std::ostream* os) {
  *os << "points";
  for (float x : r.points) *os << " " << x;
  *os << " types";
  for (co::CoCrossType t : r.types) *os << " " << static_cast<int>(t);
  *os << " objs";
  for (auto o : r.objs) *os << " " << o;
  *os << " stretches";
  for (auto [m, o] : r.stretches) *os << " (" << m << "," << o << ")";
}

inline Ray contents(const co::RayCrossings& rec) {
  Ray r;
  for (int k = 0; k < rec.NoCross; ++k) {
    const std::size_t u = static_cast<std::size_t>(k);
    r.points.push_back(rec.CrossPoints[u]);
    r.types.push_back(rec.TypeCross[u]);
    r.objs.push_back(rec.CrossObjID[u]);
  }
  for (int k = 0; k <= rec.NoCross; ++k)
    r.stretches.emplace_back(rec.PRPS_Before[static_cast<std::size_t>(k)],
                             rec.ObjID_Before[static_cast<std::size_t>(k)]);
  return r;
}

}  // namespace cbtest
