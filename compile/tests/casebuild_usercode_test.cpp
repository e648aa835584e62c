// End-to-end runs of casebuild for the user-code sources: golden sources from the templates of
// testdata/casebuild/usercode, the prefix of -f90:, -nogenf90, the findings of the generator,
// and the shipped templates' sources checked with gfortran (test catalogue: "C<N>").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ftools/tests/casebuild_run.h"

using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

namespace fs = std::filesystem;

const fs::path kDir = fs::path(KV_TESTDATA) / "casebuild" / "usercode";

// The sandbox's usercode.k with TypeMesh set; the fixture's templates in place of the shipped
// ones when asked.
void usercase(const Sandbox& sb, bool fixturetemplates, int typemesh = 1) {
  std::string k = cbtest::readbytes(kDir / "usercode.k");
  const std::string mesh = "TypeMesh = 1";
  k.replace(k.find(mesh), mesh.size(), "TypeMesh = " + std::to_string(typemesh));
  sb.file("usercode.k", k);
  if (!fixturetemplates) return;
  for (const char* t : {"mn.f90", "mu.f90"})
    fs::copy_file(kDir / t, sb.inst() / "etc" / t, fs::copy_options::overwrite_existing);
}

// The text of a finding after the file and line (" : " and the rest).
std::string finding(const Result& r) {
  if (r.out.size() < 2) return "";
  const std::string& l = r.out[1];
  const std::size_t p = l.find(" : ");
  return p == std::string::npos ? l : l.substr(p);
}

}  // namespace

TEST(CasebuildUserCode, SourcesMatchTheGoldenFiles) {
  Sandbox sb("usercode_golden");
  usercase(sb, true);
  const Result r = sb.run({"usercode.k", "-nologo"});
  ASSERT_EQ(r.rc, 2);
  EXPECT_EQ(cbtest::readbytes(sb.work() / "exezz" / "atempzz0.f90"),
            cbtest::readbytes(kDir / "usercode0.f90"));
  EXPECT_EQ(cbtest::readbytes(sb.work() / "exezz" / "atempzz1.f90"),
            cbtest::readbytes(kDir / "usercode1.f90"));
}

TEST(CasebuildUserCode, SourcesGoWhereTheF90OptionSays) {
  Sandbox sb("usercode_prefix");
  usercase(sb, true);
  fs::create_directories(sb.work() / "src");
  fs::create_directories(sb.work() / "exezz" / "atempzz0.f90" / "x");  // the default would fail
  ASSERT_EQ(sb.run({"usercode.k", "-nologo", "-f90:src/case"}).rc, 2);
  EXPECT_EQ(cbtest::readbytes(sb.work() / "src" / "case0.f90"),
            cbtest::readbytes(kDir / "usercode0.f90"));
  EXPECT_EQ(cbtest::readbytes(sb.work() / "src" / "case1.f90"),
            cbtest::readbytes(kDir / "usercode1.f90"));
}

TEST(CasebuildUserCode, NoGenF90WritesNothingAndReadsNoTemplate) {
  Sandbox sb("usercode_nogen");
  // no templates and none of the sections only the generator reads
  std::string k = cbtest::kfile();
  k.erase(k.find("[User Fortran Variables]"));
  sb.file("case.k", k);
  for (const char* t : {"mn.f90", "mu.f90"}) fs::remove(sb.inst() / "etc" / t);
  ASSERT_EQ(sb.run({"case.k", "-nologo", "-nogenf90"}).rc, 2);
  EXPECT_TRUE(fs::is_empty(sb.work() / "exezz"));
  // without the option the first template is missed
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(finding(r), " : C122 mn.f90");
  EXPECT_TRUE(fs::is_empty(sb.work() / "exezz"));
}

TEST(CasebuildUserCode, FindingsOfTheGenerator) {
  const struct {
    const char* name;
    void (*breakit)(const Sandbox& sb);
    std::string want;  // the finding after the file and line
  } cases[] = {
      {"second_template", [](const Sandbox& sb) { fs::remove(sb.inst() / "etc" / "mu.f90"); },
       " : C122 mu.f90"},
      // a folder of the source's name cannot be replaced: the fixed names, whatever the prefix
      {"first_source",
       [](const Sandbox& sb) {
         fs::create_directories(sb.work() / "exezz" / "atempzz0.f90" / "x");
       },
       " : C76 proj0.f90"},
      {"second_source",
       [](const Sandbox& sb) {
         fs::create_directories(sb.work() / "exezz" / "atempzz1.f90" / "x");
       },
       " : C76 proj1.f90"},
      {"no_folder", [](const Sandbox& sb) { fs::remove_all(sb.work() / "exezz"); },
       " : C76 proj0.f90"},
      // a section that an expansion reads must be in the K-file
      {"no_section",
       [](const Sandbox& sb) {
         std::string k = cbtest::readbytes(sb.work() / "usercode.k");
         k.erase(k.find("[User Fortran Subroutines]"));
         sb.file("usercode.k", k);
       },
       " : {USER Fortran Subroutines}: C41 \"USER Fortran Subroutines\""},
  };
  for (const auto& c : cases) {
    Sandbox sb(std::string("usercode_") + c.name);
    usercase(sb, false);
    c.breakit(sb);
    const Result r = sb.run({"usercode.k", "-nologo"});
    EXPECT_EQ(r.rc, 8) << c.name;
    EXPECT_EQ(finding(r), c.want) << c.name;
  }
}

TEST(CasebuildUserCode, TooManyUserFields) {
  // 64001 fields, 200 to a statement and ten to a line
  std::string fields;
  for (int i = 1; i <= 64001; ++i) {
    fields += (i % 200 == 1 ? "F = ArrCells(A" : "A") + std::to_string(i);
    fields += i % 200 == 0 || i == 64001 ? ")\n" : i % 10 == 0 ? ", &\n" : ", ";
  }
  Sandbox sb("usercode_fields");
  const std::string k = cbtest::kfile({.fields = fields});
  sb.file("case.k", k);
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(r.out, sb.console({cbtest::error(
                       cbtest::at(k, "F = ArrCells(A64001", "{USER Fortran Fields}: C121"))}));
}

// The sources of the shipped templates compile: the structured grid's fields and the
// unstructured grid's, a routine named twice, names long enough for continued lines, and the
// variant key HEATFLUX declared in [User Fortran Variables] as its call line needs.
TEST(CasebuildUserCode, GeneratedSourcesCompileWithGfortran) {
#ifndef KV_GFORTRAN
  GTEST_SKIP() << "gfortran not found";
#else
  for (int typemesh : {1, 3}) {
    Sandbox sb("usercode_gfortran_" + std::to_string(typemesh));
    usercase(sb, false, typemesh);
    ASSERT_EQ(sb.run({"usercode.k", "-nologo"}).rc, 2) << typemesh;
    const Lines src = cbtest::readlines(sb.work() / "exezz" / "atempzz1.f90");
    const std::string alloc = typemesh == 1 ? "   CALL stkAllocCells('HeatField',HeatField)"
                                            : "   CALL uskAllocCells('HeatField',HeatField)";
    EXPECT_NE(std::find(src.begin(), src.end(), alloc), src.end()) << typemesh;
    fs::create_directories(sb.work() / "mod");
    // the first source holds the module the second uses: it goes first
    for (const char* f : {"exezz/atempzz0.f90", "exezz/atempzz1.f90"}) {
      const Result syntax =
          sb.spawn({KV_GFORTRAN, "-fsyntax-only", "-Jmod", f}, kvtest::environWithout({}), true);
      EXPECT_EQ(syntax.rc, 0) << f << "\n" << ::testing::PrintToString(syntax.out);
      const Result object = sb.spawn({KV_GFORTRAN, "-c", "-Jmod", "-o", std::string(f) + ".o", f},
                                     kvtest::environWithout({}), true);
      EXPECT_EQ(object.rc, 0) << f << "\n" << ::testing::PrintToString(object.out);
    }
  }
#endif
}
