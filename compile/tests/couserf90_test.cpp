// In-process tests of the user-code generator: continued lines, the marker rules of the second
// template, the field lines of the unstructured grid and a source whose writing fails.
#include "compile/couserf90.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "compile/coContext.h"
#include "compile/tests/casebuild_inprocess.h"
#include "ftools/atStop.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

fs::path tempdir(const std::string& name) {
  const fs::path d = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The line again from its pieces: each "&" and each continuation's six blanks taken away.
std::string joined(const Lines& pieces) {
  std::string s;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string p = pieces[i];
    if (i > 0) p = p.substr(6);
    if (i + 1 < pieces.size()) p.pop_back();
    s += p;
  }
  return s;
}

TEST(CoUserF90, ContinuedLines) {
  const std::string name60(60, 'n');
  const struct {
    std::string line;
    Lines want;
  } cases[] = {
      // 80 characters fit
      {"   CALL acSetObjVariantSub('PHI.INIT',    1,    0,R" + std::string(28, 'x') + ")",
       {"   CALL acSetObjVariantSub('PHI.INIT',    1,    0,R" + std::string(28, 'x') + ")"}},
      // 81 do not: the longest piece up to a comma, with its "&" 80 characters at most
      {"   CALL acSetObjVariantSub('PHI.INIT',    1,    0,R" + std::string(29, 'x') + ")",
       {"   CALL acSetObjVariantSub('PHI.INIT',    1,    0,&",
        "      R" + std::string(29, 'x') + ")"}},
      // a comma, a bracket or a blank inside quotes is no place to break
      {"   CALL uskAllocCells('a, (b " + std::string(55, 'q') + "',x)",
       {"   CALL uskAllocCells(&", "      'a, (b " + std::string(55, 'q') + "',x)"}},
      // a name is never cut: a piece that cannot fit breaks at the first place after it
      {"   F" + std::string(90, 'e') + " => R",
       {"   F" + std::string(90, 'e') + " &", "      => R"}},
      // nowhere to break: the line stays whole
      {"   " + std::string(90, 'z'), {"   " + std::string(90, 'z')}},
      // three pieces
      {"   CALL stkAllocCells('" + name60 + "'," + name60 + ")",
       {"   CALL stkAllocCells(&", "      '" + name60 + "',&", "      " + name60 + ")"}},
  };
  for (const auto& k : cases) {
    const Lines got = co::coContinuedLines(k.line);
    EXPECT_EQ(got, k.want) << k.line;
    EXPECT_EQ(joined(got), k.line);
  }
}

// A directory with the sections "VF A" (3) and "VF B" (4) among the first ones.
co::CoSectionDir vfdir() {
  co::CoSectionDir dir;
  co::coAddSectionDir(dir, "User Fortran Variables", co::CoSectionMode::Statements,
                      co::CoKeyCheck::ByName);
  co::coAddSectionDir(dir, "User Fortran Subroutines", co::CoSectionMode::Statements,
                      co::CoKeyCheck::ByName);
  co::coAddSectionDir(dir, "VF A", co::CoSectionMode::FreeText, co::CoKeyCheck::Declared);
  co::coAddSectionDir(dir, "VF B", co::CoSectionMode::FreeText, co::CoKeyCheck::Declared);
  return dir;
}

TEST(CoUserF90, MarkersOfTheSecondTemplate) {
  co::CoUserCode u;
  u.vfsections = {4, 3, 4, 4};
  u.calllines = {"   FOnInit           => B"};
  u.decllines = {" EXTERNAL Ext", " EXTERNAL USEIT", " EXTERNAL Other", " EXTERNAL MYUSE"};
  co::CoUserFields f;  // none: no "User Field" block
  const co::CoSectionDir dir = vfdir();
  std::map<std::string, int> reads;
  const co::CoRawSection raw = [&](std::string_view section) {
    ++reads[std::string(section)];
    return Lines{"  " + std::string(section) + "   ", ""};
  };
  const Lines tmpl = {"!&DEFUD",   " !&DEFUD", "!&defud and more", "!&VF",
                      "!&SETUSE",  "!&SetUse", "!&SETVF   ",       "!&SETALLOC",
                      "!&SETFREE", "!&",       "text   ",          "!&SETUS"};
  const std::string rule = "!" + std::string(28, '-');
  EXPECT_EQ(co::coExpandUserTemplate(tmpl, u, f, dir, raw, ft::OsRule::Linux),
            (Lines{// !&DEFUD: the user variables alone, the title without its trailing blank
                   rule, "!- User Variables", rule, "  USER Fortran Variables", "",
                   // after a blank no marker
                   " !&DEFUD",
                   // small letters and more text: a marker all the same
                   rule, "!- User Variables", rule, "  USER Fortran Variables", "",
                   // each body once, in the order of first naming
                   rule, "!- VF B", rule, "  VF B", "", rule, "!- VF A", rule, "  VF A", "",
                   // the lines holding USE first, then the others; the second time the others
                   " EXTERNAL USEIT", " EXTERNAL MYUSE", " EXTERNAL Ext", " EXTERNAL Other",
                   " EXTERNAL Ext", " EXTERNAL Other",
                   // call lines; no fields to allocate or release
                   "   FOnInit           => B",
                   // no marker: copied without trailing blanks
                   "!&", "text", "!&SETUS"}));
  // each expansion reads its section again
  EXPECT_EQ(reads["USER Fortran Variables"], 2);
  EXPECT_EQ(reads["VF A"], 1);
  EXPECT_EQ(reads["VF B"], 1);
}

TEST(CoUserF90, FieldLinesOfBothGrids) {
  const fs::path dir = tempdir("couserf90_fields");
  for (const auto& [typemesh, want] : std::map<int, co::CoUserFields>{
           {3,
            {{"   REAL(4),POINTER :: Heat(:)", "   REAL(4),POINTER :: Flux(:)",
              "   REAL(4),POINTER :: Mass(:)"},
             {"   CALL uskAllocCells('Heat',Heat)", "   CALL uskAllocCells('Flux',Flux)",
              "   CALL uskAllocCells('Mass',Mass)"},
             {"   CALL uskFREECells(Heat)", "   CALL uskFREECells(Flux)",
              "   CALL uskFREECells(Mass)"}}},
           {2,
            {{"   REAL(4),POINTER :: Heat(:,:,:)", "   REAL(4),POINTER :: Flux(:,:,:)",
              "   REAL(4),POINTER :: Mass(:,:,:)"},
             {"   CALL stkAllocCells('Heat',Heat)", "   CALL stkAllocCells('Flux',Flux)",
              "   CALL stkAllocCells('Mass',Mass)"},
             {"   CALL stkFREECells(Heat)", "   CALL stkFREECells(Flux)",
              "   CALL stkFREECells(Mass)"}}},
       }) {
    std::ofstream(dir / "case.k") << "[Macro Variables]\n[Main]\nPrefixResFiles = t\nTypeMesh = "
                                  << typemesh
                                  << "\nWayOfSolve = 2\n[Solver]\n[Control]\n"
                                     "[User Fortran Fields]\nF = ArrCells( Heat , Flux)\n"
                                     "G = Other(Skipped)\nH = arrcells(Mass)\n";
    co::CoContext c;
    co::CoUserFields f;
    try {
      cbtest::readmain(c, {(dir / "case.k").string(), "-nologo"});
      co::coReadUserFields(c.rd, c.diag, c.calc, c.mainset, f);
    } catch (const ft::StopError& e) {
      FAIL() << "stopped with " << e.code;
    }
    EXPECT_EQ(f.decl, want.decl) << typemesh;
    EXPECT_EQ(f.alloc, want.alloc) << typemesh;
    EXPECT_EQ(f.release, want.release) << typemesh;
  }
  fs::remove_all(dir);
}

// A source whose writing fails (a full device) is message 76 with the source's fixed name,
// never a compile that ends as if it had succeeded.
TEST(CoUserF90, FailedWriteIsAnError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const fs::path dir = tempdir("couserf90_full");
  co::CoContext c;
  co::coInitIO(c.diag);
  c.diag.tools.pathkvor = std::string(KV_TESTSTAGE) + "/";
  c.diag.tools.lang = "tt";
  c.diag.msgs = co::coLoadMessages(c.diag.tools, co::coCalcDefaultMessages());
  ASSERT_TRUE(co::coOpenTextUnit(c.diag, co::kSlotError, (dir / "err.txt").string(), true));
  // the output slot already open on the full device: the generator writes there
  co::CoSlot& out = c.diag.slot[co::kSlotOutput];
  ASSERT_TRUE(out.unit.open_text("/dev/full", os::OpenStatus::Old, true));
  out.entry = -out.entry;
  int code = 0;
  try {
    co::coWriteUserSources(c.rd, c.diag, (dir / "src").string(), c.usercode, c.userfields);
  } catch (const ft::StopError& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 8);
  std::ifstream in(dir / "err.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Error:  : C76 proj0.f90");
  fs::remove_all(dir);
}

}  // namespace
