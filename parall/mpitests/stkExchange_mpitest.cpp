// Tests of the structured split and halo exchange on every rank; CTest runs them on 1, 2 and 4
// ranks. Each rank count runs every process grid it can hold: 1 x 1 x 1 on one rank, the three
// pipes on two, and on four the Z-, X-, XY-, YZ- and XZ-PIPE. The pipes get their neighbours
// from the Cartesian topology of MPI.
//
// Every own CV of the block holds its global index ix + NX*(iy-1) + NX*NY*(iz-1) and every halo
// CV -1. After an exchange a halo CV holds the index of the CV it copies when it is a
// calculated CV of the block (so some process owns it), and keeps -1 when it lies beside a
// block boundary CV.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "fmpich/testing/mpitest.h"
#include "parall/stkExchange.h"
#include "parall/stkSplit.h"
#include "parall/tests/stkTestGrid.h"

// Every allocation of the test program is counted, to see that an exchange makes none. The
// replacements take memory from malloc and give it back to free; GCC cannot see that the two
// belong together once they are inlined into the standard containers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long> allocations{0};
}
void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using hc::StkArray3;
using hc::StkArray4;
using hc::StkSplit;
using i32 = std::int32_t;
using A3 = std::array<i32, 3>;

int P() {
  return mpitest::run().NoProc;
}
int me() {
  return mpitest::run().MyID;
}

// The block: 7, 6 and 5 calculated CVs, so every direction splits into up to 4 parts unevenly.
const A3 kN = {9, 8, 7};

std::vector<A3> processGrids() {
  switch (P()) {
    case 1:
      return {{1, 1, 1}};
    case 2:
      return {{2, 1, 1}, {1, 2, 1}, {1, 1, 2}};
    case 4:
      return {{1, 1, 4}, {4, 1, 1}, {2, 2, 1}, {1, 2, 2}, {2, 1, 2}};
    default:
      return {{P(), 1, 1}};
  }
}

std::string name(const A3& g) {
  return std::to_string(g[0]) + "x" + std::to_string(g[1]) + "x" + std::to_string(g[2]);
}

StkSplit split(const A3& NoSD) {
  StkSplit s;
  s.NoSD = NoSD;
  EXPECT_EQ(
      hc::stkSplitDomain(s, mpitest::run(), kN, {false, false, false}, stktest::kCart, nullptr),
      "");
  return s;
}

i32 globalIndex(i32 ix, i32 iy, i32 iz) {
  return ix + kN[0] * (iy - 1) + kN[0] * kN[1] * (iz - 1);
}

bool inside(i32 i, i32 first, i32 last) {
  return i >= first && i <= last;
}
bool own(const StkSplit& s, i32 ix, i32 iy, i32 iz) {
  return inside(ix, s.X.IAF, s.X.IAL) && inside(iy, s.Y.IAF, s.Y.IAL) &&
         inside(iz, s.Z.IAF, s.Z.IAL);
}
bool calculated(i32 ix, i32 iy, i32 iz) {
  return inside(ix, 2, kN[0] - 1) && inside(iy, 2, kN[1] - 1) && inside(iz, 2, kN[2] - 1);
}

// Values over the All-CV ranges of the sub-domain.
template <class T>
struct Field {
  std::vector<T> v;
  StkArray3<T> a;
  explicit Field(const StkSplit& s)
      : v(static_cast<std::size_t>((s.X.IDL - s.X.IDF + 1) * (s.Y.IDL - s.Y.IDF + 1) *
                                   (s.Z.IDL - s.Z.IDF + 1))),
        a{v.data(), {s.X.IDF, s.Y.IDF, s.Z.IDF}, {s.X.IDL, s.Y.IDL, s.Z.IDL}} {}
  template <class F>
  void fill(const StkSplit& s, F value) {
    for (i32 iz = s.Z.IDF; iz <= s.Z.IDL; ++iz)
      for (i32 iy = s.Y.IDF; iy <= s.Y.IDL; ++iy)
        for (i32 ix = s.X.IDF; ix <= s.X.IDL; ++ix)
          a(ix, iy, iz) = static_cast<T>(value(ix, iy, iz));
  }
  // The first CV that differs from want, or "" when none does.
  template <class F>
  std::string firstDifference(const StkSplit& s, F want) const {
    for (i32 iz = s.Z.IDF; iz <= s.Z.IDL; ++iz)
      for (i32 iy = s.Y.IDF; iy <= s.Y.IDL; ++iy)
        for (i32 ix = s.X.IDF; ix <= s.X.IDL; ++ix)
          if (a(ix, iy, iz) != static_cast<T>(want(ix, iy, iz))) {
            std::ostringstream o;
            o << "process " << me() << " CV (" << ix << "," << iy << "," << iz << ") holds "
              << a(ix, iy, iz) << ", expected " << want(ix, iy, iz);
            return o.str();
          }
    return "";
  }
};

// Own CVs their index, halo CVs -1; and what the halo should hold after an exchange.
auto before(const StkSplit& s) {
  return [&s](i32 ix, i32 iy, i32 iz) { return own(s, ix, iy, iz) ? globalIndex(ix, iy, iz) : -1; };
}
auto after(const StkSplit& s) {
  return [&s](i32 ix, i32 iy, i32 iz) {
    return own(s, ix, iy, iz) || calculated(ix, iy, iz) ? globalIndex(ix, iy, iz) : -1;
  };
}

template <class T>
void checkWholeExchange(StkSplit& s, void (*exchange)(StkSplit&, const StkArray3<T>&, bool),
                        const char* what) {
  Field<T> f(s);
  f.fill(s, before(s));
  exchange(s, f.a, false);
  EXPECT_EQ(f.firstDifference(s, after(s)), "") << what;
}

TEST(StkSplitDomain, PipesNumberTheirProcessesAsTheWorldDoes) {
  if (P() == 1) return;
  for (int d = 0; d < 3; ++d) {
    A3 NoSD = {1, 1, 1};
    NoSD[d] = P();
    StkSplit s = split(NoSD);
    const A3 pos = {s.IxSD, s.IySD, s.IzSD};
    EXPECT_EQ(pos[d], me()) << name(NoSD);
    EXPECT_EQ(s.lowLink(d).LinkID, me() > 0 ? me() - 1 : -1) << name(NoSD);
    EXPECT_EQ(s.highLink(d).LinkID, me() + 1 < P() ? me() + 1 : -1) << name(NoSD);
    EXPECT_EQ(s.NoDiag, 0);
  }
}

TEST(StkExchange, EveryLinkedHaloGetsItsOwnersValueInEveryKind) {
  for (const A3& g : processGrids()) {
    SCOPED_TRACE(name(g));
    StkSplit s = split(g);
    checkWholeExchange<double>(s, hc::stkReal8Exchange, "stkReal8Exchange");
    checkWholeExchange<float>(s, hc::stkReal4Exchange, "stkReal4Exchange");
    checkWholeExchange<i32>(s, hc::stkIntExchange, "stkIntExchange");
  }
}

TEST(StkExchange, TheCornerColumnOfTwoByTwoComesOverTheDiagonal) {
  if (P() != 4) return;
  StkSplit s = split({2, 2, 1});
  Field<double> f(s);
  f.fill(s, before(s));
  // The sides alone leave the corner column (beyond both linked sides) at -1.
  const bool even = (s.IxSD + s.IySD) % 2 == 0;
  for (hc::TSplitLink* l : {&s.N_Side, &s.S_Side, &s.E_Side, &s.W_Side})
    hc::stkSideSendRecvR8(s, *l, even, f.a, false);
  const i32 cx = s.IxSD == 0 ? s.X.ISL + 1 : s.X.ISF - 1;
  const i32 cy = s.IySD == 0 ? s.Y.ISL + 1 : s.Y.ISF - 1;
  for (i32 iz = s.Z.ISF; iz <= s.Z.ISL; ++iz) EXPECT_EQ(f.a(cx, cy, iz), -1);
  hc::stkDiagExchangeR8(s, f.a, false);
  for (i32 iz = s.Z.ISF; iz <= s.Z.ISL; ++iz) EXPECT_EQ(f.a(cx, cy, iz), globalIndex(cx, cy, iz));
  EXPECT_EQ(f.firstDifference(s, after(s)), "");
}

TEST(StkExchange, FieldTableColumnsThroughARelativeViewAsThroughTheirOwnBounds) {
  for (const A3& g : processGrids()) {
    SCOPED_TRACE(name(g));
    StkSplit s = split(g);
    Field<double> one(s);
    const std::size_t n = one.v.size();
    // Three variables; variable 2 is exchanged, 1 and 3 must stay as they are.
    std::vector<double> F8(3 * n, 7.5);
    std::vector<float> F4(3 * n, 7.5f);
    const StkArray4<double> t8{F8.data(), one.a.lo, one.a.hi, 3};
    const StkArray4<float> t4{F4.data(), one.a.lo, one.a.hi, 3};
    one.fill(s, before(s));
    for (std::size_t k = 0; k < n; ++k) F8[n + k] = F4[n + k] = static_cast<float>(one.v[k]);
    hc::stkExchangePhi(s, t8, 2);
    hc::stkExchangeUserVar(s, t4, 2);
    hc::stkReal8Exchange(s, one.a, false);
    std::vector<double> want(3 * n, 7.5);
    std::copy(one.v.begin(), one.v.end(), want.begin() + n);
    EXPECT_EQ(F8, want);
    EXPECT_EQ(std::vector<double>(F4.begin(), F4.end()), want);
  }
}

TEST(StkExchange, FaceExchangeFillsOnlyThePlaneBelowTheFirstCalculatedCV) {
  for (const A3& g : processGrids()) {
    for (const cf::Axis a : cf::kAxes) {
      const int d = cf::ax(a);
      SCOPED_TRACE(name(g) + " d=" + std::to_string(d));
      StkSplit s = split(g);
      // Faces of the calculated CVs hold their index, every other face -1.
      const auto start = [&s](i32 ix, i32 iy, i32 iz) {
        return inside(ix, s.X.ISF, s.X.ISL) && inside(iy, s.Y.ISF, s.Y.ISL) &&
                       inside(iz, s.Z.ISF, s.Z.ISL)
                   ? globalIndex(ix, iy, iz)
                   : -1;
      };
      // Only the plane ISF-1 of direction d beside a low link receives.
      const bool linked = s.lowLink(d).IsLINK;
      const auto want = [&](i32 ix, i32 iy, i32 iz) {
        const A3 c = {ix, iy, iz};
        bool halo = linked;
        for (int e = 0; e < 3 && halo; ++e) {
          const hc::StkRange& r = s.range(e);
          halo = e == d ? c[e] == r.ISF - 1 : inside(c[e], r.ISF, r.ISL);
        }
        return halo ? globalIndex(ix, iy, iz) : start(ix, iy, iz);
      };
      Field<float> r4(s);
      Field<i32> i4(s);
      Field<double> r8(s);
      r4.fill(s, start);
      i4.fill(s, start);
      // Array 2 of a face table of two arrays.
      std::vector<double> table(2 * r8.v.size(), 3.0);
      r8.a.data = table.data() + r8.v.size();
      r8.fill(s, start);
      hc::stkExchangeFaceR4(s, r4.a, a);
      hc::stkExchangeFaceR4(s, i4.a, a);
      hc::stkExchangeFaceR8(s, {table.data(), r8.a.lo, r8.a.hi, 2}, 2, a);
      EXPECT_EQ(r4.firstDifference(s, want), "") << "stkExchangeFaceR4, 32-bit reals";
      EXPECT_EQ(i4.firstDifference(s, want), "") << "stkExchangeFaceR4, integers";
      EXPECT_EQ(r8.firstDifference(s, want), "") << "stkExchangeFaceR8";
      EXPECT_EQ(std::count(table.begin(), table.begin() + r8.v.size(), 3.0),
                static_cast<long>(r8.v.size()))
          << "array 1 of the table";
    }
  }
}

TEST(StkExchange, AllocatesNothing) {
  for (const A3& g : processGrids()) {
    SCOPED_TRACE(name(g));
    StkSplit s = split(g);
    Field<double> r8(s);
    Field<float> r4(s);
    Field<i32> i4(s);
    std::vector<double> F8(2 * r8.v.size());
    const StkArray4<double> table{F8.data(), r8.a.lo, r8.a.hi, 2};
    const long start = allocations.load();
    hc::stkReal8Exchange(s, r8.a, false);
    hc::stkReal4Exchange(s, r4.a, false);
    hc::stkIntExchange(s, i4.a, false);
    hc::stkExchangePhi(s, table, 1);
    hc::stkExchangeFaceR8(s, table, 2, cf::Axis::X);
    hc::stkExchangeFaceR4(s, r4.a, cf::Axis::Z);
    EXPECT_EQ(allocations.load() - start, 0);
  }
}

}  // namespace
