// The variables file read back from the golden file of testdata/kid and written again.
#include "casefile/kphi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ftools/atFile.h"
#include "ftools/tests/kvtest.h"

namespace {

// Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
// string.
std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CaseFileKphi, GoldenFileReadsBackAndWritesTheSameBytes) {
  const std::string golden = std::string(KV_TESTDATA) + "/kid/steady.kphi";
  cf::KphiFile f;
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, golden, false));
    ASSERT_TRUE(cf::readKphi(u, f));
  }
  // steady.k: P, UGX, UGY, UGZ, TG, KTUR, EPSTUR, C1, Melt; no user variables or scalars; the
  // automatic vector of the gas velocity
  ASSERT_EQ(f.phi.size(), 9u);
  // The rows follow the order of the file. MELT is the one variable in the structure: it has phase
  // 5, which phiLocation maps to Struct.
  const struct {
    const char* name;
    int ppoint;
    cf::KphiLocation loc;
  } want[] = {{"P", 0, cf::KphiLocation::Flow},      {"UGX", 1, cf::KphiLocation::Flow},
              {"UGY", 2, cf::KphiLocation::Flow},    {"UGZ", 3, cf::KphiLocation::Flow},
              {"TG", 0, cf::KphiLocation::Flow},     {"KTUR", 0, cf::KphiLocation::Flow},
              {"EPSTUR", 0, cf::KphiLocation::Flow}, {"C1", 0, cf::KphiLocation::Flow},
              {"MELT", 0, cf::KphiLocation::Struct}};
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(f.phi[i].name, want[i].name);
    EXPECT_EQ(f.phi[i].PPoint, want[i].ppoint) << want[i].name;
    EXPECT_EQ(f.phi[i].location, want[i].loc) << want[i].name;
  }
  EXPECT_TRUE(f.user.empty());
  EXPECT_TRUE(f.scalars.empty());
  ASSERT_EQ(f.vectors.size(), 1u);
  EXPECT_EQ(f.vectors[0].name, "G-Velocity");
  // Components are variable numbers counted from 1, so 2, 3 and 4 are UGX, UGY and UGZ, which are
  // f.phi[1] to f.phi[3].
  EXPECT_EQ(f.vectors[0].comp[0], 2);
  EXPECT_EQ(f.vectors[0].comp[1], 3);
  EXPECT_EQ(f.vectors[0].comp[2], 4);
  kvtest::TempDir d;
  const std::string again = (d.path() / "again.kphi").string();
  {
    // The inner block ends the unit before the file is read again. Output still held in a buffer
    // would otherwise be missing from the comparison.
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, again, true));
    ASSERT_TRUE(cf::writeKphi(u, f));
  }
  EXPECT_EQ(bytes(again), bytes(golden));
}

TEST(CaseFileKphi, TruncatedOrForeignFilesAreRefused) {
  kvtest::TempDir d;
  cf::KphiFile f;
  // One entry of each kind, so that every part of the format has bytes that can be cut or changed.
  f.phi = {{"P", 0, cf::KphiLocation::Flow}};
  f.user = {{"Heat", 0, cf::KphiLocation::Struct}};
  f.scalars = {"Age"};
  f.vectors = {{"Vel", {1, 2, 3}}};
  const std::string whole = (d.path() / "whole.kphi").string();
  {
    os::Unit u;
    ASSERT_TRUE(os::open_binary_file(u, whole, true));
    ASSERT_TRUE(cf::writeKphi(u, f));
  }
  const std::string b = bytes(whole);
  // The parts add up to 124 bytes. The variable records start at 24, the scalar count at 72, the
  // vector count at 92 and the vector at 96.
  ASSERT_EQ(b.size(), 12u + 12u + 2 * 24u + 4u + 16u + 4u + 28u);
  const auto reads = [&](const std::string& content) {
    const std::string p = d.write("t.kphi", content);
    os::Unit u;
    if (!os::open_binary_file(u, p, false)) return false;
    cf::KphiFile g;
    const bool ok = cf::readKphi(u, g);
    // A file that is accepted must also give the right content, down to the last component of the
    // last record.
    if (ok) {
      EXPECT_EQ(g.user.size(), 1u);
      EXPECT_EQ(g.vectors.at(0).comp[2], 3);
    }
    return ok;
  };
  EXPECT_TRUE(reads(b));
  // The cuts fall inside different parts: 40 in the first variable record, 100 in the vector, and
  // 123 leaves out just the last byte. The cast gives the list a single element type.
  for (std::size_t cut : {0u, 11u, 20u, 40u, 100u, static_cast<unsigned>(b.size()) - 1})
    EXPECT_FALSE(reads(b.substr(0, cut))) << cut;
  std::string other = b;
  // Three letters replace three, so the length and all the offsets stay the same and only the kind
  // differs.
  other.replace(3, 3, "KGR");
  EXPECT_FALSE(reads(other));
  // a count far beyond the file ends at the file's end instead of growing without bound
  std::string huge = b;
  // This is the high byte of the little-endian count at 72, which turns 1 into 0x7f000001, over
  // two thousand million.
  huge[24 + 2 * 24 + 3] = '\x7f';  // scalar count
  EXPECT_FALSE(reads(huge));
}

TEST(CaseFileKphi, LocationCodes) {
  const cf::KphiLocation F = cf::KphiLocation::Flow, S = cf::KphiLocation::Struct,
                         O = cf::KphiLocation::Other;
  // The two tables differ for phases 2 and 3, which are Flow for a PHI variable but Other for a
  // user variable.
  const cf::KphiLocation phi[] = {O, F, F, F, S, O};   // Phase 1..6
  const cf::KphiLocation user[] = {O, O, O, F, S, O};  // phase 1..6
  for (int p = 1; p <= 6; ++p) {
    EXPECT_EQ(cf::phiLocation(p), phi[p - 1]) << p;
    EXPECT_EQ(cf::userVarLocation(p), user[p - 1]) << p;
  }
}

}  // namespace
