// hydrocore on compiled cases and on the hand-written fixtures of testdata/hydro: what the case
// reader takes from the .kid on each process, the debug and parallel information files, and
// the stops of the process-grid and case checks, serially and under mpirun (at most 4 ranks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "core/runtests/sandbox.h"
#include "ftools/atString.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The lines of a section of a .kid, without its header.
Lines sectionLines(const Lines& kid, const std::string& header) {
  Lines out;
  bool in = false;
  for (const std::string& l : kid) {
    if (!l.empty() && l[0] == '[') {
      in = l == header;
      continue;
    }
    if (in) out.push_back(l);
  }
  return out;
}

// The file with each line of a key (the text before the first comma) replaced by the line of
// that key in `lines`.
void replaceLines(const fs::path& file, const std::vector<std::string>& lines) {
  const auto key = [](const std::string& l) { return l.substr(0, l.find(',')); };
  Lines kept = readlines(file);
  std::ofstream out(file, std::ios::binary);
  for (std::string& l : kept) {
    for (const std::string& to : lines)
      if (key(l) == key(to)) l = to;
    out << l << "\n";
  }
}

// The console of a run that stops at start-up: the banner, then the error report.
Lines stopped(const Lines& report) {
  Lines out = hctest::startBanner();
  out.insert(out.end(), report.begin(), report.end());
  return out;
}

// The [PHI VARIABLES] lines of a .kid as the case reader holds them: left-adjusted (the
// reader drops a line's leading blanks, so a formula record keeps its text from its first
// character on), without WALLFIXNULL, which the PHI table does not hold.
// The reader holds each variable's linear-solver name in capitals.
Lines phiLines(const Lines& kid) {
  Lines out;
  for (const std::string& l : sectionLines(kid, "[PHI VARIABLES]")) {
    if (l.rfind("WALLFIXNULL,", 0) == 0) continue;
    out.push_back(ft::trim(l));
    if (l.rfind("LESSOLVER,", 0) == 0)
      for (char& ch : out.back())
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  return out;
}

Lines trimmed(const Lines& lines) {
  Lines out;
  for (const std::string& l : lines) out.push_back(ft::trim(l));
  return out;
}

// Each K-file is compiled by casebuild; the solver's reader then holds, on each process,
// exactly the [MAIN] values and the PHI table casebuild wrote (written back as casebuild writes
// them), and on 2 processes the [PARALL] values too. For the runs on several processes the grid
// counts and the split are set in the compiled case. hydrocore ends with 0 serially and on 3
// processes (with the compiled grid counts, as it reads the grid file); the steady fixture has a
// melt variable, which stops the set-up before the case check (the melting model is not built
// yet; its PIMPLE in a steady run stops there, acCase_test), and the formulas fixture, which solves
// the enthalpy HG beside TG, stops when the model is read.
TEST(CompiledCase, ReaderHoldsWhatCasebuildWrote) {
  struct Case {
    const char* folder;
    const char* kfile;
    const char* extra;  // a file the K-file reads, or ""
    const char* kid;
    Lines stop;  // the console after the banner; empty: hydrocore ends normally
  };
  const Case cases[] = {
      {"kid", "steady.k", "", "steady.kid", {"C1", "C420", "omMelt", "MELT"}},
      {"kid", "formulas.k", "heat.tab", "formulas.kid", {"C1", "PHI variable HG:", "C187"}},
      {"../examples/cavity", "cavity.k", "", "cavity.kid", {}},
  };
  for (const Case& k : cases) {
    Sandbox s(std::string("compiled_") + k.kfile);
    const fs::path from = fs::path(KV_TESTDATA) / k.folder;
    if (k.stop.empty()) {
      s.file(k.kfile, joined(exampleCavity()));
    } else {
      fs::copy_file(from / k.kfile, s.work() / k.kfile);
    }
    if (*k.extra) fs::copy_file(from / k.extra, s.work() / k.extra);
    // no user-code sources: the solver's run here loads none
    const Ran built = s.run(kCasebuild, {k.kfile, "-nologo", "-nogenf90"});
    ASSERT_EQ(built.status, 2) << k.kfile;
    const fs::path kid = s.work() / k.kid;

    const Ran serial = s.run(KV_CASE_DUMP, {k.kid});
    EXPECT_EQ(serial.status, 0) << k.kfile;
    EXPECT_EQ(readlines(s.work() / "main.0"), sectionLines(readlines(kid), "[MAIN]")) << k.kfile;
    EXPECT_EQ(trimmed(readlines(s.work() / "phi.0")), phiLines(readlines(kid))) << k.kfile;

    const Ran solver = s.run(kHydrocore, {k.kid});
    EXPECT_EQ(solver.status, k.stop.empty() ? 0 : 9) << k.kfile;
    if (k.stop.empty()) {
      EXPECT_TRUE(ranToEnd(solver.out)) << k.kfile;
    } else {
      EXPECT_EQ(solver.out, stopped(k.stop)) << k.kfile;
    }

    // The grid counts as compiled, for the solver's run below, which reads the grid file.
    Lines sizes;
    for (const std::string& l : readlines(kid))
      for (const char* key : {"NX,", "NY,", "NZ,"})
        if (l.rfind(key, 0) == 0) sizes.push_back(l);
    replaceLines(kid, {"NX,0,12", "NY,0,12", "NZ,0,1", "TYPESPLIT,0,2", "NOSUBDOMY,0,2"});
    const Ran two = s.run(KV_CASE_DUMP, {k.kid, "-p:"}, 2);
    EXPECT_EQ(two.status, 0) << k.kfile;
    const Lines kidLines = readlines(kid);
    for (const char* rank : {"0", "1"}) {
      const std::string r = std::string(".") + rank;
      EXPECT_EQ(readlines(s.work() / ("main" + r)), sectionLines(kidLines, "[MAIN]"))
          << k.kfile << " process " << rank;
      EXPECT_EQ(readlines(s.work() / ("parall" + r)), sectionLines(kidLines, "[PARALL]"))
          << k.kfile << " process " << rank;
      EXPECT_EQ(trimmed(readlines(s.work() / ("phi" + r))), phiLines(kidLines))
          << k.kfile << " process " << rank;
    }
    if (k.stop.empty()) {
      sizes.push_back("TYPESPLIT,0,1");
      replaceLines(kid, sizes);
      const Ran three = s.run(kHydrocore, {k.kid, "-p:"}, 3);
      EXPECT_EQ(three.status, 0) << k.kfile;
      EXPECT_TRUE(ranToEnd(three.out)) << k.kfile;
    }
  }
}

// A hand-written case with every variant kind, quoted texts holding commas and WayOfSolve 3:
// serially and on 3 processes each process holds the table the file gives, record by record
// and variant by variant, except PF's Relax, which PIMPLE sets to 1.
TEST(PhiTable, SameOnEveryProcess) {
  Sandbox s("phi_variants");
  s.fixture("variants.kid", "case.kid");
  Lines want = phiLines(readlines(s.work() / "case.kid"));
  const auto relax = std::find(want.begin(), want.end(), "RELAX,1,0.300000");
  ASSERT_NE(relax, want.end());
  *relax = "RELAX,1,1.00000";
  EXPECT_EQ(s.run(KV_CASE_DUMP, {"case.kid"}).status, 0);
  EXPECT_EQ(trimmed(readlines(s.work() / "phi.0")), want);
  EXPECT_EQ(s.run(KV_CASE_DUMP, {"case.kid", "-p:"}, 3).status, 0);
  for (const char* rank : {"0", "1", "2"})
    EXPECT_EQ(trimmed(readlines(s.work() / (std::string("phi.") + rank))), want)
        << "process " << rank;
}

// The example cavity with one line of its K-file changed, compiled by casebuild, needs what is
// not built yet and stops at start-up with message 420 naming the feature, status 9.
TEST(CompiledCase, FeaturesNotYetAvailable) {
  struct Case {
    const char* name;
    const char* line;  // the K-file line to change
    const char* to;
    Lines report;
  };
  const Case cases[] = {
      {"turbulence model",
       "[Turbulence]",
       "[Turbulence]\ninteger(TurbModel)\nTurbModel = 5",
       {"C1", "C420", "TurbModel", "5"}},
      {"volume fraction",
       "Used(PF, UGX, UGY)",
       "Used(PF, UGX, UGY, VOF)",
       {"C1", "C420", "VOF", "IVOF=4"}},
      {"melting",
       "Used(PF, UGX, UGY)",
       "Used(PF, UGX, UGY, MELT)",
       {"C1", "C420", "omMelt", "MELT"}},
  };
  const fs::path kfile = fs::path(KV_TESTDATA) / "../examples/cavity/cavity.k";
  for (const Case& k : cases) {
    Sandbox s(std::string("notyet_compiled_") + std::to_string(&k - cases));
    std::string text;
    for (const std::string& l : readlines(kfile)) text += (l == k.line ? k.to : l) + "\n";
    s.file("cavity.k", text);
    ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2) << k.name;
    const Ran r = s.run(kHydrocore, {"cavity.kid"});
    EXPECT_EQ(r.status, 9) << k.name;
    EXPECT_EQ(r.out, stopped(k.report)) << k.name;
  }
}

// A case that asks for a model no model folder of the program registers (the cavity with a
// turbulence model) stops at set-up with 420 naming the model on every process of a parallel
// run too, as the serial run above does.
TEST(CompiledCase, UnregisteredModelStopsEveryProcess) {
  const fs::path kfile = fs::path(KV_TESTDATA) / "../examples/cavity/cavity.k";
  Sandbox s("unregistered_model_np2");
  std::string text;
  for (const std::string& l : readlines(kfile))
    text += (l == "[Turbulence]" ? "[Turbulence]\ninteger(TurbModel)\nTurbModel = 5" : l) + "\n";
  s.file("cavity.k", text);
  ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
  const Ran r = s.run(kHydrocore, {"cavity.kid", "-p:"}, 2);
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.out,
            stopped({"C1", "MaxError =     2 ErrorProcID =     0", "C420", "TurbModel", "5"}));
}

// The octree cavity and the unit cube of Water around a Copper cube compiled by casebuild:
// hydrocore runs the whole start-up on their unstructured grids, serially and on four
// processes, lists casebuild's counts in the case summary, converges the sweeps ("Solver :-)"),
// saves its results with the cell-order map beside them and ends (status 0). A grid file cut
// short stops the read itself, before the work arrays.
TEST(CompiledCase, UnstructuredRunsConvergeAndSaveTheirResults) {
  const auto text = [](const fs::path& p) {
    std::string t;
    for (const std::string& l : readlines(p)) t += l + "\n";
    return t;
  };
  std::string cube = text(fs::path(KV_TESTDATA) / "kgr" / "obstacle.k");
  const auto edit = [&](const std::string& from, const std::string& to) {
    const std::size_t at = cube.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    cube.replace(at, from.size(), to);
  };
  edit("Cube = PATCH(Cube, 1, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5)",
       "Cube = PATCH(Cube, 8, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, Copper)");
  edit("PROP(\"Water.Dens\") = 1000",
       "PROP(\"Water.Dens\") = 1000\nPROP(\"Water.Visc\") = 1e-6\nPROP(\"Copper.Dens\") = 8900\n"
       "PROP(\"Copper.Cond\") = 400");
  edit("Used(P)", "Used(PF, UGX, UGY, UGZ, TS)\nInit(\"TS\") = 7");
  // what the read of the grid file cut to 9/10 says: the cavity's stops at its faces, the
  // cube's is shorter than its counts need before any array is made
  struct Case {
    const char* name;
    std::string k;
    Lines cut;
  };
  const Case cases[] = {
      {"cavityoct",
       text(fs::path(KV_TESTDATA) / "../examples/cavityoct/cavityoct.k"),
       {"C1", "C27 FACE", "LUREF=6"}},
      {"t",
       cube,
       {"C1", "C5 .KGR", "t.kgr",
        "NoNodes=125, NoCELLS=64, NoFaceALL=240 need 12644 bytes, the file holds 12582"}}};
  for (const Case& k : cases) {
    for (const int ranks : {0, 4}) {
      SCOPED_TRACE(std::string(k.name) + " " + std::to_string(ranks));
      Sandbox s("usgrid_" + std::string(k.name) + std::to_string(ranks));
      s.file("case.k", k.k);
      Lines compile = {"case.k", "-nologo", "-nogenf90"};
      if (ranks > 0) compile.push_back("-p:" + std::to_string(ranks));
      ASSERT_EQ(s.run(kCasebuild, compile).status, 2);
      const std::string kid = std::string(k.name) + ".kid";
      const Lines args = ranks > 0 ? Lines{kid, "-p:"} : Lines{kid};
      const auto report = [&](Lines r, int failing) {
        if (ranks > 0)
          r.insert(r.begin() + 1,
                   "MaxError =     " + std::to_string(failing) + " ErrorProcID =     0");
        return r;
      };
      Ran r = s.run(kHydrocore, args, ranks);
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(std::ranges::any_of(
          r.out, [](const std::string& l) { return l.starts_with("Solver :-) C71"); }));
      for (const char* file : {"0.krs", ".sord", ".kcp"})
        EXPECT_TRUE(fs::exists(s.work() / (std::string(k.name) + file))) << file;
      // The summary lists the counts of casebuild's [MAIN].
      const Lines main = sectionLines(readlines(s.work() / kid), "[MAIN]");
      const Lines lst = readlines(s.work() / (std::string(k.name) + ".lst"));
      const std::pair<std::string, std::string> keys[] = {{"NoCells", "NoCELLS,0,"},
                                                          {"NoFaceXYZ", "NoFaceXYZ,0,"},
                                                          {"NoFaceBS", "NoFaceBS,0,"},
                                                          {"NoFaceFS", "NoFaceFS,0,"},
                                                          {"NoNodes", "NoNodes,0,"}};
      for (const auto& [key, head] : keys) {
        const auto kidLine =
            std::ranges::find_if(main, [&](const std::string& l) { return l.starts_with(head); });
        ASSERT_NE(kidLine, main.end()) << head;
        std::string item = ".", count = "= ";
        item += key;
        item += '.';
        count += kidLine->substr(head.size());
        const bool listed = std::ranges::any_of(lst, [&](const std::string& l) {
          return l.find(item) != std::string::npos && l.ends_with(count);
        });
        EXPECT_TRUE(listed) << key << " " << count;
      }
      // the faces, last before the patches, cut short: process 0 alone fails
      const fs::path kgr = s.work() / (std::string(k.name) + ".kgr");
      fs::resize_file(kgr, fs::file_size(kgr) * 9 / 10);
      r = s.run(kHydrocore, args, ranks);
      EXPECT_EQ(r.status, 9);
      EXPECT_EQ(r.out, stopped(report(k.cut, 1)));
    }
  }
}

// A variant whose routine the user-code library would bind stops the run without the library,
// message 651 with its name, serially and on every process of a parallel run.
TEST(CaseChecks, RoutineWithoutTheUserCodeLibrary) {
  const std::string kid =
      "[PARALL]\nTYPESPLIT,0,1\n[PHI VARIABLES]\nNAME,1,\"SCAL\"\nLESSOLVER,1,\"KIVA\"\nINIT,1,1\n"
      "NAMESUBR,0,\"HeatSrc\"\n[USER DATA]\n[MAIN]\nNX,0,10\nNY,0,10\nNOPHI,0,1\n";
  for (const int ranks : {0, 3}) {
    Sandbox s("unbound_" + std::to_string(ranks));
    s.file("case.kid", kid);
    s.fixture("grid_10x10.kgr", "case.kgr");
    const Lines args = ranks > 0 ? Lines{"case.kid", "-p:"} : Lines{"case.kid"};
    const Ran r = s.run(kHydrocore, args, ranks);
    EXPECT_EQ(r.status, 9) << ranks;
    Lines report = {"C1", "C651", "case_user.so", "no such file"};
    if (ranks > 0) report.insert(report.begin() + 1, "MaxError =     1 ErrorProcID =     0");
    EXPECT_EQ(r.out, stopped(report)) << ranks;
  }
}

// IsDbgMain opens <case>.deb serially and <case>_P_<rank>.deb on each process of a parallel
// run, each with its first line; IsParInfo writes INFOPAR.P<rank> on each process: its first
// line, then the split's report (golden files of parall/, checked by hand).
TEST(CaseFiles, DebugAndParallelInformation) {
  const Lines debug = {" ----[ Debug information] ----"};
  {
    Sandbox s("deb_serial");
    s.fixture("xpipe.kid", "case.kid");
    s.fixture("grid_12x5.kgr", "case.kgr");
    EXPECT_EQ(s.run(kHydrocore, {"case.kid"}).status, 0);
    EXPECT_EQ(s.files(), (Lines{"case.cend", "case.cinf", "case.cswp", "case.deb", "case.kgr",
                                "case.kid", "case.lst"}));
    EXPECT_EQ(readlines(s.work() / "case.deb"), debug);
  }
  Sandbox s("deb_parallel");
  s.fixture("xpipe.kid", "case.kid");
  s.fixture("grid_12x5.kgr", "case.kgr");
  EXPECT_EQ(s.run(kHydrocore, {"case.kid", "-p:"}, 2).status, 0);
  EXPECT_EQ(s.files(),
            (Lines{"INFOPAR.P000", "INFOPAR.P001", "case.cend", "case.cinf", "case.cswp",
                   "case.kgr", "case.kid", "case.lst", "case_P_000.deb", "case_P_001.deb"}));
  for (const char* rank : {"000", "001"})
    EXPECT_EQ(readlines(s.work() / (std::string("case_P_") + rank + ".deb")), debug) << rank;
  for (const char* rank : {"0", "1"}) {
    Lines want = {std::string(" ----[ Parallel Info: MyID=   ") + rank + " ] ----"};
    const Lines split =
        readlines(fs::path(KV_PARALL_GOLDEN) / (std::string("xpipe_p") + rank + ".txt"));
    want.insert(want.end(), split.begin(), split.end());
    EXPECT_EQ(readlines(s.work() / (std::string("INFOPAR.P00") + rank)), want) << rank;
  }
}

// Stops of the process grid and of the case checks: process 0 prints the message (after the
// count line in a parallel run) and ends with 777, status 9.
TEST(CaseChecks, StopsWithTheirMessages) {
  const std::string count1 = "MaxError =     1 ErrorProcID =     0";
  struct Case {
    const char* fixture;
    int ranks;
    Lines report;
  };
  const Case cases[] = {
      {"given3.kid", 2, {"C1", count1, "C31", "NoProc=2", "NoSub=3"}},
      {"onecv.kid", 2, {"C1", count1, "C136", "X", "NoSub=2"}},
      {"unstruct4.kid", 3, {"C1", count1, "C31", "NoProc=3", "NoSub=4"}},
      {"cyclicy.kid", 2, {"C1", count1, "C45", "C46 Y"}},
      {"nx6.kid", 3, {"C1", count1, "C32", "NoProc=3", "NoCV=4x1x1"}},
      {"excess.kid", 4, {"C1", count1, "C423", "X", "NoSub=4 NoCV=3"}},
      {"pimple.kid", 0, {"C1", "C19", ":PIMPLE & IsSTEADY = .TRUE.", "!!!"}},
      {"pimple.kid",
       2,
       {"C1", "MaxError =     2 ErrorProcID =     0", "C19", ":PIMPLE & IsSTEADY = .TRUE.", "!!!"}},
  };
  for (const Case& k : cases) {
    const std::string name = std::string(k.fixture) + std::to_string(k.ranks);
    Sandbox s("check_" + name);
    s.fixture(k.fixture, "case.kid");
    const Lines args = k.ranks > 0 ? Lines{"case.kid", "-p:"} : Lines{"case.kid"};
    const Ran r = s.run(kHydrocore, args, k.ranks);
    EXPECT_EQ(r.status, 9) << name;
    EXPECT_EQ(r.out, stopped(k.report)) << name;
    Lines listed;
    for (std::size_t i = 0; i < k.report.size(); ++i)
      listed.push_back(std::string(i == 0 ? 1 : i == 1 && k.ranks > 0 ? 2 : 6, ' ') + k.report[i]);
    hctest::expectListing(readlines(s.work() / "case.lst"), listed);
  }
}

}  // namespace

// The grid file casebuild writes for the example cavity, in binary form and (IsBinFormat = F)
// in text form, is read by the form its kind record names whatever the compiled case's
// IsBinFormat says, serially and on 2 processes. A file of another kind stops with message 4 and
// " .KGR", the Cartesian cavity's grid file given to the cavity compiled cylindrical with message
// 5, status 9 (on 2 processes process 0 reports it at the collective check).
TEST(GridFile, HeadThroughTheSolver) {
  const Lines kfile = exampleCavity();
  // The cavity compiled from its K-file with one line changed (none for an empty line).
  const auto cavity = [&](const Sandbox& s, const std::string& line, const std::string& to) {
    std::string text;
    for (const std::string& l : kfile) text += (l == line ? to : l) + "\n";
    s.file("cavity.k", text);
    ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2) << to;
  };
  for (const int ranks : {0, 2}) {
    const Lines args = ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"};
    for (const bool bin : {true, false}) {
      Sandbox s("gridhead_" + std::to_string(ranks) + (bin ? "b" : "t"));
      cavity(s, "[Main]", bin ? "[Main]" : "[Main]\nIsBinFormat = F");
      ASSERT_EQ(readlines(s.work() / "cavity.kgr").at(0).substr(0, 12),
                bin ? "$B$KGR$3.01$" : "$T$KGR$3.01$");
      for (const char* flag : {"ISBINFORMAT,0,T", "ISBINFORMAT,0,F"}) {
        replaceLines(s.work() / "cavity.kid", {flag});
        const Ran r = s.run(kHydrocore, args, ranks);
        EXPECT_EQ(r.status, 0) << bin << flag << ranks;
        EXPECT_TRUE(ranToEnd(r.out)) << bin << flag << ranks;
      }
    }
    Lines report = {"C1"};
    if (ranks > 0) report.push_back("MaxError =     1 ErrorProcID =     0");
    {
      Sandbox s("gridstop_krs" + std::to_string(ranks));
      cavity(s, "", "");
      s.file("cavity.kgr", "$B$KRS$3.01$" + std::string(64, '\0'));
      const Ran r = s.run(kHydrocore, args, ranks);
      EXPECT_EQ(r.status, 9) << ranks;
      Lines want = report;
      want.push_back("C4 .KGR");
      EXPECT_EQ(r.out, stopped(want)) << ranks;
    }
    {
      Sandbox cart("gridstop_cart" + std::to_string(ranks));
      cavity(cart, "", "");
      Sandbox s("gridstop_cyl" + std::to_string(ranks));
      cavity(s, "TypeMesh = 1", "TypeMesh = 2");
      fs::copy_file(cart.work() / "cavity.kgr", s.work() / "cavity.kgr",
                    fs::copy_options::overwrite_existing);
      const Ran r = s.run(kHydrocore, args, ranks);
      EXPECT_EQ(r.status, 9) << ranks;
      Lines want = report;
      want.push_back("C5");
      EXPECT_EQ(r.out, stopped(want)) << ranks;
    }
  }
}

// The example cavity with a heated bottom wall (TG entries with the DH coefficients of digits
// 1 and 3), the moving lid, the walls' own entries and a source over the domain, compiled by
// casebuild: serially and on 3 processes every process holds the same entries, variants and
// DH values, and hydrocore runs the case to its end on both.
TEST(CompiledCase, ConditionsAndSourcesSameOnEveryProcess) {
  Sandbox s("compiled_heated");
  fs::copy_file(fs::path(KV_TESTDATA) / "hydro" / "heated.k", s.work() / "heated.k");
  ASSERT_EQ(s.run(kCasebuild, {"heated.k", "-nologo", "-nogenf90"}).status, 2);
  ASSERT_EQ(s.run(KV_CASE_DUMP, {"heated.kid"}).status, 0);
  const Lines serial = readlines(s.work() / "sources.0");
  ASSERT_EQ(serial.size(), 8u * 3 + 2) << "one source, five conditions and the two spare ones";
  EXPECT_EQ(serial[0], "Source 1 IPATCH=0 IPHI=2 DH=0;0;0;0;0;0;0;0;");
  EXPECT_EQ(serial[6], "Bound 2 IPATCH=2 IPHI=4 DH=0.5;0;-2.5;0;0;0;0;0;");
  EXPECT_EQ(serial[8], "  Value kind=0 value=290 name=[#Const] arg=-666 points=-1");
  EXPECT_EQ(s.run(KV_CASE_DUMP, {"heated.kid", "-p:"}, 3).status, 0);
  for (const char* rank : {"0", "1", "2"})
    EXPECT_EQ(readlines(s.work() / (std::string("sources.") + rank)), serial) << "process " << rank;
  const Ran one = s.run(kHydrocore, {"heated.kid"});
  EXPECT_EQ(one.status, 0);
  EXPECT_TRUE(ranToEnd(one.out));
  const Ran three = s.run(kHydrocore, {"heated.kid", "-p:"}, 3);
  EXPECT_EQ(three.status, 0);
  EXPECT_TRUE(ranToEnd(three.out));
}

// A start under mpirun that ends with an error before any process wrote a line is made again (at
// most twice); a program that fails so by itself each time keeps its status.
TEST(Sandbox, StartThatFailedSilentlyIsMadeAgain) {
  Sandbox s("silent_start");
  // The first start ends with status 3 and writes nothing, as a failed start of mpirun does.
  s.file("flaky.sh", "echo x >> starts; [ -f started ] || { touch started; exit 3; }; echo ran\n");
  s.file("fails.sh", "echo x >> tries; exit 4\n");
  const Ran flaky = s.run("/bin/sh", {"flaky.sh"}, 1);
  EXPECT_EQ(flaky.status, 0);
  EXPECT_EQ(flaky.out, Lines{"ran"});
  EXPECT_EQ(readlines(s.work() / "starts").size(), 2u);
  const Ran fails = s.run("/bin/sh", {"fails.sh"}, 1);
  EXPECT_NE(fails.status, 0);
  EXPECT_EQ(readlines(s.work() / "tries").size(), 3u);
  // Started directly, a failure is never repeated.
  EXPECT_EQ(s.run("/bin/sh", {"fails.sh"}).status, 4);
  EXPECT_EQ(readlines(s.work() / "tries").size(), 4u);
}
