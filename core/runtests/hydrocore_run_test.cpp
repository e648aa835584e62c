// hydrocore run as a program, serially and under mpirun: its console, listing, files and exit
// status at start-up and finish. The console texts are exact through the test catalogue,
// whose text N reads "C<N>".
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "control/tests/monitorserver.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

TEST(HydrocoreRun, NoArgument) {
  for (const int ranks : {0, 2}) {
    Sandbox s("noarg" + std::to_string(ranks));
    const Ran r = s.run(kHydrocore, {}, ranks);
    EXPECT_EQ(r.status, 8) << ranks;
    if (ranks == 0) {
      EXPECT_EQ(r.out, (Lines{"Invalid arguments of the KVOR solver!"}));
    }
    expectOnly(r.out, "Invalid arguments of the KVOR solver!", ranks);
    EXPECT_TRUE(s.files().empty()) << ranks;
  }
}

// --help and -h print the usage, messages 590 to 595 of the catalogue, serially and on every
// process of a parallel run, and end with 0 before anything else: no MPI start, no case looked
// for, no file written. Without a catalogue the lines are the built-in English ones; the
// shipped Russian catalogue has its own.
TEST(HydrocoreRun, HelpPrintsTheUsage) {
  const Lines usage = {"C590", "C591", "C592", "C593", "C594", "C595"};
  for (const Lines& args : {Lines{"--help"}, Lines{"-h"}, Lines{"case.kid", "-p:", "-h"}}) {
    Sandbox s("help");
    const Ran r = s.run(kHydrocore, args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out, usage) << args[0];
    EXPECT_TRUE(s.files().empty()) << args[0];
  }
  Sandbox s("help2");
  const Ran r = s.run(kHydrocore, {"--help"}, 2);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), 2 * usage.size());
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "C590"), 2);
  const fs::path empty = s.work() / ".." / "empty";
  fs::create_directories(empty);
  const Ran e = s.run(kHydrocore, {"-h"}, 0, empty.string());
  EXPECT_EQ(e.status, 0);
  ASSERT_EQ(e.out.size(), usage.size());
  EXPECT_EQ(e.out[0],
            "Usage: hydrocore <case>.kid [-p:] [-dlg:<n>] [-dlgport:<port>] [-dlgip:<address>] "
            "[-rep:<kind>]");
  const Ran ru = s.run(kHydrocore, {"-h"}, 0, fs::path(KV_BIN).parent_path().string());
  ASSERT_EQ(ru.out.size(), usage.size());
  EXPECT_EQ(ru.out[0].rfind("Вызов: hydrocore <задача>.kid", 0), 0u) << ru.out[0];
}

// Every process says the catalogue is missing (a process may be ended before it does); process
// 0 adds the file it looked for and that the install folder came from KVOR7QT.
TEST(HydrocoreRun, MissingCatalogue) {
  for (const int ranks : {0, 2}) {
    Sandbox s("nocat" + std::to_string(ranks));
    s.file("case.kid", "[Main]\n");
    const fs::path empty = s.work() / ".." / "empty";
    fs::create_directories(empty);
    const Ran r = s.run(kHydrocore, {"case.kid", "-p:"}, ranks, empty.string());
    EXPECT_EQ(r.status, 8) << ranks;
    const std::string hint = "Looked for " + empty.string() + "/languages/message_ru.k" +
                             " (install folder from KVOR7QT=" + empty.string() + "/)";
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), hint), 1) << ranks;
    Lines rest;
    std::copy_if(r.out.begin(), r.out.end(), std::back_inserter(rest),
                 [&](const std::string& l) { return l != hint; });
    expectOnly(rest, "Error: Not found (or corrupt) MESSAGE.K", ranks);
    EXPECT_EQ(s.files(), (Lines{"case.kid"})) << ranks;
  }
}

// Under mpirun on 2 processes without the option p every process would run the case alone over
// the same files: the first process says to add -p:, each stops with status 8 before writing
// anything. On one process, or with -p:, the run is the normal one.
TEST(HydrocoreRun, SeveralProcessesWithoutParallelOption) {
  Sandbox s("nop");
  s.fixture("split.kid", "case.kid");
  s.fixture("grid_10x10.kgr", "case.kgr");
  const Ran r = s.run(kHydrocore, {"case.kid"}, 2);
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.out, (Lines{"C508"}));
  EXPECT_EQ(s.files(), (Lines{"case.kgr", "case.kid"}));
  const Ran one = s.run(kHydrocore, {"case.kid"}, 1);
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, hctest::runBanner());
}

// A K-file given in place of the compiled case is named as one, whatever its extension, and
// nothing is written; a compiled case is known by its [MAIN] lines, whatever its name.
TEST(HydrocoreRun, KFileInPlaceOfTheCompiledCase) {
  const std::string kfile =
      "!$CODE_UTF8\n[Description]\nA case.\n[Main]\n! the title\nVariantTitle = \"A, B\"\n"
      "PrefixResFiles = case\n[Solver]\n";
  for (const char* name : {"case.k", "case.kid"}) {
    Sandbox s(std::string("kfile_") + name);
    s.file(name, kfile);
    const Ran r = s.run(kHydrocore, {name});
    EXPECT_EQ(r.status, 9) << name;
    EXPECT_EQ(r.out, (Lines{"C1", "C509", name})) << name;
    EXPECT_EQ(s.files(), (Lines{name})) << name;
  }
  Sandbox s("kfile_parallel");
  s.file("case.k", kfile);
  const Ran r = s.run(kHydrocore, {"case.k", "-p:"}, 2);
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.out, (Lines{"C1", "MaxError =     1 ErrorProcID =     0", "C509", "case.k"}));
  EXPECT_EQ(s.files(), (Lines{"case.k"}));
  Sandbox named("compiled_as_k");
  named.fixture("split.kid", "case.k");
  named.fixture("grid_10x10.kgr", "case.kgr");
  const Ran ok = named.run(kHydrocore, {"case.k"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, hctest::runBanner());
}

// Serially the error stops at once with 777 (status 9); on 2 ranks process 0 reports it at the
// collective check and the job ends with 8. No listing either way.
TEST(HydrocoreRun, MissingCase) {
  {
    Sandbox s("nocase");
    const Ran r = s.run(kHydrocore, {"nosuch.kid"});
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.out, (Lines{"C1", "C29", "nosuch.kid"}));
    EXPECT_TRUE(s.files().empty());
  }
  {
    Sandbox s("nocase2");
    const Ran r = s.run(kHydrocore, {"nosuch.kid", "-p:"}, 2);
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.out, (Lines{"C1", "MaxError =     1 ErrorProcID =     0", "C29", "nosuch.kid"}));
    EXPECT_TRUE(s.files().empty());
  }
}

// A normal end on 1, 2 and 4 processes: status 0, the banner once on the console, and process
// 0 alone writes the listing (the banner, the version record, the case summary and the elapsed
// time) and the end record.
TEST(HydrocoreRun, ExistingCase) {
  for (const int ranks : {0, 2, 4}) {
    Sandbox s("case" + std::to_string(ranks));
    s.fixture("split.kid", "Case.kid");
    s.fixture("grid_10x10.kgr", "Case.kgr");
    const Lines args = ranks > 0 ? Lines{"Case.kid", "-p:"} : Lines{"Case.kid"};
    const Ran r = s.run(kHydrocore, args, ranks);
    EXPECT_EQ(r.status, 0) << ranks;
    EXPECT_EQ(r.out, hctest::runBanner()) << ranks;
    EXPECT_EQ(s.files(),
              (Lines{"Case.cend", "Case.cinf", "Case.cswp", "Case.kgr", "Case.kid", "Case.lst"}))
        << ranks;
    hctest::expectListing(readlines(s.work() / "Case.lst"), hctest::runListing(), true);
    EXPECT_EQ(readlines(s.work() / "Case.cend"), (Lines{"$KCEND$2.01$", "         0"})) << ranks;
  }
}

// Processes record an error before a collective check: process 0 prints the lowest failing
// process's message with the count line, the failing processes and process 0 end with 777
// (status 9), the others with 0.
TEST(ErrorRanks, LowestFailingProcessIsReported) {
  struct Case {
    const char* fail;
    Lines console;
    Lines listing;
    Lines status;  // of processes 0, 1, 2
  };
  const Case cases[] = {
      {"2",
       {"C1", "MaxError =     1 ErrorProcID =     2", "Failure", "on process", "2"},
       {" C1", "  MaxError =     1 ErrorProcID =     2", "      Failure", "      on process",
        "      2"},
       {"9", "0", "9"}},
      {"2,1",
       {"C1", "MaxError =     2 ErrorProcID =     1", "Failure", "on process", "1"},
       {" C1", "  MaxError =     2 ErrorProcID =     1", "      Failure", "      on process",
        "      1"},
       {"9", "9", "9"}},
  };
  for (const Case& k : cases) {
    Sandbox s(std::string("fail") + k.fail);
    s.fixture("split.kid", "case.kid");
    s.fixture("grid_10x10.kgr", "case.kgr");
    s.waitForEach();
    const Ran r = s.run(KV_ERROR_RANKS, {"case.kid", "-p:", std::string("-fail:") + k.fail}, 3);
    Lines console = hctest::startBanner();
    console.insert(console.end(), k.console.begin(), k.console.end());
    EXPECT_EQ(r.out, console) << k.fail;
    hctest::expectListing(readlines(s.work() / "case.lst"), k.listing, true);
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(readlines(s.work() / ("status." + std::to_string(p))), Lines{k.status[p]})
          << k.fail << " process " << p;
    EXPECT_EQ(readlines(s.work() / "case.cend"), (Lines{"$KCEND$2.01$", "       777"})) << k.fail;
  }
}

// The monitor link of a whole run, serially and on 2 ranks (process 0 alone connects): the
// session opens with the whole path of the case base, announces the layout of a case without
// variables (no residual series, the total balance), reports sweeps 1 and 2 and ends with the
// exit code, and the listing says the run is watched; the start removes the end record, stop
// file and sweep file of an earlier run, and the loop writes the run information anew.
TEST(HydrocoreRun, MonitorLink) {
  for (const int ranks : {0, 2}) {
    Sandbox s("link" + std::to_string(ranks));
    s.fixture("split.kid", "case.kid");
    s.fixture("grid_10x10.kgr", "case.kgr");
    for (const char* f : {"case.cend", "case.cswp", "case.cinf", "stop.ccom"}) s.file(f, "old\n");
    montest::Server server;
    Lines args = {"case.kid", "-dlg:5", server.portOption()};
    if (ranks > 0) args.push_back("-p:");
    const Ran r = s.run(kHydrocore, args, ranks);
    EXPECT_EQ(r.status, 0) << ranks;
    EXPECT_EQ(r.out, hctest::runBanner()) << ranks;
    const std::vector<montest::Message> got = server.messages();
    ASSERT_EQ(server.codes(), (std::vector<std::int32_t>{100, 201, 203, 205, 207, 204, 208, 209,
                                                         210, 211, 208, 209, 210, 211, 102}))
        << ranks;
    EXPECT_EQ(fs::path(got[1].text()), fs::canonical(s.work()) / "case") << ranks;
    EXPECT_EQ(got[2].ints(), (std::vector<std::int32_t>{0, 100, 0, 1}));
    EXPECT_EQ(got.back().w[4], 0);
    EXPECT_EQ(s.files(),
              (Lines{"case.cend", "case.cinf", "case.cswp", "case.kgr", "case.kid", "case.lst"}))
        << ranks;
    EXPECT_EQ(readlines(s.work() / "case.cend"), (Lines{"$KCEND$2.01$", "         0"}));
    EXPECT_EQ(readlines(s.work() / "case.cinf").at(0), "$KCINF$2.01$");
    // The listing names the monitor where a run without it shows "CSWP file only".
    Lines want = hctest::startListing();
    for (std::string& l : want)
      if (l.ends_with("= CSWP file only")) l.replace(l.size() - 14, 14, "runwatch and CSWP file");
    const Lines run = hctest::runListing();
    want.insert(want.end(), run.begin(), run.end());
    Lines lst = hctest::maskRunTime(readlines(s.work() / "case.lst"));
    lst.pop_back();
    EXPECT_TRUE(hctest::cutSummary(lst, run.size())) << ranks;
    EXPECT_EQ(lst, want) << ranks;
  }
}

// One attempt on a port where nobody listens: the run goes on without the monitor.
TEST(HydrocoreRun, MonitorNotRunning) {
  Sandbox s("nolink");
  s.fixture("split.kid", "case.kid");
  s.fixture("grid_10x10.kgr", "case.kgr");
  const Ran r =
      s.run(kHydrocore, {"case.kid", "-dlg:0", "-dlgport:" + std::to_string(montest::freeport())});
  EXPECT_EQ(r.status, 0);
  Lines console = {"IDKC> runwatch program (IP=) not running!"};
  const Lines banner = hctest::runBanner();
  console.insert(console.end(), banner.begin(), banner.end());
  EXPECT_EQ(r.out, console);
  EXPECT_EQ(readlines(s.work() / "case.cend"), (Lines{"$KCEND$2.01$", "         0"}));
}

}  // namespace
