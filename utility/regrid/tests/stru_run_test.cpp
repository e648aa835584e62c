// From a 2-D run to a 3-D one: the lid-driven cavity of 40 x 30 cells (boundary cells included)
// run by hydrocore, its restart repeated by regrid -stru3D along z onto the 64 layers of its 3-D
// twin, and hydrocore started from it (StartMode 3), with binary and with text grid files.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "utility/regrid/tests/rgtest.h"

namespace {

namespace fs = std::filesystem;

// The cavity of 38 x 28 inner cells, nz inner cells along z (1: the 2-D case), and with w the
// velocity UGZ too.
std::string cavityK(const std::string& prefix, int nz, bool isbin, int maxSweep,
                    const std::string& main = "") {
  const std::string vars = nz > 1 ? "PF, UGX, UGY, UGZ" : "PF, UGX, UGY";
  const std::string lz = nz > 1 ? "0.064" : "0.01";
  return "!$CODE_UTF8\n[Description]\nLid-driven cavity.\n[Macro Variables]\n"
         "macro(L, Lz, Ulid)\nL = 0.1\nLz = " +
         lz + "\nUlid = 0.001\n[Main]\nVariantTitle = \"Cavity\"\nPrefixResFiles = " + prefix +
         "\nWayOfSolve = 2\nTypeMesh = 1\nIsSteady = T\nIsBinFormat = " + (isbin ? "T" : "F") +
         "\n" + main + "[Special Data]\n[PHI Variables]\nUsed(" + vars +
         ")\nRelax(\"PF\") = 0.1\nRelax(\"UGX\") = 0.9\nRelax(\"UGY\") = 0.9\n"
         "MaxIter(\"PF\") = 10\nMaxIter(\"UGX\") = 5\nMaxIter(\"UGY\") = 5\n"
         "[Solver]\nMaxSweep = " +
         std::to_string(maxSweep) +
         "\nFVESheme = 3\nEps = 1.0E-6\n[XR Grid]\nZone(1) = L, 38, 1, 1\n[YFI Grid]\n"
         "Zone(1) = 0.075, 28, 1, 1\n[ZZ Grid]\nZone(1) = Lz, " +
         std::to_string(nz) +
         ", 1, 1\n[Control]\n[Properties]\nPROP(\"Water.Dens\") = 1000\n"
         "PROP(\"Water.Visc\") = 1.0E-6\n[Patches]\nBox = Domain(10, Water)\n"
         "Lid = PATCH(Lid, 3, 0, 0.075, 0, L, 0, Lz)\nBottom = PATCH(Bottom, 3, 0, 0, 0, L, 0, "
         "Lz)\n"
         "West = PATCH(West, 3, 0, 0, 0, 0, 0.075, Lz)\nEast = PATCH(East, 3, L, 0, 0, 0, 0.075, "
         "Lz)\n"
         "[Boundary Conditions]\nCOEF(\"Lid.UGX\") = BC_FIXVAL\nVAL(\"Lid.UGX\") = Ulid\n"
         "[Sources]\n[Parall]\nTypeSplit = 1\n[User Data]\n[Internal Sources]\n[Porous Models]\n"
         "[Turbulence]\n[User Variables]\n[User Scalars]\n[Vector Variables]\n[User Event]\n"
         "[User Fortran Fields]\n[User Fortran Variables]\n[User Fortran Subroutines]\n";
}

void compile(const fs::path& dir, const std::string& prefix, const std::string& k) {
  std::ofstream(dir / (prefix + ".k"), std::ios::binary) << k;
  const rgtest::Run r = rgtest::program(dir, "casebuild", {prefix + ".k", "-nologo", "-nogenf90"});
  ASSERT_EQ(r.status, 2) << r.out;
}

// The residual of UGX at the first sweep.
double firstErr(const std::string& out) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(R"(ISweep=\s+1 Err\(UGX\)=\s*(\S+))"))) return -1;
  return std::stod(m[1]);
}

TEST(RegridStructuredRun, HydrocoreStartsTheThreeDCaseFromTheRepeatedPlane) {
  for (const bool isbin : {true, false}) {
    SCOPED_TRACE(isbin ? "binary" : "text");
    const std::unique_ptr<kvtest::TempDir> work = rgtest::workFolder();
    const fs::path& dir = work->path();
    compile(dir, "flat", cavityK("flat", 1, isbin, 60));
    const rgtest::Run old = rgtest::program(dir, "hydrocore", {"flat.kid"});
    ASSERT_EQ(old.status, 0) << old.out;
    compile(dir, "deep", cavityK("deep", 62, isbin, 2));
    const rgtest::Run fresh = rgtest::program(dir, "hydrocore", {"deep.kid"});
    ASSERT_EQ(fresh.status, 0) << fresh.out;

    const rgtest::Run r = rgtest::regrid(dir, {"-i:flat", "-o:deep", "-stru3D"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" Предупреждение: Ф-переменная UGZ отсутствует во входном варианте!\n"),
              std::string::npos)
        << r.out;
    const cftest::KrsFieldFile a = cftest::readKrsField((dir / "flat.kcp").string());
    const cftest::KrsFieldFile b = cftest::readKrsField((dir / "deep_inter.kcp").string());
    ASSERT_EQ(a.h.Head.NoPHI, 3);
    const cf::KrsHead& h = b.h.Head;
    EXPECT_EQ(h.NX, 40);
    EXPECT_EQ(h.NY, 30);
    EXPECT_EQ(h.NZ, 64);
    EXPECT_EQ(h.NoCELLS, 0);
    EXPECT_EQ(h.NoNodes, 0);
    ASSERT_EQ(h.NoPHI, 4);
    EXPECT_EQ(b.h.Relax, std::vector<float>(4, 1.0f));
    EXPECT_TRUE(b.ended);
    const std::size_t plane = 40 * 30, layers = 64;
    if (isbin) {
      // every layer of every variable the old plane's bytes; nothing after the variables
      const std::string oldBytes = rgtest::readfile(dir / "flat.kcp");
      const std::string newBytes = rgtest::readfile(dir / "deep_inter.kcp");
      const std::size_t oldHead = oldBytes.size() - 3 * plane * 4, newHead = 120 + 4 * 4;
      ASSERT_EQ(newBytes.size(), newHead + 4 * plane * layers * 4);
      for (std::size_t v = 0; v < 4; ++v)
        for (std::size_t k = 0; k < layers; ++k) {
          const std::string layer =
              newBytes.substr(newHead + (v * layers + k) * plane * 4, plane * 4);
          const std::string want = v < 3 ? oldBytes.substr(oldHead + v * plane * 4, plane * 4)
                                         : std::string(plane * 4, '\0');
          ASSERT_TRUE(layer == want) << "variable " << v << " layer " << k + 1;
        }
    }
    for (std::size_t v = 0; v < 4; ++v)
      for (std::size_t k = 0; k < layers; ++k)
        for (std::size_t c = 0; c < plane; ++c)
          ASSERT_EQ(b.values[v][k * plane + c], v < 3 ? a.values[v][c] : 0.0f)
              << "variable " << v << " layer " << k + 1 << " cell " << c;

    compile(dir, "deep",
            cavityK("deep", 62, isbin, 2, "StartMode = 3\nNameStart = \"deep_inter.kcp\"\n"));
    const rgtest::Run again = rgtest::program(dir, "hydrocore", {"deep.kid"});
    EXPECT_EQ(again.status, 0) << again.out;
    // the run from the repeated plane starts nearer its solution than one from rest
    EXPECT_LT(firstErr(again.out), firstErr(fresh.out)) << again.out << fresh.out;
  }
}

}  // namespace
