// kfile-dump, the program that prints what casewright's K-file reader sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace {

namespace fs = std::filesystem;

const std::string kDump = std::string(KV_BIN) + "/kfile-dump";

struct DumpRun {
  int status;
  std::string out, err;
};

// Runs the program on one K-file with its two output streams sent to separate files. Both are read
// into the result before the temporary folder goes out of scope, so the caller holds plain strings
// and no paths.
DumpRun Dump(const std::string& kfile) {
  kvtest::TempDir dir;
  const fs::path out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  const int status = kvtest::spawnWait({kDump, kfile}, kvtest::environWithout({}), {}, out, err);
  return {status, kvtest::bytesOf(out.string()), kvtest::bytesOf(err.string())};
}

// The fixture of every statement form, against its golden checked by hand.
TEST(KFileDump, EveryStatementFormAsItsGolden) {
  const DumpRun r = Dump(std::string(KV_MODEL_TESTDATA) + "/forms.k");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kvtest::bytesOf(std::string(KV_MODEL_TESTDATA) + "/forms.dump"));
  EXPECT_EQ(r.err, "");
}

TEST(KFileDump, EveryKFileOfTheExamplesAndTheFixtures) {
  int files = 0;
  for (const char* top : {"examples", "testdata"}) {
    for (const auto& e : fs::recursive_directory_iterator(fs::path(KV_SOURCE) / top)) {
      // The extension is compared exactly, so geometry files, tables and goldens beside the
      // K-files are passed over.
      if (!e.is_regular_file() || e.path().extension() != ".k") continue;
      ++files;
      const DumpRun r = Dump(e.path().string());
      EXPECT_EQ(r.status, 0) << e.path() << ": " << r.err;
      // With position 0, rfind matches only at the very start of the output, so a dump with
      // anything before this word fails.
      EXPECT_EQ(r.out.rfind("IsUTF8 ", 0), 0u) << e.path();
    }
  }
  // Without this floor the test would pass unnoticed if the loop found no K-files; 20 files fail,
  // 21 pass.
  EXPECT_GT(files, 20);
}

TEST(KFileDump, AMissingFileEndsWithStatusOne) {
  const DumpRun missing = Dump("/nonexistent/case.k");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "Отсутствует Файл:\n/nonexistent/case.k\n");
  kvtest::TempDir dir;
  // Dump always passes a K-file argument, so the run without one is spawned directly.
  const std::vector<std::string> noArgument = {kDump};
  const fs::path out = dir.path() / "out.txt";
  // Both streams share one file, so the usage text must be all that the program prints, on
  // whichever stream.
  EXPECT_EQ(kvtest::spawnWait(noArgument, kvtest::environWithout({}), {}, out, out), 1);
  EXPECT_EQ(kvtest::bytesOf(out.string()), "usage: kfile-dump <K-file>\n");
}

}  // namespace
